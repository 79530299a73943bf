// Painting of the data grid: the cell dispatcher, data cells with their
// colours, check boxes, images, texts, edit buttons, hidden duplicates, the
// required-value mark and the incremental-search text; footer cells; the
// default painters a window's own cell handler calls; the empty-data
// notice; and the cell text routines.
// Titles and the indicator column: DBGridLxPaintFixed.cpp.

#include "grid/DBGridLx.h"
#include "grid/DBGridLxEditor.h"
#include "grid/DBGridLxFilterRow.h"
#include "grid/DBGridLxGroups.h"
#include "grid/DBGridLxResources.h"
#include "grid/DBGridLxSelection.h"
#include "grid/DBGridLxStyle.h"
#include "grid/DBGridLxSumList.h"

#include "controls/ToolCtrlsLx.h"
#include "platform/gfx/Gdi.h"
#include "platform/gfx/Graphics.h"
#include "platform/gfx/ImgList.h"
#include "platform/ui/Forms.h"

#include <QPainter>

#include <algorithm>

namespace {

// Texts are drawn up to their first NUL; a text longer than this always
// takes the formatted path.
constexpr int MaxCellTextChars = 32768;

String CellTextOf(const String& Text) {
    const int nul = Text.indexOf(QChar(0));
    return nul >= 0 ? Text.left(nul) : Text;
}

// Gives the DrawText flag for an alignment; a value other than right or centre reads as left.
UINT AlignFlag(TAlignment a) {
    switch (a) {
        case taRightJustify: return DT_RIGHT;
        case taCenter: return DT_CENTER;
        default: return DT_LEFT;
    }
}

// The width of a text as the formatted path lays it out.
int CalcTextWidth(TCanvas* Canvas, const String& Text) {
    // DT_CALCRECT draws nothing and, without word breaking, widens the rectangle to the longest
    // line, so the starting width of 1 puts no limit on the result.
    TRect r(0, 0, 1, 0);
    DrawText(Canvas->Handle(), Text, r, DT_CALCRECT | DT_NOPREFIX);
    return r.Width();
}

// The detail panel's button in front of the first column.
constexpr int RowDetailButtonWidthLx = 18;

// A data cell's check box stands in its middle, the odd pixel of the room
// left over falling after it; a cell narrower or lower than the box gives
// it all it has.
TRect DataCellCheckBoxRect(const TRect& Cell) {
    const int cw = DefaultCheckBoxWidth(), ch = DefaultCheckBoxHeight();
    TRect r = Cell;
    if (r.Width() >= cw) {
        // In a cell 20 wide with a box of 13, 7 pixels are left over: 3 go before the box and 4
        // after it.
        r.Left += (Cell.Width() - cw) / 2;
        r.Right = r.Left + cw;
    }
    if (r.Height() >= ch) {
        r.Top += (Cell.Height() - ch) / 2;
        r.Bottom = r.Top + ch;
    }
    return r;
}

}  // namespace

// ---------------------------------------------------------------- text routines

namespace {

// The one off-screen bitmap the grids share for texts over a background the
// display would dither: drawn there over a solid fill and copied, no dither
// pattern shows behind the letters. It only grows.
TBitmap* GWorkBitmap = nullptr;
// Counts the AcquireWorkBitmap calls that have not been released. GWorkBitmap is non-null just
// while this is above zero.
int GWorkBitmapUsers = 0;

// A brush colour the display shows as it is (not dithered).
bool IsPureColor(TCanvas* Canvas, TColor Color) {
    // A system colour is resolved to its RGB value first, since the display's nearest colour comes
    // back as RGB and the two are compared bit for bit.
    const TColor rgb = TColor(ColorToRGB(Color));
    return GetNearestColor(Canvas->Handle(), rgb) == rgb;
}

// The work bitmap at least W x H, prepared with the canvas's font and
// brush, its area (0, 0, W, H) filled, the background left transparent for
// the text; its canvas stays locked while the object lives. A routine called
// outside any grid's life draws on a bitmap of its own.
class TWorkBitmapUse {
public:
    TWorkBitmapUse(TCanvas* Source, int W, int H) {
        if (!GWorkBitmap) FOwn = std::make_unique<TBitmap>();
        FBitmap = GWorkBitmap ? GWorkBitmap : FOwn.get();
        // Each side grows on its own: a bitmap of 200 x 20 asked for 100 x 30 becomes 200 x 30, so
        // smaller cells drawn later need no new size.
        if (FBitmap->Width() < W || FBitmap->Height() < H)
            FBitmap->SetSize(std::max(FBitmap->Width(), W), std::max(FBitmap->Height(), H));
        TCanvas* c = FBitmap->Canvas();
        c->Lock();
        c->Font()->Assign(Source->Font());
        c->Font()->SetColor(Source->Font()->Color());
        c->Brush()->Assign(Source->Brush());
        // The source brush may be clear, and a clear brush fills nothing. It is therefore made
        // solid for the fill and clear again after it, so the letters leave the fill around them
        // untouched.
        c->Brush()->SetStyle(bsSolid);
        c->FillRect(TRect(0, 0, W, H));
        c->Brush()->SetStyle(bsClear);
    }
    // The shared bitmap outlives this object, so its brush is left solid for the next user. A
    // bitmap of its own is freed after this body, when the members go, so FBitmap is still valid
    // here.
    ~TWorkBitmapUse() {
        TCanvas* c = FBitmap->Canvas();
        c->Brush()->SetStyle(bsSolid);
        c->Unlock();
    }
    TCanvas* Canvas() const { return FBitmap->Canvas(); }
    // The drawn area (0, 0, R width, R height) onto R of the canvas.
    void CopyTo(TCanvas* Dest, const TRect& R) const {
        // Copies just R's size, as the shared bitmap may be larger and hold remains of earlier
        // cells beyond that area.
        Dest->CopyRect(R, FBitmap->Canvas(), TRect(0, 0, R.Width(), R.Height()));
    }

private:
    // Set when no shared bitmap exists; FBitmap then points at it. Otherwise FBitmap is a borrowed
    // pointer to GWorkBitmap and must not be deleted here.
    std::unique_ptr<TBitmap> FOwn;
    TBitmap* FBitmap = nullptr;
};

// Text without the parts of overflowing left-to-right lines that can never
// show. A run of letters longer than Room + 2 characters that overflows
// Room already there is cut after them: it still overflows, so every line
// breaks where it did. A run that is a whole paragraph on its own (and, on
// one line, the whole text) only has to stay wider than what can show,
// Seen: nothing else shares its line.
String WithoutUnseenOverflow(TCanvas* Canvas, const String& Text, int Room, int Seen, bool MultiLine) {
    auto isBreak = [](QChar c) { return c == QLatin1Char('\n') || c == QLatin1Char('\r'); };
    // The first Keep + 2 characters (never half a surrogate pair) when they
    // are wider than Limit, else none.
    auto overflowingHead = [&](qsizetype From, qsizetype Length, int Limit, String& Head) {
        // A limit of 100 pixels lets runs of up to 102 characters pass without being measured,
        // which keeps ordinary texts cheap.
        qsizetype n = qsizetype(Limit) + 2;
        if (Length <= n) return false;
        // The last character kept is the first half of a pair, so the second half is taken along.
        if (Text.at(From + n - 1).isHighSurrogate()) ++n;
        Head = Text.mid(From, n);
        // On one line the breaks are left out of the measured copy, so they don't count as width.
        // The returned head still holds them.
        String seen = Head;
        if (!MultiLine) seen.remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
        // Narrow letters may leave even this many characters inside the limit; the answer is then
        // false and the caller keeps the whole run.
        return Canvas->TextWidth(seen) > Limit;
    };
    String head;
    if (!MultiLine) return overflowingHead(0, Text.size(), Seen, head) ? head : Text;
    // Seen is not larger than Room as WriteFormattedCellText passes them, so a text this short
    // holds no run long enough to be cut and needs no scan.
    if (Text.size() <= qsizetype(Seen) + 2) return Text;
    String out;
    // The reservation is capped because a huge text may shrink to a few cut runs.
    out.reserve(std::min<qsizetype>(Text.size(), 4096));
    const qsizetype size = Text.size();
    qsizetype i = 0;
    while (i < size) {
        const QChar ch = Text.at(i);
        // Spaces and breaks are copied one by one and never dropped, as the layout decides by them
        // where the lines end.
        if (ch == QLatin1Char(' ') || isBreak(ch)) {
            out.append(ch);
            ++i;
            continue;
        }
        qsizetype end = i;
        while (end < size && Text.at(end) != QLatin1Char(' ') && !isBreak(Text.at(end))) ++end;
        // A run is alone when a line break or the text's end stands on both sides. In "aaa bbb"
        // followed by a break and "ccc", only "ccc" is alone; a space puts the other two on a
        // shared line, so they have to overflow the full Room before they are cut.
        const bool alone = (i == 0 || isBreak(Text.at(i - 1))) && (end == size || isBreak(Text.at(end)));
        if (overflowingHead(i, end - i, alone ? Seen : Room, head))
            out.append(head);
        else
            out.append(QStringView(Text).mid(i, end - i));
        // Continues at the run's real end and not after the cut head, so the unseen letters are
        // skipped as a whole.
        i = end;
    }
    return out;
}

// The formatted path: DrawTextEx with the margins, laid out in R shrunk by
// DX and DY, moved for a centred or bottom layout, cut at the shrunk room
// when the text is taller than it.
void WriteFormattedCellText(TCanvas* Canvas, const TRect& R, int DX, int DY, const String& Text,
                            TAlignment Alignment, TTextLayout Layout, bool MultiLine, bool EndEllipsis, int LeftMarg,
                            int RightMarg, bool RightToLeft) {
    // The text is laid out whole, so that a centred or bottom layout shows
    // the lines it asks for. Only what can never show is left out: a left
    // to right line that overflows the room shows its start alone, so a run
    // of letters (or, on one line, the text) is cut where it already
    // overflows; the layout breaks the lines as before, and the cost of
    // laying out a huge unbroken run stays bounded by the room.
    const int room = std::max(1, (R.Right - DX) - (R.Left + DX) - LeftMarg - RightMarg);
    // No more than the paint device's width can show: a room of 5000 pixels on a device 1200 wide
    // gives 1200. Without a painter or device the room itself is the limit.
    int seen = room;
    if (Canvas->Painter() && Canvas->Painter()->device()) seen = std::min(seen, Canvas->Painter()->device()->width());
    // A right-aligned or centred line that overflows shows its end or its middle, and a
    // right-to-left one starts at the other side. Cutting the tail could change what is seen
    // there, so just left-aligned, left-to-right text is shortened.
    const String shown = Alignment == taLeftJustify && !RightToLeft
                             ? WithoutUnseenOverflow(Canvas, Text, room, std::max(1, seen), MultiLine)
                             : Text;
    // DT_NOPREFIX keeps an ampersand in the data as a letter instead of an underline mark.
    UINT flags = (MultiLine ? DT_WORDBREAK : DT_SINGLELINE) | DT_EXPANDTABS | DT_NOPREFIX | AlignFlag(Alignment);
    if (EndEllipsis) flags |= DT_END_ELLIPSIS;
    if (RightToLeft) flags |= DT_RTLREADING;
    TDrawTextParams dtp;
    dtp.iLeftMargin = LeftMarg;
    dtp.iRightMargin = RightMarg;
    TRect tr(R.Left + DX, R.Top + DY, R.Right - DX, R.Bottom - DY);
    // Margins wider than the cell would turn the rectangle inside out; one pixel of width is kept
    // for the layout.
    if (tr.Right <= tr.Left) tr.Right = tr.Left + 1;
    // Keeps the room as it was before the layout moves tr; it serves below to see whether the text
    // starts above the room, and as the clip.
    const TRect inner = tr;
    if (Layout != tlTop) {
        TRect m = tr;
        // Measured on a copy and with the same flags and margins as the drawing, so the lines
        // break at the same places both times.
        DrawTextEx(Canvas->Handle(), shown, -1, m, flags | DT_CALCRECT, &dtp);
        // In a room 40 high, a text of 24 starts 8 lower when centred and 16 lower at the bottom.
        // A text of 60 starts 10 higher when centred and 20 higher at the bottom, which leads to
        // the clipped drawing below.
        const int th = m.Height();
        if (Layout == tlCenter)
            tr.Top = tr.Top + (tr.Height() - th) / 2;
        else
            tr.Top = tr.Bottom - th;
    }
    // The extra pixel is given after the vertical placing, so it doesn't shift a centred or bottom
    // text.
    if (DX > 0) tr.Bottom += 1;
    if (tr.Top < inner.Top) {
        // Taller than the room: cut at the room, both ends for a centred
        // text, the beginning for a bottom one. The clip is taken in the
        // canvas's own (possibly mirrored) coordinates.
        QPainter* p = Canvas->Painter();
        p->save();
        // The clip is intersected with the one in force, so the cell can't paint outside what the
        // caller allowed; the save and restore around it bring the old clip back.
        p->setClipRect(QRect(inner.Left, inner.Top, inner.Width(), inner.Height()), Qt::IntersectClip);
        DrawTextEx(Canvas->Handle(), shown, -1, tr, flags, &dtp);
        p->restore();
    } else {
        DrawTextEx(Canvas->Handle(), shown, -1, tr, flags, &dtp);
    }
}

}  // namespace

