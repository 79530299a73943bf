// Column width optimisation: each listed column gets the width of its
// widest title, data value over all records, and footer text.

#include "grid/DBGridLx.h"
#include "grid/DBGridLxSelection.h"

#include "platform/gfx/Gdi.h"
#include "platform/gfx/Graphics.h"
#include "platform/gfx/ImgList.h"

#include <algorithm>

namespace {
// With the base of 4 that DataNeedWidth starts from, a plain check box column asks for 17 pixels.
constexpr int CheckBoxWidthLx = 13;
}

// Returns the width the title asks for: a margin plus its image or its text. The margin is 4
// unless a sort mark of 3 pixels or more needs room; a mark of 16 gives a margin of 18. A title
// with an image returns early, so its caption doesn't count.
int TCustomDBGridLx::TitleNeedWidth(TColumnLx* Column) {
    TColumnTitleLx* t = Column->Title();
    int margin = 4;
    const int sortW = t->GetSortMarkingWidth();
    if (sortW >= 3) margin = sortW + 2;
    if (FTitleImages && t->ImageIndex() != -1) return margin + FTitleImages->Width();
    String caption = t->Caption();
    const bool multi = IsUseMultiTitle();
    if (multi) {
        // Under a multi title the last piece of the split caption is the one measured; a split
        // into no pieces is measured as an empty text.
        const std::vector<String> words = SplitTitleCaption(caption);
        caption = words.empty() ? String() : words.back();
    }
    // Measured in the title cell less the margin: a wrapped title breaks
    // its words there instead of asking for more room.
    bool wordWrap = multi || TitleHeight() != 0 || TitleLines() != 0;
    // Both sides are kept at 1 or more, so a column narrower than its margin still gives the
    // measuring a usable rectangle.
    TRect r(0, 0, std::max(1, Column->Width() - margin), std::max(1, GetRowHeights(0)));
    if (t->Orientation() == tohVertical) {
        // Vertical text runs along the cell's height, so it is measured in the turned rectangle,
        // and its measured height then becomes the width it needs.
        SwapRectExtent(r);
        wordWrap = false;
    }
    TCanvas* c = Canvas();
    TFont saved;
    // The canvas is shared with the painting, so its font is put back after the measuring.
    saved.Assign(c->Font());
    c->Font()->Assign(t->Font());
    int h = 0, w = 0;
    MeasureCellText(c, wordWrap ? 2 : 0, h, w, wordWrap, r, caption);
    c->Font()->Assign(&saved);
    return t->Orientation() == tohVertical ? margin + h : w + margin;
}

// Measures the record the data set stands on; OptimizeColsWidth calls it once for each record and
// keeps the largest result. For a text of 50 with edit buttons of 17 and a picture of 16 beside
// it, the result is 17 + 4 + 16 + 4 + 50 = 91.
int TCustomDBGridLx::DataNeedWidth(TColumnLx* Column) {
    int base = Column->AlwaysShowEditButton() ? Column->EditButtonsWidth() + 4 : 4;
    if (FVisibleColumns.Count() > 0 && FVisibleColumns[0] == Column) base += GetCellTreeElmentsAreaWidth();
    const TColumnLxType kind = Column->GetColumnType();
    if (Column->ShowImageAndText() && Column->ImageList()) base += Column->ImageList()->Width() + 4;
    // Pictures and check boxes have the same width whatever the value, so these kinds return
    // before the text is read or an event is fired.
    if (kind == ctKeyImageList) return base + (Column->ImageList() ? Column->ImageList()->Width() : 0);
    if (kind == ctCheckboxes) return base + CheckBoxWidthLx;
    // The text measured is the one painting would show: the cell-parameter
    // events may change it, and the font it is drawn in.
    TCanvas* c = Canvas();
    c->Font()->Assign(Column->Font());
    TColCellParamsLx p;
    p.FBackground = c->Brush()->Color();
    // The canvas's own font is handed to the events, so a bold or larger face set by a handler is
    // the one TextWidth measures with below.
    p.FFont = c->Font();
    p.FAlignment = Column->Alignment();
    p.FText = Column->DisplayText();
    p.FCol = ColumnIndexToGridCol(Column->Index());
    p.FRow = 0;
    if (OnGetCellParams) OnGetCellParams(this, Column, c->Font(), p.FBackground, p.FState);
    // The column's parameters are asked after the grid's event and can still replace the text, so
    // the width is taken from p.FText and not from DisplayText.
    Column->GetColCellParams(false, &p);
    return c->TextWidth(p.FText) + base;
}

