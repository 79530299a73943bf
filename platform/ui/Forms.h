#pragma once
// Forms, the application object, the screen and hints.
//
// A form is a top-level window. Its Left/Top/Width/Height are those of the
// outer frame (caption and borders of the classic look included), its
// ClientWidth/ClientHeight those of the area the controls sit in, as the
// system's forms are laid out. The form keeps track of the focus: WM_SETFOCUS
// of a control runs SetFocusedControl, which sends CM_EXIT to the old active
// control (and its parents up to the common one) and CM_ENTER to the new;
// an exception from CM_EXIT puts the focus back and the change is refused.
//
// OnCreate fires in AfterConstruction (Application->CreateForm and
// TCustomForm::Create call it once the derived constructor has built the
// controls); OnDestroy fires in Free (or Release) before the form is deleted.

#include "platform/ui/Controls.h"

#include <QCursor>
#include <QPointer>
#include <QRect>
#include <functional>
#include <vector>

class QEventLoop;
class TMainMenu;
class THintWindow;

enum TBorderIcon { biSystemMenu, biMinimize, biMaximize, biHelp };
using TBorderIcons = TSet<TBorderIcon>;
enum TPosition {
    poDesigned, poDefault, poDefaultPosOnly, poDefaultSizeOnly, poScreenCenter, poDesktopCenter,
    poMainFormCenter, poOwnerFormCenter
};
enum TFormStyle { fsNormal, fsMDIChild, fsMDIForm, fsStayOnTop };
enum TWindowState { wsNormal, wsMinimized, wsMaximized };
enum TCloseAction { caNone, caHide, caFree, caMinimize };

using TModalResult = int;
constexpr TModalResult mrNone = 0;
constexpr TModalResult mrOk = 1;
constexpr TModalResult mrCancel = 2;
constexpr TModalResult mrAbort = 3;
constexpr TModalResult mrRetry = 4;
constexpr TModalResult mrIgnore = 5;
constexpr TModalResult mrYes = 6;
constexpr TModalResult mrNo = 7;
constexpr TModalResult mrAll = 8;
constexpr TModalResult mrNoToAll = 9;
constexpr TModalResult mrYesToAll = 10;
constexpr TModalResult mrClose = 11;

using TCloseEvent = std::function<void(TObject* Sender, TCloseAction& Action)>;
using TCloseQueryEvent = std::function<void(TObject* Sender, bool& CanClose)>;
using TShortCutEvent = std::function<void(TWMKey& Msg, bool& Handled)>;

class TCustomForm : public TWinControl {
public:
    explicit TCustomForm(TComponent* AOwner);
    ~TCustomForm() override;

    // Makes a form of class T and fires its OnCreate.
    template <typename T, typename... Args>
    static T* Create(Args&&... args) {
        T* f = new T(std::forward<Args>(args)...);
        f->AfterConstruction();
        return f;
    }
    virtual void AfterConstruction();  // OnCreate (once)
    void Free();                        // OnDestroy, then delete
    void Release();                     // Free once the current event is over

    TFormBorderStyle BorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TFormBorderStyle v);
    TBorderIcons BorderIcons() const { return FBorderIcons; }
    void SetBorderIcons(const TBorderIcons& v);
    TPosition Position() const { return FPosition; }
    void SetPosition(TPosition v) { FPosition = v; }
    TFormStyle FormStyle() const { return FFormStyle; }
    void SetFormStyle(TFormStyle v);
    TWindowState WindowState() const { return FWindowState; }
    void SetWindowState(TWindowState v);
    // The outer bounds the form has, or takes again, in the normal state:
    // a maximised or minimised form keeps them for its return.
    TRect NormalBounds() const;
    void SetNormalBounds(const TRect& R);
    bool KeyPreview() const { return FKeyPreview; }
    void SetKeyPreview(bool v) { FKeyPreview = v; }
    int PixelsPerInch() const { return 96; }
    TMainMenu* Menu() const { return FMenu; }
    void SetMenu(TMainMenu* v);

    TWinControl* ActiveControl() const { return FActiveControl; }
    void SetActiveControl(TWinControl* Control);
    void FocusControl(TWinControl* Control);
    // Makes Control the focused control (CM_EXIT / CM_ENTER); false when the
    // change was refused or overtaken by another one.
    virtual bool SetFocusedControl(TWinControl* Control);
    TWinControl* FocusedControl() const { return FFocusedControl; }
    // CM_CANCELMODE to the active control, Sender the pressed control.
    void SendCancelMode(TControl* Sender);
    bool Active() const { return FActive; }

    TModalResult ModalResult() const { return FModalResult; }
    void SetModalResult(TModalResult v);
    bool Modal() const { return FModalLevel > 0; }
    void Show();
    virtual TModalResult ShowModal();
    void Close();
    virtual bool CloseQuery();
    void SetVisible(bool v) override;
    void SetFocus() override;
    virtual bool IsShortCut(TWMKey& Message);
    // Rebuilds the menu bar after the main menu changed.
    void UpdateMenuBarFromMenu();
    // Alt with a character no control took: the menu of the bar with that
    // underlined letter opens; false when the window shows no such menu.
    bool OpenMenuOfAccel(const TWMKey& Message);
    // F10: the menu bar is selected; false when the window shows none.
    bool SelectMenuBar();
    // For tests: called (from the event loop) once a modal form is showing,
    // so that a test can drive it and set its ModalResult.
    static std::function<void(TCustomForm*)> ModalFormHook;

    TNotifyEvent OnCreate;
    TNotifyEvent OnDestroy;
    TNotifyEvent OnShow;
    TNotifyEvent OnHide;
    TNotifyEvent OnActivate;
    TNotifyEvent OnDeactivate;
    TCloseEvent OnClose;
    TCloseQueryEvent OnCloseQuery;
    TShortCutEvent OnShortCut;
    TNotifyEvent OnPaint;

    // The frame around the client and menu area: caption and borders.
    TNonClient OuterFrame() const;
    TRect ClientRect() const override;
    TPoint ClientOrigin() const override;
    bool Showing() const override;
    void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
    void SetClientWidth(int v) override;
    void SetClientHeight(int v) override;