// The first caller creates the shared bitmap and later ones just count. Each call needs one
// ReleaseWorkBitmap, and the last of these frees the bitmap.
void AcquireWorkBitmap() {
    if (GWorkBitmapUsers++ == 0) GWorkBitmap = new TBitmap();
}

void ReleaseWorkBitmap() {
    // A release without a matching acquire is ignored, so the count can't fall below zero.
    if (GWorkBitmapUsers == 0) return;
    if (--GWorkBitmapUsers == 0) {
        delete GWorkBitmap;
        // A null pointer is what tells TWorkBitmapUse to make a bitmap of its own once the shared
        // one is gone.
        GWorkBitmap = nullptr;
    }
}

int WorkBitmapUsers() { return GWorkBitmapUsers; }

// The top left corner stays and the two sides change places: (10, 5, 40, 15), which is 30 by 10,
// becomes (10, 5, 20, 35).
void SwapRectExtent(TRect& Rect) { Rect = TRect(Rect.Left, Rect.Top, Rect.Left + Rect.Height(), Rect.Top + Rect.Width()); }

// Chooses one of three ways to draw: over the work bitmap when the background would be dithered,
// through the formatted path when wrapping, an ellipsis, margins or a very long text ask for it,
// and otherwise as one plain line. The canvas's brush has its old style and colour again on
// return.
void WriteCellText(TCanvas* Canvas, const TRect& R, bool Opaque, int DX, int DY, const String& Text,
                   TAlignment Alignment, TTextLayout Layout, bool WordWrap, bool EndEllipsis, int LeftMarg,
                   int RightMarg, bool RightToLeft) {
    if (R.Right <= R.Left || R.Bottom <= R.Top) return;
    const String text = CellTextOf(Text);
    const TBrushStyle oldStyle = Canvas->Brush()->Style();
    const TColor oldColor = Canvas->Brush()->Color();
    if (!IsPureColor(Canvas, oldColor)) {
        // A dithered background: the text over a solid fill on the work
        // bitmap, copied whole; the cell is filled whatever Opaque says.
        TWorkBitmapUse work(Canvas, R.Width(), R.Height());
        // The bitmap has its own origin, so the cell is laid out from (0, 0) and CopyTo puts it at
        // R. The caller's brush is only read on this path and needs no restoring.
        WriteFormattedCellText(work.Canvas(), TRect(0, 0, R.Width(), R.Height()), DX, DY, text, Alignment, Layout,
                               WordWrap, EndEllipsis, LeftMarg, RightMarg, RightToLeft);
        work.CopyTo(Canvas, R);
        return;
    }
    // A right-to-left reading alone keeps the plain path: the letters of one
    // line are put in their own direction's order there too.
    if (WordWrap || EndEllipsis || LeftMarg != 0 || RightMarg != 0 || text.size() > MaxCellTextChars) {
        // The fill has to come before the brush is made clear, or it would paint nothing.
        if (Opaque)
            Canvas->FillRect(R);
        Canvas->Brush()->SetStyle(bsClear);
        WriteFormattedCellText(Canvas, R, DX, DY, text, Alignment, Layout, WordWrap, EndEllipsis, LeftMarg,
                               RightMarg, RightToLeft);
        Canvas->Brush()->SetStyle(oldStyle);
        Canvas->Brush()->SetColor(oldColor);
        return;
    }
    // The plain path of one line: measured once, written clipped to the
    // cell, the cell filled by the same call when opaque.
    int w = 0;
    // The width is needed for right and centred text alone, so the common left-aligned cell is not
    // measured.
    if (Alignment != taLeftJustify) {
        const TFontStyles st = Canvas->Font()->Style();
        // Bold and italic texts are measured by DrawText, the others by the canvas's quicker
        // TextWidth.
        w = st.Contains(fsBold) || st.Contains(fsItalic) ? CalcTextWidth(Canvas, text) : Canvas->TextWidth(text);
    }
    int x = R.Left + DX;
    // A right-aligned text ends 3 pixels before the edge whatever DX is: in a cell from 0 to 100 a
    // text of 40 starts at 57. DrawInplaceSearchText counts on these 3 pixels to lay its letters
    // exactly over this text.
    if (Alignment == taRightJustify) x = R.Right - w - 3;
    if (Alignment == taCenter) x = R.IsEmpty() ? 0 : R.Left + (R.Right - R.Left) / 2 - w / 2;
    int y = R.Top;
    if (Layout != tlTop) {
        const int h = Canvas->TextHeight(text);
        // DY is taken off here and added back in the TextRect call. In a cell 20 high with a text
        // of 14 and a DY of 2, centring gives 1 and then 3, with 3 pixels left above and below. A
        // text that doesn't fit stays at the top, so its upper part remains readable.
        if (h < R.Height() - DY) y = Layout == tlCenter ? (R.Top + R.Bottom - h) / 2 - DY : R.Bottom - h - DY;
    }
    // With the brush left solid, the TextRect call below fills the cell as well; a clear brush
    // leaves the background as it is.
    if (!Opaque) Canvas->Brush()->SetStyle(bsClear);
    Canvas->TextRect(R, x, y + DY, text);
    Canvas->Brush()->SetStyle(oldStyle);
    Canvas->Brush()->SetColor(oldColor);
}

// Draws a text with its background filled in every case; it takes no layout, wrapping or ellipsis
// settings. An empty rectangle draws nothing.
void WriteSimpleCellText(TCanvas* Canvas, const TRect& Rect, int DX, int DY, const String& Text,
                         TAlignment Alignment) {
    if (Rect.Right <= Rect.Left || Rect.Bottom <= Rect.Top) return;
    const String text = CellTextOf(Text);
    if (IsPureColor(Canvas, Canvas->Brush()->Color())) {
        // Left-aligned text doesn't need its width, so 0 stands in and the measuring is saved.
        const int w = Alignment == taLeftJustify ? 0 : Canvas->TextWidth(text);
        int x = Rect.Left + DX;
        if (Alignment == taRightJustify) x = Rect.Right - w - 3;
        if (Alignment == taCenter) x = Rect.Left + (Rect.Right - Rect.Left) / 2 - w / 2;
        // One call fills the rectangle and writes the clipped text, so the cell doesn't flicker
        // between a fill and its letters.
        ExtTextOut(Canvas->Handle(), x, Rect.Top + DY, ETO_CLIPPED | ETO_OPAQUE, &Rect, text);
        return;
    }
    TWorkBitmapUse work(Canvas, Rect.Width(), Rect.Height());
    TRect tr(DX, DY, Rect.Width() - 1, Rect.Height() - 1);
    // Laid out by DrawText inside the bitmap, with one pixel kept free at the right and the
    // bottom; the clear brush set by TWorkBitmapUse keeps the solid fill behind the letters.
    DrawText(work.Canvas()->Handle(), text, tr, DT_EXPANDTABS | DT_WORDBREAK | DT_NOPREFIX | AlignFlag(Alignment));
    work.CopyTo(Canvas, Rect);
}

// Draws one line turned to read upward and returns its length in pixels, the lean of italic
// letters included. With MeasureOnly the same length is returned before anything is painted.
int DrawVerticalCellText(TCanvas* Canvas, const TRect& R, bool Fill, int DX, int DY, const String& Text,
                         TAlignment Alignment, TTextLayout Layout, bool EndEllipsis, bool MeasureOnly) {
    (void)EndEllipsis;
    const String text = CellTextOf(Text);
    // A face named "Default" is the library's default face; the canvas
    // gets its own font back in every case.
    struct TFaceRestore {
        // Null means that the face was not changed and nothing has to be put back. The destructor
        // runs at each return below, the measuring one included.
        TFont* F;
        String Name;
        ~TFaceRestore() {
            if (F) F->SetName(Name);
        }
    } face{nullptr, String()};
    if (Canvas->Font()->Name().compare(QStringLiteral("Default"), Qt::CaseInsensitive) == 0) {
        face.Name = Canvas->Font()->Name();
        face.F = Canvas->Font();
        Canvas->Font()->SetName(TFont().Name());
    }
    TOutlineTextMetric otm;
    const bool outline = GetOutlineTextMetrics(Canvas->Handle(), otm);
    // A face without outline metrics still gives the plain text metrics, and just its own overhang
    // is then added.
    if (!outline) GetTextMetrics(Canvas->Handle(), otm.otmTextMetrics);
    const TTextMetric& tm = otm.otmTextMetrics;
    // An italic outline face leans over its advance: the slope of its
    // letters adds to the line's length.
    int overhang = tm.tmOverhang;
    // With a height of 20, an internal leading of 4 and a slope of 2 over 10, the lean is 16 * 2 /
    // 10 = 3 pixels. The product comes before the division, since 2 / 10 alone would be 0 in whole
    // numbers.
    if (outline && Canvas->Font()->Style().Contains(fsItalic) && otm.otmsCharSlopeRise != 0)
        overhang = (tm.tmHeight - tm.tmInternalLeading) * otm.otmsCharSlopeRun / otm.otmsCharSlopeRise;
    const int len = Canvas->TextWidth(text) + overhang;
    if (MeasureOnly) return len;
    // After the turn the line's height lies across the cell, so it is this value, not the length,
    // that places the text from left to right.
    const int th = Canvas->TextHeight(text);
    int x = R.Left + DX;
    if (Alignment == taRightJustify) x = R.Right - th;
    if (Alignment == taCenter) x = (R.Left + R.Right) / 2 - (th + tm.tmOverhang) / 2;
    // Y is where the line begins, at its lower end. In a cell from 0 to 100 with a length of 60,
    // the top layout begins at 60 and ends at 0, the centred one begins at 80 and ends at 20, and
    // the bottom one begins DY above 100.
    int y = R.Top + len;
    if (Layout == tlBottom) y = R.Bottom - DY;
    if (Layout == tlCenter) y = (R.Top + R.Bottom) / 2 + len / 2;
    // The rotated line reads upward from (X, Y), cut at the cell.
    auto draw = [&](TCanvas* c, const TRect& clip, int ox, int oy) {
        QPainter* p = c->Painter();
        p->save();
        // The clip is set before the canvas is moved and turned, so it is the upright cell. After
        // the turn the same numbers would describe another area.
        p->setClipRect(QRect(clip.Left, clip.Top, clip.Width(), clip.Height()), Qt::IntersectClip);
        // Moving first and turning second makes (0, 0) the line's starting point, so the text can
        // be written at the origin.
        p->translate(ox, oy);
        p->rotate(-90);
        const TBrushStyle old = c->Brush()->Style();
        c->Brush()->SetStyle(bsClear);
        c->TextOut(0, 0, text);
        c->Brush()->SetStyle(old);
        p->restore();
    };
    // The bitmap is used just when a background is asked for that the display would dither. The
    // start point is moved by R's corner, since the bitmap begins at (0, 0).
    if (Fill && !IsPureColor(Canvas, Canvas->Brush()->Color()) && R.Width() > 0 && R.Height() > 0) {
        TWorkBitmapUse work(Canvas, R.Width(), R.Height());
        draw(work.Canvas(), TRect(0, 0, R.Width(), R.Height()), x - R.Left, y - R.Top);
        work.CopyTo(Canvas, R);
        return len;
    }
    if (Fill) Canvas->FillRect(R);
    draw(Canvas, R, x, y);
    return len;
}