// Returns the widest need over the footer rows, or 0 when there are none. Measured texts of 40 and
// 62 give 67, as 5 is added to each.
int TCustomDBGridLx::FooterNeedWidth(TColumnLx* Column) {
    int need = 0;
    TCanvas* c = Canvas();
    for (int row = 0; row < FFooterRowCount; ++row) {
        TColumnFooterLx* footer = Column->UsedFooter(row);
        c->Font()->Assign(footer->Font());
        TColor back = footer->Color();
        TAlignment align = footer->Alignment();
        String text;
        GetFooterValue(row, Column, text);
        FireGetFooterParams(Column->Index(), row, Column, c->Font(), back, align, TGridDrawState(), text);
        // Measured in no width at all: a footer that wraps its words needs
        // its widest word, one that does not its whole line.
        const bool wrap = footer->WordWrap() && FAllowWordWrap;
        TRect m(0, 0, 0, 0);
        DrawText(c->Handle(), text, m, DT_CALCRECT | DT_NOPREFIX | (wrap ? DT_WORDBREAK : DT_SINGLELINE));
        need = std::max(need, m.Width() + 5);
    }
    return need;
}

// Titles are measured first, then the data of each record, then the footers as the widths are set.
// The list need runs parallel to ColumnsList; a null entry keeps its place with 0 and is skipped
// later. Without an active data link the method returns before it sets a width.
void TCustomDBGridLx::OptimizeColsWidth(const TColumnsLxList& ColumnsList) {
    std::vector<int> need;
    for (TColumnLx* col : ColumnsList) need.push_back(col ? TitleNeedWidth(col) : 0);
    if (!FDataLink->Active()) return;
    TDataSet* ds = DataSet();
    // The walk over the records moves the data set's cursor, so the attached controls are held
    // still and the position is saved. On both ways out the position comes back before the
    // controls are enabled again.
    ds->DisableControls();
    SaveBookmark();
    try {
        ds->First();
        while (!ds->Eof()) {
            for (int i = 0; i < ColumnsList.Count(); ++i)
                if (TColumnLx* col = ColumnsList[i]) need[i] = std::max(need[i], DataNeedWidth(col));
            ds->Next();
        }
    } catch (...) {
        RestoreBookmark();
        ds->EnableControls();
        throw;
    }
    RestoreBookmark();
    ds->EnableControls();
    // With automatic fitting off, the width changes are gathered in one layout bracket. The same
    // flag decides on each EndLayout, so the bracket closes on an exception too.
    const bool lock = !FAutoFitColWidths;
    if (lock) BeginLayout();
    try {
        for (int i = 0; i < ColumnsList.Count(); ++i)
            if (TColumnLx* col = ColumnsList[i]) col->SetWidth(std::max(need[i], FooterNeedWidth(col)));
    } catch (...) {
        if (lock) EndLayout();
        throw;
    }
    if (lock) EndLayout();
}

void TCustomDBGridLx::OptimizeAllColsWidth() {
    TColumnsLxList all;
    for (int i = 0; i < FColumns->Count(); ++i) all.Add(FColumns->GetColumn(i));
    OptimizeColsWidth(all);
}

// Takes the selected columns, or all of them when everything is selected, and adds Column if it
// isn't among them yet. Other kinds of selection add nothing, and Column may be null.
void TCustomDBGridLx::OptimizeSelectedColsWidth(TColumnLx* Column) {
    TColumnsLxList list;
    const TDBGridLxSelectionType t = FSelection ? FSelection->SelectionType() : gstNon;
    if (t == gstColumns)
        for (TColumnLx* col : *FSelection->Columns()) list.Add(col);
    else if (t == gstAll)
        for (int i = 0; i < FColumns->Count(); ++i) list.Add(FColumns->GetColumn(i));
    if (Column && list.IndexOf(Column) < 0) list.Add(Column);
    OptimizeColsWidth(list);
}

// Goes through the grid's method with a list of one, so a single column is measured by the same
// rules as many; a column without a grid is left as it is.
void TColumnLx::OptimizeWidth() {
    TCustomDBGridLx* g = Grid();
    if (!g) return;
    TColumnsLxList one;
    one.Add(this);
    g->OptimizeColsWidth(one);
}
