#pragma once
// The control object model: TControl, TWinControl, TCustomControl and
// TGraphicControl. A control keeps its own state (bounds, font, colour,
// text, styles) and talks through messages: Perform calls the virtual
// WndProc, which hands the message to Dispatch, which calls the virtual
// handler of that message (WMKeyDown, CMExit ...). A handler's base body is
// DefaultHandler, so "inherited" is a call of the base class's handler.
//
// A windowed control owns a Qt widget as its window, created on demand
// (HandleNeeded). The widget is a TQtWindow<QBase> (QtHost.h) that turns the
// Qt events into the messages. A graphic control has a light child widget
// of its parent's window (no Handle of its own) so that it gets the mouse.

#include "platform/core/Classes.h"
#include "platform/gfx/Colors.h"
#include "platform/gfx/Cursors.h"
#include "platform/ui/Messages.h"

#include <QPointer>
#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class QWidget;
class QEvent;
class QScrollBar;
class TFont;
class TCanvas;
class TWinControl;
class TCustomForm;
class TPopupMenu;
class TControlHost;
class TBasicAction;

enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient, alCustom };
enum TAnchorKind { akLeft, akTop, akRight, akBottom };
using TAnchors = TSet<TAnchorKind>;
enum TVerticalAlignment { taAlignTop, taAlignBottom, taVerticalCenter };

enum TControlStyleItem {
    csAcceptsControls, csCaptureMouse, csDesignInteractive, csClickEvents, csFramed, csSetCaption, csOpaque,
    csDoubleClicks, csFixedWidth, csFixedHeight, csNoDesignVisible, csReplicatable, csNoStdEvents,
    csDisplayDragImage, csReflector, csActionClient, csMenuEvents, csNeedsBorderPaint, csParentBackground,
    csPannable, csAlignWithMargins, csGestures
};
using TControlStyle = TSet<TControlStyleItem>;
enum TControlStateItem {
    csLButtonDown, csClicked, csPalette, csReadingState, csAlignmentNeeded, csFocusing, csCreating,
    csPaintCopy, csCustomPaint, csDestroyingHandle, csDocking, csDesignerHide, csPanning, csRecreating,
    csAligning, csPrintClient
};
using TControlState = TSet<TControlStateItem>;

// Border styles of forms and controls (controls use bsNone and bsSingle).
enum TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
using TBorderStyle = TFormBorderStyle;

enum TScrollBarKind { sbHorizontal, sbVertical };

// Reading direction and mirroring of a control. bdLeftToRight: none.
// bdRightToLeft: text read right to left, alignment and layout mirrored,
// vertical scroll bar on the left. bdRightToLeftNoAlign: reading and scroll
// bar only. bdRightToLeftReadingOnly: reading only. The modes act only when
// the system locale reads right to left (SysLocaleMiddleEast), so that a
// form set up for both kinds of users looks plain on a left-to-right
// desktop; the widget's Qt layout direction follows UseRightToLeftReading.
enum TBiDiMode { bdLeftToRight, bdRightToLeft, bdRightToLeftNoAlign, bdRightToLeftReadingOnly };

// Does the system locale read right to left? Taken from the system locale
// at the first call; tests and the program may set it.
bool SysLocaleMiddleEast();
void SetSysLocaleMiddleEast(bool v);
enum TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };

using TMouseEvent = std::function<void(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)>;
using TMouseMoveEvent = std::function<void(TObject* Sender, TShiftState Shift, int X, int Y)>;
using TKeyEvent = std::function<void(TObject* Sender, Word& Key, TShiftState Shift)>;
using TKeyPressEvent = std::function<void(TObject* Sender, WideChar& Key)>;
using TMouseWheelEvent =
    std::function<void(TObject* Sender, TShiftState Shift, int WheelDelta, TPoint MousePos, bool& Handled)>;
using TMouseWheelUpDownEvent = std::function<void(TObject* Sender, TShiftState Shift, TPoint MousePos, bool& Handled)>;
using TContextPopupEvent = std::function<void(TObject* Sender, TPoint MousePos, bool& Handled)>;
// Drag and drop between the program's controls.
enum TDragMode { dmManual, dmAutomatic };
enum TDragState { dsDragEnter, dsDragLeave, dsDragMove };
using TStartDragEvent = std::function<void(TObject* Sender)>;
using TDragOverEvent =
    std::function<void(TObject* Sender, TObject* Source, int X, int Y, TDragState State, bool& Accept)>;