// Draws an image of the list, or the bitmap when there is no list, centred vertically in Rect. DX
// shifts it in each alignment. With neither source the size is 0 and nothing is drawn.
void DrawCellImage(TCustomImageList* ImageList, TBitmap* Bitmap, TCanvas* Canvas, const TRect& Rect, int ImageIndex,
                   int DX, TAlignment Alignment, const TRect& ClipRect) {
    // ClipRect serves to skip cells that would not be seen; a picture that is drawn is cut at Rect
    // and not at ClipRect.
    const TRect meet(std::max(Rect.Left, ClipRect.Left), std::max(Rect.Top, ClipRect.Top),
                     std::min(Rect.Right, ClipRect.Right), std::min(Rect.Bottom, ClipRect.Bottom));
    if (meet.Right <= meet.Left || meet.Bottom <= meet.Top) return;
    const int w = ImageList ? ImageList->Width() : Bitmap ? Bitmap->Width() : 0;
    const int h = ImageList ? ImageList->Height() : Bitmap ? Bitmap->Height() : 0;
    int x = DX + Rect.Left;
    if (Alignment == taRightJustify) x = DX + Rect.Right - w;
    // With a Rect from 10 to 50, a width of 16 and no DX, x is (60 - 16) / 2 = 22, which leaves 12
    // pixels on both sides.
    if (Alignment == taCenter) x = DX + (Rect.Left + Rect.Right - w) / 2;
    const int y = (Rect.Top + Rect.Bottom - h) / 2;
    // A picture that fits needs no clip, so the cost of setting and restoring one is spent just on
    // a picture that sticks out.
    const bool inside = x >= Rect.Left && y >= Rect.Top && x + w <= Rect.Right && y + h <= Rect.Bottom;
    HRGN saved;
    if (!inside) {
        TRect device = Rect;
        // The clip is set in device units, so a copy of the rectangle is converted and Rect keeps
        // the logical units used for the placing.
        LogicalToDevicePoints(Canvas, device);
        saved = ClipCanvasToRect(Canvas, device);
    }
    if (ImageList)
        ImageList->Draw(Canvas, x, y, ImageIndex, true);
    else if (Bitmap)
        Canvas->Draw(x, y, Bitmap);
    // Tested with the same flag as the saving above, so a clip is restored just when one was
    // taken.
    if (!inside) RestoreCanvasClip(Canvas, saved);
}

bool MeasureCellText(TCanvas* Canvas, int Margin, int& TextHeight, int& TextWidth, bool WordWrap, const TRect& R,
                     const String& Text) {
    // The text ends at its first NUL, as it does in the drawing routines, so the measure agrees
    // with what is shown. The two results are passed on in the opposite order from this method's
    // parameters.
    return CalcTextExceeds(0, Canvas, Margin, TextWidth, TextHeight, WordWrap, R, CellTextOf(Text), 1);
}

// ---------------------------------------------------------------- dispatch

void TCustomDBGridLx::Paint() {
    if (IsPaintingLocked()) return;
    // Counts the data cells of a single pass; DrawDataCell adds one for each cell it goes on to
    // paint.
    FPaintedDataCells = 0;
    // The marks tell which rows have already had the line above them erased in this pass, so old
    // ones have to go first. Two entries more than the visible rows leave room for the look at the
    // next row.
    for (TColumnLx* c : FVisibleColumns)
        if (c->HideDuplicates()) c->FCheckedDuplicates.assign(VisibleDataRowsCount() + 2, false);
    // The drawn marks of the titles belong to one pass too, so they are cleared on the leaves and
    // through the head tree before the first cell is painted.
    for (TLeafCol& l : FLeafFieldArr)
        if (l.FLeaf) l.FLeaf->Drawed = false;
    FHeadTree->DoForAllNode([](THeadTreeNode* n) { n->Drawed = false; });
    // A right-to-left grid paints through the mirrored canvas: lines, fills
    // and pictures land mirrored, texts stay readable at their mirrored place.
    const bool mirror = UseRightToLeftAlignment();
    if (mirror) SetCanvasMirrored(true);
    try {
        TCustomGridLx::Paint();
        // Painted after the cells, so the notice lies on top of them, and inside the mirrored
        // stretch, so it is placed in the same coordinates.
        if (FEmptyDataInfo->Showing()) FEmptyDataInfo->PaintEmptyDataInfo();
    } catch (...) {
        // The canvas outlives this call; left mirrored by an exception, it would turn the next
        // drawing round.
        if (mirror) SetCanvasMirrored(false);
        throw;
    }
    if (mirror) SetCanvasMirrored(false);
}

// Sends a cell to its painter. The order of the tests matters: the panels may take the whole cell,
// then the part under an open detail panel is split off, then grouping may take a data row, and
// what remains goes by its kind.
void TCustomDBGridLx::PaintCell(int ACol, int ARow, const TRect& ARect, TGridDrawState AState) {
    int areaCol = 0, areaRow = 0;
    const TCellTypeLx t = GetCellType(ACol, ARow, areaCol, areaRow);
    if (PaintCellPanels(ACol, ARow, ARect, AState, t, areaRow)) return;
    TRect r = ARect;
    // The open detail panel lies under the current record's own line: the
    // cell keeps the record's height, the part below is the grid's colour
    // (with the tree lines and the group strip going on through it).
    if (FRowDetailPanel && FRowDetailPanel->Visible() && ARow == Row() && t.Vert == gctDataRowLx) {
        // In a row 60 high whose record needs 20, the lower 40 are filled here and r shrinks to
        // the upper 20, which is all that the painters below receive.
        const int h = CalcDataRowHeight(areaRow);
        if (h < r.Height()) {
            const TRect below(r.Left, r.Top + h, r.Right, r.Bottom);
            Canvas()->Brush()->SetColor(Color());
            // The fill comes before the tree lines and the group strip, which would otherwise be
            // painted over.
            Canvas()->FillRect(below);
            if (t.Horz == gctDataColLx && areaCol == 0 && IsMemTableTreeMode())
                DrawCellTreeArea(ACol, ARow, areaCol, areaRow, below, AState, true);
            if (t.Horz == gctDataColLx && areaCol == 0 && FExtraFirstColumnWidth > 0 && IsGroupingWorks())
                if (TGroupDataTreeNodeLx* node = GroupNodeAtDataRow(areaRow))
                    DrawGroupIndentArea(below, areaRow, node->Level());
            r.Bottom = r.Top + h;
        }
    }
    if (IsGroupingWorks() && t.Vert == gctDataRowLx && PaintGroupedCell(ACol, ARow, areaCol, areaRow, r, AState, t))
        return;  // grouping hook
    // The indicator is tested first because its cells also have a vertical kind: beside a data row
    // or a footer they would otherwise go to those painters. The last branch takes all other
    // kinds, the filter row included.
    if (t.Horz == gctIndicatorLx)
        DrawIndicatorCell(ACol, ARow, areaCol, areaRow, r, AState, t);
    else if (t.Vert == gctFooterLx)
        DrawFooterCell(ACol, ARow, areaCol, areaRow, r, AState, t);
    else if (t.Vert == gctDataRowLx)
        DrawDataCell(ACol, ARow, areaCol, areaRow, r, AState, t);
    else
        DrawTitleCell(ACol, ARow, areaCol, areaRow, r, AState, t);
}

// ---------------------------------------------------------------- cell kinds and backgrounds

bool TCustomDBGridLx::IsCell3D(int ACol, int ARow, TGridDrawState State, const TRect& ARect) {
    (void)ARect;
    // Both are negative in the fixed part: with one indicator column and two rows above the data,
    // cell (0, 5) gives a column of -1 and a row of 3. Footer rows come after the last row of
    // RowCount.
    const int dataCol = ACol - FIndicatorOffset, dataRow = ARow - TopDataOffset();
    const bool footer = FFooterRowCount > 0 && ARow >= RowCount();
    // A filter cell of a column that shows one is an edit, never raised.
    if (STFilterRowCount() > 0 && ARow == TopDataOffset() - 1 && dataCol >= 0 &&
        dataCol < FVisibleColumns.Count() && FVisibleColumns[dataCol]->STFilter()->Visible())
        return false;
    // Each option covers its own area and the first that matches decides. The frozen test comes
    // last and concerns data rows alone, so frozen columns can look raised while the other data
    // cells are flat.
    if (FOptionsLx.Contains(dghFixed3D) && State.Contains(gdFixed) && (dataCol < 0 || dataRow < 0)) return true;
    if (FOptionsLx.Contains(dghFooter3D) && footer) return true;
    if (FOptionsLx.Contains(dghData3D) && !State.Contains(gdFixed) && !footer) return true;
    if (FOptionsLx.Contains(dghFrozen3D) && dataCol >= 0 && dataRow >= 0 && !footer && dataCol < FFrozenCols)
        return true;
    return false;
}

