// The print text and check-box routines of grid printing.
#include "gridext/PrnDbglx.h"

#include "platform/gfx/Gdi.h"

#include <QCoreApplication>

int CheckBoxWidth = 0;
int CheckBoxHeight = 0;

void LoadCheckBoxSize() {
    TBitmap strip;
    if (!LoadOEMBitmap(strip, OBM_CHECKBOXES)) return;
    CheckBoxWidth = strip.Width() / 4;
    CheckBoxHeight = strip.Height() / 3;
}

// The glyph is drawn by the window layer, so it is measured once the
// application runs.
Q_COREAPP_STARTUP_FUNCTION(LoadCheckBoxSize)

int WriteTextInRect(TCanvas* ACanvas, const TRect& ARect, bool FillRect, int HorzInset, int VertInset,
                    const String& Text, TAlignment Alignment, TTextLayout Layout, bool WordWrap,
                    bool EndEllipsis, int LeftMargin, int RightMargin, bool MeasureOnly,
                    bool RightToLeftAlignment, bool RightToLeftReading) {
    TRect r(ARect.Left + HorzInset, ARect.Top + VertInset, ARect.Right - HorzInset, ARect.Bottom - VertInset);
    if (MeasureOnly) {
        UINT flags = DT_CALCRECT | DT_NOPREFIX | DT_EXPANDTABS;
        if (WordWrap) flags |= DT_WORDBREAK;
        if (RightToLeftReading) flags |= DT_RTLREADING;
        TTextMetric tm;
        GetTextMetrics(ACanvas, tm);
        // An empty text has no height of its own; an unwrapped text of one
        // line is a line high, whatever its width, so it is not laid out
        // here to be laid out again when drawn.
        int height = 0;
        if (!Text.isEmpty() && !WordWrap && !Text.contains(QLatin1Char('\n')) && !Text.contains(QLatin1Char('\r')))
            height = tm.tmHeight;
        else if (!Text.isEmpty())
            height = DrawTextEx(ACanvas, Text, -1, r, flags, nullptr);
        return height + tm.tmExternalLeading + 2 * VertInset;
    }

    if (FillRect) ACanvas->FillRect(ARect);
    if (RightToLeftAlignment) {
        if (Alignment == taLeftJustify) Alignment = taRightJustify;
        else if (Alignment == taRightJustify) Alignment = taLeftJustify;
        std::swap(LeftMargin, RightMargin);
    }
    UINT flags = DT_NOPREFIX | DT_EXPANDTABS;
    flags |= Alignment == taRightJustify ? DT_RIGHT : Alignment == taCenter ? DT_CENTER : DT_LEFT;
    if (WordWrap) flags |= DT_WORDBREAK;
    if (EndEllipsis) flags |= DT_END_ELLIPSIS;
    if (RightToLeftReading) flags |= DT_RTLREADING;
    TDrawTextParams params;
    params.iTabLength = 0;
    params.iLeftMargin = LeftMargin;
    params.iRightMargin = RightMargin;
    if (Layout == tlCenter || Layout == tlBottom) {
        TRect m = r;
        TDrawTextParams mp = params;
        const int textHeight = DrawTextEx(ACanvas, Text, -1, m, flags | DT_CALCRECT, &mp);
        if (Layout == tlCenter) r.Top = r.Top + r.Height() / 2 - textHeight / 2;
        else r.Top = r.Bottom - textHeight;
    }
    if (HorzInset > 0) r.Bottom += 1;
    DrawTextEx(ACanvas, Text, -1, r, flags, &params);
    return 0;
}

int CalcTextWidth(TCanvas* ACanvas, const String& Text) {
    TRect r(0, 0, 1, 0);
    DrawText(ACanvas, Text, -1, r, DT_CALCRECT | DT_NOPREFIX | DT_EXPANDTABS);
    return r.Right - r.Left;
}