using TDragDropEvent = std::function<void(TObject* Sender, TObject* Source, int X, int Y)>;
using TEndDragEvent = std::function<void(TObject* Sender, TObject* Target, int X, int Y)>;

class THintWindow;
// The class of a hint window: makes one for the owner. MakeHintWindow<T>
// gives it for a class T derived from THintWindow.
using THintWindowClass = THintWindow* (*)(TComponent* Owner);
template <typename T>
THintWindow* MakeHintWindow(TComponent* Owner) {
    return new T(Owner);
}

// What CM_HINTSHOW carries (LParam points to it).
struct THintInfo {
    TControl* HintControl = nullptr;
    TPoint CursorPos;      // client coordinates of HintControl
    TRect CursorRect;      // the hint stays while the mouse is inside
    TPoint HintPos;        // screen position of the hint window
    int HintMaxWidth = 0;
    TColor HintColor = clInfoBk;
    // Milliseconds after which the hint is asked for again while the mouse
    // stays (0: never), and after which it goes (0 or less: it stays until
    // the mouse leaves CursorRect). The application fills in 0 and its
    // HintHidePause before it asks.
    int ReshowTimeout = 0;
    int HideTimeout = 0;
    String HintStr;
    void* HintData = nullptr;  // e.g. a TFont* the hint window uses
    // The window class the hint is shown in; nullptr: the application's
    // standard hint window. A control may name its own in CM_HINTSHOW.
    THintWindowClass HintWindowClass = nullptr;
};
struct TCMHintShow : TMessage {
    THintInfo* HintInfo() const { return reinterpret_cast<THintInfo*>(LParam); }
};

// Window parameters a windowed control builds in CreateParams; the layer
// interprets the styles (borders, scroll bars, pop-up and tool windows,
// edit alignment and read-only state).
struct TCreateParams {
    String Caption;
    DWORD Style = 0;
    DWORD ExStyle = 0;
    int X = 0, Y = 0, Width = 0, Height = 0;
    HWND WndParent = nullptr;
    struct { UINT style = 0; } WindowClass;
    String WinClassName;
};

// Widths of the non-client area of a windowed control.
struct TNonClient {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
};

// ---------------------------------------------------------------- TControl

class TControl : public TComponent {
public:
    explicit TControl(TComponent* AOwner);
    ~TControl() override;

    TWinControl* Parent() const { return FParent; }
    virtual void SetParent(TWinControl* AParent);

    // Bounds in the parent's client coordinates (a form: screen coordinates
    // of its outer frame).
    int Left() const { return FLeft; }
    int Top() const { return FTop; }
    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    // What the window system holds of a place and a size: a size up to the
    // largest a window may have, a place as far either way, so that no sum
    // of them (a right edge, a place on the screen through the parents)
    // leaves the range of int. Every place and size a control takes is so.
    static constexpr int MaxBound = (1 << 24) - 1;
    static int HeldPlace(long long v) { return static_cast<int>(std::clamp<long long>(v, -MaxBound, MaxBound)); }
    static int HeldSize(long long v) { return static_cast<int>(std::clamp<long long>(v, 0, MaxBound)); }
    void SetLeft(int v) { SetBounds(HeldPlace(v), FTop, FWidth, FHeight); }
    void SetTop(int v) { SetBounds(FLeft, HeldPlace(v), FWidth, FHeight); }
    void SetWidth(int v) { SetBounds(FLeft, FTop, HeldSize(v), FHeight); }
    void SetHeight(int v) { SetBounds(FLeft, FTop, FWidth, HeldSize(v)); }
    virtual void SetBounds(int ALeft, int ATop, int AWidth, int AHeight);
    TRect BoundsRect() const { return TRect(FLeft, FTop, FLeft + FWidth, FTop + FHeight); }
    void SetBoundsRect(const TRect& r) { SetBounds(r.Left, r.Top, r.Width(), r.Height()); }

