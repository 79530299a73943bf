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
#include "platform/ui/OwnerDraw.h"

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
    void Dispatch(TMessage& Message) override;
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
    // CM_DIALOGCHAR with the caption's underlined letter, when the control
    // can take the focus: it takes it and the message is handled (Result 1).
    // True when the control has the focus now.
    bool AccelTakesFocus(TWMKey& Message);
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
    void CMDialogChar(TWMKey& Message) override;
    virtual void CNCommand(TWMCommand& Message);
    void WMGetDlgCode(TMessage& Message) override;
    bool IsActiveButton() const;
    friend class TPushButtonWindow;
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
    void CMDialogChar(TWMKey& Message) override;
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
    void CMDialogChar(TWMKey& Message) override;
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
    void CMDialogChar(TWMKey& Message) override;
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
    // Sets the text as SetText does, as an edit Undo (Ctrl+Z) takes back
    // (a paste that puts together the whole text of the edit).
    void SetTextKeepingUndo(const String& Value);
    // Raises EN_CHANGE the way the window does (to the parent as WM_COMMAND).
    void NotifyChange();
    // Runs a user edit: a change of the text sets Modified and raises EN_CHANGE.
    template <typename F>
    void UserEdit(F&& f);
    bool EngineKeyDown(Word Key, TShiftState Shift);
    void EngineChar(WideChar Ch);
    // Ctrl+A, C, V, X and Z as the characters they arrive as; true when the
    // character was one of them and has been carried out.
    bool ClipboardChar(ushort c);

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
    bool FKeepUndo = false;
};

class TEdit : public TCustomEdit {
public:
    using TCustomEdit::TCustomEdit;
};

// ---------------------------------------------------------------- memo

// A multi-line edit over a QPlainTextEdit, with the engine's rules: keys and
// characters, EN_CHANGE for user edits and for changes of Lines, and for
// text set by code Change through CM_TEXTCHANGED only (ES_MULTILINE). Its
// text has "\r\n" line breaks, and positions (SelStart, EM_GETSEL) count
// them as two characters, as the window does.
class TCustomMemo : public TCustomEdit {
public:
    explicit TCustomMemo(TComponent* AOwner);
    ~TCustomMemo() override;
    TStrings* Lines() const { return FLines.get(); }
    void SetLines(TStrings* v);
    bool WordWrap() const { return FWordWrap; }
    void SetWordWrap(bool v);
    TScrollStyle ScrollBars() const { return FScrollBars; }
    void SetScrollBars(TScrollStyle v);
    bool WantReturns() const { return FWantReturns; }
    void SetWantReturns(bool v) { FWantReturns = v; }
    bool WantTabs() const { return FWantTabs; }
    void SetWantTabs(bool v) { FWantTabs = v; }
    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment v);
    class QPlainTextEdit* TextEdit() const;
protected:
    friend class TMemoStrings;
    String GetText() const override;
    void CreateParams(TCreateParams& Params) override;
    void CreateWindowHandle(const TCreateParams& Params) override;
    void ApplyCreateParams(const TCreateParams& Params) override;
    void ApplyViewColor() override;
    void DefaultHandler(TMessage& Message) override;
    void WMSetText(TMessage& Message) override;
    void WMGetDlgCode(TMessage& Message) override;
    // Replaces the whole text as an edit (EN_CHANGE; Lines use it).
    void ReplaceAllText(const String& Text);
    template <typename F>
    void MemoEdit(F&& f);
    bool MemoKeyDown(Word Key, TShiftState Shift);
    void MemoChar(WideChar Ch);
    void InsertText(const String& Text);
    std::unique_ptr<TStrings> FLines;
    bool FWordWrap = true;
    TScrollStyle FScrollBars = ssNone;
    bool FWantReturns = true;
    bool FWantTabs = false;
    TAlignment FAlignment = taLeftJustify;
};

class TMemo : public TCustomMemo {
public:
    using TCustomMemo::TCustomMemo;
};

// ---------------------------------------------------------------- list box

enum TListBoxStyle { lbStandard, lbOwnerDrawFixed, lbOwnerDrawVariable, lbVirtual, lbVirtualOwnerDraw };
using TDrawItemEvent = std::function<void(TWinControl* Control, int Index, TRect Rect, TOwnerDrawState State)>;
using TLBGetDataEvent = std::function<void(TWinControl* Control, int Index, String& Data)>;
using TLBGetDataObjectEvent = std::function<void(TWinControl* Control, int Index, TObject*& DataObject)>;

