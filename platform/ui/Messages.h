/*
 * Carries window messages through one plain record, TMessage, whose two parameter words mean
 * different things for different message numbers. A sender packs 16-bit halves, numbers or
 * pointers into WParam and LParam with the Make helpers; a handler then picks the view type that
 * fits Msg and reads the parts back, with sign extension where a negative value can occur. An
 * answer travels back in Result of the same record. The constants supply the message numbers, the
 * notification codes and flags packed into the parameters, and the keys from which short cuts are
 * built. The numbers are shared by senders and receivers, so a value has to stay as it is on both
 * sides.
 */
#pragma once
// Window messages: the message record, its typed views and the numeric
// identities of the messages, notifications, styles and virtual keys the
// controls exchange. The values are the documented Windows ones, so code
// that does arithmetic on them (CN_BASE + WM_COMMAND, WM_USER + 101) keeps
// its meaning.

#include "platform/core/Types.h"

#include <cstdint>

// Pointers to these types are all the header needs, so declaring them here keeps the widget and
// drawing headers out of every file that handles messages.
class QWidget;
class TCanvas;
class TControl;

using UINT = unsigned int;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
// A window is the Qt widget a windowed control owns; a device context is
// the canvas a paint message carries (the same alias as the drawing layer's).
using HWND = QWidget*;
using HDC = TCanvas*;

// WParam and LParam are as wide as a pointer, which lets the views below carry a widget, control
// or canvas in them. The record owns nothing it points to, and Result stays 0 unless somebody
// writes it.
struct TMessage {
    UINT Msg = 0;
    WPARAM WParam = 0;
    LPARAM LParam = 0;
    LRESULT Result = 0;
    // Has to be spelled out, because declaring the constructor below suppresses the implicit
    // default one, and the derived views need it to be created empty.
    constexpr TMessage() = default;
    // Not explicit, so a bare message number converts to a TMessage. The derived views do not
    // inherit this constructor.
    constexpr TMessage(UINT m, WPARAM w = 0, LPARAM l = 0) : Msg(m), WParam(w), LParam(l) {}

    // The mask drops everything above the low 16 bits, so on a 64-bit build the upper half of
    // WParam is ignored. The result is unsigned; a view that expects negative values casts it to
    // int16_t itself.
    Word WParamLo() const { return Word(WParam & 0xFFFF); }
    Word WParamHi() const { return Word((WParam >> 16) & 0xFFFF); }
    // LParam is signed, so it is turned into plain bits before masking or shifting. An LParam of
    // -1 reads as 0xFFFF in both halves.
    Word LParamLo() const { return Word(std::uintptr_t(LParam) & 0xFFFF); }
    Word LParamHi() const { return Word((std::uintptr_t(LParam) >> 16) & 0xFFFF); }
};

// The high half is widened before the shift, so no bits are lost. MakeWParam(5, EN_CHANGE) gives
// 0x03000005, which TWMCommand splits into item 5 and code 0x0300.
inline constexpr WPARAM MakeWParam(Word lo, Word hi) { return WPARAM(lo) | (WPARAM(hi) << 16); }
// The halves are joined as an unsigned 32-bit number and widened afterwards. On a 64-bit build
// MakeLParam(0xFFFF, 0xFFFF) is therefore 0xFFFFFFFF and not -1: compare the halves or the signed
// positions, not the whole LParam with -1.
inline constexpr LPARAM MakeLParam(Word lo, Word hi) { return LPARAM(std::uint32_t(lo) | (std::uint32_t(hi) << 16)); }
// Keeps 16 bits of each coordinate. -5 is stored as 0xFFFB and comes back as -5 through XPos(),
// but a value outside -32768..32767 wraps: 40000 comes back as -25536.
inline constexpr LPARAM PointToLParam(int x, int y) { return MakeLParam(Word(std::int16_t(x)), Word(std::int16_t(y))); }
// The same split as in TMessage, for a value that is not inside a message. A signed LPARAM
// converts to the unsigned parameter bit for bit.
inline constexpr Word LoWord(std::uintptr_t v) { return Word(v & 0xFFFF); }
inline constexpr Word HiWord(std::uintptr_t v) { return Word((v >> 16) & 0xFFFF); }

// Typed views. Each adds no data to TMessage, so a handler receives the same
// record the sender built and what it writes (Result, CharCode) goes back.
struct TWMKey : TMessage {
    // A virtual key (VK_*) in key-down and key-up messages, a character code in WM_CHAR and its
    // relatives; the view does not tell which, Msg does.
    Word CharCode() const { return WParamLo(); }
    // Replaces the whole WParam, not just the low word. As the view is the sender's own record,
    // whoever looks at the message next sees the new code.
    void SetCharCode(Word c) { WParam = c; }
    // The KF_* flags are meant for the high word of this value, so test them with LParamHi() &
    // KF_ALTDOWN. Against the full KeyData the same flag would be bit 29, 0x20000000.
    LPARAM KeyData() const { return LParam; }
};
using TWMKeyDown = TWMKey;
using TWMKeyUp = TWMKey;
using TWMChar = TWMKey;
using TWMSysKeyDown = TWMKey;
using TCMDialogKey = TWMKey;
using TCMDialogChar = TWMKey;
using TCMWantSpecialKey = TWMKey;
using TCMChildKey = TWMKey;

// Mouse messages: Keys are MK_* flags; positions are client coordinates.
struct TWMMouse : TMessage {
    // Several flags can be set together, so test with a mask, as in Keys() & MK_SHIFT, and not for
    // equality.
    UINT Keys() const { return UINT(WParam); }
    // Goes through int16_t to regain the sign: while a control has the mouse captured, the pointer
    // can be left of or above it, and 0xFFFB must read as -5 and not as 65531.
    int XPos() const { return std::int16_t(LParamLo()); }
    int YPos() const { return std::int16_t(LParamHi()); }
    TPoint Pos() const { return TPoint(XPos(), YPos()); }
};
using TWMLButtonDown = TWMMouse;
using TWMLButtonUp = TWMMouse;
using TWMLButtonDblClk = TWMMouse;
using TWMRButtonDown = TWMMouse;
using TWMRButtonUp = TWMMouse;
using TWMRButtonDblClk = TWMMouse;
using TWMMButtonDown = TWMMouse;
using TWMMButtonUp = TWMMouse;
using TWMMButtonDblClk = TWMMouse;
using TWMMouseMove = TWMMouse;
using TWMContextMenu = TWMMouse;  // screen coordinates; (-1, -1) from the keyboard
using TWMNCHitTest = TWMMouse;    // screen coordinates

