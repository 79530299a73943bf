#pragma once
// The tool unit of the control library: the drawing routines every painter
// shares (colour mixing, gradients, centred images, tree glyphs, clipping),
// the button and check-box painters with their face cache, and the variant,
// field-list and input routines the editors and grids share, the edit
// buttons with the control that shows and operates them, the drop-down
// windows (placement, size grip, month calendar, list box, most-recently-used
// list), the bookmark list, the special row and the field value list.

#include "controls/LxLibVCL.h"

#include "platform/core/Variant.h"
#include "platform/db/DB.h"
#include "platform/gfx/Gdi.h"
#include "platform/gfx/ImgList.h"
#include "platform/gfx/Themes.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/Controls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdCtrls.h"

#include <functional>
#include <memory>
#include <vector>

// ================================================================ drawing routines

// Per channel c1 + Percent x (c2 - c1) / 100, to the nearest integer (ties
// to even), within 0..255; system colours are resolved first.
TColor MixColors(TColor Color1, TColor Color2, int Percent);
// (High + 1) div 2 segments Points[2k] -> Points[2k + 1], moved by Origin,
// shaded from FromColor (first segment) to ToColor (last).
void DrawShadedPolyline(TCanvas* Canvas, const TPoint& Origin, const TPoint* Points, const TColor ToColor,
                        const TColor FromColor, int High);
inline void DrawShadedPolyline(TCanvas* Canvas, const TPoint& Origin, const std::vector<TPoint>& Points,
                               TColor ToColor, TColor FromColor) {
    DrawShadedPolyline(Canvas, Origin, Points.data(), ToColor, FromColor, static_cast<int>(Points.size()) - 1);
}
// Shades every pixel row, FromColor at the top row, ToColor at the bottom;
// rows outside the canvas's clipping are left alone.
void FillGradientRect(TCanvas* Canvas, const TRect& Rect, TColor FromColor, TColor ToColor);
// The value image-list calls take: CLR_NONE, CLR_DEFAULT or the resolved RGB.
TColorRef GetRGBColor(TColor Color);
// Image ImageIndex centred in Rect, clipped to Rect when larger.
void DrawImageCentered(HDC DC, const TRect& Rect, TCustomImageList* Images, bool Selected, int ImageIndex);
// The mark under an empty required value: a red dotted line on row Y from
// X1 up to (not including) X2; the pen is left solid.
void DrawRequiredValueMark(TCanvas* Canvas, int X1, int X2, int Y);
// One-pixel dots two pen widths apart along x or y; Phase keeps the dots of
// neighbouring lines on one checkerboard.
void DrawDottedLine(TCanvas* Canvas, const TPoint& Start, int Length, bool Phase, bool Horizontal);
// Kind 0..7: a node box (0..3 expanded with a minus, 4..7 collapsed with a
// plus) and its connectors: 0 siblings above and below, 1 the last node,
// 2 the first node, 3 a node alone. Kind 8..11: connector lines only.
void PaintTreeGlyph(TCanvas* Canvas, const TRect& Rect, int Kind, bool Colored, bool ShiftLeft, double ScaleY,
                    double ScaleX, bool Phase);
bool AreThemesActive();
// Remembers the canvas's clip (nullptr when nothing clips) and clips to
// Rect, given in device units.
HRGN ClipCanvasToRect(TCanvas* Canvas, const TRect& Rect);
// Selects the remembered clip again (nullptr: no clipping) and frees it.
void RestoreCanvasClip(TCanvas* Canvas, HRGN& Region);

// ================================================================ button and check-box painting

enum TDrawButtonControlStyleLx {
    bcsDropDownLx, bcsEllipsisLx, bcsUpDownLx, bcsCheckboxLx, bcsPlusLx, bcsMinusLx, bcsAltDropDownLx,
    bcsAltUpDownLx
};

// The key of a painted face.
struct TButtonBitmapInfoLx {
    TPoint Size;
    TDrawButtonControlStyleLx BitmapType = bcsDropDownLx;
    bool Flat = false;
    bool Pressed = false;
    bool Active = false;
    bool Enabled = true;
    bool DownDirect = false;  // the lower half of an up-down pair
    TCheckBoxState CheckState = cbUnchecked;
    bool operator==(const TButtonBitmapInfoLx& o) const {
        return Size == o.Size && BitmapType == o.BitmapType && Flat == o.Flat && Pressed == o.Pressed &&
               Active == o.Active && Enabled == o.Enabled && DownDirect == o.DownDirect && CheckState == o.CheckState;
    }
};

class TButtonBitmapInfoBitmapLx : public TObject {
public:
    TButtonBitmapInfoLx BitmapInfo;
    std::unique_ptr<TBitmap> Bitmap;
};

// Every distinct face is painted once and then copied; entries stay in
// creation order until Clear.
class TButtonsBitmapCache : public TObject {
public:
    TBitmap* GetButtonBitmap(const TButtonBitmapInfoLx& ButtonBitmapInfo);
    TButtonBitmapInfoBitmapLx* Get(int Index) const;  // EListError out of range
    int Count() const { return static_cast<int>(FItems.size()); }
    void Clear() { FItems.clear(); }
private:
    std::vector<std::unique_ptr<TButtonBitmapInfoBitmapLx>> FItems;
};

// The library's one cache.
TButtonsBitmapCache* ButtonsBitmapCache();
// After a style or system-colour change every face is painted anew.
void FlushButtonBitmapCache();

