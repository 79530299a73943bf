/*
 * Draws and drives two kinds of picture button: one backed by a Qt push button, the other painted
 * by its own code with no window. In TBitBtn the setters store a value and then call UpdateGlyph,
 * which turns the stored state into the QPushButton's icon. In TSpeedButton the mouse handlers and
 * SetDown move FState, and Paint derives the frame, the glyph piece and the text offset from it.
 * FDown is the lasting position within a group, while FState is the look of the moment. Buttons of
 * one group share no object: they reach each other through CM_BUTTONPRESSED messages sent to the
 * parent's controls.
 */
#include "platform/ui/Buttons.h"

#include "platform/gfx/Gdi.h"
#include "platform/gfx/Graphics.h"
#include "platform/ui/Forms.h"
#include "platform/ui/QtHost.h"

#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>

namespace {

// The glyphs of the kinds, drawn here (16 by 16, transparent background).
QImage KindGlyph(TBitBtnKind kind) {
    QImage img(16, 16, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    QPen pen;
    pen.setWidth(2);
    switch (kind) {
        case bkOK:
        case bkYes:
        case bkAll:
            pen.setColor(QColor(0, 128, 0));
            p.setPen(pen);
            p.drawPolyline(QPolygon({QPoint(3, 8), QPoint(6, 12), QPoint(13, 3)}));
            break;
        case bkCancel:
        case bkNo:
        case bkAbort:
            pen.setColor(QColor(192, 0, 0));
            p.setPen(pen);
            p.drawLine(4, 4, 12, 12);
            p.drawLine(12, 4, 4, 12);
            break;
        case bkHelp:
            pen.setColor(QColor(0, 0, 128));
            p.setPen(pen);
            p.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, QStringLiteral("?"));
            break;
        case bkClose:
            pen.setColor(QColor(0, 0, 0));
            p.setPen(pen);
            p.drawRect(4, 2, 8, 12);
            p.drawPoint(10, 8);
            break;
        case bkRetry:
        case bkIgnore:
            pen.setColor(QColor(0, 0, 128));
            p.setPen(pen);
            // Qt counts arc angles in sixteenths of a degree, counterclockwise from three o'clock.
            // The arc starts at 30 degrees and spans 300, which leaves a 60 degree gap on the
            // right.
            p.drawArc(QRect(3, 3, 10, 10), 30 * 16, 300 * 16);
            break;
        default: break;
    }
    return img;
}

// The piece Index of a glyph made of NumGlyphs pieces side by side.
QImage GlyphPiece(TBitmap* glyph, int numGlyphs, int index) {
    // A null image tells the callers that there is nothing to draw; both test for it with isNull.
    if (!glyph || glyph->Empty()) return QImage();
    QImage all = glyph->ToQImage().convertToFormat(QImage::Format_ARGB32);
    const int n = std::max(1, numGlyphs);
    const int w = all.width() / n;
    // A glyph without a piece for the wanted state falls back to its first one. With 4 pieces in a
    // 64 by 16 bitmap, w is 16 and index 2 copies columns 32 to 47; with 1 piece, index 2 becomes
    // 0.
    if (index >= n) index = 0;
    QImage piece = all.copy(index * w, 0, w, all.height());
    // The bottom-left pixel's colour is the transparent one, as glyphs have it.
    const QRgb key = piece.pixel(0, piece.height() - 1);
    // The key was read before this loop because the loop clears the very pixel it came from.
    // Pixels are compared with their alpha, and each match becomes fully transparent, also inside
    // the picture and not just around its edge.
    for (int y = 0; y < piece.height(); ++y)
        for (int x = 0; x < piece.width(); ++x)
            if (piece.pixel(x, y) == key) piece.setPixel(x, y, qRgba(0, 0, 0, 0));
    return piece;
}

}  // namespace

// ---------------------------------------------------------------- TBitBtn

TBitBtn::TBitBtn(TComponent* AOwner) : TButton(AOwner), FGlyph(std::make_unique<TBitmap>()) {}
TBitBtn::~TBitBtn() = default;

String TBitBtn::KindCaption(TBitBtnKind Kind) {
    switch (Kind) {
        case bkOK: return QStringLiteral("ОК");
        case bkCancel: return QStringLiteral("Отмена");
        case bkHelp: return QStringLiteral("Справка");
        case bkYes: return QStringLiteral("Да");
        case bkNo: return QStringLiteral("Нет");
        case bkClose: return QStringLiteral("Закрыть");
        case bkAbort: return QStringLiteral("Прервать");
        case bkRetry: return QStringLiteral("Повтор");
        case bkIgnore: return QStringLiteral("Пропустить");
        case bkAll: return QStringLiteral("Все");
        default: return String();
    }
}

