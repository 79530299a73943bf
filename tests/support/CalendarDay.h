#pragma once
// Where a day of a drop-down month calendar shows, so that a test can click
// it at its screen place as a person would.

#include "controls/ToolCtrlsLx.h"
#include "platform/ui/TestHooks.h"

#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QEvent>
#include <QMenu>
#include <QTimer>

// A point inside the day's cell, in the calendar's client coordinates;
// (-1, -1) when the calendar does not show that day.
inline TPoint CalendarDayPoint(TPopupMonthCalendarLx* Calendar, TDateTime Day) {
    for (int y = 0; y < Calendar->ClientHeight(); y += 2)
        for (int x = 0; x < Calendar->ClientWidth(); x += 2) {
            TDateTime d = 0;
            if (Calendar->HitTest(TPoint(x, y), &d) == MCHT_CALENDARDATE && d == Day) return TPoint(x + 3, y + 3);
        }
    return TPoint(-1, -1);
}

// A person clicks the month's name in the calendar's title and, in the list
// of months that shows, the month named Month. Answers whether the list
// showed; it is gone when this returns.
inline bool ChooseMonthFromCalendarTitle(TPopupMonthCalendarLx* Calendar, const String& Month) {
    QCalendarWidget* w = Calendar->Calendar();
    QWidget* name = w ? w->findChild<QWidget*>(QStringLiteral("qt_calendar_monthbutton")) : nullptr;
    if (!name || !name->isVisible()) return false;
    // The list waits for its choice: the month is clicked once the list shows.
    struct TChooser : QObject {
        String Month;
        bool Shown = false;
        bool eventFilter(QObject* o, QEvent* ev) override {
            auto* menu = qobject_cast<QMenu*>(o);
            if (menu && ev->type() == QEvent::Show && !Shown) {
                Shown = true;
                QTimer::singleShot(0, menu, [menu, m = Month] {
                    for (QAction* a : menu->actions())
                        if (a->text() == m) {
                            const QPoint at = menu->mapToGlobal(menu->actionGeometry(a).center());
                            TestHooks::QueueClickScreen(TPoint(at.x(), at.y()));
                        }
                });
            }
            return false;
        }
    } chooser;
    chooser.Month = Month;
    qApp->installEventFilter(&chooser);
    const QPoint at = name->mapToGlobal(name->rect().center());
    const bool clicked = TestHooks::QueueClickScreen(TPoint(at.x(), at.y()));
    if (clicked) TestHooks::WaitFor([&] { return chooser.Shown && !QApplication::activePopupWidget(); });
    qApp->removeEventFilter(&chooser);
    TestHooks::ProcessEvents();
    return clicked && chooser.Shown;
}

// A person clicks the year in the calendar's title: the year box opens
// there for typing another year. Answers whether it opened.
inline bool OpenCalendarYearBox(TPopupMonthCalendarLx* Calendar) {
    QCalendarWidget* w = Calendar->Calendar();
    QWidget* year = w ? w->findChild<QWidget*>(QStringLiteral("qt_calendar_yearbutton")) : nullptr;
    if (!year || !year->isVisible()) return false;
    const QPoint at = year->mapToGlobal(year->rect().center());
    if (!TestHooks::ClickScreen(TPoint(at.x(), at.y()))) return false;
    TestHooks::ProcessEvents();
    return Calendar->YearBoxOpen();
}