// WM_MOUSEWHEEL: delta in the high word of WParam (120 per notch), screen position.
struct TWMMouseWheel : TMessage {
    // Reads the low word alone, unlike TWMMouse::Keys(), because the high word holds the wheel
    // delta and would show up as stray flags.
    UINT Keys() const { return WParamLo(); }
    // Signed, since the direction is in the sign: 0xFF88 is -120, one notch towards the user.
    // Fine-grained wheels can send less than a notch, so dividing by WHEEL_DELTA at once may give
    // 0; add the deltas up first.
    int WheelDelta() const { return std::int16_t(WParamHi()); }
    // Screen positions are negative on a monitor left of or above the primary one, hence the sign
    // extension. They need converting before they are compared with client coordinates.
    int XPos() const { return std::int16_t(LParamLo()); }
    int YPos() const { return std::int16_t(LParamHi()); }
    TPoint Pos() const { return TPoint(XPos(), YPos()); }
};
// CM_MOUSEWHEEL: WParam low word = TShiftState bits, high word = delta.
struct TCMMouseWheel : TWMMouseWheel {
    // The low word holds set bits here and not MK_* flags, so the inherited Keys() gives no usable
    // mouse flags for this message.
    TShiftState ShiftState() const { return TShiftState::FromBits64(WParamLo()); }
};

// WParam names the other window of the exchange: the one that lost the focus for WM_SETFOCUS, the
// one that receives it for WM_KILLFOCUS.
struct TWMSetFocus : TMessage {
    // Comes out as nullptr when WParam is 0, as happens when the focus moves to or from another
    // program.
    HWND FocusedWnd() const { return reinterpret_cast<HWND>(WParam); }
};
using TWMKillFocus = TWMSetFocus;

// CM_CANCELMODE: the control that was pressed.
struct TCMCancelMode : TMessage {
    // The pointer is in LParam, not WParam, and the message does not own the control. A zero
    // LParam gives nullptr.
    TControl* Sender() const { return reinterpret_cast<TControl*>(LParam); }
};
using TWMCancelMode = TMessage;
using TCMEnter = TMessage;
using TCMExit = TMessage;
using TWMGetDlgCode = TMessage;
using TCMTextChanged = TMessage;
using TCMFontChanged = TMessage;
using TCMColorChanged = TMessage;
using TCMEnabledChanged = TMessage;
using TCMVisibleChanged = TMessage;
using TCMShowingChanged = TMessage;
using TCMMouseEnter = TMessage;
using TCMMouseLeave = TMessage;
using TWMEraseBkgnd = TMessage;
using TWMNCPaint = TMessage;
using TWMClear = TMessage;
using TWMCut = TMessage;
using TWMCopy = TMessage;
using TWMPaste = TMessage;
using TWMUndo = TMessage;

struct TWMTimer : TMessage {
    // Cuts WParam to 32 bits, so timer numbers have to fit in a UINT; a pointer used as a number
    // would lose its upper half on a 64-bit build.
    UINT TimerID() const { return UINT(WParam); }
};

struct TWMSize : TMessage {
    UINT SizeType() const { return UINT(WParam); }
    // Read without a sign, unlike the mouse positions, because a client size is not negative; the
    // range is 0..65535.
    int Width() const { return LParamLo(); }
    int Height() const { return LParamHi(); }
};
using TWMMove = TWMSize;

// The notification numbers overlap between kinds of control: 1 is both LBN_SELCHANGE and
// CBN_SELCHANGE. NotifyCode() therefore has a meaning only together with the control that sent it.
struct TWMCommand : TMessage {
    Word ItemID() const { return WParamLo(); }
    Word NotifyCode() const { return WParamHi(); }
    HWND Ctl() const { return reinterpret_cast<HWND>(LParam); }
};

struct TWMPaint : TMessage {
    // WParam carries the canvas pointer itself. The message merely lends it, so a handler must not
    // free it or keep it beyond the paint.
    HDC DC() const { return reinterpret_cast<HDC>(WParam); }
};

// WM_HSCROLL / WM_VSCROLL / CN_*SCROLL.
struct TWMScroll : TMessage {
    int ScrollCode() const { return std::int16_t(WParamLo()); }
    // Holds just 16 signed bits, -32768..32767. Longer ranges need the position from a
    // TScrollInfo, whose nPos and nTrackPos are full ints.
    int Pos() const { return std::int16_t(WParamHi()); }
    // By the Windows convention this is null when the scroll comes from a window's own bar and not
    // from a separate scroll bar control.
    HWND ScrollBar() const { return reinterpret_cast<HWND>(LParam); }
};
using TWMHScroll = TWMScroll;
using TWMVScroll = TWMScroll;

struct TWMSetCursor : TMessage {
    HWND CursorWnd() const { return reinterpret_cast<HWND>(WParam); }
    // Signed because Windows has negative hit codes, such as -1 for a transparent spot.
    int HitTest() const { return std::int16_t(LParamLo()); }
    // The number of the mouse message that caused the cursor query, to be compared with
    // WM_MOUSEMOVE, WM_LBUTTONDOWN and so on.
    Word MouseMsg() const { return LParamHi(); }
};

