// Text search over a grid's data set, cell by cell, with the data set's
// controls disabled so that the grid repaints once at the end.

#include "gridext/DbUtilsLx.h"

#include "grid/DBGridLx.h"
#include "platform/db/DB.h"

namespace {
bool TextMatches(String Cell, String Text, int Options, TLocateTextMatchingLx Matching) {
    if (Options & ltoCaseInsensitiveLx) {
        Cell = Cell.toUpper();
        Text = Text.toUpper();
    }
    switch (Matching) {
    case ltmWholeLx:
        return Cell == Text;
    case ltmFromBegingLx:
        return Cell.startsWith(Text);
    default:
        return Cell.contains(Text);
    }
}
}  // namespace

bool LocateTextInGridColumn(TCustomDBGridLx* AGrid, const String& FieldName, const String& Text, int AOptions,
                            TLocateTextDirectionLx Direction, TLocateTextMatchingLx Matching,
                            TLocateTextTreeFindRangeLx) {
    if (!AGrid || !AGrid->DataSource() || !AGrid->DataSet() || !AGrid->DataSet()->Active()) return false;
    TDataSet* ds = AGrid->DataSet();
    const TColumnsLxList& visible = AGrid->VisibleColumns();
    if (visible.Count() == 0) return false;
    int col = -1;
    TColumnLx* start = nullptr;
    if (!FieldName.isEmpty())
        start = AGrid->GetFieldColumns(FieldName);
    else if (!AGrid->Options().Contains(dgRowSelect) && AGrid->SelectedIndex() >= 0 &&
             AGrid->SelectedIndex() < AGrid->Columns()->Count())
        start = (*AGrid->Columns())[AGrid->SelectedIndex()];
    for (int i = 0; i < visible.Count(); ++i)
        if (visible[i] == start) col = i;
    if (col < 0) {
        // A hidden column of a named field cannot be searched.
        if (!FieldName.isEmpty()) return false;
        col = 0;
    }
    const bool backwards = Direction == ltdUpLx;
    const bool allFields = AOptions & ltoAllFieldsLx;
    const int last = visible.Count() - 1;
    auto step = [&] {
        if (allFields) {
            if (!backwards) {
                if (col >= last) {
                    ds->Next();
                    col = 0;
                    return;
                }
                ++col;
            } else {
                if (col <= 0) {
                    ds->Prior();
                    col = last;
                    return;
                }
                --col;
            }
            return;
        }
        backwards ? ds->Prior() : ds->Next();
    };
    bool found = false;
    ds->DisableControls();
    AGrid->SaveBookmark();
    try {
        if (Direction == ltdAllLx)
            ds->First();
        else
            step();
        // Eof/Bof after a step mean the walk ran off the end; after First
        // on an empty set both hold.
        while (!(backwards ? ds->Bof() : ds->Eof())) {
            TColumnLx* c = visible[col];
            TField* f = c->Field();
            String cell;
            if (f) cell = (AOptions & ltoMatchFormatLx) ? c->DisplayText() : f->AsString();
            if (TextMatches(cell, Text, AOptions, Matching)) {
                found = true;
                break;
            }
            step();
        }
        // Bof stays set on the first record after a Prior there; the first
        // record was examined before that step.
        if (!found) AGrid->RestoreBookmark();
    } catch (...) {
        AGrid->RestoreBookmark();
        ds->EnableControls();
        throw;
    }
    ds->EnableControls();
    if (found) AGrid->SetSelectedIndex(visible[col]->Index());
    return found;
}
