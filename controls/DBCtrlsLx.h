#pragma once
// The data-aware controls of the library and the field link they share.

#include "controls/InplaceEditLx.h"
#include "controls/ToolCtrlsLx.h"

#include "platform/core/Variant.h"
#include "platform/db/DB.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Mask.h"

// ================================================================ field data link

// Connects one data-aware control to a field (or, in multi-field mode, to a
// ';'-separated list of fields). Without a data source and a field name the
// link keeps the control's value itself and behaves towards the control as
// if a field were there.
class TFieldDataLinkLx : public TDataLink {
public:
    TFieldDataLinkLx();

    TField* Field() const { return FFields.empty() ? nullptr : FFields[0]; }
    TField* Fields(int Index) const { return GetFieldsField(Index); }
    int FieldsCount() const { return static_cast<int>(FFields.size()); }
    const String& FieldName() const { return FFieldName; }
    void SetFieldName(const String& Value);
    TDataSource* DataSource() const { return TDataLink::DataSource(); }
    void SetDataSource(TDataSource* Value);
    // An action that works on the data source runs (updates) for it.
    bool ExecuteAction(TBasicAction* Action);
    bool UpdateAction(TBasicAction* Action);
    bool MultiFields() const { return FMultiFields; }
    void SetMultiFields(bool Value);
    TComponent* Control() const { return FControl; }
    void SetControl(TComponent* Value) { FControl = Value; }
    bool DataIndepended() const { return FDataIndepended; }
    bool Editing() const { return FEditing; }
    bool Modified() const { return FModified; }

    // True in data-independent mode; else an active link with a field.
    bool Active() const;
    bool DataSetActive() const;
    bool CanModify() const;

    bool Edit();
    // The control changed its value (the Modified operation).
    void MarkModified() { FModified = true; }
    void SetModified(bool Value) { FModified = Value; }
    void Reset();
    void SetText(const String& Text);
    void SetValue(const Variant& Value);

    // The value kept in data-independent mode.
    Variant DataIndependentValue;

    TNotifyEvent OnDataChange;
    TNotifyEvent OnEditingChange;
    TNotifyEvent OnUpdateData;
    TNotifyEvent OnActiveChange;

    void DataEvent(TDataEvent Event, std::intptr_t Info) override;
    // The controls call these through the link's own protocol.
    void RecordChanged(TField* Field) override;
    void UpdateData() override;

    virtual void RefreshFieldList();
    virtual bool IsDataIndepended();

protected:
    void ActiveChanged() override;
    void EditingChanged() override;
    void FocusControl(TField** Field) override;
    void LayoutChanged() override;

    TField* GetFieldsField(int Index) const;
    bool HasField(const TField* Field) const;
    void SetEditing(bool Value);
    void UpdateDataIndepended();
    void UpdateRightToLeft();

    TFieldsArrLx FFields;
    String FFieldName;
    TComponent* FControl = nullptr;
    bool FMultiFields = false;
    bool FDataIndepended = true;
    bool FEditing = false;
    bool FModified = false;
};

// Never raises: an empty text for a variant array or a failed conversion.
String SafeVarToStr(const Variant& Value);

// In-place hosting: controls/InplaceEditLx.h

// ================================================================ data-aware edit

class TCustomDBEditLx;

// The edit image asks its edit to rebuild the window with this (sent).
constexpr UINT WM_EDITIMAGECHANGEDLX = WM_USER + 101;

enum TDBEditLxValue { evAlignmentLx, evEditMaskLx };
using TDBEditLxValues = TSet<TDBEditLxValue>;

using TCheckDrawRequiredStateEventLx = std::function<void(TObject* Sender, bool& DrawState)>;
using TGetImageIndexEventLx = std::function<void(TObject* Sender, int& ImageIndex)>;
using TUpdateDataEventLx = std::function<void(TObject* Sender, bool& Handled)>;

// The image at the left of an edit.
class TEditImageLx : public TPersistent {
public:
    explicit TEditImageLx(TWinControl* EditControl) : FEditControl(EditControl) {}
    void Assign(TPersistent* Source) override;
    TWinControl* EditControl() const { return FEditControl; }
    int ImageIndex() const { return FImageIndex; }
    void SetImageIndex(int Value);
    TCustomImageList* Images() const { return FImages; }
    void SetImages(TCustomImageList* Value);
    bool UseImageHeight() const { return FUseImageHeight; }
    void SetUseImageHeight(bool Value);
    bool Visible() const { return FVisible; }
    void SetVisible(bool Value);
    int Width() const { return FWidth; }
    void SetWidth(int Value);
protected:
    void NotifyEdit();
    TWinControl* FEditControl;
    int FImageIndex = -1;
    TCustomImageList* FImages = nullptr;
    bool FUseImageHeight = true;
    bool FVisible = false;
    int FWidth = 0;
};