// Measured once, on first use, from the screen's default font and the
// system check-box bitmap.
int FlatButtonWidth();
int DefaultCheckBoxWidth();
int DefaultCheckBoxHeight();
int CalcFlatButtonWidth();
// The rule behind CalcFlatButtonWidth for a font of TextHeight pixels.
int CalcFlatButtonWidthFor(int TextHeight, bool Themed);
int EditButtonHeightFor(int Width, bool Flat);
TRect CheckBoxRect(const TRect& Rect, TAlignment Alignment, TTextLayout Layout);

// DownButton: 0 nothing pressed, 1 the button or the upper half of an
// up-down pair, 2 the lower half. Color shows around and between faces.
void PaintEditButton(TCanvas* Canvas, const TRect& Rect, TColor Color, TCheckBoxState CheckState, bool Enabled,
                     bool Active, bool Flat, int DownButton, TDrawButtonControlStyleLx Kind);
void DrawButtonControl(TCanvas* Canvas, TDrawButtonControlStyleLx Kind, const TRect& Rect, bool DownDirect,
                       bool Pressed, bool Active, bool Flat, bool Enabled);
void PaintCheckBoxButton(HDC DC, const TRect& Rect, TCheckBoxState CheckState, bool Active, bool Pressed, bool Flat,
                         bool Enabled);
// Background and frame of a cell button; Rect becomes the content area.
void PaintEditButtonFrame(TCanvas* Canvas, TRect& Rect, TColor Color, bool Pressed, bool Flat, bool Active,
                          bool Enabled);
void PaintGlyphButtonFrame(TCanvas* Canvas, const TRect& Rect, TColor Color, bool Enabled, bool Active, bool Flat,
                           bool Pressed);

// ================================================================ variant, field-list and input routines

using TFieldsArrLx = std::vector<TField*>;

// A string list of the unit (the combo edit's item lists).
class TStringListLx : public TStringList {
public:
    using TStringList::TStringList;
};

// Equality of key values, arrays of key values included; never raises.
bool VariantsEqual(const Variant& V1, const Variant& V2);
// Null sorts before every value.
TVariantRelationship CompareVariantsNullFirst(const Variant& V1, const Variant& V2);
// As above, arrays element by element.
TVariantRelationship CompareVariantValues(const Variant& V1, const Variant& V2);

// The fields of a ';'-separated name list, in order, added to List (when
// given). The first unknown name raises "Field '%s' not found" naming
// Component; the fields found before it stay in List.
void FieldListFromNames(TList* List, TDataSet* DataSet, TComponent* Component, const String& FieldNames);
void FieldArrayFromNames(TDataSet* DataSet, TComponent* Component, const String& FieldNames, TFieldsArrLx& Fields);
// Null clears every named field; otherwise the values go to the fields (a
// variant array for several names).
void AssignVariantToFields(TDataSet* DataSet, const String& FieldNames, const Variant& Value);

// The editors' own notion of a number field (narrower than the data
// layer's): whole numbers, floats, currency and BCD types only.
namespace ToolCtrlsLx {
bool IsNumericFieldType(TFieldType FieldType);
}

TShiftState ShiftStateFromKeyboard();
bool IsDoubleClickDistance(const TPoint& P1, const TPoint& P2, int Elapsed);

// Left-button presses still waiting for a window. They come from a source:
// the program's own input queue (PlatformWaitingClickSource) unless a test
// installs another; without one nothing is ever waiting.
struct TWaitingClickLx {
    UINT Msg = 0;   // WM_LBUTTONDOWN, WM_LBUTTONUP or WM_LBUTTONDBLCLK
    TPoint Pos;     // client coordinates of the window
};
class TWaitingClickSourceLx {
public:
    virtual ~TWaitingClickSourceLx() = default;
    // The first waiting left-button message of Wnd, without removing it.
    virtual bool Peek(HWND Wnd, TWaitingClickLx& Click) = 0;
    // Removes the message Peek answered.
    virtual void Remove(HWND Wnd) = 0;
};
TWaitingClickSourceLx* PlatformWaitingClickSource();
void SetWaitingClickSource(TWaitingClickSourceLx* Source);  // not owned; nullptr: none
// A waiting press or double click inside Control's client area is taken
// out of the queue (true); anything else stays.
bool ExtractQueuedClickInside(TControl* Control);
// The same for any waiting press of Control's window that is Control's.
bool ExtractQueuedClickFor(TControl* Control);

// ================================================================ edit buttons

enum TEditButtonStyleLx {
    ebsDropDownLx, ebsEllipsisLx, ebsGlyphLx, ebsUpDownLx, ebsPlusLx, ebsMinusLx, ebsAltDropDownLx, ebsAltUpDownLx
};
enum TEditButtonStateLx { ebstNormalLx, ebstControlHotLx, ebstHotLx, ebstPressedLx, ebstDisabledLx };
// The face the button painter draws for a button style (a glyph button:
// the drop-down face, never used for its glyph).
TDrawButtonControlStyleLx EditButtonDrawStyle(TEditButtonStyleLx Style);

using TButtonClickEventLx = std::function<void(TObject* Sender, bool& Handled)>;
using TButtonDownEventLx = std::function<void(TObject* Sender, bool TopButton, bool& AutoRepeat, bool& Handled)>;

// An edit that owns a drop-down window; the window closes through it.
class IComboEditLx {
public:
    virtual ~IComboEditLx() = default;
    virtual void CloseUp(bool Accept) = 0;
};

class TEditButtonLx;
class TEditButtonControlLx;

struct TEditButtonControlLineRec {
    TShape* ButtonLine = nullptr;
    TEditButtonControlLx* EditButtonControl = nullptr;
};
using TEditButtonControlList = std::vector<TEditButtonControlLineRec>;

