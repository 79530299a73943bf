// Rows read in place and the tree a memory table shows in front of the
// first column: its lines, its node buttons and what a click on them does.

#include "grid/DBGridLx.h"
#include "grid/DBGridLxGroups.h"

int TCustomDBGridLx::ShownRecordCount() {
    if (IsGroupingWorks()) return FDataGrouping->GroupDataTree()->FlatVisibleCount();
    if (!FDataLink->Active()) return 0;
    if (FIntMemTable && UsesMemTableExtendedScrolling()) return FIntMemTable->ViewRecordCount();
    return FDataLink->RecordCount();
}

bool TCustomDBGridLx::IsCurrentDataRow(int DataRow) {
    // While a row is read in place the link's active record is that row's;
    // the current record is the one the read will give back.
    const int linkCurrent = FInstantReadDepth > 0 ? FInstantReadSaved : FDataLink->ActiveRecord();
    if (!FIntMemTable) return FDataLink->Active() && DataRow == linkCurrent;
    if (IsGroupingWorks()) {
        TGroupDataTreeNodeLx* n = GroupNodeAtDataRow(DataRow);
        return n && n->NodeType() == dntDataSetRecordLx && n->DataSetRecordViewNo() == FIntMemTable->CurrentViewRecNo();
    }
    if (UsesMemTableExtendedScrolling()) return DataRow == FIntMemTable->CurrentViewRecNo();
    return FDataLink->Active() && DataRow == linkCurrent;
}

bool TCustomDBGridLx::IsMemTableTreeMode() const { return false; }

bool TCustomDBGridLx::UsesMemTableExtendedScrolling() { return false; }

int TCustomDBGridLx::GetCellTreeElmentsAreaWidth() { return 0; }

int TCustomDBGridLx::DrawCellTreeArea(int, int, int, int, const TRect&, TGridDrawState, bool) { return 0; }

bool TCustomDBGridLx::ClickTreeNodeButton(int, int, bool) { return false; }