// A list drawn by itself: rows of ItemHeight from TopIndex on, a vertical
// bar with the window's scroll rules, owner drawing through OnDrawItem,
// virtual rows through OnData, and the LB_ messages of the list window.
class TCustomListBox : public TCustomControl {
public:
    explicit TCustomListBox(TComponent* AOwner);
    ~TCustomListBox() override;
    TStrings* Items() const;
    void SetItems(TStrings* v);
    TListBoxStyle Style() const { return FStyle; }
    void SetStyle(TListBoxStyle v);
    int Count() const;
    void SetCount(int v);  // the virtual styles
    int ItemIndex() const { return FItemIndex; }
    void SetItemIndex(int v);
    int TopIndex() const { return FTopIndex; }
    void SetTopIndex(int v);
    int ItemHeight() const { return FItemHeight; }
    void SetItemHeight(int v);
    bool IntegralHeight() const { return FIntegralHeight; }
    void SetIntegralHeight(bool v);
    bool MultiSelect() const { return FMultiSelect; }
    void SetMultiSelect(bool v);
    bool ExtendedSelect() const { return FExtendedSelect; }
    void SetExtendedSelect(bool v) { FExtendedSelect = v; }
    bool Selected(int Index) const;
    void SetSelected(int Index, bool v);
    int SelCount() const;
    bool Sorted() const { return FSorted; }
    void SetSorted(bool v);
    TBorderStyle BorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TBorderStyle v);
    // The row at a client point; with Existing, -1 below the last row,
    // else Count there.
    int ItemAtPos(const TPoint& Pos, bool Existing) const;
    TRect ItemRect(int Index) const;
    // Rows that fit in the client area (a partly shown one not counted).
    int VisibleRows() const;
    void Clear();
    // The text of a row (through OnData in the virtual styles).
    String ItemText(int Index);
    TCanvas* Canvas() { return TCustomControl::Canvas(); }
    void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;

    TDrawItemEvent OnDrawItem;
    TLBGetDataEvent OnData;
    TLBGetDataObjectEvent OnDataObject;
protected:
    void CreateParams(TCreateParams& Params) override;
    void CreateWnd() override;
    bool FocusOnClick() const override { return true; }
    void Paint() override;
    virtual void DrawItem(int Index, TRect Rect, TOwnerDrawState State);
    // An item's text as the list draws it: from the left edge, or ending at
    // the right edge in the list's reading order when the list is mirrored.
    void DrawItemText(TCanvas* Canvas, const TRect& Rect, const String& Text) const;
    void Dispatch(TMessage& Message) override;
    void WMVScroll(TWMScroll& Message) override;
    void WMGetDlgCode(TMessage& Message) override;
    void WMSize(TWMSize& Message) override;
    void WMSetFocus(TWMSetFocus& Message) override;
    void WMKillFocus(TWMKillFocus& Message) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void KeyDown(Word& Key, TShiftState Shift) override;
    bool DoMouseWheelDown(TShiftState Shift, TPoint MousePos) override;
    bool DoMouseWheelUp(TShiftState Shift, TPoint MousePos) override;
    void CMFontChanged(TMessage& Message) override;
    // The user moved the selection: LBN_SELCHANGE, then Click.
    void SelectByUser(int Index, TShiftState Shift);
    void ItemsChanged();
    virtual void UpdateScrollBar();
    void MakeVisible(int Index);
    int FindString(int Start, const String& Prefix, bool Exact) const;
    LRESULT ListMessage(TMessage& Message);
    std::unique_ptr<class TStringList> FItems;
    TListBoxStyle FStyle = lbStandard;
    int FCount = 0;
    int FItemIndex = -1;
    int FTopIndex = 0;
    int FItemHeight = 13;
    bool FIntegralHeight = false;
    bool FMultiSelect = false;
    bool FExtendedSelect = true;
    bool FSorted = false;
    TBorderStyle FBorderStyle = bsSingle;
    int FAnchorIndex = -1;
    std::vector<bool> FSelection;
    bool FUserHeight = false;
};

class TListBox : public TCustomListBox {
public:
    using TCustomListBox::TCustomListBox;
};

// ---------------------------------------------------------------- combo box

enum TComboBoxStyle { csDropDown, csSimple, csDropDownList, csOwnerDrawFixed, csOwnerDrawVariable };