// Per-state images of a glyph button (lists referenced, not owned).
class TEditButtonImagesLx : public TPersistent {
public:
    explicit TEditButtonImagesLx(TEditButtonLx* Owner) : FOwner(Owner) {}
    void Assign(TPersistent* Source) override;
    TPersistent* GetOwner() override;

    TCustomImageList* NormalImages() const { return FNormalImages; }
    void SetNormalImages(TCustomImageList* v);
    TCustomImageList* HotImages() const { return FHotImages; }
    void SetHotImages(TCustomImageList* v);
    TCustomImageList* PressedImages() const { return FPressedImages; }
    void SetPressedImages(TCustomImageList* v);
    TCustomImageList* DisabledImages() const { return FDisabledImages; }
    void SetDisabledImages(TCustomImageList* v);
    int NormalIndex() const { return FNormalIndex; }
    void SetNormalIndex(int v);
    int HotIndex() const { return FHotIndex; }
    void SetHotIndex(int v);
    int PressedIndex() const { return FPressedIndex; }
    void SetPressedIndex(int v);
    int DisabledIndex() const { return FDisabledIndex; }
    void SetDisabledIndex(int v);

    // The state's list, NormalImages when it has none.
    TCustomImageList* GetStateImages(TEditButtonStateLx State) const;
    // -1 for a state without an index of its own.
    int GetStateIndex(TEditButtonStateLx State) const;

private:
    void Changed();
    TEditButtonLx* FOwner;
    TCustomImageList* FNormalImages = nullptr;
    TCustomImageList* FHotImages = nullptr;
    TCustomImageList* FPressedImages = nullptr;
    TCustomImageList* FDisabledImages = nullptr;
    int FNormalIndex = 0, FHotIndex = 0, FPressedIndex = 0, FDisabledIndex = 0;
};

// The control that shows one edit button inside its edit and reports presses;
// the spinner styles repeat while held.
class TEditButtonControlLx : public TSpeedButton {
public:
    explicit TEditButtonControlLx(TComponent* AOwner);
    ~TEditButtonControlLx() override;

    bool Active() const { return FActive; }
    void SetActive(bool v);
    bool AlwaysDown() const { return FAlwaysDown; }
    void SetAlwaysDown(bool v);
    TEditButtonStyleLx Style() const { return FStyle; }
    void SetStyle(TEditButtonStyleLx v);
    TButtonDownEventLx OnDown;
    TEditButtonImagesLx* EditButtonImages() const { return FEditButtonImages; }
    void SetEditButtonImages(TEditButtonImagesLx* v) { FEditButtonImages = v; }
    // 0 nothing, 1 the button or the upper half, 2 the lower half.
    int ButtonNum() const { return FButtonNum; }

    void EditButtonDown(bool TopButton, bool& AutoRepeat);
    void SetState(TButtonState NewState, bool IsActive, int ButtonNum);
    void SetWidthNoNotify(int AWidth) { SetWidth(AWidth); }
    void Click() override;

    virtual TEditButtonStateLx GetState() const;
    virtual void DrawImages(const TRect& ARect);

    // The repeat timer (made on first use).
    TTimer* RepeatTimer();
    bool HasRepeatTimer() const { return FTimer != nullptr; }

protected:
    void Paint() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void UpdateButtonNum(int X, int Y);
    void StartRepeatTimer(Cardinal Interval);
    void RepeatTimerTick(TObject* Sender);
    void DrawCaptionText(TCanvas* Canvas, const String& Text, UINT Flags, TButtonState State, TRect R);
    bool IsUpDownStyle() const { return FStyle == ebsUpDownLx || FStyle == ebsAltUpDownLx; }

    bool FActive = false;
    bool FAlwaysDown = false;
    int FButtonNum = 0;
    bool FNoDoClick = false;
    TEditButtonStyleLx FStyle = ebsDropDownLx;
    TTimer* FTimer = nullptr;  // owned as a component
    TEditButtonImagesLx* FEditButtonImages = nullptr;
};
// A button control of an edit's button row, a visible opaque child of the
// edit, replicated on the edit's own painting.
TEditButtonControlLx* NewEditButtonControlOf(TWinControl* Edit);
// Hands a button control's presses, clicks and moves to the edit that owns
// it (the data edit and the grid's cell editor dispatch them alike).
template <class Edit>
void ConnectEditButtonControl(TEditButtonControlLx* Control, Edit* Owner, int Index) {
    Control->OnDown = [Owner](TObject* Sender, bool TopButton, bool& AutoRepeat, bool& Handled) {
        Owner->DispatchEditButtonDown(Sender, TopButton, AutoRepeat, Handled);
    };
    Control->OnClick = [Owner](TObject* Sender) { Owner->DispatchEditButtonClick(Sender); };
    Control->OnMouseMove = [Owner](TObject* Sender, TShiftState Shift, int X, int Y) {
        Owner->EditButtonMouseMove(Sender, Shift, X, Y);
    };
    Control->OnMouseUp = [Owner](TObject* Sender, TMouseButton B, TShiftState Shift, int X, int Y) {
        Owner->DispatchEditButtonMouseUp(Sender, B, Shift, X, Y);
    };
    Control->SetTag(Index);
}
// The height a visible button Width wide may take in an area AreaHeight
// high: the area's, unless that is over 1.5 times the width.
int FitEditButtonHeight(int Width, int AreaHeight, bool Flat);


// The same control for placing on forms.
class TSpeedButtonLx : public TEditButtonControlLx {
public:
    using TEditButtonControlLx::TEditButtonControlLx;
};