// Assigns the modal result directly, replacing whatever was set before, so a caller who wants
// another result sets it after the kind.
void TBitBtn::SetKind(TBitBtnKind v) {
    FKind = v;
    switch (v) {
        case bkOK: FModalResult = mrOk; SetDefault(true); break;
        case bkCancel: FModalResult = mrCancel; FCancel = true; break;
        case bkYes: FModalResult = mrYes; SetDefault(true); break;
        case bkNo: FModalResult = mrNo; FCancel = true; break;
        case bkAbort: FModalResult = mrAbort; break;
        case bkRetry: FModalResult = mrRetry; break;
        case bkIgnore: FModalResult = mrIgnore; break;
        case bkAll: FModalResult = mrAll; break;
        // Neither kind ends a modal form through a result: Click closes the form itself for
        // bkClose.
        case bkClose:
        case bkHelp:
        case bkCustom: FModalResult = mrNone; break;
    }
    // Only an empty caption is filled in, so a text set earlier survives a change of kind.
    if (v != bkCustom && FText.isEmpty()) SetCaption(KindCaption(v));
    UpdateGlyph();
}

void TBitBtn::SetGlyph(TBitmap* v) {
    FGlyph->Assign(v);
    // A glyph twice (or more) as wide as high holds that many pieces.
    if (!FGlyph->Empty() && FGlyph->Height() > 0 && FGlyph->Width() % FGlyph->Height() == 0)
        FNumGlyphs = std::clamp(FGlyph->Width() / FGlyph->Height(), 1, 4);
    // An own picture makes the button custom. FKind is written directly, so the modal result and
    // the Default or Cancel role of the former kind stay in force.
    if (FKind != bkCustom && v && !v->Empty()) FKind = bkCustom;
    UpdateGlyph();
}
// Since SetGlyph may derive the count anew, an explicit count has to be set after the glyph.
// Values outside the range are clamped: 0 becomes 1 and 9 becomes 4.
void TBitBtn::SetNumGlyphs(TNumGlyphs v) {
    FNumGlyphs = std::clamp(v, 1, 4);
    UpdateGlyph();
}
void TBitBtn::SetLayout(TButtonLayout v) {
    FLayout = v;
    UpdateGlyph();
}
void TBitBtn::SetSpacing(int v) {
    FSpacing = v;
    UpdateGlyph();
}

// The setters may run before there is a push button, when UpdateGlyph returns without effect. This
// call applies what they stored once the base class has made the handle.
void TBitBtn::CreateWindowHandle(const TCreateParams& Params) {
    TButton::CreateWindowHandle(Params);
    UpdateGlyph();
}

// Enabling or disabling switches between pieces 0 and 1 of an own glyph, so the icon is built
// again.
void TBitBtn::CMEnabledChanged(TMessage& Message) {
    TButton::CMEnabledChanged(Message);
    UpdateGlyph();
}

void TBitBtn::UpdateGlyph() {
    auto* b = qobject_cast<QPushButton*>(FHandle.data());
    if (!b) return;
    // An own glyph takes precedence over the drawing of the kind. A disabled button asks for piece
    // 1, and GlyphPiece answers piece 0 when there is just one.
    QImage img = !FGlyph->Empty() ? GlyphPiece(FGlyph.get(), FNumGlyphs, FEnabled ? 0 : 1) : KindGlyph(FKind);
    // KindGlyph returns a blank but non-null 16 by 16 image for bkCustom. Without the second test
    // that blank would be set as an icon and take up room beside the caption.
    if (img.isNull() || (FGlyph->Empty() && FKind == bkCustom)) {
        b->setIcon(QIcon());
        return;
    }
    b->setIcon(QIcon(QPixmap::fromImage(img)));
    b->setIconSize(img.size());
    // Qt places the icon before the text in reading direction, so a right-to-left direction moves
    // it to the right side.
    b->setLayoutDirection(FLayout == blGlyphRight ? Qt::RightToLeft : Qt::LeftToRight);
}

// With bkClose and a parent form, the form is closed and the inherited click does not run. Without
// a form the button clicks like an ordinary one.
void TBitBtn::Click() {
    if (FKind == bkClose) {
        if (TCustomForm* f = GetParentForm(this)) {
            f->Close();
            return;
        }
    }
    TButton::Click();
}

// ---------------------------------------------------------------- TSpeedButton

TSpeedButton::TSpeedButton(TComponent* AOwner) : TGraphicControl(AOwner), FGlyph(std::make_unique<TBitmap>()) {
    FControlStyle = {csCaptureMouse, csDoubleClicks};
    FWidth = 23;
    FHeight = 22;
    FParentFont = true;
    FColor = clBtnFace;
}
TSpeedButton::~TSpeedButton() = default;

