// The grid unit's start-up and shut-down: the shared style and centre, the
// pictures of the indicator marks and sort markers, the sort-index font,
// the three cursors, the keyboard shortcuts of search and filtering, and the
// scratch objects all grids share.

#include "grid/DBGridLxResources.h"

#include "grid/DBGridLxCenter.h"
#include "grid/DBGridLxDetail.h"
#include "grid/DBGridLxFilterRow.h"
#include "grid/DBGridLxStyle.h"

#include "controls/ToolCtrlsLx.h"
#include "platform/core/SysUtils.h"
#include "platform/gfx/Cursors.h"
#include "platform/gfx/Graphics.h"
#include "platform/gfx/ImgList.h"

#include <QCoreApplication>

#include <algorithm>
#include <memory>

// Keeps one holder object, made on first use, that owns the pictures, font and filter-list entries
// the grids share, and lends them out as raw pointers. InitDBGridLx fills it on its first call and
// registers the teardown with Qt, which detaches the holder before freeing what it owns. The
// getters give null when there is no holder, except GetSharedButtonBitmap, which makes one. The
// set-up order matters in one place above all: the search colour has to be set before the image
// lists are loaded, because one indicator picture is painted with it.
void CreateGridDefaultStyle();
void FreeGridDefaultStyle();
void CreateGridDefaultCenter();
void FreeGridDefaultCenter();

// All six stay 0, which IsShortCutOf never matches, until InitDBGridLx assigns them. A value set
// before that call is overwritten by it.
TShortCut GridIncSearchShortCut = 0;
TShortCut GridIncSearchNextShortCut = 0;
TShortCut GridIncSearchPriorShortCut = 0;
TShortCut GridPrevRecordValueShortCut = 0;
TShortCut GridFindDialogShortCut = 0;
TShortCut GridTitleFilterListShortCut = 0;

namespace {

struct TGridUnitResources {
    std::unique_ptr<TFont> SortIndexFont;
    std::unique_ptr<TCustomImageList> IndicatorImages;
    std::unique_ptr<TCustomImageList> SortMarkerImages;
    std::unique_ptr<TColCellParamsLx> ScratchCellParams;
    std::unique_ptr<TBitmap> ButtonBitmap;
    // Plain handles, unlike the owning pointers above: deleting the struct does not release them.
    HCURSOR ColSelectCursor = 0;
    HCURSOR RowSelectCursor = 0;
    HCURSOR RowSelectCursorRTL = 0;
    // The fixed entries of every filter list.
    std::unique_ptr<TPopupListboxItemLxLine> LineItem;
    std::unique_ptr<TPopupListboxItemLxSort> SortDownItem, SortUpItem;
    // Indexed directly by TPopupListboxItemLxSpecType, so the values up to ptFilterApply must lie
    // within 0 to 5. A new type needs a larger array.
    std::unique_ptr<TPopupListboxItemLxSpec> SpecItems[6];
    std::unique_ptr<TPopupListboxItemLxData> DataItem;
};

TGridUnitResources* GResources = nullptr;
// Only ever raised, so the set-up in InitDBGridLx is entered once per process, even after a
// shutdown.
int GStartCount = 0;

// Creates the holder on demand, so the image loaders and the button bitmap do not depend on
// InitDBGridLx having run. Code that must not bring the holder back tests GResources instead.
TGridUnitResources& Res() {
    if (!GResources) GResources = new TGridUnitResources();
    return *GResources;
}

void LoadResourceBitmap(TBitmap& Bitmap, const char* Name) { Bitmap.LoadFromResourceName(QString::fromLatin1(Name)); }

// Transparent is the picture's own backdrop colour, which differs between resources: a wrong one
// leaves the backdrop visible or punches holes in the drawing.
void AddMaskedResource(TCustomImageList* List, const char* Name, TColor Transparent) {
    TBitmap b;
    LoadResourceBitmap(b, Name);
    List->AddMasked(&b, Transparent);
}

// The cursors' hot spots are their arrows' tips.
void LoadGridCursors(TGridUnitResources& r) {
    // Hot spots are registered by resource name, ahead of the loads below that use the same names.
    SetResourceCursorHotSpot(QStringLiteral("DOWNCURLX"), TPoint(15, 17));
    SetResourceCursorHotSpot(QStringLiteral("RIGHTCURLX"), TPoint(17, 15));
    SetResourceCursorHotSpot(QStringLiteral("LEFTCURLX"), TPoint(14, 15));
    r.ColSelectCursor = LoadGridCursorResource(QStringLiteral("DOWNCURLX"));
    SetScreenCursor(crColumnSelectLx, r.ColSelectCursor);
    r.RowSelectCursor = LoadGridCursorResource(QStringLiteral("RIGHTCURLX"));
    SetScreenCursor(crRowSelectLx, r.RowSelectCursor);
    r.RowSelectCursorRTL = LoadGridCursorResource(QStringLiteral("LEFTCURLX"));
    SetScreenCursor(crRowSelectRtlLx, r.RowSelectCursorRTL);
}

void FinalizeDBGridLx() {
    if (!GResources) return;
    TGridUnitResources* r = GResources;
    // Cleared before anything is freed, so a getter called during the teardown returns null rather
    // than a pointer to a half-destroyed object. It also makes a repeated call return at once.
    GResources = nullptr;
    // The cursors are the screen's; they are forgotten there.
    SetScreenCursor(crColumnSelectLx, 0);
    SetScreenCursor(crRowSelectLx, 0);
    SetScreenCursor(crRowSelectRtlLx, 0);
    r->IndicatorImages.reset();
    r->SortMarkerImages.reset();
    r->SortIndexFont.reset();
    FreeGridDefaultStyle();
    FreeGridDefaultCenter();
    r->ScratchCellParams.reset();
    r->ButtonBitmap.reset();
    r->LineItem.reset();
    r->SortDownItem.reset();
    r->SortUpItem.reset();
    for (auto& i : r->SpecItems) i.reset();
    r->DataItem.reset();
    delete r;
    GridEmptyDataDefaultText.clear();
}

}  // namespace

