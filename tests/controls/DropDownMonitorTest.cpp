// Drop-downs open and are sized within the monitor the window system shows
// them on, whatever its size: not within a screen of a fixed size.

#include "controls/DBCtrlsLx.h"

#include "platform/core/SysUtils.h"
#include "platform/ui/TestHooks.h"
#include "tests/controls/EditButtonClicks.h"
#include "tests/support/FormFixture.h"
#include "tests/support/ReadingSide.h"

#include <gtest/gtest.h>

using namespace TestHooks;

namespace {

// The monitor the window shows on, as the window system reports it (the
// test programs' screen is pinned to one monitor).
class DropDownMonitorTest : public TFormFixture {
protected:
    DropDownMonitorTest() : TFormFixture(300, 120) {}
    void SetUp() override {
        TFormFixture::SetUp();
        FWasMiddleEast = SysLocaleMiddleEast();
        SetSysLocaleMiddleEast(true);
        Work = Screen->MonitorFromRect(Form->BoundsRect()).WorkareaRect;
    }
    void TearDown() override {
        TFormFixture::TearDown();
        SetSysLocaleMiddleEast(FWasMiddleEast);
    }
    TRect Work;
    bool FWasMiddleEast = false;
};

// An edit at the lower right of the monitor: its calendar opens under it,
// where the monitor has room, and ends at the monitor's right edge when it
// reads from the left; read from the right it ends at the edit's right edge.
TEST_F(DropDownMonitorTest, TheCalendarOpensWithinTheMonitorItShowsOn) {
    auto* e = new TDBDateTimeEditLx(Form);
    e->SetParent(Form);
    e->SetBounds(150, 20, 140, 21);
    e->SetValue(Variant::FromDate(EncodeDate(2026, 3, 15)));
    for (const bool rtl : {false, true}) {
        SCOPED_TRACE(rtl ? "right to left" : "left to right");
        Form->SetBiDiMode(rtl ? bdRightToLeft : bdLeftToRight);
        Form->Show();
        ProcessEvents();
        // The edit ending 10 short of the monitor's right edge, its bottom
        // 170 above the monitor's: the month (166 high) fits under it.
        const TRect at = ScreenRectOf(e);
        const TPoint place(Work.Right - 150, Work.Bottom - 170);
        Form->SetBounds(Form->Left() + place.X - at.Left, Form->Top() + place.Y - at.Bottom, Form->Width(),
                        Form->Height());
        ProcessEvents();
        const TRect edit = ScreenRectOf(e);
        ASSERT_EQ(TPoint(edit.Left, edit.Bottom), place);
        ClickMainButton(e);
        ProcessEvents();
        ASSERT_TRUE(e->CalendarVisible());
        auto* cal = static_cast<TPopupMonthCalendarLx*>(e->DropDownCalendar());
        const TRect shown = ScreenRectOf(cal);
        ASSERT_GT(shown.Width(), 150);
        ASSERT_LT(shown.Height(), 170);
        EXPECT_EQ(shown.Top, edit.Bottom) << "under the edit";
        if (rtl)
            EXPECT_EQ(shown.Right, edit.Right);
        else
            EXPECT_EQ(shown.Right, Work.Right) << "at the monitor's right edge";
        EXPECT_EQ(WindowAtScreen(TPoint(shown.Right - 10, shown.Bottom - 10)), cal->Handle());
        PressKey(VK_ESCAPE);
        ProcessEvents();
        ASSERT_FALSE(e->CalendarVisible());
    }
}

// A list's grip takes the list to the monitor's edges and no farther.
TEST_F(DropDownMonitorTest, AListsGripStopsAtTheMonitorsEdges) {
    auto* combo = new TDBComboBoxLx(Form);
    for (int i = 1; i <= 30; ++i) combo->Items()->Add(QStringLiteral("Пункт %1").arg(i));
    combo->SetParent(Form);
    combo->SetBounds(20, 20, 200, 21);
    combo->DropDownBox()->SetSizable(true);
    for (const bool rtl : {false, true}) {
        SCOPED_TRACE(rtl ? "right to left" : "left to right");
        combo->DropDownBox()->SetRows(6);
        combo->DropDownBox()->SetWidth(0);
        Form->SetBiDiMode(rtl ? bdRightToLeft : bdLeftToRight);
        Form->SetBounds(rtl ? 300 : 400, 450, Form->Width(), Form->Height());
        Form->Show();
        ProcessEvents();
        combo->SetFocus();
        PressKey(VK_DOWN, {ssAlt});
        ProcessEvents();
        ASSERT_TRUE(combo->ListVisible());
        TPopupListboxLx* list = combo->PopupListbox();
        const TRect opened = ScreenRectOf(list);
        ASSERT_LT(opened.Bottom, 700);
        const TRect g = ScreenRectOf(list->SizeGrip());
        const TPoint from(rtl ? g.Left + 4 : g.Right - 4, g.Bottom - 4);
        ASSERT_EQ(WindowAtScreen(from), list->Handle());
        // Far out and down, past the monitor.
        const TPoint far(rtl ? from.X - 1000 : from.X + 1000, from.Y + 1000);
        ASSERT_TRUE(PressScreen(from));
        DragScreen(far);
        ReleaseScreen(far);
        ProcessEvents();
        const TRect sized = ScreenRectOf(list);
        EXPECT_EQ(sized.Top, opened.Top);
        EXPECT_LE(sized.Bottom, Work.Bottom);
        EXPECT_GT(sized.Bottom, Work.Bottom - list->ItemHeight()) << "whole rows down to the monitor's bottom";
        if (rtl) {
            EXPECT_EQ(sized.Left, Work.Left);
            EXPECT_EQ(sized.Right, opened.Right);
        } else {
            EXPECT_EQ(sized.Right, Work.Right);
            EXPECT_EQ(sized.Left, opened.Left);
        }
        PressKey(VK_ESCAPE);
        ProcessEvents();
    }
}

}  // namespace
