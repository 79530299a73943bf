// The grid's grouping: levels bound to its columns, the rows that follow the
// group tree (group rows with their expand boxes, record rows behind an
// indent), moving over the tree with the keys and the mouse while the data
// set stays on the matching record, and the grouping panel above the titles
// into which titles are dragged.

#include "grid/DBGridLxGroups.h"
#include "grid/DBGridLxPaint.h"
#include "grid/DBGridLxStyle.h"

#include "controls/GridsLxDrag.h"
#include "controls/ToolCtrlsLx.h"
#include "grid/DBGridLx.h"
#include "platform/gfx/Gdi.h"
#include "platform/gfx/Graphics.h"
#include "platform/gfx/ImgList.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Messages.h"

#include <algorithm>

namespace {
constexpr int GroupIndentStep = 18;

TColor ShadeTowards(TColor From, TColor To) {
    const TColorRef a = ColorToRGB(From), b = ColorToRGB(To);
    auto ch = [](TColorRef c, int s) { return static_cast<int>((c >> s) & 0xFF); };
    auto mix = [&](int s) {
        const int c1 = ch(a, s), c2 = ch(b, s);
        return std::clamp(c1 + (c2 - c1) * 85 / 255, 0, 255);
    };
    return static_cast<TColor>(RGB(mix(0), mix(8), mix(16)));
}
}  // namespace

// The grid hears its memory table through this receiver.
class TGridMemTableReceiverLx : public IMemTableChangeReceiverLx {
public:
    explicit TGridMemTableReceiverLx(TCustomDBGridLx* AGrid) : Grid(AGrid) {}
    void MemTableDataEvent(int RecNum, TMemTableChangeKindLx Kind, int OldRecNum) override {
        Grid->MemTableDataEvent(RecNum, Kind, OldRecNum);
    }
    void MemTableNewRecord() override { Grid->MemTableNewRecord(); }
    TCustomDBGridLx* Grid;
    IMemTableLx* Table = nullptr;
};

void TGridMemTableReceiverDeleterLx::operator()(TGridMemTableReceiverLx* p) const {
    if (p && p->Table) p->Table->UnregisterChangeReceiver(p);
    delete p;
}

void TDBGridLxDataGroupsDeleterLx::operator()(TDBGridLxDataGroupsLx* p) const { delete p; }

// ================================================================ grid level

TCustomDBGridLx* TDBGridLxDataGroupLevelLx::Grid() const {
    TGridDataGroupsLx* g = DataGroups();
    return g ? static_cast<TDBGridLxDataGroupsLx*>(g)->Grid() : nullptr;
}

String TDBGridLxDataGroupLevelLx::ColumnName() const { return FColumn ? FColumn->Name() : String(); }

void TDBGridLxDataGroupLevelLx::SetColumnName(const String& Value) {
    TCustomDBGridLx* g = Grid();
    if (g && g->ComponentState().Contains(csLoading)) {
        FLoadingColumnName = Value;
        return;
    }
    SetColumn(g ? g->Columns()->FindColumnByName(Value) : nullptr);
}

void TDBGridLxDataGroupLevelLx::Assign(TPersistent* Source) {
    if (auto* src = dynamic_cast<TDBGridLxDataGroupLevelLx*>(Source)) {
        SetColor(src->Color());
        SetColumnName(src->ColumnName());
        SetFont(src->Font());
        SetParentColor(src->ParentColor());
        SetParentFont(src->ParentFont());
        SetSortOrder(src->SortOrder());
        OnGetKeyValue = src->OnGetKeyValue;
        OnGetKeyValueAsText = src->OnGetKeyValueAsText;
        OnGetGroupRowText = src->OnGetGroupRowText;
        return;
    }
    TGridDataGroupLevelLx::Assign(Source);
}

void TDBGridLxDataGroupLevelLx::RefreshGridView() {
    TCustomDBGridLx* g = Grid();
    if (!FColumn || !g) return;
    g->Invalidate();
    g->UpdateAllDataRowHeights();
}

Variant TDBGridLxDataGroupLevelLx::GetKeyValue() {
    Variant v;
    if (FColumn) {
        TField* f = FColumn->Field();
        if (f && f->DataSet() && f->DataSet()->Active()) v = f->Value();
        if (FColumn->OnGroupGetKeyValue) FColumn->OnGroupGetKeyValue(Grid(), FColumn, v);
    }
    if (FColumn && OnGetKeyValue) OnGetKeyValue(Grid(), this, v);
    return v;
}

String TDBGridLxDataGroupLevelLx::GetKeyValueAsText(TGroupDataTreeNodeLx* Node) {
    String text = FColumn ? FColumn->DisplayText() : TGridDataGroupLevelLx::GetKeyValueAsText(Node);
    if (FColumn && FColumn->OnGroupGetKeyValueAsText)
        FColumn->OnGroupGetKeyValueAsText(Grid(), Node, Node ? Node->KeyValue() : Variant(), text);
    if (FColumn && OnGetKeyValueAsText) OnGetKeyValueAsText(Grid(), Node, Node ? Node->KeyValue() : Variant(), text);
    return text;
}

String TDBGridLxDataGroupLevelLx::GetGroupRowText(TGroupDataTreeNodeLx* Node) {
    String text;
    if (FColumn) text = FColumn->Title()->Caption() + QStringLiteral(": ");
    text += Node->DisplayValue() + QStringLiteral(" (") + String::number(Node->Count()) + QStringLiteral(")");
    if (FColumn) {
        TCustomDBGridLx* g = Grid();
        if (g && g->OnDataGroupGetRowText) g->OnDataGroupGetRowText(g, Node, text);
        if (OnGetGroupRowText) OnGetGroupRowText(g, Node, text);
    }
    return text;
}

// ================================================================ grid settings

TDBGridLxDataGroupsLx::TDBGridLxDataGroupsLx(TCustomDBGridLx* AGrid) : TGridDataGroupsLx(AGrid), FDBGrid(AGrid) {
    CreateLevels();
}

TGridDataGroupLevelsLx* TDBGridLxDataGroupsLx::NewGroupLevels() {
    return new TGridDataGroupLevelsLx(this, CollectionItemFactory<TDBGridLxDataGroupLevelLx>());
}

TDBGridLxDataGroupLevelLx* TDBGridLxDataGroupsLx::AddLevel(TColumnLx* Column) {
    GroupLevels()->BeginUpdate();
    auto* l = static_cast<TDBGridLxDataGroupLevelLx*>(GroupLevels()->Add());
    l->SetColumn(Column);
    GroupLevels()->EndUpdate();
    return l;
}

bool TDBGridLxDataGroupsLx::IsGroupingWorks() const {
    return Active() && FDBGrid->IntMemTable() && FDBGrid->DataLink() && FDBGrid->DataLink()->Active() &&
           ActiveGroupLevelsCount() > 0;
}

IMemTableLx* TDBGridLxDataGroupsLx::MemTable() const { return FDBGrid->IntMemTable(); }

void TDBGridLxDataGroupsLx::GroupingActiveChanged() {
    // The rows are built again as the link stands: grouped, with the tree,
    // or plain again.
    FDBGrid->LinkActiveChanged(FDBGrid->DataLink() && FDBGrid->DataLink()->Active());
    FDBGrid->UpdateGroupPanelIndent();
    if (FDBGrid->OnActiveGroupingStructChanged) FDBGrid->OnActiveGroupingStructChanged(FDBGrid);
}

void TDBGridLxDataGroupsLx::GroupingStructChanged() {
    FDBGrid->MemTableDataEvent(-1, mtcAllDataLx, -1);
    FDBGrid->UpdateGroupPanelIndent();
    if (FDBGrid->OnActiveGroupingStructChanged) FDBGrid->OnActiveGroupingStructChanged(FDBGrid);
}

void TDBGridLxDataGroupsLx::RefreshGridView() {
    FDBGrid->Invalidate();
    FDBGrid->UpdateAllDataRowHeights();
}

void TDBGridLxDataGroupsLx::RebuildActiveLevels() {
    TGridDataGroupsLx::RebuildActiveLevels();
    FHotTrackEditButton = -1;
    FHotTrackGroupLevelIdx = -1;
    // The data is sorted again for the new grouping.
    if (FDBGrid->DataLink() && FDBGrid->DataLink()->Active()) FDBGrid->FireSortMarkingChanged();
}

void TDBGridLxDataGroupsLx::ResortGroupLevel(int LevelIndex, TSortOrderLx SortOrder) {
    TGridDataGroupsLx::ResortGroupLevel(LevelIndex, SortOrder);
    if (FDBGrid->DataLink() && FDBGrid->DataLink()->Active()) FDBGrid->FireSortMarkingChanged();
    FDBGrid->Invalidate();
}