// Answers from the kind of cell alone. It knows no column or row, so frozen columns and filter
// cells, which the other overload tells apart by position, get no special answer here.
bool TCustomDBGridLx::IsCell3D(TCellTypeLx CellType, TGridDrawState State) const {
    if (FOptionsLx.Contains(dghFixed3D) && State.Contains(gdFixed) &&
        (CellType.Horz == gctIndicatorLx || CellType.Vert < gctDataRowLx))
        return true;
    if (FOptionsLx.Contains(dghFooter3D) && CellType.Vert == gctFooterLx) return true;
    if (FOptionsLx.Contains(dghData3D) && !State.Contains(gdFixed) && CellType.Vert != gctFooterLx) return true;
    return false;
}

bool TCustomDBGridLx::IsThemedCellDrawing(int ACol, int ARow, bool Is3D, TCellTypeLx CellType, TGridDrawState State,
                                          int AreaRow, int AreaCol) {
    (void)ACol, (void)ARow, (void)CellType, (void)State, (void)AreaRow, (void)AreaCol;
    // An active custom style takes over the drawing of flat and unraised cells as well; without
    // one the system theme is used just for raised cells of a grid that isn't flat.
    if (FStyle && FStyle->IsCustomStyleActive()) return true;
    return AreThemesActive() && !Flat() && Is3D;
}

bool TCustomDBGridLx::IsThemedFixed3D() { return !Flat() && AreThemesActive() && FOptionsLx.Contains(dghFixed3D); }

// Both state variables have to be at rest: the one of the base grid and this grid's own, which a
// record drag sets to dgsRowMoving.
bool TCustomDBGridLx::IsGridStateNormal() const { return FGridState == gsNormal && FDBGridLxState == dgsNormal; }

// Fills a cell's background in the caller's brush colour, as a theme element or as a gradient. An
// empty ThemeRect means that the element is laid out in FillRect itself.
void TCustomDBGridLx::PaintCellBackground(bool Themed, const TRect& FillRect, bool Down, bool Selected,
                                          const TRect& ThemeRect, bool Is3D) {
    TCanvas* c = Canvas();
    if (Themed && Is3D) {
        if (Flat()) {
            FillGradientRect(c, FillRect, MixColors(clBtnFace, clWhite, 10), MixColors(clBtnFace, clBlack, 5));
            // The brush is left clear, so a text written next keeps the gradient behind it. A
            // caller that wants to fill afterwards has to set the brush again.
            c->Brush()->SetStyle(bsClear);
            return;
        }
        const TRect area = ThemeRect.IsEmpty() ? FillRect : ThemeRect;
        // The brush colour goes down first, so it shows wherever the theme's element is
        // transparent.
        c->FillRect(area);
        const TThemedElementDetails d = FStyle ? FStyle->GetThemeTitleFillElement(Down, Selected)
                                               : StyleServices()->GetElementDetails(Down || Selected
                                                                                        ? thHeaderItemPressed
                                                                                        : thHeaderItemNormal);
        if (ThemeRect.IsEmpty())
            StyleServices()->DrawElement(c, d, FillRect);
        else
            StyleServices()->DrawElement(c, d, FillRect, &ThemeRect);
        return;
    }
    if (Flat() && AreThemesActive() && Is3D) {
        // A flat raised cell under themes runs from the highlight colour to the colour the caller
        // put in the brush, so that colour has to be set before the call.
        FillGradientRect(c, FillRect, clBtnHighlight, c->Brush()->Color());
        return;
    }
    c->FillRect(FillRect);
}

// Halves the cell and the box separately, so the odd pixel can fall on the other side than in
// DataCellCheckBoxRect: a cell of 20 and a box of 13 give 10 - 6 = 4 pixels before the box and 3
// after it. A cell smaller than the box is left as it is.
void TCustomDBGridLx::CenterCheckBoxRect(TRect& R) const {
    const int cw = DefaultCheckBoxWidth(), ch = DefaultCheckBoxHeight();
    if (R.Width() >= cw) {
        R.Left += R.Width() / 2 - cw / 2;
        R.Right = R.Left + cw;
    }
    if (R.Height() >= ch) {
        R.Top += R.Height() / 2 - ch / 2;
        R.Bottom = R.Top + ch;
    }
}

bool TCustomDBGridLx::IsCellSelected(int ACol, int ARow, const TBookmark& Bookmark, int DataCol) {
    if (!FSelection) return false;
    const TDBGridLxSelectionType type = FSelection->SelectionType();
    // With everything selected, each cell counts, the titles, footers and indicator included.
    if (type == gstAll) return true;
    const TGridRect box = DataBox();
    if (ACol < FIndicatorOffset) {
        // An indicator cell is selected through its record, so it needs a selection of records and
        // a row inside the data.
        if (ARow < box.Top || ARow > box.Bottom || type != gstRecordBookmarks) return false;
        return SelectedRows()->IndexOf(Bookmark) >= 0;
    }
    // From here on the cell lies in a column. In the data rows the selection itself decides; above
    // and below them, for titles and footers, a cell counts only when its whole column is
    // selected.
    if (ARow >= box.Top && ARow <= box.Bottom) return FSelection->DataCellSelected(DataCol, Bookmark);
    // DataCol is an index into all columns and not into the visible ones; DrawFooterCell passes
    // the column's Index for this reason.
    if (type != gstColumns || DataCol < 0 || DataCol >= FColumns->Count()) return false;
    return FSelection->Columns()->IndexOf(FColumns->GetColumn(DataCol)) >= 0;
}

bool TCustomDBGridLx::IsGridOrEditorFocused() {
    const HWND focus = GetFocus();
    if (!focus) return false;
    if (HandleAllocated() && focus == Handle()) return true;
    // While a cell is being edited the focus lies in the editor's window and not in the grid's, so
    // the editor counts too. Each handle is asked for only once its window exists.
    TInplaceEdit* e = InplaceEditor();
    return e && e->HandleAllocated() && focus == e->Handle();
}

// ---------------------------------------------------------------- highlight colours

bool TCustomDBGridLx::HighlightDataCellColor(int DataCol, int DataRow, const String& Value, TGridDrawState AState,
                                             TColor& AColor, TFont* AFont) {
    (void)Value;
    // The alternate look shows the selection as a background laid by CheckFillDataCell, so no
    // colours are changed here.
    if (IsAlternateDrawStyle()) return false;
    // DataCol counts the visible columns and DataRow the data rows; these two are the same cell in
    // grid coordinates, to be compared with Col() and Row().
    const int aCol = DataCol + FIndicatorOffset, aRow = DataRow + TopDataOffset();
    TDataSet* ds = DataSet();
    // The bookmark is that of the record being read, so the caller has to have the painted row's
    // record open, as DrawDataCell has.
    const bool inSelection = FDataLink->Active() && ds && FSelection && FSelection->SelectionType() != gstNon &&
                             DataCol >= 0 && DataCol < FVisibleColumns.Count() &&
                             IsDataCellSelected(FVisibleColumns[DataCol]->Index(), ds->Bookmark());
    // A style decides alone; the rules below hold for a grid without one.
    if (FStyle)
        return FStyle->HighlightDataCellColor(this, aCol, AFont, AColor, inSelection, AState, DataRow, DataCol,
                                              aRow);
    bool selected = inSelection;
    bool focused = false;
    if (!selected) {
        // The focus counts here just with dghHighlightFocus. Without that option a focused grid
        // shows its current cell through dgAlwaysShowSelection or the row highlight.
        focused = Focused() && FOptionsLx.Contains(dghHighlightFocus);
        const bool noSelection = !FSelection || FSelection->SelectionType() == gstNon;
        // Lets the highlight run over the rest of the current row while no multiple selection
        // exists. AState is this method's own copy, so the caller doesn't see the added flag; it
        // learns of the highlight by the result.
        if (FOptionsLx.Contains(dghRowHighlight) && aRow == Row() && aCol != Col() && noSelection) {
            focused = true;
            AState.Include(gdSelected);
        }
        // Three things have to hold: the cell is selected or lies in a selected row, the selection
        // is to be shown, and updates aren't locked. With dgRowSelect the lock is ignored, so the
        // row keeps its bar during an update.
        selected = (AState.Contains(gdSelected) || (aRow == Row() && FOptions.Contains(dgRowSelect))) &&
                   (FOptions.Contains(dgAlwaysShowSelection) || focused) &&
                   (!IsUpdateLocked() || FOptions.Contains(dgRowSelect));
    }
    if (!selected) return false;
    // The colours weaken with the focus: the full highlight while the grid or its editor has it,
    // the shadow colour for the current cell or row without it, and the button face for other
    // selected cells, whose font colour stays as it was.
    if (IsGridOrEditorFocused()) {
        AColor = clHighlight;
        AFont->SetColor(clHighlightText);
    } else if (aRow == Row() && (aCol == Col() || FOptions.Contains(dgRowSelect)) &&
               (focused || FOptions.Contains(dgAlwaysShowSelection))) {
        AColor = clBtnShadow;
        AFont->SetColor(clHighlightText);
    } else {
        AColor = clBtnFace;
    }
    return true;
}

// Gives the colours of a selected cell outside the data. False means that AColor and the font were
// left alone, unless a style decided.
bool TCustomDBGridLx::GetHighlightCellColors(int ACol, int ARow, int AreaCol, int AreaRow, TCellTypeLx CellType,
                                             TGridDrawState State, bool Selected, TColor& AColor, TFont* AFont) {
    (void)ACol, (void)ARow, (void)AreaCol, (void)AreaRow, (void)State;
    // The two kinds are packed into one number, the horizontal one in the low byte: 1 and 3 become
    // 1 + 3 * 256 = 769.
    if (FStyle) return FStyle->HighlightNoDataCellColor(this, AFont, AColor, Selected, CellType.Horz | (CellType.Vert << 8));
    if (!Selected) return false;
    if (CellType.Horz == gctIndicatorLx || CellType.Vert == gctTitleLx || CellType.Vert == gctFilterLx) {
        // Titles, the indicator and filter cells use the same dark colours with or without the
        // focus; the remaining cells, such as footers, follow it.
        AColor = TColor(0x404040);
        AFont->SetColor(clWhite);
    } else if (IsGridOrEditorFocused()) {
        AColor = clHighlight;
        AFont->SetColor(clHighlightText);
    } else {
        AColor = clBtnFace;
    }
    return true;
}

// ---------------------------------------------------------------- data cells

bool TCustomDBGridLx::IsEditButtonsShown(TColumnLx* Column, int ACol, int ARow) {
    // Each option set can only take the buttons away, so with several of them all their conditions
    // have to hold together. A column that doesn't ask for permanent buttons has none here
    // whatever the options say.
    if (!Column->AlwaysShowEditButton()) return false;
    const bool currentRow = ARow == Row();
    if (FEditButtonsShowOptions.Contains(sebShowOnlyForCurCellLx) &&
        !(currentRow && Column->Index() == SelectedIndex()))
        return false;
    if (FEditButtonsShowOptions.Contains(sebShowOnlyForCurRowLx) && !currentRow) return false;
    if (FEditButtonsShowOptions.Contains(sebShowOnlyWhenGridActiveLx) && !IsGridOrEditorFocused()) return false;
    if (FEditButtonsShowOptions.Contains(sebShowOnlyWhenDataEditingLx)) {
        TDataSet* ds = DataSet();
        // Browsing is not editing, and without a data set there is no state to go by; both hide
        // the buttons under this option.
        if (!ds || (ds->State() != dsEdit && ds->State() != dsInsert)) return false;
    }
    (void)ACol;
    return true;
}