class TEditButtonActionLinkLx : public TActionLink {
public:
    explicit TEditButtonActionLinkLx(TObject* AClient) { AssignClient(AClient); }
    bool IsEnabledLinked() const override;
    bool IsHintLinked() const override;
    bool IsShortCutLinked() const override;
    bool IsVisibleLinked() const override;
    void SetEnabled(bool Value) override;
    void SetHint(const String& Value) override;
    void SetShortCut(TShortCut Value) override;
    void SetVisible(bool Value) override;
protected:
    // EInvalidCast for anything but an edit button.
    virtual void AssignClient(TObject* AClient);
    TEditButtonLx* FClient = nullptr;
};

// The settings of one edit button.
class TEditButtonLx : public TCollectionItem {
public:
    // The edit's own main button (in no collection).
    explicit TEditButtonLx(TWinControl* EditControl);
    // An extra button of a collection.
    explicit TEditButtonLx(TCollection* Collection);
    ~TEditButtonLx() override;

    void Assign(TPersistent* Source) override;
    // Streamed settings (platform/core/Filer.h).
    void DefineProperties(TFiler* Filer) override;

    TBasicAction* Action() const { return FActionLink ? FActionLink->Action() : nullptr; }
    void SetAction(TBasicAction* Value);
    TPopupMenu* DropdownMenu() const { return FDropdownMenu; }
    void SetDropdownMenu(TPopupMenu* v) { FDropdownMenu = v; }
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool v);
    TBitmap* Glyph() const { return FGlyph.get(); }
    void SetGlyph(TBitmap* v);
    const String& Hint() const { return FHint; }
    void SetHint(const String& v);
    TEditButtonImagesLx* Images() const { return FImages.get(); }
    void SetImages(TEditButtonImagesLx* v) { FImages->Assign(v); }
    int NumGlyphs() const { return FNumGlyphs; }
    void SetNumGlyphs(int v);
    TShortCut ShortCut() const { return FShortCut; }
    void SetShortCut(TShortCut v) { FShortCut = v; }
    TEditButtonStyleLx Style() const { return FStyle; }
    void SetStyle(TEditButtonStyleLx v);
    bool Visible() const { return FVisible; }
    void SetVisible(bool v);
    int Width() const { return FWidth; }
    void SetWidth(int v);
    TWinControl* EditControl() const { return FEditControl; }

    // Kept in the form only when the action does not supply them.
    bool IsEnabledStored() const { return !FActionLink || !FActionLink->IsEnabledLinked(); }
    bool IsHintStored() const { return !FActionLink || !FActionLink->IsHintLinked(); }
    bool IsShortCutStored() const { return !FActionLink || !FActionLink->IsShortCutLinked(); }
    bool IsVisibleStored() const { return !FActionLink || !FActionLink->IsVisibleLinked(); }

    TButtonClickEventLx OnClick;
    TButtonDownEventLx OnDown;
    TNotifyEvent OnChanged;

    // A control for this button, owned by and placed in EditControl.
    virtual TEditButtonControlLx* NewButtonControl(TWinControl* EditControl);
    virtual void Click(TObject* Sender, bool& Handled);
    virtual void InitiateAction();

protected:
    friend class TEditButtonImagesLx;
    void NotifyChanged();
    virtual TEditButtonActionLinkLx* NewActionLink();
    virtual void ActionChange(TObject* Sender, bool CheckDefaults);
    void DoActionChange(TObject* Sender);

    std::unique_ptr<TEditButtonActionLinkLx> FActionLink;
    TPopupMenu* FDropdownMenu = nullptr;
    TWinControl* FEditControl = nullptr;
    bool FEnabled = true;
    std::unique_ptr<TBitmap> FGlyph;
    String FHint;
    int FNumGlyphs = 1;
    TShortCut FShortCut = 0;
    TEditButtonStyleLx FStyle = ebsDropDownLx;
    bool FVisible = false;
    int FWidth = 0;
    std::unique_ptr<TEditButtonImagesLx> FImages;
};

// Alt+Down opens them.
class TDropDownEditButtonLx : public TEditButtonLx {
public:
    explicit TDropDownEditButtonLx(TWinControl* EditControl);
    explicit TDropDownEditButtonLx(TCollection* Collection);
};

// The item class of the extra-button collections: visible from the start.
class TVisibleEditButtonLx : public TEditButtonLx {
public:
    explicit TVisibleEditButtonLx(TWinControl* EditControl);
    explicit TVisibleEditButtonLx(TCollection* Collection);
};

constexpr TShortCut AltDownShortCutLx = 32808;  // Alt+Down

class TEditButtonsLx : public TCollection {
public:
    TEditButtonsLx(TPersistent* Owner, TItemFactory EditButtonClass);
    TPersistent* GetOwner() override { return FOwner; }
    TEditButtonLx* Add() { return static_cast<TEditButtonLx*>(TCollection::Add()); }
    TEditButtonLx* GetEditButton(int Index) const { return static_cast<TEditButtonLx*>(Items(Index)); }
    void SetEditButton(int Index, TEditButtonLx* Value) { GetEditButton(Index)->Assign(Value); }
    TNotifyEvent OnChanged;
protected:
    void Update(TCollectionItem* Item) override;
private:
    TPersistent* FOwner;
};

// ================================================================ size grip, drop-down placement, calendar

enum TDropDownAlign { daLeft, daRight, daCenter };
enum TSizeGripPostion { sgpTopLeft, sgpTopRight, sgpBottomRight, sgpBottomLeft };
enum TSizeGripChangePosition { sgcpToLeft, sgcpToRight, sgcpToTop, sgcpToBottom };

// Tells a drop-down on which side of its edit it opened (WParam: a
// TSizeGripChangePosition); sent twice, the vertical side first.
constexpr UINT WM_DROPDOWNSIDELX = WM_USER + 100;
// The calendar drop-down posts it to itself to close after losing the focus.
constexpr UINT WM_CALENDARCLOSELX = WM_USER + 101;