void TDBGridLxDataGroupsLx::GroupColumnRemoved(TColumnLx* Column) {
    for (int i = 0; i < GroupLevels()->Count(); ++i)
        if (GroupLevels()->GetDataGroup(i)->Column() == Column) GroupLevels()->GetDataGroup(i)->SetColumn(nullptr);
}

void TDBGridLxDataGroupsLx::RebindLevelColumns() {
    for (int i = 0; i < GroupLevels()->Count(); ++i) {
        TDBGridLxDataGroupLevelLx* l = Level(i);
        if (!l->FLoadingColumnName.isEmpty()) l->SetColumnName(l->FLoadingColumnName);
    }
}

void TDBGridLxDataGroupsLx::GridRebuildGroupedRows() { FDBGrid->RebuildGroupedRows(); }

void TDBGridLxDataGroupsLx::GridApplyDataRowHeight(int DataRow) { FDBGrid->ApplyDataRowHeight(DataRow); }

int TDBGridLxDataGroupsLx::GridRecordRowHeight(int ViewRecNo) {
    // Without automatic heights and without a program's say every record
    // row has the standard height: no record needs reading for it.
    if (!FDBGrid->OptionsLx().Contains(dghAutoFitRowHeight) && !FDBGrid->OnGetRowHeight)
        return FDBGrid->StdDefaultRowHeight();
    IMemTableLx* mt = MemTable();
    if (!mt) return FDBGrid->StdDefaultRowHeight();
    mt->InstantReadEnter(ViewRecNo);
    struct TLeave {
        IMemTableLx* T;
        ~TLeave() { T->InstantReadLeave(); }
    } leave{mt};
    return FDBGrid->CalcCurrentRecordRowHeight();
}

int TDBGridLxDataGroupsLx::GridGroupRowHeight(TGroupDataTreeNodeLx* Node) { return FDBGrid->CalcGroupRowHeight(Node); }

TFont* TDBGridLxDataGroupsLx::GridFont() const { return FDBGrid->Font(); }

TColor TDBGridLxDataGroupsLx::GridColor() const { return FDBGrid->Color(); }

void TDBGridLxDataGroupsLx::GroupPanelChanged() { FDBGrid->UpdateGroupPanelIndent(); }

TField* TDBGridLxDataGroupsLx::ColumnField(TColumnLx* Column) const { return Column ? Column->Field() : nullptr; }

bool TDBGridLxDataGroupsLx::IsInsertingAt(int RecNum) const {
    TDataSet* ds = FDBGrid->DataSet();
    return ds && ds->State() == dsInsert && MemTable() && MemTable()->CurrentViewRecNo() == RecNum;
}

void TDBGridLxDataGroupsLx::GroupTreeRecordsGoing() { FDBGrid->DropInsertingRow(); }

// ================================================================ the grid: state

TDBGridLxDataGroupsLx* TCustomDBGridLx::DataGrouping() {
    if (!FDataGrouping) FDataGrouping.reset(new TDBGridLxDataGroupsLx(this));
    return FDataGrouping.get();
}

void TCustomDBGridLx::SetDataGrouping(TDBGridLxDataGroupsLx* v) { DataGrouping()->Assign(v); }

bool TCustomDBGridLx::IsGroupingWorks() const { return FDataGrouping && FDataGrouping->IsGroupingWorks(); }

void TCustomDBGridLx::UpdateIntMemTable() {
    TDataSet* ds = DataSet();
    IMemTableLx* table = FTryUseMemTableInt && FDataLink->Active() && ds &&
                                 !ds->ComponentState().Contains(csDestroying)
                             ? MemTableOf(ds)
                             : nullptr;
    if (table == FIntMemTable) return;
    DropInsertingRow();
    if (!FMemTableReceiver) FMemTableReceiver.reset(new TGridMemTableReceiverLx(this));
    if (FIntMemTable) {
        // Reads in place still open on the old table end there.
        for (std::size_t i = 0; i < FInstantReadDataNodes.size(); ++i) FIntMemTable->InstantReadLeave();
        FIntMemTable->UnregisterChangeReceiver(FMemTableReceiver.get());
    }
    FIntMemTable = table;
    FMemTableReceiver->Table = table;
    FInstantReadDataNodes.clear();
    FCurGroupDataNode = nullptr;
    if (table) table->RegisterChangeReceiver(FMemTableReceiver.get());
}

void TCustomDBGridLx::SetTryUseMemTableInt(bool v) {
    if (v == FTryUseMemTableInt) return;
    FTryUseMemTableInt = v;
    IMemTableLx* was = FIntMemTable;
    UpdateIntMemTable();
    if (FIntMemTable == was) return;
    // The rows are the table's own or the data set's window now.
    SetTopRow(FixedRows());
    RequestRelayout();
    UpdateVertScrollBarInfo();
    Invalidate();
}

void TCustomDBGridLx::UpdateExtraFirstColumnWidth() {
    FExtraFirstColumnWidth = IsGroupingWorks() ? GroupIndentStep * FDataGrouping->ActiveGroupLevelsCount() : 0;
}

int TCustomDBGridLx::ShownRowCount() {
    if (IsGroupingWorks()) return FDataGrouping->GroupDataTree()->FlatVisibleCount();
    return FDataLink->Active() ? FDataLink->RecordCount() : 0;
}

TGroupDataTreeNodeLx* TCustomDBGridLx::GroupNodeAtDataRow(int DataRow) const {
    if (!IsGroupingWorks()) return nullptr;
    TGridGroupDataTreeLx* t = FDataGrouping->GroupDataTree();
    return DataRow >= 0 && DataRow < t->FlatVisibleCount() ? t->GetFlatVisibleItem(DataRow) : nullptr;
}

void TCustomDBGridLx::GroupColumnDestroyed(TColumnLx* Column) {
    if (!FDataGrouping) return;
    if (ComponentState().Contains(csDestroying)) {
        // The grid goes: the levels only forget the column.
        for (int i = 0; i < FDataGrouping->GroupLevels()->Count(); ++i) {
            TGridDataGroupLevelLx* l = FDataGrouping->GroupLevels()->GetDataGroup(i);
            if (l->Column() == Column) l->ForgetColumn();
        }
        return;
    }
    FDataGrouping->GroupColumnRemoved(Column);
}

bool TCustomDBGridLx::IsGroupRowAt(int ARow) const {
    TGroupDataTreeNodeLx* n = GroupNodeAtDataRow(ARow - TopDataOffset());
    return n && n->NodeType() == dntDataGroupLx;
}

TGroupDataTreeNodeLx* TCustomDBGridLx::CurrentGroupNode() const { return GroupNodeAtDataRow(Row() - TopDataOffset()); }

String TCustomDBGridLx::GroupRowText(TGroupDataTreeNodeLx* Node) {
    if (!Node || !Node->DataGroup()) return String();
    return Node->DataGroup()->GetGroupRowText(Node);
}

// ================================================================ the grid: rows

void TCustomDBGridLx::MemTableDataEvent(int RecNum, int ChangeKind, int OldRecNum) {
    if (!FIntMemTable || FIntMemTable->RowProcessingSuspended()) return;
    if (!IsGroupingWorks()) {
        if (ChangeKind == mtcAllDataLx && FDataGrouping) {
            FInsertingGroupNode = nullptr;  // gone with the tree
            FDataGrouping->GroupDataTree()->Clear();
            FDataGrouping->GroupDataTree()->RebuildFlatVisibleList();
            FCurGroupDataNode = nullptr;
            UpdateColWidthsFromColumns();
            if (HandleAllocated() && !ScrollsMemTableRows()) UpdateRowCountAndHeights();
        }
        if (ScrollsMemTableRows() && HandleAllocated()) MemTableRowsEvent(RecNum, ChangeKind, OldRecNum);
        return;
    }
    TGridGroupDataTreeLx* tree = FDataGrouping->GroupDataTree();
    // The row of a record being inserted leaves before the tree changes;
    // once the record is written it is a row of its own.
    DropInsertingRow();
    if (ChangeKind == mtcInsertedLx) FInsertWritten = true;
    // The tree's nodes change: no pointer into it is kept across (the
    // in-place reads only count their nodes, never look at them).
    FCurGroupDataNode = nullptr;
    FDrawnGroupList.clear();
    switch (ChangeKind) {
    case mtcInsertedLx: tree->RecordInserted(RecNum); break;
    case mtcChangedLx: tree->RecordChanged(RecNum); break;
    case mtcDeletedLx: tree->RecordDeleted(RecNum); break;
    case mtcMovedLx: tree->RebuildDataTreeEx(FIntMemTable); break;
    default:
        tree->RebuildDataTree(FIntMemTable);
        UpdateColWidthsFromColumns();
        break;
    }
    (void)OldRecNum;
    TDataSet* ds = DataSet();
    if (ds && ds->State() == dsBrowse && !FInternalUpdatingDatasetPos) SyncGroupRowWithDataSet();
    FollowInsertingRecord();
    Invalidate();
}