// The placeholder an edit shows for an empty value.
class TControlEmptyDataInfoLx : public TPersistent {
public:
    explicit TControlEmptyDataInfoLx(TCustomDBEditLx* Control);
    ~TControlEmptyDataInfoLx() override;
    void Assign(TPersistent* Source) override;
    const String& Text() const { return FText; }
    void SetText(const String& Value);
    TFont* Font() const { return FFont.get(); }
    void SetFont(TFont* Value) { FFont->Assign(Value); }
    bool ParentFont() const { return FParentFont; }
    void SetParentFont(bool Value);
    TAlignment Alignment() const;
    void SetAlignment(TAlignment Value);
    bool AlignmentIsStored() const { return FAlignmentIsStored; }
    void SetAlignmentIsStored(bool Value);
    bool Showing() const;
    void PaintEmptyDataInfo(TCanvas* Canvas);
    // Size, name and charset follow the edit's font while ParentFont.
    void RefreshDefaultFont();
protected:
    void FontChanged(TObject* Sender);
    TCustomDBEditLx* FControl;
    String FText;
    std::unique_ptr<TFont> FFont;
    bool FParentFont = true;
    TAlignment FAlignment = taLeftJustify;
    bool FAlignmentIsStored = false;
    bool FRefreshing = false;
};

// The hint window of tool tips for cut text: it writes in the font it is
// handed as hint data.
class TToolTipsWindow : public THintWindow {
public:
    using THintWindow::THintWindow;
    TRect CalcHintRect(int MaxWidth, const String& AHint, void* AData) override;
    void ActivateHintData(const TRect& Rect, const String& AHint, void* AData) override;
};

// A masked single-field editor bound to a field, or keeping a value of its
// own when it has neither a data source nor a field name.
class TCustomDBEditLx : public TCustomMaskEdit, public IComboEditLx, public IInplaceEditLx {
public:
    explicit TCustomDBEditLx(TComponent* AOwner);
    ~TCustomDBEditLx() override;
    // Mirrored when the field may be (DBUseRightToLeftAlignment).
    bool UseRightToLeftAlignment() const override;
    // Streamed settings (platform/core/Filer.h).
    void DefineProperties(TFiler* Filer) override;
    // Actions: the inherited answer first, otherwise the data link's.
    bool ExecuteAction(TBasicAction* Action) override;
    bool UpdateAction(TBasicAction* Action) override;

