// Sorting by the title markers: the click rules and the way to the data
// set's features through the behaviour centre.

#include "grid/DBGridLx.h"
#include "grid/DBGridLxCenter.h"

void TCustomDBGridLx::DefaultApplySorting() {
    if (TDBGridLxCenter* c = Center()) c->ApplySorting(this);
}

void TCustomDBGridLx::FireSortMarkingChanged() {
    if (!FOptionsLx.Contains(dghAutoSortMarking)) return;
    if (OnSortMarkingChanged)
        OnSortMarkingChanged(this);
    else
        DefaultApplySorting();
}

void TCustomDBGridLx::FireTitleBtnClick(int DataCol, TColumnLx* Column) {
    if (OnTitleBtnClick) OnTitleBtnClick(this, DataCol, Column);
}

void TCustomDBGridLx::TitleButtonClick(TColumnLx* Column, bool CtrlHeld) {
    if (!Column) return;
    // The program counts the columns it sees: the place among the shown ones
    // (a column that is not shown keeps its place in the whole list).
    const int shown = FVisibleColumns.IndexOf(Column);
    FireTitleBtnClick(shown >= 0 ? shown : Column->Index(), Column);
    FSortMarking = CtrlHeld;
    if (FOptionsLx.Contains(dghAutoSortMarking)) Column->Title()->SetNextSortMarkerValue(FSortMarking);
    if (!FSortMarking) FireSortMarkingChanged();
}

void TCustomDBGridLx::EndSortMarking() {
    if (!FSortMarking) return;
    FSortMarking = false;
    FireSortMarkingChanged();
}
