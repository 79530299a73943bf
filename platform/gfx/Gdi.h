#pragma once
// Device-context drawing calls in the classic look, drawn by us on a TCanvas
// (HDC is the canvas itself): formatted text, 3-D edges, frame controls,
// focus rectangles, clip regions, blits, text metrics and the system metrics.
//
// Coordinates are the canvas's logical coordinates, except where a call is
// documented to take device units (the clip-region calls); the two differ
// only when the canvas's window origin was moved (TCanvas::SetWindowOrg).

#include "platform/gfx/Graphics.h"

#include <memory>
#include <vector>

class QRegion;

using UINT = unsigned int;

// ---------------------------------------------------------------- text

enum : UINT {
    DT_TOP = 0x0, DT_LEFT = 0x0, DT_CENTER = 0x1, DT_RIGHT = 0x2, DT_VCENTER = 0x4, DT_BOTTOM = 0x8,
    DT_WORDBREAK = 0x10, DT_SINGLELINE = 0x20, DT_EXPANDTABS = 0x40, DT_TABSTOP = 0x80,
    DT_NOCLIP = 0x100, DT_EXTERNALLEADING = 0x200, DT_CALCRECT = 0x400, DT_NOPREFIX = 0x800,
    DT_INTERNAL = 0x1000, DT_EDITCONTROL = 0x2000, DT_PATH_ELLIPSIS = 0x4000, DT_END_ELLIPSIS = 0x8000,
    DT_MODIFYSTRING = 0x10000, DT_RTLREADING = 0x20000, DT_WORD_ELLIPSIS = 0x40000,
    DT_NOFULLWIDTHCHARBREAK = 0x80000, DT_HIDEPREFIX = 0x100000, DT_PREFIXONLY = 0x200000
};

struct TDrawTextParams {
    UINT cbSize = sizeof(TDrawTextParams);
    int iTabLength = 0;    // in average character widths; 0 → 8
    int iLeftMargin = 0;   // pixels
    int iRightMargin = 0;  // pixels
    UINT uiLengthDrawn = 0;  // out: characters handled
};
using DRAWTEXTPARAMS = TDrawTextParams;

// Formats Text in R: lines are cut at '\n' ("\r\n" counts once) unless
// DT_SINGLELINE; DT_WORDBREAK wraps at spaces (a word longer than the line is
// broken between characters only with DT_EDITCONTROL, else it overflows);
// '&' underlines the next character and "&&" is one '&' unless DT_NOPREFIX;
// DT_END_ELLIPSIS / DT_WORD_ELLIPSIS end a line that does not fit with "...",
// DT_PATH_ELLIPSIS puts "..." in place of the middle of the text, keeping the
// part after the last '\\' or '/'; DT_EXPANDTABS expands tabs to 8 average
// character widths; vertical alignment applies to single lines. The colour is
// Font.Color; with Brush.Style <> bsClear each line's cell is filled with the
// brush colour (the opaque background mode). DT_CALCRECT draws nothing and
// sets R.Right/R.Bottom to the extent (the width grows only for a single
// line or when a word does not fit). DT_RTLREADING right-aligns the reading
// order. Unless DT_NOCLIP the output is clipped to R.
// Returns the height of the text (from R.Top; for DT_VCENTER/DT_BOTTOM the
// offset of the bottom of the text); an empty text counts as one empty line.
// Len < 0 takes the whole string.
int DrawText(HDC DC, const String& Text, int Len, TRect& R, UINT Format);
inline int DrawText(HDC DC, const String& Text, TRect& R, UINT Format) { return DrawText(DC, Text, -1, R, Format); }
// With margins and a tab length.
int DrawTextEx(HDC DC, const String& Text, int Len, TRect& R, UINT Format, TDrawTextParams* Params);

enum : UINT { ETO_OPAQUE = 0x2, ETO_CLIPPED = 0x4, ETO_RTLREADING = 0x80, ETO_IGNORELANGUAGE = 0x1000 };
// Text at (X, Y) (top of the cell); ETO_OPAQUE fills R with the brush colour,
// ETO_CLIPPED clips to R; Dx (optional) gives the advance of each character.
bool ExtTextOut(HDC DC, int X, int Y, UINT Options, const TRect* R, const String& Text, int Len = -1,
                const int* Dx = nullptr);