void TSpeedButton::SetGlyph(TBitmap* v) {
    FGlyph->Assign(v);
    if (!FGlyph->Empty() && FGlyph->Height() > 0 && FGlyph->Width() % FGlyph->Height() == 0)
        FNumGlyphs = std::clamp(FGlyph->Width() / FGlyph->Height(), 1, 4);
    Invalidate();
}
void TSpeedButton::SetNumGlyphs(TNumGlyphs v) {
    FNumGlyphs = std::clamp(v, 1, 4);
    Invalidate();
}
void TSpeedButton::SetFlat(bool v) {
    FFlat = v;
    Invalidate();
}

void TSpeedButton::SetGroupIndex(int v) {
    if (v == FGroupIndex) return;
    FGroupIndex = v;
    UpdateExclusive();
}

// The setting belongs to the whole group: UpdateExclusive announces it, and each receiver copies
// it from the sender.
void TSpeedButton::SetAllowAllUp(bool v) {
    if (v == FAllowAllUp) return;
    FAllowAllUp = v;
    UpdateExclusive();
}

void TSpeedButton::SetDown(bool v) {
    // Without a group there is no lasting down position, so a request for it turns into up.
    if (FGroupIndex == 0) v = false;
    if (v == FDown) return;
    // The last button of a group does not go up unless AllowAllUp.
    if (FDown && !FAllowAllUp) return;
    // FDown must be set before UpdateExclusive, because the receivers read it from the sender to
    // decide whether they go up.
    FDown = v;
    FState = v ? bsExclusive : bsUp;
    if (!FEnabled) FState = bsDisabled;
    Invalidate();
    if (v) UpdateExclusive();
}

void TSpeedButton::UpdateExclusive() {
    // A group lives within one parent: the same index under another parent is a separate group,
    // and index 0 means no group.
    if (FGroupIndex == 0 || !FParent) return;
    // The other buttons of the group learn of this one (CM_BUTTONPRESSED).
    TMessage m(CM_BUTTONPRESSED, WPARAM(FGroupIndex), reinterpret_cast<LPARAM>(this));
    for (int i = 0; i < FParent->ControlCount(); ++i)
        if (TControl* c = FParent->Controls(i); c != this) c->Perform(m.Msg, m.WParam, m.LParam);
}

// Suppose A and B share group 1 and B is down. SetDown(true) on A sends the message, B finds both
// FDown flags set and goes up. When the sender is up, only AllowAllUp is taken over.
void TSpeedButton::CMButtonPressed(TMessage& Message) {
    auto* sender = reinterpret_cast<TSpeedButton*>(Message.LParam);
    if (int(Message.WParam) != FGroupIndex || !sender || sender == this) return;
    if (sender->FDown && FDown) {
        // Written directly, since SetDown would refuse to lift this button while AllowAllUp is
        // off.
        FDown = false;
        FState = FEnabled ? bsUp : bsDisabled;
        Invalidate();
    }
    FAllowAllUp = sender->FAllowAllUp;
}

void TSpeedButton::Dispatch(TMessage& Message) {
    if (Message.Msg == CM_BUTTONPRESSED) {
        CMButtonPressed(Message);
        return;
    }
    TGraphicControl::Dispatch(Message);
}

void TSpeedButton::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TGraphicControl::MouseDown(Button, Shift, X, Y);
    if (Button == mbLeft && FEnabled) {
        if (!FDown) {
            FState = bsDown;
            Invalidate();
        }
        // Set for a button that is already down too, so that MouseUp can still lift it or click
        // it.
        FDragging = true;
    }
}

void TSpeedButton::MouseMove(TShiftState Shift, int X, int Y) {
    TGraphicControl::MouseMove(Shift, X, Y);
    if (!FDragging) return;
    const bool inside = X >= 0 && X < ClientWidth() && Y >= 0 && Y <= ClientHeight();
    // A button with FDown set looks the same wherever the mouse is. Otherwise it shows bsDown
    // inside and bsUp outside, and repaints only when the state changes.
    TButtonState s = FDown ? bsExclusive : bsUp;
    if (inside) s = FDown ? bsExclusive : bsDown;
    if (s != FState) {
        FState = s;
        Invalidate();
    }
}

void TSpeedButton::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TGraphicControl::MouseUp(Button, Shift, X, Y);
    if (!FDragging) return;
    FDragging = false;
    const bool doClick = X >= 0 && X < ClientWidth() && Y >= 0 && Y <= ClientHeight();
    if (FGroupIndex == 0) {
        FState = FEnabled ? bsUp : bsDisabled;
        Invalidate();
    } else if (doClick) {
        // Asks for the opposite position; SetDown refuses to lift the button when AllowAllUp is
        // off, leaving FDown true.
        SetDown(!FDown);
        // A group's last button stays down (no AllowAllUp): its state too.
        if (FDown) FState = bsExclusive;
        Invalidate();
    } else {
        FState = FDown ? bsExclusive : bsUp;
        Invalidate();
    }
    // The click comes last, so its handlers see Down and State already settled.
    if (doClick) Click();
}

