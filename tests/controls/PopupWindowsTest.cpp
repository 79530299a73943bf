// Drop-downs as a person sees them: after opening in a shown form, the
// pop-up is a visible top-level window under its edit inside the work area,
// the screen shows it there, and a click at its screen place reaches it.

#include "controls/CalculatorLx.h"
#include "controls/DBCtrlsLx.h"

#include "platform/core/SysUtils.h"
#include "platform/ui/Forms.h"
#include "platform/ui/TestHooks.h"
#include "tests/support/CalendarDay.h"
#include "tests/controls/EditButtonClicks.h"
#include "tests/support/FormFixture.h"
#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QEvent>
#include <QImage>
#include <QMenu>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

using namespace TestHooks;

namespace {

// Share of the pixels of two equal-sized pictures that differ.
double DifferentShare(const QImage& a, const QImage& b) {
    if (a.size() != b.size() || a.isNull()) return 0;
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if ((a.pixel(x, y) & 0xFFFFFF) != (b.pixel(x, y) & 0xFFFFFF)) ++n;
    return double(n) / (a.width() * a.height());
}

TRect ScreenRectOf(QWidget* w) {
    const QPoint p = w->mapToGlobal(QPoint(0, 0));
    return TRect(p.x(), p.y(), p.x() + w->width(), p.y() + w->height());
}

class PopupWindowsTest : public TFormFixture {
protected:
    PopupWindowsTest() : TFormFixture(320, 260) {}
    void SetUp() override {
        Saved = FormatSettings();
        SetFormatSettings(TFormatSettings::Russian());
        TFormFixture::SetUp();
        Form->SetBounds(120, 90, 320, 260);
    }
    void TearDown() override {
        TFormFixture::TearDown();
        SetFormatSettings(Saved);
    }
    // The pop-up must be a shown top-level window right under the edit,
    // inside the work area, and the screen must show it there.
    void ExpectShownUnder(TWinControl* Popup, TWinControl* Edit, const QImage& Before) {
        QWidget* w = Popup->Handle();
        ASSERT_TRUE(w->isWindow());
        ASSERT_TRUE(w->isVisible());
        const TRect r = ScreenRectOf(w);
        const TPoint editTopLeft = Edit->Parent()->ClientToScreen(TPoint(Edit->Left(), Edit->Top()));
        EXPECT_EQ(r.Top, editTopLeft.Y + Edit->Height());
        EXPECT_EQ(r.Left, editTopLeft.X);
        EXPECT_GT(r.Width(), 100);
        EXPECT_GT(r.Height(), 80);
        const TRect work = Screen->WorkAreaRect();
        EXPECT_TRUE(r.Left >= work.Left && r.Top >= work.Top && r.Right <= work.Right && r.Bottom <= work.Bottom);
        EXPECT_EQ(WindowAtScreen(TPoint(r.Left + r.Width() / 2, r.Top + r.Height() / 2)), w);
        EXPECT_GT(DifferentShare(Before, GrabScreen(r)), 0.2);
    }
    TFormatSettings Saved;
};

TEST_F(PopupWindowsTest, TheCalendarDropsDownAsAWindowAndTakesAClickedDay) {
    auto* e = new TDBDateTimeEditLx(Form);
    e->SetParent(Form);
    e->SetBounds(10, 40, 150, 21);
    e->SetValue(Variant::FromDate(EncodeDate(2026, 3, 15)));
    Form->Show();
    e->SetFocus();
    ProcessEvents();
    e->HandleNeeded();
    const TPoint under = e->Parent()->ClientToScreen(TPoint(e->Left(), e->Top() + e->Height()));
    const QImage before = GrabScreen(TRect(under.X, under.Y, under.X + 180, under.Y + 150));

    ClickMainButton(e);
    ProcessEvents();
    auto* cal = static_cast<TPopupMonthCalendarLx*>(e->DropDownCalendar());
    ASSERT_TRUE(e->CalendarVisible());
    const TRect r = ScreenRectOf(cal->Handle());
    ExpectShownUnder(cal, e, before.copy(0, 0, r.Width(), r.Height()));
    const String folder = SnapshotFolder();
    if (!folder.isEmpty())
        GrabScreen(TRect(120, 90, std::max(440, r.Right + 10), std::max(350, r.Bottom + 10)))
            .save(folder + "/controls_form_calendar_dropped.png");

    // Find the 20th on the screen and click it there.
    const TPoint day = CalendarDayPoint(cal, EncodeDate(2026, 3, 20));
    ASSERT_GE(day.X, 0);
    ASSERT_TRUE(ClickScreen(cal->ClientToScreen(day)));
    ProcessEvents();
    EXPECT_FALSE(e->CalendarVisible());
    EXPECT_FALSE(cal->Handle()->isVisible());
    EXPECT_DOUBLE_EQ(e->Value().AsDateTime(), EncodeDate(2026, 3, 20));
}

// The month's name in the dropped calendar's title is a part of the
// calendar: a click on it lists the months, and the month chosen there is
// shown in the calendar, which stays open until a day is clicked.
TEST_F(PopupWindowsTest, TheMonthNameInTheCalendarsTitleChoosesAMonthAndTheCalendarStays) {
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
    QWidget* name = w->findChild<QWidget*>(QStringLiteral("qt_calendar_monthbutton"));
    ASSERT_TRUE(name && name->isVisible());
    // The list of months waits for its choice: "май" is clicked once it shows.
    struct TChooseMay : QObject {
        bool Shown = false;
        bool eventFilter(QObject* o, QEvent* ev) override {
            auto* menu = qobject_cast<QMenu*>(o);
            if (menu && ev->type() == QEvent::Show && !Shown) {
                Shown = true;
                QTimer::singleShot(0, menu, [menu] {
                    for (QAction* a : menu->actions())
                        if (a->text() == QStringLiteral("май")) {
                            const QPoint at = menu->mapToGlobal(menu->actionGeometry(a).center());
                            QueueClickScreen(TPoint(at.x(), at.y()));
                        }
                });
            }
            return false;
        }
    } chooser;
    qApp->installEventFilter(&chooser);
    const QPoint at = name->mapToGlobal(name->rect().center());
    ASSERT_TRUE(QueueClickScreen(TPoint(at.x(), at.y())));
    WaitFor([&] { return chooser.Shown && !QApplication::activePopupWidget(); });
    qApp->removeEventFilter(&chooser);
    ASSERT_TRUE(chooser.Shown) << "the months are listed";
    ProcessEvents();
    EXPECT_TRUE(e->CalendarVisible()) << "the calendar stays open";
    EXPECT_EQ(w->monthShown(), 5);
    EXPECT_DOUBLE_EQ(e->Value().AsDateTime(), EncodeDate(2026, 3, 15)) << "nothing chosen yet";
    if (!e->CalendarVisible()) return;
    const TPoint day = CalendarDayPoint(cal, EncodeDate(2026, 5, 20));
    ASSERT_GE(day.X, 0);
    ASSERT_TRUE(ClickScreen(cal->ClientToScreen(day)));
    ProcessEvents();
    EXPECT_FALSE(e->CalendarVisible());
    EXPECT_DOUBLE_EQ(e->Value().AsDateTime(), EncodeDate(2026, 5, 20));
}

TEST_F(PopupWindowsTest, TheCalculatorDropsDownAsAWindowAndTakesClickedKeys) {
    auto* e = new TDBNumberEditLx(Form);
    e->SetParent(Form);
    e->SetBounds(10, 40, 150, 21);
    e->SetValue(Variant(3));
    Form->Show();
    e->SetFocus();
    ProcessEvents();
    const TPoint under = e->Parent()->ClientToScreen(TPoint(e->Left(), e->Top() + e->Height()));
    const QImage before = GrabScreen(TRect(under.X, under.Y, under.X + 200, under.Y + 150));

    e->EditButton()->SetVisible(true);
    ProcessEvents();
    ClickMainButton(e);
    ProcessEvents();
    ASSERT_TRUE(e->CalculatorVisible());
    auto* calc = static_cast<TPopupCalculatorLx*>(e->GetDropDownCalculator());
    const TRect r = ScreenRectOf(calc->Handle());
    ExpectShownUnder(calc, e, before.copy(0, 0, r.Width(), r.Height()));
    const String folder = SnapshotFolder();
    if (!folder.isEmpty())
        GrabScreen(TRect(120, 90, std::max(440, r.Right + 10), std::max(350, r.Bottom + 10)))
            .save(folder + "/controls_form_calculator_dropped.png");

    // "7", "+", "5", "=" (computes), "Ok" (accepts): each at its screen place.
    for (int tag : {1, 22, 8, 23, 23}) {
        TSpeedButtonLx* b = calc->Button(tag);
        ASSERT_TRUE(ClickScreen(b->ClientToScreen(TPoint(b->Width() / 2, b->Height() / 2)))) << tag;
        ProcessEvents();
    }
    EXPECT_FALSE(e->CalculatorVisible());
    EXPECT_FALSE(calc->Handle()->isVisible());
    EXPECT_DOUBLE_EQ(e->Value().AsDouble(), 12.0);
}

}  // namespace