void TCustomDBGridLx::FireDrawColumnCell(const TRect& Rect, int AreaCol, TGridDrawState State, TColumnLx* Column) {
    if (OnDrawColumnCell) OnDrawColumnCell(this, Rect, AreaCol, Column, State);
}

void TCustomDBGridLx::FireDrawDataCell(const TRect& Rect, TField* Field, TGridDrawState State) {
    if (OnDrawDataCell) OnDrawDataCell(this, Rect, Field, State);
}

// Paints one data cell: sets up the canvas, opens the row's record, collects the cell's
// parameters, lets the events change them and hands the cell to a handler or to
// DefaultDrawColumnDataCell. Each early return still fills the whole cell, so no old pixels stay
// behind.
void TCustomDBGridLx::DrawDataCell(int ACol, int ARow, int AreaCol, int AreaRow, const TRect& ARect,
                                   TGridDrawState State, TCellTypeLx CellType) {
    (void)CellType;
    TCanvas* c = Canvas();
    TColumnLx* col = AreaCol >= 0 && AreaCol < FVisibleColumns.Count() ? FVisibleColumns[AreaCol] : nullptr;
    if (!col) {
        c->Brush()->SetColor(Color());
        c->FillRect(ARect);
        return;
    }
    // 1. The canvas keeps its font while the cells share one: a changed
    // font makes the text engine start over.
    TFont* cf = col->Font();
    if (!c->Font()->IsEqual(*cf)) c->Font()->Assign(cf);
    const TColor fontColor = FStyle ? FStyle->GetColumnFontColor(col, State) : cf->Color();
    if (c->Font()->Color() != fontColor) c->Font()->SetColor(fontColor);
    const TColor columnColor = FStyle ? FStyle->GetColumnColor(col) : col->Color();
    c->Brush()->SetColor(columnColor);
    // 2.
    // A data set without records still has its one row, the current one: it
    // is painted as a cell of a record, highlight and focus included, with
    // nothing to read.
    TDataSet* ds = DataSet();
    // A record being inserted is a row with values to read, so the data set doesn't count as empty
    // then.
    const bool empty = ds && ds->IsEmpty() && ds->State() != dsInsert;
    if (!FDataLink->Active() || AreaRow < 0 || (AreaRow >= ShownRecordCount() && !empty)) {
        c->FillRect(ARect);
        return;
    }
    // 3.
    const bool read = EnterInstantReadRow(AreaRow);
    // An empty data set passes the range test above for each row; here all but its row 0 are
    // turned away with just the fill.
    if (!read && !(empty && AreaRow == 0)) {
        c->FillRect(ARect);
        return;
    }
    // Closes the reading of the row on each way out, an exception from an event included, and does
    // so only when it was opened. Until then the data set's values are those of the painted row
    // and not of the current one.
    struct TLeave {
        TCustomDBGridLx* G;
        bool Read;
        ~TLeave() {
            if (Read) G->LeaveInstantReadRow();
        }
    } leave{this, read};
    ++FPaintedDataCells;
    TRect r = ARect;
    // 6. Alternating rows count the records as the sum list does.
    TColor back = columnColor;
    // A column with a colour of its own keeps it; only one that shares the grid's colour
    // alternates. Record 3 leaves a remainder of 1 and takes the odd colour, record 4 the even
    // one. The sum list's number is used when it counts virtual records, as RecNo may not be
    // available then.
    if (col->Color() == Color() && OddRowColor() != EvenRowColor() && ds &&
        (ds->IsSequenced() || (FSumList && FSumList->Active() && FSumList->VirtualRecords()))) {
        const int recNo = FSumList && FSumList->Active() && FSumList->VirtualRecords() ? FSumList->RecNo()
                                                                                        : ds->RecNo();
        back = (recNo % 2 == 1) ? OddRowColor() : EvenRowColor();
    }
    // 7.
    TColCellParamsLx* p = FColCellParamsLx.get();
    // One parameter object serves all cells, so each field that painting reads is set again here;
    // a value left out would come from the cell painted before.
    p->FState = State;
    // This is the canvas's own font, so a change made by an event takes effect at once. The
    // comparison at the start of the next cell puts the column's font back.
    p->FFont = c->Font();
    p->FAlignment = col->Alignment();
    p->FBackground = back;
    p->FSuppressActiveCellColor = false;
    p->FText = col->DisplayText();
    p->FImageIndex = col->GetImageIndex();
    // Every column hands its check state on: a program's handler may show
    // a value as checked in a column the grid shows as text.
    p->FCheckboxState = col->CheckboxState();
    p->FBlankCell = false;
    p->FReadOnly = !col->CanModify(false);
    p->FCol = ACol;
    p->FRow = ARow;
    p->FCellRect = ARect;
    p->FTextEditing = col->TextEditing();
    // 8.
    FireGetCellParams(col, c->Font(), State, p->FBackground);
    col->GetColCellParams(false, p);
    // 9. The first visible column holds the tree area and the detail
    // panel's button in front of its value.
    if (AreaCol == 0) {
        // The tree area is taken from the side where reading starts, the left or, in a
        // right-to-left grid, the right; the value is painted in what is left of r.
        if (IsMemTableTreeMode()) {
            const int w = DrawCellTreeArea(ACol, ARow, AreaCol, AreaRow, r, State, false);
            if (UseRightToLeftAlignment())
                r.Right -= w;
            else
                r.Left += w;
        }
        if (FRowDetailPanel && FRowDetailPanel->Active()) {
            // The handler can deny a row its panel. The row then shows no button but still gives
            // up the 18 pixels in its background colour, so the values stay in line down the
            // column.
            bool has = FRowDetailPanel->Active();
            if (OnCheckRowHaveDetailPanel) OnCheckRowHaveDetailPanel(this, has);
            int w = RowDetailButtonWidthLx;
            if (has) {
                w = DrawRowDetailPanelArea(AreaRow, r, State);
            } else {
                c->Brush()->SetColor(p->FBackground);
                c->FillRect(UseRightToLeftAlignment() ? TRect(r.Right - w, r.Top, r.Right, r.Bottom)
                                                      : TRect(r.Left, r.Top, r.Left + w, r.Bottom));
            }
            if (UseRightToLeftAlignment())
                r.Right -= w;
            else
                r.Left += w;
        }
    }
    // 10.
    bool processed = false;
    // Three painters are asked in turn: the grid's handler, the column's, then the default. The
    // first to report the cell as processed stops the ones after it.
    if (OnAdvDrawDataCell)
        OnAdvDrawDataCell(this, TGridCoord(ACol, ARow), TGridCoord(AreaCol, AreaRow), col, r, p, processed);
    if (!processed && col->OnAdvDrawDataCell)
        col->OnAdvDrawDataCell(this, TGridCoord(ACol, ARow), TGridCoord(AreaCol, AreaRow), col, r, p, processed);
    if (!processed) DefaultDrawColumnDataCell(TGridCoord(ACol, ARow), TGridCoord(AreaCol, AreaRow), col, r, p);
    // 11.
    TCustomForm* form = GetParentForm(this);
    // The focus frame goes on last, so no painter covers it, and around r, so the tree and the
    // panel button stay outside. With row selection no single cell gets one.
    if (FDBDefaultDrawing && State.Contains(gdFocused) && Focused() && !ComponentState().Contains(csDesigning) &&
        !FOptions.Contains(dgRowSelect) && !IsUpdateLocked() && (!form || form->ActiveControl() == this) &&
        (!FStyle || (FStyle->IsDrawFocusRect() && !FStyle->IsCustomStyleActive()))) {
        c->Brush()->SetStyle(bsClear);
        c->DrawFocusRect(r);
        // Later fills depend on a solid brush, as a clear one would paint nothing.
        c->Brush()->SetStyle(bsSolid);
    }
}

void TCustomDBGridLx::DrawCheckBoxCell(const TRect& ARect, TCheckBoxState State, TColor Color) {
    TCanvas* c = Canvas();
    TRect r = ARect;
    // The box alone is painted, centred in the cell; the area around it is not filled here.
    CenterCheckBoxRect(r);
    c->Brush()->SetColor(Color);
    PaintCheckBoxButton(c->Handle(), r, State, false, false, Flat(), true);
}

// Lays the buttons from ButtonsLeft to the right: the column's default one first, then its own
// visible ones. br is the running place and moves on after each.
void TCustomDBGridLx::PaintColumnCellButtons(TColumnLx* Column, const TRect& CellRect, int ButtonsLeft, bool Is3D,
                                             int Level, TColor Background, TGridCoord Cell) {
    TCanvas* c = Canvas();
    // Flat buttons without themes take one more pixel and stand one apart: with a button width of
    // 17 and a start at 80, the first covers 80 to 98 and the next begins at 99.
    const int flatExtra = Flat() && !AreThemesActive() ? 1 : 0;
    const bool hotCell = Cell == FHotTrackCell;
    TRect br(ButtonsLeft, CellRect.Top, ButtonsLeft + FInplaceEditorButtonWidth + flatExtra,
             std::min(CellRect.Bottom, CellRect.Top + FInplaceEditorButtonHeight));
    auto strip = [&](const TRect& b) {
        if (Flat() && Is3D && !AreThemesActive()) {
            c->Brush()->SetColor(Background);
            // The pixel column before a flat button in a raised cell gets the cell's background,
            // so no other colour shows in the gap.
            c->FillRect(TRect(b.Left - 1, b.Top, b.Left, b.Bottom));
        }
    };
    TEditButtonStyleLx kind = ebsDropDownLx;
    if (ColumnDefaultButtonKind(Column, kind)) {
        TRect b = br;
        // The shift in a raised cell is made on a copy; br keeps the unshifted place from which
        // the next button is counted.
        if (Is3D) b.Offset(1, -1);
        strip(b);
        PaintFadedCellButton(Column, c, kind, b, CellRect, false, hotCell && FHotTrackEditButton == 0, Flat(), true,
                             Background, nullptr, Level, nullptr, -1);
        br.Left = br.Right + flatExtra;
    }
    if (Column->FEditButtons) {
        TEditButtonsLx* eb = Column->EditButtons();
        for (int i = 0; i < eb->Count(); ++i) {
            TEditButtonLx* b = eb->GetEditButton(i);
            // A hidden button takes no room but keeps its number: the hot button is compared with
            // i + 1, where 0 stands for the default one.
            if (!b->Visible()) continue;
            // A width below 1 means the grid's usual button width.
            const int w = b->Width() < 1 ? FInplaceEditorButtonWidth : b->Width() + flatExtra;
            br.Right = br.Left + w;
            strip(br);
            TEditButtonImagesLx* im = b->Images();
            PaintFadedCellButton(Column, c, b->Style(), br, CellRect, false, hotCell && FHotTrackEditButton == i + 1,
                                 Flat(), b->Enabled(), Background, b->Glyph(), Level,
                                 im ? im->NormalImages() : nullptr, im ? im->NormalIndex() : -1);
            br.Left = br.Right + flatExtra;
        }
    }
    // The cell under buttons lower than the cell keeps its colour.
    const int buttonsBottom = CellRect.Top + FInplaceEditorButtonHeight;
    // In a cell 40 high with buttons of 18, the lower 22 pixels under the buttons are filled here,
    // as the value's own fill ended at ButtonsLeft.
    if (buttonsBottom < CellRect.Bottom) {
        c->Brush()->SetColor(Background);
        c->FillRect(TRect(ButtonsLeft, buttonsBottom, CellRect.Right, CellRect.Bottom));
    }
}