    virtual TRect ClientRect() const;
    int ClientWidth() const { return ClientRect().Right; }
    int ClientHeight() const { return ClientRect().Bottom; }
    virtual void SetClientWidth(int v);
    virtual void SetClientHeight(int v);
    void SetClientSize(int w, int h);
    // Screen position of the client area's top-left corner.
    virtual TPoint ClientOrigin() const;
    TPoint ClientToScreen(const TPoint& p) const;
    TPoint ScreenToClient(const TPoint& p) const;
    TPoint ClientToParent(const TPoint& p, TWinControl* AParent = nullptr) const;
    TPoint ParentToClient(const TPoint& p, TWinControl* AParent = nullptr) const;

    bool Visible() const { return FVisible; }
    virtual void SetVisible(bool v);
    void Show();
    void Hide();
    // Visible and every parent visible, up to a shown window.
    virtual bool Showing() const;
    // A pop-up window: a windowed control without a parent, or one whose
    // window style has WS_POPUP whatever its parent. Its window is a
    // top-level one and its bounds are screen coordinates.
    bool IsPopupWindow() const;

    bool Enabled() const { return FEnabled; }
    virtual void SetEnabled(bool v);

    TFont* Font() const { return FFont.get(); }
    void SetFont(TFont* v);
    bool ParentFont() const { return FParentFont; }
    void SetParentFont(bool v);
    TColor Color() const { return FColor; }
    void SetColor(TColor v);
    bool ParentColor() const { return FParentColor; }
    void SetParentColor(bool v);

    // Caption and Text are one property of two names.
    String Caption() const { return GetText(); }
    void SetCaption(const String& v) { SetText(v); }
    String Text() const { return GetText(); }
    void SetText(const String& v);
    int GetTextLen() const { return GetText().size(); }

    const String& Hint() const { return FHint; }
    void SetHint(const String& v) { FHint = v; }
    bool ShowHint() const { return FShowHint; }
    void SetShowHint(bool v);
    bool ParentShowHint() const { return FParentShowHint; }
    void SetParentShowHint(bool v);

    TCursor Cursor() const { return FCursor; }
    void SetCursor(TCursor v);
    TPopupMenu* PopupMenu() const { return FPopupMenu; }
    void SetPopupMenu(TPopupMenu* v);

    TAlign Align() const { return FAlign; }
    void SetAlign(TAlign v);

    // Streams the bounds, Visible, Enabled, Hint, ShowHint (when not taken
    // from the parent), Color (likewise) and BiDiMode (likewise); the
    // classes add their own (platform/core/Filer.h).
    void DefineProperties(TFiler* Filer) override;
    // A control made by a component stream goes into the windowed control
    // it was written under.
    void SetParentComponent(TComponent* Value) override;

    // Bidirectional mode. A control with ParentBiDiMode (the default)
    // follows its parent; setting BiDiMode clears ParentBiDiMode. A change
    // sends CM_BIDIMODECHANGED to the control, which passes
    // CM_PARENTBIDIMODECHANGED to its children and rebuilds a window so
    // that its extended style carries the right-to-left bits.
    TBiDiMode BiDiMode() const { return FBiDiMode; }
    void SetBiDiMode(TBiDiMode v);
    bool ParentBiDiMode() const { return FParentBiDiMode; }
    void SetParentBiDiMode(bool v);
    // Mirrored alignment and layout: a right-to-left locale and bdRightToLeft.
    virtual bool UseRightToLeftAlignment() const;
    // Right-to-left reading: a right-to-left locale and any mode but bdLeftToRight.
    virtual bool UseRightToLeftReading() const;
    // Vertical scroll bar on the left: a right-to-left locale and
    // bdRightToLeft or bdRightToLeftNoAlign.
    virtual bool UseRightToLeftScrollBar() const;
    // Any of the three above.
    bool IsRightToLeft() const;
    // DrawText flags for this control: DT_LEFT and DT_RIGHT exchanged with
    // right-to-left alignment, DT_RTLREADING added with right-to-left reading.
    UINT DrawTextBiDiModeFlags(UINT Flags) const;
    UINT DrawTextBiDiModeFlagsReadingOnly() const;
    // The alignment the control's own content is given (for the WS_EX_RIGHT
    // rule of AddBiDiModeExStyle); the base answers taLeftJustify.
    virtual TAlignment GetControlsAlignment() const;
    TAnchors Anchors() const { return FAnchors; }
    void SetAnchors(const TAnchors& v) { FAnchors = v; }

