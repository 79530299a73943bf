// Theme services drawn with Qt's Fusion style and a palette made of our
// classic colours, so themed pictures are also the same everywhere.

#include "platform/gfx/Themes.h"
#include "platform/gfx/ThemeColors.h"
#include "platform/gfx/CanvasPrivate.h"
#include "platform/gfx/Gdi.h"

#include <QImage>
#include <QPainter>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleOption>

namespace {

// Setting a role without a group fills the active, inactive and disabled groups alike. The three
// Disabled lines must therefore stay last, or the general colours would overwrite the grey text.
QPalette ClassicPalette() {
    QPalette pal;
    pal.setColor(QPalette::Window, ColorToQColor(clBtnFace));
    pal.setColor(QPalette::WindowText, ColorToQColor(clWindowText));
    pal.setColor(QPalette::Base, ColorToQColor(clWindow));
    pal.setColor(QPalette::Text, ColorToQColor(clWindowText));
    pal.setColor(QPalette::Button, ColorToQColor(clBtnFace));
    pal.setColor(QPalette::ButtonText, ColorToQColor(clBtnText));
    pal.setColor(QPalette::Light, ColorToQColor(clBtnHighlight));
    pal.setColor(QPalette::Midlight, ColorToQColor(cl3DLight));
    pal.setColor(QPalette::Mid, ColorToQColor(clBtnShadow));
    pal.setColor(QPalette::Dark, ColorToQColor(clBtnShadow));
    pal.setColor(QPalette::Shadow, ColorToQColor(cl3DDkShadow));
    pal.setColor(QPalette::Highlight, ColorToQColor(clHighlight));
    pal.setColor(QPalette::HighlightedText, ColorToQColor(clHighlightText));
    pal.setColor(QPalette::Disabled, QPalette::WindowText, ColorToQColor(clGrayText));
    pal.setColor(QPalette::Disabled, QPalette::Text, ColorToQColor(clGrayText));
    pal.setColor(QPalette::Disabled, QPalette::ButtonText, ColorToQColor(clGrayText));
    return pal;
}

// State of a four-state group (normal, hot, pressed, disabled) from the
// offset of the detail inside its group.
QStyle::State FourState(int offset) {
    // Qt has no disabled flag: an option counts as disabled when State_Enabled is missing. Hence
    // offset 3 assigns the state instead of adding to it, while the others build on State_Enabled.
    // Offset 0 and values outside the group end in the default, a raised enabled element.
    QStyle::State s = QStyle::State_Enabled;
    switch (offset) {
    case 1: s |= QStyle::State_MouseOver | QStyle::State_Raised; break;
    case 2: s |= QStyle::State_Sunken; break;
    case 3: s = QStyle::State_None; break;
    default: s |= QStyle::State_Raised; break;
    }
    return s;
}

}  // namespace

TCustomStyleServices::TCustomStyleServices() = default;

TCustomStyleServices::~TCustomStyleServices() { delete FStyle; }

// The style is made on first use, so callers must check for null. A failed creation is not
// remembered and the next call tries again.
QStyle* TCustomStyleServices::Style() const {
    if (!FStyle) FStyle = QStyleFactory::create(QStringLiteral("Fusion"));
    return FStyle;
}

