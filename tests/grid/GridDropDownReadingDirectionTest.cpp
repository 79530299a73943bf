// The drop-downs of a grid read the way the grid reads, from their first
// showing on, whether the grid was read from the right before they were
// made or turned so afterwards: a date cell's calendar (its weekend and its
// month arrows), the pick list, the cell's MRU list and a title's filter
// list (their scroll bar and texts), and the calculator's display, as a
// person sees them after opening them with the mouse or the keys.

#include "GridEditorHelpers.h"
#include "GridFilterFixture.h"

#include "controls/CalculatorLx.h"
#include "tests/support/ReadingSide.h"

using namespace TestHooks;

namespace {

class TGridDropDownReadingDirectionTest : public TGridFilterTest {
protected:
    void SetUp() override {
        TGridFilterTest::SetUp();
        FWasMiddleEast = SysLocaleMiddleEast();
        SetSysLocaleMiddleEast(true);
    }
    void TearDown() override {
        TGridFilterTest::TearDown();
        SetSysLocaleMiddleEast(FWasMiddleEast);
    }
    // Check runs over a grid read from one side since before its drop-downs
    // were made, and again after the grid turned to the other; then so for
    // a grid made reading from the other side. Prepare sets the grid up.
    void InBothOrders(const std::function<void()>& Prepare, const std::function<void(bool Rtl, bool First)>& Check) {
        for (const bool startRtl : {false, true}) {
            MakeData(3);
            MakeGrid(500, 200);
            Prepare();
            for (const bool rtl : {startRtl, !startRtl}) {
                SCOPED_TRACE(std::string(startRtl ? "made right to left, " : "made left to right, ") +
                             (rtl ? "read from the right" : "read from the left"));
                Grid->SetBiDiMode(rtl ? bdRightToLeft : bdLeftToRight);
                ProcessEvents();
                ASSERT_EQ(Grid->UseRightToLeftAlignment(), rtl);
                Check(rtl, rtl == startRtl);
                if (::testing::Test::HasFatalFailure()) break;
            }
            TGridTest::TearDown();
        }
    }
    // A person clicks the field's cell in the first row where it shows;
    // with Edit, F2 opens its editor.
    TDBGridInplaceEdit* ClickCell(const char* Field, bool Edit) {
        TColumnLx* c = Col(Field);
        const TRect r = Grid->CellBoundsRect(Grid->DataToGridColumn(c->Index()), Grid->TopDataOffset());
        EXPECT_TRUE(ClickScreen(Grid->ClientToScreen(Centre(r))));
        ProcessEvents();
        EXPECT_EQ(Grid->SelectedField(), c->Field());
        if (!Edit) return nullptr;
        PressKey(VK_F2);
        ProcessEvents();
        auto* e = Grid->CellEditor();
        EXPECT_TRUE(e && e->Visible());
        return e && e->Visible() ? e : nullptr;
    }
    void ClickButtonOnScreen(TDBGridInplaceEdit* E) {
        TControl* b = E->ButtonControl(0);
        ASSERT_TRUE(ClickScreen(b->ClientToScreen(TPoint(b->Width() / 2, b->Height() / 2))));
        ProcessEvents();
    }
    void Snapshot(bool Rtl, bool First, TWinControl* List, const char* Name) {
        if (Rtl && First) SaveDropDownScreen(Grid, List, Name);
    }
    bool FWasMiddleEast = false;
};

}  // namespace

TEST_F(TGridDropDownReadingDirectionTest, ADateCellsCalendarReadsAsTheGrid) {
    InBothOrders([] {},
                 [this](bool Rtl, bool First) {
                     auto* e = ClickCell("d", true);
                     ASSERT_TRUE(e);
                     ASSERT_EQ(e->EditStyle(), esDateCalendar);
                     PressKey(VK_DOWN, {ssAlt});
                     ProcessEvents();
                     ASSERT_TRUE(e->ListVisible());
                     TPopupMonthCalendarLx* cal = e->PopupMonthCalendar();
                     const TSides weekend = CalendarWeekendSides(cal);
                     EXPECT_GT(Rtl ? weekend.Left : weekend.Right, 20);
                     EXPECT_EQ(Rtl ? weekend.Right : weekend.Left, 0);
                     EXPECT_EQ(CalendarMonthStepAt(cal, true), Rtl ? 1 : -1) << "the title's left arrow";
                     EXPECT_EQ(CalendarMonthStepAt(cal, false), Rtl ? -1 : 1) << "the title's right arrow";
                     Snapshot(Rtl, First, cal, "grid-date-calendar-right-to-left");
                     PressKey(VK_ESCAPE);
                     PressKey(VK_ESCAPE);
                     ProcessEvents();
                     EXPECT_FALSE(e->ListVisible());
                 });
}

