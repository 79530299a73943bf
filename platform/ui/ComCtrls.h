#pragma once
// The status bar with panels.

#include "platform/core/SysUtils.h"
#include "platform/ui/Controls.h"

#include <memory>
#include <vector>

enum TStatusPanelBevel { pbNone, pbLowered, pbRaised };

class TStatusBar;

class TStatusPanel {
public:
    explicit TStatusPanel(TStatusBar* Owner) : FOwner(Owner) {}
    const String& Text() const { return FText; }
    void SetText(const String& v);
    int Width() const { return FWidth; }
    void SetWidth(int v);
    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment v);
    TStatusPanelBevel Bevel() const { return FBevel; }
    void SetBevel(TStatusPanelBevel v);
    // What the bar's hint says while the mouse rests on this panel (the
    // bar's own Hint where this is empty); the bar must have ShowHint.
    const String& Hint() const { return FHint; }
    void SetHint(const String& v) { FHint = v; }
private:
    TStatusBar* FOwner;
    String FText;
    String FHint;
    int FWidth = 50;
    TAlignment FAlignment = taLeftJustify;
    TStatusPanelBevel FBevel = pbLowered;
};

class TStatusPanels {
public:
    explicit TStatusPanels(TStatusBar* Owner) : FOwner(Owner) {}
    TStatusPanel* Add();
    int Count() const { return static_cast<int>(FItems.size()); }
    TStatusPanel* Items(int Index) const;
    TStatusPanel* operator[](int Index) const { return Items(Index); }
    void Clear();
private:
    TStatusBar* FOwner;
    std::vector<std::unique_ptr<TStatusPanel>> FItems;
};

class TStatusBar : public TCustomControl {
public:
    explicit TStatusBar(TComponent* AOwner);
    TStatusPanels* Panels() { return &FPanels; }
    bool SimplePanel() const { return FSimplePanel; }
    void SetSimplePanel(bool v);
    const String& SimpleText() const { return FSimpleText; }
    void SetSimpleText(const String& v);
    bool SizeGrip() const { return FSizeGrip; }
    void SetSizeGrip(bool v);
    // SizeGrip, where the bar lies in the bottom right corner of a sizeable form.
    bool ShowsSizeGrip() const;
    // The rectangle of a panel in client coordinates.
    TRect PanelRect(int Index) const;
    // The panel at a client point, -1 where none is.
    int PanelAt(TPoint At) const;
protected:
    void Paint() override;
    void CMHintShow(TCMHintShow& Message) override;
private:
    TStatusPanels FPanels;
    bool FSimplePanel = false;
    String FSimpleText;
    bool FSizeGrip = true;
};

// ---------------------------------------------------------------- tool bar

class TCustomImageList;
class TToolBar;

enum TToolButtonStyle { tbsButton, tbsCheck, tbsDropDown, tbsSeparator, tbsDivider };
// The edges of a tool bar that carry an etched line.
enum TEdgeBorder { ebLeft, ebTop, ebRight, ebBottom };
using TEdgeBorders = TSet<TEdgeBorder>;

// A button of a tool bar: its image from the bar's Images, its caption when
// the bar shows captions. It clicks on a release inside; a check button
// goes down and up with each click (in a Grouped run one stays down). A
// drop-down button carries an arrow in a part of its own at its right.
class TToolButton : public TGraphicControl {
public:
    explicit TToolButton(TComponent* AOwner);
    ~TToolButton() override;
    void SetParent(TWinControl* AParent) override;
    TToolButtonStyle Style() const { return FStyle; }
    void SetStyle(TToolButtonStyle v);
    int ImageIndex() const { return FImageIndex; }
    void SetImageIndex(int v) { FImageIndex = v; Invalidate(); }
    bool Down() const { return FDown; }
    void SetDown(bool v);
    bool Grouped() const { return FGrouped; }
    void SetGrouped(bool v) { FGrouped = v; }
    bool AllowAllUp() const { return FAllowAllUp; }
    void SetAllowAllUp(bool v) { FAllowAllUp = v; }
    bool Pressed() const { return FPressed; }
    int Index() const;
    TToolBar* ToolBar() const;
    void Click() override;
    // The width the arrow part of a drop-down button adds to the button.
    static constexpr int DropDownArrowWidth = 14;

protected:
    void Paint() override;
    void PaintDropDownArrow(TCanvas* C, const TRect& Part);
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void CMMouseEnter(TMessage& Message) override;
    void CMMouseLeave(TMessage& Message) override;
    void CMTextChanged(TMessage& Message) override;
    TToolButtonStyle FStyle = tbsButton;
    int FImageIndex = -1;
    bool FDown = false;
    bool FGrouped = false;
    bool FAllowAllUp = false;
    bool FPressed = false;
    bool FDragging = false;
    bool FHot = false;
};

