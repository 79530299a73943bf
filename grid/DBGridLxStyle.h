#pragma once
// The drawing style every data grid shares: the colours of selected,
// current and hot-tracked cells (a selection shown lightened, grey while the
// grid is not focused), the colours and backgrounds under a custom visual
// style, the theme element of title fills, and the watch on the display's
// colour depth. Grids register with a style for its change notices.

#include "grid/DBGridLx.h"

#include "controls/ToolCtrlsLx.h"
#include "platform/gfx/Themes.h"

enum TGridThemeTitleFillElementLx { gtfeHeaderItemLx, gtfeSplitButtonLx };

// Per channel of AColor c and GlassColor g, in floating point: m = c + (g -
// c) / 2; v = m + (225 - m) x 0.6; with Ungray v = v - (122 - v) / 4; to the
// nearest integer (ties to even), within 0..255.
TColor LightenColor(TColor AColor, TColor GlassColor, bool Ungray);

// The display shows true colour: the lightened and blended colours are
// used only then. The flag is re-read by CheckDisplayColors.
bool GridDisplayTrueColor();

class TDBGridLxStyle : public TPersistent {
public:
    TDBGridLxStyle();
    ~TDBGridLxStyle() override;

    // The colours of a data cell that is selected, current or hot-tracked
    // (ACol, ARow grid coordinates; DataCol the visible column, DataRow the
    // data row); True when the cell counts as highlighted.
    virtual bool HighlightDataCellColor(TCustomDBGridLx* Grid, int ACol, TFont* Font, TColor& AColor,
                                        bool InMultiSelection, TGridDrawState State, int DataRow, int DataCol,
                                        int ARow);
    // The colours of a highlighted title, filter, indicator or footer cell.
    // CellKind: low byte the horizontal part, high byte the vertical part of
    // the cell.
    virtual bool HighlightNoDataCellColor(TCustomDBGridLx* Grid, TFont* Font, TColor& AColor, bool Highlight,
                                          int CellKind);
    virtual void StyleWndProc(TMessage& Message);
    // Re-reads the display's colour depth; the button faces are painted anew.
    virtual void CheckDisplayColors();
    virtual void DrawCustomStyleCellBackground(TCustomDBGridLx* Grid, TCanvas* Canvas, const TRect& ARect,
                                               bool IsDown, TGridDrawState State, TColor Color, TRect FillRect);

    // Every registered grid lays itself out again.
    void Changed();
    void AddChangeNotification(TCustomDBGridLx* Grid);
    void RemoveChangeNotification(TCustomDBGridLx* Grid);
    bool GridInChangeNotification(TCustomDBGridLx* Grid) const;

    TColor GetColumnColor(TColumnLx* Column);
    TColor GetColumnFontColor(TColumnLx* Column, TGridDrawState State);
    TThemedElementDetails GetThemeTitleFillElement(bool IsDown, bool IsSelected) const;
    void GetThemeTitleFillRect(TRect& FillRect) const;
    bool IsCustomStyleActive() const;
    TColor LightenColor(TColor AColor, TColor GlassColor, bool Ungray) const {
        return ::LightenColor(AColor, GlassColor, Ungray);
    }

    bool LuminateSelection() const { return FLuminateSelection; }
    void SetLuminateSelection(bool v);
    bool IsDrawFocusRect() const { return FIsDrawFocusRect; }
    void SetIsDrawFocusRect(bool v) { FIsDrawFocusRect = v; }
    TEditButtonStyleLx InTitleFitlerButtonStyle() const { return FInTitleFitlerButtonStyle; }
    void SetInTitleFitlerButtonStyle(TEditButtonStyleLx v) { FInTitleFitlerButtonStyle = v; }
    TGridThemeTitleFillElementLx ThemeTitleFillElement() const { return FThemeTitleFillElement; }
    void SetThemeTitleFillElement(TGridThemeTitleFillElementLx v) { FThemeTitleFillElement = v; }
    // The hidden window that hears of system colour changes.
    HWND WindowHandle() const { return FWindowHandle; }

protected:
    // The fill and text colours of a selected cell.
    void ThemeSelectionColors(TColor& Fill, TColor& Text) const;

private:
    std::vector<TCustomDBGridLx*> FGrids;
    bool FLuminateSelection = true;
    HWND FWindowHandle = nullptr;
    bool FIsDrawFocusRect = true;
    TEditButtonStyleLx FInTitleFitlerButtonStyle = ebsDropDownLx;
    TGridThemeTitleFillElementLx FThemeTitleFillElement = gtfeHeaderItemLx;
};

// The style every grid takes when it is made (made by the grid unit's
// start-up; nullptr after its shut-down).
TDBGridLxStyle* GridDefaultStyle();

// Routines the grids share.
// Mirrors the canvas horizontally within Width for right-to-left painting,
// or restores the plain mapping.
void SetCanvasRightToLeftMapping(TCanvas* Canvas, bool RightToLeft, int Width, int Height);
// Reports a misuse of a grid.
[[noreturn]] void RaiseGridOperationError(const String& Message);
// The hourglass for nested long operations: the first push shows it, the
// pop that balances it brings the remembered cursor back; a pop without a
// push does nothing.
void PushWaitCursor();
void PopWaitCursor();
// Takes one waiting message of that id out of the window's queue; a quit
// request is never taken away.
void DiscardPendingMessage(HWND Window, UINT MessageId);
inline TRect MakeRect(int Left, int Top, int Right, int Bottom) { return TRect(Left, Top, Right, Bottom); }
inline int MaxInt2(int A, int B) { return A > B ? A : B; }
inline int MinInt2(int A, int B) { return A < B ? A : B; }
inline int IfThenInt(bool Condition, int A, int B) { return Condition ? A : B; }