// Below Rect (screen coordinates) when the drop-down fits under it, else
// above when there is more room there; shrunk to the work area of the
// nearest monitor. Control's height and width may change; Point answers the
// drop-down's top-left screen point.
void PlaceDropDownNearRect(const TRect& Rect, TControl* Control, TDropDownAlign Align, TPoint& Point);
void PlaceDropDownUnderControl(TControl* Edit, TControl* Control, TDropDownAlign Align, TPoint& Point);

// The triangular resize handle in one corner of a drop-down: dragging it
// resizes the parent window within the work area.
class TSizeGripLx : public TCustomControl {
public:
    explicit TSizeGripLx(TComponent* AOwner);

    TSizeGripPostion Position() const { return FPosition; }
    void SetPosition(TSizeGripPostion Value);
    bool TriangleWindow() const { return FTriangleWindow; }
    void SetTriangleWindow(bool Value);
    // The window's own visibility (the control's Visible flag is not used).
    bool Visible() const;
    void SetVisible(bool Value) override;

    // Glues the grip to its parent's corner.
    void UpdatePosition();
    void UpdateWindowRegion();
    // Mirrors the corner after the drop-down opened on the given side.
    void ChangePosition(TSizeGripChangePosition NewPosition);
    // The triangle of the window region for the current corner (three
    // points); empty without TriangleWindow.
    std::vector<TPoint> RegionPoints() const;
    void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;

    TNotifyEvent OnParentResized;

protected:
    void CreateWnd() override;
    void Paint() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;

    TPoint FInitScreenMousePos;
    bool FInternalMove = false;
    TPoint FOldMouseMovePos;
    TRect FParentRect;
    TSizeGripPostion FPosition = sgpBottomRight;
    bool FTriangleWindow = true;
};

// Month-calendar hit-test codes.
constexpr UINT MCHT_TITLE = 0x00010000;
constexpr UINT MCHT_CALENDAR = 0x00020000;
constexpr UINT MCHT_TODAYLINK = 0x00030000;
constexpr UINT MCHT_NOWHERE = 0x00000000;
constexpr UINT MCHT_TITLEBTNNEXT = 0x01010003;
constexpr UINT MCHT_TITLEBTNPREV = 0x02010003;
constexpr UINT MCHT_CALENDARDATE = 0x00020001;
constexpr UINT MCHT_CALENDARDAY = 0x00020002;
constexpr UINT MCHT_CALENDARDATENEXT = 0x01020001;
constexpr UINT MCHT_CALENDARDATEPREV = 0x02020001;

// The drop-down month calendar of date edits and date cells; it closes
// through its owner's IComboEditLx.
class TPopupMonthCalendarLx : public TMonthCalendar {
public:
    explicit TPopupMonthCalendarLx(TComponent* AOwner);
    // What lies at a client point: MCHT_* code, and the date of a day cell.
    UINT HitTest(const TPoint& P, TDateTime* Date = nullptr) const;
    // The calendar's view when the mouse was last pressed (0: days).
    int DownViewType() const { return FDownViewType; }
    virtual void DrawPopupFrame(TCanvas* Canvas);
    // The smallest size that shows a whole month in the current font, the
    // frame included (the window is made first when it is not yet).
    TSize MinRequiredSize();
    // Once its window exists the calendar keeps the size of MinRequiredSize,
    // whatever size is asked.
    void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
    // Whether a key message its owner's edit received is the open year
    // box's: the key presses that type, correct, take or give up a year,
    // every character typed (the box takes the digits and refuses the
    // rest), and then the character of the Enter or Esc that took or gave it
    // up (the box is closed by the time it comes). A character is judged as
    // the character it is: "`", "a" to "i", ".", "#" and "$" carry the codes
    // of the keypad's digits, Delete, End and Home. The edit keeps the
    // keyboard while the calendar is down and hands such keys over.
    bool YearBoxTakesKey(UINT Msg, Word Code);

protected:
    void CreateParams(TCreateParams& Params) override;
    void CreateWnd() override;
    void Dispatch(TMessage& Message) override;
    void WMPaint(TWMPaint& Message) override;
    void KeyDown(Word& Key, TShiftState Shift) override;
    void CMWantSpecialKey(TWMKey& Message) override;
    void WMGetDlgCode(TMessage& Message) override;
    void WMKillFocus(TWMKillFocus& Message) override;
    void WMLButtonDown(TWMMouse& Message) override;
    void WMLButtonUp(TWMMouse& Message) override;
    void Click() override;
    void UpdateBorderWidth();
    IComboEditLx* ComboOwner() const;
    int FDownViewType = 0;
    Word FYearBoxKey = 0;  // the Enter or Esc the year box took
};

// ================================================================ drop-down list box

class TPopupListboxLx;

// The object stored with an item that paints the item and handles the
// mouse and keys on it itself (UseItemObjects).
class TPopupListboxItemLx : public TObject {
public:
    virtual bool IsItemSelectable(TPopupListboxLx* Sender, int ItemIndex);
    virtual void PaintItem(TPopupListboxLx* Sender, int ItemIndex, const TRect& ARect, TOwnerDrawState State);
    virtual void HandleItemMouseDown(TPopupListboxLx* Sender, int ItemIndex, const TPoint& InItemPos,
                                     TMouseButton Button, TShiftState Shift);
    virtual void HandleItemMouseMove(TPopupListboxLx* Sender, int ItemIndex, const TPoint& InItemPos,
                                     TShiftState Shift);
    virtual void HandleItemMouseUp(TPopupListboxLx* Sender, int ItemIndex, const TPoint& InItemPos,
                                   TMouseButton Button, TShiftState Shift, bool& IsCloseListbox);
    virtual void HandleItemKeyPress(TPopupListboxLx* Sender, int ItemIndex, WideChar& Key, TShiftState Shift,
                                    bool& IsCloseListbox);
    virtual bool CloseOnExecute(TPopupListboxLx* Sender, int ItemIndex);
    virtual void Execute(TPopupListboxLx* Sender, int ItemIndex, const TPoint& InItemPos, TShiftState Shift);
};