void TSpeedButton::Click() { TGraphicControl::Click(); }

void TSpeedButton::CMMouseEnter(TMessage& Message) {
    TGraphicControl::CMMouseEnter(Message);
    if (Message.LParam == 0 && !FMouseInControl && FEnabled) {
        FMouseInControl = true;
        // Paint looks at FMouseInControl only for flat buttons, so others need no repaint.
        if (FFlat) Invalidate();
    }
}

void TSpeedButton::CMMouseLeave(TMessage& Message) {
    TGraphicControl::CMMouseLeave(Message);
    if (Message.LParam == 0 && FMouseInControl) {
        FMouseInControl = false;
        if (FFlat) Invalidate();
    }
}

void TSpeedButton::CMEnabledChanged(TMessage& Message) {
    // FDown is kept while the button is disabled, so a group button that was down returns to
    // bsExclusive when enabled again.
    FState = FEnabled ? (FDown ? bsExclusive : bsUp) : bsDisabled;
    if (!FEnabled) FMouseInControl = false;
    TGraphicControl::CMEnabledChanged(Message);
}

int TSpeedButton::GlyphIndex() const {
    // Pieces: up, disabled, down (pressed), exclusive (stays down).
    int i = 0;
    switch (FState) {
        case bsUp: i = 0; break;
        case bsDisabled: i = 1; break;
        case bsDown: i = 2; break;
        case bsExclusive: i = 3; break;
    }
    // With 3 pieces the exclusive state borrows the pressed one, index 2. With 1 or 2 pieces both
    // down states show piece 0.
    if (i >= FNumGlyphs) i = (i == 3 && FNumGlyphs >= 3) ? 2 : 0;
    return i;
}

void TSpeedButton::Paint() {
    TCanvas* c = Canvas();
    TRect r = ClientRect();
    const bool pressed = FState == bsDown || FState == bsExclusive;
    if (!FFlat) {
        c->Brush()->SetColor(clBtnFace);
        c->Brush()->SetStyle(bsSolid);
        c->FillRect(r);
        UINT st = DFCS_BUTTONPUSH | DFCS_ADJUSTRECT;
        if (pressed) st |= DFCS_PUSHED;
        DrawFrameControl(c, r, DFC_BUTTON, st);
    } else {
        if (!FTransparent || FState == bsExclusive) {
            // A flat button held down shows a dithered face, as in the classic look.
            c->Brush()->SetColor(FState == bsExclusive ? clBtnHighlight : clBtnFace);
            c->Brush()->SetStyle(bsSolid);
            c->FillRect(r);
        }
        if (pressed || (FMouseInControl && FState != bsDisabled)) {
            TRect e = r;
            DrawEdge(c, e, pressed ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);
        }
        r.Inflate(-1, -1);
    }
    // Glyph and caption, moved by a pixel while down.
    const int shift = pressed ? 1 : 0;
    const QImage img = GlyphPiece(FGlyph.get(), FNumGlyphs, GlyphIndex());
    c->Font()->Assign(FFont.get());
    const String text = GetText();
    const int tw = text.isEmpty() ? 0 : c->TextWidth(text);
    // Measured on a fixed sample with a tall letter and a descender, so the baseline does not
    // depend on the caption's own letters.
    const int th = c->TextHeight(QStringLiteral("Wg"));
    const int gw = img.isNull() ? 0 : img.width(), gh = img.isNull() ? 0 : img.height();
    const int spacing = (gw > 0 && tw > 0) ? FSpacing : 0;
    const int total = gw + spacing + tw;
    // A negative margin centres glyph and text as one block. With a 16 pixel glyph, spacing 4 and
    // a 30 pixel text, total is 50; in a width of 80 the glyph starts at 15 and the text at 35.
    int x = FMargin >= 0 ? r.Left + FMargin : r.Left + (r.Width() - total) / 2;
    if (!img.isNull()) {
        TBitmap piece;
        piece.FromQImage(img);
        piece.SetTransparent(true);
        c->Draw(x + shift, r.Top + (r.Height() - gh) / 2 + shift, &piece);
        x += gw + spacing;
    }
    if (!text.isEmpty()) {
        // A clear brush keeps the text background unpainted; otherwise the second TextOut of a
        // disabled caption would cover the first.
        c->Brush()->SetStyle(bsClear);
        const int y = r.Top + (r.Height() - th) / 2 + shift;
        // A disabled caption looks engraved: a light copy one pixel right and down goes first,
        // then the shadow-coloured text over it.
        if (FState == bsDisabled) {
            c->Font()->SetColor(clBtnHighlight);
            c->TextOut(x + shift + 1, y + 1, text);
            c->Font()->SetColor(clBtnShadow);
        }
        c->TextOut(x + shift, y, text);
    }
}
