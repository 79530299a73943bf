#include "platform/ui/Forms.h"

#include "platform/core/Clock.h"
#include "platform/gfx/Gdi.h"
#include "platform/gfx/Graphics.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Menus.h"
#include "platform/ui/QtHost.h"
#include "platform/ui/WindowPlace.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPointer>
#include <QProxyStyle>
#include <QScreen>
#include <QStyleOptionSlider>
#include <QTimer>
#include <QWheelEvent>
#include <QWindow>
#include <algorithm>
#include <climits>
#include <cstdint>
#include <functional>

namespace {
TApplication& AppInstance() {
    static TApplication app;
    return app;
}
TScreen& ScreenInstance() {
    static TScreen screen;
    return screen;
}

// Forms still alive when Qt goes down are freed first, while their widgets
// can still be deleted.
void FreeFormsAtExit() {
    Application->DestroyComponents();
    while (Screen->FormCount() > 0) delete Screen->Forms(Screen->FormCount() - 1);
}
// Qt's Windows style, the dotted groove of a scroll bar filled band by band:
// Qt shares one fill of a tall dotted area out among threads, and the first
// such fill starts a pool of them (one a processor) to fill a strip of
// pixels. The dots stand where one fill puts them: the pattern follows the
// painter's origin, not the band's.
class TClassicStyle : public QProxyStyle {
public:
    TClassicStyle() : QProxyStyle(QStringLiteral("Windows")) {}
    void drawControl(ControlElement Element, const QStyleOption* Option, QPainter* Painter,
                     const QWidget* Widget) const override {
        const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(Option);
        // The pages, and the whole groove of a disabled bar (its slider).
        const bool groove = Element == CE_ScrollBarAddPage || Element == CE_ScrollBarSubPage ||
                            (Element == CE_ScrollBarSlider && !(Option->state & State_Enabled));
        if (!bar || !groove || Option->rect.height() <= GrooveBand) {
            QProxyStyle::drawControl(Element, Option, Painter, Widget);
            return;
        }
        QStyleOptionSlider band(*bar);
        const QRect whole = Option->rect;
        for (int top = whole.top(); top <= whole.bottom(); top += GrooveBand) {
            band.rect = QRect(whole.left(), top, whole.width(), std::min(GrooveBand, whole.bottom() + 1 - top));
            QProxyStyle::drawControl(Element, &band, Painter, Widget);
        }
    }

private:
    // Fewer rows than Qt shares out.
    static constexpr int GrooveBand = 64;
};

// The classic look: Qt's Windows style with the fixed classic palette, so
// pictures of windows are the same on every machine.
void ApplyClassicLook() {
    QApplication::setStyle(new TClassicStyle);
    QPalette p;
    auto set = [&p](QPalette::ColorRole role, TColor c) { p.setColor(role, ColorToQColor(c)); };
    set(QPalette::Window, clBtnFace);
    set(QPalette::WindowText, clWindowText);
    set(QPalette::Base, clWindow);
    set(QPalette::AlternateBase, clBtnFace);
    set(QPalette::Text, clWindowText);
    set(QPalette::Button, clBtnFace);
    set(QPalette::ButtonText, clBtnText);
    set(QPalette::Light, clBtnHighlight);
    set(QPalette::Midlight, cl3DLight);
    set(QPalette::Mid, clBtnShadow);
    set(QPalette::Dark, clBtnShadow);
    set(QPalette::Shadow, cl3DDkShadow);
    set(QPalette::Highlight, clHighlight);
    set(QPalette::HighlightedText, clHighlightText);
    set(QPalette::ToolTipBase, clInfoBk);
    set(QPalette::ToolTipText, clInfoText);
    p.setColor(QPalette::Disabled, QPalette::Text, ColorToQColor(clGrayText));
    p.setColor(QPalette::Disabled, QPalette::WindowText, ColorToQColor(clGrayText));
    p.setColor(QPalette::Disabled, QPalette::ButtonText, ColorToQColor(clGrayText));
    QApplication::setPalette(p);
}

// The wait cursor over every window while the program waits for what lies
// outside it; a wait not given up ends when the program next turns to its
// events (the work after it is still a wait for the person).
void ShowOutsideWait(bool Waiting) {
    static bool shown = false;
    if (Waiting == shown) return;
    shown = Waiting;
    if (!Waiting) {
        QApplication::restoreOverrideCursor();
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QTimer::singleShot(0, qApp, [] { ShowOutsideWait(false); });
}

void RegisterExitCleanup() {
    static bool done = false;
    if (done) return;
    done = true;
    qAddPostRoutine(FreeFormsAtExit);
    ApplyClassicLook();
    OutsideWait::SetIndicator(ShowOutsideWait);
}
}  // namespace

TApplication* Application = &AppInstance();
TScreen* Screen = &ScreenInstance();

std::function<void(TCustomForm*)> TCustomForm::ModalFormHook;

// ---------------------------------------------------------------- TCustomForm

TCustomForm::TCustomForm(TComponent* AOwner) : TWinControl(AOwner) {
    RegisterExitCleanup();
    FVisible = false;
    FParentFont = false;
    FColor = clBtnFace;
    FControlStyle = {csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks};
    FWidth = 320;
    FHeight = 240;
    Screen->FForms.push_back(this);
}

TCustomForm::~TCustomForm() {
    auto& forms = Screen->FForms;
    forms.erase(std::remove(forms.begin(), forms.end(), this), forms.end());
    if (Application->MainForm() == this) Application->SetMainForm(nullptr);
    if (FModalLoop) FModalLoop->quit();
    if (FMenu) FMenu->SetForm(nullptr);
    FActiveControl = nullptr;
    FFocusedControl = nullptr;
}

void TCustomForm::AfterConstruction() {
    if (FCreated) return;
    FCreated = true;
    if (OnCreate) OnCreate(this);
}

void TCustomForm::Free() {
    if (FFreeing) return;
    FFreeing = true;
    if (OnDestroy) GuardedCall([this] { OnDestroy(this); });
    delete this;
}

void TCustomForm::Release() {
    if (FReleased) return;
    FReleased = true;
    PostMessage(this, CM_RELEASE);
}

void TCustomForm::CMRelease(TMessage&) { Free(); }

TNonClient TCustomForm::OuterFrame() const {
    const TMetricsProfile& m = MetricsProfile();
    int frame = 0, caption = 0;
    switch (FBorderStyle) {
        case bsNone: break;
        case bsSingle: case bsDialog: frame = m.FixedFrame; caption = m.CaptionHeight; break;
        case bsSizeable: frame = m.SizeFrame; caption = m.CaptionHeight; break;
        case bsToolWindow: frame = m.FixedFrame; caption = m.SmallCaptionHeight; break;
        case bsSizeToolWin: frame = m.SizeFrame; caption = m.SmallCaptionHeight; break;
    }
    return TNonClient{frame, frame + caption, frame, frame};
}

TRect TCustomForm::ClientRect() const { return TWinControl::ClientRect(); }

TPoint TCustomForm::ClientOrigin() const {
    TNonClient o = OuterFrame();
    if (FHandle) return TWinControl::ClientOrigin();
    return TPoint(FLeft + o.Left + FNonClient.Left, FTop + o.Top + FNonClient.Top);
}

bool TCustomForm::Showing() const { return FVisible && FHandle && FHandle->isVisible(); }

void TCustomForm::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
    TWinControl::SetBounds(ALeft, ATop, AWidth, AHeight);
}