struct TTextMetric {
    int tmHeight = 0, tmAscent = 0, tmDescent = 0, tmInternalLeading = 0, tmExternalLeading = 0;
    int tmAveCharWidth = 0, tmMaxCharWidth = 0, tmWeight = 400, tmOverhang = 0;
    int tmDigitizedAspectX = 96, tmDigitizedAspectY = 96;
    WideChar tmFirstChar = QChar(0x20), tmLastChar = QChar(0xFFFC), tmDefaultChar = QChar('?'), tmBreakChar = QChar(' ');
    Byte tmItalic = 0, tmUnderlined = 0, tmStruckOut = 0, tmPitchAndFamily = 0, tmCharSet = DEFAULT_CHARSET;
};
using TEXTMETRIC = TTextMetric;
// Metrics of the canvas's current font.
bool GetTextMetrics(HDC DC, TTextMetric& TM);
// The outline metrics of a TrueType font: its text metrics and the slope of
// its letters (rise over run; an upright face gives 1 over 0). False for a
// font without outlines.
struct TOutlineTextMetric {
    TTextMetric otmTextMetrics;
    int otmsCharSlopeRise = 1, otmsCharSlopeRun = 0;
};
bool GetOutlineTextMetrics(HDC DC, TOutlineTextMetric& OTM);
// Stock fonts. SYSTEM_FONT is the font a fresh device context of the screen
// carries: a bold sans-serif face with a 16-pixel cell (tmHeight 16) at 96
// pixels per inch. DEFAULT_GUI_FONT is the dialogs' 8-point face.
enum : int { SYSTEM_FONT = 13, DEFAULT_GUI_FONT = 17 };
void GetStockFont(int Which, TFont& Font);
bool GetTextExtentPoint32(HDC DC, const String& Text, int Len, TSize& Size);

// ---------------------------------------------------------------- edges and frame controls

enum : UINT {
    BDR_RAISEDOUTER = 0x1, BDR_SUNKENOUTER = 0x2, BDR_RAISEDINNER = 0x4, BDR_SUNKENINNER = 0x8,
    BDR_OUTER = 0x3, BDR_INNER = 0xC, BDR_RAISED = 0x5, BDR_SUNKEN = 0xA,
    EDGE_RAISED = BDR_RAISEDOUTER | BDR_RAISEDINNER, EDGE_SUNKEN = BDR_SUNKENOUTER | BDR_SUNKENINNER,
    EDGE_ETCHED = BDR_SUNKENOUTER | BDR_RAISEDINNER, EDGE_BUMP = BDR_RAISEDOUTER | BDR_SUNKENINNER
};
enum : UINT {
    BF_LEFT = 0x1, BF_TOP = 0x2, BF_RIGHT = 0x4, BF_BOTTOM = 0x8,
    BF_TOPLEFT = BF_TOP | BF_LEFT, BF_TOPRIGHT = BF_TOP | BF_RIGHT, BF_BOTTOMLEFT = BF_BOTTOM | BF_LEFT,
    BF_BOTTOMRIGHT = BF_BOTTOM | BF_RIGHT, BF_RECT = BF_LEFT | BF_TOP | BF_RIGHT | BF_BOTTOM,
    BF_DIAGONAL = 0x10, BF_MIDDLE = 0x800, BF_SOFT = 0x1000, BF_ADJUST = 0x2000, BF_FLAT = 0x4000, BF_MONO = 0x8000
};
// A two-tone 3-D edge, the outer ring on R's border and the inner ring one
// pixel inside. Top/left and bottom/right colours of each ring:
//   raised outer  cl3DLight      / cl3DDkShadow
//   raised inner  clBtnHighlight / clBtnShadow
//   sunken outer  clBtnShadow    / clBtnHighlight
//   sunken inner  cl3DDkShadow   / cl3DLight
// (BF_SOFT swaps the top/left colours of the two raised rings, and of the two
// sunken rings; BF_FLAT draws clBtnShadow outside and clBtnFace inside on all
// sides, BF_MONO clWindowFrame and clWindow). The bottom/right lines own the
// bottom-left and top-right corners. BF_MIDDLE fills the inside with
// clBtnFace (clWindow for BF_FLAT/BF_MONO); BF_ADJUST shrinks R by the drawn
// sides. Diagonal edges are not drawn.
bool DrawEdge(HDC DC, TRect& R, UINT Edge, UINT Flags);

