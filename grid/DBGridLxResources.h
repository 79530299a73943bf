#pragma once
// What all data grids share from the grid unit's start-up (InitDBGridLx)
// to the end of the program: pictures, a font, cursors, shortcuts and
// scratch objects.

#include "grid/DBGridLx.h"
#include "platform/gfx/Cursors.h"

class TBitmap;

// The screen cursors of the lower part of a title (columns may be selected)
// and of a record's indicator, left-to-right and right-to-left.
constexpr TCursor crColumnSelectLx = 1201, crRowSelectLx = 1202, crRowSelectRtlLx = 1203;

// Images 0 current record, 1 editing, 2 inserting, 3 a selected record's
// dot, 4 its arrow, 5 the current selected record, 6 the current record
// during incremental search.
TCustomImageList* GridIndicatorImages();
// Images 0 ascending, 1 descending, 2 the drop-down sign, 3 and 4 the sort
// entries of a filter list.
TCustomImageList* GridSortMarkerImages();
// The font of a column's place among several sort columns.
TFont* GridSortIndexFont();
// A cell-parameter object for looking at a neighbouring record.
TColCellParamsLx* GridScratchCellParams();
// The off-screen bitmap faded cell buttons are painted on; at least
// Width x Height, never shrunk.
TBitmap* GetSharedButtonBitmap(int Width, int Height);

// Fills both image lists (start-up); AddWideIndicatorArrow (again) makes
// image 6 of the indicator list in the incremental-search colour.
void LoadGridImageLists();
void AddWideIndicatorArrow();
// A cursor of the program's resources; raises "Cannot load cursor
// resource" (out of resources) when there is none.
HCURSOR LoadGridCursorResource(const String& Name);