void TCustomDBGridLx::MemTableNewRecord() {
    if (!IsGroupingWorks()) return;
    // The new record's grouped fields take the values of the group it was
    // inserted in, as the record's first values.
    if (FDataGrouping->InsertingKeyValue().IsArray()) {
        FDataGrouping->GroupDataTree()->SetDataSetkeyValue();
        FDataGrouping->SetInsertingKeyValue(Variant());
    }
}

void TCustomDBGridLx::FollowInsertingRecord(bool MayAdd) {
    TDataSet* ds = DataSet();
    const bool insertState = ds && FDataLink->Active() && ds->State() == dsInsert;
    if (!insertState) FInsertWritten = FInsertFromGrid = false;
    const bool wanted = insertState && FInsertFromGrid && !FInsertWritten && IsGroupingWorks() && HandleAllocated();
    if (wanted == (FInsertingGroupNode != nullptr) || (wanted && !MayAdd)) return;
    TGridGroupDataTreeLx* tree = FDataGrouping->GroupDataTree();
    if (!wanted) {
        DropInsertingRow();
        tree->RebuildFlatVisibleList();
        return;
    }
    // The key the record's own values give, read from the record itself.
    Variant key;
    FIntMemTable->InstantReadEnterCurrent();
    try {
        key = FDataGrouping->GetKeyValueForViewRecNo(FIntMemTable->CurrentViewRecNo());
    } catch (...) {
        FIntMemTable->InstantReadLeave();
        throw;
    }
    FIntMemTable->InstantReadLeave();
    FDrawnGroupList.clear();
    FInsertingGroupNode = tree->AddInsertingRecordNode(key, FIntMemTable->InsertingViewRecNo());
    FCurGroupDataNode = FInsertingGroupNode;
    tree->RebuildFlatVisibleList();
}

void TCustomDBGridLx::DropInsertingRow() {
    if (!FInsertingGroupNode) return;
    TGroupDataTreeNodeLx* node = FInsertingGroupNode;
    FInsertingGroupNode = nullptr;
    if (FCurGroupDataNode == node) FCurGroupDataNode = nullptr;
    FDrawnGroupList.clear();
    if (FDataGrouping) FDataGrouping->GroupDataTree()->DeleteRecordNode(node);
}

// The grid's rows are the table's records: a row follows its record.
void TCustomDBGridLx::MemTableRowsEvent(int RecNum, int ChangeKind, int OldRecNum) {
    const int top = TopDataOffset();
    const int records = FIntMemTable->ViewRecordCount();
    switch (ChangeKind) {
    case mtcInsertedLx:
        if (records > 1) {
            SetRowCount(RowCount() + 1);
            RelocateRow(RowCount() - 1, RecNum + top);
        }
        ApplyDataRowHeight(RecNum);
        break;
    case mtcChangedLx: ApplyDataRowHeight(RecNum); break;
    case mtcDeletedLx:
        if (records > 0 && RecNum + top < RowCount()) DeleteRowAt(RecNum + top);
        break;
    case mtcMovedLx:
        if (OldRecNum + top < RowCount() && RecNum + top < RowCount()) RelocateRow(OldRecNum + top, RecNum + top);
        break;
    default:
        UpdateRowLayout();
        UpdateAllDataRowHeights();
        break;
    }
    Invalidate();
}

void TCustomDBGridLx::RebuildGroupedRows() {
    if (!IsGroupingWorks() || !HandleAllocated()) return;
    const int top = TopDataOffset();
    const int n = FDataGrouping->GroupDataTree()->FlatVisibleCount();
    SetFixedRows(top);
    SetRowCount(top + std::max(1, n));
    if (DefaultRowHeight() != FStdDefaultRowHeight) SetDefaultRowHeight(FStdDefaultRowHeight);
    if (FOptions.Contains(dgTitles)) SetRowHeights(0, FTitleRowHeight);
    // Every row takes its node's height; only those that differ from what
    // the base grid has are set. These are the grid's own heights, not a
    // user's sizing.
    const bool wasChanging = FRowHeightChanging;
    FRowHeightChanging = true;
    try {
        for (int i = 0; i < n; ++i) {
            const int h = FDataGrouping->GroupDataTree()->GetFlatVisibleItem(i)->RowHeight();
            if (h > 0 && GetRowHeights(top + i) != h) SetRowHeights(top + i, h);
        }
    } catch (...) {
        FRowHeightChanging = wasChanging;
        throw;
    }
    FRowHeightChanging = wasChanging;
    int want = top;
    if (FCurGroupDataNode) {
        const int x = FDataGrouping->GroupDataTree()->IndexOfVisibleNode(FCurGroupDataNode);
        if (x >= 0) want = top + x;
    } else {
        want = std::clamp(Row(), top, RowCount() - 1);
    }
    if (want != Row()) {
        MoveCurrentCell(std::max(Col(), FixedCols()), want, true, false, true);
        // The current node's row moved (a group above it opened or closed):
        // an editor shown goes with it, else it would stand over another
        // record's row showing this one's value.
        ReloadInplaceEditor();
    }
    FCurGroupDataNode = CurrentGroupNode();
    // The rows took their nodes' heights: the current one takes the open
    // detail panel's space again, wherever it stands now.
    UpdateRowDetailPanelPlacement();
    UpdateVertScrollBarInfo();
    Invalidate();
}

int TCustomDBGridLx::CalcGroupRowHeight(TGroupDataTreeNodeLx* Node) {
    TGridDataGroupLevelLx* L = Node ? Node->DataGroup() : nullptr;
    TCanvas* c = Canvas();
    c->Font()->Assign(L ? L->Font() : Font());
    const int th = c->TextHeight(QStringLiteral("Wg"));
    int h = th + 1 + (Flat() ? 0 : 2) + (FOptions.Contains(dgRowLines) ? GridLineWidth() : 0);
    if (L && HandleAllocated() && (L->RowHeight() > 0 || L->RowLines() > 0))
        h = (L->RowLines() > 0 ? L->RowLines() * th : 0) + L->RowHeight();
    if (OnDataGroupGetRowParams && Node && FIntMemTable) {
        // The program may put a picture in the row: the row is as tall as it.
        TGroupRowParamsLx params;
        params.GroupRowText = GroupRowText(Node);
        params.Font = c->Font();
        {
            FIntMemTable->InstantReadEnter(Node->DataSetRecordViewNo());
            struct TLeave {
                IMemTableLx* T;
                ~TLeave() { T->InstantReadLeave(); }
            } leave{FIntMemTable};
            OnDataGroupGetRowParams(this, Node, params);
        }
        if (params.ImageList) h = std::max(h, params.ImageList->Height() + 2);
    }
    return h;
}

bool TCustomDBGridLx::EnterInstantReadGroupRow(int DataRow) {
    TGroupDataTreeNodeLx* node = GroupNodeAtDataRow(DataRow);
    if (!node) return false;
    FInstantReadDataNodes.push_back(node);
    // The row of a record being inserted reads that record.
    if (node == FInsertingGroupNode) FIntMemTable->InstantReadEnterCurrent();
    else FIntMemTable->InstantReadEnter(node->DataSetRecordViewNo());
    return true;
}

bool TCustomDBGridLx::LeaveInstantReadGroupRow() {
    if (FInstantReadDataNodes.empty() || !FIntMemTable) return false;
    FInstantReadDataNodes.pop_back();
    FIntMemTable->InstantReadLeave();
    return true;
}

void TCustomDBGridLx::SyncGroupRowWithDataSet() {
    TDataSet* ds = DataSet();
    if (FInternalUpdatingDatasetPos || !ds || ds->State() != dsBrowse) return;
    // A row already standing for the current record stays (a group row
    // counts for its first record).
    TGroupDataTreeNodeLx* rec = CurrentGroupNode();
    while (rec && rec->NodeType() != dntDataSetRecordLx) rec = rec->GetDataItem(0);
    if (rec && rec->DataSetRecordViewNo() == ds->RecNo() - 1) return;
    // The data set was moved from outside: the grid follows and leaves it
    // where it is, also when its record lies in a closed group.
    FInternalUpdatingDatasetPos = true;
    try {
        GoToRecordNode(ds->RecNo() - 1, true);
    } catch (...) {
        FInternalUpdatingDatasetPos = false;
        throw;
    }
    FInternalUpdatingDatasetPos = false;
}

// ================================================================ the grid: moving over the tree