// Lays a special background when the cell's state asks for one. True tells the caller that the
// area is done and the value has to be drawn without a fill; on false nothing was painted and the
// caller fills.
bool TCustomDBGridLx::CheckFillDataCell(TGridCoord Cell, TGridCoord AreaCell, TColumnLx* Column, const TRect& AreaRect,
                                        TColCellParamsLx* Params) {
    (void)Column;
    TCanvas* c = Canvas();
    const TGridDrawState st = Params->FState;
    const bool currentRow = Cell.Y == Row();
    const bool hotRow = Cell.Y == FHotTrackCell.Y;
    const bool themes = AreThemesActive();
    const bool showSelection = FOptions.Contains(dgAlwaysShowSelection) || Focused();
    // The lighter look lays its own background over every cell filled here.
    auto filledCell = [&] {
        if (IsAlternateDrawStyle()) PaintThemedCellBackground(AreaRect);
        return true;
    };
    auto direct = [&] {
        // The focused cell gets the plain brush colour, so it stands out from the gradient in the
        // rest of its row.
        if (st.Contains(gdFocused))
            c->FillRect(AreaRect);
        else
            FillGradientRect(c, AreaRect, BlendColors(c->Brush()->Color(), clBtnHighlight, 85),
                             c->Brush()->Color());
        return filledCell();
    };
    if (IsAlternateDrawStyle() && showSelection &&
        ((FOptionsLx.Contains(dghRowHighlight) && currentRow) || st.Contains(gdSelected)))
        return direct();
    // The current cell is left out, so that it keeps the plain highlight while the other cells of
    // its row get the gradient.
    if (themes && FOptionsLx.Contains(dghRowHighlight) && currentRow && !st.Contains(gdCurrent)) return direct();
    if (themes && st.Contains(gdHotTrack)) return direct();
    if (themes && FOptionsLx.Contains(dghRowHighlight) && hotRow) return direct();
    const bool is3D = IsCell3D(Cell.X, Cell.Y, st, AreaRect);
    const bool themed = IsThemedCellDrawing(Cell.X, Cell.Y, is3D, TCellTypeLx{gctDataColLx, gctDataRowLx}, st,
                                            AreaCell.Y, AreaCell.X);
    // A selected cell is excluded because the raised background would hide its selection colour.
    if (is3D && !st.Contains(gdSelected) && (themed || (Flat() && themes))) {
        PaintCellBackground(themed, AreaRect, false, st.Contains(gdSelected), TRect(), is3D);
        return filledCell();
    }
    return false;
}

void TCustomDBGridLx::PaintThemedCellBackground(const TRect& ARect) {
    // The menu element's hot item while the grid holds the focus.
    const TThemedElementDetails d{teMenu, 14, IsGridOrEditorFocused() ? 2 : 1};
    StyleServices()->DrawElement(Canvas(), d, ARect);
}

// Works out the text the row above or below would show and compares it. The same events run as in
// painting, so a text changed by a handler is compared as it is seen. At either end of the rows
// there is no neighbour and the answer is false.
bool TCustomDBGridLx::SameTextAsNeighbour(TColumnLx* Column, int AreaRow, bool Upward, const String& Text) {
    const int neighbour = AreaRow + (Upward ? -1 : 1);
    if (neighbour < 0 || neighbour >= ShownRecordCount()) return false;
    // A second parameter object is used, as the caller is still working with the one of its own
    // cell.
    TColCellParamsLx* p = GridScratchCellParams();
    if (!p || !EnterInstantReadRow(neighbour)) return false;
    struct TLeave {
        // The neighbour's record has to be closed before the caller goes on with its own, also
        // when an event throws.
        TCustomDBGridLx* G;
        ~TLeave() { G->LeaveInstantReadRow(); }
    } leave{this};
    // The events get a font of their own, so what they do for the neighbour doesn't reach the
    // canvas in the middle of painting this cell.
    TFont font;
    font.Assign(Column->Font());
    p->FFont = &font;
    Column->FillColCellParams(p);
    p->FCol = ColumnIndexToGridCol(Column->Index());
    p->FRow = TopDataOffset() + TopRow() - 1;
    FireGetCellParams(Column, p->FFont, p->FState, p->FBackground);
    Column->GetColCellParams(false, p);
    // The font is local and ends with this call, so the lasting parameter object must not keep its
    // address.
    p->FFont = nullptr;
    return p->FText == Text;
}

// Draws a red dotted line along the cell's lower edge while a required field of the current record
// is still empty and the record is being edited or inserted.
void TCustomDBGridLx::DrawRequiredStateMark(TColumnLx* Column, const TRect& FillRect, const String& Text,
                                            int AreaRow) {
    TDataSet* ds = DataSet();
    TField* f = Column->Field();
    bool draw = Column->HighlightRequired() && IsCurrentDataRow(AreaRow) && ds &&
                (ds->State() == dsEdit || ds->State() == dsInsert) && f && f->Required() && f->IsNull();
    // The column's event gets the answer worked out so far and can switch the mark on as well as
    // off.
    if (Column->OnCheckDrawRequiredState) Column->OnCheckDrawRequiredState(this, Text, draw);
    if (!draw) return;
    TCanvas* c = Canvas();
    const TColor oldColor = c->Pen()->Color();
    const TPenStyle oldStyle = c->Pen()->Style();
    c->Pen()->SetColor(clRed);
    c->Pen()->SetStyle(psDot);
    c->MoveTo(FillRect.Left + 2, FillRect.Bottom - 1);
    c->LineTo(FillRect.Right - 3, FillRect.Bottom - 1);
    c->Pen()->SetColor(oldColor);
    c->Pen()->SetStyle(oldStyle);
}

// Paints the found beginning once more in the search colours, exactly over the text already drawn,
// so each alignment has to repeat the placing used by WriteCellText.
void TCustomDBGridLx::DrawInplaceSearchText(TColumnLx* Column, const TRect& ARect, int HMargin, int VMargin,
                                            TColCellParamsLx* Params, bool WordWrap) {
    (void)Column;
    const String& text = Params->FText;
    // The comparison ignores case. A text that doesn't begin with the searched letters, one
    // cleared as a duplicate included, gets no mark.
    if (FInplaceSearchText.isEmpty() || !text.startsWith(FInplaceSearchText, Qt::CaseInsensitive)) return;
    TCanvas* c = Canvas();
    const TColor oldBrush = c->Brush()->Color(), oldFont = c->Font()->Color();
    TAlignment a = Params->FAlignment;
    TRect cell = ARect;
    // A right-to-left grid's canvas mirrors the cells but not their letters:
    // the text stands at the mirrored place and reads from its other end.
    // The found letters are placed on the device as they are seen there: the
    // cell mirrored, its alignment read from the other side.
    if (c->Mirrored()) {
        // With a window origin of 200 and extents of 200 and -200, a logical 30 becomes (30 - 200)
        // * -200 / 200 = 170. Right and left change places below, so a cell from 30 to 80 becomes
        // 120 to 170 and keeps its left side smaller.
        const auto toDevice = [c](int X) { return (X - c->WindowOrg().X) * c->ViewportExt().cx / c->WindowExt().cx; };
        cell = TRect(toDevice(ARect.Right), ARect.Top, toDevice(ARect.Left), ARect.Bottom);
        if (a == taLeftJustify)
            a = taRightJustify;
        else if (a == taRightJustify)
            a = taLeftJustify;
    }
    // Created after the cell was converted, since toDevice reads the canvas's mirrored mapping.
    TCanvasDeviceMapping device(c);
    TRect r(cell.Left + HMargin, cell.Top + VMargin, cell.Right - HMargin, cell.Bottom - VMargin);
    // The same extra pixel that WriteFormattedCellText gives the room when it has a side margin.
    if (HMargin != 0) r.Bottom += 1;
    // The letters are cut from the cell's text and not from the search text: after typing "ab"
    // over "Abcd" the mark reads "Ab" and the rest is "cd".
    const String found = text.left(FInplaceSearchText.size());
    const String rest = text.mid(found.size());
    // A right or centred text ends where the whole text ends: the rest of
    // it stands as margin after the highlighted beginning. A right-aligned
    // line ends 3 pixels before the cell's edge, as the cell text does; the
    // mirror of it begins 3 pixels after the cell's edge.
    const int textEdge = Params->FAlignment == taRightJustify && !WordWrap ? 3 - HMargin : 0;
    TDrawTextParams dtp;
    if (a != taLeftJustify) dtp.iRightMargin = c->TextWidth(rest);
    if (a == taRightJustify) dtp.iRightMargin += textEdge;
    if (a == taLeftJustify) dtp.iLeftMargin = textEdge;
    c->Brush()->SetColor(GridIncSearchColor);
    c->Font()->SetColor(GridIncSearchFontColor);
    if (WordWrap) {
        UINT flags = DT_NOPREFIX | DT_EXPANDTABS | DT_WORDBREAK | AlignFlag(a);
        if (UseRightToLeftReading()) flags |= DT_RTLREADING;
        TRect tr = r;
        DrawTextEx(c->Handle(), found, -1, tr, flags, &dtp);
    } else {
        // The found letters' own box, filled in the search colour.
        const TSize ext = c->TextExtent(found);
        int left = r.Left + dtp.iLeftMargin;
        // In a cell from 0 to 100 with a margin of 2, a rest of 12 and found letters of 15, this
        // is 98 - 13 - 15 = 70. The whole text of 27 was drawn at 100 - 27 - 3 = 70, so the
        // letters coincide.
        if (a == taRightJustify) left = r.Right - dtp.iRightMargin - ext.cx;
        if (a == taCenter) left = r.Left + (r.Width() - dtp.iRightMargin - ext.cx) / 2;
        // The box is cut at the cell's inner sides, so long found letters don't run into the next
        // cell, and it may end up empty.
        const TRect box(std::max(left, r.Left), r.Top, std::min(left + ext.cx, r.Right),
                        std::min(r.Bottom, r.Top + ext.cy));
        if (box.Width() > 0 && box.Height() > 0) c->TextRect(box, left, r.Top, found);
    }
    c->Brush()->SetColor(oldBrush);
    c->Font()->SetColor(oldFont);
}

