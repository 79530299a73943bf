#pragma once
// Standard controls: labels, buttons, check boxes, group boxes and the edit.
//
// The edit follows the Windows EDIT control: navigation, Delete and the
// Shift+Ins / Ctrl+Ins / Shift+Del clipboard keys act on WM_KEYDOWN;
// insertion, Backspace and Ctrl+C/V/X/Z act on WM_CHAR; WM_PASTE, WM_CUT,
// WM_CLEAR and WM_UNDO carry the clipboard and undo work, so a control can
// override them. A user edit raises EN_CHANGE at once (to the parent as
// WM_COMMAND, back to the edit as CN_COMMAND, where it becomes Change). Text
// set by code raises EN_CHANGE only without ES_MULTILINE; with it, Change
// runs through CM_TEXTCHANGED instead. The QLineEdit underneath never sees a
// key: it is driven through its API.

#include "platform/ui/Controls.h"

class QLineEdit;
class QPushButton;
class QCheckBox;
class QRadioButton;

enum TTextLayout { tlTop, tlCenter, tlBottom };
enum TEditCharCase { ecNormal, ecUpperCase, ecLowerCase };
enum TCheckBoxState { cbUnchecked, cbChecked, cbGrayed };

// ---------------------------------------------------------------- label

class TCustomLabel : public TGraphicControl {
public:
    explicit TCustomLabel(TComponent* AOwner);
    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment v);
    bool AutoSize() const { return FAutoSize; }
    void SetAutoSize(bool v);
    bool WordWrap() const { return FWordWrap; }
    void SetWordWrap(bool v);
    bool Transparent() const { return FTransparent; }
    void SetTransparent(bool v);
    TTextLayout Layout() const { return FLayout; }
    void SetLayout(TTextLayout v);
    bool ShowAccelChar() const { return FShowAccelChar; }
    void SetShowAccelChar(bool v);
    TWinControl* FocusControl() const { return FFocusControl; }
    void SetFocusControl(TWinControl* v) { FFocusControl = v; }
protected:
    void Paint() override;
    virtual void AdjustBounds();
    void CMTextChanged(TMessage& Message) override;
    void CMFontChanged(TMessage& Message) override;
    UINT DrawTextFlags() const;
private:
    TAlignment FAlignment = taLeftJustify;
    bool FAutoSize = true;
    bool FWordWrap = false;
    bool FTransparent = false;
    TTextLayout FLayout = tlTop;
    bool FShowAccelChar = true;
    TWinControl* FFocusControl = nullptr;
};

class TLabel : public TCustomLabel {
public:
    using TCustomLabel::TCustomLabel;
};

// ---------------------------------------------------------------- buttons

class TButtonControl : public TWinControl {
public:
    explicit TButtonControl(TComponent* AOwner);
protected:
    bool FocusOnClick() const override { return true; }
    bool FClicksDisabled = false;
};

class TButton : public TButtonControl {
public:
    explicit TButton(TComponent* AOwner);
    bool Default() const { return FDefault; }
    void SetDefault(bool v);
    bool Cancel() const { return FCancel; }
    void SetCancel(bool v) { FCancel = v; }
    int ModalResult() const { return FModalResult; }
    void SetModalResult(int v) { FModalResult = v; }
    void Click() override;
protected:
    void CreateWindowHandle(const TCreateParams& Params) override;
    void Dispatch(TMessage& Message) override;
    void CMDialogKey(TWMKey& Message) override;
    virtual void CNCommand(TWMCommand& Message);
    void WMGetDlgCode(TMessage& Message) override;
    bool IsActiveButton() const;
    bool FDefault = false;
    bool FCancel = false;
    int FModalResult = 0;
};

class TCustomCheckBox : public TButtonControl {
public:
    explicit TCustomCheckBox(TComponent* AOwner);
    bool Checked() const { return FState == cbChecked; }
    void SetChecked(bool v) { SetState(v ? cbChecked : cbUnchecked); }
    TCheckBoxState State() const { return FState; }
    virtual void SetState(TCheckBoxState v);
    bool AllowGrayed() const { return FAllowGrayed; }
    void SetAllowGrayed(bool v) { FAllowGrayed = v; }
    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment v) { FAlignment = v; RecreateWnd(); }