void TCustomDBGridLx::GoToGroupNode(TGroupDataTreeNodeLx* Node, bool Select) {
    if (!IsGroupingWorks() || !Node) return;
    TGridGroupDataTreeLx* tree = FDataGrouping->GroupDataTree();
    int x = tree->IndexOfVisibleNode(Node);
    if (x < 0) {
        tree->ExpandNodePathToView(Node);
        tree->RebuildFlatVisibleList();
        x = tree->IndexOfVisibleNode(Node);
        if (x < 0) return;
    }
    FCurGroupDataNode = Node;
    int target = x + TopDataOffset();
    if (target >= RowCount()) target = FixedRows();
    const int oldTop = TopRow();
    if (target != Row()) {
        InvalidateGridRow(this, Row());
        if (!FOptions.Contains(dgAlwaysShowEditor)) HideInplaceEditor();
        MoveCurrentCell(std::max(Col(), FixedCols()), target, true, false, Select || !FLockAutoShowCurCell);
        ReloadInplaceEditor();
        InvalidateGridRow(this, Row());
    }
    SyncDatasetToGroupNode();
    // An editor left on the row shows the record's present text.
    if (EditorMode() && InplaceEditor() && SelectedField() && InplaceEditor()->Text() != SelectedField()->Text())
        ReloadInplaceEditor();
    if (TopRow() != oldTop) {
        // The rows scrolled to show the node: the bar shows the new top row,
        // and a focus frame over whole rows is drawn anew at both tops.
        UpdateVertScrollBarInfo();
        if (FOptions.Contains(dgRowSelect)) {
            InvalidateGridRow(this, oldTop);
            InvalidateGridRow(this, TopRow());
        }
    }
}

void TCustomDBGridLx::GoToVisibleAncestor(TGroupDataTreeNodeLx* Node, bool Select) {
    if (!IsGroupingWorks()) return;
    TGridGroupDataTreeLx* tree = FDataGrouping->GroupDataTree();
    TGroupDataTreeNodeLx* n = Node;
    while (n && n->Level() > 1 && !tree->GetPathVisible(n, true)) n = n->ParentNode();
    // The ancestors of a hidden node are collapsed: the outermost closed one shows.
    TGroupDataTreeNodeLx* shown = n;
    for (TGroupDataTreeNodeLx* a = n; a && a->Level() >= 1; a = a->ParentNode())
        if (tree->IndexOfVisibleNode(a) >= 0) {
            shown = a;
            break;
        }
    GoToGroupNode(shown, Select);
}

void TCustomDBGridLx::GoToRecordNode(int ViewRecNo, bool Select) {
    if (!IsGroupingWorks()) return;
    TGroupDataTreeNodeLx* node = FDataGrouping->GroupDataTree()->GetNodeByRecordViewNo(ViewRecNo);
    if (!node) return;
    if (FDataGrouping->GroupDataTree()->IndexOfVisibleNode(node) >= 0) GoToGroupNode(node, true);
    else GoToVisibleAncestor(node, true);
    (void)Select;
}

int TCustomDBGridLx::MoveByInGroupTree(int Distance) {
    if (!IsGroupingWorks()) return 0;
    TDataSet* ds = DataSet();
    if (EditorMode()) StoreEditorText();
    FDataLink->UpdateData();
    if (Distance != 0 && ds && (ds->State() == dsEdit || ds->State() == dsInsert)) {
        if (ds->Modified()) ds->Post();
        else ds->Cancel();
    }
    TGridGroupDataTreeLx* tree = FDataGrouping->GroupDataTree();
    const int n = tree->FlatVisibleCount();
    if (n == 0) return 0;
    const int b = std::clamp(Row() - TopDataOffset(), 0, n - 1);
    const int d = std::clamp(b + Distance, 0, n - 1) - b;
    GoToGroupNode(tree->GetFlatVisibleItem(b + d), true);
    return d;
}

void TCustomDBGridLx::SyncDatasetToGroupNode() {
    TDataSet* ds = DataSet();
    if (!IsGroupingWorks() || !ds || FInternalUpdatingDatasetPos) return;
    TGroupDataTreeNodeLx* node = CurrentGroupNode();
    while (node && node->NodeType() != dntDataSetRecordLx) node = node->GetDataItem(0);
    if (!node) return;
    const int v = node->DataSetRecordViewNo();
    const bool old = FInternalUpdatingDatasetPos;
    FInternalUpdatingDatasetPos = true;
    try {
        if (ds->State() == dsBrowse) {
            if (ds->RecNo() <= 0) ds->SetRecNo(v + 1);
            else if (ds->RecNo() != v + 1) ds->MoveBy(v - ds->RecNo() + 1);
        }
    } catch (...) {
        FInternalUpdatingDatasetPos = old;
        throw;
    }
    FInternalUpdatingDatasetPos = old;
}

bool TCustomDBGridLx::GroupRowKeyDown(Word& Key, TShiftState Shift) {
    if (!IsGroupingWorks()) return false;
    if (Shift.Contains(ssShift) || Shift.Contains(ssAlt)) return false;
    TGroupDataTreeNodeLx* node = CurrentGroupNode();
    const bool group = node && node->NodeType() == dntDataGroupLx;
    const bool ctrl = Shift.Contains(ssCtrl);
    TGridDataGroupLevelLx* level = group ? node->DataGroup() : nullptr;
    if (ctrl) {
        if (!level) return false;
        switch (Key) {
        case VK_MULTIPLY:
            if (node->Expanded()) level->CollapseNodes();
            else level->ExtractNodes();
            break;
        case VK_ADD: level->ExtractNodes(); break;
        case VK_SUBTRACT: level->CollapseNodes(); break;
        default: return false;
        }
        Key = 0;
        return true;
    }
    switch (Key) {
    case VK_UP: MoveByInGroupTree(-1); break;
    case VK_DOWN: MoveByInGroupTree(1); break;
    case VK_PRIOR: MoveByInGroupTree(-VisibleDataRowsCount()); break;
    case VK_NEXT: MoveByInGroupTree(VisibleDataRowsCount()); break;
    // Left closes an open group, Right opens a closed one; otherwise they
    // scroll the columns one step, as a group row has no cell to move to.
    case VK_LEFT:
        if (!group) return false;
        if (node->Expanded()) node->SetExpanded(false);
        else Perform(WM_HSCROLL, SB_LINELEFT, 0);
        break;
    case VK_RIGHT:
        if (!group) return false;
        if (!node->Expanded()) node->SetExpanded(true);
        else Perform(WM_HSCROLL, SB_LINERIGHT, 0);
        break;
    case VK_MULTIPLY:
        if (!group) return false;
        node->SetExpanded(!node->Expanded());
        break;
    case VK_ADD:
        if (!group) return false;
        node->SetExpanded(true);
        break;
    case VK_SUBTRACT:
        if (!group) return false;
        node->SetExpanded(false);
        break;
    default: return false;
    }
    Key = 0;
    return true;
}

// ================================================================ the grid: painting group rows

bool TCustomDBGridLx::HighlightGroupDataCellColor(int DataCol, int DataRow, TFont* AFont, TColor& Background,
                                                  TGridDrawState State) {
    const bool current = DataRow + TopDataOffset() == Row();
    if (!(current || State.Contains(gdSelected))) return false;
    if (!(current || FOptions.Contains(dgAlwaysShowSelection) ||
          (HasInputFocus() && FOptionsLx.Contains(dghHighlightFocus))))
        return false;
    if (IsUpdateLocked()) return false;
    if (HasInputFocus()) {
        Background = clHighlight;
        AFont->SetColor(clHighlightText);
    } else if (current) {
        Background = clBtnShadow;
        AFont->SetColor(clHighlightText);
    } else {
        Background = clBtnFace;
    }
    (void)DataCol;
    return true;
}

void TCustomDBGridLx::DrawGroupParentCells(int DataRow, int StripRight, int Top, int Bottom) {
    TGroupDataTreeNodeLx* node = GroupNodeAtDataRow(DataRow);
    if (!node) return;
    TCanvas* c = Canvas();
    const TColor bright = GridLineColors()->GetBrightColor();
    const bool lines = FOptions.Contains(dgRowLines);
    TGroupDataTreeNodeLx* next = GroupNodeAtDataRow(DataRow + 1);
    const int nextLevel = next ? next->Level() : 0;
    const int level = node->Level();
    // The level just above nearest to the node, outer levels further left;
    // a cell closes at its bottom where the next row leaves its group.
    TGroupDataTreeNodeLx* p = node->ParentNode();
    for (int k = 1; k < level && p; ++k, p = p->ParentNode()) {
        const int right = StripRight - (k - 1) * GroupIndentStep;
        const TRect cell(right - GroupIndentStep, Top, right, Bottom);
        c->Brush()->SetColor(p->DataGroup() ? p->DataGroup()->Color() : Color());
        c->FillRect(cell);
        if (!lines) continue;
        c->Pen()->SetColor(bright);
        c->MoveTo(cell.Right - 1, cell.Top);
        c->LineTo(cell.Right - 1, cell.Bottom);
        if (nextLevel + k < level) {
            c->MoveTo(cell.Left, cell.Bottom - 1);
            c->LineTo(cell.Right, cell.Bottom - 1);
        }
    }
}

