// Key-value comparison, field lists, the number-type test, keyboard state
// and waiting clicks.

#include "controls/ToolCtrlsLx.h"

#include "platform/db/MemDataSet.h"

#include <deque>
#include <gtest/gtest.h>

namespace {

// Checks the helper functions on variants, fields and the mouse, mostly by tables of inputs and
// expected results. The variant tests need no data, while those on field lists and assignment work
// on a data set with one record. For waiting clicks a fake queue takes the place of the
// platform's, so that a test decides which click is waiting and sees whether it was taken. That
// source is global and has to be put back afterwards.
TEST(ToolCtrlsLxVariants, VariantsEqualTable) {
    struct TCase {
        const char* Name;
        Variant A, B;
        bool Equal;
    };
    // Null and empty each equal themselves but not one another, and neither equals 0. Arrays are
    // equal when their lengths and elements agree. A number and a text compare by value, so 5
    // equals "5", and a word that is no number is merely unequal and raises no error.
    const TCase cases[] = {
        {"null null", Variant::Null(), Variant::Null(), true},
        {"null 0", Variant::Null(), 0, false},
        {"empty empty", Variant(), Variant(), true},
        {"empty null", Variant(), Variant::Null(), false},
        {"empty 0", Variant(), 0, false},
        {"arrays equal", VarArrayOf({1, 2}), VarArrayOf({1, 2}), true},
        {"arrays differ", VarArrayOf({1, 2}), VarArrayOf({1, 3}), false},
        {"array and value", VarArrayOf({1, 2}), 1, false},
        {"arrays of other length", VarArrayOf({1, 2}), VarArrayOf({1, 2, 3}), false},
        {"arrays with nulls", VarArrayOf({Variant::Null(), "x"}), VarArrayOf({Variant::Null(), "x"}), true},
        {"number and text", 5, "5", true},
        {"text and text", "abc", "abd", false},
        {"number and word", 5, "five", false},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(VariantsEqual(c.A, c.B), c.Equal) << c.Name;
        // The order of the two arguments must not matter.
        EXPECT_EQ(VariantsEqual(c.B, c.A), c.Equal) << c.Name << " (swapped)";
    }
    // The bounds 0 to -1 make an array without elements, which is not equal even to another such
    // array.
    Variant emptyRange = VarArrayCreate(0, -1);
    EXPECT_FALSE(VariantsEqual(emptyRange, VarArrayCreate(0, -1)));
}

TEST(ToolCtrlsLxVariants, CompareValuesNullFirst) {
    struct TCase {
        const char* Name;
        Variant A, B;
        TVariantRelationship Expected;
    };
    // Null sorts before values. In arrays of one length the first differing element decides: [2,0]
    // is greater than [1,9] because of 2 and 1, and [1,null] is less than [1,2] after a tie on the
    // 1. Arrays of different length, or an array and a single value, have no order and give
    // vrNotEqual.
    const TCase cases[] = {
        {"null 5", Variant::Null(), 5, vrLessThan},
        {"5 null", 5, Variant::Null(), vrGreaterThan},
        {"null null", Variant::Null(), Variant::Null(), vrEqual},
        {"3 5", 3, 5, vrLessThan},
        {"b a", "b", "a", vrGreaterThan},
        {"[1,null] [1,2]", VarArrayOf({1, Variant::Null()}), VarArrayOf({1, 2}), vrLessThan},
        {"[1,2] [1,2]", VarArrayOf({1, 2}), VarArrayOf({1, 2}), vrEqual},
        {"[2,0] [1,9]", VarArrayOf({2, 0}), VarArrayOf({1, 9}), vrGreaterThan},
        {"[1,2] [1,2,3]", VarArrayOf({1, 2}), VarArrayOf({1, 2, 3}), vrNotEqual},
        {"[1,2] 1", VarArrayOf({1, 2}), 1, vrNotEqual},
    };
    for (const TCase& c : cases) EXPECT_EQ(CompareVariantValues(c.A, c.B), c.Expected) << c.Name;
    // Null comes before 0 too, so it is not treated as a zero.
    EXPECT_EQ(CompareVariantsNullFirst(Variant::Null(), 0), vrLessThan);
}

struct TPeople {
    TMemDataSet ds{nullptr};
    TPeople() {
        ds.SetName("People");
        ds.FieldDefs()->Add("ID", ftInteger);
        ds.FieldDefs()->Add("Title", ftWideString, 20);
        ds.FieldDefs()->Add("Score", ftFloat);
        ds.Open();
        ds.Append();
        ds.FieldByName("ID")->SetAsInteger(1);
        ds.FieldByName("Title")->SetAsString("a");
        ds.FieldByName("Score")->SetAsFloat(2.5);
        // The posted record stays the current one, and the tests read and edit it.
        ds.Post();
    }
};

TEST(ToolCtrlsLxVariants, FieldListFromNames) {
    TPeople p;
    TComponent editor(nullptr);
    editor.SetName("EditPeople");
    TList list;
    // Blanks around the names are dropped, and the fields come in the order of the names, not in
    // that of the data set.
    FieldListFromNames(&list, &p.ds, &editor, " Title ; ID");
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.Items(0), p.ds.FieldByName("Title"));
    EXPECT_EQ(list.Items(1), p.ds.FieldByName("ID"));