void TCustomForm::SetClientWidth(int v) {
    TNonClient o = OuterFrame();
    SetWidth(v + o.Left + o.Right + FNonClient.Left + FNonClient.Right);
}
void TCustomForm::SetClientHeight(int v) {
    TNonClient o = OuterFrame();
    SetHeight(v + o.Top + o.Bottom + FNonClient.Top + FNonClient.Bottom);
}

void TCustomForm::ApplyFrameGeometry() {
    if (!FHandle) return;
    TNonClient o = OuterFrame();
    QRect g(FLeft + o.Left, FTop + o.Top, std::max(0, FWidth - o.Left - o.Right), std::max(0, FHeight - o.Top - o.Bottom));
    FAppliedGeometry = g;
    FApplyingGeometry = true;
    FHandle->setGeometry(g);
    FApplyingGeometry = false;
    if (FMenuBar) FMenuBar->setGeometry(0, 0, g.width(), FNonClient.Top - FBorderWidth);
}

void TCustomForm::TakeWidgetGeometry() {
    if (!FHandle || FApplyingGeometry) return;
    QRect g = FHandle->geometry();
    if (g == FAppliedGeometry) return;
    FAppliedGeometry = g;
    TNonClient o = OuterFrame();
    const TRect oldClient = ClientRect();
    const bool sized = g.width() != FWidth - o.Left - o.Right || g.height() != FHeight - o.Top - o.Bottom;
    FLeft = g.x() - o.Left;
    FTop = g.y() - o.Top;
    FWidth = g.width() + o.Left + o.Right;
    FHeight = g.height() + o.Top + o.Bottom;
    if (sized) {
        RecalcNonClient();
        TRect nc = ClientRect();
        ChildrenResized(nc.Width() - oldClient.Width(), nc.Height() - oldClient.Height());
        Perform(WM_SIZE, SIZE_RESTORED, MakeLParam(Word(nc.Width()), Word(nc.Height())));
        Realign();
        Resize();
        if (FMenuBar) FMenuBar->setGeometry(0, 0, g.width(), FNonClient.Top - FBorderWidth);
    }
}

void TCustomForm::SetBorderStyle(TFormBorderStyle v) {
    if (FBorderStyle == v) return;
    // The client area keeps its size; the frame around it changes.
    TRect c = ClientRect();
    FBorderStyle = v;
    if (FHandle) RecreateWnd();
    SetClientWidth(c.Width());
    SetClientHeight(c.Height());
}

void TCustomForm::SetBorderIcons(const TBorderIcons& v) {
    FBorderIcons = v;
    if (FHandle) RecreateWnd();
}

void TCustomForm::SetFormStyle(TFormStyle v) {
    FFormStyle = v;
    if (FHandle) RecreateWnd();
}

void TCustomForm::SetWindowState(TWindowState v) {
    FWindowState = v;
    if (!FHandle || !FHandle->isVisible()) {
        if (v == wsNormal) ApplyPendingNormalBounds();
        return;
    }
    switch (v) {
        case wsNormal:
            FHandle->showNormal();
            ApplyPendingNormalBounds();
            break;
        case wsMinimized: FHandle->showMinimized(); break;
        case wsMaximized: FHandle->showMaximized(); break;
    }
}

TRect TCustomForm::NormalBounds() const {
    if (FWindowState != wsNormal && FHandle) {
        if (FNormalBoundsPending) return FNormalBounds;
        const QRect g = FHandle->normalGeometry();
        if (g.isValid()) {
            const TNonClient o = OuterFrame();
            return TRect(g.x() - o.Left, g.y() - o.Top, g.right() + 1 + o.Right, g.bottom() + 1 + o.Bottom);
        }
    }
    return TRect(FLeft, FTop, FLeft + FWidth, FTop + FHeight);
}

void TCustomForm::SetNormalBounds(const TRect& R) {
    if (FWindowState != wsNormal && FHandle) {
        // Kept until the form is back in the normal state, so that the
        // maximised window stays as it is.
        FNormalBounds = R;
        FNormalBoundsPending = true;
        return;
    }
    SetBounds(R.Left, R.Top, R.Width(), R.Height());
}

void TCustomForm::ApplyPendingNormalBounds() {
    if (!FNormalBoundsPending) return;
    FNormalBoundsPending = false;
    SetBounds(FNormalBounds.Left, FNormalBounds.Top, FNormalBounds.Width(), FNormalBounds.Height());
}

void TCustomForm::TakeWidgetWindowState() {
    if (!FHandle) return;
    const Qt::WindowStates s = FHandle->windowState();
    const TWindowState now = s & Qt::WindowMinimized ? wsMinimized : s & Qt::WindowMaximized ? wsMaximized : wsNormal;
    if (now == FWindowState) return;
    FWindowState = now;
    // The window system puts its own normal geometry back after telling of
    // the change: the kept bounds follow it.
    if (now == wsNormal && FNormalBoundsPending)
        QMetaObject::invokeMethod(
            FHandle.data(), [this] { ApplyPendingNormalBounds(); }, Qt::QueuedConnection);
}

void TCustomForm::SetMenu(TMainMenu* v) {
    if (FMenu) FMenu->SetForm(nullptr);
    FMenu = v;
    if (FMenu) FMenu->SetForm(this);
    UpdateMenuBarFromMenu();
}