protected:
    friend class TControl;
    friend class TWinControl;
    friend class TControlHost;
    friend class TApplication;
    void CreateParams(TCreateParams& Params) override;
    void CreateWindowHandle(const TCreateParams& Params) override;
    void ApplyCreateParams(const TCreateParams& Params) override;
    void Dispatch(TMessage& Message) override;
    void PaintWindow(HDC DC) override;
    void WMNCCalcSize(TMessage& Message) override;
    void CMDialogKey(TWMKey& Message) override;
    void WMSize(TWMSize& Message) override;
    virtual void DoShow();
    virtual void DoHide();
    virtual void DoClose(TCloseAction& Action);
    virtual void Activate();
    virtual void Deactivate();
    virtual void WMClose(TMessage& Message);
    virtual void CMActivate(TMessage& Message);
    virtual void CMDeactivate(TMessage& Message);
    virtual void CMRelease(TMessage& Message);
    void PlaceOnShow();
    void ControlDestroyed(TControl* Control);
    // Widget geometry from the outer bounds.
    void ApplyFrameGeometry();
    // Outer bounds from the widget (after the window system moved or sized it).
    void TakeWidgetGeometry();
    // The window system maximised, minimised or restored the window.
    void TakeWidgetWindowState();
    void ApplyPendingNormalBounds();
    bool FNormalBoundsPending = false;
    TRect FNormalBounds;

    TFormBorderStyle FBorderStyle = bsSizeable;
    TBorderIcons FBorderIcons{biSystemMenu, biMinimize, biMaximize};
    TPosition FPosition = poDesigned;
    TFormStyle FFormStyle = fsNormal;
    TWindowState FWindowState = wsNormal;
    bool FKeyPreview = false;
    TMainMenu* FMenu = nullptr;
    TWinControl* FActiveControl = nullptr;
    // Whether FActiveControl has had its CM_ENTER: one chosen while the
    // window was hidden or inactive has it when the focus comes to it.
    bool FActiveEntered = false;
    TWinControl* FFocusedControl = nullptr;
    bool FActive = false;
    TModalResult FModalResult = mrNone;
    int FModalLevel = 0;
    QEventLoop* FModalLoop = nullptr;
    class QMenuBar* FMenuBar = nullptr;
    QRect FAppliedGeometry;
    bool FCreated = false;
    bool FReleased = false;
    bool FApplyingGeometry = false;
    bool FFreeing = false;
};

class TForm : public TCustomForm {
public:
    using TCustomForm::TCustomForm;
};

// ---------------------------------------------------------------- hints

class THintWindow : public TCustomControl {
public:
    explicit THintWindow(TComponent* AOwner);
    // The rectangle (at 0,0) the text needs, at most MaxWidth wide.
    virtual TRect CalcHintRect(int MaxWidth, const String& AHint, void* AData);
    virtual void ActivateHint(const TRect& Rect, const String& AHint);
    virtual void ActivateHintData(const TRect& Rect, const String& AHint, void* AData);
    void ReleaseHandle();
protected:
    void CreateParams(TCreateParams& Params) override;
    void ApplyCreateParams(const TCreateParams& Params) override;
    void Paint() override;
};

// ---------------------------------------------------------------- application

using TExceptionEvent = std::function<void(TObject* Sender, const Exception& E)>;

class TApplication : public TComponent {
public:
    TApplication();
    ~TApplication() override;

    const String& Title() const { return FTitle; }
    void SetTitle(const String& v) { FTitle = v; }
    TCustomForm* MainForm() const { return FMainForm; }
    void SetMainForm(TCustomForm* f) { FMainForm = f; }

