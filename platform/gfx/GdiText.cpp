// DrawText, ExtTextOut and the text metrics.

#include "platform/gfx/CanvasPrivate.h"
#include "platform/gfx/Gdi.h"

#include <QFontMetrics>
#include <QRawFont>
#include <QTextLayout>

#include <optional>

namespace {

// Holds a whole paragraph before wrapping and one output line after it. The underline positions
// are indices into text as it stands, with the prefixes already removed, so code that cuts text
// must also shift or drop them.
struct TLine {
    QString text;
    std::vector<int> underlines;  // character positions to underline
};

// Measures text for wrapping, ellipses, alignment and underlines alike, so that they agree on
// where a tab leads. Width divides by tabWidth when it expands tabs; DrawTextEx builds this with 0
// and sets a value of at least 1 before the first measurement.
struct TLayout {
    QFontMetrics fm;
    bool expandTabs;
    int tabWidth;
    int Width(const QString& s) const {
        if (!expandTabs || !s.contains(QLatin1Char('\t'))) return fm.horizontalAdvance(s);
        int x = 0;
        const QStringList parts = s.split(QLatin1Char('\t'));
        for (int i = 0; i < parts.size(); ++i) {
            x += fm.horizontalAdvance(parts[i]);
            // A tab goes to the next stop strictly to the right: with tabWidth 40, x = 35 becomes
            // 40 and x = 40 becomes 80. Stops count from the start of the measured string, so each
            // wrapped line begins its own row of stops.
            if (i + 1 < parts.size()) x = (x / tabWidth + 1) * tabWidth;
        }
        return x;
    }
};

// Removes the '&' prefixes: "&&" is one '&', "&x" underlines x.
QString StripPrefixes(const QString& s, std::vector<int>& underlines) {
    QString out;
    out.reserve(s.size());
    for (int i = 0; i < s.size(); ++i) {
        if (s[i] == QLatin1Char('&')) {
            // A lone '&' at the very end has nothing to mark and is dropped.
            if (i + 1 < s.size()) {
                ++i;
                // The position is taken before the append, so it is the index of the character in
                // the result: "A&&B&C" gives "A&BC" with an underline at 3.
                if (s[i] != QLatin1Char('&')) underlines.push_back(out.size());
                out.append(s[i]);
            }
            continue;
        }
        out.append(s[i]);
    }
    return out;
}

QString EndEllipsis(const TLayout& L, const QString& s, int width, bool atWord) {
    const QString dots = QStringLiteral("...");
    if (L.Width(s) <= width) return s;
    // Takes off one character at a time and measures again with the dots. If nothing fits, n
    // reaches 0 and the bare dots are returned, even when they are wider than the width.
    int n = s.size();
    while (n > 0 && L.Width(s.left(n) + dots) > width) --n;
    if (atWord) {
        // Backs up to the last space in what is kept, and drops that space: "one two" cut after
        // "one tw" becomes "one...". Without a space beyond index 0 the cut stays inside the word.
        const int sp = s.left(n).lastIndexOf(QLatin1Char(' '));
        if (sp > 0) n = sp;
    }
    return s.left(n) + dots;
}

QString PathEllipsis(const TLayout& L, const QString& s, int width) {
    if (L.Width(s) <= width) return s;
    const int sep = std::max(s.lastIndexOf(QLatin1Char('\\')), s.lastIndexOf(QLatin1Char('/')));
    // With no separator, or just one at the very start, there is no leading part to shorten, so
    // the text is cut at its end.
    if (sep <= 0) return EndEllipsis(L, s, width, false);
    // The tail keeps its separator. "C:\dir\file.txt" has sep = 6 and tail "\file.txt"; if three
    // leading characters fit, the result is "C:\...\file.txt".
    const QString tail = s.mid(sep);
    const QString dots = QStringLiteral("...");
    int n = sep;
    while (n > 0 && L.Width(s.left(n) + dots + tail) > width) --n;
    // The name alone is too wide here, so it loses its end as well and the result can carry dots
    // on both sides.
    if (n == 0 && L.Width(dots + tail) > width) return EndEllipsis(L, dots + tail, width, false);
    return s.left(n) + dots + tail;
}

// Greedy wrapping at spaces; with breakWords a word wider than the line is
// cut between characters.
void Wrap(const TLayout& L, const TLine& para, int width, bool breakWords, std::vector<TLine>& out) {
    const QString& s = para.text;
    int start = 0;
    if (s.isEmpty()) {
        // An empty paragraph still gives a line, so blank lines keep their height in the total.
        out.push_back(para);
        return;
    }
    while (start < s.size()) {
        int end = start;      // end of the text that fits
        int lastBreak = -1;   // index of a space where the line may end
        int i = start;
        while (i < s.size()) {
            // The space is noted before the width test, so one standing just past the edge can
            // still end the line.
            if (s[i] == QLatin1Char(' ')) lastBreak = i;
            // A space never causes the overflow; it hangs past the edge and is trimmed later. With
            // room for 7 equal characters, "one two three" stops at the 't' of "three" with
            // lastBreak = 7, which leaves "one two" and starts the next line at 8.
            if (L.Width(s.mid(start, i - start + 1)) > width && s[i] != QLatin1Char(' ')) break;
            ++i;
        }
        int next;
        if (i >= s.size()) {
            end = s.size();
            next = s.size();
        } else if (lastBreak >= start) {
            end = lastBreak;
            next = lastBreak + 1;
        } else if (breakWords) {
            // Takes at least one character even when that alone is too wide; otherwise start would
            // not advance and the loop would not end.
            end = std::max(i, start + 1);
            next = end;
        } else {
            // The word overflows: the line runs to the next space.
            int sp = s.indexOf(QLatin1Char(' '), i);
            end = sp < 0 ? s.size() : sp;
            next = sp < 0 ? s.size() : sp + 1;
        }
        TLine line;
        // Trailing spaces go before the underlines are mapped and before the line is measured, so
        // they do not push centred or right-aligned text to the left.
        line.text = s.mid(start, end - start);
        while (line.text.endsWith(QLatin1Char(' '))) line.text.chop(1);
        // Positions in the paragraph become positions in this line by subtracting start; those on
        // trimmed spaces or on other lines are left out.
        for (int u : para.underlines)
            if (u >= start && u < start + line.text.size()) line.underlines.push_back(u - start);
        out.push_back(line);
        while (next < s.size() && s[next] == QLatin1Char(' ') && next > start) ++next;
        // The rest of a run of spaces at the break has been skipped, so a continued line does not
        // begin with spaces. Leading spaces of the paragraph itself are kept.
        start = next;
    }
}

// A text of one line without prefixes or tabs, shaped once: its width, and
// its drawing when it fits the rectangle, need no second shaping, no clip and
// no saved painter state (a long print of table cells is mostly such texts).
// Answers false, having done nothing, where the general routine is needed.
bool DrawOneLine(HDC DC, const QString& text, TRect& R, UINT Format, TDrawTextParams* Params, int& Height) {
    if (text.isEmpty() || (Format & (DT_RTLREADING | DT_PATH_ELLIPSIS | DT_WORD_ELLIPSIS))) return false;
    for (const QChar ch : text)
        if (ch == QLatin1Char('\r') || ch == QLatin1Char('\n') || ch == QLatin1Char('\t') ||
            (ch == QLatin1Char('&') && !(Format & DT_NOPREFIX)))
            return false;
    // Trailing spaces count in the width here, not in a laid out line's.
    if (text.back().isSpace()) return false;
    const bool calc = (Format & DT_CALCRECT) != 0;
    // Mirrored drawing needs the UnmirrorSpan step of DrawTextEx. A pure calculation does not
    // depend on the mirroring and may go on.
    if (!calc && DC->Mirrored()) return false;
    const QFont font = TCanvasPrivate::Font(DC);
    const auto& metrics = TCanvasPrivate::LineMetrics(DC);
    // A font with lines through or along its text draws them with the text's
    // layout: such a text is shaped each time.
    const bool plain = !font.underline() && !font.strikeOut() && !font.overline();
    TShapedLines* cache = nullptr;
    if (plain && text.size() <= TShapedLines::LongestText) {
        auto& state = TCanvasPrivate::State(DC);
        // Counts eligible texts until the canvas proves busy, and creates the store just then, so
        // a canvas with few texts does not pay for one. Once the store exists the counting stops.
        if (!state.shaped && ++state.linesDrawn >= TShapedLines::BusyCanvas)
            state.shaped = std::make_unique<TShapedLines>();
        cache = state.shaped.get();
    }
    const TShapedLines::TLine* shaped = cache ? cache->Find(text) : nullptr;
    // Drawn from the kept glyphs, or else by the layout made here (the same
    // glyphs at the same places).
    const bool kept = shaped != nullptr;
    // Filled only when the store had no match. The drawing step below tests it to choose between
    // the layout and the kept glyphs.
    std::optional<QTextLayout> layout;
    TShapedLines::TLine made;
    if (!kept) {
        layout.emplace(text, font);
        // Keeps the glyphs shaped for the width to draw them.
        layout->setCacheEnabled(true);
        QTextOption option;
        option.setWrapMode(QTextOption::NoWrap);
        layout->setTextOption(option);
        layout->beginLayout();
        QTextLine line = layout->createLine();
        // With wrapping off, the zero width does not break the text; the real extent is read from
        // naturalTextWidth.
        line.setLineWidth(0);
        layout->endLayout();
        if (layout->lineCount() != 1) return false;
        made.Width = qRound(line.naturalTextWidth());
        made.Ascent = line.ascent();
        shaped = &made;
        // A text enters the store only when SeenBefore answers true, which keeps single-use texts
        // out. Since made is moved from, shaped must then point to what Keep returns.
        if (cache && cache->SeenBefore(text)) {
            made.Runs = line.glyphRuns();
            shaped = &cache->Keep(text, std::move(made));
        }
    }
    const int w = shaped->Width;
    const int leftMargin = Params ? Params->iLeftMargin : 0;
    const int rightMargin = Params ? Params->iRightMargin : 0;
    const int width = R.Width() - leftMargin - rightMargin;
    const bool single = (Format & DT_SINGLELINE) != 0;
    // Too wide a text needs wrapping or an ellipsis, which DrawTextEx does. DT_SINGLELINE cancels
    // word breaking here just as it does there.
    if (w > width && (((Format & DT_WORDBREAK) && !single) || (Format & DT_END_ELLIPSIS))) return false;
    const int lineHeight = metrics.height + ((Format & DT_EXTERNALLEADING) ? std::max(0, metrics.leading) : 0);
    if (calc) {
        R.Right = R.Left + leftMargin + w + rightMargin;
        R.Bottom = R.Top + lineHeight;
        Height = lineHeight;
        return true;
    }
    int top = R.Top;
    if (single) {
        if (Format & DT_VCENTER) top = R.Top + (R.Height() - lineHeight) / 2;
        else if (Format & DT_BOTTOM) top = R.Bottom - lineHeight;
    }
    int x = R.Left + leftMargin;
    if (Format & DT_CENTER) x = R.Left + leftMargin + (width - w) / 2;
    else if (Format & DT_RIGHT) x = R.Right - rightMargin - w;
    // Text that would stick out needs a clip, so it is left to DrawTextEx. This is the last place
    // to decline: nothing is painted yet, and R is unchanged.
    if (!(Format & DT_NOCLIP) && (x < R.Left || x + w > R.Right || top < R.Top || top + lineHeight > R.Bottom))
        return false;
    QPainter* p = DC->Painter();
    const QColor textColor = ColorToQColor(DC->Font()->Color());
    if (DC->Brush()->Style() == bsSolid && w > 0)
        p->fillRect(QRect(x, top, w, lineHeight), ColorToQColor(DC->Brush()->Color()));
    // The glyphs carry their font; the painter's own font is left alone
    // (setting it resolves a new font for the device every time).
    const QPen pen = p->pen();
    p->setPen(textColor);
    // The baseline where a drawn text of this font has it.
    const QPointF at(x, top + metrics.ascent - shaped->Ascent);
    // Both ways expect the top of the line, not its baseline. With top 10, metrics.ascent 12 and a
    // shaped ascent of 11.5, at.y() is 10.5 and the glyphs stand on 22.
    if (layout) {
        layout->draw(p, at);
    } else {
        for (const QGlyphRun& run : shaped->Runs) p->drawGlyphRun(at, run);
    }
    // The pen is the one painter setting changed above, so putting it back replaces a save and
    // restore.
    p->setPen(pen);
    Height = (single && (Format & (DT_VCENTER | DT_BOTTOM))) ? top - R.Top + lineHeight : lineHeight;
    return true;
}

}  // namespace