// The zero test keeps a disabled shortcut from matching, even if Key and Shift themselves combine
// to 0.
bool IsShortCutOf(TShortCut Cut, Word Key, TShiftState Shift) { return Cut != 0 && Cut == ShortCut(Key, Shift); }

// Never returns 0: a missing cursor raises EOutOfResources, which also ends the set-up when it
// comes from LoadGridCursors.
HCURSOR LoadGridCursorResource(const String& Name) {
    const HCURSOR h = LoadCursorFromResource(Name);
    if (!h) throw EOutOfResources(QStringLiteral("Cannot load cursor resource"));
    return h;
}

// Builds both lists afresh, so pointers obtained earlier from GridIndicatorImages or
// GridSortMarkerImages are dangling after another call. In each list the first picture sets the
// image size, and the order of adding is the image index.
void LoadGridImageLists() {
    TGridUnitResources& r = Res();
    TBitmap first;
    LoadResourceBitmap(first, "DBGARROWLX");
    r.IndicatorImages = std::make_unique<TImageList>(nullptr, first.Width(), first.Height());
    r.IndicatorImages->AddMasked(&first, clWhite);
    // These follow the arrow at index 0 and take 1 to 4 in this order. The wide arrow then gets 5,
    // and its recoloured copy 6.
    for (const char* n : {"DBEDITLX", "DBINSERTLX", "DBMULTIDOTLX", "DBMULTIARROWLX"})
        AddMaskedResource(r.IndicatorImages.get(), n, clWhite);
    AddMaskedResource(r.IndicatorImages.get(), "DBGARROWLXW", TColor(0x808000));
    AddWideIndicatorArrow();

    TBitmap marker;
    LoadResourceBitmap(marker, "DBSMDOWNLX");
    r.SortMarkerImages = std::make_unique<TImageList>(nullptr, marker.Width(), marker.Height());
    // Indexes here are 0 down, 1 up, 2 drop-down, then 3 and 4 for the second down and up pair.
    r.SortMarkerImages->AddMasked(&marker, TColor(0xFF00FF));
    AddMaskedResource(r.SortMarkerImages.get(), "DBSMUPLX", TColor(0xFF00FF));
    AddMaskedResource(r.SortMarkerImages.get(), "DROPDOWNLX", clWhite);
    AddMaskedResource(r.SortMarkerImages.get(), "DBSMDOWNLX_1", TColor(0xFF00FF));
    AddMaskedResource(r.SortMarkerImages.get(), "DBSMUPLX_1", TColor(0xFF00FF));
}

// Can be run again after GridIncSearchColor changes, to renew the coloured arrow without reloading
// the other indicators.
void AddWideIndicatorArrow() {
    TGridUnitResources& r = Res();
    if (!r.IndicatorImages) return;
    TBitmap b;
    LoadResourceBitmap(b, "DBGARROWLXW");
    // The arrow's white inside takes the search colour (the picture's own
    // transparent colour is kept apart).
    TImageList temp(nullptr, b.Width(), b.Height());
    // The image is drawn over this background, so its masked white pixels come out in the search
    // colour. If that colour were 0x808000 itself, the final AddMasked would make the inside
    // transparent too, hence the neighbouring shade, one step lower in green and blue.
    temp.SetBkColor(GridIncSearchColor == TColor(0x808000) ? TColor(RGB(0, 127, 127)) : GridIncSearchColor);
    temp.AddMasked(&b, clWhite);
    temp.GetBitmap(0, &b);
    // During loading the list holds six images, so nothing is deleted and the arrow is appended at
    // index 6. On a later run it holds seven: the old arrow goes and the new one takes the same
    // index.
    if (r.IndicatorImages->Count() == 7) r.IndicatorImages->Delete(6);
    r.IndicatorImages->AddMasked(&b, TColor(0x808000));
}

TCustomImageList* GridIndicatorImages() { return GResources ? GResources->IndicatorImages.get() : nullptr; }
TCustomImageList* GridSortMarkerImages() { return GResources ? GResources->SortMarkerImages.get() : nullptr; }
TFont* GridSortIndexFont() { return GResources ? GResources->SortIndexFont.get() : nullptr; }
TColCellParamsLx* GridScratchCellParams() { return GResources ? GResources->ScratchCellParams.get() : nullptr; }