using TListGetImageIndexEventLx = std::function<void(TObject* Sender, int ItemIndex, int& ImageIndex)>;

// The owner-drawn list that drops down under an edit: a top-level window
// without focus of its own (the edit forwards keys), hot tracking, type-ahead,
// optional images, a size grip and a height of whole rows. The list is made
// without a Parent, its owner being the edit.
class TPopupListboxLx : public TCustomListBox {
public:
    explicit TPopupListboxLx(TComponent* AOwner);
    ~TPopupListboxLx() override;

    TCustomImageList* ImageList() const { return FImageList; }
    void SetImageList(TCustomImageList* Value) { FImageList = Value; }
    int RowCount() const { return FRowCount; }
    void SetRowCount(int Value);
    TStrings* ExtItems() const { return FExtItems; }
    void SetExtItems(TStrings* Value);
    TSizeGripLx* SizeGrip() const { return FSizeGrip; }
    bool SizeGripResized() const { return FSizeGripResized; }
    void SetSizeGripResized(bool Value) { FSizeGripResized = Value; }
    bool UseItemObjects() const { return FUseItemObjects; }
    void SetUseItemObjects(bool Value) { FUseItemObjects = Value; }
    bool IsMouseUpCloseListbox() const { return FIsMouseUpCloseListbox; }
    const String& SearchText() const { return FSearchText; }
    int MouseIndex() const { return FMouseIndex; }

    TListGetImageIndexEventLx OnGetImageIndex;

    bool CanFocus() const override { return false; }
    int GetTextHeight();
    int BorderHeight() const;
    void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
    void InvalidateIndex(int AItemIndex);
    // The item's object when UseItemObjects and it is a TPopupListboxItemLx.
    TPopupListboxItemLx* ItemObject(int Index);

    virtual void DrawPopupFrame(TCanvas* Canvas);
    virtual void GetExtItemText(TWinControl* Control, int Index, String& Data);
    virtual void GetExtItemObject(TWinControl* Control, int Index, TObject*& DataObject);
    virtual void DefaultDrawItem(int Index, TRect ARect, TOwnerDrawState State);

protected:
    void CreateParams(TCreateParams& Params) override;
    void Dispatch(TMessage& Message) override;
    void Paint() override;
    void DrawItem(int Index, TRect Rect, TOwnerDrawState State) override;
    void KeyPress(WideChar& Key) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    bool DoMouseWheelDown(TShiftState Shift, TPoint MousePos) override;
    bool DoMouseWheelUp(TShiftState Shift, TPoint MousePos) override;
    void WMSize(TWMSize& Message) override;
    void WMNCPaint(TMessage& Message) override;
    void CMMouseEnter(TMessage& Message) override;
    void CMMouseLeave(TMessage& Message) override;
    virtual void SideChanged(TMessage& Message);
    void UpdateBorderWidth();

    TCustomImageList* FImageList = nullptr;
    TPoint FMousePos{-1, -1};
    int FRowCount = 0;
    String FSearchText;
    std::uint32_t FSearchTickCount = 0;
    TSizeGripLx* FSizeGrip = nullptr;  // owned as a component
    bool FSizeGripResized = false;
    TStrings* FExtItems = nullptr;
    int FMouseIndex = -1;
    bool FUseItemObjects = false;
    bool FIsMouseUpCloseListbox = false;
};

// ================================================================ most-recently-used list

using TFilterMRUItemEventLx = std::function<void(TObject* Sender, bool& Accept)>;
using TSetCloseUpEventLx = std::function<void(TObject* Sender, bool Accept)>;
using TSetDropDownEventLx = std::function<void(TObject* Sender)>;

// The texts an edit remembers, oldest first, and the rules for offering them.
class TMRUListLx : public TPersistent {
public:
    explicit TMRUListLx(TPersistent* AOwner);
    ~TMRUListLx() override;

    void Assign(TPersistent* Source) override;
    TPersistent* GetOwner() override { return FOwner; }
    // The settings stored with the form: AutoAdd, Active, CaseSensitive,
    // Items, Limit and Rows, each only when it is not its default.
    void DefineProperties(TFiler* Filer) override;
    bool HasStoredValues() const;

    bool Active() const { return FActive; }
    void SetActive(bool Value);
    bool AutoAdd() const { return FAutoAdd; }
    void SetAutoAdd(bool Value) { FAutoAdd = Value; }
    bool CaseSensitive() const { return FCaseSensitive; }
    void SetCaseSensitive(bool Value) { FCaseSensitive = Value; }
    TStrings* Items() const { return FItems.get(); }
    void SetItems(TStrings* Value);
    int Limit() const { return FLimit; }
    // A negative limit counts as 0.
    void SetLimit(int Value);
    int Rows() const { return FRows; }
    void SetRows(int Value) { FRows = Value; }
    int Width() const { return FWidth; }
    void SetWidth(int Value) { FWidth = Value; }
    bool DroppedDown() const { return FDroppedDown; }
    void SetDroppedDown(bool Value) { FDroppedDown = Value; }
    bool CancelIfKeyInQueue() const { return FCancelIfKeyInQueue; }
    void SetCancelIfKeyInQueue(bool Value) { FCancelIfKeyInQueue = Value; }