// ARect is the whole first cell of the row; the indent is its left part.
void TCustomDBGridLx::DrawGroupIndentArea(const TRect& ARect, int DataRow, int Level) {
    TCanvas* c = Canvas();
    const TRect strip(ARect.Left, ARect.Top, std::min(ARect.Right, ARect.Left + FExtraFirstColumnWidth), ARect.Bottom);
    c->Brush()->SetColor(Color());
    c->FillRect(strip);
    (void)Level;
    // The row's bottom line runs under the cell's value as well: the value
    // stops one pixel above it.
    if (FOptions.Contains(dgRowLines)) {
        c->Pen()->SetColor(GridLineColors()->GetBrightColor());
        c->MoveTo(strip.Right - 1, ARect.Bottom - 1);
        c->LineTo(ARect.Right, ARect.Bottom - 1);
    }
    DrawGroupParentCells(DataRow, strip.Right, strip.Top, strip.Bottom);
}

void TCustomDBGridLx::DrawGroupRow(int ACol, int ARow, const TRect& ARect, TGridDrawState State, int DataRow) {
    TGroupDataTreeNodeLx* node = GroupNodeAtDataRow(DataRow);
    if (!node) return;
    TCanvas* c = Canvas();
    const TGridDrawState cellState = State;
    if (HasInputFocus() && ARow == Row()) State.Include(gdFocused);
    // A group row spans every data column: each cell paints its part of the
    // one row picture, clipped to the cell.
    TRect row = CellRangeRect(FIndicatorOffset, ARow, TotalColCount() - 1, ARow);
    // As tall as the cell: the row draws its own bottom line where the
    // grid's would be, and stops where an open detail panel begins.
    row.Top = ARect.Top;
    row.Bottom = ARect.Bottom;
    // The canvas of a right-to-left grid is mirrored: the row is laid out
    // as read from the left, and the mirror shows its sign at the right end,
    // where a press opens it.
    if (UseRightToLeftAlignment())
        row = TRect(ClientWidth() - row.Right, row.Top, ClientWidth() - row.Left, row.Bottom);
    (void)ACol;
    (void)cellState;
    struct TClip {
        TCanvas* C;
        int Level;
        // The clip is set in device pixels: through the mirrored canvas the
        // cell's far side is its near one on the screen.
        TClip(TCanvas* Canvas, const TRect& R) : C(Canvas), Level(SaveDC(Canvas)) {
            const TPoint a = Canvas->LogicalToDevice(R.TopLeft()), b = Canvas->LogicalToDevice(R.BottomRight());
            ClipCanvasToRect(Canvas,
                             TRect(std::min(a.X, b.X), std::min(a.Y, b.Y), std::max(a.X, b.X), std::max(a.Y, b.Y)));
        }
        ~TClip() { RestoreDC(C, Level); }
    } clip(c, ARect);
    TGridDataGroupLevelLx* L = node->DataGroup();
    const TColor bright = GridLineColors()->GetBrightColor();
    const bool lines = FOptions.Contains(dgRowLines);
    const int level = node->Level();
    DrawGroupParentCells(DataRow, row.Left + (level - 1) * GroupIndentStep, row.Top, row.Bottom);
    row.Left += (level - 1) * GroupIndentStep;
    // Colours of the level, then the highlight and the program's say.
    TFont* f = c->Font();
    f->Assign(L ? L->Font() : Font());
    TColor back = L ? L->Color() : Color();
    HighlightGroupDataCellColor(-1, DataRow, f, back, State);
    TGroupRowParamsLx params;
    params.Color = back;
    params.GroupRowText = GroupRowText(node);
    params.Font = f;
    params.State = State;
    if (OnDataGroupGetRowParams) OnDataGroupGetRowParams(this, node, params);
    back = params.Color;
    c->Brush()->SetColor(back);
    // Expand box.
    TRect box(row.Left, row.Top, row.Left + GroupIndentStep, row.Bottom - (lines ? 1 : 0));
    c->FillRect(box);
    const int bs = 9, bx = box.Left + (GroupIndentStep - bs) / 2, by = box.Top + (box.Height() - bs) / 2;
    c->Brush()->SetColor(clWindow);
    c->FillRect(TRect(bx, by, bx + bs, by + bs));
    c->Brush()->SetColor(clBtnShadow);
    c->FrameRect(TRect(bx, by, bx + bs, by + bs));
    c->Pen()->SetColor(clWindowText);
    c->MoveTo(bx + 2, by + bs / 2);
    c->LineTo(bx + bs - 2, by + bs / 2);
    if (!node->Expanded()) {
        c->MoveTo(bx + bs / 2, by + 2);
        c->LineTo(bx + bs / 2, by + bs - 2);
    }
    if (lines) {
        c->Pen()->SetColor(node->Expanded() ? (L ? L->Color() : Color()) : bright);
        c->MoveTo(box.Left, row.Bottom - 1);
        c->LineTo(box.Right, row.Bottom - 1);
    }
    // Text over the rest of the row.
    TRect text(box.Right, row.Top, row.Right, row.Bottom - (lines ? 1 : 0));
    c->Brush()->SetColor(back);
    if (params.ImageList && params.ImageIndex >= 0) {
        const TRect pic(text.Left, text.Top, text.Left + params.ImageList->Width() + 4, text.Bottom);
        c->FillRect(pic);
        params.ImageList->Draw(c, pic.Left + 2, pic.Top + (pic.Height() - params.ImageList->Height()) / 2,
                               params.ImageIndex);
        text.Left = pic.Right;
    }
    WriteCellText(c, text, true, 2, Flat() ? 1 : 2, params.GroupRowText, taLeftJustify, tlTop, false, false, 0, 0,
                  UseRightToLeftAlignment());
    if (lines) {
        c->Pen()->SetColor(bright);
        c->MoveTo(text.Left, row.Bottom - 1);
        c->LineTo(text.Right, row.Bottom - 1);
    }
    if (State.Contains(gdFocused) && HasInputFocus() && !FOptions.Contains(dgRowSelect) && !IsUpdateLocked() &&
        !ComponentState().Contains(csDesigning) && (!FStyle || FStyle->IsDrawFocusRect()))
        c->DrawFocusRect(TRect(box.Left, row.Top, row.Right, row.Bottom - (lines ? 1 : 0)));
}

bool TCustomDBGridLx::PaintGroupedCell(int ACol, int ARow, int AreaCol, int AreaRow, const TRect& ARect,
                                       TGridDrawState State, TCellTypeLx CellType) {
    TGroupDataTreeNodeLx* node = GroupNodeAtDataRow(AreaRow);
    TCanvas* c = Canvas();
    // The indicator reads a group row as it reads a record row: its own
    // painter knows a group row has no number and no record mark.
    if (CellType.Horz == gctIndicatorLx) return false;
    if (!node) {
        c->Brush()->SetColor(Color());
        c->FillRect(ARect);
        return true;
    }
    if (node->NodeType() == dntDataGroupLx) {
        DrawGroupRow(ACol, ARow, ARect, State, AreaRow);
        return true;
    }
    if (AreaCol == 0 && FExtraFirstColumnWidth > 0 && !RowPanelActive()) {
        // The record row's first cell: the indent, then the cell itself.
        DrawGroupIndentArea(ARect, AreaRow, node->Level());
        TRect rest = ARect;
        rest.Left += FExtraFirstColumnWidth;
        if (FOptions.Contains(dgRowLines)) rest.Bottom -= 1;
        DrawDataCell(ACol, ARow, AreaCol, AreaRow, rest, State, CellType);
        return true;
    }
    return false;
}

// ================================================================ the grouping panel

int TCustomDBGridLx::EmptyGroupPanelHeight() {
    TCanvas* c = Canvas();
    c->Font()->Assign(Font());
    return c->TextWidth(QStringLiteral("o")) * 2 / 3 + c->TextHeight(QStringLiteral("Wg")) + FInterlinear + 8;
}

void TCustomDBGridLx::LayoutGroupPanelBoxes() {
    if (!FDataGrouping) return;
    TCanvas* c = Canvas();
    c->Font()->Assign(Font());
    const int W = c->TextWidth(QStringLiteral("o"));
    const int gap = W * 2 / 3;
    const int boxH = c->TextHeight(QStringLiteral("Wg")) + FInterlinear + 3;
    int left = W, top = gap;
    for (int i = 0; i < FDataGrouping->ActiveGroupLevelsCount(); ++i) {
        TGridDataGroupLevelLx* l = FDataGrouping->GetActiveGroupLevels(i);
        TColumnLx* col = l->Column();
        if (!col) continue;
        const int right = left + c->TextWidth(col->Title()->Caption()) + FInterlinear + 3 + 16 +
                          col->Title()->GetFilterButtonAreaWidth();
        l->SetGroupPanelRect(TRect(left, top, right, top + boxH));
        left = right + gap;
        top += boxH / 2;
    }
}

