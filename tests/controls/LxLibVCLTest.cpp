// The stepped memory stream and the platform doorway routines.

#include "controls/LxLibVCL.h"

#include "platform/db/MemDataSet.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace {

// With no step set, capacity is the byte count rounded up to a multiple of 8192. An exact multiple
// gains no extra step, while 8193 bytes take two (16384) and 20000 take three (24576). A stream
// not yet written to has capacity 0.
TEST(MemoryStreamLx, GrowsInSteps) {
    struct TCase {
        std::int64_t Bytes;
        std::int64_t Capacity;
    };
    const TCase cases[] = {{1, 8192}, {8192, 8192}, {8193, 16384}, {20000, 24576}};
    for (const TCase& c : cases) {
        TMemoryStreamLx s;
        EXPECT_EQ(s.Capacity(), 0);
        const std::vector<std::uint8_t> data(static_cast<std::size_t>(c.Bytes), 7);
        EXPECT_EQ(s.Write(data.data(), c.Bytes), c.Bytes);
        EXPECT_EQ(s.Size(), c.Bytes);
        EXPECT_EQ(s.Capacity(), c.Capacity) << c.Bytes;
    }
}

TEST(MemoryStreamLx, WritesPieceByPieceAndReadsBack) {
    TMemoryStreamLx s;
    std::vector<std::int64_t> capacities;
    for (int i = 0; i < 3000; ++i) {
        // Each piece carries its index, low byte first, and a fixed marker. Three does not divide
        // 8192, so piece 2730, at offset 8190, straddles the first step and its write has to grow
        // the buffer.
        const std::uint8_t piece[3] = {std::uint8_t(i), std::uint8_t(i >> 8), 0xAB};
        s.WriteBuffer(piece, 3);
        if (capacities.empty() || capacities.back() != s.Capacity()) capacities.push_back(s.Capacity());
    }
    // 9000 bytes: one step, then a second one; nothing in between.
    EXPECT_EQ(capacities, (std::vector<std::int64_t>{8192, 16384}));
    // Piece 1234 starts at offset 3702, inside the first 8192 bytes, so reading it back shows that
    // data written before the growth survived it.
    s.SetPosition(3 * 1234);
    std::uint8_t back[3] = {};
    s.ReadBuffer(back, 3);
    EXPECT_EQ(back[0], std::uint8_t(1234));
    EXPECT_EQ(back[1], std::uint8_t(1234 >> 8));
    EXPECT_EQ(back[2], 0xAB);
}

TEST(MemoryStreamLx, TheOwnerSetsTheGrowthStep) {
    struct Case { std::int32_t Half; std::int64_t Bytes, Capacity; };
    // The step is twice Half and need not be a power of two: Half 100 gives steps of 200, so 201
    // bytes need two of them, 400.
    const Case cases[] = {{65536, 1, 131072}, {65536, 131073, 262144}, {100, 201, 400}, {4096, 8192, 8192}};
    for (const Case& c : cases) {
        TMemoryStreamLx s;
        s.SetHalfMemoryDelta(c.Half);
        EXPECT_EQ(s.HalfMemoryDelta(), c.Half);
        const std::vector<std::uint8_t> data(static_cast<std::size_t>(c.Bytes), 1);
        s.WriteBuffer(data.data(), c.Bytes);
        EXPECT_EQ(s.Capacity(), c.Capacity) << c.Half << " " << c.Bytes;
    }
    TMemoryStreamLx s;
    // Zero is refused before anything changes, so the half step keeps its initial 4096.
    EXPECT_THROW(s.SetHalfMemoryDelta(0), EStreamError);
    EXPECT_EQ(s.HalfMemoryDelta(), 4096);
}

TEST(MemoryStreamLx, SetSizeRoundsExceptTheCurrentSizeAndZeroFrees) {
    TMemoryStreamLx s;
    s.SetSize(100);
    EXPECT_EQ(s.Capacity(), 8192);
    EXPECT_EQ(s.Size(), 100);
    // The request equal to the size is taken exactly.
    s.SetCapacity(100);
    EXPECT_EQ(s.Capacity(), 100);
    // The position stands at the end here, so shrinking to 10 has to pull it back to the new end.
    s.SetPosition(100);
    s.SetSize(10);
    EXPECT_EQ(s.Position(), 10);
    s.SetSize(0);
    EXPECT_EQ(s.Capacity(), 0);
    EXPECT_EQ(s.Memory(), nullptr);
}