protected:
    void CreateWindowHandle(const TCreateParams& Params) override;
    void ApplyCreateParams(const TCreateParams& Params) override;
    void Dispatch(TMessage& Message) override;
    virtual void Toggle();
    void SyncWidget();
    TCheckBoxState FState = cbUnchecked;
    bool FAllowGrayed = false;
    TAlignment FAlignment = taRightJustify;
};

class TCheckBox : public TCustomCheckBox {
public:
    using TCustomCheckBox::TCustomCheckBox;
};

class TRadioButton : public TButtonControl {
public:
    explicit TRadioButton(TComponent* AOwner);
    bool Checked() const { return FChecked; }
    void SetChecked(bool v);
protected:
    void CreateWindowHandle(const TCreateParams& Params) override;
    void Dispatch(TMessage& Message) override;
    bool FChecked = false;
};

// ---------------------------------------------------------------- group box

class TCustomGroupBox : public TCustomControl {
public:
    explicit TCustomGroupBox(TComponent* AOwner);
protected:
    void Paint() override;
    void AdjustClientRect(TRect& Rect) override;
    void CMTextChanged(TMessage& Message) override;
};

class TGroupBox : public TCustomGroupBox {
public:
    using TCustomGroupBox::TCustomGroupBox;
};

// ---------------------------------------------------------------- edit

class TCustomEdit : public TWinControl {
public:
    explicit TCustomEdit(TComponent* AOwner);
    ~TCustomEdit() override;

    int MaxLength() const { return FMaxLength; }
    void SetMaxLength(int v);
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool v);
    WideChar PasswordChar() const { return FPasswordChar; }
    void SetPasswordChar(WideChar v);
    TEditCharCase CharCase() const { return FCharCase; }
    void SetCharCase(TEditCharCase v);
    bool AutoSelect() const { return FAutoSelect; }
    void SetAutoSelect(bool v) { FAutoSelect = v; }
    bool AutoSize() const { return FAutoSize; }
    void SetAutoSize(bool v) { FAutoSize = v; }
    TBorderStyle BorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TBorderStyle v);
    bool HideSelection() const { return FHideSelection; }
    void SetHideSelection(bool v) { FHideSelection = v; }
    bool Modified() const;
    void SetModified(bool v);

    int SelStart() const;
    void SetSelStart(int v);
    int SelLength() const;
    void SetSelLength(int v);
    String SelText() const;
    void SetSelText(const String& v);
    void SelectAll();
    void ClearSelection();
    void CopyToClipboard();
    void CutToClipboard();
    void PasteFromClipboard();
    void Clear();
    void Undo();
    bool CanUndo() const;
    void ClearUndo();

    TNotifyEvent OnChange;

    QLineEdit* LineEdit() const;

protected:
    String GetText() const override;
    void CreateParams(TCreateParams& Params) override;
    void CreateWindowHandle(const TCreateParams& Params) override;
    void ApplyCreateParams(const TCreateParams& Params) override;
    bool FocusOnClick() const override { return true; }
    void Dispatch(TMessage& Message) override;
    void DefaultHandler(TMessage& Message) override;
    virtual void Change();
    virtual void CNCommand(TWMCommand& Message);
    void CMTextChanged(TMessage& Message) override;
    void CMEnter(TMessage& Message) override;
    void WMSetText(TMessage& Message) override;
    void WMGetDlgCode(TMessage& Message) override;
    void ApplyViewColor() override;
    // Raises EN_CHANGE the way the window does (to the parent as WM_COMMAND).
    void NotifyChange();
    // Runs a user edit: a change of the text sets Modified and raises EN_CHANGE.
    template <typename F>
    void UserEdit(F&& f);
    bool EngineKeyDown(Word Key, TShiftState Shift);
    void EngineChar(WideChar Ch);

    int FMaxLength = 0;
    bool FReadOnly = false;
    WideChar FPasswordChar;
    TEditCharCase FCharCase = ecNormal;
    bool FAutoSelect = true;
    bool FAutoSize = true;
    TBorderStyle FBorderStyle = bsSingle;
    bool FHideSelection = true;
    bool FModified = false;
    bool FCreating = false;
};

class TEdit : public TCustomEdit {
public:
    using TCustomEdit::TCustomEdit;
};

// EM_GETSEL / EM_SETSEL helpers on any edit window.
void GetEditSelection(TWinControl* Edit, int& Start, int& End);