    TList partial;
    try {
        FieldListFromNames(&partial, &p.ds, &editor, "ID;Name");
        // Reached only when no exception was thrown.
        FAIL() << "no error";
    } catch (const EDatabaseError& e) {
        EXPECT_TRUE(e.Message().contains("Field 'Name' not found")) << e.Message().toStdString();
        // The message names the component passed in, so the user can tell which control has the
        // wrong field name.
        EXPECT_TRUE(e.Message().contains("EditPeople")) << e.Message().toStdString();
    }
    // Fields are added as they are found, so an error halfway does not empty the list.
    ASSERT_EQ(partial.Count(), 1) << "the field found before stays";
    EXPECT_EQ(partial.Items(0), p.ds.FieldByName("ID"));

    // Without a list to fill the call is accepted.
    EXPECT_NO_THROW(FieldListFromNames(nullptr, &p.ds, &editor, "ID"));
    // The array already holds Score. The names Score;Title add just the Title, so a field that is
    // there does not come in twice.
    TFieldsArrLx fields{p.ds.FieldByName("Score")};
    FieldArrayFromNames(&p.ds, &editor, "Score;Title", fields);
    EXPECT_EQ(fields, (TFieldsArrLx{p.ds.FieldByName("Score"), p.ds.FieldByName("Title")}));
}

TEST(ToolCtrlsLxVariants, AssignVariantToFields) {
    TPeople p;
    // Fields can be assigned only while the record is being edited.
    p.ds.Edit();
    // A single Null is given to each of the named fields; Score is not named and keeps its 2.5.
    AssignVariantToFields(&p.ds, "ID;Title", Variant::Null());
    EXPECT_TRUE(p.ds.FieldByName("ID")->IsNull());
    EXPECT_TRUE(p.ds.FieldByName("Title")->IsNull());
    EXPECT_FALSE(p.ds.FieldByName("Score")->IsNull());

    // An array is handed out by position: 5 to the ID, "x" to the Title.
    AssignVariantToFields(&p.ds, "ID;Title", VarArrayOf({5, "x"}));
    EXPECT_EQ(p.ds.FieldByName("ID")->AsInteger(), 5);
    EXPECT_EQ(p.ds.FieldByName("Title")->AsString(), "x");

    AssignVariantToFields(&p.ds, "Score", 7.25);
    EXPECT_DOUBLE_EQ(p.ds.FieldByName("Score")->AsFloat(), 7.25);
}

TEST(ToolCtrlsLxVariants, NumericFieldTypes) {
    const TFieldType numeric[] = {ftSmallint, ftInteger, ftWord, ftFloat, ftCurrency, ftBCD, ftFMTBcd};
    // Several types that hold numbers, such as ftLargeint and ftAutoInc, are not numeric for this
    // function, so it cannot serve as a general test for numbers.
    const TFieldType other[] = {ftAutoInc, ftLargeint, ftLongWord, ftShortint, ftByte, ftExtended, ftSingle,
                                ftString, ftWideString, ftBoolean, ftDateTime, ftMemo};
    for (TFieldType t : numeric) EXPECT_TRUE(ToolCtrlsLx::IsNumericFieldType(t)) << t;
    for (TFieldType t : other) EXPECT_FALSE(ToolCtrlsLx::IsNumericFieldType(t)) << t;
}