TEST_F(TGridDropDownReadingDirectionTest, APickListReadsAsTheGrid) {
    InBothOrders(
        [this] {
            QStringList items;
            for (int i = 1; i <= 12; ++i) items << QStringLiteral("Пункт %1").arg(i);
            Col("name")->PickList()->SetText(items.join(u'\n'));
            Col("name")->SetWidth(150);
        },
        [this](bool Rtl, bool First) {
            auto* e = ClickCell("name", true);
            ASSERT_TRUE(e);
            ASSERT_EQ(e->EditStyle(), esPickList);
            ClickButtonOnScreen(e);
            ASSERT_TRUE(e->ListVisible());
            ExpectListReads(e->ActiveList(), Rtl, true, 2);
            Snapshot(Rtl, First, e->ActiveList(), "grid-pick-list-right-to-left");
            PressKey(VK_ESCAPE);
            PressKey(VK_ESCAPE);
            ProcessEvents();
            EXPECT_FALSE(e->ListVisible());
        });
}

TEST_F(TGridDropDownReadingDirectionTest, ACellsMRUListReadsAsTheGrid) {
    InBothOrders(
        [this] {
            TMRUListLx* mru = Col("name")->MRUList();
            for (int i = 1; i <= 20; ++i) mru->Items()->Add(QStringLiteral("Пункт %1").arg(i));
            mru->SetActive(true);
            Col("name")->SetWidth(150);
        },
        [this](bool Rtl, bool First) {
            auto* e = ClickCell("name", true);
            ASSERT_TRUE(e);
            e->SelectAll();
            TypeText(QStringLiteral("П"));
            ProcessEvents();
            TMRUListboxLx* list = e->MRUListBox();
            ASSERT_TRUE(Col("name")->MRUList()->DroppedDown() && list);
            ExpectListReads(list, Rtl, true, 1);
            Snapshot(Rtl, First, list, "grid-mru-list-right-to-left");
            PressKey(VK_ESCAPE);
            PressKey(VK_ESCAPE);
            PressKey(VK_ESCAPE);
            ProcessEvents();
        });
}

// The filter row's list opens by Alt+Down in the filter cell clicked where
// it shows; a title's list by Ctrl+T in the column.
TEST_F(TGridDropDownReadingDirectionTest, FilterListsReadAsTheGrid) {
    for (const TSTFilterLocationLx where : {stflUnderTitleFilterLx, stflInTitleFilterLx}) {
        const bool inTitle = where == stflInTitleFilterLx;
        SCOPED_TRACE(inTitle ? "a title's list" : "the filter row's list");
        InBothOrders(
            [this, where] {
                ShowFilterRow();
                Grid->STFilter()->SetLocation(where);
                Col("name")->SetWidth(150);
            },
            [this, inTitle](bool Rtl, bool First) {
                if (inTitle) {
                    // The cell once clicked stays current (a click on it
                    // again would open its editor).
                    if (First) ClickCell("name", false);
                    PressKey('T', {ssCtrl});
                } else {
                    ASSERT_TRUE(ClickScreen(Grid->ClientToScreen(Centre(FilterCell("name")))));
                    ProcessEvents();
                    ASSERT_TRUE(Grid->FilterEditing());
                    PressKey(VK_DOWN, {ssAlt});
                }
                ProcessEvents();
                ASSERT_TRUE(Grid->STFilterListVisible());
                ExpectListReads(List(), Rtl, false, 2);
                Snapshot(Rtl, First, List(),
                         inTitle ? "grid-title-filter-list-right-to-left" : "grid-filter-row-list-right-to-left");
                PressKey(VK_ESCAPE);
                ProcessEvents();
                EXPECT_FALSE(Grid->STFilterListVisible());
                if (!inTitle) {
                    PressKey(VK_ESCAPE);
                    ProcessEvents();
                }
            });
    }
}

TEST_F(TGridDropDownReadingDirectionTest, TheCalculatorsDisplayReadsAsTheGrid) {
    InBothOrders([this] { Col("val")->SetButtonStyle(cbsDropDown); },
                 [this](bool Rtl, bool) {
                     auto* e = ClickCell("val", true);
                     ASSERT_TRUE(e);
                     PressKey(VK_DOWN, {ssAlt});
                     ProcessEvents();
                     ASSERT_TRUE(e->ListVisible());
                     auto* calc = static_cast<TPopupCalculatorLx*>(e->PopupCalculator());
                     const QImage img = ScreenPictureOf(calc->Panel1);
                     const TSides digits = SidesOf(img, TRect(2, 2, img.width() - 2, img.height() - 2), IsTextInk);
                     EXPECT_GT(Rtl ? digits.Left : digits.Right, 10);
                     EXPECT_EQ(Rtl ? digits.Right : digits.Left, 0);
                     PressKey(VK_ESCAPE);
                     PressKey(VK_ESCAPE);
                     ProcessEvents();
                     EXPECT_FALSE(e->ListVisible());
                 });
}