// ---------------------------------------------------------------- WM_*
constexpr UINT WM_NULL = 0x0000;
constexpr UINT WM_CREATE = 0x0001;
constexpr UINT WM_DESTROY = 0x0002;
constexpr UINT WM_MOVE = 0x0003;
constexpr UINT WM_SIZE = 0x0005;
constexpr UINT WM_ACTIVATE = 0x0006;
constexpr UINT WM_SETFOCUS = 0x0007;
constexpr UINT WM_KILLFOCUS = 0x0008;
constexpr UINT WM_ENABLE = 0x000A;
constexpr UINT WM_SETREDRAW = 0x000B;
constexpr UINT WM_SETTEXT = 0x000C;
constexpr UINT WM_GETTEXT = 0x000D;
constexpr UINT WM_GETTEXTLENGTH = 0x000E;
constexpr UINT WM_PAINT = 0x000F;
constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_QUIT = 0x0012;
constexpr UINT WM_ERASEBKGND = 0x0014;
constexpr UINT WM_SYSCOLORCHANGE = 0x0015;
constexpr UINT WM_SHOWWINDOW = 0x0018;
constexpr UINT WM_ACTIVATEAPP = 0x001C;
constexpr UINT WM_CANCELMODE = 0x001F;
constexpr UINT WM_SETCURSOR = 0x0020;
constexpr UINT WM_MOUSEACTIVATE = 0x0021;
constexpr UINT WM_DRAWITEM = 0x002B;
constexpr UINT WM_MEASUREITEM = 0x002C;
constexpr UINT WM_SETFONT = 0x0030;
constexpr UINT WM_GETFONT = 0x0031;
constexpr UINT WM_WINDOWPOSCHANGING = 0x0046;
constexpr UINT WM_WINDOWPOSCHANGED = 0x0047;
constexpr UINT WM_NOTIFY = 0x004E;
constexpr UINT WM_CONTEXTMENU = 0x007B;
constexpr UINT WM_NCCALCSIZE = 0x0083;
constexpr UINT WM_NCHITTEST = 0x0084;
constexpr UINT WM_NCPAINT = 0x0085;
constexpr UINT WM_GETDLGCODE = 0x0087;
constexpr UINT WM_NCMOUSEMOVE = 0x00A0;
// A range bound with the same value as WM_KEYDOWN. Msg >= WM_KEYFIRST && Msg <= WM_KEYLAST catches
// the key and character messages from WM_KEYDOWN to WM_SYSCHAR; the two equal names cannot both be
// case labels of one switch.
constexpr UINT WM_KEYFIRST = 0x0100;
constexpr UINT WM_KEYDOWN = 0x0100;
constexpr UINT WM_KEYUP = 0x0101;
constexpr UINT WM_CHAR = 0x0102;
constexpr UINT WM_DEADCHAR = 0x0103;
// The SYS forms arrive for keys pressed while Alt is down, and for F10, so a handler of WM_KEYDOWN
// alone does not see those.
constexpr UINT WM_SYSKEYDOWN = 0x0104;
constexpr UINT WM_SYSKEYUP = 0x0105;
constexpr UINT WM_SYSCHAR = 0x0106;
constexpr UINT WM_KEYLAST = 0x0108;
constexpr UINT WM_COMMAND = 0x0111;
constexpr UINT WM_SYSCOMMAND = 0x0112;
constexpr UINT WM_TIMER = 0x0113;
constexpr UINT WM_HSCROLL = 0x0114;
constexpr UINT WM_VSCROLL = 0x0115;
constexpr UINT WM_INITMENUPOPUP = 0x0117;
constexpr UINT WM_MENUSELECT = 0x011F;
constexpr UINT WM_CTLCOLOREDIT = 0x0133;
constexpr UINT WM_CTLCOLORLISTBOX = 0x0134;
constexpr UINT WM_CTLCOLORBTN = 0x0135;
constexpr UINT WM_CTLCOLORSTATIC = 0x0138;
// The lower bound of the mouse range, equal to WM_MOUSEMOVE. WM_MOUSELAST takes in the wheel too,
// whose position is in screen coordinates and whose WParam is packed differently, so code for the
// whole range must treat WM_MOUSEWHEEL apart.
constexpr UINT WM_MOUSEFIRST = 0x0200;
constexpr UINT WM_MOUSEMOVE = 0x0200;
constexpr UINT WM_LBUTTONDOWN = 0x0201;
constexpr UINT WM_LBUTTONUP = 0x0202;
constexpr UINT WM_LBUTTONDBLCLK = 0x0203;
constexpr UINT WM_RBUTTONDOWN = 0x0204;
constexpr UINT WM_RBUTTONUP = 0x0205;
constexpr UINT WM_RBUTTONDBLCLK = 0x0206;
constexpr UINT WM_MBUTTONDOWN = 0x0207;
constexpr UINT WM_MBUTTONUP = 0x0208;
constexpr UINT WM_MBUTTONDBLCLK = 0x0209;
constexpr UINT WM_MOUSEWHEEL = 0x020A;
// One notch of the wheel.
constexpr int WHEEL_DELTA = 120;
constexpr UINT WM_MOUSELAST = 0x020A;
constexpr UINT WM_CAPTURECHANGED = 0x0215;
constexpr UINT WM_MOUSEHOVER = 0x02A1;
constexpr UINT WM_MOUSELEAVE = 0x02A3;
constexpr UINT WM_CUT = 0x0300;
constexpr UINT WM_COPY = 0x0301;
constexpr UINT WM_PASTE = 0x0302;
constexpr UINT WM_CLEAR = 0x0303;
constexpr UINT WM_UNDO = 0x0304;
constexpr UINT WM_PRINTCLIENT = 0x0318;
constexpr UINT WM_THEMECHANGED = 0x031A;
// Start of the numbers a control class may define for itself; they count from here, so WM_USER +
// 101 is 0x0465. The same number can mean something else to another class.
constexpr UINT WM_USER = 0x0400;
constexpr UINT WM_APP = 0x8000;

// Mouse key flags (WParam of mouse messages).
constexpr UINT MK_LBUTTON = 0x0001;
// Single bits that combine: left button with Shift is 0x0001 | 0x0004 = 0x0005.
constexpr UINT MK_RBUTTON = 0x0002;
constexpr UINT MK_SHIFT = 0x0004;
constexpr UINT MK_CONTROL = 0x0008;
constexpr UINT MK_MBUTTON = 0x0010;

// WM_SIZE types.
constexpr UINT SIZE_RESTORED = 0;
// Plain consecutive values and not bits, so SizeType() is compared for equality.
constexpr UINT SIZE_MINIMIZED = 1;
constexpr UINT SIZE_MAXIMIZED = 2;

// Key data flags (high word of the LParam of key messages).
constexpr UINT KF_EXTENDED = 0x0100;
constexpr UINT KF_ALTDOWN = 0x2000;
// Set on a key-down when the key was already down, which tells the repeats of a held key from the
// first press.
constexpr UINT KF_REPEAT = 0x4000;
constexpr UINT KF_UP = 0x8000;