// A row of tool buttons laid out left to right in the order they were put
// on the bar; separators take their own width (8 by default). The edges in
// EdgeBorders (the top one by default) carry an etched line.
class TToolBar : public TCustomControl {
public:
    explicit TToolBar(TComponent* AOwner);
    ~TToolBar() override;
    TCustomImageList* Images() const { return FImages; }
    void SetImages(TCustomImageList* v);
    TCustomImageList* DisabledImages() const { return FDisabledImages; }
    void SetDisabledImages(TCustomImageList* v);
    bool ShowCaptions() const { return FShowCaptions; }
    void SetShowCaptions(bool v);
    bool Flat() const { return FFlat; }
    void SetFlat(bool v);
    int ButtonWidth() const { return FButtonWidth; }
    void SetButtonWidth(int v);
    int ButtonHeight() const { return FButtonHeight; }
    void SetButtonHeight(int v);
    TEdgeBorders EdgeBorders() const { return FEdgeBorders; }
    void SetEdgeBorders(TEdgeBorders v);
    int ButtonCount() const { return int(FButtons.size()); }
    TToolButton* Buttons(int Index) const;
    void ArrangeButtons();
protected:
    friend class TToolButton;
    void Paint() override;
    void Notification(TComponent* AComponent, TOperation Operation) override;
    void AddButton(TToolButton* Button);
    void RemoveButton(TToolButton* Button);
    std::vector<TToolButton*> FButtons;
    TCustomImageList* FImages = nullptr;
    TCustomImageList* FDisabledImages = nullptr;
    bool FShowCaptions = false;
    bool FFlat = true;
    TEdgeBorders FEdgeBorders{ebTop};
    int FButtonWidth = 23;
    int FButtonHeight = 22;
};

// ---------------------------------------------------------------- track bar

enum TTrackBarOrientation { trHorizontal, trVertical };
enum TTickMark { tmBottomRight, tmTopLeft, tmBoth };
enum TTickStyle { tsNone, tsAuto, tsManual };

// A slider over QSlider; the user's moves and code both change Position and
// run OnChange (once per change of the value).
class TTrackBar : public TWinControl {
public:
    explicit TTrackBar(TComponent* AOwner);
    int Min() const { return FMin; }
    void SetMin(int v);
    int Max() const { return FMax; }
    void SetMax(int v);
    int Position() const { return FPosition; }
    void SetPosition(int v);
    int Frequency() const { return FFrequency; }
    void SetFrequency(int v);
    int LineSize() const { return FLineSize; }
    void SetLineSize(int v);
    int PageSize() const { return FPageSize; }
    void SetPageSize(int v);
    TTrackBarOrientation Orientation() const { return FOrientation; }
    void SetOrientation(TTrackBarOrientation v);
    TTickMark TickMarks() const { return FTickMarks; }
    void SetTickMarks(TTickMark v);
    TTickStyle TickStyle() const { return FTickStyle; }
    void SetTickStyle(TTickStyle v);
    TNotifyEvent OnChange;
protected:
    void CreateWindowHandle(const TCreateParams& Params) override;
    bool FocusOnClick() const override { return true; }
    void WMGetDlgCode(TMessage& Message) override;
    void Changed() override;
    void SyncWidget();
    int FMin = 0, FMax = 10, FPosition = 0, FFrequency = 1, FLineSize = 1, FPageSize = 2;
    TTrackBarOrientation FOrientation = trHorizontal;
    TTickMark FTickMarks = tmBottomRight;
    TTickStyle FTickStyle = tsAuto;
};