// Tries DrawOneLine first. Otherwise the text is split into paragraphs, wrapped, shortened with
// ellipses and measured, in that order, and then either R is resized (DT_CALCRECT) or the lines
// are painted. Returns the height, or 0 without a canvas; R changes only with DT_CALCRECT.
int DrawTextEx(HDC DC, const String& Text, int Len, TRect& R, UINT Format, TDrawTextParams* Params) {
    if (!DC) return 0;
    // A negative Len means the whole text.
    QString text = Len >= 0 ? Text.left(Len) : Text;
    if (int h = 0; DrawOneLine(DC, text, R, Format, Params, h)) {
        if (Params) Params->uiLengthDrawn = static_cast<UINT>(Len >= 0 ? std::min<int>(Len, Text.size()) : Text.size());
        return h;
    }
    const int leftMargin = Params ? Params->iLeftMargin : 0;
    const int rightMargin = Params ? Params->iRightMargin : 0;
    const QFont font = TCanvasPrivate::Font(DC);
    TLayout L{QFontMetrics(font), (Format & DT_EXPANDTABS) != 0, 0};
    const int tabChars = Params && Params->iTabLength > 0 ? Params->iTabLength : 8;
    // The default of 8 average characters, each 6 pixels wide, puts a stop every 48 pixels. The
    // lower bound of 1 guards the division in TLayout::Width.
    L.tabWidth = std::max(1, tabChars * L.fm.averageCharWidth());
    const int lineHeight = L.fm.height() + ((Format & DT_EXTERNALLEADING) ? std::max(0, L.fm.leading()) : 0);
    const bool calc = (Format & DT_CALCRECT) != 0;
    const bool single = (Format & DT_SINGLELINE) != 0;
    const int width = R.Width() - leftMargin - rightMargin;

    // Paragraphs with prefixes resolved.
    std::vector<TLine> paras;
    if (single) {
        // Line ends are removed, not turned into spaces: "a\r\nb" becomes "ab".
        text.remove(QLatin1Char('\r'));
        text.remove(QLatin1Char('\n'));
        TLine p;
        p.text = (Format & DT_NOPREFIX) ? text : StripPrefixes(text, p.underlines);
        paras.push_back(p);
    } else {
        // The pair must go first: replacing lone '\r' before it would turn one "\r\n" into two
        // line ends and add a blank line.
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
        // Prefixes are resolved per paragraph, so the underline positions start from 0 in each.
        // Empty parts are kept, so a final line end adds an empty line to the height.
        for (const QString& part : text.split(QLatin1Char('\n'))) {
            TLine p;
            p.text = (Format & DT_NOPREFIX) ? part : StripPrefixes(part, p.underlines);
            paras.push_back(p);
        }
    }
    // The '&' characters are already gone at this point; only the marks are suppressed.
    if (Format & DT_HIDEPREFIX)
        for (auto& p : paras) p.underlines.clear();

    std::vector<TLine> lines;
    if ((Format & DT_WORDBREAK) && !single) {
        // Margins may use up the rectangle, hence the minimum width of 1. DT_EDITCONTROL is what
        // allows a long word to be cut.
        for (const auto& p : paras) Wrap(L, p, std::max(1, width), (Format & DT_EDITCONTROL) != 0, lines);
    } else {
        lines = paras;
    }

    // Ellipses shorten lines that do not fit (they never widen a calculated rectangle).
    if (Format & (DT_END_ELLIPSIS | DT_WORD_ELLIPSIS | DT_PATH_ELLIPSIS)) {
        for (auto& l : lines) {
            if (L.Width(l.text) <= width) continue;
            l.text = (Format & DT_PATH_ELLIPSIS) ? PathEllipsis(L, l.text, width)
                                                 : EndEllipsis(L, l.text, width, (Format & DT_WORD_ELLIPSIS) != 0);
            l.underlines.erase(std::remove_if(l.underlines.begin(), l.underlines.end(),
                                              [&](int u) { return u >= l.text.size() - 3; }),
                               l.underlines.end());
        }
    }

    int maxWidth = 0;
    for (const auto& l : lines) maxWidth = std::max(maxWidth, L.Width(l.text));
    const int textHeight = static_cast<int>(lines.size()) * lineHeight;
    // Counts the characters asked for, limited to the text's size, even if an ellipsis or the clip
    // hides some of them.
    if (Params) Params->uiLengthDrawn = static_cast<UINT>(Len >= 0 ? std::min<int>(Len, Text.size()) : Text.size());

    if (calc) {
        // Left and Top stay fixed. The width is that of the widest line after wrapping, so an
        // unbroken long word can make R wider than it was.
        R.Right = R.Left + leftMargin + maxWidth + rightMargin;
        R.Bottom = R.Top + textHeight;
        return textHeight;
    }

    int top = R.Top;
    if (single) {
        // Text taller than R starts above it: a height of 10 and a text of 16 give an offset of
        // -3.
        if (Format & DT_VCENTER) top = R.Top + (R.Height() - textHeight) / 2;
        else if (Format & DT_BOTTOM) top = R.Bottom - textHeight;
    }

    QPainter* p = DC->Painter();
    p->save();
    // An existing clip is narrowed, not replaced, so the text cannot escape the region set on the
    // canvas. The final restore brings the old clip back.
    if (!(Format & DT_NOCLIP)) p->setClipRect(ToQRect(R), p->hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
    if (Format & DT_RTLREADING) p->setLayoutDirection(Qt::RightToLeft);
    const bool opaque = DC->Brush()->Style() == bsSolid;
    const QColor textColor = ColorToQColor(DC->Font()->Color());
    const QColor back = ColorToQColor(DC->Brush()->Color());
    p->setFont(font);
    int y = top;
    for (const auto& l : lines) {
        const int w = L.Width(l.text);
        int x = R.Left + leftMargin;
        if (Format & DT_CENTER) x = R.Left + leftMargin + (width - w) / 2;
        else if (Format & DT_RIGHT) x = R.Right - rightMargin - w;
        // Only the cell behind this line's text is filled, not the full width of R.
        if (opaque && w > 0) p->fillRect(QRect(x, y, w, lineHeight), back);
        p->setPen(textColor);
        // A mirrored canvas mirrors the line's place, not its glyphs.
        const bool unmirror = DC->Mirrored();
        if (unmirror) {
            // Saved for each line, because the next line's x is again computed in the mirrored
            // coordinates.
            p->save();
            TCanvasPrivate::UnmirrorSpan(p, x, w);
        }
        if (L.expandTabs && l.text.contains(QLatin1Char('\t'))) {
            // These steps must match TLayout::Width; otherwise the pieces would drift away from
            // the background and the underlines.
            int cx = 0;
            const QStringList parts = l.text.split(QLatin1Char('\t'));
            for (int i = 0; i < parts.size(); ++i) {
                p->drawText(QPoint(x + cx, y + L.fm.ascent()), parts[i]);
                cx += L.fm.horizontalAdvance(parts[i]);
                if (i + 1 < parts.size()) cx = (cx / L.tabWidth + 1) * L.tabWidth;
            }
        } else if (!l.text.isEmpty()) {
            p->drawText(QPoint(x, y + L.fm.ascent()), l.text);
        }
        for (int u : l.underlines) {
            if (u >= l.text.size()) continue;
            const int ux = x + L.Width(l.text.left(u));
            const int uw = L.fm.horizontalAdvance(l.text.at(u));
            p->fillRect(QRect(ux, y + L.fm.ascent() + 1, std::max(1, uw), 1), textColor);
        }
        if (unmirror) p->restore();
        y += lineHeight;
    }
    p->restore();
    // For centred or bottom text the result runs from R.Top to the end of the text: a height of 30
    // and a line of 16 centre at offset 7 and return 23.
    return (single && (Format & (DT_VCENTER | DT_BOTTOM))) ? top - R.Top + textHeight : textHeight;
}

int DrawText(HDC DC, const String& Text, int Len, TRect& R, UINT Format) {
    return DrawTextEx(DC, Text, Len, R, Format, nullptr);
}

// Draws s at (X, Y), the top of the text cell. Without Dx the whole line goes to DrawTextLine;
// with Dx each QChar is placed by its given advance. The painter state is restored at the end.
bool ExtTextOut(HDC DC, int X, int Y, UINT Options, const TRect* R, const String& Text, int Len, const int* Dx) {
    if (!DC) return false;
    const QString s = Len >= 0 ? Text.left(Len) : Text;
    QPainter* p = DC->Painter();
    const QFont font = TCanvasPrivate::Font(DC);
    QFontMetrics fm(font);
    p->save();
    // R is filled before the text, which would otherwise be covered.
    if (R && (Options & ETO_OPAQUE)) p->fillRect(ToQRect(*R), ColorToQColor(DC->Brush()->Color()));
    if (R && (Options & ETO_CLIPPED)) p->setClipRect(ToQRect(*R), p->hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
    if (Options & ETO_RTLREADING) p->setLayoutDirection(Qt::RightToLeft);
    if (!Dx) {
        TCanvasPrivate::DrawTextLine(DC, X, Y, s, DC->Brush()->Style() == bsSolid, nullptr);
    } else {
        int x = X;
        int total = 0;
        // Dx must hold one entry for each element of s, counted after the cut by Len. The sum is
        // needed first because the background lies under all of them: X = 10 with advances 6, 8, 7
        // fills 21 pixels and draws at 10, 16 and 24.
        for (int i = 0; i < s.size(); ++i) total += Dx[i];
        if (DC->Brush()->Style() == bsSolid)
            p->fillRect(QRect(X, Y, total, fm.height()), ColorToQColor(DC->Brush()->Color()));
        p->setFont(font);
        p->setPen(ColorToQColor(DC->Font()->Color()));
        for (int i = 0; i < s.size(); ++i) {
            p->drawText(QPoint(x, Y + fm.ascent()), QString(s[i]));
            x += Dx[i];
        }
    }
    p->restore();
    return true;
}

// Stock numbers other than SYSTEM_FONT give the default TFont. Assign overwrites every property of
// Font and fires its OnChange.
void GetStockFont(int Which, TFont& Font) {
    TFont f;
    if (Which == SYSTEM_FONT) {
        f.SetName(QStringLiteral("MS Sans Serif"));
        f.SetStyle(TFontStyles{fsBold});
        f.SetHeight(16);  // the cell height
    }
    Font.Assign(&f);
}

bool GetTextMetrics(HDC DC, TTextMetric& TM) {
    if (!DC) return false;
    const QFont font = TCanvasPrivate::Font(DC);
    const auto& m = TCanvasPrivate::LineMetrics(DC);
    TM = TTextMetric();
    TM.tmHeight = m.height;
    TM.tmAscent = m.ascent;
    TM.tmDescent = m.descent;
    // The part of the cell height beyond the em size: a height of 15 with an 11 pixel font gives
    // 4.
    TM.tmInternalLeading = std::max(0, m.height - font.pixelSize());
    TM.tmExternalLeading = std::max(0, m.leading);
    TM.tmAveCharWidth = m.averageWidth;
    TM.tmMaxCharWidth = m.maxWidth;
    const TFontStyles st = DC->Font()->Style();
    TM.tmWeight = st.Contains(fsBold) ? 700 : 400;
    TM.tmItalic = st.Contains(fsItalic) ? 1 : 0;
    TM.tmUnderlined = st.Contains(fsUnderline) ? 1 : 0;
    TM.tmStruckOut = st.Contains(fsStrikeOut) ? 1 : 0;
    TM.tmCharSet = DC->Font()->Charset();
    TM.tmPitchAndFamily = DC->Font()->Pitch() == fpFixed ? 0 : 1;  // TMPF_FIXED_PITCH set means variable
    return true;
}

bool GetOutlineTextMetrics(HDC DC, TOutlineTextMetric& OTM) {
    // The plain metrics are written first, so they are filled in even when the table below is
    // missing and the result is false.
    if (!DC || !GetTextMetrics(DC, OTM.otmTextMetrics)) return false;
    // The caret slope of the horizontal header is the letters' slope.
    const QByteArray hhea = QRawFont::fromFont(TCanvasPrivate::Font(DC)).fontTable("hhea");
    // The last value read occupies bytes 20 and 21, so 22 bytes are the least that will do.
    if (hhea.size() < 22) return false;
    // Font tables store the high byte first. The cast restores the sign: FF FE reads as -2, a
    // slope run to the left.
    auto i16 = [&](int at) { return qint16((uchar(hhea[at]) << 8) | uchar(hhea[at + 1])); };
    OTM.otmsCharSlopeRise = i16(18);
    OTM.otmsCharSlopeRun = i16(20);
    return true;
}

bool GetTextExtentPoint32(HDC DC, const String& Text, int Len, TSize& Size) {
    if (!DC) return false;
    Size = DC->TextExtent(Len >= 0 ? Text.left(Len) : Text);
    return true;
}