// ------------------------------------------------------ control messages
constexpr UINT CM_BASE = 0xB000;
// The block runs from 0xB000 to CM_STYLECHANGED at 0xB059, above WM_APP and well below CN_BASE, so
// the three number spaces do not meet.
constexpr UINT CM_ACTIVATE = CM_BASE + 0;
constexpr UINT CM_DEACTIVATE = CM_BASE + 1;
constexpr UINT CM_GOTFOCUS = CM_BASE + 2;
constexpr UINT CM_LOSTFOCUS = CM_BASE + 3;
constexpr UINT CM_CANCELMODE = CM_BASE + 4;
constexpr UINT CM_DIALOGKEY = CM_BASE + 5;
constexpr UINT CM_DIALOGCHAR = CM_BASE + 6;
constexpr UINT CM_FOCUSCHANGED = CM_BASE + 7;
constexpr UINT CM_PARENTFONTCHANGED = CM_BASE + 8;
constexpr UINT CM_PARENTCOLORCHANGED = CM_BASE + 9;
constexpr UINT CM_HITTEST = CM_BASE + 10;
constexpr UINT CM_VISIBLECHANGED = CM_BASE + 11;
constexpr UINT CM_ENABLEDCHANGED = CM_BASE + 12;
constexpr UINT CM_COLORCHANGED = CM_BASE + 13;
constexpr UINT CM_FONTCHANGED = CM_BASE + 14;
constexpr UINT CM_CURSORCHANGED = CM_BASE + 15;
constexpr UINT CM_CTL3DCHANGED = CM_BASE + 16;
constexpr UINT CM_PARENTCTL3DCHANGED = CM_BASE + 17;
constexpr UINT CM_TEXTCHANGED = CM_BASE + 18;
constexpr UINT CM_MOUSEENTER = CM_BASE + 19;
constexpr UINT CM_MOUSELEAVE = CM_BASE + 20;
constexpr UINT CM_MENUCHANGED = CM_BASE + 21;
constexpr UINT CM_APPKEYDOWN = CM_BASE + 22;
constexpr UINT CM_APPSYSCOMMAND = CM_BASE + 23;
constexpr UINT CM_BUTTONPRESSED = CM_BASE + 24;
constexpr UINT CM_SHOWINGCHANGED = CM_BASE + 25;
constexpr UINT CM_ENTER = CM_BASE + 26;
constexpr UINT CM_EXIT = CM_BASE + 27;
constexpr UINT CM_DESIGNHITTEST = CM_BASE + 28;
constexpr UINT CM_ICONCHANGED = CM_BASE + 29;
constexpr UINT CM_WANTSPECIALKEY = CM_BASE + 30;
constexpr UINT CM_INVOKEHELP = CM_BASE + 31;
constexpr UINT CM_WINDOWHOOK = CM_BASE + 32;
constexpr UINT CM_RELEASE = CM_BASE + 33;
constexpr UINT CM_SHOWHINTCHANGED = CM_BASE + 34;
constexpr UINT CM_PARENTSHOWHINTCHANGED = CM_BASE + 35;
constexpr UINT CM_SYSCOLORCHANGE = CM_BASE + 36;
constexpr UINT CM_WININICHANGE = CM_BASE + 37;
constexpr UINT CM_FONTCHANGE = CM_BASE + 38;
constexpr UINT CM_TIMECHANGE = CM_BASE + 39;
constexpr UINT CM_TABSTOPCHANGED = CM_BASE + 40;
constexpr UINT CM_UIACTIVATE = CM_BASE + 41;
constexpr UINT CM_UIDEACTIVATE = CM_BASE + 42;
constexpr UINT CM_DOCWINDOWACTIVATE = CM_BASE + 43;
constexpr UINT CM_CONTROLLISTCHANGE = CM_BASE + 44;
constexpr UINT CM_GETDATALINK = CM_BASE + 45;
constexpr UINT CM_CHILDKEY = CM_BASE + 46;
constexpr UINT CM_DRAG = CM_BASE + 47;
constexpr UINT CM_HINTSHOW = CM_BASE + 48;
constexpr UINT CM_DIALOGHANDLE = CM_BASE + 49;
constexpr UINT CM_ISTOOLCONTROL = CM_BASE + 50;
constexpr UINT CM_RECREATEWND = CM_BASE + 51;
constexpr UINT CM_INVALIDATE = CM_BASE + 52;
constexpr UINT CM_SYSFONTCHANGED = CM_BASE + 53;
constexpr UINT CM_CONTROLCHANGE = CM_BASE + 54;
constexpr UINT CM_CHANGED = CM_BASE + 55;
constexpr UINT CM_DOCKCLIENT = CM_BASE + 56;
constexpr UINT CM_UNDOCKCLIENT = CM_BASE + 57;
constexpr UINT CM_FLOAT = CM_BASE + 58;
constexpr UINT CM_BORDERCHANGED = CM_BASE + 59;
constexpr UINT CM_BIDIMODECHANGED = CM_BASE + 60;
constexpr UINT CM_PARENTBIDIMODECHANGED = CM_BASE + 61;
constexpr UINT CM_ALLCHILDRENFLIPPED = CM_BASE + 62;
constexpr UINT CM_ACTIONUPDATE = CM_BASE + 63;
constexpr UINT CM_ACTIONEXECUTE = CM_BASE + 64;
constexpr UINT CM_HINTSHOWPAUSE = CM_BASE + 65;
constexpr UINT CM_DOCKNOTIFICATION = CM_BASE + 66;
// A WM_MOUSEWHEEL cannot be passed on by changing Msg alone: the low word of WParam has to be
// rebuilt from MK_* flags into TShiftState bits, as TCMMouseWheel reads it.
constexpr UINT CM_MOUSEWHEEL = CM_BASE + 67;
constexpr UINT CM_ISSHORTCUT = CM_BASE + 68;
// Offset 69 is left free. The offsets are fixed numbers and not a running count, so closing the
// gap would shift the messages after it.
constexpr UINT CM_INVALIDATEDOCKHOST = CM_BASE + 70;
constexpr UINT CM_SETACTIVECONTROL = CM_BASE + 71;
constexpr UINT CM_POPUPHWNDDESTROY = CM_BASE + 72;
constexpr UINT CM_CREATEPOPUP = CM_BASE + 73;
constexpr UINT CM_DESTROYHANDLE = CM_BASE + 74;
constexpr UINT CM_MOUSEACTIVATE = CM_BASE + 75;
constexpr UINT CM_CONTROLLISTCHANGING = CM_BASE + 76;
constexpr UINT CM_BUFFEREDPRINTCLIENT = CM_BASE + 77;
constexpr UINT CM_UNTHEMECONTROL = CM_BASE + 78;
constexpr UINT CM_DOUBLEBUFFEREDCHANGED = CM_BASE + 79;
constexpr UINT CM_PARENTDOUBLEBUFFEREDCHANGED = CM_BASE + 80;
constexpr UINT CM_THEMECHANGED = CM_BASE + 81;
constexpr UINT CM_GESTURE = CM_BASE + 82;
constexpr UINT CM_CUSTOMGESTURESCHANGED = CM_BASE + 83;
constexpr UINT CM_GESTUREMANAGERCHANGED = CM_BASE + 84;
constexpr UINT CM_STANDARDGESTURESCHANGED = CM_BASE + 85;
constexpr UINT CM_INPUTLANGCHANGE = CM_BASE + 86;
constexpr UINT CM_TABLETOPTIONSCHANGED = CM_BASE + 87;
constexpr UINT CM_PARENTTABLETOPTIONSCHANGED = CM_BASE + 88;
constexpr UINT CM_STYLECHANGED = CM_BASE + 89;

