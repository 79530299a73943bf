#pragma once
// Message boxes with the classic Russian buttons and icons.
//
// Every box goes through one function; a test installs a hook that records
// the box and answers it (TestHooks.h), so no window is shown then.

#include "platform/ui/Forms.h"

#include <functional>

enum TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };
enum TMsgDlgBtn { mbYes, mbNo, mbOK, mbCancel, mbAbort, mbRetry, mbIgnore, mbAll, mbNoToAll, mbYesToAll, mbHelp, mbClose };
using TMsgDlgButtons = TSet<TMsgDlgBtn>;
inline const TMsgDlgButtons mbYesNo{mbYes, mbNo};
inline const TMsgDlgButtons mbYesNoCancel{mbYes, mbNo, mbCancel};
inline const TMsgDlgButtons mbOKCancel{mbOK, mbCancel};
inline const TMsgDlgButtons mbAbortRetryIgnore{mbAbort, mbRetry, mbIgnore};

// MessageBox flags and answers.
constexpr int MB_OK = 0x0, MB_OKCANCEL = 0x1, MB_ABORTRETRYIGNORE = 0x2, MB_YESNOCANCEL = 0x3, MB_YESNO = 0x4,
              MB_RETRYCANCEL = 0x5, MB_ICONHAND = 0x10, MB_ICONERROR = 0x10, MB_ICONSTOP = 0x10,
              MB_ICONQUESTION = 0x20, MB_ICONEXCLAMATION = 0x30, MB_ICONWARNING = 0x30, MB_ICONASTERISK = 0x40,
              MB_ICONINFORMATION = 0x40, MB_DEFBUTTON1 = 0x0, MB_DEFBUTTON2 = 0x100, MB_DEFBUTTON3 = 0x200,
              MB_APPLMODAL = 0x0, MB_SYSTEMMODAL = 0x1000, MB_TASKMODAL = 0x2000, MB_TOPMOST = 0x40000;
constexpr int IDOK = 1, IDCANCEL = 2, IDABORT = 3, IDRETRY = 4, IDIGNORE = 5, IDYES = 6, IDNO = 7;

// What a box shows; the answer is a modal result (mrYes ...).
struct TMessageBoxInfo {
    String Caption;
    String Text;
    TMsgDlgType Type = mtInformation;
    std::vector<TMsgDlgBtn> Buttons;  // in the order shown
    int DefaultButton = 0;            // index into Buttons
    // Captions in place of the buttons' own, in the order of Buttons (empty:
    // the own ones), and a width for every button in pixels (0: its own).
    std::vector<String> ButtonCaptions;
    int ButtonWidth = 0;
    // Extra pixels between neighbouring buttons (of three buttons the first
    // thus stands that far further left and the last as far right).
    int ButtonGap = 0;
    // The window the box belongs to: the box stays in front of it, opens
    // centred on it and gives it the keys back when it closes. When none is
    // given, the active form if it is showing, else the main form if that
    // is (and with neither, the box opens centred on the screen).
    TCustomForm* Parent = nullptr;
    // Another window the box opens centred on, where its place is not its
    // window's (none: centred on Parent).
    TCustomForm* CentreOn = nullptr;
};

// The window a box asked for now belongs to (see TMessageBoxInfo::Parent);
// none while a window of the program that is no form is at work (the
// report preview), which then keeps the box itself.
TCustomForm* MessageBoxParent();
// The window of the program the person works in: the active one, else the
// modal one (none is active for a moment after a dialog has closed).
QWidget* WindowAtWork();
// The window of the program at work when it is no form (the report
// preview, a dialog of the platform's); nullptr while a form or nothing is.
QWidget* ActiveWindowOutsideForms();
// Window belongs to Owner while it shows: the window system keeps it in
// front of Owner (nullptr: it belongs to no window of the program's).
void SetWindowOwner(QWidget* Window, QWidget* Owner);

// The caption of a button as shown ("Да", "Нет", "ОК", "Отмена" ...).
String ButtonCaption(TMsgDlgBtn b);
TModalResult ButtonModalResult(TMsgDlgBtn b);
// The caption of a box of that type ("Предупреждение", "Ошибка", "Информация", "Подтверждение").
String DialogTypeCaption(TMsgDlgType t);

// Shows the box modally (or asks the hook) and returns the modal result.
TModalResult ShowMessageBox(const TMessageBoxInfo& Info);
using TMessageBoxHook = std::function<TModalResult(const TMessageBoxInfo& Info)>;
// Installs a hook (an empty one removes it); returns the previous one.
TMessageBoxHook SetMessageBoxHook(TMessageBoxHook Hook);

int MessageDlg(const String& Msg, TMsgDlgType DlgType, const TMsgDlgButtons& Buttons, int HelpCtx = 0);
int MessageDlg(const String& Msg, TMsgDlgType DlgType, const TMsgDlgButtons& Buttons, int HelpCtx,
               TMsgDlgBtn DefaultButton);
void ShowMessage(const String& Msg);
// Windows-style box: flags MB_*; answers ID*.
int MessageBox(const String& Text, const String& Caption, int Flags);
