#pragma once
// Theme (visual style) services. One switch: off by default, so the classic
// painting paths run and pictures are exact. When on, elements are drawn with
// Qt's "Fusion" style primitives (the same on every machine). Custom style
// colours are never active: GetStyleColor/GetStyleFontColor answer clNone and
// GetSystemColor passes the colour through.

#include "platform/gfx/Graphics.h"

class QStyle;

enum TThemedElement {
    teButton, teClock, teComboBox, teEdit, teExplorerBar, teHeader, teListView, teMenu, tePage, teProgress,
    teRebar, teScrollBar, teSpin, teStartPanel, teStatus, teTab, teTaskBand, teTaskBar, teToolBar, teToolTip,
    teTrackBar, teTrayNotify, teTreeview, teWindow, teGrid
};

enum TThemedButton {
    tbButtonDontCare, tbButtonRoot,
    tbPushButtonNormal, tbPushButtonHot, tbPushButtonPressed, tbPushButtonDisabled, tbPushButtonDefaulted,
    tbRadioButtonUncheckedNormal, tbRadioButtonUncheckedHot, tbRadioButtonUncheckedPressed, tbRadioButtonUncheckedDisabled,
    tbRadioButtonCheckedNormal, tbRadioButtonCheckedHot, tbRadioButtonCheckedPressed, tbRadioButtonCheckedDisabled,
    tbCheckBoxUncheckedNormal, tbCheckBoxUncheckedHot, tbCheckBoxUncheckedPressed, tbCheckBoxUncheckedDisabled,
    tbCheckBoxCheckedNormal, tbCheckBoxCheckedHot, tbCheckBoxCheckedPressed, tbCheckBoxCheckedDisabled,
    tbCheckBoxMixedNormal, tbCheckBoxMixedHot, tbCheckBoxMixedPressed, tbCheckBoxMixedDisabled,
    tbGroupBoxNormal, tbGroupBoxDisabled,
    tbUserButton
};

enum TThemedComboBox {
    tcComboBoxDontCare, tcComboBoxRoot,
    tcDropDownButtonNormal, tcDropDownButtonHot, tcDropDownButtonPressed, tcDropDownButtonDisabled
};

enum TThemedHeader {
    thHeaderDontCare, thHeaderRoot,
    thHeaderItemNormal, thHeaderItemHot, thHeaderItemPressed,
    thHeaderSortArrowSortedUp, thHeaderSortArrowSortedDown
};

enum TThemedScrollBar {
    tsScrollBarDontCare, tsScrollBarRoot,
    tsArrowBtnUpNormal, tsArrowBtnUpHot, tsArrowBtnUpPressed, tsArrowBtnUpDisabled,
    tsArrowBtnDownNormal, tsArrowBtnDownHot, tsArrowBtnDownPressed, tsArrowBtnDownDisabled,
    tsArrowBtnLeftNormal, tsArrowBtnLeftHot, tsArrowBtnLeftPressed, tsArrowBtnLeftDisabled,
    tsArrowBtnRightNormal, tsArrowBtnRightHot, tsArrowBtnRightPressed, tsArrowBtnRightDisabled,
    tsSizeBoxRightAlign, tsSizeBoxLeftAlign
};

enum TThemedSpin {
    tsSpinDontCare, tsSpinRoot,
    tsUpNormal, tsUpHot, tsUpPressed, tsUpDisabled,
    tsDownNormal, tsDownHot, tsDownPressed, tsDownDisabled,
    tsUpHorzNormal, tsUpHorzHot, tsUpHorzPressed, tsUpHorzDisabled,
    tsDownHorzNormal, tsDownHorzHot, tsDownHorzPressed, tsDownHorzDisabled
};

enum TThemedToolBar {
    ttbToolBarDontCare, ttbToolBarRoot,
    ttbButtonNormal, ttbButtonHot, ttbButtonPressed, ttbButtonDisabled, ttbButtonChecked, ttbButtonCheckedHot,
    ttbDropDownButtonNormal, ttbDropDownButtonHot, ttbDropDownButtonPressed, ttbDropDownButtonDisabled,
    ttbDropDownButtonChecked, ttbDropDownButtonCheckedHot,
    ttbSplitButtonNormal, ttbSplitButtonHot, ttbSplitButtonPressed, ttbSplitButtonDisabled,
    ttbSplitButtonChecked, ttbSplitButtonCheckedHot,
    ttbSeparatorNormal, ttbSeparatorVertNormal
};

enum TThemedTreeview {
    ttTreeviewDontCare, ttTreeviewRoot,
    ttItemNormal, ttItemHot, ttItemSelected, ttItemDisabled, ttItemSelectedNotFocus,
    ttGlyphClosed, ttGlyphOpened, ttBranch
};

enum TThemedGrid {
    tgCellNormal, tgCellSelected, tgCellRowSelectedLeft, tgCellRowSelectedCenter, tgCellRowSelectedRight,
    tgFixedCellNormal, tgFixedCellHot, tgFixedCellPressed,
    tgClassicCellNormal, tgClassicCellSelected, tgClassicCellRowSelectedLeft, tgClassicCellRowSelectedCenter,
    tgClassicCellRowSelectedRight, tgClassicFixedCellNormal, tgClassicFixedCellHot, tgClassicFixedCellPressed,
    tgGradientCellNormal, tgGradientCellSelected, tgGradientFixedCellNormal, tgGradientFixedCellHot,
    tgGradientFixedCellPressed
};