void TCustomForm::UpdateMenuBarFromMenu() {
    if (!FHandle) return;
    const bool want = FMenu != nullptr;
    if (want && !FMenuBar) {
        FMenuBar = new QMenuBar(FHandle.data());
        FMenuBar->setNativeMenuBar(false);
    }
    if (FMenuBar) {
        if (want) FMenu->BuildMenuBar(FMenuBar);
        FMenuBar->setVisible(want);
    }
    const TRect c = ClientRect();
    RecalcNonClient();
    if (want) FMenuBar->setGeometry(0, 0, FHandle->width(), MetricsProfile().MenuHeight);
    // The client area keeps its size: the menu bar adds to the window.
    if (c != ClientRect()) SetClientHeight(c.Height());
}

void TCustomForm::CreateParams(TCreateParams& Params) {
    TWinControl::CreateParams(Params);
    Params.Style = WS_CLIPCHILDREN;
    Params.WndParent = nullptr;
    switch (FBorderStyle) {
        case bsNone: Params.Style |= WS_POPUP; break;
        case bsSingle: case bsToolWindow: Params.Style |= WS_CAPTION | WS_BORDER; break;
        case bsSizeable: case bsSizeToolWin: Params.Style |= WS_CAPTION | WS_THICKFRAME; break;
        case bsDialog: Params.Style |= WS_POPUP | WS_CAPTION; Params.ExStyle |= WS_EX_DLGMODALFRAME; break;
    }
    if (FBorderIcons.Contains(biSystemMenu)) Params.Style |= WS_SYSMENU;
    if (FBorderIcons.Contains(biMinimize) && FBorderStyle != bsDialog) Params.Style |= WS_MINIMIZEBOX;
    if (FBorderIcons.Contains(biMaximize) && FBorderStyle != bsDialog) Params.Style |= WS_MAXIMIZEBOX;
    if (FBorderStyle == bsToolWindow || FBorderStyle == bsSizeToolWin) Params.ExStyle |= WS_EX_TOOLWINDOW;
    if (FFormStyle == fsStayOnTop) Params.ExStyle |= WS_EX_TOPMOST;
}

void TCustomForm::CreateWindowHandle(const TCreateParams& Params) {
    auto* w = new TQtWindow<QWidget>(this, nullptr);
    SetHandleWidget(w);
    w->setAttribute(Qt::WA_NoSystemBackground, false);
    // A menu given before the window existed gets its bar now.
    if (FMenu) UpdateMenuBarFromMenu();
}

void TCustomForm::ApplyCreateParams(const TCreateParams& Params) {
    FStyle = Params.Style;
    FExStyle = Params.ExStyle;
    FClassStyle = Params.WindowClass.style;
    Qt::WindowFlags f = Qt::Window;
    switch (FBorderStyle) {
        case bsNone: f = Qt::Window | Qt::FramelessWindowHint; break;
        case bsDialog: f = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint; break;
        case bsToolWindow: case bsSizeToolWin: f = Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint; break;
        case bsSingle: case bsSizeable:
            f = Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
            if (FBorderIcons.Contains(biMinimize)) f |= Qt::WindowMinimizeButtonHint;
            if (FBorderIcons.Contains(biMaximize)) f |= Qt::WindowMaximizeButtonHint;
            break;
    }
    if (FFormStyle == fsStayOnTop) f |= Qt::WindowStaysOnTopHint;
    const bool wasVisible = FHandle->isVisible();
    if (FHandle->windowFlags() != f) FHandle->setWindowFlags(f);
    if (FBorderStyle == bsSingle || FBorderStyle == bsDialog || FBorderStyle == bsToolWindow) {
        TNonClient o = OuterFrame();
        FHandle->setFixedSize(std::max(0, FWidth - o.Left - o.Right), std::max(0, FHeight - o.Top - o.Bottom));
    } else {
        FHandle->setMinimumSize(0, 0);
        FHandle->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    }
    FHandle->setWindowTitle(FText);
    RecalcNonClient();
    ApplyFrameGeometry();
    if (wasVisible) FHandle->show();
}

void TCustomForm::WMNCCalcSize(TMessage& Message) {
    auto* r = reinterpret_cast<TRect*>(Message.LParam);
    if (!r) return;
    if (FMenu && FMenuBar) r->Top += MetricsProfile().MenuHeight;
    r->Inflate(-FBorderWidth, -FBorderWidth);
}

void TCustomForm::WMSize(TWMSize& Message) {
    if (FHandle && (FBorderStyle == bsSingle || FBorderStyle == bsDialog || FBorderStyle == bsToolWindow)) {
        TNonClient o = OuterFrame();
        FApplyingGeometry = true;
        FHandle->setFixedSize(std::max(0, FWidth - o.Left - o.Right), std::max(0, FHeight - o.Top - o.Bottom));
        FApplyingGeometry = false;
        FAppliedGeometry = FHandle->geometry();
    }
    TWinControl::WMSize(Message);
}

void TCustomForm::PaintWindow(HDC DC) {
    if (OnPaint) OnPaint(this);
}

void TCustomForm::Dispatch(TMessage& m) {
    switch (m.Msg) {
        case WM_CLOSE: WMClose(m); break;
        case CM_ACTIVATE: CMActivate(m); break;
        case CM_DEACTIVATE: CMDeactivate(m); break;
        case CM_RELEASE: CMRelease(m); break;
        case WM_SETTEXT:
            TWinControl::Dispatch(m);
            if (FHandle) FHandle->setWindowTitle(FText);
            break;
        default: TWinControl::Dispatch(m); break;
    }
}

void TCustomForm::WMClose(TMessage&) { Close(); }

void TCustomForm::CMActivate(TMessage&) {
    FActive = true;
    if (FActiveControl && FActiveControl->HandleAllocated() && !FActiveControl->Focused())
        FActiveControl->FHandle->setFocus(Qt::ActiveWindowFocusReason);
    Activate();
}
void TCustomForm::CMDeactivate(TMessage&) {
    FActive = false;
    Deactivate();
}
void TCustomForm::Activate() {
    if (OnActivate) OnActivate(this);
}
void TCustomForm::Deactivate() {
    if (OnDeactivate) OnDeactivate(this);
}
void TCustomForm::DoShow() {
    if (OnShow) OnShow(this);
}
void TCustomForm::DoHide() {
    if (OnHide) OnHide(this);
}
void TCustomForm::DoClose(TCloseAction& Action) {
    if (OnClose) OnClose(this, Action);
}