    // ---- properties
    TAlignment Alignment() const;
    void SetAlignment(TAlignment Value);
    bool AlwaysShowBorder() const { return FAlwaysShowBorder; }
    void SetAlwaysShowBorder(bool Value);
    void SetAutoSize(bool Value);
    TDBEditLxValues AssignedValues() const { return FAssignedValues; }
    TEditButtonLx* EditButton() const { return FEditButton; }
    void SetEditButton(TEditButtonLx* Value) { FEditButton->Assign(Value); }
    TEditButtonsLx* EditButtons() const { return FEditButtons; }
    void SetEditButtons(TEditButtonsLx* Value) { FEditButtons->Assign(Value); }
    const String& EditMask() const { return TCustomMaskEdit::EditMask(); }
    void SetEditMask(const String& Value);
    TEditImageLx* EditImage() const { return FEditImage; }
    TControlEmptyDataInfoLx* EmptyDataInfo() const { return FEmptyDataInfo; }
    void SetEmptyDataInfo(TControlEmptyDataInfoLx* Value) { FEmptyDataInfo->Assign(Value); }
    bool Flat() const { return FFlat; }
    void SetFlat(bool Value);
    bool HighlightRequired() const { return FHighlightRequired; }
    void SetHighlightRequired(bool Value) { FHighlightRequired = Value; Invalidate(); }
    TCustomImageList* Images() const { return FEditImage->Images(); }
    void SetImages(TCustomImageList* Value);
    TMRUListLx* MRUList() const { return FMRUList; }
    void SetMRUList(TMRUListLx* Value) { FMRUList->Assign(Value); }
    TWinControl* MRUListControl() const { return FMRUListControl; }
    void SetPasswordChar(WideChar Value);
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool Value);
    bool ShowHint() const { return FShowHint; }
    void SetShowHint(bool Value);
    String Text() const { return TCustomMaskEdit::Text(); }
    void SetText(const String& Value);
    bool Tooltips() const { return FTooltips; }
    void SetTooltips(bool Value);
    Variant Value() { return GetValueFromText(); }
    void SetValue(const Variant& Value) { ApplyValue(Value); }
    bool Visible() const;
    void SetVisible(bool Value) override;
    bool WordWrap() const { return FWordWrap; }
    void SetWordWrap(bool Value);
    bool WantReturns() const { return FWantReturns; }
    void SetWantReturns(bool Value) { FWantReturns = Value; }
    bool WantTabs() const { return FWantTabs; }
    void SetWantTabs(bool Value) { FWantTabs = Value; }
    TField* Field() const { return FDataLink->Field(); }
    TFieldDataLinkLx* DataLink() const { return FDataLink; }
    const String& CompleteKeyPress() const { return FCompleteKeyPress; }
    bool DroppedDown() const { return FDroppedDown; }
    bool InplaceMode() const { return FInplaceMode; }
    TWinControl* InplaceEditHolder() const { return FInplaceEditHolder; }
    int ButtonWidth() const { return FButtonWidth; }
    int ButtonHeight() const { return FButtonHeight; }
    int ImageWidth() const { return FImageWidth; }
    bool BorderActive() const { return FBorderActive; }
    const TEditButtonControlList& EditButtonControls() const { return FEditButtonControlList; }

    TButtonClickEventLx OnButtonClick;
    TButtonDownEventLx OnButtonDown;
    TCheckDrawRequiredStateEventLx OnCheckDrawRequiredState;
    const TGetImageIndexEventLx& OnGetImageIndex() const { return FOnGetImageIndex; }
    void SetOnGetImageIndex(const TGetImageIndexEventLx& Value);
    TUpdateDataEventLx OnUpdateData;

    // ---- new virtual operations, in their order
    virtual bool IsEnabledAndLinked();
    virtual TFieldDataLinkLx* NewDataLink();
    virtual TEditButtonLx* NewEditButton();
    virtual TEditButtonControlLx* NewEditButtonControl();
    virtual TEditButtonsLx* NewEditButtons();
    virtual TEditImageLx* NewEditImage();
    virtual TMRUListboxLx* NewMRUListbox();
    virtual bool IsDataIndependent();
    virtual TAlignment AlignmentFromField() const;
    virtual String EditMaskFromField();
    virtual int GetCurrentImageIndex();
    virtual String DataField() const;
    virtual TDataSource* DataSource() const;
    virtual String DisplayTextForPaintCopy();
    virtual Variant GetValueFromText();
    virtual bool IsValidInputChar(WideChar Key);
    virtual void DataLinkActiveChanged();
    virtual void AdjustHeightToFont();
    virtual void DropDownFromButton(bool FromKey);
    virtual TRect TextAreaRect();
    void CloseUp(bool Accept) override;
    virtual void DataLinkDataChanged();
    virtual void DropDown();
    virtual void DispatchEditButtonClick(TObject* Sender);
    virtual void DispatchEditButtonDown(TObject* Sender, bool TopButton, bool& AutoRepeat, bool& Handled);
    virtual void EditButtonMouseMove(TObject* Sender, TShiftState Shift, int X, int Y) {}
    // A window of its own that a derived edit drops down (a calendar, a
    // calculator), while it shows. The handlers here send it the keys it
    // takes, Enter and Esc, and the wheel, and close it without accepting
    // when the focus or the mouse goes elsewhere.
    virtual TWinControl* ShownDropDownWindow() const { return nullptr; }
    virtual bool DropDownWindowTakesKey(UINT Msg, Word Code) const { return false; }
    virtual void DispatchEditButtonMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    virtual void HandleEditingChange();
    virtual void MRUItemMatches(const String& AText, bool& Accept);
    virtual void ShowText(const String& AText);
    virtual void ShowValue(const Variant& AValue);
    virtual void PostTextToField();
    virtual void StoreMRUListboxSize(TObject* Sender);
    virtual void PaintHighlightRequired(TCanvas* Canvas);
    virtual void SyncMaxLengthWithField();
    virtual void SetDataField(const String& Value);
    virtual void SetDataSource(TDataSource* Value);
    virtual void SetFocusedState(bool AFocused);
    virtual void ApplyValue(const Variant& AValue);
    virtual void UpdateEditingAllowed();
    virtual void UpdateAutoHeight();
    virtual void UpdateShowHint();
    virtual void UpdateImageIndex();
    virtual void UpdateMRUFilter();
    virtual void UpdateData();

    // ---- platform operations
    void Clear();
    void Reset() override;
    void Undo();
    void Deselect();
    void SetFocus() override;

    // ---- in-place mode
    void Move(const TRect& R);
    void UpdateLoc(const TRect& R);
    void Hide();
    TFont* GetFont() override { return Font(); }
    void SetInplaceEditHolder(TWinControl* AInplaceEditHolder) override;
    void SetBorderStyle(TBorderStyle Value) override { TCustomEdit::SetBorderStyle(Value); }
    void SetFont(TFont* Value) override { TControl::SetFont(Value); }
    void SetColor(TColor Value) override { TControl::SetColor(Value); }
    void SetOnKeyPress(const TKeyPressEvent& Value) override { OnKeyPress = Value; }
    void SetOnExit(const TNotifyEvent& Value) override { OnExit = Value; }

    // The rectangles of the painting (client coordinates).
    TRect GetEditButtonsRect();
    TRect GetEditImageRect();
    TRect GetPaintTextRect();
    void GetTextMargins(int& X, int& Y);
    bool IsTextTruncated(int& TextWidth, int& TextHeight);
    TCanvas* MeasureCanvas();