    const TControlStyle& ControlStyle() const { return FControlStyle; }
    void SetControlStyle(const TControlStyle& v) { FControlStyle = v; }
    const TControlState& ControlState() const { return FControlState; }
    void SetControlState(const TControlState& v) { FControlState = v; }

    // Messages.
    LRESULT Perform(UINT Msg, WPARAM WParam = 0, LPARAM LParam = 0);
    void Perform(TMessage& Message) { WndProc(Message); }
    virtual void WndProc(TMessage& Message);
    virtual void Dispatch(TMessage& Message);
    virtual void DefaultHandler(TMessage& Message);

    virtual void Invalidate();
    virtual void Update();
    virtual void Repaint();
    void Refresh() { Repaint(); }

    bool MouseCapture() const;
    void SetMouseCapture(bool v);
    // Gives back the mouse this control took on a press handed over to it.
    void ReleaseMouseGrab();
    void BringToFront();
    void SendToBack();

    // The Qt widget that shows this control: the window of a windowed
    // control, the light child widget of a graphic control; nullptr before
    // it exists.
    QWidget* View() const;

    // Drag and drop: a drag begun here follows the mouse until the button
    // goes up. The control under the pointer is asked whether it takes what
    // is dragged (OnDragOver; the cursor shows the answer), the one under
    // the release gets the drop (OnDragDrop), and this control hears where
    // it ended (OnEndDrag, Target nullptr when nothing took it). Without
    // Immediate the drag starts once the mouse moved more than Threshold
    // pixels (-1: 5). The drag mode says whether a control begins drags on
    // its own; each control decides where.
    TDragMode DragMode() const { return FDragMode; }
    void SetDragMode(TDragMode v) { FDragMode = v; }
    TCursor DragCursor() const { return FDragCursor; }
    void SetDragCursor(TCursor v) { FDragCursor = v; }
    void BeginDrag(bool Immediate, int Threshold = -1);
    bool Dragging() const;
    void EndDrag(bool Drop);
    TStartDragEvent OnStartDrag;
    TDragOverEvent OnDragOver;
    TDragDropEvent OnDragDrop;
    TEndDragEvent OnEndDrag;

    TNotifyEvent OnClick;
    TNotifyEvent OnDblClick;
    TMouseEvent OnMouseDown;
    TMouseMoveEvent OnMouseMove;
    TMouseEvent OnMouseUp;
    TMouseWheelEvent OnMouseWheel;
    TMouseWheelUpDownEvent OnMouseWheelDown;
    TMouseWheelUpDownEvent OnMouseWheelUp;
    TNotifyEvent OnMouseEnter;
    TNotifyEvent OnMouseLeave;
    TNotifyEvent OnResize;
    TContextPopupEvent OnContextPopup;

    // Actions offered to the control: when the action handles this control
    // as its target, it runs (updates) for it and the answer is true.
    // Descendants may hand an action on (a data-aware control to its link).
    virtual bool ExecuteAction(TBasicAction* Action);
    virtual bool UpdateAction(TBasicAction* Action);

    // The "dynamic" methods.
    virtual void Click();
    virtual void DblClick();

protected:
    friend class TWinControl;
    friend class TControlHost;
    friend class TCustomForm;

