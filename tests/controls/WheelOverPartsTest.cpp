// A wheel turned over a part of a control - a key or the display of the
// calculator, the title bar of the drop-down calendar, an edit's button -
// reaches the control that turns it, as a person sees by the value.

#include "controls/CalculatorLx.h"
#include "controls/DBCtrlsLx.h"

#include "platform/core/SysUtils.h"
#include "platform/ui/TestHooks.h"
#include "tests/controls/EditButtonClicks.h"
#include "tests/support/FormFixture.h"
#include "tests/support/TestSupport.h"

#include <QCalendarWidget>
#include <QSpinBox>
#include <QWidget>
#include <gtest/gtest.h>

using namespace TestHooks;

namespace {

// Turns the wheel at screen points over single parts of a control and checks the value that comes
// out, so a part that swallowed its notch would show as an unchanged value. Each test builds a
// control on Form, shows the form and runs ProcessEvents before it takes any screen point.
// MiddleOnScreen turns a control or a Qt widget into the point that WheelScreen takes. A delta of
// 120 is one notch up and -120 one notch down.
class WheelOverPartsTest : public TFormFixture {
protected:
    WheelOverPartsTest() : TFormFixture(320, 260) {}
    void SetUp() override {
        TFormFixture::SetUp();
        // The offset of 120, 90 keeps client and screen coordinates apart, so a point passed on
        // without conversion would miss its target.
        Form->SetBounds(120, 90, 320, 260);
    }
    TRussianProfile Profile;
};

// Works from the control's own size, so its place in the parent does not matter: 150 by 21 gives
// the client point (75, 10).
TPoint MiddleOnScreen(TControl* Control) {
    return Control->ClientToScreen(TPoint(Control->Width() / 2, Control->Height() / 2));
}

// QRect::center rounds toward the top left for even sizes, so a width of 20 gives x = 9, which is
// still inside the widget.
TPoint MiddleOnScreen(QWidget* Widget) {
    const QPoint p = Widget->mapToGlobal(Widget->rect().center());
    return TPoint(p.x(), p.y());
}

TEST_F(WheelOverPartsTest, TheCalculatorStepsUnderEveryKeyAndItsDisplay) {
    auto* calc = new TCalculatorLx(Form);
    calc->SetParent(Form);
    calc->SetBounds(10, 10, calc->Width(), calc->Height());
    Form->Show();
    ProcessEvents();
    // The two keys leave 41 on the display, the number that expected starts from below.
    calc->ProcessKey(WideChar('4'));
    calc->ProcessKey(WideChar('1'));
    std::vector<std::pair<std::string, TPoint>> places;
    for (int tag = 1; tag <= 23; ++tag) {
        TSpeedButtonLx* b = calc->Button(tag);
        // Hidden buttons have no place to point at. The 24 places asserted below are 22 visible
        // keys and two points of the display, so one of the 23 tags is hidden.
        if (b->Visible()) places.emplace_back(b->Caption().toStdString(), MiddleOnScreen(b));
    }
    places.emplace_back("display", MiddleOnScreen(calc->TextBox));
    places.emplace_back("display's border", calc->Panel1->ClientToScreen(TPoint(1, 1)));
    ASSERT_EQ(places.size(), 24u);
    int expected = 41;
    // The value carries over from place to place, so 24 notches take 41 to 65. A notch that also
    // pressed the digit under it would break the count at that key.
    for (const auto& [name, at] : places) {
        ASSERT_TRUE(WheelScreen(at, 120)) << name;
        ++expected;
        EXPECT_EQ(calc->DisplayText(), String::number(expected)) << "a notch up over " << name;
    }
    // Both notches go to the first visible key and bring 65 back to 63.
    for (int i = 0; i < 2; ++i) ASSERT_TRUE(WheelScreen(places[0].second, -120));
    EXPECT_EQ(calc->DisplayText(), String::number(expected - 2)) << "two notches down";
}

TEST_F(WheelOverPartsTest, TheDroppedCalculatorStepsUnderItsKeys) {
    auto* e = new TDBNumberEditLx(Form);
    e->SetParent(Form);
    e->SetBounds(10, 40, 150, 21);
    e->SetValue(Variant(3));
    e->EditButton()->SetVisible(true);
    Form->Show();
    e->SetFocus();
    ProcessEvents();
    ClickMainButton(e);
    ProcessEvents();
    ASSERT_TRUE(e->CalculatorVisible());
    auto* calc = static_cast<TPopupCalculatorLx*>(e->GetDropDownCalculator());
    // The calculator opens with the edit's 3, and two notches down, one over a key and one over
    // the display, take it to 2 and then 1.
    ASSERT_TRUE(WheelScreen(MiddleOnScreen(calc->Button(8)), -120));  // over "5"
    EXPECT_EQ(calc->DisplayText(), "2");
    ASSERT_TRUE(WheelScreen(MiddleOnScreen(calc->TextBox), -120));
    EXPECT_EQ(calc->DisplayText(), "1");
    EXPECT_DOUBLE_EQ(e->Value().AsDouble(), 3) << "the edit waits for the calculator's answer";
    // Return closes the calculator and hands its 1 to the edit, which has kept 3 until now.
    PressKey(VK_RETURN);
    EXPECT_FALSE(e->CalculatorVisible());
    EXPECT_DOUBLE_EQ(e->Value().AsDouble(), 1);
}

TEST_F(WheelOverPartsTest, TheDroppedCalendarMovesADayUnderItsTitleBar) {
    auto* e = new TDBDateTimeEditLx(Form);
    e->SetParent(Form);
    e->SetBounds(10, 40, 150, 21);
    e->SetValue(Variant::FromDate(EncodeDate(2026, 3, 15)));
    Form->Show();
    e->SetFocus();
    ProcessEvents();
    ClickMainButton(e);
    ProcessEvents();
    ASSERT_TRUE(e->CalendarVisible());
    auto* cal = static_cast<TPopupMonthCalendarLx*>(e->DropDownCalendar());
    QCalendarWidget* w = cal->Calendar();
    ASSERT_NE(w, nullptr);
    int day = 15;
    // These are the object names Qt gives the parts of its calendar's title bar, and a lookup by
    // name is how the test gets at them.
    for (const char* part : {"qt_calendar_prevmonth", "qt_calendar_monthbutton", "qt_calendar_yearbutton",
                             "qt_calendar_nextmonth"}) {
        auto* p = w->findChild<QWidget*>(QString::fromLatin1(part));
        ASSERT_NE(p, nullptr) << part;
        ASSERT_TRUE(p->isVisible()) << part;
        // A notch down goes forward in time: the four parts take March 15 to the 19th, one day
        // each.
        ASSERT_TRUE(WheelScreen(MiddleOnScreen(p), -120)) << part;
        ++day;
        EXPECT_DOUBLE_EQ(cal->Date(), EncodeDate(2026, 3, day)) << "a notch down over " << part;
        // Wheel and click must stay apart: over the next-month button the day moves, but the page
        // stays on March.
        EXPECT_EQ(w->monthShown(), 3) << part;
    }
    // One notch up goes back from the 19th to the 18th, the date that Return then puts in the
    // edit.
    ASSERT_TRUE(WheelScreen(MiddleOnScreen(w->findChild<QWidget*>("qt_calendar_monthbutton")), 120));
    EXPECT_DOUBLE_EQ(cal->Date(), EncodeDate(2026, 3, day - 1));
    PressKey(VK_RETURN);
    EXPECT_FALSE(e->CalendarVisible());
    EXPECT_DOUBLE_EQ(e->Value().AsDateTime(), EncodeDate(2026, 3, day - 1));
}

// The box a click on the year opens in the title is a part of the calendar
// too: a notch over it moves the date a day, and the year in the box stays.
TEST_F(WheelOverPartsTest, TheDroppedCalendarMovesADayUnderItsOpenYearBox) {
    auto* e = new TDBDateTimeEditLx(Form);
    e->SetParent(Form);
    e->SetBounds(10, 40, 150, 21);
    e->SetValue(Variant::FromDate(EncodeDate(2026, 3, 15)));
    Form->Show();
    e->SetFocus();
    ProcessEvents();
    ClickMainButton(e);
    ProcessEvents();
    ASSERT_TRUE(e->CalendarVisible());
    auto* cal = static_cast<TPopupMonthCalendarLx*>(e->DropDownCalendar());
    QCalendarWidget* w = cal->Calendar();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(ClickScreen(MiddleOnScreen(w->findChild<QWidget*>("qt_calendar_yearbutton"))));
    ProcessEvents();
    ASSERT_TRUE(cal->YearBoxOpen());
    // The cast gives null both for a missing child and for one of another type, so the check below
    // covers both.
    auto* box = qobject_cast<QSpinBox*>(w->findChild<QWidget*>("qt_calendar_yearedit"));
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(WheelScreen(MiddleOnScreen(box), -120));
    EXPECT_DOUBLE_EQ(cal->Date(), EncodeDate(2026, 3, 16)) << "a notch down over the year box";
    // Four pixels in from the right and top edges lies over the arrows, where a plain spin box
    // would step its own value.
    const QPoint arrows = box->mapToGlobal(QPoint(box->width() - 4, 4));
    ASSERT_TRUE(WheelScreen(TPoint(arrows.x(), arrows.y()), -120));
    EXPECT_DOUBLE_EQ(cal->Date(), EncodeDate(2026, 3, 17)) << "a notch down over the box's arrows";
    EXPECT_TRUE(cal->YearBoxOpen());
    EXPECT_EQ(box->value(), 2026);
    PressKey(VK_RETURN);  // takes the year in the box
    EXPECT_FALSE(cal->YearBoxOpen());
    ASSERT_TRUE(e->CalendarVisible());
    // The first Return was used up by the year box, so a second one is needed to close the
    // calendar and pass the date on.
    PressKey(VK_RETURN);
    EXPECT_FALSE(e->CalendarVisible());
    EXPECT_DOUBLE_EQ(e->Value().AsDateTime(), EncodeDate(2026, 3, 17));
}

TEST_F(WheelOverPartsTest, AnEditsButtonsStepItsValue) {
    auto* e = new TDBNumberEditLx(Form);
    e->SetParent(Form);
    e->SetBounds(10, 40, 150, 21);
    e->SetIncrement(0.5);
    e->SetValue(Variant(1.5));
    e->EditButton()->SetStyle(ebsUpDownLx);
    e->EditButton()->SetVisible(true);
    e->EditButtons()->Add()->SetStyle(ebsEllipsisLx);
    Form->Show();
    e->SetFocus();
    ProcessEvents();
    // Guards the two indexes below: the main button comes first, the one added to EditButtons
    // second.
    ASSERT_EQ(e->EditButtonControls().size(), 2u);
    TControl* upDown = e->EditButtonControls()[0].EditButtonControl;
    TControl* extra = e->EditButtonControls()[1].EditButtonControl;
    // The wheel's direction decides, not the half under the pointer: a notch down over the upper
    // half still subtracts 0.5.
    ASSERT_TRUE(WheelScreen(upDown->ClientToScreen(ButtonPoint(upDown, bpUpperLx)), -120));
    EXPECT_DOUBLE_EQ(e->Value().AsDouble(), 1.0) << "a notch down over the up-down button";
    // A delta of 240 counts as two steps of 0.5, so 1.0 becomes 2.0.
    ASSERT_TRUE(WheelScreen(upDown->ClientToScreen(ButtonPoint(upDown, bpLowerLx)), 240));
    EXPECT_DOUBLE_EQ(e->Value().AsDouble(), 2.0) << "two notches up";
    ASSERT_TRUE(WheelScreen(MiddleOnScreen(extra), -120));
    EXPECT_DOUBLE_EQ(e->Value().AsDouble(), 1.5) << "a notch down over the other button";
    EXPECT_FALSE(e->CalculatorVisible());

    // The date edit steps the element at the caret.
    auto* d = new TDBDateTimeEditLx(Form);
    d->SetParent(Form);
    d->SetBounds(10, 80, 150, 21);
    d->SetValue(Variant::FromDate(EncodeDate(2026, 3, 15)));
    ProcessEvents();
    d->SetFocus();
    ProcessEvents();
    // Set after SetFocus, so the caret stands in the day whatever selection focusing makes. Here a
    // notch up adds a day, while in the dropped calendar it takes one away.
    d->SetSelStart(0);
    d->SetSelLength(0);
    ASSERT_TRUE(WheelScreen(MiddleOnScreen(MainButtonOf(d)), 120));
    EXPECT_EQ(d->Text(), "16.03.2026");
    EXPECT_FALSE(d->CalendarVisible());
}

}  // namespace