// The grid's own painting of a data cell, also for handlers that want it before or after their
// work. It changes Params as it goes: the state may gain gdSelected, the colours may become the
// highlight's, and a repeated text is cleared, so the events fired near the end see the final
// values.
void TCustomDBGridLx::DefaultDrawColumnDataCell(TGridCoord Cell, TGridCoord AreaCell, TColumnLx* Column,
                                                const TRect& AreaRect, TColCellParamsLx* Params) {
    TCanvas* c = Canvas();
    const TCellTypeLx ct{gctDataColLx, gctDataRowLx};
    // 1.
    TRect fill = AreaRect;
    // A blank cell is painted like a fixed one, so with dghFixed3D it is raised even where data
    // cells are not.
    bool is3D = IsCell3D(Cell.X, Cell.Y, Params->FState, AreaRect);
    if (Params->FBlankCell && !is3D && FOptionsLx.Contains(dghFixed3D)) is3D = true;
    const bool themed = IsThemedCellDrawing(Cell.X, Cell.Y, is3D, ct, Params->FState, AreaCell.Y, AreaCell.X);
    // frame stays the whole cell for the border and the grid lines, while fill shrinks step by
    // step as the buttons and the picture take their share.
    const TRect frame = AreaRect;
    // 2.
    const int hm = is3D ? 1 : 2;
    // A flat grid moves the text up by one: a raised flat cell has margins of 1 and 0, an unraised
    // one that isn't flat 2 and 2.
    const int vm = Flat() ? hm - 1 : hm;
    fill = FixedCellFillRect(AreaRect, is3D, themed);
    // 3. The flat extra of the buttons is theirs (PaintColumnCellButtons).
    // 4.
    const bool buttons = !Params->FBlankCell && IsEditButtonsShown(Column, Cell.X, Cell.Y);
    int buttonsWidth = 0;
    if (buttons) {
        buttonsWidth = Column->EditButtonsWidth();
        // For a cell ending at 100 with buttons of 17, the value's area now ends at 83, which is
        // also where the buttons start.
        fill.Right -= buttonsWidth;
    }
    const int buttonsLeft = fill.Right;
    // 5.
    if (Params->FBlankCell && !Params->FSuppressActiveCellColor) Params->FBackground = FixedColor();
    // 6.
    bool highlight = false;
    const bool isCurrent = Cell.Y == Row() && (Cell.X == Col() || FOptions.Contains(dgRowSelect));
    // The program can keep the highlight off the current cell, or off the whole current row under
    // dgRowSelect; other selected cells still get it.
    if (!(Params->FSuppressActiveCellColor && isCurrent))
        highlight = HighlightDataCellColor(AreaCell.X, AreaCell.Y, Params->FText, Params->FState,
                                           Params->FBackground, Params->FFont);
    // Recorded in the state, since the filling, the button level and the events below go by
    // gdSelected.
    if (highlight) Params->FState.Include(gdSelected);
    // Set after the highlight, which may have replaced the background.
    c->Brush()->SetColor(Params->FBackground);
    // A handler may have put in a font object of its own; it is copied to the canvas, which does
    // the drawing. If it was the canvas's font, its changes are there already.
    if (Params->FFont != c->Font()) {
        if (!c->Font()->IsEqual(*Params->FFont))
            c->Font()->Assign(Params->FFont);
        else
            c->Font()->SetColor(Params->FFont->Color());
    }
    // 7. Hidden duplicates: a run of equal values reads as one; the grid
    // line inside the run is painted over in the cell colour.
    bool eraseTop = false, eraseBottom = false;
    if (Column->HideDuplicates() && !Params->FBlankCell) {
        // The text is copied, because Params->FText is cleared below while the comparisons need
        // the real value.
        const String mine = Params->FText;
        std::vector<bool>& marked = Column->FCheckedDuplicates;
        // Turns the record's row into a place among the visible ones: with a data offset of 1 and
        // a top row of 5, data row 4 is the first shown and gives 0. Rows outside the list count
        // as unmarked.
        const int row = AreaCell.Y - (TopRow() - TopDataOffset());
        auto markedAt = [&](int r) { return r >= 0 && r < int(marked.size()) && marked[r]; };
        // The line below is erased only if the next row hasn't been painted in this pass; if it
        // has, its mark shows that it erased that line as its own upper one.
        if (AreaCell.Y < ShownRecordCount() - 1 && !markedAt(row + 1) &&
            SameTextAsNeighbour(Column, AreaCell.Y, false, mine))
            eraseBottom = true;
        if (SameTextAsNeighbour(Column, AreaCell.Y, true, mine)) {
            // Only the first cell of a run keeps its text and picture; the rows after it are
            // emptied, and the line between them and the row above is erased once.
            Params->FText.clear();
            Params->FImageIndex = -1;
            if (!markedAt(row)) {
                eraseTop = true;
                if (row >= 0 && row < int(marked.size())) marked[row] = true;
            }
        }
    }
    // 8.
    const bool rtl = UseRightToLeftReading();
    if (!Params->FBlankCell && FDBDefaultDrawing && fill.Width() > 0) {
        // When the background is already laid, the drawings below must leave out their own fill or
        // they would cover it.
        const bool filled = CheckFillDataCell(Cell, AreaCell, Column, fill, Params);
        const TColumnLxType type = Column->GetColumnType();
        // The picture keeps its box; the text, the required mark, the
        // program's painting and the search letters go beside it.
        if (Column->ImageList() && Column->ShowImageAndText()) {
            TCustomImageList* il = Column->ImageList();
            // A picture 16 wide gets a box of 20, and the text begins one pixel after it, 21 from
            // the old left side.
            const TRect box(fill.Left, fill.Top, fill.Left + il->Width() + 4, fill.Bottom);
            // The box keeps the column's colour even in a highlighted cell; the brush goes back to
            // the cell's background afterwards for the text.
            c->Brush()->SetColor(FStyle ? FStyle->GetColumnColor(Column) : Column->Color());
            if (!filled) c->FillRect(box);
            DrawImageCentered(c->Handle(), box, il, false, Params->FImageIndex);
            c->Brush()->SetColor(Params->FBackground);
            fill.Left = box.Right + 1;
        }
        const TRect tr = fill;
        switch (type) {
            case ctKeyImageList:
                if (!filled) c->FillRect(tr);
                DrawImageCentered(c->Handle(), tr, Column->ImageList(), false, Params->FImageIndex);
                break;
            case ctCheckboxes: {
                if (!filled) c->FillRect(tr);
                PaintCheckBoxButton(c->Handle(), DataCellCheckBoxRect(tr), Params->FCheckboxState, false, false, Flat(),
                                    true);
                break;
            }
            case ctGraphicData:
                DrawGraphicCell(Column, tr);
                break;
            default: {
                // Wrapping needs the column's wish and a row high enough by CurLineWordWrap;
                // otherwise the text stays on one line.
                const bool wrap = Column->WordWrap() && Column->CurLineWordWrap(AreaRect.Height());
                WriteCellText(c, themed ? frame : tr, !filled, hm, vm, Params->FText, Params->FAlignment,
                              Column->Layout(), wrap, Column->EndEllipsis(), 0, 0, rtl);
                break;
            }
        }
    }
    // 9.
    if (buttons) {
        // The level goes on to PaintFadedCellButton. The designer is tested first, so it has one
        // level for all cells; then the focused cell or the highlighted current row gets 0, a hot
        // cell 30 and the rest 80.
        int level = 80;
        if (ComponentState().Contains(csDesigning))
            level = 30;
        else if (!FilterEditing() && (Params->FState.Contains(gdFocused) ||
                                      (FOptionsLx.Contains(dghRowHighlight) && Cell.Y == Row())))
            level = 0;
        else if (Params->FState.Contains(gdHotTrack))
            level = 30;
        PaintColumnCellButtons(Column, AreaRect, buttonsLeft, is3D, level, Params->FBackground, Cell);
    }
    // 10.
    if (!Params->FBlankCell) DrawRequiredStateMark(Column, fill, Params->FText, AreaCell.Y);
    // 11.
    if (FColumns->State() == csDefault) FireDrawDataCell(fill, Column->Field(), Params->FState);
    // The program's events come after the grid's own value, so what they draw lies on top, but
    // before the search letters and the erased lines.
    FireDrawColumnCell(fill, AreaCell.X, Params->FState, Column);
    // 12.
    if (!Params->FBlankCell && FInplaceSearching && Params->FState.Contains(gdFocused) &&
        IsCurrentDataRow(AreaCell.Y) &&
        (FOptions.Contains(dgRowSelect) ? AreaCell.X == 0 : Cell.X == Col()) &&
        (FOptions.Contains(dgAlwaysShowSelection) || Focused()) && !ComponentState().Contains(csDesigning) &&
        !IsUpdateLocked()) {
        // The search mark belongs to the form's active control alone; a control without a parent
        // form shows it as well.
        TCustomForm* form = GetParentForm(this);
        if (!form || form->ActiveControl() == this) {
            const bool wrap = Column->WordWrap() && Column->CurLineWordWrap(AreaRect.Height());
            // Called with the same margins and the same wrapping as the text above, so the
            // coloured letters fall on the drawn ones.
            DrawInplaceSearchText(Column, fill, hm, vm, Params, wrap);
        }
    }
    // 13.
    if ((eraseTop || eraseBottom) && FOptions.Contains(dgRowLines)) {
        // The lines lie just outside the cell, one pixel above its top and at its bottom
        // coordinate, so they are drawn over with the column's colour from here. Without row lines
        // there is nothing to cover.
        const TColor oldPen = c->Pen()->Color();
        c->Pen()->SetColor(FStyle ? FStyle->GetColumnColor(Column) : Column->Color());
        if (eraseTop) {
            c->MoveTo(frame.Left, frame.Top - 1);
            c->LineTo(frame.Right, frame.Top - 1);
        }
        if (eraseBottom) {
            c->MoveTo(frame.Left, frame.Bottom);
            c->LineTo(frame.Right, frame.Bottom);
        }
        c->Pen()->SetColor(oldPen);
    }
    // 14.
    fill = AreaRect;
    if (AreaCell.X == 0 && IsMemTableTreeMode()) fill.Left += 1;
    // 15.
    if (Params->FBlankCell) {
        // A blank cell got no background in the steps above, so it gets it here; with the split
        // button element the theme rectangle is left empty and the element fills the cell's own
        // area.
        const bool split = FStyle && FStyle->ThemeTitleFillElement() == gtfeSplitButtonLx;
        PaintCellBackground(themed, fill, false, highlight, split ? TRect() : frame, is3D);
    }
    // 16.
    if (is3D && !themed) DrawCellFrame3D(frame, true, true, false, false);
}