    virtual String GetText() const { return FText; }
    virtual void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y);
    virtual void MouseMove(TShiftState Shift, int X, int Y);
    virtual void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y);
    virtual bool DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos);
    virtual bool DoMouseWheelDown(TShiftState Shift, TPoint MousePos);
    virtual bool DoMouseWheelUp(TShiftState Shift, TPoint MousePos);
    virtual void Resize();
    virtual void DoContextPopup(TPoint MousePos, bool& Handled);
    virtual void Changed();  // CM_CHANGED to the parent
    // The widget: created when the parent's window exists.
    virtual void ViewNeeded();
    virtual void DestroyView();
    void UpdateViewGeometry();
    // Applies font, colour, cursor, enabled and visibility to the view.
    virtual void ApplyViewFont();
    virtual void ApplyViewColor();
    bool IsFontOwner() const { return !FParentFont; }

    // Message handlers (base body: DefaultHandler).
    virtual void WMLButtonDown(TWMMouse& Message);
    virtual void WMLButtonUp(TWMMouse& Message);
    virtual void WMLButtonDblClk(TWMMouse& Message);
    virtual void WMRButtonDown(TWMMouse& Message);
    virtual void WMRButtonUp(TWMMouse& Message);
    virtual void WMRButtonDblClk(TWMMouse& Message);
    virtual void WMMButtonDown(TWMMouse& Message);
    virtual void WMMButtonUp(TWMMouse& Message);
    virtual void WMMButtonDblClk(TWMMouse& Message);
    virtual void WMMouseMove(TWMMouse& Message);
    virtual void WMMouseWheel(TWMMouseWheel& Message);
    virtual void CMMouseWheel(TCMMouseWheel& Message);
    virtual void WMContextMenu(TWMContextMenu& Message);
    virtual void WMCancelMode(TMessage& Message);
    virtual void CMCancelMode(TCMCancelMode& Message);
    virtual void CMMouseEnter(TMessage& Message);
    virtual void CMMouseLeave(TMessage& Message);
    virtual void CMEnabledChanged(TMessage& Message);
    virtual void CMVisibleChanged(TMessage& Message);
    virtual void CMFontChanged(TMessage& Message);
    virtual void CMColorChanged(TMessage& Message);
    virtual void CMTextChanged(TMessage& Message);
    virtual void CMParentFontChanged(TMessage& Message);
    virtual void CMParentColorChanged(TMessage& Message);
    virtual void CMParentShowHintChanged(TMessage& Message);
    virtual void CMHintShow(TCMHintShow& Message);
    virtual void CMBiDiModeChanged(TMessage& Message);
    virtual void CMParentBiDiModeChanged(TMessage& Message);
    virtual void CMShowingChanged(TMessage& Message);
    virtual void CMSysColorChange(TMessage& Message);
    virtual void WMPaint(TWMPaint& Message);
    virtual void WMSetText(TMessage& Message);
    virtual void WMGetText(TMessage& Message);
    virtual void WMGetTextLength(TMessage& Message);
    virtual void WMSetCursor(TWMSetCursor& Message);

    // Sends CM_CANCELMODE to the active control of this control's form.
    void SendCancelMode();
    // Sends WM_CONTEXTMENU for a message that asks for the context menu (a
    // right button's release at its point, a key without one).
    void RequestContextMenu(const TMessage& Message);
    void DoMouseDown(TWMMouse& Message, TMouseButton Button, TShiftState Shift);
    void DoMouseUp(TWMMouse& Message, TMouseButton Button);

    TWinControl* FParent = nullptr;
    int FLeft = 0, FTop = 0, FWidth = 0, FHeight = 0;
    bool FVisible = true;
    bool FEnabled = true;
    std::unique_ptr<TFont> FFont;
    bool FParentFont = true;
    TColor FColor = clWindow;
    bool FParentColor = false;
    String FText;
    String FHint;
    bool FShowHint = false;
    bool FParentShowHint = true;
    TCursor FCursor = crDefault;
    TDragMode FDragMode = dmManual;
    TCursor FDragCursor = crDrag;
    TPopupMenu* FPopupMenu = nullptr;
    TAlign FAlign = alNone;
    TAnchors FAnchors{akLeft, akTop};
    TBiDiMode FBiDiMode = bdLeftToRight;
    bool FParentBiDiMode = true;
    TControlStyle FControlStyle;
    TControlState FControlState;
    QPointer<QWidget> FView;
    bool FFontChanging = false;
    // Wheel deltas below a notch (WHEEL_DELTA) wait here for the rest.
    int FWheelAccumulator = 0;
    // The Qt event that is being turned into the current message, for
    // DefaultHandler to give back to the native widget.
    QEvent* FNativeEvent = nullptr;
    UINT FNativeMsg = 0;

    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    void FontChanged();
};

// ---------------------------------------------------------------- TWinControl

class TWinControl : public TControl {
public:
    explicit TWinControl(TComponent* AOwner);
    ~TWinControl() override;

    HWND Handle();
    bool HandleAllocated() const { return !FHandle.isNull(); }
    void HandleNeeded();
    void RecreateWnd();
    // The window of a parentless windowed control (a pop-up): its widget is
    // a top-level one; the Parent (if any) stays the logical parent.
    HWND ParentWindow() const { return FParentWindow; }
    void SetParentWindow(HWND v) { FParentWindow = v; }