// Notifications a parent reflects back to the control that sent them.
constexpr UINT CN_BASE = 0xBC00;
// Written with the bare number because no WM_ constant for it is defined above; the sum is 0xBC2F.
constexpr UINT CN_CHARTOITEM = CN_BASE + 0x002F;
// A parent gets the reflected number by adding CN_BASE to the one it received: 0xBC00 + 0x0111 =
// 0xBD11. The control can thus tell its own notification from a WM_COMMAND sent by one of its
// children.
constexpr UINT CN_COMMAND = CN_BASE + WM_COMMAND;
constexpr UINT CN_CTLCOLOREDIT = CN_BASE + WM_CTLCOLOREDIT;
constexpr UINT CN_CTLCOLORLISTBOX = CN_BASE + WM_CTLCOLORLISTBOX;
constexpr UINT CN_CTLCOLORBTN = CN_BASE + WM_CTLCOLORBTN;
constexpr UINT CN_CTLCOLORSTATIC = CN_BASE + WM_CTLCOLORSTATIC;
constexpr UINT CN_DRAWITEM = CN_BASE + WM_DRAWITEM;
constexpr UINT CN_MEASUREITEM = CN_BASE + WM_MEASUREITEM;
constexpr UINT CN_HSCROLL = CN_BASE + WM_HSCROLL;
constexpr UINT CN_VSCROLL = CN_BASE + WM_VSCROLL;
// 0xBC00 + 0x0100 = 0xBD00, a number distinct from WM_KEYDOWN, so key commands can be handled
// apart from ordinary typing.
constexpr UINT CN_KEYDOWN = CN_BASE + WM_KEYDOWN;
constexpr UINT CN_KEYUP = CN_BASE + WM_KEYUP;
constexpr UINT CN_CHAR = CN_BASE + WM_CHAR;
constexpr UINT CN_SYSKEYDOWN = CN_BASE + WM_SYSKEYDOWN;
constexpr UINT CN_SYSCHAR = CN_BASE + WM_SYSCHAR;
constexpr UINT CN_NOTIFY = CN_BASE + WM_NOTIFY;

// ------------------------------------------------------------ edit control
constexpr UINT EM_GETSEL = 0x00B0;
constexpr UINT EM_SETSEL = 0x00B1;
constexpr UINT EM_GETRECT = 0x00B2;
constexpr UINT EM_SETRECT = 0x00B3;
constexpr UINT EM_SETRECTNP = 0x00B4;
constexpr UINT EM_SCROLL = 0x00B5;
constexpr UINT EM_LINESCROLL = 0x00B6;
constexpr UINT EM_SCROLLCARET = 0x00B7;
constexpr UINT EM_GETMODIFY = 0x00B8;
constexpr UINT EM_SETMODIFY = 0x00B9;
constexpr UINT EM_GETLINECOUNT = 0x00BA;
constexpr UINT EM_LINEINDEX = 0x00BB;
constexpr UINT EM_LINELENGTH = 0x00C1;
constexpr UINT EM_REPLACESEL = 0x00C2;
constexpr UINT EM_GETLINE = 0x00C4;
constexpr UINT EM_LIMITTEXT = 0x00C5;
// A second name for the same number. One case label serves both; using the two in one switch does
// not compile.
constexpr UINT EM_SETLIMITTEXT = EM_LIMITTEXT;
constexpr UINT EM_CANUNDO = 0x00C6;
constexpr UINT EM_UNDO = 0x00C7;
constexpr UINT EM_LINEFROMCHAR = 0x00C9;
constexpr UINT EM_SETPASSWORDCHAR = 0x00CC;
constexpr UINT EM_EMPTYUNDOBUFFER = 0x00CD;
constexpr UINT EM_SETREADONLY = 0x00CF;
constexpr UINT EM_SETMARGINS = 0x00D3;
constexpr UINT EM_GETMARGINS = 0x00D4;
constexpr UINT EM_GETLIMITTEXT = 0x00D5;
constexpr UINT EM_POSFROMCHAR = 0x00D6;
constexpr UINT EM_CHARFROMPOS = 0x00D7;

// The EN_ codes are Words because they travel in the high half of WM_COMMAND's WParam and are
// compared with NotifyCode(). They are not messages of their own.
constexpr Word EN_SETFOCUS = 0x0100;
constexpr Word EN_KILLFOCUS = 0x0200;
constexpr Word EN_CHANGE = 0x0300;
constexpr Word EN_UPDATE = 0x0400;
constexpr Word EN_ERRSPACE = 0x0500;
constexpr Word EN_MAXTEXT = 0x0501;
constexpr Word EN_HSCROLL = 0x0601;
constexpr Word EN_VSCROLL = 0x0602;

// --------------------------------------------------------------- list box
constexpr UINT LB_ADDSTRING = 0x0180;
constexpr UINT LB_INSERTSTRING = 0x0181;
constexpr UINT LB_DELETESTRING = 0x0182;
constexpr UINT LB_RESETCONTENT = 0x0184;
constexpr UINT LB_SETSEL = 0x0185;
constexpr UINT LB_SETCURSEL = 0x0186;
constexpr UINT LB_GETSEL = 0x0187;
constexpr UINT LB_GETCURSEL = 0x0188;
constexpr UINT LB_GETTEXT = 0x0189;
constexpr UINT LB_GETTEXTLEN = 0x018A;
constexpr UINT LB_GETCOUNT = 0x018B;
constexpr UINT LB_SELECTSTRING = 0x018C;
constexpr UINT LB_GETTOPINDEX = 0x018E;
constexpr UINT LB_FINDSTRING = 0x018F;
constexpr UINT LB_SETTOPINDEX = 0x0197;
constexpr UINT LB_GETITEMRECT = 0x0198;
constexpr UINT LB_GETITEMDATA = 0x0199;
constexpr UINT LB_SETITEMDATA = 0x019A;
constexpr UINT LB_SETITEMHEIGHT = 0x01A0;
constexpr UINT LB_GETITEMHEIGHT = 0x01A1;
constexpr UINT LB_FINDSTRINGEXACT = 0x01A2;
constexpr UINT LB_SETCOUNT = 0x01A7;
constexpr UINT LB_ITEMFROMPOINT = 0x01A9;
// A signed -1, so it compares correctly with the signed Result of a message. Index 0 is a valid
// answer, which is why failure is not 0.
constexpr int LB_ERR = -1;

