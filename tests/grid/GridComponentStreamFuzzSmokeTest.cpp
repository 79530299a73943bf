// The component-stream fuzz target's checks run here over a written grid
// cut short at every length and with bytes changed, so that every test run
// keeps them (the target aborts on a breach).

#define LLVMFuzzerTestOneInput ComponentStreamFuzzOneInput
#include "fuzz/component_stream.cpp"
#undef LLVMFuzzerTestOneInput

#include "tests/support/FuzzSmoke.h"

#include <gtest/gtest.h>

#include <climits>


namespace {

std::string WrittenGrid() {
    if (!Data) Build();
    TDBGridLx grid(nullptr);
    grid.SetBounds(3, 4, 250, 120);
    grid.SetHint(QStringLiteral("Таблица"));
    grid.Columns()->Add()->SetFieldName(QStringLiteral("id"));
    TRowDetailPanelControlLx* d = grid.RowDetailData();
    d->SetHint(QStringLiteral("Подробно"));
    d->SetBorderStyle(bsNone);
    d->SetParentPopupMenu(false);
    return Written(&grid);
}

void Feed(const std::string& Bytes) {
    ComponentStreamFuzzOneInput(reinterpret_cast<const std::uint8_t*>(Bytes.data()), Bytes.size());
}

TEST(ComponentStreamFuzzSmoke, DamagedGridStreamsReadOrAreRefused) {
    const std::string whole = WrittenGrid();
    ASSERT_GT(whole.size(), 60u);
    // The intact stream is taken, settings and row-detail control alike, so
    // that the damaged copies below meet a reader that does read.
    TDBGridLx grid(nullptr);
    ASSERT_TRUE(Read(whole, &grid));
    EXPECT_EQ(grid.Hint(), QStringLiteral("Таблица"));
    EXPECT_EQ(grid.RowDetailData()->Hint(), QStringLiteral("Подробно"));
    FeedDamagedCopies(whole, 8, 2443, 80, Feed);
}

// A grid stream whose Left and Width add up past what an int holds
// (Left 0x5F000000, Width 0x6E694D50): read, the grid stands within what
// the window system holds, and a window showing it comes to no overflow.
// So does a place and size set through the properties.
TEST(ComponentStreamFuzzSmoke, GeometryPastWhatAWindowHoldsIsHeldIn) {
    static const char left_plus_width[] =
        "\x4C\x58\x50\x31\x0C\x09\x54\x44\x42\x47\x72\x69\x64\x4C\x78\x09\x44\x42\x47\x72\x69\x64\x4C\x78"
        "\x31\x04\x4C\x65\x66\x74\x03\x00\x00\x00\x5F\x00\x00\x00\x00\x03\x54\x6F\x70\x03\x00\x00\x00\x00"
        "\x00\x00\x00\x00\x05\x57\x69\x64\x74\x68\x03\x50\x4D\x69\x6E\x67\x4C\x69\x55\x00\x0C\x18\x54\x52"
        "\x6F\x77\x44\x65\x74\x61\x69\x6C\x50\x61\x6E\x65\x6C\x43\x6F\x6E\x74\x72\x6F\x6C\x4C\x78\x0D\x52"
        "\x6F\x77\x44\x65\x74\x61\x69\x6C\x44\x61\x74\x61\x04\x4C\x65\x66\x74\x03\x00\x00\x65\x05\x02\x00"
        "\x00\x00\x69\x64\x00\x09\x46\x69\x65\x6C\x64\x4E\x61\x6D\x65\x05\x04\x00\x00\x00\x6E\x61\x6D\x65"
        "\x00\x02\x00\x0C\x18\x54\x52\x6F\x77\x44\x65\x74\x61\x69\x6C\x50\x61\x6E\x65\x6C\x43\x6F\x6E\x74"
        "\x72\x6F\x6C\x4C\x78\x0D\x52\x6F\x77\x44\x65\x74\x61\x69\x6C\x44\x61\x74\x61\x04\x4C\x65\x66\x74"
        "\x03\x00\x00\x00\x00\x00\x00\x00\x00\x03\x54\x6F\x99\xFC\xFF\xFF\xFF\xFF\xFF\xFF\x00\x00\x05\x57"
        "\x69\x64\x74\x68\x03\xB9\x00\x00\x00\x00\x00\x00\x00\x06\x48\x65\x69\x67\x68\x74\x03\x29\x00\x00"
        "\x00\x00\x00\x00\x00\x07\x56\x69\x73\x69\x62\x6C\x65\x06\x05\x43\x6F\x6C\x6F\x72\x03\x0F\x00\x00"
        "\xFF\xFF\xFF\xFF\xFF\x00\x02\x02";
    Feed(std::string(left_plus_width, sizeof left_plus_width - 1));
    if (!Data) Build();
    TDBGridLx grid(Form);
    grid.SetParent(Form);
    const std::string stream(left_plus_width, sizeof left_plus_width - 1);
    ASSERT_TRUE(Read(stream, &grid));
    EXPECT_LE(static_cast<long long>(grid.Left()) + grid.Width(), 2LL * TControl::MaxBound);
    EXPECT_EQ(grid.Left(), TControl::MaxBound);
    EXPECT_EQ(grid.Width(), TControl::MaxBound);
    grid.SetBounds(-2000000000, 2000000000, 2000000000, -5);
    EXPECT_EQ(grid.BoundsRect(), TRect(-TControl::MaxBound, TControl::MaxBound, 0, TControl::MaxBound));
    grid.SetLeft(INT_MAX);
    grid.SetTop(INT_MIN);
    grid.SetWidth(INT_MAX);
    grid.SetHeight(INT_MAX);
    EXPECT_EQ(grid.BoundsRect(), TRect(TControl::MaxBound, -TControl::MaxBound, 2 * TControl::MaxBound, 0));
    Form->Show();
    QCoreApplication::processEvents();
    Form->Hide();
}

}  // namespace
