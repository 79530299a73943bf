#include "platform/ui/Dialogs.h"

#include "platform/ui/QtHost.h"
#include "platform/ui/WindowPlace.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLayout>
#include <QStyle>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QWindow>

namespace {
TMessageBoxHook& Hook() {
    static TMessageBoxHook h;
    return h;
}

// A box that opens centred on another window than its own: placed as it
// shows, once its size is known and before the window system maps it.
class TPlacedMessageBox : public QMessageBox {
public:
    TPlacedMessageBox(QWidget* Parent, TCustomForm* CentreOn) : QMessageBox(Parent), FCentreOn(CentreOn) {}

protected:
    void showEvent(QShowEvent* e) override {
        QMessageBox::showEvent(e);
        if (!FCentreOn) return;
        const QSize size = frameGeometry().size();
        const TPoint at = CentredWindowPlace(FCentreOn->BoundsRect(), size.width(), size.height());
        move(at.X, at.Y);
    }

private:
    TCustomForm* FCentreOn;
};
}  // namespace

TMessageBoxHook SetMessageBoxHook(TMessageBoxHook h) {
    TMessageBoxHook old = std::move(Hook());
    Hook() = std::move(h);
    return old;
}

String ButtonCaption(TMsgDlgBtn b) {
    switch (b) {
        case mbYes: return QStringLiteral("Да");
        case mbNo: return QStringLiteral("Нет");
        case mbOK: return QStringLiteral("ОК");
        case mbCancel: return QStringLiteral("Отмена");
        case mbAbort: return QStringLiteral("Прервать");
        case mbRetry: return QStringLiteral("Повтор");
        case mbIgnore: return QStringLiteral("Пропустить");
        case mbAll: return QStringLiteral("Все");
        case mbNoToAll: return QStringLiteral("Нет для всех");
        case mbYesToAll: return QStringLiteral("Да для всех");
        case mbHelp: return QStringLiteral("Справка");
        case mbClose: return QStringLiteral("Закрыть");
    }
    return String();
}

TModalResult ButtonModalResult(TMsgDlgBtn b) {
    switch (b) {
        case mbYes: return mrYes;
        case mbNo: return mrNo;
        case mbOK: return mrOk;
        case mbCancel: return mrCancel;
        case mbAbort: return mrAbort;
        case mbRetry: return mrRetry;
        case mbIgnore: return mrIgnore;
        case mbAll: return mrAll;
        case mbNoToAll: return mrNoToAll;
        case mbYesToAll: return mrYesToAll;
        case mbHelp: return mrNone;
        case mbClose: return mrClose;
    }
    return mrNone;
}

String DialogTypeCaption(TMsgDlgType t) {
    switch (t) {
        case mtWarning: return QStringLiteral("Предупреждение");
        case mtError: return QStringLiteral("Ошибка");
        case mtInformation: return QStringLiteral("Информация");
        case mtConfirmation: return QStringLiteral("Подтверждение");
        case mtCustom: return Application->Title();
    }
    return String();
}

QWidget* WindowAtWork() {
    if (QWidget* w = QApplication::activeWindow()) return w;
    // Between a dialog's closing and the window system's activating the
    // window under it no window is active; the modal one is at work.
    QWidget* w = QApplication::activeModalWidget();
    return w && w->isVisible() ? w : nullptr;
}

QWidget* ActiveWindowOutsideForms() {
    QWidget* w = WindowAtWork();
    if (!w || !w->isVisible()) return nullptr;
    for (int i = 0; i < Screen->FormCount(); ++i)
        if (TCustomForm* f = Screen->Forms(i); f->HandleAllocated() && f->View() == w) return nullptr;
    return w;
}

void SetWindowOwner(QWidget* Window, QWidget* Owner) {
    Window->winId();
    if (QWindow* w = Window->windowHandle()) w->setTransientParent(Owner && Owner != Window ? Owner->windowHandle() : nullptr);
}

TCustomForm* MessageBoxParent() {
    if (TCustomForm* f = Screen->ActiveForm(); f && f->Showing()) return f;
    if (ActiveWindowOutsideForms()) return nullptr;
    if (TCustomForm* f = Application->MainForm(); f && f->Showing()) return f;
    return nullptr;
}