TEST(MemoryStreamLx, FailedGrowthKeepsTheBuffer) {
    TMemoryStreamLx s;
    const char text[] = "keep";
    s.WriteBuffer(text, 4);
    try {
        // The next multiple of 8192 above this size is 2^63, one more than a signed 64-bit integer
        // holds. The call must end in EStreamError, with the old buffer, size and capacity intact.
        s.SetSize(std::numeric_limits<std::int64_t>::max() - 5);
        FAIL() << "no error";
    } catch (const EStreamError& e) {
        EXPECT_EQ(e.Message(), "Out of memory while expanding memory stream");
    }
    EXPECT_EQ(s.Size(), 4);
    EXPECT_EQ(s.Capacity(), 8192);
    EXPECT_EQ(std::memcmp(s.Memory(), text, 4), 0);
}

TEST(LxLibVCL, CharInSetOnlyForEightBitMembers) {
    const TSysCharSet digits = TSysCharSet().IncludeRange('0', '9');
    EXPECT_TRUE(IsCharInSet(QChar('5'), digits));
    EXPECT_FALSE(IsCharInSet(QChar('a'), digits));
    // The low byte of 0x0435 is 0x35, the code of '5', so a test that cut the character to eight
    // bits would find it among the digits.
    EXPECT_FALSE(IsCharInSet(QChar(0x0435), digits));  // Cyrillic е
    EXPECT_FALSE(IsCharInSet(QChar(0x0135), TSysCharSet{'\x35'}));  // same low byte
}

TEST(LxLibVCL, CursorPositionFallsBackToOrigin) {
    // The point starts away from the origin, so (0, 0) afterwards proves that the fallback wrote
    // it.
    TPoint p(5, 5);
    SetCursorPosReader([](TPoint&) { return false; });
    GetCursorPosSafe(p);
    EXPECT_EQ(p, TPoint(0, 0));
    SetCursorPosReader([](TPoint& q) { q = TPoint(12, 34); return true; });
    GetCursorPosSafe(p);
    EXPECT_EQ(p, TPoint(12, 34));
    SetCursorPosReader([](TPoint&) -> bool { throw Exception("no pointer"); });
    GetCursorPosSafe(p);
    EXPECT_EQ(p, TPoint(0, 0));
    // The reader outlives the test that sets it, so the throwing one is taken out before other
    // tests run.
    SetCursorPosReader(nullptr);
}

class THolder : public TComponent {
public:
    using TComponent::TComponent;
    // Typed as TObject so that the test can also put in a component that is not a data source. The
    // holder does not own it.
    TObject* Source = nullptr;
};

TEST(LxLibVCL, DataSetOfSourcePropertyNeverRaises) {
    TMemDataSet ds(nullptr);
    TDataSource src(nullptr);
    src.SetDataSet(&ds);
    TComponent other(nullptr);
    THolder holder(nullptr);
    TPropInfoLx prop{"DataSource", {tkClassLx, "TDataSource"},
                     [](TObject* o) { return static_cast<THolder*>(o)->Source; }};
    holder.Source = &src;
    EXPECT_EQ(DataSetOfSourceProperty(&holder, &prop), &ds);
    // The property still declares TDataSource, but the object read is a plain component, so the
    // result must depend on the object itself.
    holder.Source = &other;
    EXPECT_EQ(DataSetOfSourceProperty(&holder, &prop), nullptr);
    holder.Source = nullptr;
    EXPECT_EQ(DataSetOfSourceProperty(&holder, &prop), nullptr);

    TPropInfoLx raising{"DataSource", {tkClassLx, "TDataSource"},
                        [](TObject*) -> TObject* { throw Exception("unreadable"); }};
    EXPECT_EQ(DataSetOfSourceProperty(&holder, &raising), nullptr);
    // This property has no getter, yet the lookup still answers null and the type kind stays
    // readable.
    TPropInfoLx integer{"Tag", {tkIntegerLx, "Integer"}, nullptr};
    EXPECT_EQ(DataSetOfSourceProperty(&holder, &integer), nullptr);
    EXPECT_EQ(TypeKindOf(PropTypeInfo(&integer)), tkIntegerLx);
}