TEST(ToolCtrlsLxVariants, DoubleClickDistance) {
    struct TCase {
        TPoint A, B;
        int Elapsed;
        bool Expected;
    };
    // Up to 4 pixels on each axis and up to 500 for the time still count: (14, 6) is 4 away both
    // ways at 500. A distance of 5 on one axis or a time of 501 is too much.
    const TCase cases[] = {
        {{10, 10}, {14, 6}, 500, true},  {{10, 10}, {15, 10}, 100, false}, {{10, 10}, {10, 15}, 100, false},
        {{10, 10}, {10, 10}, 501, false}, {{10, 10}, {6, 14}, 0, true},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(IsDoubleClickDistance(c.A, c.B, c.Elapsed), c.Expected) << c.B.X << "," << c.B.Y << " " << c.Elapsed;
}

// Waiting clicks of one window, oldest first.
class TFakeQueue : public TWaitingClickSourceLx {
public:
    HWND Window = nullptr;
    std::deque<TWaitingClickLx> Waiting;
    // Shows the oldest click and leaves it waiting, so a caller can look at it before deciding to
    // take it. Without a click for that window, Click is left as it was.
    bool Peek(HWND Wnd, TWaitingClickLx& Click) override {
        if (Wnd != Window || Waiting.empty()) return false;
        Click = Waiting.front();
        return true;
    }
    // Takes away the oldest click, the one that Peek shows.
    void Remove(HWND Wnd) override {
        if (Wnd == Window && !Waiting.empty()) Waiting.pop_front();
    }
};

class TPlainGraphic : public TGraphicControl {
public:
    using TGraphicControl::TGraphicControl;
};

TEST(ToolCtrlsLxVariants, QueuedClicks) {
    TWinControl panel(nullptr);
    panel.SetBounds(0, 0, 200, 100);
    TPlainGraphic left(nullptr), right(nullptr);
    left.SetParent(&panel);
    left.SetBounds(10, 10, 30, 20);
    right.SetParent(&panel);
    right.SetBounds(60, 10, 30, 20);
    TFakeQueue queue;
    // The graphic controls have no window of their own, so their clicks wait at the panel and
    // carry its client coordinates.
    queue.Window = panel.Handle();
    // Declared after the queue and so destroyed before it: the platform's source is back before
    // the fake one ceases to exist, also when a test step leaves early.
    struct TScope {
        ~TScope() { SetWaitingClickSource(PlatformWaitingClickSource()); }
    } scope;
    SetWaitingClickSource(&queue);

    struct TCase {
        const char* Name;
        TWaitingClickLx Click;
        bool Inside, For;  // removed by ExtractQueuedClickInside / ...For of "left"
    };
    // The left control covers x from 10 to 39 and y from 10 to 29, so (39, 29) is its last pixel.
    // Presses and double clicks on it are taken; a release, or a press on the neighbour or the
    // parent, stays in the queue.
    const TCase cases[] = {
        {"press on it", {WM_LBUTTONDOWN, TPoint(15, 15)}, true, true},
        {"double click on it", {WM_LBUTTONDBLCLK, TPoint(39, 29)}, true, true},
        {"release on it", {WM_LBUTTONUP, TPoint(15, 15)}, false, false},
        {"press on the neighbour", {WM_LBUTTONDOWN, TPoint(65, 15)}, false, false},
        {"press on the parent", {WM_LBUTTONDOWN, TPoint(5, 5)}, false, false},
    };
    for (const TCase& c : cases) {
        queue.Waiting = {c.Click};
        EXPECT_EQ(ExtractQueuedClickInside(&left), c.Inside) << c.Name;
        EXPECT_EQ(queue.Waiting.size(), c.Inside ? 0u : 1u) << c.Name;
        // Filled again, as the call before may have taken the click.
        queue.Waiting = {c.Click};
        EXPECT_EQ(ExtractQueuedClickFor(&left), c.For) << c.Name;
        EXPECT_EQ(queue.Waiting.size(), c.For ? 0u : 1u) << c.Name;
    }

    // A windowed control: its own window; "for" takes any press, "inside"
    // only one in the client area.
    TWinControl box(nullptr);
    box.SetBounds(0, 0, 40, 30);
    queue.Window = box.Handle();
    // The box is 40 wide, so x = 45 is outside its client area. The first call leaves the click
    // waiting, and the second can therefore still take it.
    queue.Waiting = {{WM_LBUTTONDOWN, TPoint(45, 5)}};
    EXPECT_FALSE(ExtractQueuedClickInside(&box));
    EXPECT_TRUE(ExtractQueuedClickFor(&box));
    EXPECT_TRUE(queue.Waiting.empty());
    EXPECT_FALSE(ExtractQueuedClickFor(&box)) << "nothing waiting";

    SetWaitingClickSource(nullptr);
    queue.Waiting = {{WM_LBUTTONDOWN, TPoint(5, 5)}};
    EXPECT_FALSE(ExtractQueuedClickFor(&box)) << "no source: nothing is ever waiting";
}

TEST(ToolCtrlsLxVariants, StringListLxIsAStringList) {
    TStringListLx list;
    list.Add("b");
    list.Add("A");
    // The search ignores case, and the index is 1 because the list keeps the order in which the
    // strings were added.
    EXPECT_EQ(list.IndexOf("a"), 1);
    EXPECT_EQ(ShiftStateFromKeyboard(), TShiftState()) << "no keys down in a test";
}

}  // namespace
