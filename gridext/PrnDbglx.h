#pragma once
// Grid printing: the routines every printed text goes through, and the size
// of the check-box glyph that printed check-box columns use. They work on
// any canvas in that canvas's own units, so one call measures and draws on a
// 600-dpi printer page and on a screen alike.

#include "platform/ui/StdCtrls.h"

class TCanvas;

// The size in screen pixels of one check-box glyph of the system; set when
// the application starts (LoadCheckBoxSize).
extern int CheckBoxWidth;
extern int CheckBoxHeight;
void LoadCheckBoxSize();

// Measures (MeasureOnly) or draws Text inside ARect, inset by HorzInset on
// the left and right and VertInset at the top and bottom. Measuring answers
// the text height plus the font's external leading plus twice VertInset;
// drawing answers 0. RightToLeftAlignment mirrors the alignment and the
// margins; RightToLeftReading sets the reading order.
int WriteTextInRect(TCanvas* ACanvas, const TRect& ARect, bool FillRect, int HorzInset, int VertInset,
                    const String& Text, TAlignment Alignment, TTextLayout Layout, bool WordWrap,
                    bool EndEllipsis, int LeftMargin, int RightMargin, bool MeasureOnly,
                    bool RightToLeftAlignment, bool RightToLeftReading);

// The width of Text in the canvas's font (the widest line of a text with
// line breaks).
int CalcTextWidth(TCanvas* ACanvas, const String& Text);

inline int IfThenInt(bool Condition, int A, int B) { return Condition ? A : B; }