// The bitmap only grows: a request for 20 by 10 followed by one for 10 by 30 leaves it 20 by 30.
// Callers must therefore work with their own width and height, not the bitmap's, and expect
// leftovers from earlier drawing. The holder keeps ownership, and the next caller draws on the
// same surface.
TBitmap* GetSharedButtonBitmap(int Width, int Height) {
    TGridUnitResources& r = Res();
    if (!r.ButtonBitmap) r.ButtonBitmap = std::make_unique<TBitmap>();
    if (r.ButtonBitmap->Width() < Width || r.ButtonBitmap->Height() < Height)
        r.ButtonBitmap->SetSize(std::max(Width, r.ButtonBitmap->Width()), std::max(Height, r.ButtonBitmap->Height()));
    return r.ButtonBitmap.get();
}

void InitDBGridLx() {
    // The first call sees 0 and goes on; later ones see 1 or more and return.
    if (GStartCount++ > 0) return;
    TGridUnitResources& r = Res();
    // 1. The property storage learns the columns and the column collection.
    InitPropStorageLx();
    RegisterPropertyInterceptor<TColumnLx, TColumnLxPropertyInterceptor>();
    RegisterPropertyInterceptor<TDBGridColumnsLx, TColumnsLxPropertyInterceptor>();
    // 2.
    CreateGridDefaultStyle();
    CreateGridDefaultCenter();
    // Freed when the application ends, while the windows still exist.
    qAddPostRoutine(FinalizeDBGridLx);
    // 3. The index is as tall as the marker picture beside it.
    r.SortIndexFont = std::make_unique<TFont>();
    {
        TBitmap b;
        LoadResourceBitmap(b, "DBSMDOWNLX");
        // A negative height asks for character height rather than cell height, by the Windows font
        // convention. A marker 10 pixels tall gives -9.
        r.SortIndexFont->SetHeight(1 - b.Height());
        r.SortIndexFont->SetName(QStringLiteral("Arial"));
    }
    // 4.
    LoadGridCursors(r);
    // 5.
    GridIncSearchShortCut = ShortCut('F', TShiftState{ssCtrl});
    GridIncSearchNextShortCut = ShortCut(VK_RETURN, TShiftState{ssCtrl});
    GridIncSearchPriorShortCut = ShortCut(VK_RETURN, TShiftState{ssCtrl, ssShift});
    GridPrevRecordValueShortCut = ShortCut(0xDE, TShiftState{ssCtrl});
    GridFindDialogShortCut = ShortCut('F', TShiftState{ssCtrl});
    GridTitleFilterListShortCut = ShortCut('T', TShiftState{ssCtrl});
    GridIncSearchTimeOut = 1500;
    // Has to precede LoadGridImageLists, which reads it through AddWideIndicatorArrow.
    GridIncSearchColor = TColor(0x00FFFF);
    GridIncSearchFontColor = TColor(0);
    // 6.
    LoadGridImageLists();
    // 7.
    r.ScratchCellParams = std::make_unique<TColCellParamsLx>();
    GridBufferedPaintOff = false;
    // 8. Forms stream the grid's "RowDetailData" container.
    RegisterClass<TRowDetailPanelControlLx>();
    // 9.
    r.LineItem = std::make_unique<TPopupListboxItemLxLine>();
    r.SortDownItem = std::make_unique<TPopupListboxItemLxSort>(smDownLx);
    r.SortUpItem = std::make_unique<TPopupListboxItemLxSort>(smUpLx);
    // The upper bound is included, so ptFilterApply gets its entry too.
    for (int t = ptFilterSpecItemClearFilter; t <= ptFilterApply; ++t)
        r.SpecItems[t] = std::make_unique<TPopupListboxItemLxSpec>(TPopupListboxItemLxSpecType(t));
    r.DataItem = std::make_unique<TPopupListboxItemLxData>();
}

// Nil once the grid unit has shut down: a list filled then gets plain entries.
TPopupListboxItemLx* STFilterLineItemLx() {
    return GResources ? GResources->LineItem.get() : nullptr;
}
// Any state other than smUpLx gets the descending-marker entry, so the result is null only without
// a holder.
TPopupListboxItemLx* STFilterSortItemLx(TSortMarkerLx SortState) {
    if (!GResources) return nullptr;
    return SortState == smUpLx ? GResources->SortUpItem.get() : GResources->SortDownItem.get();
}
// The range test guards the array index: a type outside the span filled at start-up gives null
// instead of reading past SpecItems.
TPopupListboxItemLx* STFilterSpecItemLx(TPopupListboxItemLxSpecType Type) {
    return GResources && Type >= ptFilterSpecItemClearFilter && Type <= ptFilterApply
               ? GResources->SpecItems[Type].get()
               : nullptr;
}
TPopupListboxItemLx* STFilterDataItemLx() {
    return GResources ? GResources->DataItem.get() : nullptr;
}