constexpr Word LBN_SELCHANGE = 1;
constexpr Word LBN_DBLCLK = 2;

// ---------------------------------------------------------------- combo box
constexpr UINT CB_GETEDITSEL = 0x0140;
constexpr UINT CB_LIMITTEXT = 0x0141;
constexpr UINT CB_SETEDITSEL = 0x0142;
constexpr UINT CB_ADDSTRING = 0x0143;
constexpr UINT CB_DELETESTRING = 0x0144;
constexpr UINT CB_GETCOUNT = 0x0146;
constexpr UINT CB_GETCURSEL = 0x0147;
constexpr UINT CB_RESETCONTENT = 0x014B;
constexpr UINT CB_SETCURSEL = 0x014E;
constexpr UINT CB_SHOWDROPDOWN = 0x014F;
constexpr UINT CB_GETDROPPEDSTATE = 0x0157;

// The combo box codes share their small numbers with the list box and button codes: 5 is
// CBN_EDITCHANGE here and BN_DOUBLECLICKED there.
constexpr Word CBN_SELCHANGE = 1;
constexpr Word CBN_DBLCLK = 2;
constexpr Word CBN_EDITCHANGE = 5;
constexpr Word CBN_DROPDOWN = 7;
constexpr Word CBN_CLOSEUP = 8;

// ------------------------------------------------------------------ buttons
constexpr UINT BM_GETCHECK = 0x00F0;
constexpr UINT BM_SETCHECK = 0x00F1;
constexpr UINT BM_GETSTATE = 0x00F2;
constexpr UINT BM_SETSTATE = 0x00F3;
constexpr UINT BM_SETSTYLE = 0x00F4;
constexpr UINT BM_CLICK = 0x00F5;

// Three exclusive states, not flags. Testing for "not 0" would count the indeterminate state as
// checked.
constexpr int BST_UNCHECKED = 0;
constexpr int BST_CHECKED = 1;
constexpr int BST_INDETERMINATE = 2;

// Being 0, it is what a WM_COMMAND with nothing in the high word means: MakeWParam(7, BN_CLICKED)
// is simply 7.
constexpr Word BN_CLICKED = 0;
constexpr Word BN_DOUBLECLICKED = 5;
constexpr Word BN_SETFOCUS = 6;
constexpr Word BN_KILLFOCUS = 7;

// ------------------------------------------------------- dialog key codes
constexpr LRESULT DLGC_WANTARROWS = 0x0001;
// The DLGC_ bits are LRESULTs because they form the answer to WM_GETDLGCODE. They are combined
// with |: a control that wants arrows and characters returns 0x0001 | 0x0080 = 0x0081.
constexpr LRESULT DLGC_WANTTAB = 0x0002;
constexpr LRESULT DLGC_WANTALLKEYS = 0x0004;
// The same bit as DLGC_WANTALLKEYS, so a receiver cannot tell which of the two names was used.
constexpr LRESULT DLGC_WANTMESSAGE = 0x0004;
constexpr LRESULT DLGC_HASSETSEL = 0x0008;
constexpr LRESULT DLGC_DEFPUSHBUTTON = 0x0010;
constexpr LRESULT DLGC_UNDEFPUSHBUTTON = 0x0020;
constexpr LRESULT DLGC_RADIOBUTTON = 0x0040;
constexpr LRESULT DLGC_WANTCHARS = 0x0080;
constexpr LRESULT DLGC_STATIC = 0x0100;
constexpr LRESULT DLGC_BUTTON = 0x2000;

// --------------------------------------------------------------- scrolling
constexpr int SB_LINEUP = 0;
// Horizontal and vertical names share their values; whether 0 means up or left follows from the
// message, WM_HSCROLL or WM_VSCROLL.
constexpr int SB_LINELEFT = 0;
constexpr int SB_LINEDOWN = 1;
constexpr int SB_LINERIGHT = 1;
constexpr int SB_PAGEUP = 2;
constexpr int SB_PAGELEFT = 2;
constexpr int SB_PAGEDOWN = 3;
constexpr int SB_PAGERIGHT = 3;
constexpr int SB_THUMBPOSITION = 4;
// Sent repeatedly while the thumb is dragged, whereas SB_THUMBPOSITION comes when it is let go.
// For these two codes the Pos() of the scroll message is meaningful.
constexpr int SB_THUMBTRACK = 5;
constexpr int SB_TOP = 6;
constexpr int SB_LEFT = 6;
constexpr int SB_BOTTOM = 7;
constexpr int SB_RIGHT = 7;
constexpr int SB_ENDSCROLL = 8;

// Chooses a scroll bar and is unrelated to the scroll codes above, although the numbers overlap:
// SB_VERT and SB_LINEDOWN are both 1.
constexpr int SB_HORZ = 0;
constexpr int SB_VERT = 1;
constexpr int SB_CTL = 2;
constexpr int SB_BOTH = 3;

constexpr UINT SIF_RANGE = 0x0001;
constexpr UINT SIF_PAGE = 0x0002;
constexpr UINT SIF_POS = 0x0004;
constexpr UINT SIF_DISABLENOSCROLL = 0x0008;
constexpr UINT SIF_TRACKPOS = 0x0010;
// 0x01 | 0x02 | 0x04 | 0x10 = 0x17. SIF_DISABLENOSCROLL is left out, as it is an option for
// setting a bar and not a field to transfer.
constexpr UINT SIF_ALL = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_TRACKPOS;

// Zero means that no arrow is disabled, so it cannot be found with a mask. The other values are
// bits, and ESB_DISABLE_BOTH is 1 | 2 = 3.
constexpr UINT ESB_ENABLE_BOTH = 0x0000;
constexpr UINT ESB_DISABLE_LTUP = 0x0001;
constexpr UINT ESB_DISABLE_RTDN = 0x0002;
constexpr UINT ESB_DISABLE_BOTH = 0x0003;

constexpr UINT SW_SCROLLCHILDREN = 0x0001;
constexpr UINT SW_INVALIDATE = 0x0002;
constexpr UINT SW_ERASE = 0x0004;