void TCustomForm::PlaceOnShow() {
    // The window the program is working on: the active one, else the main one.
    TCustomForm* working = Screen->ActiveForm();
    if (!working || working == this || !working->Showing()) working = Application->MainForm();
    if (working && (working == this || !working->Showing())) working = nullptr;
    // A window that opens maximised fills the monitor of that window: its
    // normal place moves there with it, also when it was shown before and
    // filled another monitor then.
    if (FWindowState == wsMaximized && working) {
        const TRect normal = NormalBounds();
        const TRect to = Screen->MonitorFromRect(working->BoundsRect()).WorkareaRect;
        const TRect from = Screen->MonitorFromRect(normal).WorkareaRect;
        if (to != from) {
            FNormalBoundsPending = false;
            if (FHandle && (FHandle->windowState() & Qt::WindowMaximized)) {
                // Hidden, the window lets go of the monitor it filled; it is
                // maximised again as it shows.
                FHandle->setWindowState(FHandle->windowState() & ~Qt::WindowMaximized);
                FWindowState = wsMaximized;
            }
            SetBounds(normal.Left - from.Left + to.Left, normal.Top - from.Top + to.Top, normal.Width(), normal.Height());
        }
    }
    // A window centred on another opens on that one's monitor; one centred on
    // the screen opens on the monitor the program is working on. Either way
    // it stays inside that monitor's work area.
    auto centreOn = [&](const TRect& r) {
        const TPoint at = CentredWindowPlace(r, FWidth, FHeight);
        SetBounds(at.X, at.Y, FWidth, FHeight);
    };
    auto centreOnScreen = [&] {
        centreOn(working ? Screen->MonitorFromRect(working->BoundsRect()).WorkareaRect : Screen->WorkAreaRect());
    };
    switch (FPosition) {
        case poScreenCenter:
        case poDesktopCenter:
            centreOnScreen();
            break;
        case poMainFormCenter:
            if (TCustomForm* m = Application->MainForm(); m && m != this) centreOn(m->BoundsRect());
            else centreOnScreen();
            break;
        case poOwnerFormCenter:
            if (auto* o = dynamic_cast<TCustomForm*>(Owner()); o && o != this) centreOn(o->BoundsRect());
            else if (TCustomForm* m = Application->MainForm(); m && m != this) centreOn(m->BoundsRect());
            else centreOnScreen();
            break;
        default:
            break;
    }
}

void TCustomForm::SetVisible(bool v) {
    if (!v) {
        if (!FVisible) return;
        FVisible = false;
        if (FHandle) FHandle->hide();
        DoHide();
        Perform(CM_VISIBLECHANGED, 0);
        return;
    }
    HandleNeeded();
    if (FVisible) {
        if (QGuiApplication::platformName() != QLatin1String("offscreen")) FHandle->raise();
        FHandle->activateWindow();
        return;
    }
    // Placed each time it shows: a centred window centres on where its
    // window stands now, not where it stood the first time.
    PlaceOnShow();
    DoShow();
    FVisible = true;
    // The keys go to the active control, or, when there is none or it can
    // no longer take them (hidden or disabled meanwhile), to the first
    // control of the tab order that can: chosen now that the window is
    // visible, since no control of a hidden window can take the focus.
    if (!FActiveControl || !FActiveControl->CanFocus()) {
        FActiveControl = FindNextControl(nullptr, true, true, false);
        FActiveEntered = false;
    }
    ApplyFrameGeometry();
    switch (FWindowState) {
        case wsMinimized: FHandle->showMinimized(); break;
        case wsMaximized:
            // It fills the monitor of its normal place, also when the window
            // system has not yet heard of a move made while it was hidden.
            if (QWindow* w = FHandle->windowHandle())
                if (QScreen* s = QGuiApplication::screenAt(FHandle->geometry().center())) w->setScreen(s);
            FHandle->showMaximized();
            break;
        default: FHandle->show(); break;
    }
    if (QGuiApplication::platformName() != QLatin1String("offscreen")) FHandle->raise();
    FHandle->activateWindow();
    QApplication::setActiveWindow(FHandle.data());
    if (FActiveControl && FActiveControl->HandleAllocated()) FActiveControl->FHandle->setFocus(Qt::ActiveWindowFocusReason);
    else FHandle->setFocus(Qt::ActiveWindowFocusReason);
    Perform(CM_VISIBLECHANGED, 1);
}

void TCustomForm::Show() {
    SetVisible(true);
}

void TCustomForm::SetFocus() {
    if (!FVisible) throw EInvalidOperation(QStringLiteral("Cannot focus a disabled or invisible window"));
    HandleNeeded();
    FHandle->activateWindow();
    QApplication::setActiveWindow(FHandle.data());
    if (FActiveControl && FActiveControl->HandleAllocated()) FActiveControl->FHandle->setFocus(Qt::OtherFocusReason);
    else FHandle->setFocus(Qt::OtherFocusReason);
}

void TCustomForm::SetActiveControl(TWinControl* Control) {
    if (FActiveControl == Control) {
        // Asked for from the leaving control's own CM_EXIT: keeping the focus
        // there refuses the change in progress. A control that lost the
        // focus without leaving (disabled or hidden while it had it) takes
        // it again: otherwise its next click would find it unfocused and be
        // dropped.
        if (Control && (FFocusedControl != Control || !Control->Focused())) {
            FFocusedControl = Control;
            if (Control->HandleAllocated()) Control->FHandle->setFocus(Qt::OtherFocusReason);
        }
        return;
    }
    if (Control && (Control == this || GetParentForm(Control) != this || (FVisible && !Control->CanFocus())))
        throw EInvalidOperation(QStringLiteral("Cannot focus a disabled or invisible window"));
    if (!FVisible || !FHandle || !FHandle->isVisible()) {
        FActiveControl = Control;
        FActiveEntered = false;
        return;
    }
    if (Control) {
        Control->HandleNeeded();
        Control->FHandle->setFocus(Qt::OtherFocusReason);
        // An inactive window takes the focus child now and the focus when activated.
        if (!FHandle->isActiveWindow()) {
            FActiveControl = Control;
            FActiveEntered = false;
        }
    } else {
        FHandle->setFocus(Qt::OtherFocusReason);
    }
}

void TCustomForm::FocusControl(TWinControl* Control) {
    if (!Control->CanFocus()) throw EInvalidOperation(QStringLiteral("Cannot focus a disabled or invisible window"));
    SetActiveControl(Control);
    if (FVisible && FHandle && !FHandle->isActiveWindow()) {
        FHandle->activateWindow();
        QApplication::setActiveWindow(FHandle.data());
    }
}