enum : UINT { DFC_CAPTION = 1, DFC_MENU = 2, DFC_SCROLL = 3, DFC_BUTTON = 4 };
enum : UINT {
    DFCS_BUTTONCHECK = 0x0, DFCS_BUTTONRADIOIMAGE = 0x1, DFCS_BUTTONRADIOMASK = 0x2, DFCS_BUTTONRADIO = 0x4,
    DFCS_BUTTON3STATE = 0x8, DFCS_BUTTONPUSH = 0x10,
    DFCS_SCROLLUP = 0x0, DFCS_SCROLLDOWN = 0x1, DFCS_SCROLLLEFT = 0x2, DFCS_SCROLLRIGHT = 0x3,
    DFCS_SCROLLCOMBOBOX = 0x5, DFCS_SCROLLSIZEGRIP = 0x8, DFCS_SCROLLSIZEGRIPRIGHT = 0x10,
    DFCS_INACTIVE = 0x100, DFCS_PUSHED = 0x200, DFCS_CHECKED = 0x400, DFCS_TRANSPARENT = 0x800,
    DFCS_HOT = 0x1000, DFCS_ADJUSTRECT = 0x2000, DFCS_FLAT = 0x4000, DFCS_MONO = 0x8000
};
// Classic buttons, check boxes (13x13 glyph centred in R: sunken edge, white
// box, black tick; DFCS_BUTTON3STATE with DFCS_CHECKED is a gray box with a
// gray tick; DFCS_INACTIVE gray; DFCS_PUSHED clBtnFace box), radio buttons
// (12x12) and the scroll-bar arrows (raised face with a black triangle; the
// combo-box arrow is DFCS_SCROLLDOWN; DFCS_PUSHED sunken with the glyph
// moved by 1; DFCS_FLAT a flat frame; DFCS_INACTIVE an embossed gray glyph).
bool DrawFrameControl(HDC DC, const TRect& R, UINT Type, UINT State);

// The same inverting dotted rectangle as TCanvas::DrawFocusRect.
bool DrawFocusRect(HDC DC, const TRect& R);

// Lines from Points: the k-th of the Count groups has Counts[k] points;
// width-1 pens leave out each group's last end pixel.
bool PolyPolyline(HDC DC, const TPoint* Points, const int* Counts, int Count);
bool Polyline(HDC DC, const TPoint* Points, int Count);
bool MoveToEx(HDC DC, int X, int Y, TPoint* Old);
bool LineTo(HDC DC, int X, int Y);
bool FillRect(HDC DC, const TRect& R, TColor Color);  // solid fill regardless of the canvas brush
bool FrameRect(HDC DC, const TRect& R, TColor Color);
bool InvertRect(HDC DC, const TRect& R);
bool PatBlt(HDC DC, int X, int Y, int W, int H, TCopyMode Rop);  // PATCOPY/PATINVERT/DSTINVERT/BLACKNESS/WHITENESS with the canvas brush

// ---------------------------------------------------------------- blits

// Copies a rectangle of Src (which must be backed by an image: a bitmap's
// canvas or a canvas attached to a QImage) into Dest. Rop: SRCCOPY,
// SRCPAINT (OR), SRCAND, SRCINVERT (XOR), NOTSRCCOPY, DSTINVERT, BLACKNESS,
// WHITENESS. Returns false when Src has no image.
bool BitBlt(HDC Dest, int X, int Y, int W, int H, HDC Src, int XSrc, int YSrc, TCopyMode Rop);
// Copies the source rectangle onto Dest blended with a constant opacity
// (0 transparent .. 255 opaque), source over destination.
bool AlphaBlend(HDC Dest, int X, int Y, int W, int H, HDC Src, int XSrc, int YSrc, int WSrc, int HSrc,
                Byte ConstantAlpha);
bool StretchBlt(HDC Dest, int X, int Y, int W, int H, HDC Src, int XSrc, int YSrc, int WSrc, int HSrc, TCopyMode Rop);

// ---------------------------------------------------------------- clip regions

// A region; HRGN holders free it when the last copy goes.
class TRegion {
public:
    TRegion();
    explicit TRegion(const QRegion& r);
    ~TRegion();
    TRegion(const TRegion&) = delete;
    TRegion& operator=(const TRegion&) = delete;
    QRegion& Region() { return *FRegion; }
    const QRegion& Region() const { return *FRegion; }
private:
    std::unique_ptr<QRegion> FRegion;
};
using HRGN = std::shared_ptr<TRegion>;