    int ControlCount() const { return static_cast<int>(FControls.size()); }
    TControl* Controls(int Index) const;
    bool ContainsControl(const TControl* Control) const;
    TControl* ControlAtPos(const TPoint& Pos, bool AllowDisabled, bool AllowWinControls = true) const;

    bool TabStop() const { return FTabStop; }
    void SetTabStop(bool v);
    int TabOrder() const;
    void SetTabOrder(int v);
    // The windowed children in tab order.
    void GetTabOrderList(std::vector<TWinControl*>& List) const;
    TWinControl* FindNextControl(TWinControl* CurControl, bool GoForward, bool CheckTabStop, bool CheckParent) const;
    void SelectNext(TWinControl* CurControl, bool GoForward, bool CheckTabStop);
    void SelectFirst();

    virtual void SetFocus();
    virtual bool Focused() const;
    virtual bool CanFocus() const;

    bool DoubleBuffered() const { return FDoubleBuffered; }
    void SetDoubleBuffered(bool v) { FDoubleBuffered = v; }
    int BorderWidth() const { return FBorderWidth; }
    void SetBorderWidth(int v);
    bool Ctl3D() const { return FCtl3D; }
    void SetCtl3D(bool v);
    bool ParentCtl3D() const { return FParentCtl3D; }
    void SetParentCtl3D(bool v) { FParentCtl3D = v; }

    TRect ClientRect() const override;
    TPoint ClientOrigin() const override;
    // Non-client widths from the window style, scroll bars and border width.
    TNonClient NonClient() const { return FNonClient; }
    bool Showing() const override;
    void Invalidate() override;
    void Update() override;
    void Repaint() override;
    void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
    void SetVisible(bool v) override;
    void Broadcast(TMessage& Message);
    void DisableAlign() { ++FAlignLevel; }
    void EnableAlign();
    void Realign();

    // Scroll bars of the window (SB_HORZ, SB_VERT) with Windows' rules: the
    // bar shows when the range is not empty and the page is below it.
    int SetScrollInfo(int Bar, const TScrollInfo& Info, bool Redraw = true);
    bool GetScrollInfo(int Bar, TScrollInfo& Info) const;
    int SetScrollPos(int Bar, int Pos, bool Redraw = true);
    int GetScrollPos(int Bar) const;
    void SetScrollRange(int Bar, int Min, int Max, bool Redraw = true);
    void ShowScrollBar(int Bar, bool Show);
    bool EnableScrollBar(int Bar, UINT Arrows);
    bool ScrollBarVisible(int Bar) const;
    QScrollBar* ScrollBarWidget(int Bar) const;
    // Scrolls the client area (rectangles in client coordinates).
    void ScrollWindowEx(int dx, int dy, const TRect* Scroll, const TRect* Clip, UINT Flags);
    void InvalidateRect(const TRect* R, bool Erase = true);

    // Window timers: WM_TIMER with the id; a second SetTimer of an id replaces it.
    bool SetTimer(UINT ID, UINT Elapse);
    bool KillTimer(UINT ID);

    // The window style the control was created with (CreateParams).
    DWORD WindowStyle() const { return FStyle; }
    DWORD WindowExStyle() const { return FExStyle; }
    void SetWindowStyle(DWORD Style);  // SetWindowLong(GWL_STYLE) and re-apply

    TNotifyEvent OnEnter;
    TNotifyEvent OnExit;
    TKeyEvent OnKeyDown;
    TKeyPressEvent OnKeyPress;
    TKeyEvent OnKeyUp;

    // The control of a window (nullptr when the widget is no control's).
    static TWinControl* FindControl(HWND Handle);

protected:
    friend class TControl;
    friend class TControlHost;
    friend class TCustomForm;