// ---------------------------------------------------------------- up-down

enum TUDBtnType { btNext, btPrev };
enum TUDAlignButton { udLeft, udRight };
enum TUDOrientation { udHorizontal, udVertical };
using TUDClickEvent = std::function<void(TObject* Sender, TUDBtnType Button)>;
using TUDChangingEvent = std::function<void(TObject* Sender, bool& AllowChange)>;

// Two arrow buttons that step Position by Increment between Min and Max
// (Wrap goes round), writing the position into the Associate's text.
class TUpDown : public TCustomControl {
public:
    explicit TUpDown(TComponent* AOwner);
    ~TUpDown() override;
    TWinControl* Associate() const { return FAssociate; }
    void SetAssociate(TWinControl* v);
    int Min() const { return FMin; }
    void SetMin(int v);
    int Max() const { return FMax; }
    void SetMax(int v);
    int Position() const;
    void SetPosition(int v);
    int Increment() const { return FIncrement; }
    void SetIncrement(int v) { FIncrement = v; }
    bool Wrap() const { return FWrap; }
    void SetWrap(bool v) { FWrap = v; }
    bool Thousands() const { return FThousands; }
    void SetThousands(bool v);
    bool ArrowKeys() const { return FArrowKeys; }
    void SetArrowKeys(bool v) { FArrowKeys = v; }
    TUDAlignButton AlignButton() const { return FAlignButton; }
    void SetAlignButton(TUDAlignButton v);
    TUDOrientation Orientation() const { return FOrientation; }
    void SetOrientation(TUDOrientation v);
    // Steps as a click on a button does.
    void Step(TUDBtnType Button);
    TUDClickEvent OnClick;
    TUDChangingEvent OnChanging;
protected:
    void Paint() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void WMTimer(TWMTimer& Message) override;
    void Notification(TComponent* AComponent, TOperation Operation) override;
    void PlaceBesideAssociate();
    void UpdateAssociate();
    String FormatPosition(int v) const;
    // Which button a point is on.
    TUDBtnType ButtonAt(int X, int Y) const;
    TWinControl* FAssociate = nullptr;
    int FMin = 0, FMax = 100, FPosition = 0, FIncrement = 1;
    bool FWrap = false;
    bool FThousands = true;
    bool FArrowKeys = true;
    TUDAlignButton FAlignButton = udRight;
    TUDOrientation FOrientation = udVertical;
    int FPressedButton = -1;
    TKeyEvent FSavedKeyDown;
    bool FHooked = false;
};

// ---------------------------------------------------------------- month calendar

// A month calendar over QCalendarWidget. A click on a day sets Date and runs
// OnClick; the arrows of the navigation bar only turn the month. The wheel
// moves the date a day per notch. Keys move the selected day (arrows), the
// month (Page Up/Down) and to the month's first or last day (Home/End), also
// when another control sends them; Date follows the selection.
class TMonthCalendar : public TWinControl {
public:
    explicit TMonthCalendar(TComponent* AOwner);
    TDateTime Date() const { return FDate; }
    void SetDate(TDateTime v);
    TDateTime MinDate() const { return FMinDate; }
    void SetMinDate(TDateTime v);
    TDateTime MaxDate() const { return FMaxDate; }
    void SetMaxDate(TDateTime v);
    class QCalendarWidget* Calendar() const;
    // The box a click on the shown year opens for typing another year.
    bool YearBoxOpen() const;
    // Closes an open year box, giving up a year typed there (as Esc in it
    // does); also when the calendar itself is hidden.
    void CloseYearBox();
protected:
    void CreateWindowHandle(const TCreateParams& Params) override;
    void DefaultHandler(TMessage& Message) override;
    bool FocusOnClick() const override { return true; }
    bool DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) override;
    bool DoMouseWheelDown(TShiftState Shift, TPoint MousePos) override;
    bool DoMouseWheelUp(TShiftState Shift, TPoint MousePos) override;
    void SyncWidget();
    TDateTime Clamp(TDateTime v) const;
    class QWidget* YearBox() const;
    TDateTime FDate = 0;
    TDateTime FMinDate = 0;  // 0: no limit
    TDateTime FMaxDate = 0;
};