protected:
    friend class TControlEmptyDataInfoLx;
    void Loaded() override;
    void Notification(TComponent* AComponent, TOperation Operation) override;
    void CreateParams(TCreateParams& Params) override;
    void CreateWnd() override;
    bool EditCanModify() override;
    void Change() override;
    void KeyDown(Word& Key, TShiftState Shift) override;
    void KeyUp(Word& Key, TShiftState Shift) override;
    void KeyPress(WideChar& Key) override;
    void DefaultHandler(TMessage& Message) override;
    void WndProc(TMessage& Message) override;
    void Dispatch(TMessage& Message) override;

    void WMChar(TWMKey& Message) override;
    void WMCut(TMessage& Message) override;
    void WMPaste(TMessage& Message) override;
    void WMUndo(TMessage& Message) override;
    void WMGetDlgCode(TMessage& Message) override;
    void WMSetFocus(TWMSetFocus& Message) override;
    void WMKillFocus(TWMKillFocus& Message) override;
    void WMLButtonDown(TWMMouse& Message) override;
    void WMSize(TWMSize& Message) override;
    void WMSetCursor(TWMSetCursor& Message) override;
    void WMPaint(TWMPaint& Message) override;
    void WMCancelMode(TMessage& Message) override;
    void CMEnter(TMessage& Message) override;
    void CMExit(TMessage& Message) override;
    void CMWantSpecialKey(TWMKey& Message) override;
    void CMFontChanged(TMessage& Message) override;
    void CMColorChanged(TMessage& Message) override;
    void CMEnabledChanged(TMessage& Message) override;
    void CMMouseEnter(TMessage& Message) override;
    void CMMouseLeave(TMessage& Message) override;
    void CMHintShow(TCMHintShow& Message) override;
    void CMParentShowHintChanged(TMessage& Message) override;
    void CMSysColorChange(TMessage& Message) override;
    void CMRecreateWnd(TMessage& Message) override;
    void CMShowingChanged(TMessage& Message) override;
    void CMCancelMode(TCMCancelMode& Message) override;
    void CMMouseWheel(TCMMouseWheel& Message) override;
    void CNCommand(TWMCommand& Message) override;

    // Makes the data link, the buttons and the image again through the
    // factories of the most derived class.
    void RenewFactoryParts();
    void WireDataLink();
    void WireEditButtons();

    // Painting over the window's own picture.
    virtual void PaintOverlay(TCanvas* Canvas);
    void PaintEditImage(TCanvas* Canvas);
    void PaintFlatBorder(TCanvas* Canvas, bool Active);
    bool IsFlatLook() const;
    void UpdateBorderActive();
    void ApplyTextAreaRect();
    void SetInplaceBounds(const TRect& R, bool Redraw);
    void ReplaceCaret();

    // Buttons and the MRU list.
    void UpdateEditButtonControlsLayout();
    void SetupEditButtonControl(int Index, TEditButtonLx* Button, int AreaHeight, int& CommonHeight);
    void UpdateEditButtonControlsState();
    void EditButtonChanged(TObject* Sender);
    TEditButtonLx* FindEditButtonByShortCut(TShortCut ShortCut, int& Index);
    void MRUListDropDown(TObject* Sender);
    void MRUListCloseUp(TObject* Sender, bool Accept);
    void MRUListMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    bool HandleMRUListKey(TMessage& Message);
    void CompleteMRUFilter();
    String EmptyMaskText() const;

    bool FAlwaysShowBorder = false;
    TDBEditLxValues FAssignedValues;
    std::unique_ptr<TBitmap> FCanvas;  // a small bitmap to measure text on
    String FCompleteKeyPress;
    TEditButtonLx* FEditButton = nullptr;
    TEditButtonsLx* FEditButtons = nullptr;
    TEditImageLx* FEditImage = nullptr;
    TControlEmptyDataInfoLx* FEmptyDataInfo = nullptr;
    bool FFlat = false;
    bool FHighlightRequired = false;
    TMRUListLx* FMRUList = nullptr;
    TMRUListboxLx* FMRUListControl = nullptr;
    TGetImageIndexEventLx FOnGetImageIndex;
    bool FReadOnly = false;
    bool FShowHint = false;
    bool FTooltips = false;
    bool FWantReturns = false;
    bool FWantTabs = false;
    bool FWordWrap = false;
    TAlignment FAlignment = taLeftJustify;
    bool FBorderActive = false;
    int FButtonHeight = 0;
    int FButtonWidth = 0;
    TFieldDataLinkLx* FDataLink = nullptr;
    bool FDataPosting = false;
    int FDownButton = 0;
    bool FDroppedDown = false;
    // How that window closes: focus given to a window inside it keeps it
    // open (or only focus given to the window itself), and a cancel-mode the
    // edit sends itself closes it (or leaves it open).
    bool FDropDownChildKeepsFocus = true;
    bool FOwnCancelModeClosesDropDown = false;
    TEditButtonControlList FEditButtonControlList;
    bool FFocused = false;
    int FImageWidth = 0;
    TWinControl* FInplaceEditHolder = nullptr;
    IInplaceEditHolderLx* FIntfInplaceEditHolder = nullptr;
    bool FInplaceMode = false;
    bool FMouseAboveControl = false;
    bool FNoClickCloseUp = false;
    bool FPressed = false;
    TRect FPressedRect;
    bool FUserTextChanged = false;
    // The character of a key the open MRU list consumed (Enter, Escape).
    Word FMRUConsumedChar = 0;
    // The last filtering of the MRU list gave way to keys still waiting.
    bool FMRUFilterCut = false;
};

