#pragma once
// Panels, bevels, shapes and the timer.

#include "platform/ui/StdCtrls.h"

class QTimer;
class TPen;
class TBrush;
class TPicture;

enum TBevelCut { bvNone, bvLowered, bvRaised, bvSpace };
// A frame round a panel, outside its client area, on the chosen edges: a
// ring for each of the panel's outer and inner bevel cuts, in 3-D colours
// (tile), softened 3-D colours (soft) or flat shadow and face colours.
enum TBevelKind { bkNone, bkTile, bkSoft, bkFlat };
enum TBevelEdge { beLeft, beTop, beRight, beBottom };
using TBevelEdges = TSet<TBevelEdge, 8>;

class TCustomPanel : public TCustomControl {
public:
    explicit TCustomPanel(TComponent* AOwner);
    TBevelCut BevelInner() const { return FBevelInner; }
    void SetBevelInner(TBevelCut v);
    TBevelCut BevelOuter() const { return FBevelOuter; }
    void SetBevelOuter(TBevelCut v);
    int BevelWidth() const { return FBevelWidth; }
    void SetBevelWidth(int v);
    TBorderStyle BorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TBorderStyle v);
    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment v);
    TBevelKind BevelKind() const { return FBevelKind; }
    void SetBevelKind(TBevelKind v);
    TBevelEdges BevelEdges() const { return FBevelEdges; }
    void SetBevelEdges(TBevelEdges v);
protected:
    void WMNCCalcSize(TMessage& Message) override;
    void WMNCPaint(TMessage& Message) override;
    void CreateParams(TCreateParams& Params) override;
    void Paint() override;
    void AdjustClientRect(TRect& Rect) override;
    void CMTextChanged(TMessage& Message) override;
    TBevelCut FBevelInner = bvNone;
    TBevelCut FBevelOuter = bvRaised;
    int FBevelWidth = 1;
    TBorderStyle FBorderStyle = bsNone;
    TAlignment FAlignment = taCenter;
    TBevelKind FBevelKind = bkNone;
    TBevelEdges FBevelEdges{beLeft, beTop, beRight, beBottom};
private:
    // Pixels of the frame on one edge.
    int BevelFrameWidth(TBevelEdge Edge) const;
    void BevelFrameChanged();
};

class TPanel : public TCustomPanel {
public:
    using TCustomPanel::TCustomPanel;
};

// A group box of radio buttons made from Items, laid out in Columns.
// Choosing a button (by the user or through ItemIndex) runs OnClick.
class TCustomRadioGroup : public TCustomGroupBox {
public:
    explicit TCustomRadioGroup(TComponent* AOwner);
    ~TCustomRadioGroup() override;
    TStrings* Items() const;
    void SetItems(TStrings* v);
    int ItemIndex() const { return FItemIndex; }
    void SetItemIndex(int v);
    int Columns() const { return FColumns; }
    void SetColumns(int v);
    // The radio button of an item.
    TRadioButton* Buttons(int Index) const;
    void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
protected:
    void CMFontChanged(TMessage& Message) override;
    void CMEnabledChanged(TMessage& Message) override;
    void UpdateButtons();
    void ArrangeButtons();
    void ButtonClick(int Index);
    std::unique_ptr<class TStringList> FItems;
    std::vector<TRadioButton*> FButtons;
    int FItemIndex = -1;
    int FColumns = 1;
    bool FUpdating = false;
};

class TRadioGroup : public TCustomRadioGroup {
public:
    using TCustomRadioGroup::TCustomRadioGroup;
};

enum TBevelStyle { bsLowered, bsRaised };
enum TBevelShape { bsBox, bsFrame, bsTopLine, bsBottomLine, bsLeftLine, bsRightLine, bsSpacer };

class TBevel : public TGraphicControl {
public:
    explicit TBevel(TComponent* AOwner);
    TBevelShape Shape() const { return FShape; }
    void SetShape(TBevelShape v) { FShape = v; Invalidate(); }
    TBevelStyle Style() const { return FStyle; }
    void SetStyle(TBevelStyle v) { FStyle = v; Invalidate(); }
protected:
    void Paint() override;
private:
    TBevelShape FShape = bsBox;
    TBevelStyle FStyle = bsLowered;
};