bool TCustomForm::SetFocusedControl(TWinControl* Control) {
    if (FComponentState.Contains(csDestroying)) return false;
    TWinControl* target = Control == this ? nullptr : Control;
    FFocusedControl = Control;
    // A control chosen before the focus came is entered now, from the form down.
    if (!FActiveEntered) {
        FActiveControl = nullptr;
        FActiveEntered = true;
    }
    TWinControl* before = FActiveControl;
    try {
        while (FActiveControl && !FActiveControl->ContainsControl(Control)) {
            TWinControl* leaving = FActiveControl;
            leaving->Perform(CM_EXIT);
            if (FFocusedControl != Control) return false;
            TWinControl* p = leaving->Parent();
            FActiveControl = (p == this) ? nullptr : p;
        }
    } catch (...) {
        // A refused exit: the focus goes back where it was.
        FActiveControl = before;
        FFocusedControl = before;
        if (before && before->HandleAllocated()) before->FHandle->setFocus(Qt::OtherFocusReason);
        throw;
    }
    std::vector<TWinControl*> chain;
    for (TWinControl* c = target; c && c != FActiveControl && c != this; c = c->Parent()) chain.push_back(c);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        FActiveControl = *it;
        (*it)->Perform(CM_ENTER);
        if (FFocusedControl != Control) return false;
    }
    FActiveControl = target;
    if (Screen->OnActiveControlChange) Screen->OnActiveControlChange(Screen);
    return true;
}

void TCustomForm::SendCancelMode(TControl* Sender) {
    if (FActiveControl) FActiveControl->Perform(CM_CANCELMODE, 0, reinterpret_cast<LPARAM>(Sender));
}

void TCustomForm::ControlDestroyed(TControl* Control) {
    if (Control == this) return;
    if (FActiveControl && (FActiveControl == Control || (dynamic_cast<TWinControl*>(Control) &&
                                                         static_cast<TWinControl*>(Control)->ContainsControl(FActiveControl))))
        FActiveControl = nullptr;
    if (FFocusedControl && (FFocusedControl == Control || (dynamic_cast<TWinControl*>(Control) &&
                                                           static_cast<TWinControl*>(Control)->ContainsControl(FFocusedControl))))
        FFocusedControl = nullptr;
}

void TCustomForm::CMDialogKey(TWMKey& Message) {
    TShiftState shift = KeyboardShiftState();
    if (!shift.Contains(ssAlt) && !shift.Contains(ssCtrl)) {
        switch (Message.CharCode()) {
            case VK_TAB:
                SelectNext(FActiveControl, !shift.Contains(ssShift), true);
                Message.Result = 1;
                return;
            case VK_LEFT: case VK_RIGHT: case VK_UP: case VK_DOWN:
                if (FActiveControl && FActiveControl->Parent()) {
                    const bool fwd = Message.CharCode() == VK_RIGHT || Message.CharCode() == VK_DOWN;
                    if (TWinControl* n = FActiveControl->Parent()->FindNextControl(FActiveControl, fwd, false, true))
                        n->SetFocus();
                    Message.Result = 1;
                    return;
                }
                break;
            default:
                break;
        }
    }
    TWinControl::CMDialogKey(Message);
}

bool TCustomForm::OpenMenuOfAccel(const TWMKey& Message) {
    return FMenu && FMenuBar && FMenuBar->isVisible() && FMenu->OpenItemOfAccel(Message);
}

bool TCustomForm::SelectMenuBar() {
    if (!FMenu || !FMenuBar || !FMenuBar->isVisible()) return false;
    FMenu->SelectBar();
    return true;
}

bool TCustomForm::IsShortCut(TWMKey& Message) {
    bool handled = false;
    if (OnShortCut) OnShortCut(Message, handled);
    if (handled) return true;
    if (FMenu && FMenu->IsShortCut(Message)) return true;
    return false;
}

void TCustomForm::SetModalResult(TModalResult v) {
    FModalResult = v;
    if (v != mrNone && FModalLoop) FModalLoop->quit();
}

bool TCustomForm::CloseQuery() {
    bool can = true;
    if (OnCloseQuery) OnCloseQuery(this, can);
    return can;
}

void TCustomForm::Close() {
    if (FModalLevel > 0) {
        SetModalResult(mrCancel);
        return;
    }
    if (!CloseQuery()) return;
    TCloseAction action = caHide;
    DoClose(action);
    if (action == caNone) return;
    if (Application->MainForm() == this) {
        Hide();
        Application->Terminate();
        return;
    }
    switch (action) {
        case caHide: Hide(); break;
        case caMinimize: SetWindowState(wsMinimized); break;
        case caFree: Hide(); Release(); break;
        default: break;
    }
}

TModalResult TCustomForm::ShowModal() {
    if (FVisible || !FEnabled || FModalLevel > 0)
        throw EInvalidOperation(QStringLiteral("Cannot make a visible window modal"));
    FModalResult = mrNone;
    // The window at work before has the keys back afterwards, whichever
    // window the window system would activate next.
    TCustomForm* before = Screen->ActiveForm();
    QPointer<QWidget> beforeWindow(before && before != this ? before->View() : nullptr);
    ++FModalLevel;
    HandleNeeded();
    FHandle->setWindowModality(Qt::ApplicationModal);
    // It belongs to the window it was opened from, which the window system
    // then keeps behind it.
    SetWindowOwner(FHandle.data(), WindowAtWork());
    QEventLoop loop;
    FModalLoop = &loop;
    QPointer<QWidget> alive(FHandle.data());
    try {
        Show();
        if (ModalFormHook) {
            QTimer::singleShot(0, FHandle.data(), [this] { GuardedCall([this] { if (ModalFormHook) ModalFormHook(this); }); });
        }
        for (;;) {
            if (FModalResult == mrNone) loop.exec();
            if (!alive) break;
            if (Application->Terminated()) {
                FModalResult = mrCancel;
                break;
            }
            if (FModalResult != mrNone) {
                // Closing can be refused (OnCloseQuery, caNone).
                TCloseAction action = caNone;
                if (CloseQuery()) {
                    action = caHide;
                    DoClose(action);
                }
                if (action == caNone) FModalResult = mrNone;
                else {
                    if (action == caFree) Release();
                    break;
                }
            }
        }
    } catch (...) {
        if (alive) {
            FModalLoop = nullptr;
            --FModalLevel;
            FHandle->setWindowModality(Qt::NonModal);
            SetWindowOwner(FHandle.data(), nullptr);
        }
        throw;
    }
    TModalResult r = FModalResult;
    if (!alive) return r;
    FModalLoop = nullptr;
    --FModalLevel;
    Hide();
    FHandle->setWindowModality(Qt::NonModal);
    SetWindowOwner(FHandle.data(), nullptr);
    if (beforeWindow && before->Showing() && QApplication::activeWindow() != beforeWindow) before->SetFocus();
    return r;
}