void TCustomDBGridLx::UpdateGroupPanelIndent() {
    int h = 0;
    if (FDataGrouping && FDataGrouping->GroupPanelVisible()) {
        LayoutGroupPanelBoxes();
        const int n = FDataGrouping->ActiveGroupLevelsCount();
        h = n > 0 ? FDataGrouping->GetActiveGroupLevels(n - 1)->GroupPanelRect().Bottom + 5 : EmptyGroupPanelHeight();
    }
    if (OutBoundaryData()->TopIndent() != h) OutBoundaryData()->SetTopIndent(h);
    Invalidate();
}

void TCustomDBGridLx::PaintTopOutBoundary(const TRect& ARect) {
    TCanvas* c = Canvas();
    const TColor dark = GridLineColors()->GetDarkColor();
    c->Brush()->SetColor(ShadeTowards(FixedColor(), dark));
    c->FillRect(ARect);
    c->Pen()->SetColor(dark);
    c->MoveTo(ARect.Left, ARect.Bottom - 1);
    c->LineTo(ARect.Right, ARect.Bottom - 1);
    if (!FDataGrouping) return;
    c->Font()->Assign(Font());
    const int W = c->TextWidth(QStringLiteral("o"));
    const int gap = W * 2 / 3;
    const int n = FDataGrouping->ActiveGroupLevelsCount();
    if (n == 0) {
        c->Font()->SetColor(cl3DDkShadow);
        c->Brush()->SetStyle(bsClear);
        c->TextOut(ARect.Bottom / 6, ARect.Bottom / 6,
                   QStringLiteral("Перетащите сюда заголовок чтобы группировать по столбцу"));
        c->Brush()->SetStyle(bsSolid);
        return;
    }
    for (int i = 0; i < n; ++i) {
        TGridDataGroupLevelLx* l = FDataGrouping->GetActiveGroupLevels(i);
        if (!l->Column()) continue;
        const TRect& r = l->GroupPanelRect();
        DrawGroupPanelLevelBox(r, i);
        if (i + 1 < n) {
            c->Pen()->SetColor(dark);
            c->MoveTo(r.Right - W, r.Bottom);
            c->LineTo(r.Right - W, r.Bottom + gap);
            c->LineTo(r.Right + gap, r.Bottom + gap);
        }
    }
}

void TCustomDBGridLx::DrawGroupPanelLevelBox(const TRect& ARect, int LevelIndex) {
    TGridDataGroupLevelLx* l = FDataGrouping->GetActiveGroupLevels(LevelIndex);
    TColumnLx* col = l->Column();
    TCanvas* c = Canvas();
    c->Brush()->SetColor(GridLineColors()->GetDarkColor());
    c->FrameRect(ARect);
    c->Brush()->SetColor(Color());
    TRect inner(ARect.Left + 1, ARect.Top + 1, ARect.Right - 1, ARect.Bottom - 1);
    const bool down =
        FPressedDataGroupLevelIdx == LevelIndex && DBGridLxState() == dgsGroupPanelTitleDown && FGroupPanelPressOn;
    // Drawn as its column's title: hot while the mouse is inside the box,
    // with the column's filter button when the filter row is in the titles,
    // and the level's order as the title's arrow, which keeps the caption
    // out of its place and goes down with the pressed box.
    TDBGirdDrawTitleStateLx ds;
    ds.Down = down;
    ds.The3DRect = FOptionsLx.Contains(dghFixed3D);
    ds.DrawByThemes = AreThemesActive() && !Flat() && ds.The3DRect;
    ds.Caption = col->Title()->Caption();
    ds.BackColor = col->Title()->Color();
    ds.DrawFilterButton = IsFilterButtonInTitle(col);
    ds.SortMarker = l->SortOrder() == soAscLx ? smDownLx : smUpLx;
    ds.DrawSortIndex = false;
    ds.TakeFont(Font());
    TGridDrawState state{gdFixed};
    if (FDataGrouping->FHotTrackGroupLevelIdx == LevelIndex) state.Include(gdHotTrack);
    DrawTitleCaption(col, inner, state, ds);
}

namespace {
// The boxes are laid out left to right; a right-to-left grid paints the panel
// mirrored, so a box stands on the screen at its mirror image.
TRect GroupBoxOnScreen(const TRect& Box, bool Mirrored, int Width) {
    return Mirrored ? TRect(Width - Box.Right, Box.Top, Width - Box.Left, Box.Bottom) : Box;
}
}  // namespace

int TCustomDBGridLx::GroupPanelLevelAt(int X, int Y) {
    if (!FDataGrouping || !FDataGrouping->GroupPanelVisible()) return -1;
    for (int i = 0; i < FDataGrouping->ActiveGroupLevelsCount(); ++i) {
        // A level without a column has no box.
        if (!FDataGrouping->GetActiveGroupLevels(i)->Column()) continue;
        const TRect r = GroupBoxOnScreen(FDataGrouping->GetActiveGroupLevels(i)->GroupPanelRect(),
                                         UseRightToLeftAlignment(), ClientWidth());
        if (X > r.Left && X < r.Right - 1 && Y > r.Top && Y < r.Bottom - 1) return i;
    }
    return -1;
}

int TCustomDBGridLx::CalcGroupPanelDropPos(int X) {
    int drop = 0, height = 0;
    TPoint at;
    CalcGroupPanelDropPos(X, drop, height, at);
    return drop;
}

// A box goes before the first box whose middle lies past X; the line
// stands in the gap in front of that box, at its height, or behind the
// last box. The boxes are laid out left to right: a right-to-left grid
// shows them, and the line, mirrored.
void TCustomDBGridLx::CalcGroupPanelDropPos(int X, int& DropIndex, int& LineHeight, TPoint& LinePos) {
    TCanvas* c = Canvas();
    c->Font()->Assign(Font());
    const int W = c->TextWidth(QStringLiteral("o"));
    LineHeight = c->TextHeight(QStringLiteral("Wg")) + FInterlinear + 3;
    LinePos = TPoint(W - W / 2, W * 2 / 3);
    DropIndex = 0;
    const bool mirrored = UseRightToLeftAlignment();
    if (mirrored) X = ClientWidth() - 1 - X;
    const int n = FDataGrouping ? FDataGrouping->ActiveGroupLevelsCount() : 0;
    for (int i = 0; i < n; ++i) {
        const TRect& r = FDataGrouping->GetActiveGroupLevels(i)->GroupPanelRect();
        if (r.Left + (r.Right - r.Left) / 2 > X) break;
        if (i + 1 < n) {
            const TRect& next = FDataGrouping->GetActiveGroupLevels(i + 1)->GroupPanelRect();
            LinePos = TPoint(next.Left - W / 2, next.Top);
        } else {
            LinePos = TPoint(r.Right + W / 2, r.Top);
        }
        DropIndex = i + 1;
    }
    if (mirrored) LinePos.X = ClientWidth() - 1 - LinePos.X;
}

void TCustomDBGridLx::BeginGroupPanelTitleMoving(TShiftState Shift, int X, int Y) {
    (void)Shift;
    (void)Y;
    // A title dragged in ends its drag among the titles (its arrow goes
    // with it); the column stays remembered for the drop.
    const int moving = FGroupDataMovingIndex;
    CancelGridState();
    FGroupDataMovingIndex = moving;
    FPressedDataGroupLevelIdx = -1;
    int drop = 0, height = 0;
    TPoint at;
    CalcGroupPanelDropPos(X, drop, height, at);
    GetSharedGridMoveLine()->StartShow(this, at, true, height);
    FDBGridLxState = dgsGroupPanelTitleMoving;
    // A pressed box shows released.
    const TRect panel(0, 0, ClientWidth(), OutBoundaryData()->TopIndent());
    InvalidateRect(&panel, false);
}

bool TCustomDBGridLx::TrackGroupPanelTitleMove(TShiftState Shift, int X, int Y) {
    // The panel reaches down to its lower edge.
    const int panelH = OutBoundaryData()->TopIndent();
    if (Y <= panelH) {
        int drop = 0, height = 0;
        TPoint at;
        CalcGroupPanelDropPos(X, drop, height, at);
        TGridMoveLineLx* line = GetSharedGridMoveLine();
        if (line->Visible())
            line->MoveToFor(this, at);
        else
            line->StartShow(this, at, true, height);
        return true;
    }
    // Below the panel the drag goes on as a column drag: a box's column, or
    // the title that came in.
    GetSharedGridMoveLine()->Hide();
    FDBGridLxState = dgsNormal;
    if (FGroupDataMovingIndex >= 0) return ContinueGroupBoxAsColumnDrag(X, Y);
    if (RowPanelActive()) {
        if (FPressedDataCol < 0 || FPressedDataCol >= FColumns->Count()) return true;
        // The title's cell follows the pointer once more.
        Invalidate();
        DragRowPanelCellFrom(FColumns->GetColumn(FPressedDataCol), Shift, X, Y);
        return true;
    }
    if (FMoveIndex >= FixedCols() && FMoveIndex < ColCount()) {
        TGridLayoutLx l;
        CalcAxisLayout(l);
        StartColumnMoving(FMoveIndex, X, Y, l);
    }
    return true;
}