enum : int { ERROR = 0, NULLREGION = 1, SIMPLEREGION = 2, COMPLEXREGION = 3 };
enum : int { RGN_AND = 1, RGN_OR = 2, RGN_XOR = 3, RGN_DIFF = 4, RGN_COPY = 5 };
enum : int { ALTERNATE = 1, WINDING = 2 };

HRGN CreateRectRgn(int Left, int Top, int Right, int Bottom);
inline HRGN CreateRectRgnIndirect(const TRect& R) { return CreateRectRgn(R.Left, R.Top, R.Right, R.Bottom); }
HRGN CreatePolygonRgn(const TPoint* Points, int Count, int FillMode);
int CombineRgn(const HRGN& Dest, const HRGN& Src1, const HRGN& Src2, int Mode);
int OffsetRgn(const HRGN& Rgn, int X, int Y);
bool PtInRegion(const HRGN& Rgn, int X, int Y);
int GetRgnBox(const HRGN& Rgn, TRect& R);
inline void DeleteObject(HRGN& Rgn) { Rgn.reset(); }

// Clip calls work in device units. GetClipRgn copies the current clip into
// Rgn and answers 1, or answers 0 when nothing clips. SelectClipRgn with
// nullptr removes the clipping. Both answer the region type.
int GetClipRgn(HDC DC, const HRGN& Rgn);
int SelectClipRgn(HDC DC, const HRGN& Rgn);
int ExtSelectClipRgn(HDC DC, const HRGN& Rgn, int Mode);
// These take logical coordinates.
int IntersectClipRect(HDC DC, int Left, int Top, int Right, int Bottom);
int ExcludeClipRect(HDC DC, int Left, int Top, int Right, int Bottom);
int GetClipBox(HDC DC, TRect& R);
// Saves the clip, tools and window origin; RestoreDC(DC, -1) goes back one
// level, a positive id back to that level. SaveDC answers the level (1, 2...).
int SaveDC(HDC DC);
bool RestoreDC(HDC DC, int SavedDC);

bool SetWindowOrgEx(HDC DC, int X, int Y, TPoint* Old);
bool GetWindowOrgEx(HDC DC, TPoint& Org);
// Mapping modes: MM_TEXT (one logical unit is one pixel) and MM_ANISOTROPIC
// (the extents below scale and may mirror, TCanvas::SetMapping). Setting
// MM_TEXT resets the extents; setting MM_ANISOTROPIC keeps them until they
// are set. A zero extent is refused.
enum : int { MM_TEXT = 1, MM_ANISOTROPIC = 8 };
int SetMapMode(HDC DC, int Mode);  // the previous mode, 0 on failure
int GetMapMode(HDC DC);
bool SetWindowExtEx(HDC DC, int X, int Y, TSize* Old);
bool SetViewportExtEx(HDC DC, int X, int Y, TSize* Old);

// What the device behind the canvas is: LOGPIXELSX / LOGPIXELSY its pixels
// per logical inch, HORZRES / VERTRES its size in pixels; 0 for another
// index or no device.
enum : int { HORZRES = 8, VERTRES = 10, LOGPIXELSX = 88, LOGPIXELSY = 90 };
int GetDeviceCaps(HDC DC, int Index);

// ---------------------------------------------------------------- system colours and metrics

// GetSysColor lives in Colors.h.

enum : int {
    SM_CXSCREEN = 0, SM_CYSCREEN = 1, SM_CXVSCROLL = 2, SM_CYHSCROLL = 3, SM_CYCAPTION = 4,
    SM_CXBORDER = 5, SM_CYBORDER = 6, SM_CXDLGFRAME = 7, SM_CYDLGFRAME = 8, SM_CYVTHUMB = 9,
    SM_CXHTHUMB = 10, SM_CXICON = 11, SM_CYICON = 12, SM_CXCURSOR = 13, SM_CYCURSOR = 14,
    SM_CYMENU = 15, SM_CXFULLSCREEN = 16, SM_CYFULLSCREEN = 17, SM_MOUSEPRESENT = 19,
    SM_CYVSCROLL = 20, SM_CXHSCROLL = 21, SM_SWAPBUTTON = 23, SM_CXMIN = 28, SM_CYMIN = 29,
    SM_CXSIZE = 30, SM_CYSIZE = 31, SM_CXFRAME = 32, SM_CYFRAME = 33, SM_CXMINTRACK = 34,
    SM_CYMINTRACK = 35, SM_CXDOUBLECLK = 36, SM_CYDOUBLECLK = 37, SM_CXICONSPACING = 38,
    SM_CYICONSPACING = 39, SM_MENUDROPALIGNMENT = 40, SM_CXEDGE = 45, SM_CYEDGE = 46,
    SM_CXSMICON = 49, SM_CYSMICON = 50, SM_CYSMCAPTION = 51, SM_CXDRAG = 68, SM_CYDRAG = 69,
    SM_CXMENUCHECK = 71, SM_CYMENUCHECK = 72, SM_CXVIRTUALSCREEN = 78, SM_CYVIRTUALSCREEN = 79,
    SM_CMONITORS = 80, SM_CXFOCUSBORDER = 83, SM_CYFOCUSBORDER = 84,
    SM_CXFIXEDFRAME = SM_CXDLGFRAME, SM_CYFIXEDFRAME = SM_CYDLGFRAME,
    SM_CXSIZEFRAME = SM_CXFRAME, SM_CYSIZEFRAME = SM_CYFRAME
};

