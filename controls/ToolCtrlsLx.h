#pragma once
// The tool unit of the control library: the drawing routines every painter
// shares (colour mixing, gradients, centred images, tree glyphs, clipping),
// the button and check-box painters with their face cache, and the variant,
// field-list and input routines the editors and grids share, and the edit
// buttons with the control that shows and operates them.

#include "controls/LxLibVCL.h"

#include "platform/core/Variant.h"
#include "platform/db/DB.h"
#include "platform/gfx/Gdi.h"
#include "platform/gfx/ImgList.h"
#include "platform/gfx/Themes.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/Buttons.h"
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
// One line per pixel row, FromColor at the top row, ToColor at the bottom.
void FillGradientRect(TCanvas* Canvas, const TRect& Rect, TColor FromColor, TColor ToColor);
// The value image-list calls take: CLR_NONE, CLR_DEFAULT or the resolved RGB.
TColorRef GetRGBColor(TColor Color);
// Image ImageIndex centred in Rect, clipped to Rect when larger.
void DrawImageCentered(HDC DC, const TRect& Rect, TCustomImageList* Images, bool Selected, int ImageIndex);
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

// Left-button presses still waiting for a window. Qt gives no look into its
// input queue, so the waiting presses come from a source the window layer
// (or a test) installs; without one nothing is ever waiting.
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