class TDBEditLx : public TCustomDBEditLx {
public:
    using TCustomDBEditLx::TCustomDBEditLx;
};

// ================================================================ data-aware check box

// A check box that paints itself (box by the library's button painter, then
// its caption) and maps its three states to a field through two lists of
// accepted texts, or to a Boolean field directly.
class TCustomDBCheckBoxLx : public TButtonControl {
public:
    explicit TCustomDBCheckBoxLx(TComponent* AOwner);
    ~TCustomDBCheckBoxLx() override;
    // taLeftJustify only with right-to-left reading and a right-justified
    // caption, else taRightJustify.
    TAlignment GetControlsAlignment() const override;
    // Streamed settings (platform/core/Filer.h).
    void DefineProperties(TFiler* Filer) override;
    // Actions: the inherited answer first, otherwise the data link's.
    bool ExecuteAction(TBasicAction* Action) override;
    bool UpdateAction(TBasicAction* Action) override;

    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment Value);
    bool AllowGrayed() const { return FAllowGrayed; }
    void SetAllowGrayed(bool Value) { FAllowGrayed = Value; }
    bool AlwaysShowBorder() const { return FAlwaysShowBorder; }
    void SetAlwaysShowBorder(bool Value);
    bool Checked() const { return FState == cbChecked; }
    void SetChecked(bool Value) { SetState(Value ? cbChecked : cbUnchecked); }
    String DataField() const { return FDataLink->FieldName(); }
    void SetDataField(const String& Value) { FDataLink->SetFieldName(Value); }
    TDataSource* DataSource() const { return FDataLink->DataSource(); }
    void SetDataSource(TDataSource* Value);
    bool Flat() const { return FFlat; }
    void SetFlat(bool Value);
    bool ReadOnly() const { return FDataLink->ReadOnly(); }
    void SetReadOnly(bool Value) { FDataLink->SetReadOnly(Value); }
    TCheckBoxState State() const { return FState; }
    void SetState(TCheckBoxState Value);
    const String& ValueChecked() const { return FValueCheck; }
    void SetValueChecked(const String& Value);
    const String& ValueUnchecked() const { return FValueUncheck; }
    void SetValueUnchecked(const String& Value);
    TField* Field() const { return FDataLink->Field(); }
    bool Modified() const { return FModified; }
    TFieldDataLinkLx* DataLink() const { return FDataLink; }
    TUpdateDataEventLx OnUpdateData;

    virtual void PaintCheckBox();
    virtual bool IsDataIndependent();
    virtual void PaintCaption(const TRect& Rect, bool Focused);
    virtual void PaintBox(const TRect& Rect, TCheckBoxState AState, bool Pressed, bool Hot, bool Focused);
    virtual void PaintState(TCheckBoxState AState, bool Focused, bool Pressed, bool Hot);
    virtual void ApplyState(TCheckBoxState AState);
    virtual void PostStateToField();
    virtual void Toggle();
    virtual void UpdateData();

    TCheckBoxState StateFromField();
    void Click() override;
    TCanvas* Canvas();

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;
    void WndProc(TMessage& Message) override;
    void Dispatch(TMessage& Message) override;
    void CreateWnd() override;
    void PaintWindow(HDC DC) override;
    void KeyDown(Word& Key, TShiftState Shift) override;
    void KeyUp(Word& Key, TShiftState Shift) override;
    void KeyPress(WideChar& Key) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void WMSetFocus(TWMSetFocus& Message) override;
    void WMKillFocus(TWMKillFocus& Message) override;
    void WMSize(TWMSize& Message) override;
    void WMCancelMode(TMessage& Message) override;
    void CMEnabledChanged(TMessage& Message) override;
    void CMTextChanged(TMessage& Message) override;
    void CMMouseEnter(TMessage& Message) override;
    void CMMouseLeave(TMessage& Message) override;
    void CMDialogChar(TWMKey& Message) override;
    void CMExit(TMessage& Message) override;
    void CMWantSpecialKey(TWMKey& Message) override;

    TAlignment FAlignment = taRightJustify;
    bool FAllowGrayed = false;
    bool FAlwaysShowBorder = false;
    TFieldDataLinkLx* FDataLink = nullptr;
    bool FFlat = false;
    bool FModified = false;
    bool FMouseAboveControl = false;
    TCheckBoxState FState = cbUnchecked;
    String FValueCheck;
    String FValueUncheck;
    TCanvas* FCanvas = nullptr;  // the canvas of the paint under way
    bool FDataPosting = false;
    bool FToggleKeyDown = false;
};

class TDBCheckBoxLx : public TCustomDBCheckBoxLx {
public:
    using TCustomDBCheckBoxLx::TCustomDBCheckBoxLx;
};

// Is Text one of the ';'-separated items of List (case-insensitive)? An
// empty Text also matches an empty List and a List ending with ';'.
bool ValueInListLx(const String& List, const String& Text);