    void Add(const String& s);
    // The texts that begin with MaskText (and that OnFilterItem accepts);
    // false when a waiting key press cut the filtering short.
    bool FilterItemsTo(TStrings* FilteredItems, const String& MaskText);
    virtual void CloseUp(bool Accept);
    virtual void DropDown();
    // While FilterItemsTo runs: the index of the text OnFilterItem is asked
    // about (-1 otherwise), so that a handler can look at it.
    int FilteringIndex() const { return FFilteringIndex; }

    TNotifyEvent OnActiveChanged;
    TSetCloseUpEventLx OnSetCloseUp;
    TSetDropDownEventLx OnSetDropDown;
    TFilterMRUItemEventLx OnFilterItem;

protected:
    void TrimToLimit();

    bool FActive = false;
    bool FAutoAdd = true;
    bool FCaseSensitive = false;
    std::unique_ptr<TStringList> FItems;
    int FLimit = 100;
    TPersistent* FOwner;
    int FRows = 7;
    int FWidth = 0;
    bool FCancelIfKeyInQueue = true;
    bool FDroppedDown = false;
    int FFilteringIndex = -1;
};

// Is a key press waiting in the input queue? The answer comes from a
// source: the program's own queue (PlatformKeyWaitingSource) unless a test
// installs another; without one no key is ever waiting.
using TKeyWaitingSourceLx = std::function<bool()>;
TKeyWaitingSourceLx PlatformKeyWaitingSource();
void SetKeyWaitingSource(TKeyWaitingSourceLx Source);  // empty: none
bool IsKeyDownWaiting();

// The drop-down of an MRU list: the list with a separate vertical scroll
// bar that leaves room for the size grip.
class TMRUListboxLx : public TPopupListboxLx {
public:
    explicit TMRUListboxLx(TComponent* AOwner);
    ~TMRUListboxLx() override;
    TScrollBar* ScrollBar() const { return FScrollBar; }
    void UpdateScrollBarPos();
    // Placement, range and visibility of the bar, and the grip's shape.
    void UpdateScrollBar() override;

protected:
    friend class TMRUScrollBarLx;
    void CreateParams(TCreateParams& Params) override;
    void Dispatch(TMessage& Message) override;
    void WMVScroll(TWMScroll& Message) override;
    void SideChanged(TMessage& Message) override;
    // The bar's messages pass here first.
    void ScrollBarWndProc(TMessage& Message);
    void PlaceScrollBar(bool Repaint);
    bool ScrollBarAtLeft() const;

    TScrollBar* FScrollBar = nullptr;  // owned as a component
    bool FScrollBarLockMove = false;
};

// Drops a most-recently-used list down as the list box under a text area
// (ScreenRect, in screen coordinates), Width wide and Rows high, in the
// owner's colour and font; when it is down already it only takes the new
// number of rows and is placed again, its width and its grip's
// resized-flag kept. Either way the texts, just filled in, show from the
// first with none chosen.
void DropDownMRUListbox(TMRUListLx* MRU, TMRUListboxLx* List, const TRect& ScreenRect, int Rows, int Width,
                        TColor Color, TFont* Font);

// Whether a key message an edit receives while its drop-down is open moves
// that drop-down: a key press (WM_KEYDOWN, WM_SYSKEYDOWN) of Page Up, Page
// Down, Up or Down, of Home or End with Ctrl, and, with Sideways (a drop-down
// laid out in rows and columns, as a calendar's days), of Left or Right. A
// typed character (WM_CHAR) never does: "!", "\"", "#", "$", "%", "&", "'"
// and "(" carry the codes of those keys, and they belong to the edit's text.
bool IsDropDownListKeyLx(UINT Msg, Word Key, TShiftState Shift, bool Sideways = false);

// The keys of an edit whose MRU list is dropped down: the list's keys (the
// four without Alt) go to the list box; Enter closes it taking the chosen
// text and Esc closes it without (CloseUp), and their characters go nowhere;
// everything else, typed characters included, is the edit's (false).
// ConsumedChar keeps the Enter or Esc whose character is still to come.
bool HandleMRUListboxKeyLx(TMessage& Message, TMRUListLx* MRU, TMRUListboxLx* List, Word& ConsumedChar,
                           const std::function<void(bool Accept)>& CloseUp);
// Whether a key press is one an open MRU list takes (its moving keys, Enter
// and Esc): before such a key acts, a filtering that gave way to it and the
// keys behind it is finished, so keys typed ahead act on the whole list, as
// they do when each comes after the list has caught up.
bool IsMRUListKeyLx(UINT Msg, Word Key, TShiftState Shift);


// ================================================================ bookmark list

class TBMListLx;
using TBMListSortCompare = std::function<int(TBMListLx* List, TDataSet* DataSet, int Index1, int Index2)>;

// Bookmarks of one data set kept in the data set's own order, so that the
// membership test of a record is a binary search (with a one-entry cache).
// Descendants answer DataSet and react through the notifications. The
// destructor empties the list; a descendant that must hear of it calls Clear
// in its own destructor.
class TBMListLx : public TObject {
public:
    TBMListLx() = default;
    ~TBMListLx() override;

    int Count() const { return static_cast<int>(FList.size()); }
    bool CurrentRowSelected();
    virtual void SetCurrentRowSelected(bool Value);
    virtual TDataSet* DataSet() const { return nullptr; }
    // Neither checks the index.
    const TBookmark& Items(int Index) const { return FList[static_cast<std::size_t>(Index)]; }
    void SetItems(int Index, const TBookmark& Item);