// ================================================================ the grid: mouse

bool TCustomDBGridLx::GroupingMouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (!FDataGrouping) return false;
    const int panelH = OutBoundaryData()->TopIndent();
    if (FDataGrouping->GroupPanelVisible() && Y < panelH) {
        MouseDownInGroupPanel(Button, Shift, X, Y);
        // The press is the grid's as anywhere else: the program hears it,
        // and a double click as one.
        if (Button == mbLeft && Shift.Contains(ssDouble)) DblClick();
        TCustomControl::MouseDown(Button, Shift, X, Y);
        return true;
    }
    if (!IsGroupingWorks()) return false;
    const TGridCoord cell = MouseCoord(X, Y);
    if (cell.Y < TopDataOffset() || cell.X < FIndicatorOffset) return false;
    TGroupDataTreeNodeLx* node = GroupNodeAtDataRow(cell.Y - TopDataOffset());
    if (!node || node->NodeType() != dntDataGroupLx) return false;
    // Each press of a double click is a press of its own here: the sign
    // opens or closes at each, the text only makes the row current.
    ClickGroupRow(Button, Shift, node, X, Y);
    return true;
}

// The boxes answer the left button: a box's filter button opens its
// column's list, a box that is a button is pressed, any other box is
// dragged from the press on.
void TCustomDBGridLx::MouseDownInGroupPanel(TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (Button != mbLeft) return;
    const int panelH = OutBoundaryData()->TopIndent();
    const int i = GroupPanelLevelAt(X, Y);
    if (i < 0) return;
    TGridDataGroupLevelLx* level = FDataGrouping->GetActiveGroupLevels(i);
    TColumnLx* col = level->Column();
    const TRect box = GroupBoxOnScreen(level->GroupPanelRect(), UseRightToLeftAlignment(), ClientWidth());
    const TRect inner(box.Left + 1, box.Top + 1, box.Right - 1, box.Bottom - 1);
    TRect button;
    if (col && IsFilterButtonInTitle(col) && !ComponentState().Contains(csDesigning) &&
        GetTitleFilterButtonRect(TPoint(X, Y), inner, button)) {
        // The box's filter button: the column's list drops under the box.
        FTrackingStateRect = button;
        if (InTitleFilterListboxVisible()) {
            HideInTitleFilterList(false);
        } else {
            ShowInTitleFilterList(col);
            FInTitleFilterListboxGroupLevel = level;
            if (TPopupListboxLx* list = InTitleFilterListbox()) {
                const TPoint tl = ClientToScreen(TPoint(box.Left, box.Top));
                const TPoint br = ClientToScreen(TPoint(box.Right, box.Bottom));
                TPoint at;
                PlaceDropDownNearRect(TRect(tl.X, tl.Y, br.X, br.Y), list,
                                      UseRightToLeftAlignment() ? daRight : daLeft, at);
                list->SetBounds(at.X, at.Y, list->Width(), list->Height());
            }
        }
        const TRect panel(0, 0, ClientWidth(), panelH);
        InvalidateRect(&panel, false);
        return;
    }
    bool titleButton = col && col->Title()->TitleButton();
    if (col) FireCheckButton(col->Index(), col, titleButton);
    const TRect panel(0, 0, ClientWidth(), panelH);
    if (!titleButton || ComponentState().Contains(csDesigning)) {
        // A box that is no button moves from the press on.
        FGroupDataMovingIndex = i;
        BeginGroupPanelTitleMoving(Shift, X, Y);
        return;
    }
    FPressedDataGroupLevelIdx = i;
    FGroupPanelPressOn = true;
    FGroupDataMovingIndex = -1;
    FPressedCol = -1;
    FPressedDataCol = col->Index();
    FDBGridLxState = dgsGroupPanelTitleDown;
    InvalidateRect(&panel, false);
}

// The expand sign takes the first 18 pixels of the group row after the
// indent of the outer levels: from the left end, or from the right end of
// a right-to-left grid.
bool TCustomDBGridLx::IsOnGroupRowSign(TGroupDataTreeNodeLx* Node, int GridRow, int X) {
    const TRect row = CellRangeRect(FIndicatorOffset, GridRow, TotalColCount() - 1, GridRow);
    const int indent = (Node->Level() - 1) * GroupIndentStep;
    if (UseRightToLeftAlignment()) return X < row.Right - indent && X >= row.Right - indent - GroupIndentStep;
    return X >= row.Left + indent && X < row.Left + indent + GroupIndentStep;
}

void TCustomDBGridLx::ClickGroupRow(TMouseButton Button, TShiftState Shift, TGroupDataTreeNodeLx* Node, int X, int Y) {
    (void)Button;
    if (!Node) return;
    const int gridRow = MouseCoord(X, Y).Y;
    if (!IsOnGroupRowSign(Node, gridRow, X)) {
        // The indent of the outer levels in front of the sign belongs to
        // those levels, not to this row: a press there does nothing.
        const TRect row = CellRangeRect(FIndicatorOffset, gridRow, TotalColCount() - 1, gridRow);
        const int indent = (Node->Level() - 1) * GroupIndentStep;
        const bool inIndent = UseRightToLeftAlignment() ? X >= row.Right - indent : X < row.Left + indent;
        if (!inIndent) MoveBy(gridRow - Row());
        return;
    }
    // The sign opens or closes its group where it stands: the current row
    // stays the current one, or its group's row when it is closed away.
    TGroupDataTreeNodeLx* current = CurrentGroupNode();
    TGridDataGroupLevelLx* level = Node->DataGroup();
    if (Shift.Contains(ssCtrl) && level) {
        // With Ctrl the whole level follows: closed when this group was
        // open, else opened.
        if (Node->Expanded()) level->CollapseNodes();
        else level->ExpandNodes();
    } else {
        Node->SetExpanded(!Node->Expanded());
    }
    if (current) GoToVisibleAncestor(current, true);
}

bool TCustomDBGridLx::GroupingMouseMove(TShiftState Shift, int X, int Y) {
    if (!FDataGrouping || !FDataGrouping->GroupPanelVisible()) return false;
    const int panelH = OutBoundaryData()->TopIndent();
    const bool inPanel = Y >= 0 && Y <= panelH;  // its lower edge included
    if (FRowPanelColMoving && inPanel) {
        // A cell dragged in a record's panel comes into the grouping panel:
        // the drag goes on there (a box dragged out and back is a box drag
        // again, its column hidden again).
        const int col = FPressedDataCol, level = FGroupDataMovingIndex;
        FinishColumnMove(Shift, X, false, Y);
        FPressedDataCol = level >= 0 ? -1 : col;
        FGroupDataMovingIndex = level;
        BeginGroupPanelTitleMoving(Shift, X, Y);
        return true;
    }
    if (FDBGridLxState == dgsGroupPanelTitleDown && FPressedDataGroupLevelIdx >= 0) {
        // The pressed box shows pressed while the pointer stays on it.
        const bool on = GroupPanelLevelAt(X, Y) == FPressedDataGroupLevelIdx;
        if (on != FGroupPanelPressOn) {
            FGroupPanelPressOn = on;
            const TRect panel(0, 0, ClientWidth(), panelH);
            InvalidateRect(&panel, false);
        }
        if (std::abs(X - FDownMousePos.X) <= 3 && std::abs(Y - FDownMousePos.Y) <= 3) return false;
        FGroupDataMovingIndex = FPressedDataGroupLevelIdx;
        BeginGroupPanelTitleMoving(Shift, X, Y);
        return TrackGroupPanelTitleMove(Shift, X, Y);
    }
    // A title dragged among the titles comes into the panel (or a box
    // dragged out comes back): the drag goes on over the panel.
    if (FGridState == gsColMoving && inPanel) {
        BeginGroupPanelTitleMoving(Shift, X, Y);
        return true;
    }
    if (FDBGridLxState == dgsGroupPanelTitleMoving) return TrackGroupPanelTitleMove(Shift, X, Y);
    return false;
}