// A window that answers a line request with a text it was given.
class TLineWindow : public TWinControl {
public:
    using TWinControl::TWinControl;
    static constexpr UINT WM_READ_LINE = WM_USER + 7;
    String Line;
    LRESULT Reported = -1;  // characters claimed; -1: the line's length
    std::vector<int> SeenSizes;
protected:
    void WndProc(TMessage& m) override {
        if (m.Msg == WM_READ_LINE) {
            auto* buf = reinterpret_cast<char16_t*>(m.LParam);
            // The sender puts the buffer's size in characters into its first element. It has to be
            // read before the text overwrites it.
            SeenSizes.push_back(buf[0]);
            for (int i = 0; i < Line.size(); ++i) buf[i] = Line.at(i).unicode();
            // Zero is a real claim of no characters, so only a negative value selects the line's
            // own length.
            m.Result = Reported >= 0 ? Reported : Line.size();
            return;
        }
        TWinControl::WndProc(m);
    }
};

TEST(LxLibVCL, ReadStringTakesTheReportedCount) {
    TLineWindow w(nullptr);
    HWND h = w.Handle();
    w.Line = "строка";
    EXPECT_EQ(SendMessageReadString(h, TLineWindow::WM_READ_LINE, 0), "строка");
    EXPECT_EQ(w.SeenSizes.back(), 8192);
    // All six characters are still copied into the buffer, but only the three reported may come
    // back.
    w.Reported = 3;
    EXPECT_EQ(SendMessageReadString(h, TLineWindow::WM_READ_LINE, 0), "стр");
    w.Reported = 0;
    EXPECT_EQ(SendMessageReadString(h, TLineWindow::WM_READ_LINE, 0), "");
    w.Line = "";
    w.Reported = 100000;  // more than the buffer: capped, not read past it
    EXPECT_EQ(SendMessageReadString(h, TLineWindow::WM_READ_LINE, 0).size(), 8192);
}

TEST(LxLibVCL, BookmarksGoToTheDataSet) {
    TMemDataSet ds(nullptr);
    ds.FieldDefs()->Add("id", ftInteger);
    ds.Open();
    for (int i = 1; i <= 3; ++i) {
        ds.Append();
        ds.FieldByName("id")->SetAsInteger(i);
        ds.Post();
    }
    // Appending leaves the data set on its last record, so it must move back before the first
    // bookmark is taken.
    ds.First();
    const TBookmark first = ds.Bookmark();
    ds.Last();
    const TBookmark last = ds.Bookmark();
    EXPECT_LT(CompareByteBookmarks(&ds, first, last), 0);
    EXPECT_GT(CompareByteBookmarks(&ds, last, first), 0);
    EXPECT_EQ(CompareByteBookmarks(&ds, first, first), 0);
    EXPECT_TRUE(IsByteBookmarkValid(&ds, first));
}

TEST(LxLibVCL, TextCaseAndComparison) {
    EXPECT_EQ(UpperCaseText("абв abc"), "АБВ ABC");
    // Ё lies outside the contiguous А to Я block in Unicode, so the fixed offset that lowers Ж to
    // ж would not turn it into ё.
    EXPECT_EQ(LowerCaseText("ЁЖ Q"), "ёж q");
    EXPECT_EQ(CompareStringsIgnoreCase("привет", "ПРИВЕТ"), 0);
    EXPECT_NE(CompareStringsCaseSensitive("привет", "ПРИВЕТ"), 0);
    EXPECT_LT(CompareStringsIgnoreCase("абв", "где"), 0);
    Variant v = VarArrayOf({1, 2});
    // The second argument is the new upper bound, not an element count, so 3 is what
    // VarArrayHighBound returns for dimension 1.
    RedimVariantArray(v, 3);
    EXPECT_EQ(VarArrayHighBound(v, 1), 3);
    TRect r(1, 2, 3, 4);
    EmptyRect(r);
    EXPECT_EQ(r, TRect());
}

}  // namespace