// ================================================================ number edit

enum TDBNumberValue { evDisplayFormatLx, evCurrencyLx, evMaxValueLx, evMinValueLx };
using TDBNumberValues = TSet<TDBNumberValue>;

using TCloseUpEventLx = std::function<void(TObject* Sender, bool Accept)>;

// An edit of a floating-point value (Null when empty): only characters that
// keep a valid number get in, the integer digits are grouped while typing,
// the value is limited and rounded, stepped by Increment and can be worked
// out on a drop-down calculator.
class TCustomDBNumberEditLx : public TCustomDBEditLx {
public:
    explicit TCustomDBNumberEditLx(TComponent* AOwner);
    ~TCustomDBNumberEditLx() override;
    // Streamed settings (platform/core/Filer.h).
    void DefineProperties(TFiler* Filer) override;

    bool currency() const;
    void Setcurrency(bool Value);
    Cardinal DecimalPlaces() const { return FDecimalPlaces; }
    void SetDecimalPlaces(Cardinal Value);
    String DisplayFormat() const;
    void SetDisplayFormat(const String& Value);
    double Increment() const { return FIncrement; }
    void SetIncrement(double Value) { FIncrement = Value; }
    double MaxValue() const;
    void SetMaxValue(double Value);
    double MinValue() const;
    void SetMinValue(double Value);
    TDBNumberValues AssignedNumberValues() const { return FAssignedValues; }
    bool CalculatorVisible() const { return FCalculatorVisible; }
    const String& EditFormat() const { return FEditFormat; }
    TCloseUpEventLx OnCloseUp;
    TNotifyEvent OnDropDown;

    // ---- new virtual operations, in their order
    virtual String DisplayText();
    virtual TWinControl* GetDropDownCalculator();

    TEditButtonLx* NewEditButton() override;
    TAlignment AlignmentFromField() const override;
    Variant GetValueFromText() override;
    bool IsValidInputChar(WideChar Key) override;
    void DropDownFromButton(bool FromKey) override;
    void CloseUp(bool Accept) override;
    void DataLinkDataChanged() override;
    void DropDown() override;
    void ShowText(const String& AText) override;
    void ShowValue(const Variant& AValue) override;
    void PostTextToField() override;

    void IncrementValue(bool IsIncrease);
    double CheckValue(double X) const;
    // The text of a number with the regional separators: spaces trimmed,
    // grouping dropped, "." and "," as the decimal separator.
    static String NormalizeNumberText(const String& Text);
    static bool IsNumberText(const String& Text, double* Value = nullptr);
    static String InsertGrouping(const String& Text, bool Group);
    // The focused format: digit placeholders, grouping and the decimal
    // point of the first section.
    static String EditFormatFromDisplayFormat(const String& Format);

protected:
    virtual void ReformatEditText(String Text);
    String FormatNumberForDisplay(double X);
    void UpdateValueFromText();
    void PutText(const String& Text);

    void CreateParams(TCreateParams& Params) override;
    void Change() override;
    void KeyDown(Word& Key, TShiftState Shift) override;
    void KeyPress(WideChar& Key) override;
    bool DoMouseWheelDown(TShiftState Shift, TPoint MousePos) override;
    bool DoMouseWheelUp(TShiftState Shift, TPoint MousePos) override;
    TWinControl* ShownDropDownWindow() const override;
    bool DropDownWindowTakesKey(UINT Msg, Word Code) const override;
    void WMPaste(TMessage& Message) override;

    TDBNumberValues FAssignedValues;
    bool FCalculatorVisible = false;
    bool FCurrency = false;
    Cardinal FDecimalPlaces = 2;
    String FDisplayFormat;
    TWinControl* FDropDownCalculator = nullptr;
    String FEditFormat;
    double FIncrement = 1.0;
    bool FInternalTextSetting = false;
    double FMinValue = 0;
    double FMaxValue = 0;
    Variant FValue;
};

class TDBNumberEditLx : public TCustomDBNumberEditLx {
public:
    using TCustomDBNumberEditLx::TCustomDBNumberEditLx;
};

// ================================================================ date/time edit

enum TDateTimeKindLx { dtkDateLx, dtkTimeLx, dtkDateTimeLx, dtkCustomLx };

struct TElementMaskPosLx {
    int Pos = -1;     // 1-based position of the first character in the text
    int Length = -1;
    bool Present = false;
};

struct TDateTimeElementsMaskPosLx {
    TElementMaskPosLx Year, Month, Day, Hour, Min, Sec;
};

// An edit of a date-time value (Null when empty) typed through a mask built
// from an element format ("DD/MM/YYYY", "HH:NN:SS"); missing date parts are
// completed from today when the edit is left, the element under the caret
// steps with keys, wheel and spinner, and a month calendar drops down.
class TCustomDBDateTimeEditLx : public TCustomDBEditLx {
public:
    explicit TCustomDBDateTimeEditLx(TComponent* AOwner);
    ~TCustomDBDateTimeEditLx() override;
    // Streamed settings (platform/core/Filer.h).
    void DefineProperties(TFiler* Filer) override;