bool TCustomDBGridLx::GroupingMouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (!FDataGrouping) return false;
    // A box clicked or a drop on the panel: the release then goes on as
    // any release of the grid's (the program hears it).
    if (FDBGridLxState == dgsGroupPanelTitleDown) {
        GroupPanelTitleClick(X, Y);
        return false;
    }
    if (FDBGridLxState == dgsGroupPanelTitleMoving) {
        if (Y > OutBoundaryData()->TopIndent()) {
            // Let go under the panel before a move there was told: the drag
            // goes on from the panel as it would have on that move, and the
            // release ends it as a column drag at this point.
            TrackGroupPanelTitleMove(Shift, X, Y);
            return false;
        }
        EndGroupPanelTitleMoving(Shift, X, true, Y);
        return false;
    }
    // A group row acts on the press: a release on it clicks nothing, and a
    // press begun elsewhere ends there as given up. A title of a record's
    // panel, pressed or dragged, is let go there as anywhere else: the
    // panel's own release ends its press or drops its cell.
    if (FGridState == gsNormal && FDBGridLxState == dgsNormal && !FRowPanelTitleDown && !FRowPanelColMoving &&
        IsGroupingWorks()) {
        const TGridCoord cell = MouseCoord(X, Y);
        TGroupDataTreeNodeLx* node = cell.X >= FIndicatorOffset && cell.Y >= TopDataOffset()
                                         ? GroupNodeAtDataRow(cell.Y - TopDataOffset())
                                         : nullptr;
        if (node && node->NodeType() == dntDataGroupLx) {
            CancelMouseTracking();
            FSelectedCellPressed = false;
            FSwapButtons = false;
            FSelecting = false;
            FPressedCell = TGridCoord(-1, -1);
            return true;
        }
    }
    (void)Button;
    (void)Shift;
    return false;
}

void TCustomDBGridLx::GroupPanelTitleClick(int X, int Y) {
    const int i = FPressedDataGroupLevelIdx;
    FDBGridLxState = dgsNormal;
    FPressedDataGroupLevelIdx = -1;
    FPressedDataCol = -1;
    if (i >= 0 && i == GroupPanelLevelAt(X, Y) && i < FDataGrouping->ActiveGroupLevelsCount()) {
        TGridDataGroupLevelLx* l = FDataGrouping->GetActiveGroupLevels(i);
        if (l->Column()) FireTitleBtnClick(l->Column()->Index(), l->Column());
        l->SetSortOrder(l->SortOrder() == soAscLx ? soDescLx : soAscLx);
        if (TGroupDataTreeNodeLx* cur = CurrentGroupNode()) GoToVisibleAncestor(cur, true);
    }
    Invalidate();
}

void TCustomDBGridLx::EndGroupPanelTitleMoving(TShiftState Shift, int X, bool Drop, int Y) {
    (void)Shift;
    const int panelH = OutBoundaryData()->TopIndent();
    const int moving = FGroupDataMovingIndex;
    // A title dragged in: a title among the titles, or a cell of a record's
    // panel.
    const bool panelCell = RowPanelActive() && moving < 0 && FPressedDataCol >= 0;
    const int movedCol = moving >= 0 ? -1 : panelCell ? FPressedDataCol : GridColToColumnIndex(FMoveIndex);
    if (panelCell) FPressedDataCol = -1;
    GetSharedGridMoveLine()->Hide();
    FDBGridLxState = dgsNormal;
    FGroupDataMovingIndex = -1;
    Invalidate();
    if (!Drop) return;
    int drop = CalcGroupPanelDropPos(X);
    TGridDataGroupLevelsLx* levels = FDataGrouping->GroupLevels();
    if (moving >= 0) {
        if (moving >= FDataGrouping->ActiveGroupLevelsCount()) return;
        TGridDataGroupLevelLx* l = FDataGrouping->GetActiveGroupLevels(moving);
        if (moving < drop) --drop;
        if (drop != moving && drop < FDataGrouping->ActiveGroupLevelsCount())
            l->SetIndex(FDataGrouping->GetActiveGroupLevels(drop)->Index());
        else if (drop != moving)
            l->SetIndex(levels->Count() - 1);
        return;
    }
    if (movedCol < 0 || Y > panelH) return;
    TColumnLx* col = FColumns->GetColumn(movedCol);
    for (int i = 0; i < FDataGrouping->ActiveGroupLevelsCount(); ++i)
        if (FDataGrouping->GetActiveGroupColumns(i) == col) {
            TGridDataGroupLevelLx* l = FDataGrouping->GetActiveGroupLevels(i);
            if (i < drop) --drop;
            if (drop != i && drop < FDataGrouping->ActiveGroupLevelsCount())
                l->SetIndex(FDataGrouping->GetActiveGroupLevels(drop)->Index());
            return;
        }
    levels->BeginUpdate();
    auto* l = static_cast<TGridDataGroupLevelLx*>(levels->Add());
    const int at = drop < FDataGrouping->ActiveGroupLevelsCount() ? FDataGrouping->GetActiveGroupLevels(drop)->Index()
                                                                   : levels->Count() - 1;
    l->SetIndex(at);
    l->SetColumn(col);
    levels->EndUpdate();
    if (FVisibleColumns.Count() > 1) col->SetVisible(false);
}

// The box left the panel downwards: the level stays while the drag goes on
// as a drag of its column among the titles. A grouped column is hidden and
// has no place among them, so it shows while it is dragged; a drag given up
// hides it again.
bool TCustomDBGridLx::ContinueGroupBoxAsColumnDrag(int X, int Y) {
    const int moving = FGroupDataMovingIndex;
    FDBGridLxState = dgsNormal;
    Invalidate();
    if (moving >= FDataGrouping->ActiveGroupLevelsCount()) {
        FGroupDataMovingIndex = -1;
        return true;
    }
    TColumnLx* col = FDataGrouping->GetActiveGroupLevels(moving)->Column();
    if (!col) {
        FGroupDataMovingIndex = -1;
        return true;
    }
    if (!col->Visible()) {
        FGroupDragShownColumnID = col->ID();
        col->SetVisible(true);
    }
    if (RowPanelActive()) {
        // In a record's panel the column's cell follows the pointer, as a
        // title dragged inside the panel does.
        DragRowPanelCellFrom(col, TShiftState(), X, Y);
        return true;
    }
    const int gc = ColumnIndexToGridCol(col->Index());
    if (gc >= FixedCols()) {
        // A column shown only for the drag takes no room while it is
        // dragged: the titles stay where the user sees them, and the drop
        // goes where the pointer is. A column that was shown already keeps
        // its place and width, as any column dragged.
        if (FGroupDragShownColumnID >= 0) {
            TFlagScope inLayout(FInLayout);  // the column keeps its own width
            SetColWidths(gc, gc == FIndicatorOffset ? FExtraFirstColumnWidth : FOptions.Contains(dgColLines) ? -1 : 0);
        }
        TGridLayoutLx l;
        CalcAxisLayout(l);
        StartColumnMoving(gc, X, Y, l);
    }
    if (FGridState != gsColMoving) {
        // No column move here: nothing happened.
        if (FGroupDragShownColumnID >= 0) col->SetVisible(false);
        FGroupDragShownColumnID = -1;
        FGroupDataMovingIndex = -1;
    }
    return true;
}

// In a record's panel the cell of Column is dragged on from the pointer,
// centred on it. The panel is laid out from where its reading starts: from
// the title cell's right end in a right-to-left grid.
void TCustomDBGridLx::DragRowPanelCellFrom(TColumnLx* Column, TShiftState Shift, int X, int Y) {
    FPressedDataCol = Column->Index();
    FMoveIndex = FPressedDataCol;
    FDownMousePos = FMoveMousePos = TPoint(X, Y);
    const TColumnLx::TInRowPanelPlacement& p = Column->FRowPlacement;
    const TRect title = CellBoundsRect(FIndicatorOffset, 0);
    const int along = UseRightToLeftAlignment() ? title.Right - X : X - title.Left;
    const int left = along - p.Width / 2, top = Y - title.Top - p.Height / 2;
    StartColumnMove(Shift, X, TRect(left, top, left + p.Width, top + p.Height), Column->Index(), Y);
    TrackColumnMove(Shift, X, Y);
}

bool TCustomDBGridLx::ConfirmColumnDrop(int& Origin, int& Destination, const TPoint& MousePt) {
    const bool ok = TCustomGridLx::ConfirmColumnDrop(Origin, Destination, MousePt);
    const int moving = FGroupDataMovingIndex;
    const int shownID = FGroupDragShownColumnID;
    FGroupDataMovingIndex = -1;
    FGroupDragShownColumnID = -1;
    if (moving >= 0 && FDataGrouping && moving < FDataGrouping->ActiveGroupLevelsCount()) {
        // A box's column dropped among the columns stands where it was
        // dropped; its level stays, the records stay grouped by it. A drop
        // refused is a drag given up: the grouped column is hidden again.
        TColumnLx* col = FDataGrouping->GetActiveGroupLevels(moving)->Column();
        const int index = col ? col->Index() : -1;
        LockPainting();
        try {
            if (!ok && col && shownID >= 0) col->SetVisible(false);
            UpdateColWidthsFromColumns();  // its room back
        } catch (...) {
            UnlockPainting();
            throw;
        }
        UnlockPainting();
        // The grid columns were laid out anew: the move goes from where the
        // column is now.
        if (ok && index >= 0) Origin = ColumnIndexToGridCol(index);
        Invalidate();
    }
    return ok;
}
