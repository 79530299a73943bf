#pragma once
// Where a day of a drop-down month calendar shows, so that a test can click
// it at its screen place as a person would.

#include "controls/ToolCtrlsLx.h"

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
