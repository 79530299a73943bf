#pragma once
// Feedback windows shown while a grid line is dragged: a translucent box that
// follows the mouse and a red double arrow marking where the line will land.
// Both are borderless pop-ups above everything else that never take the
// activation; the program keeps one of each, shared by all grids.

#include "platform/ui/Controls.h"

class TShape;

class TGridDragWinLx : public TWinControl {
public:
    explicit TGridDragWinLx(TComponent* AOwner);
    ~TGridDragWinLx() override;

    // Opacity of the window (255 = opaque).
    Byte AlphaBlendValue() const { return FAlphaBlendValue; }
    void SetAlphaBlendValue(Byte v);
    // Colour drawn fully transparent; 0 means no colour key.
    TColor TransparentColorValue() const { return FTransparentColorValue; }
    void SetTransparentColorValue(TColor v);

    // Moves the window to the screen position of Control's client point.
    virtual void MoveToFor(TControl* Control, const TPoint& NewPos);
    virtual void MoveToFor(TControl* Control, const TPoint& NewPos, int NewWidth, int NewHeight);
    // Places, shows and raises the window to the topmost band without activating it.
    virtual void StartShow(TControl* Control, const TPoint& Pos, int AWidth, int AHeight);
    virtual void StartShow(TControl* Control, const TPoint& Pos, int AHeight);

    // Showing goes through StartShow only.
    void Show() {}
    // Shrinks the window to nothing where it is; it stays "visible".
    void TemporaryHide();

    void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;

protected:
    void CreateParams(TCreateParams& Params) override;
    void CreateWnd() override;
    // Applies the opacity and the colour key to the window.
    void ApplyLayeredAttributes();
    // The colour key follows what the window shows; called after changes of
    // size or content.
    void RefreshColorKey();

    Byte FAlphaBlendValue = 200;
    TColor FTransparentColorValue = 0;
};

class TGridDragBoxLx : public TGridDragWinLx {
public:
    using TGridDragWinLx::TGridDragWinLx;
};

class TGridMoveLineLx : public TGridDragWinLx {
public:
    explicit TGridMoveLineLx(TComponent* AOwner);

    bool IsVert() const { return FIsVert; }

    using TGridDragWinLx::MoveToFor;
    using TGridDragWinLx::StartShow;
    // Pos is the drop point; the arrow is drawn across Size pixels from it.
    virtual void StartShow(TControl* Control, const TPoint& Pos, bool AIsVert, int Size);
    void MoveToFor(TControl* Control, const TPoint& NewPos) override;

    void UpdateOrientationData();
    void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;

    TShape* sHigh7 = nullptr;
    TShape* sHigh5 = nullptr;
    TShape* sHigh3 = nullptr;
    TShape* sLine = nullptr;
    TShape* sLow3 = nullptr;
    TShape* sLow5 = nullptr;
    TShape* sLow7 = nullptr;
    TShape* hLeft7 = nullptr;
    TShape* hLeft5 = nullptr;
    TShape* hLeft3 = nullptr;
    TShape* hLine = nullptr;
    TShape* hRight3 = nullptr;
    TShape* hRight5 = nullptr;
    TShape* hRight7 = nullptr;

private:
    // Lays the shapes out by their anchors against the 7 x 7 design size, so
    // that shrinking to nothing and growing again gives the same picture.
    void PlaceShapes();
    TShape* MakeShape(const char* Name, const TRect& DesignBounds, const TAnchors& Anchors);
    struct TShapePlace {
        TShape* Shape;
        TRect Design;  // left, top, right, bottom in the 7 x 7 window
    };
    std::vector<TShapePlace> FPlaces;
    bool FIsVert = true;
};

// The program's single drag box and move arrow, made on first request and
// owned by the application object.
TGridDragBoxLx* GetSharedGridDragBox();
TGridMoveLineLx* GetSharedGridMoveLine();