// The fixed metrics every window is laid out with, so tests and pictures do
// not depend on the desktop. Replace it in a test with SetMetricsProfile.
// The screen is the desktop's own (the monitors the window system reports)
// unless the profile pins one: then it is a single monitor of ScreenWidth x
// ScreenHeight whose work area is WorkAreaHeight high, whatever the desktop.
struct TMetricsProfile {
    int ScrollBarSize = 17;          // SM_CXVSCROLL, SM_CYHSCROLL, SM_CYVSCROLL, SM_CXHSCROLL, thumbs
    int Border = 1;                  // SM_CXBORDER, SM_CYBORDER, focus border
    int Edge = 2;                    // SM_CXEDGE, SM_CYEDGE
    int FixedFrame = 3;              // SM_CXDLGFRAME
    int SizeFrame = 4;               // SM_CXFRAME
    int CaptionHeight = 19;          // SM_CYCAPTION
    int SmallCaptionHeight = 15;     // SM_CYSMCAPTION
    int MenuHeight = 19;             // SM_CYMENU
    int IconSize = 32;               // SM_CXICON, SM_CXCURSOR
    int SmallIconSize = 16;          // SM_CXSMICON
    int MenuCheckSize = 13;          // SM_CXMENUCHECK; also the check-box glyph
    int DoubleClickWidth = 4;        // SM_CXDOUBLECLK, SM_CYDOUBLECLK
    int DragWidth = 4;               // SM_CXDRAG
    int DoubleClickTime = 500;       // milliseconds
    bool PinnedScreen = false;       // the screen below instead of the desktop's
    int ScreenWidth = 1024, ScreenHeight = 768;
    int WorkAreaHeight = 738;        // screen minus the task bar
    int PixelsPerInch = 96;
    int BitsPerPixel = 32;           // BITSPIXEL of the screen
};
const TMetricsProfile& MetricsProfile();
void SetMetricsProfile(const TMetricsProfile& p);

// One monitor of the desktop in screen coordinates: its whole rectangle and
// its work area (without the task bars and docks).
struct TMonitorArea {
    TRect Bounds;
    TRect WorkArea;
    bool Primary = false;
};
// The monitors, the primary one first: those the window system reports, or
// the pinned screen of the profile (also where no window system is there).
std::vector<TMonitorArea> ScreenMonitors();

int GetSystemMetrics(int Index);  // 0 for an unknown index
// Device capabilities of the screen (DC may be nullptr): BITSPIXEL, and
// NUMCOLORS, which is -1 above 8 bits per pixel as on the system this
// layer stands in for; 0 for an unknown index.
enum : int { BITSPIXEL = 12, NUMCOLORS = 24 };
int GetDeviceCaps(HDC DC, int Index);
// The colour the screen shows for Color: itself in true colour, else the
// nearest of the 16 colours a palette display always has.
TColor GetNearestColor(HDC DC, TColor Color);
unsigned GetDoubleClickTime();

// The check-box strip the classic painters measure: OBM_CHECKBOXES is 4 x 3
// images of 13 x 13 (unchecked/checked x normal/pushed/inactive...).
enum : int { OBM_CHECKBOXES = 32759 };
// Fills Dest with the system bitmap Id (only OBM_CHECKBOXES); false for others.
bool LoadOEMBitmap(TBitmap& Dest, int Id);
