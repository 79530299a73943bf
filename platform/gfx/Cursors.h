#pragma once
// Mouse cursors: the standard TCursor values, the table of cursor handles the
// screen keeps (Screen->Cursors[id]), and cursors loaded from our resources.

#include "platform/core/Types.h"

#include <cstdint>

class QCursor;
class QImage;

using TCursor = int;  // -32768..32767

constexpr TCursor crDefault = 0, crNone = -1, crArrow = -2, crCross = -3, crIBeam = -4, crSize = -22,
                  crSizeNESW = -6, crSizeNS = -7, crSizeNWSE = -8, crSizeWE = -9, crUpArrow = -10,
                  crHourGlass = -11, crDrag = -12, crNoDrop = -13, crHSplit = -14, crVSplit = -15,
                  crMultiDrag = -16, crSQLWait = -17, crNo = -18, crAppStart = -19, crHelp = -20,
                  crHandPoint = -21, crSizeAll = -22;

// A cursor handle: 0 is "no cursor". Handles are never freed (a program loads
// a handful), so a handle stays valid for the whole run.
using HCURSOR = std::intptr_t;

// A cursor from our resources: ":/<Name>.cur" (Windows cursor file, hot spot
// from the file), ":/<Name>.png" or ":/<Name>" (hot spot: the centre, or the
// one registered with SetResourceCursorHotSpot). 0 when none is found.
HCURSOR LoadCursorFromResource(const String& Name);
void SetResourceCursorHotSpot(const String& Name, TPoint HotSpot);
// A cursor from a picture (alpha 0 transparent) with its hot spot.
HCURSOR CreateCursorFromImage(const QImage& Image, TPoint HotSpot);

// The screen's cursor table. The standard values answer the matching system
// cursors; an id without a registered handle answers the handle of crDefault
// (the arrow). Setting 0 removes the registration.
HCURSOR GetScreenCursor(TCursor Id);
void SetScreenCursor(TCursor Id, HCURSOR Handle);

// The Qt cursor of a TCursor value (crDefault and crNone included: crNone is
// Qt::BlankCursor, crDefault the arrow), through the table above.
QCursor CursorToQCursor(TCursor Id);
QCursor CursorHandleToQCursor(HCURSOR Handle);