// fMask says which of the other fields count. It starts as 0, which selects none, so it must be
// set before the record is passed to a getter or setter.
struct TScrollInfo {
    // Filled in by default, as the Windows convention expects the record to state its own size.
    // Aggregate initialisation starts with this field, so a first value in braces lands here and
    // not in fMask.
    UINT cbSize = sizeof(TScrollInfo);
    UINT fMask = 0;
    int nMin = 0;
    int nMax = 0;
    // By the Windows rule the last reachable position is nMax - nPage + 1: with 0..99 and a page
    // of 10 it is 90. As nPage is unsigned, cast it to int first; 5 - 10 + 1 would otherwise wrap
    // to a huge number instead of -4.
    UINT nPage = 0;
    int nPos = 0;
    // The thumb position during a drag in full int width, without the 16-bit limit of
    // TWMScroll::Pos().
    int nTrackPos = 0;
};
using SCROLLINFO = TScrollInfo;

// ------------------------------------------------------------ window styles
constexpr DWORD WS_OVERLAPPED = 0x00000000;
constexpr DWORD WS_POPUP = 0x80000000;
constexpr DWORD WS_CHILD = 0x40000000;
constexpr DWORD WS_MINIMIZE = 0x20000000;
constexpr DWORD WS_VISIBLE = 0x10000000;
constexpr DWORD WS_DISABLED = 0x08000000;
constexpr DWORD WS_CLIPSIBLINGS = 0x04000000;
constexpr DWORD WS_CLIPCHILDREN = 0x02000000;
constexpr DWORD WS_MAXIMIZE = 0x01000000;
// Two bits at once, WS_BORDER | WS_DLGFRAME. To test for a caption compare (style & WS_CAPTION) ==
// WS_CAPTION, since a mere border already makes the masked value non-zero.
constexpr DWORD WS_CAPTION = 0x00C00000;
constexpr DWORD WS_BORDER = 0x00800000;
constexpr DWORD WS_DLGFRAME = 0x00400000;
constexpr DWORD WS_VSCROLL = 0x00200000;
constexpr DWORD WS_HSCROLL = 0x00100000;
constexpr DWORD WS_SYSMENU = 0x00080000;
constexpr DWORD WS_THICKFRAME = 0x00040000;
constexpr DWORD WS_GROUP = 0x00020000;
constexpr DWORD WS_TABSTOP = 0x00010000;
// The same bit as WS_GROUP, and WS_MAXIMIZEBOX the same as WS_TABSTOP. Which is meant depends on
// the window: group and tab stop for controls, the boxes for windows with a title bar.
constexpr DWORD WS_MINIMIZEBOX = 0x00020000;
constexpr DWORD WS_MAXIMIZEBOX = 0x00010000;

constexpr DWORD WS_EX_DLGMODALFRAME = 0x00000001;
constexpr DWORD WS_EX_TOPMOST = 0x00000008;
constexpr DWORD WS_EX_TRANSPARENT = 0x00000020;
constexpr DWORD WS_EX_TOOLWINDOW = 0x00000080;
constexpr DWORD WS_EX_WINDOWEDGE = 0x00000100;
constexpr DWORD WS_EX_CLIENTEDGE = 0x00000200;
// The three zero values name the defaults. They are recognised by the absence of WS_EX_RIGHT,
// WS_EX_RTLREADING and WS_EX_LEFTSCROLLBAR, not by a mask.
constexpr DWORD WS_EX_LEFT = 0x00000000;
constexpr DWORD WS_EX_LTRREADING = 0x00000000;
constexpr DWORD WS_EX_RIGHTSCROLLBAR = 0x00000000;
constexpr DWORD WS_EX_RIGHT = 0x00001000;
constexpr DWORD WS_EX_RTLREADING = 0x00002000;
constexpr DWORD WS_EX_LEFTSCROLLBAR = 0x00004000;
constexpr DWORD WS_EX_CONTROLPARENT = 0x00010000;
constexpr DWORD WS_EX_STATICEDGE = 0x00020000;
constexpr DWORD WS_EX_APPWINDOW = 0x00040000;
constexpr DWORD WS_EX_LAYERED = 0x00080000;
constexpr DWORD WS_EX_NOACTIVATE = 0x08000000;

// The edit styles stay within the low 16 bits, while the WS_ bits begin at 0x00010000, so both
// kinds fit in one style value. ES_LEFT is 0: left alignment means that neither ES_CENTER nor
// ES_RIGHT is set.
constexpr DWORD ES_LEFT = 0x0000;
constexpr DWORD ES_CENTER = 0x0001;
constexpr DWORD ES_RIGHT = 0x0002;
constexpr DWORD ES_MULTILINE = 0x0004;
constexpr DWORD ES_UPPERCASE = 0x0008;
constexpr DWORD ES_LOWERCASE = 0x0010;
constexpr DWORD ES_PASSWORD = 0x0020;
constexpr DWORD ES_AUTOVSCROLL = 0x0040;
constexpr DWORD ES_AUTOHSCROLL = 0x0080;
constexpr DWORD ES_NOHIDESEL = 0x0100;
constexpr DWORD ES_OEMCONVERT = 0x0400;
constexpr DWORD ES_READONLY = 0x0800;
constexpr DWORD ES_WANTRETURN = 0x1000;
constexpr DWORD ES_NUMBER = 0x2000;

// Bits of the window class style, a separate value from the window style: 0x0001 here has nothing
// to do with ES_CENTER.
constexpr UINT CS_VREDRAW = 0x0001;
constexpr UINT CS_HREDRAW = 0x0002;
constexpr UINT CS_DBLCLKS = 0x0008;
constexpr UINT CS_SAVEBITS = 0x0800;