enum TThemedEdit {
    teEditDontCare, teEditRoot,
    teEditTextNormal, teEditTextHot, teEditTextSelected, teEditTextDisabled, teEditTextFocused, teEditTextReadOnly
};

struct TThemedElementDetails {
    TThemedElement Element = teButton;
    int Part = 0;   // the element's enumeration value
    int State = 0;  // 0 unless the element has separate states
};

enum TStyleColor {
    scBorder, scButtonDisabled, scButtonFocused, scButtonHot, scButtonNormal, scButtonPressed,
    scCategoryButtons, scCategoryButtonsGradientBase, scCategoryButtonsGradientEnd, scCategoryPanelGroup,
    scComboBox, scComboBoxDisabled, scEdit, scEditDisabled, scGrid, scGenericBackground,
    scGenericGradientBase, scGenericGradientEnd, scHintGradientBase, scHintGradientEnd, scListBox,
    scListBoxDisabled, scListView, scPanel, scPanelDisabled, scSplitter, scToolBarGradientBase,
    scToolBarGradientEnd, scTreeView, scWindow
};
enum TStyleFont {
    sfButtonTextDisabled, sfButtonTextFocused, sfButtonTextHot, sfButtonTextNormal, sfButtonTextPressed,
    sfEditBoxTextDisabled, sfEditBoxTextNormal, sfGridItemFixedHot, sfGridItemFixedNormal,
    sfGridItemFixedPressed, sfGridItemNormal, sfGridItemSelected, sfListItemTextNormal, sfWindowTextNormal
};

class TCustomStyleServices {
public:
    TCustomStyleServices();
    ~TCustomStyleServices();

    // The one switch. Changing it does not repaint anything by itself; the
    // windows are told by the ui layer (CM_THEMECHANGED).
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool v) { FEnabled = v; }
    bool Available() const { return true; }
    bool ThemesEnabled() const { return FEnabled; }
    bool ThemesAvailable() const { return true; }
    // Always the platform's own style: custom styles never apply.
    bool IsSystemStyle() const { return true; }

    TThemedElementDetails GetElementDetails(TThemedButton Detail) const { return {teButton, Detail, 0}; }
    TThemedElementDetails GetElementDetails(TThemedComboBox Detail) const { return {teComboBox, Detail, 0}; }
    TThemedElementDetails GetElementDetails(TThemedHeader Detail) const { return {teHeader, Detail, 0}; }
    TThemedElementDetails GetElementDetails(TThemedScrollBar Detail) const { return {teScrollBar, Detail, 0}; }
    TThemedElementDetails GetElementDetails(TThemedSpin Detail) const { return {teSpin, Detail, 0}; }
    TThemedElementDetails GetElementDetails(TThemedToolBar Detail) const { return {teToolBar, Detail, 0}; }
    TThemedElementDetails GetElementDetails(TThemedTreeview Detail) const { return {teTreeview, Detail, 0}; }
    TThemedElementDetails GetElementDetails(TThemedGrid Detail) const { return {teGrid, Detail, 0}; }
    TThemedElementDetails GetElementDetails(TThemedEdit Detail) const { return {teEdit, Detail, 0}; }

    // Draws the element in R (clipped to ClipRect when given). Works whether
    // or not Enabled() is set (callers ask Enabled() first, as the original
    // painters do). Answers false for an element it cannot draw.
    bool DrawElement(HDC DC, const TThemedElementDetails& Details, const TRect& R, const TRect* ClipRect = nullptr);
    // Text in the element's text colour through DrawText.
    bool DrawText(HDC DC, const TThemedElementDetails& Details, const String& S, TRect R, unsigned Flags,
                  unsigned Flags2 = 0);
    bool DrawEdge(HDC DC, const TThemedElementDetails& Details, TRect& R, unsigned Edge, unsigned Flags);
    // The inside of the element's border.
    TRect ContentRect(HDC DC, const TThemedElementDetails& Details, const TRect& BoundingRect) const;
    bool GetElementContentRect(HDC DC, const TThemedElementDetails& Details, const TRect& BoundingRect,
                               TRect& ContentRect) const;
    // The natural size of the element (check box: 13x13 at 96 dpi).
    bool GetElementSize(HDC DC, const TThemedElementDetails& Details, TSize& Size) const;
    bool HasTransparentParts(const TThemedElementDetails& Details) const;
    // No parent background to draw in this layer: answers false.
    bool DrawParentBackground(void* Window, HDC Target, const TThemedElementDetails* Details, bool OnlyIfTransparent,
                              const TRect* Bounds = nullptr) { return false; }

    TColor GetSystemColor(TColor Color) const { return Color; }
    TColor GetStyleColor(TStyleColor Color) const { return clNone; }
    TColor GetStyleFontColor(TStyleFont Font) const { return clNone; }
    // The fill, text, border or edge-fill colour of an element of a custom
    // style: none (false) in this layer.
    enum TElementColor { ecFillColor, ecTextColor, ecBorderColor, ecEdgeFillColor };
    bool GetElementColor(const TThemedElementDetails& Details, TElementColor Kind, TColor& Color) const {
        return false;
    }

    // The Qt style used for themed drawing (owned by the services).
    QStyle* Style() const;

    // No-ops: the layer keeps no theme data to refresh.
    void UpdateThemes() {}
    void ApplyThemeChange() {}

private:
    bool FEnabled = false;
    mutable QStyle* FStyle = nullptr;  // created on first use, deleted with the services
};

using TThemeServices = TCustomStyleServices;

TCustomStyleServices* StyleServices();
TCustomStyleServices* ThemeServices();