    // Found flag; Index: the position, or where the bookmark would go.
    bool Find(const TBookmark& Item, int& Index);
    int IndexOf(const TBookmark& Item);
    // EListError "List index out of bounds (%d)" outside 0..Count.
    void InsertItem(int Index, const TBookmark& Item);
    void AppendItem(const TBookmark& Item) { InsertItem(Count(), Item); }
    // EListError outside 0..Count-1.
    void DeleteItem(int Index);
    TBookmark CurrentRowBookmark();
    int CompareItems(const TBookmark& Item1, const TBookmark& Item2);
    bool LinkActive() const { return FLinkActive; }
    void SetLinkActive(bool Value);
    // Drops bookmarks whose records are gone; true when any was dropped.
    bool Refresh();
    void SelectAll();
    // Deletes the listed records from the data set, last first.
    void Delete();

    virtual void RepaintOwner() {}
    virtual void RaiseListError(const String& Msg);
    virtual void BookmarkItemChanged(const TBookmark& Item);
    virtual void SelectionStateChanged() {}
    virtual void Clear();
    virtual void CustomSort(TDataSet* DataSet, const TBMListSortCompare& Compare);

protected:
    void ClearCache();
    void QuickSort(TDataSet* DataSet, const TBMListSortCompare& Compare, int L, int R);

    TBookmark FCache;
    bool FCacheFind = false;
    int FCacheIndex = -1;
    bool FLinkActive = false;
    std::vector<TBookmark> FList;
};

// ================================================================ special row

constexpr TShortCut AltDelShortCutLx = 32814;  // Alt+Del

// The special row a lookup list or a column's drop-down shows above its data
// rows (for example an entry that stands for no value): its cells, key
// value, colour, font and shortcut.
class TSpecRowLx : public TPersistent {
public:
    explicit TSpecRowLx(TPersistent* AOwner);
    ~TSpecRowLx() override;

    void Assign(TPersistent* Source) override;
    TPersistent* GetOwner() override { return FOwner; }

    const String& CellsText() const { return FCellsText; }
    void SetCellsText(const String& Value);
    TStrings* CellsStrings() const { return FCellsStrings.get(); }
    TColor Color() const;
    void SetColor(TColor Value);
    // The own font once set; until then it follows the default font.
    TFont* Font();
    void SetFont(TFont* Value);
    TShortCut ShortCut() const { return FShortCut; }
    void SetShortCut(TShortCut Value) { FShortCut = Value; }
    bool ShowIfNotInKeyList() const { return FShowIfNotInKeyList; }
    void SetShowIfNotInKeyList(bool Value);
    const Variant& Value() const { return FValue; }
    void SetValue(const Variant& Value);
    bool Visible() const { return FVisible; }
    void SetVisible(bool Value);
    bool Selected() const { return FSelected; }
    void SetSelected(bool Value) { FSelected = Value; }
    int UpdateCount() const { return FUpdateCount; }
    // Stored with the form only when set.
    bool ColorAssigned() const { return FColorAssigned; }
    bool FontAssigned() const { return FFontAssigned; }

    TFont* DefaultFont();
    TColor DefaultColor() const;
    // Empty outside the cells.
    String GetCellText(int Index) const;
    bool LocateKey(const Variant& KeyValue) const;
    void BeginUpdate() { ++FUpdateCount; }
    void EndUpdate();

    TNotifyEvent OnChanged;

protected:
    void NotifyChanged();
    void FontChanged();
    void SplitCellsText();

    std::unique_ptr<TStringList> FCellsStrings;
    String FCellsText;
    TColor FColor = 0;
    std::unique_ptr<TFont> FFont;
    TPersistent* FOwner;
    bool FSelected = false;
    TShortCut FShortCut = AltDelShortCutLx;
    bool FShowIfNotInKeyList = true;
    int FUpdateCount = 0;
    Variant FValue;
    bool FVisible = false;
    bool FColorAssigned = false;
    bool FFontAssigned = false;
};

// ================================================================ dataset field value list

// The distinct values of a field, as the filter row offers them.
class IMemTableDataFieldValueListLx {
public:
    virtual ~IMemTableDataFieldValueListLx() = default;
    virtual TStrings* GetValues() = 0;
    virtual void SetFilter(const String& Filter) = 0;
};

using TDataEventLx = std::function<void(TDataEvent Event, std::intptr_t Info)>;

// A data link that forwards every data event to a handler.
class TDataLinkLx : public TDataLink {
public:
    TDataEventLx OnDataEvent;
    void DataEvent(TDataEvent Event, std::intptr_t Info) override;
};

// The sorted distinct display texts of one field of a data set, rebuilt
// only when asked for after the data set, the field name, the data or the
// field list changed. Shared through std::shared_ptr by its holders.
class TDatasetFieldValueListLx : public TObject, public IMemTableDataFieldValueListLx {
public:
    TDatasetFieldValueListLx();
    ~TDatasetFieldValueListLx() override;

    const String& FieldName() const { return FFieldName; }
    void SetFieldName(const String& Value);
    TDataSource* DataSource() const { return FDataLink->DataSource(); }
    void SetDataSource(TDataSource* Value);
    TDataSet* DataSet() const { return FDataSource->DataSet(); }
    void SetDataSet(TDataSet* Value);
    TStrings* Values();
    bool DataObsoleted() const { return FDataObsoleted; }

    TStrings* GetValues() override { return Values(); }
    void SetFilter(const String& Filter) override;

    virtual void HandleDataEvent(TDataEvent Event, std::intptr_t Info);

protected:
    void RebuildValues();

    std::unique_ptr<TStringList> FValues;
    bool FDataObsoleted = false;
    String FFieldName;
    std::unique_ptr<TDataLinkLx> FDataLink;
    std::unique_ptr<TDataSource> FDataSource;
};