// ---------------------------------------------------------------- hints

THintWindow::THintWindow(TComponent* AOwner) : TCustomControl(AOwner) {
    FVisible = false;
    FColor = clInfoBk;
    FParentFont = false;
}

void THintWindow::CreateParams(TCreateParams& Params) {
    TCustomControl::CreateParams(Params);
    Params.Style = WS_POPUP | WS_BORDER;
    Params.ExStyle = WS_EX_TOOLWINDOW | WS_EX_TOPMOST;
}

namespace {

// Input that the window system hands a hint although it should pass
// through (an X server that has lost the hint's input shape): a press, a
// release, a double click, a drag or a turn of the wheel goes on to the
// widget under the hint, as if the hint were not there. A press or a turn
// ends the hint, as it does anywhere else; plain moves over the hint are
// no place of a hint and stay with it.
class THintInputPasser : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* Watched, QEvent* e) override {
        const QEvent::Type t = e->type();
        if (t == QEvent::Wheel) {
            auto* we = static_cast<QWheelEvent*>(e);
            const QPoint g = we->globalPosition().toPoint();
            if (Application) Application->CancelHint();
            QWidget* under = Under(Watched, g);
            QPoint local = under ? under->mapFromGlobal(g) : QPoint();
            // On up from a widget that leaves the wheel, as the window
            // system's own wheel goes.
            for (QPointer<QWidget> w = under; w;) {
                QWheelEvent copy(QPointF(local), QPointF(g), we->pixelDelta(), we->angleDelta(), we->buttons(),
                                 we->modifiers(), we->phase(), we->inverted());
                QApplication::sendEvent(w, &copy);
                if (!w || copy.isAccepted() || w->isWindow()) break;
                local = w->mapToParent(local);
                w = w->parentWidget();
            }
            return true;
        }
        if (t != QEvent::MouseButtonPress && t != QEvent::MouseButtonDblClick && t != QEvent::MouseButtonRelease &&
            t != QEvent::MouseMove)
            return false;
        auto* me = static_cast<QMouseEvent*>(e);
        if (t == QEvent::MouseMove && me->buttons() == Qt::NoButton) return false;
        const QPoint g = me->globalPosition().toPoint();
        QWidget* to = nullptr;
        if (t == QEvent::MouseButtonPress || t == QEvent::MouseButtonDblClick) {
            if (Application) Application->CancelHint();
            to = Under(Watched, g);
            FPressed = to;
        } else {
            // A drag and its release go where a press through the hint went
            // (or to the widget that took the mouse meanwhile).
            to = QWidget::mouseGrabber();
            if (!to) to = FPressed;
            if (!to) to = Under(Watched, g);
            if (t == QEvent::MouseButtonRelease && me->buttons() == Qt::NoButton) FPressed = nullptr;
        }
        if (to && to != Watched) {
            QMouseEvent copy(t, QPointF(to->mapFromGlobal(g)), QPointF(g), me->button(), me->buttons(),
                             me->modifiers());
            QApplication::sendEvent(to, &copy);
        }
        return true;
    }

private:
    // The widget under a screen point other than the hint itself.
    static QWidget* Under(QObject* Hint, const QPoint& Global) {
        QWidget* w = QApplication::widgetAt(Global);
        return w && w->window() != Hint ? w : nullptr;
    }
    QPointer<QWidget> FPressed;
};

}  // namespace

void THintWindow::ApplyCreateParams(const TCreateParams& Params) {
    TCustomControl::ApplyCreateParams(Params);
    // The mouse passes through a hint to what lies under it: a tool tip
    // laid over its own cell keeps the cell under the mouse.
    FHandle->setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus |
                            Qt::WindowTransparentForInput);
    FHandle->setAttribute(Qt::WA_ShowWithoutActivating);
    if (!FHandle->findChild<THintInputPasser*>(QString(), Qt::FindDirectChildrenOnly))
        FHandle->installEventFilter(new THintInputPasser(FHandle));
}

TRect THintWindow::CalcHintRect(int MaxWidth, const String& AHint, void* AData) {
    TCanvas* c = Canvas();
    if (auto* f = static_cast<TFont*>(AData)) c->Font()->Assign(f);
    else c->Font()->Assign(FFont.get());
    TRect r(0, 0, MaxWidth, 0);
    // Measured as read from the left: a text takes the same room in either
    // reading order, and a hint read from the right takes the size the same
    // hint takes read from the left (the grid places its tool tips by it).
    DrawText(c, AHint, r, DT_CALCRECT | DT_LEFT | DT_WORDBREAK | DT_NOPREFIX);
    // Room for the border (one pixel a side) and the inset of the text in
    // Paint (2 pixels on every side and one more at the left).
    r.Right += 8;
    r.Bottom += 6;
    return r;
}

void THintWindow::ActivateHint(const TRect& Rect, const String& AHint) { ActivateHintData(Rect, AHint, nullptr); }

void THintWindow::ActivateHintData(const TRect& Rect, const String& AHint, void* AData) {
    if (auto* f = static_cast<TFont*>(AData)) Font()->Assign(f);
    SetText(AHint);
    HandleNeeded();
    SetBounds(Rect.Left, Rect.Top, Rect.Width(), Rect.Height());
    FVisible = true;
    FHandle->show();
    // An X server forgets the window's input shape, which lets the mouse
    // through, each time the window is shown: the flag is put anew.
    if (QWindow* h = FHandle->windowHandle()) {
        h->setFlag(Qt::WindowTransparentForInput, false);
        h->setFlag(Qt::WindowTransparentForInput, true);
    }
    Invalidate();
}

void THintWindow::ReleaseHandle() {
    FVisible = false;
    if (FHandle) FHandle->hide();
}

void THintWindow::Paint() {
    TCanvas* c = Canvas();
    TRect r = ClientRect();
    c->Brush()->SetColor(FColor);
    c->FillRect(r);
    r.Inflate(-2, -2);
    r.Left += 1;
    c->Brush()->SetStyle(bsClear);
    c->Font()->Assign(FFont.get());
    DrawText(c, GetText(), r, DT_LEFT | DT_WORDBREAK | DT_NOPREFIX | DrawTextBiDiModeFlagsReadingOnly());
}