// The element picks the case, and the distance of the part from the first member of its group
// gives the state. This ties the arithmetic to the order of the enumerations in Themes.h: a value
// inserted in a group shifts the states after it.
bool TCustomStyleServices::DrawElement(HDC DC, const TThemedElementDetails& D, const TRect& R, const TRect* ClipRect) {
    if (!DC || R.IsEmpty()) return false;
    QStyle* st = Style();
    if (!st) return false;
    QPainter* p = DC->Painter();
    // The painter belongs to the DC, so its state is put back at the end. A case that cannot draw
    // clears ok and breaks; a return from inside the switch would skip restore().
    p->save();
    // With a clip already set, ClipRect can only narrow it. ReplaceClip is for a painter that has
    // none, where there is nothing to intersect with.
    if (ClipRect) p->setClipRect(ToQRect(*ClipRect), p->hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
    QStyleOption opt;
    opt.rect = ToQRect(R);
    opt.palette = ClassicPalette();
    bool ok = true;
    switch (D.Element) {
    case teButton:
        if (D.Part >= tbPushButtonNormal && D.Part <= tbPushButtonDefaulted) {
            QStyleOptionButton b;
            static_cast<QStyleOption&>(b) = opt;
            // The defaulted part lies one past disabled, at offset 4, so it is mapped to the
            // normal state by hand.
            b.state = FourState(D.Part == tbPushButtonDefaulted ? 0 : D.Part - tbPushButtonNormal);
            if (D.Part == tbPushButtonDefaulted) b.features |= QStyleOptionButton::DefaultButton;
            st->drawControl(QStyle::CE_PushButtonBevel, &b, p);
        } else if (D.Part >= tbRadioButtonUncheckedNormal && D.Part <= tbRadioButtonCheckedDisabled) {
            // Two groups of four lie one after the other: the remainder gives the state and the
            // upper half means checked. For tbRadioButtonCheckedPressed k is 6, so 6 % 4 = 2 gives
            // sunken and 6 >= 4 gives State_On.
            const int k = D.Part - tbRadioButtonUncheckedNormal;
            QStyleOptionButton b;
            static_cast<QStyleOption&>(b) = opt;
            b.state = FourState(k % 4) | (k >= 4 ? QStyle::State_On : QStyle::State_Off);
            st->drawPrimitive(QStyle::PE_IndicatorRadioButton, &b, p);
        } else if (D.Part >= tbCheckBoxUncheckedNormal && D.Part <= tbCheckBoxMixedDisabled) {
            // As with the radio buttons, but with a third group for the mixed mark. For
            // tbCheckBoxMixedHot k is 9: 9 % 4 = 1 gives hot, and 9 >= 8 gives State_NoChange,
            // which has to be tested before the checked group.
            const int k = D.Part - tbCheckBoxUncheckedNormal;
            QStyleOptionButton b;
            static_cast<QStyleOption&>(b) = opt;
            b.state = FourState(k % 4) |
                      (k >= 8 ? QStyle::State_NoChange : k >= 4 ? QStyle::State_On : QStyle::State_Off);
            st->drawPrimitive(QStyle::PE_IndicatorCheckBox, &b, p);
        } else if (D.Part == tbGroupBoxNormal || D.Part == tbGroupBoxDisabled) {
            QStyleOptionFrame f;
            static_cast<QStyleOption&>(f) = opt;
            f.state = D.Part == tbGroupBoxNormal ? QStyle::State_Enabled : QStyle::State_None;
            f.lineWidth = 1;
            st->drawPrimitive(QStyle::PE_FrameGroupBox, &f, p);
        } else {
            ok = false;
        }
        break;
    case teComboBox: {
        // Only the drop-down button is drawn here; the two general values before it are turned
        // down.
        if (D.Part < tcDropDownButtonNormal) { ok = false; break; }
        opt.state = FourState(D.Part - tcDropDownButtonNormal);
        st->drawPrimitive(QStyle::PE_PanelButtonCommand, &opt, p);
        st->drawPrimitive(QStyle::PE_IndicatorArrowDown, &opt, p);
        break;
    }
    case teSpin: {
        if (D.Part < tsUpNormal) { ok = false; break; }
        const int k = D.Part - tsUpNormal;
        opt.state = FourState(k % 4);
        st->drawPrimitive(QStyle::PE_PanelButtonBevel, &opt, p);
        // The order follows the groups of TThemedSpin, where the horizontal up button points right
        // and the horizontal down button left. For tsDownHorzHot k is 13: 13 / 4 = 3 picks the
        // left arrow and 13 % 4 = 1 the hot state.
        static const QStyle::PrimitiveElement arrows[] = {QStyle::PE_IndicatorArrowUp, QStyle::PE_IndicatorArrowDown,
                                                          QStyle::PE_IndicatorArrowRight, QStyle::PE_IndicatorArrowLeft};
        st->drawPrimitive(arrows[std::min(k / 4, 3)], &opt, p);
        break;
    }
    case teScrollBar: {
        // The upper bound shuts out the size boxes and keeps k / 4 within the four arrows below.
        if (D.Part < tsArrowBtnUpNormal || D.Part > tsArrowBtnRightDisabled) { ok = false; break; }
        const int k = D.Part - tsArrowBtnUpNormal;
        opt.state = FourState(k % 4);
        st->drawPrimitive(QStyle::PE_PanelButtonBevel, &opt, p);
        // Left comes before right here, unlike in the spin table, because TThemedScrollBar lists
        // its groups that way.
        static const QStyle::PrimitiveElement arrows[] = {QStyle::PE_IndicatorArrowUp, QStyle::PE_IndicatorArrowDown,
                                                          QStyle::PE_IndicatorArrowLeft, QStyle::PE_IndicatorArrowRight};
        st->drawPrimitive(arrows[k / 4], &opt, p);
        break;
    }
    case teToolBar: {
        if (D.Part < ttbButtonNormal || D.Part > ttbSplitButtonCheckedHot) { ok = false; break; }
        // Plain, drop-down and split buttons are three groups of six that share one look.
        // ttbSplitButtonChecked is 16 past the start, and 16 % 6 = 4 makes it checked.
        const int k = (D.Part - ttbButtonNormal) % 6;
        // Offsets 4 and 5, checked and checked hot, get the same state.
        opt.state = k < 4 ? FourState(k) : (QStyle::State_Enabled | QStyle::State_On | QStyle::State_Sunken);
        if (k == 0) break;  // a normal tool button shows no frame
        st->drawPrimitive(QStyle::PE_PanelButtonTool, &opt, p);
        break;
    }
    case teTreeview: {
        if (D.Part != ttGlyphClosed && D.Part != ttGlyphOpened) { ok = false; break; }
        // State_Children makes the branch indicator show its expand mark; State_Open, added below,
        // turns it to the opened form.
        opt.state = QStyle::State_Enabled | QStyle::State_Children | QStyle::State_Item;
        if (D.Part == ttGlyphOpened) opt.state |= QStyle::State_Open;
        st->drawPrimitive(QStyle::PE_IndicatorBranch, &opt, p);
        break;
    }
    case teHeader:
    case teGrid: {
        // Header items and fixed grid cells share the header section drawing. The remaining grid
        // cells are a plain fill and do not go through the style.
        const bool fixed = D.Element == teHeader ||
                           (D.Part >= tgFixedCellNormal && D.Part <= tgFixedCellPressed) ||
                           (D.Part >= tgClassicFixedCellNormal && D.Part <= tgClassicFixedCellPressed) ||
                           (D.Part >= tgGradientFixedCellNormal);
        if (!fixed) {
            const bool selected = D.Part == tgCellSelected || D.Part == tgClassicCellSelected ||
                                  D.Part == tgGradientCellSelected;
            p->fillRect(opt.rect, ColorToQColor(selected ? clHighlight : clWindow));
            break;
        }
        QStyleOptionHeader h;
        static_cast<QStyleOption&>(h) = opt;
        int k = 0;
        if (D.Element == teHeader) k = D.Part - thHeaderItemNormal;
        else if (D.Part <= tgFixedCellPressed) k = D.Part - tgFixedCellNormal;
        else if (D.Part <= tgClassicFixedCellPressed) k = D.Part - tgClassicFixedCellNormal;
        else k = D.Part - tgGradientFixedCellNormal;
        // The clamp keeps k off offset 3, which FourState would read as disabled.
        h.state = FourState(std::clamp(k, 0, 2)) | QStyle::State_Horizontal;
        st->drawControl(QStyle::CE_HeaderSection, &h, p);
        break;
    }
    case teEdit: {
        QStyleOptionFrame f;
        static_cast<QStyleOption&>(f) = opt;
        f.lineWidth = 1;
        f.state = D.Part == teEditTextDisabled ? QStyle::State_None : QStyle::State_Enabled;
        if (D.Part == teEditTextFocused) f.state |= QStyle::State_HasFocus;
        st->drawPrimitive(QStyle::PE_PanelLineEdit, &f, p);
        break;
    }
    default:
        ok = false;
        break;
    }
    p->restore();
    return ok;
}

// R is a copy, so a rectangle changed by the call below does not reach the caller. The answer is
// true whenever there is a DC.
bool TCustomStyleServices::DrawText(HDC DC, const TThemedElementDetails& D, const String& S, TRect R, unsigned Flags,
                                    unsigned) {
    if (!DC) return false;
    const TColor saved = DC->Font()->Color();
    const bool disabled = (D.Element == teButton && (D.Part == tbPushButtonDisabled || D.Part == tbGroupBoxDisabled ||
                                                     D.Part == tbCheckBoxUncheckedDisabled)) ||
                          (D.Element == teEdit && D.Part == teEditTextDisabled);
    if (disabled) DC->Font()->SetColor(clGrayText);
    // Font and brush are the DC's own and outlive this call, so the brush style and the text
    // colour are both saved and put back.
    const TBrushStyle bs = DC->Brush()->Style();
    DC->Brush()->SetStyle(bsClear);
    ::DrawText(DC, S, R, Flags);
    DC->Brush()->SetStyle(bs);
    DC->Font()->SetColor(saved);
    return true;
}

bool TCustomStyleServices::DrawEdge(HDC DC, const TThemedElementDetails&, TRect& R, unsigned Edge, unsigned Flags) {
    return ::DrawEdge(DC, R, Edge, Flags);
}

// The inset depends on the element alone, not on its part. A push button of 100 by 25 loses 2 on
// each side and leaves 96 by 21; an edit loses 1, and an element not named here keeps its whole
// rectangle.
TRect TCustomStyleServices::ContentRect(HDC, const TThemedElementDetails& D, const TRect& B) const {
    TRect r = B;
    const int inset = (D.Element == teButton || D.Element == teComboBox || D.Element == teToolBar ||
                       D.Element == teSpin || D.Element == teScrollBar || D.Element == teHeader)
                          ? 2 : (D.Element == teEdit ? 1 : 0);
    r.Inflate(-inset, -inset);
    return r;
}

bool TCustomStyleServices::GetElementContentRect(HDC DC, const TThemedElementDetails& D, const TRect& B,
                                                 TRect& C) const {
    C = ContentRect(DC, D, B);
    return true;
}

bool TCustomStyleServices::GetElementSize(HDC, const TThemedElementDetails& D, TSize& Size) const {
    // One range test covers radio buttons and check boxes, as their values adjoin in
    // TThemedButton. The size is fixed and does not follow the DC's resolution.
    if (D.Element == teButton && D.Part >= tbRadioButtonUncheckedNormal && D.Part <= tbCheckBoxMixedDisabled) {
        Size = TSize(13, 13);
        return true;
    }
    if (D.Element == teTreeview && (D.Part == ttGlyphClosed || D.Part == ttGlyphOpened)) {
        Size = TSize(9, 9);
        return true;
    }
    Size = TSize(0, 0);
    return false;
}

bool TCustomStyleServices::HasTransparentParts(const TThemedElementDetails& D) const {
    return D.Element == teButton || D.Element == teTreeview || D.Element == teToolBar;
}

// One object serves the whole program, so the switch set through it holds for every caller. It
// stays owned here and must not be deleted.
TCustomStyleServices* StyleServices() {
    static TCustomStyleServices services;
    return &services;
}

TCustomStyleServices* ThemeServices() { return StyleServices(); }

// The header's edge is the line the style draws under the section: a
// section is drawn once per state and that pixel is read back.
bool GetThemeColor(const TThemedElementDetails& Details, int PropId, TColor& Color) {
    // On a false answer Color is left as the caller had it.
    if (Details.Element != teHeader || PropId != TMT_EDGEFILLCOLOR) return false;
    QStyle* st = ThemeServices()->Style();
    if (!st) return false;
    const int k = std::clamp(Details.Part - thHeaderItemNormal, 0, 2);
    // One colour for each state, with clNone marking a state not sampled yet. A sampled colour is
    // kept until the program ends.
    static TColor cache[3] = {clNone, clNone, clNone};
    if (cache[k] == clNone) {
        QImage img(24, 24, QImage::Format_RGB32);
        // A new QImage has undefined contents, so it is filled before the style paints on it.
        img.fill(Qt::white);
        {
            // The inner block ends the painter before the image is read.
            QPainter p(&img);
            QStyleOptionHeader h;
            h.rect = QRect(0, 0, img.width(), img.height());
            h.palette = ClassicPalette();
            h.state = FourState(k) | QStyle::State_Horizontal;
            st->drawControl(QStyle::CE_HeaderSection, &h, &p);
        }
        // This is pixel (12, 23): the bottom row, halfway along to keep clear of the section's
        // side edges.
        const QRgb px = img.pixel(img.width() / 2, img.height() - 1);
        // TColor holds red in its low byte, where QRgb holds blue, so the channels are packed
        // anew: red C0, green A0, blue 80 becomes 0x80A0C0.
        cache[k] = TColor(qRed(px) | (qGreen(px) << 8) | (qBlue(px) << 16));
    }
    Color = cache[k];
    return true;
}