    const String& EditFormat() const { return FEditFormat; }
    void SetEditFormat(const String& Value);
    TDateTimeKindLx Kind() const { return FKind; }
    void SetKind(TDateTimeKindLx Value);
    bool CalendarVisible() const { return FCalendarVisible; }
    const String& DateTimeFormat() const { return FDateTimeFormat; }
    const TDateTimeElementsMaskPosLx& ElementsMaskPos() const { return FDateTimeMaskPos; }
    TWinControl* DropDownCalendar() const { return FDropDownCalendar; }
    TCloseUpEventLx OnCloseUp;
    TNotifyEvent OnDropDown;

    // ---- new virtual operations, in their order
    virtual void UpdateFourDigitYear();
    virtual void UpdateMask();

    void ValidateEdit() override;
    TEditButtonLx* NewEditButton() override;
    String DisplayTextForPaintCopy() override;
    Variant GetValueFromText() override;
    void DropDownFromButton(bool FromKey) override;
    void CloseUp(bool Accept) override;
    void DataLinkDataChanged() override;
    void DropDown() override;
    void EditButtonMouseMove(TObject* Sender, TShiftState Shift, int X, int Y) override;
    void MRUItemMatches(const String& AText, bool& Accept) override;
    void ShowText(const String& AText) override;
    void ShowValue(const Variant& AValue) override;
    void PostTextToField() override;

    void StepElementAtCaret(bool Up);

    // The default formats of the locale.
    static String DefaultDateEditFormat(bool FourDigitYear);
    static String DefaultTimeEditFormat();
    // The mask for the platform's masked edit and the element places;
    // raises on a format that breaks the element rules.
    static String EditFormatToMask(const String& Format, TDateTimeElementsMaskPosLx& Pos);
    static String EditFormatToDisplayFormat(const String& Format);
    static String EditFormatToElementTemplate(const String& Format);
    // Two-digit years fall into the hundred years from the current year - 60.
    static int ExpandTwoDigitYear(int Year);
    // Parts of -1 are "none"; false (and V Null) for an invalid result.
    static bool MergeElementsIntoValue(int Year, int Month, int Day, int Hour, int Min, int Sec,
                                       const TDateTimeElementsMaskPosLx& Pos, Variant& V, bool Complete);
    static bool TextToElements(const String& Text, const TDateTimeElementsMaskPosLx& Pos, int& Year, int& Month,
                               int& Day, int& Hour, int& Min, int& Sec);

protected:
    bool IsMaskedFormat() const { return !FEditFormat.isEmpty(); }
    void PutText(const String& Text);
    void UpdateValueFromText();

    void Change() override;
    void KeyDown(Word& Key, TShiftState Shift) override;
    void KeyPress(WideChar& Key) override;
    bool DoMouseWheelDown(TShiftState Shift, TPoint MousePos) override;
    bool DoMouseWheelUp(TShiftState Shift, TPoint MousePos) override;
    TWinControl* ShownDropDownWindow() const override;
    bool DropDownWindowTakesKey(UINT Msg, Word Code) const override;
    void CMEnter(TMessage& Message) override;

    bool FCalendarVisible = false;
    TWinControl* FDropDownCalendar = nullptr;
    bool FEditValidating = false;
    bool FInternalTextSetting = false;
    TDateTimeKindLx FKind = dtkDateLx;
    Variant FValue;
    String FEditFormat;
    String FDateTimeFormat;
    TDateTimeElementsMaskPosLx FDateTimeMaskPos;
    bool FFourDigitYear = true;
};

class TDBDateTimeEditLx : public TCustomDBDateTimeEditLx {
public:
    using TCustomDBDateTimeEditLx::TCustomDBDateTimeEditLx;
};

// ================================================================ combo box edit

// The drop-down list settings of a combo box edit.
class TDropDownBoxLx : public TPersistent {
public:
    // Copies Align, Rows, Width and Sizable (AutoDrop stays).
    void Assign(TPersistent* Source) override;
    TDropDownAlign Align() const { return FAlign; }
    void SetAlign(TDropDownAlign Value) { FAlign = Value; }
    bool AutoDrop() const { return FAutoDrop; }
    void SetAutoDrop(bool Value) { FAutoDrop = Value; }
    int Rows() const { return FRows; }
    void SetRows(int Value) { FRows = Value; }
    bool Sizable() const { return FSizable; }
    void SetSizable(bool Value) { FSizable = Value; }
    // -1: as wide as the widest item; below 1 otherwise: the edit's width.
    int Width() const { return FWidth; }
    void SetWidth(int Value) { FWidth = Value; }

protected:
    TDropDownAlign FAlign = daLeft;
    bool FAutoDrop = false;
    int FRows = 7;
    bool FSizable = false;
    int FWidth = 0;
};

using TAcceptEventLx = std::function<void(TObject* Sender, bool& Accept)>;
using TNotInListEventLx = std::function<void(TObject* Sender, const String& NewText, bool& RecheckInList)>;
// Makes the drop-down list of a combo box edit (owner: the edit).
using TPopupListboxClassLx = std::function<TPopupListboxLx*(TComponent* Owner)>;