// ---------------------------------------------------------------- TApplication

TApplication::TApplication() : TComponent(nullptr) {}
TApplication::~TApplication() = default;

void TApplication::ProcessMessages() {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void TApplication::HandleMessage() { QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents); }

void TApplication::Terminate() {
    FTerminated = true;
    QCoreApplication::exit(0);
}

void TApplication::Run() {
    if (FMainForm) FMainForm->Show();
    while (!FTerminated) {
        QApplication::exec();
        if (!FMainForm || !FMainForm->Visible()) break;
    }
}

void TApplication::HandleException(TObject* Sender) {
    std::exception_ptr p = std::current_exception();
    if (!p) return;
    try {
        std::rethrow_exception(p);
    } catch (const EAbort&) {
        return;
    } catch (const Exception& e) {
        if (OnException) OnException(Sender, e);
        else ShowException(e);
    } catch (const std::exception& e) {
        Exception ex(QString::fromUtf8(e.what()));
        if (OnException) OnException(Sender, ex);
        else ShowException(ex);
    } catch (...) {
        Exception ex(QStringLiteral("Unknown exception"));
        if (OnException) OnException(Sender, ex);
        else ShowException(ex);
    }
}

void TApplication::ShowException(const Exception& E) { ShowException(E.Message()); }

void TApplication::ShowException(const String& Message) {
    String msg = Message;
    // A sentence ends with a full stop, as error boxes show it.
    if (!msg.isEmpty() && msg.back() > QChar(u'.')) msg += u'.';
    ::MessageBox(msg, FTitle, MB_OK | MB_ICONSTOP);
}

int TApplication::MessageBox(const String& Text, const String& Caption, int Flags) {
    return ::MessageBox(Text, Caption.isEmpty() ? FTitle : Caption, Flags);
}

namespace {

// The state of the hint machinery. The timers belong to the Qt application
// (freed with it); the hint's control is followed through its widget, so
// a control freed meanwhile is never touched.
struct THintState {
    QPointer<QTimer> Pause;
    QPointer<QTimer> Hide;
    QPointer<QTimer> Reshow;
    // The view of the control whose hint shows, or showed until its time
    // ran out: the mouse resting in its rectangle brings it back no more.
    QPointer<QWidget> ShownFor;
    TRect CursorRect;  // screen coordinates
    THintWindowClass ShownClass = nullptr;
};

THintState& HintState() {
    static THintState s;
    return s;
}

QTimer* HintTimer(QPointer<QTimer>& t, const std::function<void()>& onTimeout) {
    if (!t) {
        t = new QTimer(QCoreApplication::instance());
        t->setSingleShot(true);
        // To the millisecond: a coarse timer may end a hint's 2.5 s a
        // tenth of a second early or late.
        t->setTimerType(Qt::PreciseTimer);
        QObject::connect(t.data(), &QTimer::timeout, t.data(), [onTimeout] { GuardedCall(onTimeout); });
    }
    return t.data();
}

// The control whose hint a point shows: a control without a window of its
// own (a tool button) lies on its parent's window.
TControl* HintControlAt(TControl* Under, const TPoint& ScreenPos) {
    if (auto* wc = dynamic_cast<TWinControl*>(Under))
        if (TControl* g = wc->ControlAtPos(wc->ScreenToClient(ScreenPos), true, false)) return g;
    return Under;
}

// The hint's time ran out: the window goes, the hint stays the shown one
// for its rectangle.
void HideHintByTime() {
    THintState& st = HintState();
    if (st.Reshow) st.Reshow->stop();
    if (THintWindow* w = Application->HintWindow()) w->ReleaseHandle();
}

}  // namespace

void TApplication::ActivateHint(const TPoint& CursorPos) {
    if (!FShowHint) return;
    QWidget* w = QApplication::widgetAt(QPoint(CursorPos.X, CursorPos.Y));
    TControl* c = nullptr;
    for (; w && !c; w = w->parentWidget()) c = TControlHost::ControlOf(w);
    c = HintControlAt(c, CursorPos);
    if (!c || !c->ShowHint()) return;
    // The text is the nearest one up the parents; the control itself hears
    // CM_HINTSHOW whether it has a text or not, and may supply one.
    String hint;
    for (TControl* p = c; p && hint.isEmpty(); p = p->Parent()) hint = p->Hint();
    THintInfo info;
    info.HintControl = c;
    info.CursorPos = c->ScreenToClient(CursorPos);
    info.CursorRect = c->ClientRect();
    info.HintPos = TPoint(CursorPos.X, CursorPos.Y + 20);
    info.HintMaxWidth = 300;
    info.HintColor = FHintColor;
    info.ReshowTimeout = 0;
    info.HideTimeout = FHintHidePause;
    info.HintStr = hint;
    TMessage m(CM_HINTSHOW, 0, reinterpret_cast<LPARAM>(&info));
    c->WndProc(m);
    THintState& st = HintState();
    if (m.Result != 0 || info.HintStr.isEmpty()) {
        // Asked again while it shows, the control has nothing more to say.
        if (st.ShownFor == c->View()) CancelHint();
        return;
    }
    THintWindowClass cls = info.HintWindowClass ? info.HintWindowClass : &MakeHintWindow<THintWindow>;
    if (FHintWindow && st.ShownClass != cls) {
        delete FHintWindow;
        FHintWindow = nullptr;
    }
    if (!FHintWindow) {
        FHintWindow = cls(this);
        st.ShownClass = cls;
    }
    FHintWindow->SetColor(info.HintColor);
    // The hint reads in the direction of the control it tells about.
    FHintWindow->SetBiDiMode(c->BiDiMode());
    TRect r = FHintWindow->CalcHintRect(info.HintMaxWidth, info.HintStr, info.HintData);
    r.Offset(info.HintPos.X, info.HintPos.Y);
    // A hint asked for beyond an edge of the screen the mouse is on (the
    // hidden end of a cut cell) is shown at that edge, whole.
    const TRect g = Screen->MonitorFromPoint(CursorPos).BoundsRect;
    r.Offset(std::max(g.Left - r.Left, std::min(0, g.Right - r.Right)),
             std::max(g.Top - r.Top, std::min(0, g.Bottom - r.Bottom)));
    FHintWindow->ActivateHintData(r, info.HintStr, info.HintData);
    const TPoint o = c->ClientToScreen(TPoint(0, 0));
    st.CursorRect = info.CursorRect;
    st.CursorRect.Offset(o.X, o.Y);
    st.ShownFor = c->View();
    if (st.Hide) st.Hide->stop();
    if (st.Reshow) st.Reshow->stop();
    // A hint that asks to be asked again shows until then; any other goes
    // after its time.
    if (info.ReshowTimeout > 0)
        HintTimer(st.Reshow, [] { Application->ActivateHint(GetCursorPos()); })->start(info.ReshowTimeout);
    else if (info.HideTimeout > 0)
        HintTimer(st.Hide, [] { HideHintByTime(); })->start(info.HideTimeout);
}