TModalResult ShowMessageBox(const TMessageBoxInfo& Given) {
    TMessageBoxInfo Info = Given;
    if (!Info.Parent) Info.Parent = MessageBoxParent();
    if (Hook()) return Hook()(Info);
    // A box with a parent window stays in front of it and opens centred on
    // it, or on the window it is to be centred on.
    QWidget* parent = Info.Parent && Info.Parent->HandleAllocated() ? Info.Parent->View() : nullptr;
    // Asked from a window that is no form, the box is that window's: over
    // the main window it would bring that one in front of the window at work.
    if (!Info.Parent) parent = ActiveWindowOutsideForms();
    TCustomForm* centreOn = Info.CentreOn && Info.CentreOn != Info.Parent && Info.CentreOn->Showing() ? Info.CentreOn : nullptr;
    TPlacedMessageBox box(parent, centreOn);
    box.setWindowTitle(Info.Caption);
    box.setText(Info.Text);
    switch (Info.Type) {
        case mtWarning: box.setIcon(QMessageBox::Warning); break;
        case mtError: box.setIcon(QMessageBox::Critical); break;
        case mtInformation: box.setIcon(QMessageBox::Information); break;
        case mtConfirmation: box.setIcon(QMessageBox::Question); break;
        case mtCustom: box.setIcon(QMessageBox::NoIcon); break;
    }
    std::vector<std::pair<QPushButton*, TModalResult>> buttons;
    QPushButton* cancel = nullptr;
    for (size_t i = 0; i < Info.Buttons.size(); ++i) {
        TMsgDlgBtn b = Info.Buttons[i];
        const String caption = i < Info.ButtonCaptions.size() ? Info.ButtonCaptions[i] : ButtonCaption(b);
        QPushButton* pb = box.addButton(caption, QMessageBox::ActionRole);
        // A width asked for is kept unless the caption needs more.
        if (Info.ButtonWidth > 0) pb->setFixedWidth(std::max(Info.ButtonWidth, pb->sizeHint().width()));
        buttons.emplace_back(pb, ButtonModalResult(b));
        if (int(i) == Info.DefaultButton) box.setDefaultButton(pb);
        if (b == mbCancel || (b == mbNo && !cancel) || (b == mbOK && Info.Buttons.size() == 1)) cancel = pb;
    }
    if (cancel) box.setEscapeButton(cancel);
    if (Info.ButtonGap > 0 && Info.Buttons.size() > 1) {
        if (auto* row = box.findChild<QDialogButtonBox*>(); row && row->layout()) {
            QLayout* l = row->layout();
            const int spacing = l->spacing() >= 0 ? l->spacing() : row->style()->pixelMetric(QStyle::PM_LayoutHorizontalSpacing);
            l->setSpacing(std::max(0, spacing) + Info.ButtonGap);
        }
    }
    QPointer<QWidget> owner(parent);
    box.exec();
    // The keys go back to the box's window, whichever window the window
    // system would activate next (the box may have been its only tie to it).
    if (owner && owner->isVisible() && QApplication::activeWindow() != owner) {
        if (Info.Parent) Info.Parent->SetFocus();
        else owner->activateWindow();
    }
    for (auto& [pb, r] : buttons)
        if (box.clickedButton() == pb) return r;
    return mrCancel;
}

namespace {
std::vector<TMsgDlgBtn> Ordered(const TMsgDlgButtons& Buttons) {
    std::vector<TMsgDlgBtn> v;
    for (int b = mbYes; b <= mbClose; ++b)
        if (Buttons.Contains(TMsgDlgBtn(b))) v.push_back(TMsgDlgBtn(b));
    return v;
}
}  // namespace

int MessageDlg(const String& Msg, TMsgDlgType DlgType, const TMsgDlgButtons& Buttons, int HelpCtx,
               TMsgDlgBtn DefaultButton) {
    TMessageBoxInfo i;
    i.Caption = DialogTypeCaption(DlgType);
    i.Text = Msg;
    i.Type = DlgType;
    i.Buttons = Ordered(Buttons);
    for (size_t k = 0; k < i.Buttons.size(); ++k)
        if (i.Buttons[k] == DefaultButton) i.DefaultButton = int(k);
    return ShowMessageBox(i);
}

int MessageDlg(const String& Msg, TMsgDlgType DlgType, const TMsgDlgButtons& Buttons, int HelpCtx) {
    // The default button is OK, else Yes, else the first.
    TMsgDlgBtn def = Buttons.Contains(mbOK) ? mbOK : Buttons.Contains(mbYes) ? mbYes : mbHelp;
    return MessageDlg(Msg, DlgType, Buttons, HelpCtx, def);
}

void ShowMessage(const String& Msg) {
    TMessageBoxInfo i;
    i.Caption = Application->Title();
    i.Text = Msg;
    i.Type = mtCustom;
    i.Buttons = {mbOK};
    ShowMessageBox(i);
}

int MessageBox(const String& Text, const String& Caption, int Flags) {
    TMessageBoxInfo i;
    i.Caption = Caption;
    i.Text = Text;
    switch (Flags & 0xF0) {
        case MB_ICONSTOP: i.Type = mtError; break;
        case MB_ICONQUESTION: i.Type = mtConfirmation; break;
        case MB_ICONWARNING: i.Type = mtWarning; break;
        case MB_ICONINFORMATION: i.Type = mtInformation; break;
        default: i.Type = mtCustom; break;
    }
    switch (Flags & 0xF) {
        case MB_OKCANCEL: i.Buttons = {mbOK, mbCancel}; break;
        case MB_ABORTRETRYIGNORE: i.Buttons = {mbAbort, mbRetry, mbIgnore}; break;
        case MB_YESNOCANCEL: i.Buttons = {mbYes, mbNo, mbCancel}; break;
        case MB_YESNO: i.Buttons = {mbYes, mbNo}; break;
        case MB_RETRYCANCEL: i.Buttons = {mbRetry, mbCancel}; break;
        default: i.Buttons = {mbOK}; break;
    }
    i.DefaultButton = (Flags & MB_DEFBUTTON3) ? 2 : (Flags & MB_DEFBUTTON2) ? 1 : 0;
    if (i.DefaultButton >= int(i.Buttons.size())) i.DefaultButton = 0;
    // Modal results and ID* answers share their numbers.
    return ShowMessageBox(i);
}