// A data-aware edit with a drop-down list of choices. Without KeyItems the
// text is free and the items are suggestions (typing completes them); with
// KeyItems the edit shows Items[i] and stores KeyItems[i], and typing only
// chooses items.
class TCustomDBComboBoxLx : public TCustomDBEditLx {
public:
    explicit TCustomDBComboBoxLx(TComponent* AOwner);
    ~TCustomDBComboBoxLx() override;

    TDropDownBoxLx* DropDownBox() const { return FDropDownBox; }
    void SetDropDownBox(TDropDownBoxLx* Value) { FDropDownBox->Assign(Value); }
    int ItemIndex() const { return FItemIndex; }
    // Selects the item and writes it through to the field.
    void SetItemIndex(int Value);
    TStrings* Items() const { return FItems; }
    void SetItems(TStrings* Value) { FItems->Assign(Value); }
    TStrings* KeyItems() const { return FKeyItems; }
    void SetKeyItems(TStrings* Value) { FKeyItems->Assign(Value); }
    const TPopupListboxClassLx& PopupListboxClass() const { return FPopupListboxClass; }
    void SetPopupListboxClass(const TPopupListboxClassLx& Value) { FPopupListboxClass = Value; }
    bool ListVisible() const { return FListVisible; }
    bool KeyBased() const { return FKeyBased; }
    // The usable number of items (in key mode no more than KeyItems holds).
    int ItemsCount() const { return FItemsCount; }
    // The list, made on first use.
    TPopupListboxLx* PopupListbox();
    // Key mode clears the value, text mode the text.
    void Clear();
    void SelectNextValue(bool IsPrior);

    TCloseUpEventLx OnCloseUp;
    TAcceptEventLx OnClosingUp;
    TNotifyEvent OnDropDown;
    TListGetImageIndexEventLx OnGetItemImageIndex;
    TNotifyEvent OnGetItemsList;
    TNotInListEventLx OnNotInList;

    // ---- new virtual operations, in their order
    virtual TDropDownBoxLx* NewDropDownBox();
    virtual bool LocateItemByText(const String& AText, bool Partial);
    virtual bool MatchTextToItems(const String& AText);
    // Lets OnGetItemsList fill an empty list; answers the usable count.
    virtual int GetItemsCount();
    virtual void ApplyItemIndex(int Index);

    TEditButtonLx* NewEditButton() override;
    TAlignment AlignmentFromField() const override;
    int GetCurrentImageIndex() override { return FDefaultItemIndex; }
    String DisplayTextForPaintCopy() override;
    Variant GetValueFromText() override;
    bool IsValidInputChar(WideChar Key) override;
    void DropDownFromButton(bool FromKey) override;
    void CloseUp(bool Accept) override;
    void DataLinkDataChanged() override;
    void DropDown() override;
    void EditButtonMouseMove(TObject* Sender, TShiftState Shift, int X, int Y) override;
    void ShowText(const String& AText) override;
    void ShowValue(const Variant& AValue) override;
    void PostTextToField() override;
    void SyncMaxLengthWithField() override;
    void UpdateEditingAllowed() override;
    void UpdateImageIndex() override;
    void UpdateData() override;

protected:
    void Change() override;
    void KeyDown(Word& Key, TShiftState Shift) override;
    void KeyPress(WideChar& Key) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void Click() override;
    bool DoMouseWheelDown(TShiftState Shift, TPoint MousePos) override;
    bool DoMouseWheelUp(TShiftState Shift, TPoint MousePos) override;
    void DefaultHandler(TMessage& Message) override;
    void WndProc(TMessage& Message) override;
    void WMChar(TWMKey& Message) override;
    void WMKillFocus(TWMKillFocus& Message) override;
    void WMPaste(TMessage& Message) override;
    void WMSetCursor(TWMSetCursor& Message) override;
    void CMCancelMode(TCMCancelMode& Message) override;
    void CMWantSpecialKey(TWMKey& Message) override;
    void CMMouseWheel(TCMMouseWheel& Message) override;

    void RecountItems();
    void SyncItemIndexWithText();
    void ItemsChanged(TObject* Sender);
    void KeyItemsChanged(TObject* Sender);
    void ListMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    // A drag from the button into the open list becomes a press in the list.
    bool ForwardDragToList(TControl* Mover, int X, int Y);

    TDropDownBoxLx* FDropDownBox = nullptr;
    int FItemIndex = -1;
    TStringList* FItems = nullptr;
    TStringListLx* FKeyItems = nullptr;
    bool FListVisible = false;
    TPopupListboxLx* FPopupListbox = nullptr;  // owned as a component
    TPopupListboxClassLx FPopupListboxClass;
    int FItemsCount = 0;
    bool FKeyBased = false;
    Variant FVarValue = Variant::Null();
    int FDefaultItemIndex = -1;
};

class TDBComboBoxLx : public TCustomDBComboBoxLx {
public:
    using TCustomDBComboBoxLx::TCustomDBComboBoxLx;
};