// A combo box over QComboBox. The user's choice of an item raises
// CBN_SELCHANGE (OnSelect, else OnChange); the user's typing in the edit
// CBN_EDITCHANGE (OnChange); ItemIndex and Text set by code raise nothing.
class TCustomComboBox : public TWinControl {
public:
    explicit TCustomComboBox(TComponent* AOwner);
    ~TCustomComboBox() override;
    TStrings* Items() const;
    void SetItems(TStrings* v);
    TComboBoxStyle Style() const { return FComboStyle; }
    void SetStyle(TComboBoxStyle v);
    int ItemIndex() const { return FItemIndex; }
    void SetItemIndex(int v);
    int DropDownCount() const { return FDropDownCount; }
    void SetDropDownCount(int v);
    bool Sorted() const { return FSorted; }
    void SetSorted(bool v);
    int MaxLength() const { return FMaxLength; }
    void SetMaxLength(int v);
    bool DroppedDown() const;
    void SetDroppedDown(bool v);
    void Clear();
    void SelectAll();
    class QComboBox* ComboBox() const;
    TNotifyEvent OnChange;
    TNotifyEvent OnSelect;
    TNotifyEvent OnDropDown;
    TNotifyEvent OnCloseUp;
protected:
    String GetText() const override;
    void CreateWindowHandle(const TCreateParams& Params) override;
    bool FocusOnClick() const override { return true; }
    void Dispatch(TMessage& Message) override;
    void WMGetDlgCode(TMessage& Message) override;
    virtual void CNCommand(TWMCommand& Message);
    virtual void Change();
    virtual void Select();
    virtual void DropDown();
    virtual void CloseUp();
    void WMSetText(TMessage& Message) override;
    void ItemsChanged();
    void SyncWidget();
    std::unique_ptr<class TStringList> FItems;
    TComboBoxStyle FComboStyle = csDropDown;
    int FItemIndex = -1;
    int FDropDownCount = 8;
    bool FSorted = false;
    int FMaxLength = 0;
    bool FSyncing = false;
};

class TComboBox : public TCustomComboBox {
public:
    using TCustomComboBox::TCustomComboBox;
};

// ---------------------------------------------------------------- scroll bar

enum TScrollCode { scLineUp, scLineDown, scPageUp, scPageDown, scPosition, scTrack, scTop, scBottom, scEndScroll };
using TScrollEvent = std::function<void(TObject* Sender, TScrollCode ScrollCode, int& ScrollPos)>;

// A scroll-bar control over QScrollBar. The user's scrolling reaches it as
// WM_HSCROLL / WM_VSCROLL to the parent, reflected back as CN_HSCROLL /
// CN_VSCROLL: OnScroll with the code and the new position (which it may
// change), then Position and OnChange.
class TScrollBar : public TWinControl {
public:
    explicit TScrollBar(TComponent* AOwner);
    TScrollBarKind Kind() const { return FKind; }
    void SetKind(TScrollBarKind v);
    int Min() const { return FMin; }
    void SetMin(int v) { SetParams(FPosition, v, FMax); }
    int Max() const { return FMax; }
    void SetMax(int v) { SetParams(FPosition, FMin, v); }
    int Position() const { return FPosition; }
    void SetPosition(int v) { SetParams(v, FMin, FMax); }
    void SetParams(int APosition, int AMin, int AMax);
    int PageSize() const { return FPageSize; }
    void SetPageSize(int v);
    int SmallChange() const { return FSmallChange; }
    void SetSmallChange(int v);
    int LargeChange() const { return FLargeChange; }
    void SetLargeChange(int v);
    class QScrollBar* Bar() const;
    TNotifyEvent OnChange;
    TScrollEvent OnScroll;
    // The thumb's position of the last scroll notification (full width: the
    // message carries only 16 bits of it).
    int TrackPosition() const { return FTrackPosition; }
    // Another control that follows the user's scrolling of this bar (one at
    // a time): it gets every scroll notification after the bar has taken
    // its new position, and may set the bar's range and position itself.
    std::function<void(TWMScroll& Message)> ScrollHook;
    // A horizontal bar of a control read from the right shows Min at its
    // right end, and its arrows and groove run the other way round.
    bool ReadsFromTheRight() const;
protected:
    void CreateWindowHandle(const TCreateParams& Params) override;
    void Dispatch(TMessage& Message) override;
    virtual void CNScroll(TWMScroll& Message);
    virtual void Change();
    virtual void Scroll(TScrollCode ScrollCode, int& ScrollPos);
    void SyncWidget();
    TScrollBarKind FKind = sbHorizontal;
    int FMin = 0, FMax = 100, FPosition = 0, FPageSize = 0, FSmallChange = 1, FLargeChange = 1;
    int FTrackPosition = 0;
};

// EM_GETSEL / EM_SETSEL helpers on any edit window.
void GetEditSelection(TWinControl* Edit, int& Start, int& End);

// A label at (Left, Top) on Parent, owned by it: windows are built in code
// and every one of them needs many.
TLabel* NewLabel(TWinControl* Parent, int Left, int Top, const String& Caption, bool Bold = false);