// ------------------------------------------------------------ virtual keys
constexpr Word VK_LBUTTON = 0x01;
constexpr Word VK_RBUTTON = 0x02;
constexpr Word VK_CANCEL = 0x03;
constexpr Word VK_MBUTTON = 0x04;
constexpr Word VK_BACK = 0x08;
constexpr Word VK_TAB = 0x09;
constexpr Word VK_CLEAR = 0x0C;
constexpr Word VK_RETURN = 0x0D;
constexpr Word VK_SHIFT = 0x10;
constexpr Word VK_CONTROL = 0x11;
// This is the Alt key.
constexpr Word VK_MENU = 0x12;
constexpr Word VK_PAUSE = 0x13;
constexpr Word VK_CAPITAL = 0x14;
constexpr Word VK_ESCAPE = 0x1B;
constexpr Word VK_SPACE = 0x20;
constexpr Word VK_PRIOR = 0x21;
constexpr Word VK_NEXT = 0x22;
constexpr Word VK_END = 0x23;
constexpr Word VK_HOME = 0x24;
constexpr Word VK_LEFT = 0x25;
constexpr Word VK_UP = 0x26;
constexpr Word VK_RIGHT = 0x27;
constexpr Word VK_DOWN = 0x28;
constexpr Word VK_SELECT = 0x29;
constexpr Word VK_PRINT = 0x2A;
constexpr Word VK_EXECUTE = 0x2B;
constexpr Word VK_SNAPSHOT = 0x2C;
constexpr Word VK_INSERT = 0x2D;
constexpr Word VK_DELETE = 0x2E;
constexpr Word VK_HELP = 0x2F;
constexpr Word VK_LWIN = 0x5B;
constexpr Word VK_RWIN = 0x5C;
constexpr Word VK_APPS = 0x5D;
// The digits follow one another, so VK_NUMPAD7 - VK_NUMPAD0 = 7. They differ from the digit row,
// where the key 7 is 0x37.
constexpr Word VK_NUMPAD0 = 0x60;
constexpr Word VK_NUMPAD1 = 0x61;
constexpr Word VK_NUMPAD2 = 0x62;
constexpr Word VK_NUMPAD3 = 0x63;
constexpr Word VK_NUMPAD4 = 0x64;
constexpr Word VK_NUMPAD5 = 0x65;
constexpr Word VK_NUMPAD6 = 0x66;
constexpr Word VK_NUMPAD7 = 0x67;
constexpr Word VK_NUMPAD8 = 0x68;
constexpr Word VK_NUMPAD9 = 0x69;
constexpr Word VK_MULTIPLY = 0x6A;
constexpr Word VK_ADD = 0x6B;
constexpr Word VK_SEPARATOR = 0x6C;
constexpr Word VK_SUBTRACT = 0x6D;
constexpr Word VK_DECIMAL = 0x6E;
constexpr Word VK_DIVIDE = 0x6F;
// The function keys are consecutive: F10 is 0x70 + 9 = 0x79.
constexpr Word VK_F1 = 0x70;
constexpr Word VK_F2 = 0x71;
constexpr Word VK_F3 = 0x72;
constexpr Word VK_F4 = 0x73;
constexpr Word VK_F5 = 0x74;
constexpr Word VK_F6 = 0x75;
constexpr Word VK_F7 = 0x76;
constexpr Word VK_F8 = 0x77;
constexpr Word VK_F9 = 0x78;
constexpr Word VK_F10 = 0x79;
constexpr Word VK_F11 = 0x7A;
constexpr Word VK_F12 = 0x7B;
constexpr Word VK_NUMLOCK = 0x90;
constexpr Word VK_SCROLL = 0x91;
// Names for one particular side. Key messages normally carry the side-neutral VK_SHIFT, VK_CONTROL
// and VK_MENU, which are also the ones GetKeyState below accepts.
constexpr Word VK_LSHIFT = 0xA0;
constexpr Word VK_RSHIFT = 0xA1;
constexpr Word VK_LCONTROL = 0xA2;
constexpr Word VK_RCONTROL = 0xA3;
constexpr Word VK_LMENU = 0xA4;
constexpr Word VK_RMENU = 0xA5;
constexpr Word VK_OEM_1 = 0xBA;       // ;:
constexpr Word VK_OEM_PLUS = 0xBB;    // =+
constexpr Word VK_OEM_COMMA = 0xBC;   // ,<
constexpr Word VK_OEM_MINUS = 0xBD;   // -_
constexpr Word VK_OEM_PERIOD = 0xBE;  // .>
constexpr Word VK_OEM_2 = 0xBF;       // /?
constexpr Word VK_OEM_3 = 0xC0;       // `~
constexpr Word VK_OEM_4 = 0xDB;       // [{
constexpr Word VK_OEM_5 = 0xDC;       // backslash |
constexpr Word VK_OEM_6 = 0xDD;       // ]}
constexpr Word VK_OEM_7 = 0xDE;       // '"  (Э on the Russian layout)
// Letters and digits are their ASCII capitals: 'A' = 0x41, '0' = 0x30.

// ------------------------------------------------------------- short cuts
// A short cut is a virtual key with modifier bits.
using TShortCut = Word;
// The modifiers use the top three bits, and the virtual keys above end at 0xDE, so key and
// modifiers never overlap in the Word. Ctrl+F is 0x4000 | 0x46 = 0x4046; Ctrl+Shift+F5 is 0x4000 |
// 0x2000 | 0x74 = 0x6074.
constexpr TShortCut scShift = 0x2000;
constexpr TShortCut scCtrl = 0x4000;
constexpr TShortCut scAlt = 0x8000;
// Equal to the value a new TMenuItem starts with, meaning that it has no short cut.
constexpr TShortCut scNone = 0;

// Inside TMenuItem the member ShortCut() hides this function, so code there must write ::ShortCut.
TShortCut ShortCut(Word Key, const TShiftState& Shift);
// Key and Shift are results handed back by reference, so the caller passes variables for them.
void ShortCutToKey(TShortCut ShortCut, Word& Key, TShiftState& Shift);
// "Ctrl+F", "Shift+Del", "Alt+Down", "F2"...; TextToShortCut is its inverse (0 when unknown).
String ShortCutToText(TShortCut ShortCut);
// The 0 for unknown text equals scNone, so a misspelt short cut looks the same as none at all;
// check the result where the difference matters.
TShortCut TextToShortCut(const String& Text);

// ------------------------------------------------------------- accelerators
// The letter a caption underlines: the character after a single '&' ("&&"
// shows one '&'), or a null character when there is none.
QChar AccelCharOf(const String& Caption);
// Whether a character message (WM_CHAR, WM_SYSCHAR, CM_DIALOGCHAR) is the
// caption's accelerator: the same letter, or the key that letter lies on in
// the other keyboard layout (Latin or Russian), so that Alt+О reaches
// "&Образец" whichever of the two layouts is active.
bool IsAccel(const TMessage& Message, const String& Caption);

// Modifier state of the keyboard right now (from the last input event).
TShiftState KeyboardShiftState();
// GetKeyState: bit 0x8000 set when the key (VK_SHIFT, VK_CONTROL, VK_MENU,
// VK_LBUTTON, VK_RBUTTON, VK_MBUTTON) is down.
short GetKeyState(int vk);
