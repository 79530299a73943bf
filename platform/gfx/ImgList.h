#pragma once
// Image lists: equally sized images with masks, drawn normal, selected
// (blended 50 % with a colour), as their mask, or disabled (embossed in
// clBtnHighlight and clBtnShadow, the classic look).

#include "platform/gfx/Graphics.h"

#include <memory>
#include <vector>

class QImage;

enum : unsigned {
    ILD_NORMAL = 0x0, ILD_TRANSPARENT = 0x1, ILD_MASK = 0x10, ILD_IMAGE = 0x20,
    ILD_BLEND25 = 0x2, ILD_FOCUS = 0x2, ILD_BLEND50 = 0x4, ILD_SELECTED = 0x4, ILD_BLEND = 0x4
};

enum TDrawingStyle { dsFocus, dsSelected, dsNormal, dsTransparent };
enum TImageType { itImage, itMask };
enum TColorDepth { cdDeviceDependent, cd4Bit, cd8Bit, cd16Bit, cd24Bit, cd32Bit };

class TCustomImageList;

// A listener to one image list's changes; any number of them may listen to
// a list. It stops listening when it goes, and forgets a list that goes.
class TChangeLink {
public:
    TChangeLink() = default;
    TChangeLink(const TChangeLink&) = delete;
    TChangeLink& operator=(const TChangeLink&) = delete;
    ~TChangeLink();
    TCustomImageList* Sender() const { return FSender; }
    TNotifyEvent OnChange;

private:
    friend class TCustomImageList;
    TCustomImageList* FSender = nullptr;
};

class TCustomImageList : public TComponent {
public:
    explicit TCustomImageList(TComponent* AOwner);
    TCustomImageList(TComponent* AOwner, int AWidth, int AHeight);
    ~TCustomImageList() override;

    void Assign(TPersistent* Source) override;  // another list: size, colours, images

    int Width() const { return FWidth; }
    void SetWidth(int v);    // clears the list when the size changes
    int Height() const { return FHeight; }
    void SetHeight(int v);
    void SetSize(int AWidth, int AHeight);
    int Count() const;
    // An image list has its "handle" once it exists; kept for the painters'
    // "only when the list has a handle" checks.
    bool HandleAllocated() const { return true; }

    TColor BkColor() const { return FBkColor; }        // clNone: transparent background
    void SetBkColor(TColor v);
    TColor BlendColor() const { return FBlendColor; }  // clNone: no blend
    void SetBlendColor(TColor v);
    TDrawingStyle DrawingStyle() const { return FDrawingStyle; }
    void SetDrawingStyle(TDrawingStyle v);
    TImageType ImageType() const { return FImageType; }
    void SetImageType(TImageType v);
    bool Masked() const { return FMasked; }
    void SetMasked(bool v);
    TColorDepth ColorDepth() const { return FColorDepth; }
    void SetColorDepth(TColorDepth v) { FColorDepth = v; }

    // Adds Image cut into Width-wide pieces (one image per piece; a bitmap
    // narrower than Width gives one image). Mask: white = transparent, black
    // = opaque; nullptr: fully opaque. Answers the index of the first image.
    int Add(TBitmap* Image, TBitmap* Mask);
    // As Add, with the pixels of MaskColor transparent.
    int AddMasked(TBitmap* Image, TColor MaskColor);
    // From a QImage with alpha (alpha 0 transparent).
    int AddImage(const QImage& Image);
    // The picture the program carries as the resource Name (":/Name"), its
    // transparency kept, cut as Add cuts. Answers the index of the first
    // image, -1 when there is no such picture.
    int AddResource(const String& Name);
    void Replace(int Index, TBitmap* Image, TBitmap* Mask);
    void ReplaceMasked(int Index, TBitmap* NewImage, TColor MaskColor);
    void Delete(int Index);  // -1 deletes all
    void Clear();
    void Move(int CurIndex, int NewIndex);

    // Copies image Index into Image (resized to Width x Height; transparent
    // pixels show BkColor, or clBtnFace when BkColor is clNone). False for a
    // bad index.
    bool GetBitmap(int Index, TBitmap* Image) const;
    bool GetMask(int Index, TBitmap* Mask) const;  // white transparent, black opaque
    // The image with its alpha (a copy).
    QImage GetImage(int Index) const;

    // Draws image Index at (X, Y) with the list's DrawingStyle and ImageType;
    // Enabled false draws it embossed. A bad index draws nothing.
    void Draw(TCanvas* Canvas, int X, int Y, int Index, bool Enabled = true);
    void Draw(TCanvas* Canvas, int X, int Y, int Index, TDrawingStyle ADrawingStyle, TImageType AImageType,
              bool Enabled = true);

    TNotifyEvent OnChange;
    // Link hears of every change of the list until it is unregistered (a
    // link listens to one list at a time).
    void RegisterChanges(TChangeLink* Link);
    void UnRegisterChanges(TChangeLink* Link);

protected:
    virtual void Change();
    struct TItems;
    std::unique_ptr<TItems> FItems;

private:
    friend bool ImageList_DrawEx(TCustomImageList*, int, HDC, int, int, int, int, TColorRef, TColorRef, unsigned);
    int FWidth = 16;
    int FHeight = 16;
    TColor FBkColor = clNone;
    TColor FBlendColor = clNone;
    TDrawingStyle FDrawingStyle = dsNormal;
    TImageType FImageType = itImage;
    bool FMasked = true;
    TColorDepth FColorDepth = cdDeviceDependent;
    std::vector<TChangeLink*> FChangeLinks;
};

class TImageList : public TCustomImageList {
public:
    using TCustomImageList::TCustomImageList;
};

// Draws image I of List at (X, Y), DX x DY of it (0: the whole image).
// Bk: CLR_NONE transparent, CLR_DEFAULT the list's BkColor, else that colour
// behind the image. Fg (with ILD_SELECTED / ILD_FOCUS): the blend colour,
// CLR_DEFAULT = clHighlight, CLR_NONE = no blend; ILD_SELECTED blends 50 %,
// ILD_FOCUS 25 %. ILD_MASK draws the mask (black opaque, white transparent).
bool ImageList_DrawEx(TCustomImageList* List, int I, HDC DC, int X, int Y, int DX, int DY, TColorRef Bk, TColorRef Fg,
                      unsigned Style);
inline bool ImageList_Draw(TCustomImageList* List, int I, HDC DC, int X, int Y, unsigned Style) {
    return ImageList_DrawEx(List, I, DC, X, Y, 0, 0, CLR_DEFAULT, CLR_DEFAULT, Style);
}