    virtual void CreateHandle();
    virtual void CreateParams(TCreateParams& Params);
    // Adds the extended styles of the bidirectional mode: WS_EX_RTLREADING
    // with right-to-left reading, WS_EX_LEFTSCROLLBAR with the bar on the
    // left, and with right-to-left alignment WS_EX_RIGHT when the control's
    // own alignment is left-justified. The base CreateParams calls it.
    void AddBiDiModeExStyle(DWORD& ExStyle) const;
    virtual void CreateWnd();
    // Makes the widget of the window. The base makes a TQtWindow<QWidget>.
    virtual void CreateWindowHandle(const TCreateParams& Params);
    // Applies the style of the params to the existing widget.
    virtual void ApplyCreateParams(const TCreateParams& Params);
    virtual void DestroyWnd();
    virtual void DestroyHandle();
    void ViewNeeded() override;
    void DestroyView() override;
    // Installs the widget made by CreateWindowHandle.
    void SetHandleWidget(QWidget* Widget);
    // Is the window natively focused on a click (edits, buttons, lists)?
    virtual bool FocusOnClick() const { return false; }

    virtual void PaintWindow(HDC DC);
    virtual void AlignControls(TControl* AControl, TRect& Rect);
    virtual void AdjustClientRect(TRect& Rect);
    void RecalcNonClient();
    void PlaceScrollBars();
    void ChildrenResized(int dw, int dh);

    virtual void KeyDown(Word& Key, TShiftState Shift);
    virtual void KeyUp(Word& Key, TShiftState Shift);
    virtual void KeyPress(WideChar& Key);
    virtual void DoEnter();
    virtual void DoExit();
    bool DoKeyDown(TWMKey& Message);
    bool DoKeyUp(TWMKey& Message);
    bool DoKeyPress(TWMKey& Message);
    bool IsMenuKey(TWMKey& Message);

    void WndProc(TMessage& Message) override;
    void Dispatch(TMessage& Message) override;
    void DefaultHandler(TMessage& Message) override;
    void CMShowingChanged(TMessage& Message) override;
    void CMEnabledChanged(TMessage& Message) override;
    void CMVisibleChanged(TMessage& Message) override;
    void CMBiDiModeChanged(TMessage& Message) override;

    virtual void WMSetFocus(TWMSetFocus& Message);
    virtual void WMKillFocus(TWMKillFocus& Message);
    virtual void CMEnter(TMessage& Message);
    virtual void CMExit(TMessage& Message);
    virtual void WMKeyDown(TWMKey& Message);
    virtual void WMSysKeyDown(TWMKey& Message);
    virtual void WMKeyUp(TWMKey& Message);
    virtual void WMSysKeyUp(TWMKey& Message);
    virtual void WMChar(TWMKey& Message);
    virtual void CNKeyDown(TWMKey& Message);
    virtual void CNKeyUp(TWMKey& Message);
    virtual void CNChar(TWMKey& Message);
    virtual void CMDialogKey(TWMKey& Message);
    virtual void CMDialogChar(TWMKey& Message);
    virtual void CMWantSpecialKey(TWMKey& Message);
    virtual void CMChildKey(TWMKey& Message);
    virtual void WMGetDlgCode(TMessage& Message);
    virtual void WMCommand(TWMCommand& Message);
    virtual void WMNCPaint(TMessage& Message);
    virtual void WMNCCalcSize(TMessage& Message);  // LParam: TRect* (window rect in, client rect out)
    virtual void WMEraseBkgnd(TMessage& Message);
    virtual void WMSize(TWMSize& Message);
    virtual void WMMove(TWMSize& Message);
    virtual void WMTimer(TWMTimer& Message);
    virtual void WMHScroll(TWMScroll& Message);
    virtual void WMVScroll(TWMScroll& Message);
    virtual void CMRecreateWnd(TMessage& Message);
    virtual void CMFocusChanged(TMessage& Message);
    virtual void WMPaste(TMessage& Message);
    virtual void WMCut(TMessage& Message);
    virtual void WMCopy(TMessage& Message);
    virtual void WMClear(TMessage& Message);
    virtual void WMUndo(TMessage& Message);
    void WMPaint(TWMPaint& Message) override;

    // Where children and the client area start inside the widget.
    TPoint ClientOffset() const { return TPoint(FNonClient.Left, FNonClient.Top); }

    QPointer<QWidget> FHandle;
    HWND FParentWindow = nullptr;
    std::vector<TControl*> FControls;      // all children, z-order
    std::vector<TWinControl*> FTabList;    // windowed children, tab order
    bool FTabStop = false;
    bool FDoubleBuffered = false;
    int FBorderWidth = 0;
    bool FCtl3D = true;
    bool FParentCtl3D = true;
    DWORD FStyle = 0;
    DWORD FExStyle = 0;
    UINT FClassStyle = 0;
    TNonClient FNonClient;
    int FAlignLevel = 0;
    std::unique_ptr<TCanvas> FPaintCanvas;  // the DC of WM_PAINT / WM_NCPAINT

