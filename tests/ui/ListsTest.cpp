// The list box, the combo box and the radio group.

#include "platform/gfx/Graphics.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/TestHooks.h"

#include <QComboBox>
#include <QPixmap>
#include <QWidget>
#include <gtest/gtest.h>

#include "tests/support/FormFixture.h"

using namespace TestHooks;

namespace {

// Checks the list box, the combo box and the radio group through both code and simulated clicks
// and keys. Most of the tests use a list from MakeList, whose rows are 16 pixels high with five in
// view, so that a click's y divided by 16 gives the row below the top one. Handlers count clicks
// or log events, which shows where a change made by code differs from one made by the user. The
// controls are made with the fixture's form as their owner.
class ListsTest : public TFormFixture {
protected:
    TListBox* MakeList(int rows) {
        auto* l = new TListBox(Form);
        l->SetParent(Form);
        l->SetItemHeight(16);
        l->SetBounds(10, 10, 120, 16 * 5 + 4);  // five rows inside the 2-pixel frame
        for (int i = 0; i < rows; ++i) l->Items()->Add(QStringLiteral("Строка %1").arg(i));
        return l;
    }
};

TEST_F(ListsTest, ListGeometryItemAtPosAndTopIndex) {
    TListBox* l = MakeList(20);
    Form->Show();
    EXPECT_EQ(l->ClientHeight(), 80);
    EXPECT_EQ(l->VisibleRows(), 5);
    // With existing set, a point below the rows in view gives -1; without it, the count, 20.
    // Elsewhere the row is the top one plus y / 16: with top 3 and y 40 that is 3 + 2 = 5, and
    // with top 15 and y 79 it is 15 + 4 = 19.
    struct Case { int top; TPoint at; bool existing; int item; } cases[] = {
        {0, TPoint(5, 0), true, 0},
        {0, TPoint(5, 15), true, 0},
        {0, TPoint(5, 16), true, 1},
        {3, TPoint(5, 40), true, 5},
        {15, TPoint(5, 79), true, 19},
        {0, TPoint(5, 200), true, -1},
        {0, TPoint(5, 200), false, 20},
    };
    for (const Case& c : cases) {
        l->SetTopIndex(c.top);
        EXPECT_EQ(l->TopIndex(), c.top);
        EXPECT_EQ(l->ItemAtPos(c.at, c.existing), c.item) << c.top << " " << c.at.Y;
    }
    // With 20 rows and five in view the highest top index is 20 - 5 = 15, so 100 is cut down to
    // that.
    l->SetTopIndex(100);  // the last page stays full
    EXPECT_EQ(l->TopIndex(), 15);
    // Rows are measured from the top one: with 15 at the top, row 16 is the second and spans 16 to
    // 32.
    EXPECT_EQ(l->ItemRect(16), TRect(0, 16, l->ClientWidth(), 32));
    EXPECT_EQ(l->Perform(LB_GETTOPINDEX), 15);
    TScrollInfo si;
    si.fMask = SIF_ALL;
    ASSERT_TRUE(l->GetScrollInfo(SB_VERT, si));
    // nMax is the last row's index, not the count. With a page of 5 the largest position is 19 - 5
    // + 1 = 15, the same as the top index.
    EXPECT_EQ(si.nMax, 19);
    EXPECT_EQ(si.nPage, 5u);
    EXPECT_EQ(si.nPos, 15);
    // Integral height: a height between rows shrinks to whole rows.
    l->SetIntegralHeight(true);
    // 61 pixels hold three whole rows and the frame, with 9 left over, so the height drops to 52.
    l->SetHeight(16 * 3 + 4 + 9);
    EXPECT_EQ(l->Height(), 16 * 3 + 4);
}

TEST_F(ListsTest, ClicksKeysAndSelectString) {
    TListBox* l = MakeList(20);
    int clicks = 0;
    l->OnClick = [&](TObject*) { ++clicks; };
    Form->Show();
    Click(l, TPoint(5, 20));
    EXPECT_EQ(l->ItemIndex(), 1);
    EXPECT_TRUE(l->Focused());
    EXPECT_EQ(clicks, 1);
    PressKey(VK_END);
    EXPECT_EQ(l->ItemIndex(), 19);
    EXPECT_EQ(l->TopIndex(), 15);  // the chosen row is brought into view
    PressKey(VK_UP);
    EXPECT_EQ(l->ItemIndex(), 18);
    // One mouse click and two keys: a choice made by key raises OnClick as well.
    EXPECT_EQ(clicks, 3);
    String s = QStringLiteral("строка 1");
    // Searches after the start index, without regard to case, wrapping round.
    EXPECT_EQ(l->Perform(LB_SELECTSTRING, WPARAM(-1), reinterpret_cast<LPARAM>(&s)), 1);
    EXPECT_EQ(l->ItemIndex(), 1);
    // The text matches the beginning of a row. After row 1 the next match is row 10, "Строка 10",
    // and a search from the last row, 19, wraps round to 1.
    EXPECT_EQ(l->Perform(LB_SELECTSTRING, 1, reinterpret_cast<LPARAM>(&s)), 10);
    EXPECT_EQ(l->Perform(LB_SELECTSTRING, 19, reinterpret_cast<LPARAM>(&s)), 1);
    String none = QStringLiteral("нет");
    EXPECT_EQ(l->Perform(LB_SELECTSTRING, 0, reinterpret_cast<LPARAM>(&none)), LB_ERR);
    EXPECT_EQ(l->ItemIndex(), 1);
    EXPECT_EQ(clicks, 3);  // selection by code does not click
    // The wheel is measured from wherever the searches above left the list.
    const int top = l->TopIndex();
    Wheel(l, TPoint(5, 5), -120);  // three rows a notch
    EXPECT_EQ(l->TopIndex(), top + 3);
}

TEST_F(ListsTest, VirtualOwnerDrawAndMultiSelect) {
    auto* l = new TListBox(Form);
    l->SetParent(Form);
    l->SetStyle(lbVirtualOwnerDraw);
    l->SetItemHeight(20);
    l->SetBounds(10, 10, 100, 104);
    // A virtual list holds no strings: SetCount gives the number of rows and this handler their
    // texts, while Items stays empty. Row 7 reads 49, and the search for 81 below finds row 9 by
    // asking here.
    l->OnData = [](TWinControl*, int i, String& s) { s = QString::number(i * i); };
    std::vector<int> drawn;
    // The checks inside run for each row drawn, and only row 2 may be marked as selected. At 20
    // pixels a row, the height of 104 less the 4 of frame shows rows 0 to 4.
    l->OnDrawItem = [&](TWinControl* c, int i, TRect r, TOwnerDrawState st) {
        drawn.push_back(i);
        EXPECT_EQ(r.Height(), 20);
        EXPECT_EQ(st.Contains(odSelected), i == 2) << i;
        static_cast<TListBox*>(c)->Canvas()->FillRect(r);
    };
    l->SetCount(1000);
    l->SetItemIndex(2);
    Form->Show();
    l->View()->grab();  // paints the list
    EXPECT_EQ(l->Count(), 1000);
    EXPECT_EQ(l->Items()->Count(), 0);
    EXPECT_EQ(l->ItemText(7), QStringLiteral("49"));
    // The next line reads through the result of max_element, which points at nothing real for an
    // empty vector.
    ASSERT_FALSE(drawn.empty());
    EXPECT_EQ(*std::max_element(drawn.begin(), drawn.end()), 4);  // only the visible rows
    String s = QStringLiteral("81");
    EXPECT_EQ(l->Perform(LB_FINDSTRINGEXACT, WPARAM(-1), reinterpret_cast<LPARAM>(&s)), 9);

    TListBox* m = MakeList(6);
    m->SetLeft(200);
    m->SetMultiSelect(true);
    // y 2 is row 0, and the Shift click at y 50 is row 3, which selects 0 to 3, four rows. The
    // Ctrl click at y 20 takes row 1 out again and leaves three.
    Click(m, TPoint(5, 2));
    Click(m, TPoint(5, 50), mbLeft, {ssShift});
    EXPECT_EQ(m->SelCount(), 4);
    Click(m, TPoint(5, 20), mbLeft, {ssCtrl});
    EXPECT_FALSE(m->Selected(1));
    EXPECT_EQ(m->SelCount(), 3);
    EXPECT_THROW(m->Selected(6), EListError);
}

TEST_F(ListsTest, ListSortedItemsKeepObjects) {
    TListBox* l = MakeList(0);
    l->SetSorted(true);
    TObject a, b;
    // Added in the wrong order on purpose: sorting has to put "а" first and bring its object
    // along.
    l->Items()->AddObject(QStringLiteral("б"), &b);
    l->Items()->AddObject(QStringLiteral("а"), &a);
    EXPECT_EQ(l->Items()->Strings(0), QStringLiteral("а"));
    EXPECT_EQ(l->Items()->Objects(0), &a);
    EXPECT_EQ(l->Perform(LB_GETCOUNT), 2);
}

TEST_F(ListsTest, ComboBoxSelectionTextAndEvents) {
    auto* c = new TComboBox(Form);
    c->SetParent(Form);
    c->Items()->Add(QStringLiteral("COM1"));
    c->Items()->Add(QStringLiteral("COM2"));
    c->Items()->Add(QStringLiteral("COM3"));
    QStringList log;
    c->OnChange = [&](TObject*) { log << "change:" + c->Text(); };
    Form->Show();
    c->SetItemIndex(1);
    EXPECT_EQ(c->Text(), QStringLiteral("COM2"));
    c->SetText(QStringLiteral("COM3"));
    EXPECT_EQ(c->ItemIndex(), 2);
    EXPECT_TRUE(log.isEmpty());  // code sets raise nothing
    c->SetFocus();
    PressKey(VK_UP);  // the user's choice: OnChange when there is no OnSelect
    EXPECT_EQ(c->ItemIndex(), 1);
    // Set between the two keys, so the first key falls back to OnChange and the second raises
    // OnSelect alone.
    c->OnSelect = [&](TObject*) { log << "select:" + c->Text(); };
    PressKey(VK_DOWN);
    EXPECT_EQ(log.join(','), QStringLiteral("change:COM2,select:COM3"));
    log.clear();
    // With everything selected the typed letter replaces the text. X matches no item, so the index
    // becomes -1 while the text stays.
    c->SelectAll();
    TypeText(QStringLiteral("X"));
    EXPECT_EQ(c->Text(), QStringLiteral("X"));
    EXPECT_EQ(c->ItemIndex(), -1);
    EXPECT_EQ(log.join(','), QStringLiteral("change:X"));

    c->SetDropDownCount(3);
    EXPECT_EQ(c->ComboBox()->maxVisibleItems(), 3);
    c->SetStyle(csDropDownList);
    c->SetItemIndex(0);
    EXPECT_EQ(c->Text(), QStringLiteral("COM1"));
    // A drop-down list can show only its own items, so an unknown text clears the choice instead
    // of being kept.
    c->SetText(QStringLiteral("нет такого"));
    EXPECT_EQ(c->ItemIndex(), -1);
    EXPECT_EQ(c->Text(), String());
    c->Items()->Add(QStringLiteral("COM0"));
    // Index 0 is COM1 here, as COM0 was added last. Sorting puts COM0 in front, and the index
    // follows COM1 to 1.
    c->SetItemIndex(0);
    c->SetSorted(true);
    EXPECT_EQ(c->Items()->Strings(0), QStringLiteral("COM0"));
    EXPECT_EQ(c->Text(), QStringLiteral("COM1"));  // the chosen item stays chosen
    EXPECT_EQ(c->ItemIndex(), 1);
}

TEST_F(ListsTest, RadioGroupLayoutItemIndexAndClick) {
    auto* g = new TRadioGroup(Form);
    g->SetParent(Form);
    g->SetBounds(10, 10, 210, 90);
    g->SetColumns(2);
    for (const char* s : {"1 мА", "10 мА", "100 мА"}) g->Items()->Add(QString::fromUtf8(s));
    int clicks = 0;
    g->OnClick = [&](TObject*) { ++clicks; };
    Form->Show();
    ASSERT_NE(g->Buttons(2), nullptr);
    EXPECT_EQ(g->Buttons(1)->Left(), g->Buttons(0)->Left());  // two rows in the first column
    EXPECT_GT(g->Buttons(1)->Top(), g->Buttons(0)->Top());
    // Three items in two columns need two rows, so the third starts the second column, at 8 + 200
    // / 2 = 108.
    EXPECT_EQ(g->Buttons(2)->Left(), 8 + (210 - 10) / 2);
    EXPECT_EQ(g->Buttons(2)->Caption(), QStringLiteral("100 мА"));
    // Unlike in the list box, choosing an item by code raises OnClick here. Clearing the choice
    // with -1 below does not.
    g->SetItemIndex(1);
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(g->Buttons(1)->Checked());
    Click(g->Buttons(2), TPoint(5, 5));
    EXPECT_EQ(g->ItemIndex(), 2);
    EXPECT_FALSE(g->Buttons(1)->Checked());
    EXPECT_EQ(clicks, 2);
    g->SetItemIndex(-1);
    EXPECT_FALSE(g->Buttons(2)->Checked());
    EXPECT_EQ(clicks, 2);
    // The button goes with its item, and asking for one past the end gives null.
    g->Items()->Delete(2);
    EXPECT_EQ(g->Buttons(2), nullptr);
}

}  // namespace