    // Makes a form of class T owned by the application; the first one made
    // becomes the main form.
    template <typename T>
    void CreateForm(T*& Reference) {
        T* f = new T(this);
        Reference = f;
        if (!FMainForm) FMainForm = f;
        f->AfterConstruction();
    }
    // Shows the main form and runs the event loop until Terminate or the
    // main form closes.
    void Run();
    void ProcessMessages();
    void HandleMessage();
    void Terminate();
    bool Terminated() const { return FTerminated; }

    // Inside a catch block: EAbort is silent; any other exception goes to
    // OnException, else to ShowException.
    void HandleException(TObject* Sender);
    void ShowException(const Exception& E);
    void ShowException(const String& Message);
    int MessageBox(const String& Text, const String& Caption, int Flags);

    // Hints.
    bool ShowHint() const { return FShowHint; }
    void SetShowHint(bool v) { FShowHint = v; }
    int HintPause() const { return FHintPause; }
    void SetHintPause(int v) { FHintPause = v; }
    int HintHidePause() const { return FHintHidePause; }
    void SetHintHidePause(int v) { FHintHidePause = v; }
    TColor HintColor() const { return FHintColor; }
    void SetHintColor(TColor v) { FHintColor = v; }
    // Shows the hint of the control under the cursor: the control must have
    // ShowHint; the text is the nearest non-empty Hint up its parents, and
    // CM_HINTSHOW lets the control change text, place, data and window
    // class (or refuse with Result 1) also when it has no Hint of its own.
    void ActivateHint(const TPoint& CursorPos);
    void CancelHint();
    THintWindow* HintWindow() const { return FHintWindow; }
    // The mouse moved over Control (screen point): a hint shown (or shown
    // until its time ran out) stays so while the mouse stays in its
    // control's cursor rectangle, and goes when it leaves. Otherwise the
    // hint pause (HintPause, which the control may change through
    // CM_HINTSHOWPAUSE) starts again and, when it runs out with the mouse
    // still, the hint of the control under the mouse is shown; it goes
    // after the HideTimeout of its hint information (HintHidePause unless
    // the control said otherwise), or is asked for again after its
    // ReshowTimeout. The window bridge calls it on every plain mouse move.
    void HintMouseMessage(TControl* Control, const TPoint& ScreenPos);

    TExceptionEvent OnException;
    TNotifyEvent OnIdle;
    TNotifyEvent OnActivate;
    TNotifyEvent OnDeactivate;

private:
    String FTitle;
    TCustomForm* FMainForm = nullptr;
    bool FTerminated = false;
    bool FShowHint = true;
    int FHintPause = 500;
    int FHintHidePause = 2500;
    TColor FHintColor = clInfoBk;
    THintWindow* FHintWindow = nullptr;
};

extern TApplication* Application;

// ---------------------------------------------------------------- screen

class TMonitor {
public:
    TRect BoundsRect;
    TRect WorkareaRect;
    bool Primary = true;
    int MonitorNum = 0;
    int Left() const { return BoundsRect.Left; }
    int Top() const { return BoundsRect.Top; }
    int Width() const { return BoundsRect.Width(); }
    int Height() const { return BoundsRect.Height(); }
};

class TScreen : public TComponent {
public:
    TScreen();
    int Width() const;
    int Height() const;
    // The screen's pixels per inch: 96 unless set (a large-font screen).
    int PixelsPerInch() const { return FPixelsPerInch; }
    void SetPixelsPerInch(int v) { FPixelsPerInch = v > 0 ? v : 96; }
    TRect WorkAreaRect() const;
    TRect DesktopRect() const;
    int MonitorCount() const;
    TMonitor Monitors(int Index) const;
    // The monitor nearest the rectangle / point.
    TMonitor MonitorFromRect(const TRect& R) const;
    TMonitor MonitorFromPoint(const TPoint& P) const;

    // Setting crHourGlass (or any cursor) overrides every window's cursor;
    // crDefault gives the windows theirs back.
    TCursor Cursor() const { return FCursor; }
    void SetCursor(TCursor v);
    // The registry of cursors: the standard ones and those an application
    // adds (a QCursor made from its bitmaps).
    HCURSOR Cursors(TCursor Index) const;
    void SetCursors(TCursor Index, HCURSOR C);

    TCustomForm* ActiveForm() const;
    TWinControl* ActiveControl() const;
    int FormCount() const { return static_cast<int>(FForms.size()); }
    TCustomForm* Forms(int Index) const { return FForms.at(Index); }
    TFont* HintFont() const { return FHintFont.get(); }
    TFont* MenuFont() const { return FHintFont.get(); }

    TNotifyEvent OnActiveControlChange;
    TNotifyEvent OnActiveFormChange;

private:
    friend class TCustomForm;
    TCursor FCursor = crDefault;
    std::vector<TCustomForm*> FForms;
    std::unique_ptr<TFont> FHintFont;
    int FPixelsPerInch = 96;
};

extern TScreen* Screen;

// Shows the form and returns once the window system shows it painted (a
// couple of seconds at the most), for work about to keep the program from
// its events for a while (a wait for what lies outside it): the person sees
// the window meanwhile rather than an empty frame.
void ShowPainted(TCustomForm* Form);