    struct TBarState {
        TScrollInfo Info;
        bool Shown = false;
        bool Forced = false;     // ShowScrollBar(true)
        UINT Disabled = 0;       // ESB_*
        bool DisableNoScroll = false;
        QPointer<QScrollBar> Widget;
    };
    TBarState FBars[2];
    std::map<UINT, int> FTimers;  // our id -> Qt timer id

private:
    void InsertControl(TControl* AControl);
    void RemoveControl(TControl* AControl);
    void UpdateBar(int Bar);
    void ScrollAction(int Bar, int Action);
};

// ---------------------------------------------------------------- TCustomControl

// A windowed control that paints itself on its Canvas in Paint.
class TCustomControl : public TWinControl {
public:
    explicit TCustomControl(TComponent* AOwner);
    ~TCustomControl() override;
    TCanvas* Canvas();
protected:
    virtual void Paint() {}
    void PaintWindow(HDC DC) override;
};

// A control without a window of its own, painted in Paint on its Canvas.
class TGraphicControl : public TControl {
public:
    explicit TGraphicControl(TComponent* AOwner);
    ~TGraphicControl() override;
    TCanvas* Canvas();
protected:
    virtual void Paint() {}
    void WMPaint(TWMPaint& Message) override;
    std::unique_ptr<TCanvas> FCanvas;
};

// The form a control sits on (nullptr when none).
TCustomForm* GetParentForm(const TControl* Control);
// The control that has the mouse captured (nullptr when none).
TControl* GetCaptureControl();
void SetCaptureControl(TControl* Control);
// The windowed control that has the keyboard focus (nullptr when none).
TWinControl* FindFocusedControl();

// Messages to windows.
LRESULT SendMessage(HWND Wnd, UINT Msg, WPARAM WParam = 0, LPARAM LParam = 0);
// Queues the message for the window (a Qt event of a type registered for
// this message id). False when the window is gone.
bool PostMessage(HWND Wnd, UINT Msg, WPARAM WParam = 0, LPARAM LParam = 0);
bool PostMessage(TWinControl* Control, UINT Msg, WPARAM WParam = 0, LPARAM LParam = 0);
// Takes the still queued messages of that id for the window out of the queue.
void RemovePostedMessages(TWinControl* Control, UINT Msg);
// Is a message of that id queued for the window?
bool HasPostedMessage(TWinControl* Control, UINT Msg);

// A window that is never shown and only receives messages: SendMessage
// reaches Method at once, PostMessage through the queue, and a change of
// the system colours (the application's palette) arrives as
// WM_SYSCOLORCHANGE. Freed by DeallocateHWnd.
using TWndMethod = std::function<void(TMessage& Message)>;
HWND AllocateHWnd(TWndMethod Method);
void DeallocateHWnd(HWND Wnd);

bool IsWindowVisible(HWND Wnd);
// The text caret of a window: HideCaret hides it (calls count, as the
// system's do: each HideCaret needs a ShowCaret); the window keeps the
// focus and its text. False for a window that is gone.
bool HideCaret(HWND Wnd);
bool ShowCaret(HWND Wnd);
bool CaretHidden(HWND Wnd);
HWND GetFocus();
HWND SetFocus(HWND Wnd);
TPoint GetCursorPos();
void MessageBeep(UINT Type = 0);
int MessageBeepCount();  // beeps so far (tests count them)
// The time of the input event being handled (ms, like the tick count).
Cardinal GetMessageTime();
// A press that landed elsewhere handed on to Window: it reaches the
// innermost control of Window at the screen point, as a press there would
// (the rest of the gesture stays where it began).
void PassMouseDown(TWinControl* Window, TPoint ScreenPos, TMouseButton Button);

// System metrics and the double-click time: platform/gfx/Gdi.h.

// Paints over what a window's own widget has drawn (call it from WM_PAINT
// after the default handling): Paint gets a canvas in client coordinates,
// clipped to the client area. Nothing happens while the window is hidden.
void PaintOverWindow(TWinControl* Control, const std::function<void(TCanvas*)>& Paint);