void TApplication::CancelHint() {
    THintState& st = HintState();
    st.ShownFor.clear();
    if (st.Hide) st.Hide->stop();
    if (st.Reshow) st.Reshow->stop();
    if (FHintWindow) FHintWindow->ReleaseHandle();
}

void TApplication::HintMouseMessage(TControl* Control, const TPoint& ScreenPos) {
    // The hint window itself is no place of a hint (should a move reach it).
    if (Control && FHintWindow && Control == FHintWindow) return;
    THintState& st = HintState();
    const bool wasShown = FHintWindow && FHintWindow->View() && FHintWindow->View()->isVisible();
    if (st.ShownFor) {
        if (Control && Control->View() == st.ShownFor && st.CursorRect.Contains(ScreenPos)) return;
        CancelHint();
    }
    if (!FShowHint || !Control) return;
    // The control under the mouse may shorten or lengthen the pause, for
    // each place of its own (a cut text's tool tip shows at once).
    int pause = std::max(0, FHintPause);
    TControl* target = HintControlAt(Control, ScreenPos);
    if (target && target->ShowHint())
        target->Perform(CM_HINTSHOWPAUSE, wasShown ? 1 : 0, reinterpret_cast<LPARAM>(&pause));
    HintTimer(st.Pause, [] { Application->ActivateHint(GetCursorPos()); })->start(std::max(0, pause));
}

// ---------------------------------------------------------------- TScreen

TScreen::TScreen() : TComponent(nullptr), FHintFont(std::make_unique<TFont>()) {}

namespace {

TMonitor MonitorOf(const std::vector<TMonitorArea>& All, std::size_t Index) {
    TMonitor m;
    m.BoundsRect = All[Index].Bounds;
    m.WorkareaRect = All[Index].WorkArea;
    m.Primary = All[Index].Primary;
    m.MonitorNum = static_cast<int>(Index);
    return m;
}

// How far a point lies outside a rectangle (0 inside), along both axes.
std::int64_t DistanceTo(const TRect& R, const TPoint& P) {
    const std::int64_t dx = P.X < R.Left ? std::int64_t(R.Left) - P.X : P.X >= R.Right ? std::int64_t(P.X) - R.Right + 1 : 0;
    const std::int64_t dy = P.Y < R.Top ? std::int64_t(R.Top) - P.Y : P.Y >= R.Bottom ? std::int64_t(P.Y) - R.Bottom + 1 : 0;
    return dx * dx + dy * dy;
}

std::size_t NearestMonitor(const std::vector<TMonitorArea>& All, const TPoint& P) {
    std::size_t best = 0;
    std::int64_t bestDistance = INT64_MAX;
    for (std::size_t i = 0; i < All.size(); ++i) {
        const std::int64_t d = DistanceTo(All[i].Bounds, P);
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return best;
}

}  // namespace

int TScreen::Width() const { return ScreenMonitors().front().Bounds.Width(); }
int TScreen::Height() const { return ScreenMonitors().front().Bounds.Height(); }
TRect TScreen::DesktopRect() const {
    TRect all;
    for (const TMonitorArea& a : ScreenMonitors()) UnionRect(all, all, a.Bounds);
    return all;
}
TRect TScreen::WorkAreaRect() const { return ScreenMonitors().front().WorkArea; }
int TScreen::MonitorCount() const { return static_cast<int>(ScreenMonitors().size()); }
TMonitor TScreen::Monitors(int Index) const {
    const std::vector<TMonitorArea> all = ScreenMonitors();
    return MonitorOf(all, Index >= 0 && std::size_t(Index) < all.size() ? std::size_t(Index) : 0);
}
// The monitor showing most of the rectangle; for one on no monitor, the
// monitor nearest to it.
TMonitor TScreen::MonitorFromRect(const TRect& R) const {
    const std::vector<TMonitorArea> all = ScreenMonitors();
    std::size_t best = 0;
    std::int64_t bestArea = 0;
    for (std::size_t i = 0; i < all.size(); ++i) {
        TRect common;
        if (!IntersectRect(common, all[i].Bounds, R)) continue;
        const std::int64_t area = std::int64_t(common.Width()) * common.Height();
        if (area > bestArea) {
            bestArea = area;
            best = i;
        }
    }
    if (bestArea == 0)
        best = NearestMonitor(all, TPoint(int((std::int64_t(R.Left) + R.Right) / 2), int((std::int64_t(R.Top) + R.Bottom) / 2)));
    return MonitorOf(all, best);
}
TMonitor TScreen::MonitorFromPoint(const TPoint& P) const {
    const std::vector<TMonitorArea> all = ScreenMonitors();
    return MonitorOf(all, NearestMonitor(all, P));
}

void TScreen::SetCursor(TCursor v) {
    if (v == FCursor) return;
    if (FCursor != crDefault) QApplication::restoreOverrideCursor();
    FCursor = v;
    if (v != crDefault) QApplication::setOverrideCursor(CursorToQCursor(v));
}

HCURSOR TScreen::Cursors(TCursor Index) const { return GetScreenCursor(Index); }
void TScreen::SetCursors(TCursor Index, HCURSOR C) { SetScreenCursor(Index, C); }

TCustomForm* TScreen::ActiveForm() const {
    QWidget* w = QApplication::activeWindow();
    for (TCustomForm* f : FForms)
        if (f->HandleAllocated() && f->View() == w) return f;
    return nullptr;
}

TWinControl* TScreen::ActiveControl() const { return FindFocusedControl(); }

void ShowPainted(TCustomForm* Form) {
    Form->Show();
    QWidget* view = Form->View();
    QWindow* window = view ? view->windowHandle() : nullptr;
    if (!window) return;
    // The window system says when the window can be painted; a timer wakes
    // the wait should it say nothing.
    QTimer wake;
    wake.start(50);
    const QDeadlineTimer deadline(2000);
    while (!window->isExposed() && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    view->repaint();
    QCoreApplication::processEvents();
}