// A picture on the form: at the top-left corner, centred, or stretched over
// the control (Proportional keeps its aspect); Transparent lets the parent
// show through the picture's transparent colour.
class TImage : public TGraphicControl {
public:
    explicit TImage(TComponent* AOwner);
    ~TImage() override;
    TPicture* Picture() const { return FPicture.get(); }
    void SetPicture(TPicture* v);
    bool Stretch() const { return FStretch; }
    void SetStretch(bool v) { FStretch = v; Invalidate(); }
    bool Center() const { return FCenter; }
    void SetCenter(bool v) { FCenter = v; Invalidate(); }
    bool Proportional() const { return FProportional; }
    void SetProportional(bool v) { FProportional = v; Invalidate(); }
    bool Transparent() const { return FTransparent; }
    void SetTransparent(bool v);
    bool AutoSize() const { return FAutoSize; }
    void SetAutoSize(bool v);
    // Where the picture is drawn, in client coordinates.
    TRect DestRect() const;
protected:
    void Paint() override;
    void PictureChanged();
    std::unique_ptr<TPicture> FPicture;
    bool FStretch = false;
    bool FCenter = false;
    bool FProportional = false;
    bool FTransparent = false;
    bool FAutoSize = false;
};

enum TShapeType { stRectangle, stSquare, stRoundRect, stRoundSquare, stEllipse, stCircle };

class TShape : public TGraphicControl {
public:
    explicit TShape(TComponent* AOwner);
    ~TShape() override;
    TShapeType Shape() const { return FShape; }
    void SetShape(TShapeType v) { FShape = v; Invalidate(); }
    TPen* Pen() const { return FPen.get(); }
    TBrush* Brush() const { return FBrush.get(); }
protected:
    void Paint() override;
private:
    TShapeType FShape = stRectangle;
    std::unique_ptr<TPen> FPen;
    std::unique_ptr<TBrush> FBrush;
};

// A timer: OnTimer every Interval ms while Enabled. Setting Enabled to true
// on an enabled timer changes nothing; a new Interval starts the count anew.
class TTimer : public TComponent {
public:
    explicit TTimer(TComponent* AOwner);
    ~TTimer() override;
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool v);
    Cardinal Interval() const { return FInterval; }
    void SetInterval(Cardinal v);
    TNotifyEvent OnTimer;
    // Runs OnTimer as the timer does (tests drive timers with it).
    void Timer();
    bool Running() const;
    // How often the count was started anew (so tests can tell a restart).
    int StartCount() const { return FStarts; }
    // The system's timers may fire a little before their interval is over.
    // A precise timer holds its interval as a minimum: when it fires, the
    // monotonic clock (GetTickCount64) must show the whole interval since it
    // was started, or it waits out what is left before OnTimer runs.
    bool Precise() const { return FPrecise; }
    void SetPrecise(bool v);
    // What a firing of the system timer does (tests make early firings
    // with it): OnTimer, unless a precise timer's interval is not over yet.
    void Elapsed();
private:
    int FStarts = 0;
    bool FPrecise = false;
    unsigned long long FStartedAt = 0;
    void UpdateTimer();
    bool FEnabled = true;
    Cardinal FInterval = 1000;
    std::unique_ptr<QTimer> FTimer;
};

// ---------------------------------------------------------------- splitter

enum TResizeStyle { rsNone, rsLine, rsUpdate, rsPattern };
using TCanResizeEvent = std::function<void(TObject* Sender, int& NewSize, bool& Accept)>;

// A bar between an aligned control and the rest of its parent: dragging it
// resizes the control that is aligned to the same side right before it
// (never below MinSize). OnCanResize may change or refuse each new size;
// with rsUpdate the control follows the mouse while dragging, otherwise it
// takes the last size on release. OnMoved runs after a drag.
class TSplitter : public TGraphicControl {
public:
    explicit TSplitter(TComponent* AOwner);
    int MinSize() const { return FMinSize; }
    void SetMinSize(int v) { FMinSize = v > 0 ? v : 1; }
    TResizeStyle ResizeStyle() const { return FResizeStyle; }
    void SetResizeStyle(TResizeStyle v) { FResizeStyle = v; }
    // The control the splitter resizes (nullptr when none is beside it).
    TControl* ResizeControl() const;
    TCanResizeEvent OnCanResize;
    TNotifyEvent OnMoved;
protected:
    void Paint() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    virtual bool CanResize(int& NewSize);
private:
    void ApplySize(int NewSize);
    int FMinSize = 30;
    TResizeStyle FResizeStyle = rsPattern;
    TControl* FControl = nullptr;
    TPoint FDownPos;
    int FStartSize = 0;
    int FNewSize = 0;
    bool FDragging = false;
};