// Paints the value of the record being read for a handler that calls it. It uses the font and
// brush as the handler left them, fills the cell itself and adds no highlight, buttons or search
// mark.
void TCustomDBGridLx::DefaultDrawColumnCell(const TRect& Rect, int DataCol, TColumnLx* Column,
                                            TGridDrawState State) {
    (void)DataCol, (void)State;
    TCanvas* c = Canvas();
    TRect r = Rect;
    // 1.
    int hm = 2;
    if (FOptionsLx.Contains(dghFooter3D) && !FOptionsLx.Contains(dghData3D)) {
        // The rectangle shrinks by 1 and the margin drops to 1, so the text still starts 2 pixels
        // from the cell's side.
        r = TRect(r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1);
        hm = 1;
    }
    const int vm = Flat() ? hm - 1 : hm;
    if (!Column) {
        // Without a column there is no value; writing an empty text with an opaque background just
        // fills the cell.
        WriteCellText(c, r, true, hm, vm, String(), taLeftJustify, tlTop, false, false, 0, 0, false);
        return;
    }
    // 2.
    const String text = Column->DisplayText();
    // The height decides below whether the text may wrap. With a memory table it is that of the
    // record's own row, when this lies inside the grid; else the standard height is used.
    int lineHeight = FStdDefaultRowHeight;
    if (FDataLink->Active() && FIntMemTable) {
        const int gridRow = FIntMemTable->CurrentViewRecNo() + TopDataOffset();
        if (gridRow >= 0 && gridRow < RowCount()) lineHeight = GetRowHeights(gridRow);
    }
    const bool rtl = UseRightToLeftReading();
    // 3.
    switch (Column->GetColumnType()) {
        case ctKeyImageList: {
            c->FillRect(r);
            // The picture number of the cell painted last is the fallback for a column without a
            // field. With a field, its text is looked up in the key list, and an unknown key takes
            // the picture set for that case.
            int index = FColCellParamsLx->FImageIndex;
            if (TField* f = Column->Field()) {
                index = Column->KeyList()->IndexOf(f->Text());
                if (index < 0) index = Column->NotInKeyListIndex();
            }
            DrawImageCentered(c->Handle(), r, Column->ImageList(), false, index);
            break;
        }
        case ctCheckboxes: {
            c->FillRect(r);
            PaintCheckBoxButton(c->Handle(), DataCellCheckBoxRect(r), Column->CheckboxState(), false, false, Flat(),
                                true);
            break;
        }
        case ctGraphicData:
            DrawGraphicCell(Column, r);
            break;
        default: {
            const bool wrap = Column->WordWrap() && Column->CurLineWordWrap(lineHeight);
            WriteCellText(c, r, true, hm, vm, text, Column->Alignment(), Column->Layout(), wrap,
                          Column->EndEllipsis(), 0, 0, rtl);
            break;
        }
    }
}

void TCustomDBGridLx::DefaultDrawDataCell(const TRect& Rect, TField* Field, TGridDrawState State) {
    (void)State;
    TCanvas* c = Canvas();
    // Without a field the cell is filled and stays empty, so a handler may pass on what it got
    // without testing it.
    const TAlignment a = Field ? Field->Alignment() : taLeftJustify;
    WriteCellText(c, Rect, true, 2, 2, Field ? Field->DisplayText() : String(), a, tlTop, false, false, 0, 0,
                  UseRightToLeftReading());
}

// ---------------------------------------------------------------- footer cells

void TCustomDBGridLx::DrawFooterCell(int ACol, int ARow, int AreaCol, int AreaRow, const TRect& ARect,
                                     TGridDrawState State, TCellTypeLx CellType) {
    // Paints one footer cell: the column's footer gives font, colour and alignment, the params
    // event may change them and the text, and the selection colours come after both. An indicator
    // cell, or one beyond the visible columns, gets just the footer colour and its frame.
    TCanvas* c = Canvas();
    TColumnLx* col = CellType.Horz == gctDataColLx && AreaCol >= 0 && AreaCol < FVisibleColumns.Count()
                         ? FVisibleColumns[AreaCol]
                         : nullptr;
    if (!col) {
        c->Brush()->SetColor(FFooterColor);
        c->FillRect(ARect);
        if (IsCell3D(ACol, ARow, State, ARect)) DrawCellFrame3D(ARect, true, true, false, false);
        return;
    }
    // 1.
    TColumnFooterLx* footer = col->UsedFooter(AreaRow);
    c->Font()->Assign(footer->Font());
    c->Brush()->SetColor(footer->Color());
    // 2.
    const bool is3D = IsCell3D(ACol, ARow, State, ARect);
    // Added after IsCell3D was asked, as that method tests this very flag and would answer
    // differently. The theme test and the events then see a raised footer as fixed.
    if (is3D) State.Include(gdFixed);
    const bool themed = IsThemedCellDrawing(ACol, ARow, is3D, CellType, State, AreaRow, AreaCol);
    // 3.
    const int hm = is3D ? (themed ? 3 : 1) : 2;
    const int vm = Flat() ? hm - 1 : hm;
    const TRect fill = FixedCellFillRect(ARect, is3D, themed);
    // 4.
    TColor back = c->Brush()->Color();
    TAlignment align = footer->Alignment();
    String text;
    GetFooterValue(AreaRow, col, text);
    FireGetFooterParams(col->Index(), AreaRow, col, c->Font(), back, align, State, text);
    // A footer belongs to no record, so an empty bookmark is passed; the cell is selected through
    // its column or when all is selected.
    const bool selected = IsCellSelected(ACol, ARow, TBookmark(), col->Index());
    const bool highlight = GetHighlightCellColors(ACol, ARow, AreaCol, AreaRow, CellType, State, selected, back,
                                                  c->Font());
    c->Brush()->SetColor(back);
    // 5.
    if (FDBDefaultDrawing) {
        // Falls to false once a theme, style or gradient has laid the background, since an opaque
        // text would paint over it.
        bool opaque = true;
        if (is3D && (themed || (Flat() && AreThemesActive()))) {
            if (FStyle && FStyle->IsCustomStyleActive())
                FStyle->DrawCustomStyleCellBackground(this, c, ARect, false, State, back, fill);
            else
                PaintCellBackground(themed, fill, false, highlight, TRect(), is3D);
            opaque = false;
        }
        WriteCellText(c, fill, opaque, hm, vm, text, align, col->Layout(), footer->WordWrap() && FAllowWordWrap,
                      footer->EndEllipsis(), 0, 0, UseRightToLeftReading());
    }
    // 6.
    if (is3D && !themed) DrawCellFrame3D(ARect, true, true, false, false);
    // 7.
    if (OnDrawFooterCell) OnDrawFooterCell(this, col->Index(), AreaRow, col, ARect, State);
}

// ---------------------------------------------------------------- 3-D frames

void TCustomDBGridLx::DrawCellFrame3D(const TRect& ARect, bool Highlight, bool Down) {
    (void)Highlight;
    // Draws the frame with both its edges; Down alone chooses between sunken and raised.
    DrawCellFrame3D(ARect, true, true, Down, false);
}

// Leading sides are the left and the top, trailing ones the right and the
// bottom. A right-to-left grid's frame is drawn on the device as seen there,
// so its light still falls from the top left: its leading sides are the top
// and the right, its trailing ones the left and the bottom.
void TCustomDBGridLx::DrawCellFrame3D(const TRect& ARect, bool TrailingEdge, bool LeadingEdge, bool Down,
                                      bool Pressed) {
    TCanvas* c = Canvas();
    const UINT edge = Down || Pressed ? BDR_SUNKENINNER : BDR_RAISEDINNER;
    const bool rtl = c->Mirrored();
    TRect r = ARect;
    if (rtl) {
        const auto toDevice = [c](int X) { return (X - c->WindowOrg().X) * c->ViewportExt().cx / c->WindowExt().cx; };
        // The two sides change places in the mirroring, so the converted right one becomes the
        // left; the rectangle would otherwise have a negative width.
        r = TRect(toDevice(ARect.Right), ARect.Top, toDevice(ARect.Left), ARect.Bottom);
    }
    TCanvasDeviceMapping device(c);
    if (!Flat()) {
        const UINT leading = rtl ? UINT(BF_TOPRIGHT) : UINT(BF_TOPLEFT);
        const UINT trailing = rtl ? UINT(BF_BOTTOMLEFT) : UINT(BF_BOTTOMRIGHT);
        // The top and bottom sides are drawn in every case; a side edge is left out when its flag
        // is off, so neighbouring cells can look like one. Without the leading edge in a
        // left-to-right grid the flags are top, right and bottom.
        const UINT flags = LeadingEdge && TrailingEdge
                               ? UINT(BF_RECT)
                               : UINT((LeadingEdge ? leading : BF_TOP) | (TrailingEdge ? trailing : BF_BOTTOM));
        DrawEdge(c->Handle(), r, edge, flags);
        return;
    }
    // A flat cell keeps the background on its right and bottom sides and
    // shows the edge on its top and left ones.
    const TColor oldPen = c->Pen()->Color();
    // The brush colour is the cell's background, so the lines drawn with this pen make those sides
    // vanish into it.
    c->Pen()->SetColor(c->Brush()->Color());
    if (rtl) {
        c->MoveTo(r.Left, r.Bottom - 1);
        c->LineTo(r.Right, r.Bottom - 1);
        if (TrailingEdge) DrawEdge(c->Handle(), r, edge, BF_LEFT);
        DrawEdge(c->Handle(), r, edge, BF_TOP);
        if (LeadingEdge) {
            c->MoveTo(r.Right - 1, r.Bottom - 1);
            // A line leaves out its last point, so it is drawn to one pixel above the top to cover
            // the corner itself.
            c->LineTo(r.Right - 1, r.Top - 1);
        }
        c->Pen()->SetColor(oldPen);
        return;
    }
    if (TrailingEdge) {
        // The three points make one corner: along the bottom to the right side and then up, again
        // to one above the top because the end point isn't drawn.
        const TPoint pts[3] = {TPoint(r.Left, r.Bottom - 1), TPoint(r.Right - 1, r.Bottom - 1),
                               TPoint(r.Right - 1, r.Top - 1)};
        c->Polyline(pts, 3);
    } else {
        c->MoveTo(r.Left, r.Bottom - 1);
        c->LineTo(r.Right, r.Bottom - 1);
    }
    c->Pen()->SetColor(oldPen);
    // Drawn after the background lines, so the edge wins at the corners where they meet.
    DrawEdge(c->Handle(), r, edge, LeadingEdge ? UINT(BF_TOPLEFT) : UINT(BF_TOP));
}

// ---------------------------------------------------------------- empty-data notice

void TGridEmptyDataInfoLx::PaintEmptyDataInfo() {
    TCanvas* c = FGrid->Canvas();
    const String t = ShownText();
    TGridLayoutLx l;
    // The notice is centred between the fixed part and the far boundary, so titles, the indicator
    // and footers don't shift it off the middle of the data area.
    FGrid->CalcAxisLayout(l);
    c->Font()->Assign(FFont.get());
    TSize sz = c->TextExtent(t);
    sz.cy += 2;
    const int cx = (l.Horz.FixedBoundary + l.Horz.ContraBoundary) / 2;
    const int cy = (l.Vert.FixedBoundary + l.Vert.ContraBoundary) / 2;
    // The far sides are counted from the near ones and not from the centre, so an odd size isn't
    // cut: with a centre of 220 and a width of 101 the box runs from 170 to 271.
    TRect r(cx - sz.cx / 2, cy - sz.cy / 2, cx - sz.cx / 2 + sz.cx, cy - sz.cy / 2 + sz.cy);
    // Five pixels of padding on each side keep the letters off the cells' lines around the box.
    r = TRect(r.Left - 5, r.Top - 5, r.Right + 5, r.Bottom + 5);
    c->Brush()->SetColor(FGrid->Color());
    // The painting before may have left the brush clear; the box has to be filled so that the
    // cells behind it don't show through the text.
    c->Brush()->SetStyle(bsSolid);
    TRect dr = r;
    WriteCellText(c, dr, true, 6, 6, t, taCenter, tlCenter, false, false, 0, 0, false);
    if (FGrid->OptionsLx().Contains(dghExtendVertLines)) {
        // The frame's colour is mixed from the text and the grid colour, and it lies one pixel
        // outside the filled box, so it takes nothing from the padding.
        c->Brush()->SetColor(BlendColors(c->Font()->Color(), FGrid->Color(), 192));
        c->FrameRect(TRect(dr.Left - 1, dr.Top - 1, dr.Right + 1, dr.Bottom + 1));
    }
}
