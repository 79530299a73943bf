// The data grid: creation and destruction, the two locks that defer the
// layout, properties and their setters, the data link's reactions, the
// editor queries of the base grid and the write-back of edited text.

#include "grid/DBGridLx.h"
#include "grid/DBGridLxCenter.h"
#include "grid/DBGridLxDetail.h"
#include "grid/DBGridLxEditor.h"
#include "grid/DBGridLxGroups.h"
#include "grid/DBGridLxSumList.h"
#include "grid/DBGridLxSelection.h"
#include "grid/DBGridLxStyle.h"

#include "controls/ToolCtrlsLx.h"
#include "platform/gfx/Gdi.h"
#include "platform/gfx/Graphics.h"
#include "platform/gfx/ImgList.h"
#include "platform/gfx/ThemeColors.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Menus.h"
#include "platform/ui/Messages.h"

#include <algorithm>

// The deferred layout is a message the grid posts to itself.
constexpr UINT WM_DEFERRED_RELAYOUT_LX = WM_USER + 100;

String GridEmptyDataDefaultText;
int GridIncSearchTimeOut = 1500;
TColor GridIncSearchColor = TColor(0x00FFFF);
TColor GridIncSearchFontColor = TColor(0);
bool GridBufferedPaintOff = false;

// ---------------------------------------------------------------- creation

TCustomDBGridLx::TCustomDBGridLx(TComponent* AOwner) : TCustomGridLx(AOwner) {
    // The features below the grid reach a grid only through what it answers.
    DBGridLxFeaturesSiteLx = [](TCustomDBGridLx* g) -> IDBGridLxFeaturesSite* { return g; };
    InitDBGridLx();
    AcquireWorkBitmap();
    FStyle = GridDefaultStyle();
    if (FStyle) FStyle->AddChangeNotification(this);
    FColCellParamsLx = std::make_unique<TColCellParamsLx>();
    FDummiFont = std::make_unique<TFont>();
    FTitleFont = std::make_unique<TFont>();
    FTitleFont->Assign(Font());
    FTitleFont->OnChange = [this](TObject*) { TitleFontChanged(); };
    FFooterFont = std::make_unique<TFont>();
    FFooterFont->Assign(Font());
    FFooterFont->OnChange = [this](TObject*) { FooterFontChanged(); };
    FColumnDefValues = std::make_unique<TColumnDefValuesLx>(this);
    FColumns.reset(TCustomDBGridLx::NewColumns());
    FDataLink = std::make_unique<TGridDataLinkLx>(this);
    FEmptyDataInfo = std::make_unique<TGridEmptyDataInfoLx>(this);
    FHorzScrollBar.reset(TCustomDBGridLx::NewScrollBar(sbHorizontalLx));
    FVertScrollBar.reset(TCustomDBGridLx::NewScrollBar(sbVerticalLx));
    FHeadTree = std::make_unique<THeadTreeNode>(QStringLiteral("Root"), 10, 0);
    // The base grid's own cell drawing is not used: every cell is the data
    // grid's. Cells are read from the data set, not kept by the base grid.
    FDefaultDrawing = false;
    DesignOptionsBoost = TGridOptions{goColSizing};
    VirtualView = true;
    FSaveCellExtents = false;
    FInplaceEditorButtonWidth = GetSystemMetrics(SM_CXVSCROLL);
    ApplyOptionsToBase();
    // Two rows and two columns until the first layout.
    SetRowCount(2);
    SetColCount(2);
    FStdDefaultRowHeight = CalcStdDefaultRowHeight();
    FTitleRowHeight = FStdDefaultRowHeight;
    FInplaceEditorButtonHeight = FStdDefaultRowHeight;
    SetDefaultRowHeight(FStdDefaultRowHeight);
    // The detail panel's container exists from the start, hidden and of no
    // size, so that a form's stream finds it to read into.
    RowDetailData()->SetBounds(0, 0, 0, 0);
    SetBounds(Left(), Top(), 300, 150);
}

TCustomDBGridLx::~TCustomDBGridLx() {
    Destroying();
    if (FCenterSet && FCenter) FCenter->RemoveChangeNotification(this);
    if (FStyle) FStyle->RemoveChangeNotification(this);
    // The link goes first so that no data-set notice reaches a grid that is
    // half gone; the columns next, while the grid still answers them.
    FDataLink.reset();
    FLeafFieldArr.clear();
    FHeadTree.reset();
    FVisibleColumns.Clear();
    FSortMarkedColumns.Clear();
    FColumns.reset();
    ReleaseWorkBitmap();
}

TDBGridColumnsLx* TCustomDBGridLx::NewColumns() {
    return new TDBGridColumnsLx(this, CollectionItemFactory<TDBGridColumnLx>());
}

void TCustomDBGridLx::SetColumns(TDBGridColumnsLx* v) { FColumns->Assign(v); }

// ---------------------------------------------------------------- locks

// A layout block holds the grid's updates and the columns' change reports:
// the columns changed inside it are laid out once, when the outermost block
// ends.
void TCustomDBGridLx::BeginLayout() {
    LockUpdates();
    if (FLayoutLock == 0 && FColumns) FColumns->TCollection::BeginUpdate();
    ++FLayoutLock;
}

void TCustomDBGridLx::EndLayout() {
    if (FLayoutLock == 0) return;
    if (FLayoutLock == 1) {
        try {
            InternalLayout();
        } catch (...) {
            // The counters never stay raised, also when the layout fails.
            if (FColumns) FColumns->TCollection::EndUpdate();
            FLayoutChangedInUpdateLock = false;
            --FLayoutLock;
            UnlockUpdates();
            throw;
        }
        // The columns' held report asks for the layout just made: dropped.
        if (FColumns) FColumns->TCollection::EndUpdate();
        FLayoutChangedInUpdateLock = false;
    }
    --FLayoutLock;
    UnlockUpdates();
    PlaceEditorAfterLayout();
}

// The editor is not placed while the grid lays itself out: the end of the
// outermost layout puts it over its cell again.
void TCustomDBGridLx::PlaceEditorAfterLayout() {
    if (FLayoutLock == 0 && EditorMode() && HandleAllocated() && !ComponentState().Contains(csDestroying))
        SyncInplaceEditor();
}

bool TCustomDBGridLx::TryBeginLayout() {
    if (FUpdateLock > 0 || FLayoutLock > 0) return false;
    BeginLayout();
    return true;
}

void TCustomDBGridLx::EndLayoutWithoutRelayout() {
    if (FLayoutLock == 0) return;
    if (FLayoutLock == 1 && FColumns) {
        // The columns' held report must not relayout here; a request made
        // before the block still counts.
        const bool pending = FLayoutChangedInUpdateLock;
        FColumns->TCollection::EndUpdate();
        FLayoutChangedInUpdateLock = pending;
    }
    --FLayoutLock;
    UnlockUpdates();
    PlaceEditorAfterLayout();
}

// The outermost lock starts with no layout asked for.
void TCustomDBGridLx::LockUpdates() {
    if (FUpdateLock == 0) FLayoutChangedInUpdateLock = false;
    ++FUpdateLock;
}

void TCustomDBGridLx::UnlockUpdates() {
    if (FUpdateLock > 0) --FUpdateLock;
    if (FUpdateLock == 0 && FLayoutChangedInUpdateLock) {
        FLayoutChangedInUpdateLock = false;
        RequestRelayout();
    }
    if (FUpdateLock == 0 && FSizeChanged && FLayoutLock == 0) ApplySizeChange();
}

void TCustomDBGridLx::RequestRelayout() {
    if (ComponentState().Contains(csLoading) || ComponentState().Contains(csDestroying)) return;
    if (TryBeginLayout()) {
        EndLayout();
    } else if (FUpdateLock > 0) {
        FLayoutChangedInUpdateLock = true;
    }
}

// One message waits at a time. A caller that opened a layout block for the
// layout to come hands it over here: the block ends without a layout of its
// own; a block or lock of anyone else is never ended here.
void TCustomDBGridLx::PostDeferredRelayout(bool EndOwnLayout) {
    if (HandleAllocated() && !FDeferredPosted) {
        FDeferredPosted = true;
        PostMessage(this, WM_DEFERRED_RELAYOUT_LX);
    }
    if (EndOwnLayout) EndLayoutWithoutRelayout();
}

void TCustomDBGridLx::WndProc(TMessage& Message) {
    // hints hook
    if (HandleHintMessage(Message)) return;
    // The title filter list never has the focus: the grid's keys are its.
    if (InTitleFilterListboxVisible() &&
        (Message.Msg == WM_KEYDOWN || Message.Msg == WM_CHAR || Message.Msg == WM_SYSKEYDOWN)) {
        InTitleFilterListbox()->Perform(Message.Msg, Message.WParam, Message.LParam);
        return;
    }
    if (Message.Msg == WM_DEFERRED_RELAYOUT_LX) {
        FDeferredPosted = false;
        if (TryBeginLayout())
            EndLayout();
        else
            PostDeferredRelayout();
        return;
    }
    TCustomGridLx::WndProc(Message);
}

// ---------------------------------------------------------------- data source

TDataSource* TCustomDBGridLx::DataSource() const { return FDataLink->DataSource(); }

void TCustomDBGridLx::SetDataSource(TDataSource* v) {
    if (v == DataSource()) return;
    if (TDataSource* old = DataSource()) old->RemoveFreeNotification(this);
    FDataLink->SetDataSource(v);
    if (v) v->FreeNotification(this);
    LinkActiveChanged(FDataLink->Active());
}

TDataSet* TCustomDBGridLx::DataSet() const { return FDataLink->DataSet(); }

void TCustomDBGridLx::Notification(TComponent* AComponent, TOperation Operation) {
    TCustomGridLx::Notification(AComponent, Operation);
    if (Operation != opRemove || !FDataLink) return;
    // drop-down box hook
    if (FColumns) DropDownBoxesSourceRemoved(this, AComponent);
    // A freed image list or menu is taken from every column showing it.
    if (FColumns) {
        bool images = false;
        for (int i = 0; i < FColumns->Count(); ++i) {
            TColumnLx* c = FColumns->GetColumn(i);
            if (c->ImageList() == AComponent) {
                c->FImageList = nullptr;
                images = true;
            }
            if (c->PopupMenu() == AComponent) c->FPopupMenu = nullptr;
        }
        if (images) {
            RequestRelayout();
            Invalidate();
        }
    }
    if (FIndicatorTitle && FIndicatorTitle->FDropdownMenu == AComponent) FIndicatorTitle->FDropdownMenu = nullptr;
    if (AComponent == DataSource()) {
        // A data source freed under the grid leaves an empty grid.
        FDataLink->SetDataSource(nullptr);
        LinkActiveChanged(false);
    } else if (FVertScrollBar && AComponent == FVertScrollBar->ExtScrollBar()) {
        FVertScrollBar->ExtScrollBarFreed();
    } else if (FHorzScrollBar && AComponent == FHorzScrollBar->ExtScrollBar()) {
        FHorzScrollBar->ExtScrollBarFreed();
    } else if (AComponent == FTitleImages) {
        FTitleImages = nullptr;
        RequestRelayout();
    } else if (auto* f = dynamic_cast<TField*>(AComponent)) {
        BeginLayout();
        for (int i = 0; i < FColumns->Count(); ++i)
            if (FColumns->GetColumn(i)->FField == f) FColumns->GetColumn(i)->FField = nullptr;
        // Fields freed one by one under disabled controls: one layout
        // afterwards, not one per field.
        TDataSet* ds = FDataLink->DataSet();
        if (!ds || ds->ControlsDisabled()) {
            PostDeferredRelayout(true);
        } else {
            EndLayout();
        }
    }
}

int TCustomDBGridLx::FieldCount() const { return FDataLink->FieldCount(); }
TField* TCustomDBGridLx::Fields(int Index) const { return FDataLink->GetFields(Index); }

void TCustomDBGridLx::CollectDataSetFields(std::vector<TField*>& List) {
    TDataSet* ds = DataSet();
    if (!ds) return;
    for (int i = 0; i < ds->FieldCount(); ++i) List.push_back(ds->Fields()->Fields(i));
}

TField* TCustomDBGridLx::SelectedField() {
    const int i = SelectedIndex();
    if (i < 0 || i >= FColumns->Count()) return nullptr;
    return FColumns->GetColumn(i)->Field();
}

void TCustomDBGridLx::SetSelectedField(TField* v) {
    if (!v) return;
    // A field shown twice: the last of its columns ends up current.
    for (int i = 0; i < FColumns->Count(); ++i)
        if (FColumns->GetColumn(i)->Field() == v) SelectDataColumn(i, 0, false);
}

int TCustomDBGridLx::SelectedIndex() const { return GridColToColumnIndex(Col()); }

// Written by a program as by the keys: through the column navigation,
// extending no selection.
void TCustomDBGridLx::SetSelectedIndex(int v) { SelectDataColumn(v, 0, false); }

void TCustomDBGridLx::MakeColumnCurrent(int v) {
    if (RowPanelActive()) {
        SetInRowPanelCol(v);
        return;
    }
    const int col = ColumnIndexToGridCol(v);
    if (col >= 0 && col < ColCount()) SetCol(col);
}

int TCustomDBGridLx::ColumnIndexToGridCol(int Index) const {
    if (Index < 0 || Index >= FColumns->Count()) return -1;
    const int k = FVisibleColumns.IndexOf(FColumns->GetColumn(Index));
    if (k < 0) return -1;
    // Every column of a record's panel lives in the one panel cell.
    return RowPanelActive() ? FIndicatorOffset : k + FIndicatorOffset;
}

int TCustomDBGridLx::GridColToColumnIndex(int ACol) const {
    // A record's panel is one grid column; its current cell is the column's.
    if (RowPanelActive())
        return ACol == FIndicatorOffset && FInRowPanelCol >= 0 && FInRowPanelCol < FColumns->Count() ? FInRowPanelCol
                                                                                                     : -1;
    const int k = ACol - FIndicatorOffset;
    if (k < 0 || k >= FVisibleColumns.Count()) return -1;
    return FVisibleColumns[k]->Index();
}

TColumnLx* TCustomDBGridLx::FindFieldColumn(const String& FieldName) {
    for (int i = 0; i < FColumns->Count(); ++i)
        if (CompareStringsIgnoreCase(FColumns->GetColumn(i)->FieldName(), FieldName) == 0)
            return FColumns->GetColumn(i);
    return nullptr;
}

TColumnLx* TCustomDBGridLx::GetFieldColumns(const String& FieldName) {
    TColumnLx* c = FindFieldColumn(FieldName);
    if (!c) InvalidGridOperationLx(QStringLiteral("Имя поля '%1' не найдено").arg(FieldName));
    return c;
}

void TCustomDBGridLx::SetSortMarkedColumns() {
    FSortMarkedColumns.Clear();
    // Entry i is the column of sort index i + 1; a gap in the indexes keeps
    // its entry empty (readers skip empty entries), so the positions stay
    // those of the indexes.
    std::vector<TColumnLx*> byIndex;
    for (int i = 0; i < FColumns->Count(); ++i) {
        TColumnLx* c = FColumns->GetColumn(i);
        const int k = c->Title()->SortIndex();
        if (c->Title()->SortMarker() == smNoneLx || k <= 0) continue;
        if (static_cast<int>(byIndex.size()) < k) byIndex.resize(k, nullptr);
        byIndex[k - 1] = c;
    }
    for (TColumnLx* c : byIndex) FSortMarkedColumns.Add(c);
}

void TCustomDBGridLx::FireSelectionChanged() {
    if (OnSelectionChanged && !ComponentState().Contains(csDestroying)) OnSelectionChanged(this);
}

// ---------------------------------------------------------------- options

void TCustomDBGridLx::ApplyOptionsToBase() {
    TGridOptions o{goFixedVertLine, goFixedHorzLine};
    if (FOptions.Contains(dgColLines)) o.Include(goVertLine);
    if (FOptions.Contains(dgRowLines)) o.Include(goHorzLine);
    if (FOptionsLx.Contains(dghColumnResize)) o.Include(goColSizing);
    if (FOptionsLx.Contains(dghColumnMove)) o.Include(goColMoving);
    if (FOptions.Contains(dgEditing)) o.Include(goEditing);
    if (FOptions.Contains(dgAlwaysShowEditor)) o.Include(goAlwaysShowEditor);
    if (FOptions.Contains(dgRowSelect)) o.Include(goRowSelect);
    if (FOptions.Contains(dgTabs)) o.Include(goTabs);
    if (FOptionsLx.Contains(dghExtendVertLines)) o.Include(goExtendVertLines);
    if (FRowSizingAllowed) o.Include(goRowSizing);
    TCustomGridLx::SetOptions(o);
}

// dgColumnResize stands for both dghColumnResize and dghColumnMove: the
// two sets follow each other whichever of them is written.
void TCustomDBGridLx::SyncColumnSizingOptions(TDBGridOptions& NewOptions, TDBGridLxOptions& NewOptionsLx) {
    const TDBGridLxOptions both{dghColumnResize, dghColumnMove};
    const bool was = FOptions.Contains(dgColumnResize), now = NewOptions.Contains(dgColumnResize);
    if (now && !was) {
        FOptionsLx = FOptionsLx + both;
        NewOptionsLx = NewOptionsLx + both;
    } else if (!now && was) {
        FOptionsLx = FOptionsLx - both;
        NewOptionsLx = NewOptionsLx - both;
    } else {
        const bool newBoth = (NewOptionsLx * both) == both, oldBoth = (FOptionsLx * both) == both;
        if (newBoth && !oldBoth) {
            FOptions.Include(dgColumnResize);
            NewOptions.Include(dgColumnResize);
        } else if (!newBoth && oldBoth) {
            FOptions.Exclude(dgColumnResize);
            NewOptions.Exclude(dgColumnResize);
        }
    }
    // Nothing changes (the options as read from a stream): dgColumnResize
    // brings the two flags along.
    if (NewOptions == FOptions && FOptions.Contains(dgColumnResize) && NewOptionsLx == FOptionsLx) {
        FOptionsLx = FOptionsLx + both;
        NewOptionsLx = NewOptionsLx + both;
    }
}

void TCustomDBGridLx::SetOptions(TDBGridOptions v) {
    if (v == FOptions) return;
    // Whole rows are selected: no cell is edited.
    if (v.Contains(dgRowSelect)) {
        v.Exclude(dgEditing);
        v.Exclude(dgAlwaysShowEditor);
    }
    // Leaving multi-selection empties the selection, the record list too
    // (while the old options still say there is one).
    if (FOptions.Contains(dgMultiSelect) && !v.Contains(dgMultiSelect)) ClearSelection();
    TDBGridLxOptions lx = FOptionsLx;
    if (!ComponentState().Contains(csLoading)) SyncColumnSizingOptions(v, lx);
    const TDBGridOptions old = FOptions;
    FOptions = v;
    if (v.Contains(dgIndicator))
        FIndicatorOptions.Include(gioShowRowIndicatorLx);
    else
        FIndicatorOptions.Exclude(gioShowRowIndicatorLx);
    ApplyOptionsToBase();
    const TDBGridOptions visible{dgEditing,  dgAlwaysShowEditor, dgTitles,    dgIndicator,
                                 dgColLines, dgRowLines,         dgRowSelect, dgAlwaysShowSelection};
    if (((old - v) + (v - old)) * visible != TDBGridOptions()) RequestRelayout();
    if (EditorMode()) ReloadInplaceEditor();
}

void TCustomDBGridLx::SetOptionsLx(TDBGridLxOptions v) {
    if (v == FOptionsLx) return;
    // Leaving multi-column sorting keeps only the first sort key.
    if (FOptionsLx.Contains(dghMultiSortMarking) && !v.Contains(dghMultiSortMarking))
        for (int i = FSortMarkedColumns.Count() - 1; i >= 1; --i)
            if (TColumnLx* c = FSortMarkedColumns[i]) c->Title()->SetSortMarker(smNoneLx);
    TDBGridOptions o = FOptions;
    if (!ComponentState().Contains(csLoading)) SyncColumnSizingOptions(o, v);
    const bool fitRows = FOptionsLx.Contains(dghAutoFitRowHeight) != v.Contains(dghAutoFitRowHeight);
    FOptionsLx = v;
    if (v.Contains(dghShowRecNo))
        FIndicatorOptions.Include(gioShowRecNoLx);
    else
        FIndicatorOptions.Exclude(gioShowRecNoLx);
    ApplyOptionsToBase();
    if (fitRows) UpdateAllDataRowHeights();
    RequestRelayout();
}

void TCustomDBGridLx::SetIndicatorOptions(TDBGridLxIndicatorOptions v) {
    if (v == FIndicatorOptions) return;
    FIndicatorOptions = v;
    // The option sets say the same; their setters are not gone through.
    if (v.Contains(gioShowRowIndicatorLx))
        FOptions.Include(dgIndicator);
    else
        FOptions.Exclude(dgIndicator);
    if (v.Contains(gioShowRecNoLx))
        FOptionsLx.Include(dghShowRecNo);
    else
        FOptionsLx.Exclude(dghShowRecNo);
    RequestRelayout();
}

void TCustomDBGridLx::SetCol(int v) {
    if (v == Col()) return;
    if (v >= FIndicatorOffset && v < FixedCols()) {
        MoveCurrentCell(v, Row(), true, false, false);
        SyncInplaceEditor();
        return;
    }
    TCustomGridLx::SetCol(v);
}

void TCustomDBGridLx::SetEmptyDataInfo(TGridEmptyDataInfoLx* v) { FEmptyDataInfo->Assign(v); }
void TCustomDBGridLx::SetHorzScrollBar(TDBGridLxScrollBar* v) { FHorzScrollBar->Assign(v); }
void TCustomDBGridLx::SetVertScrollBar(TDBGridLxScrollBar* v) { FVertScrollBar->Assign(v); }
void TCustomDBGridLx::SetColumnDefValues(TColumnDefValuesLx* v) { FColumnDefValues->Assign(v); }

void TCustomDBGridLx::SetAllowedSelections(TDBGridLxAllowedSelections v) {
    if (v == FAllowedSelections) return;
    FAllowedSelections = v;
    const TDBGridLxSelectionType t = Selection()->SelectionType();
    if (t != gstNon && !v.Contains(t)) ClearSelection();
}

void TCustomDBGridLx::SetEditButtonsShowOptions(TEditButtonsShowOptionsLx v) {
    FEditButtonsShowOptions = v;
    Invalidate();
}

void TCustomDBGridLx::SetAutoFitColWidths(bool v) {
    if (v == FAutoFitColWidths) return;
    FAutoFitColWidths = v;
    if (ComponentState().Contains(csDesigning)) return;
    FColumns->TCollection::BeginUpdate();
    try {
        for (int i = 0; i < FColumns->Count(); ++i) {
            TColumnLx* c = FColumns->GetColumn(i);
            if (v) {
                // The widths the columns have now set their shares.
                if (!ComponentState().Contains(csLoading)) c->FInitWidth = c->Width();
            } else {
                // Each column gets back the width it had before the fit.
                c->SetWidth(c->FInitWidth);
            }
        }
    } catch (...) {
        FColumns->TCollection::EndUpdate();
        throw;
    }
    FColumns->TCollection::EndUpdate();
    if (v && FixedCols() < ColCount()) SetLeftCol(FixedCols());
    RequestRelayout();
}

void TCustomDBGridLx::SetMinAutoFitWidth(int v) {
    if (v == FMinAutoFitWidth) return;
    FMinAutoFitWidth = std::max(0, v);
    RequestRelayout();
}

void TCustomDBGridLx::SetFrozenCols(int v) {
    if (v < 0 || v == FFrozenCols) return;
    FFrozenCols = v;
    RequestRelayout();
}

void TCustomDBGridLx::SetContraColCountProp(int v) {
    if (v < 0) InvalidGridOperationLx(SContraColNegativeLx);
    if (v == FContraColCountProp) return;
    FContraColCountProp = v;
    RequestRelayout();
}

void TCustomDBGridLx::SetReadOnly(bool v) {
    if (v == FReadOnly) return;
    FReadOnly = v;
    Invalidate();
    // Tab stops follow what may be edited now.
    if (!ComponentState().Contains(csReading)) UpdateColWidthsFromColumns();
}

void TCustomDBGridLx::SetDefaultDrawing(bool v) {
    FDBDefaultDrawing = v;
    Invalidate();
}
void TCustomDBGridLx::SetDrawGraphicData(bool v) {
    FDrawGraphicData = v;
    Invalidate();
}
void TCustomDBGridLx::SetDrawMemoText(bool v) {
    FDrawMemoText = v;
    Invalidate();
}
void TCustomDBGridLx::SetEvenRowColor(TColor v) {
    FEvenRowColor = v;
    FEvenRowColorAssigned = true;
    Invalidate();
}
void TCustomDBGridLx::SetOddRowColor(TColor v) {
    FOddRowColor = v;
    FOddRowColorAssigned = true;
    Invalidate();
}
void TCustomDBGridLx::SetFooterRowCount(int v) {
    if (v < 0 || v == FFooterRowCount) return;
    FFooterRowCount = v;
    UpdateIntMemTable();
    RequestRelayout();
}
void TCustomDBGridLx::SetTitleFont(TFont* v) { FTitleFont->Assign(v); }
void TCustomDBGridLx::SetFooterFont(TFont* v) { FFooterFont->Assign(v); }

void TCustomDBGridLx::FooterFontChanged() {
    if (!FSelfChangingFooterFont && !ComponentState().Contains(csLoading)) SetParentFont(false);
    if (FFooterRowCount > 0) RequestRelayout();
}

void TCustomDBGridLx::SetFooterColor(TColor v) {
    if (!ComponentState().Contains(csLoading)) SetParentColor(false);
    FFooterColor = v;
    if (FFooterRowCount > 0) Invalidate();
}

void TCustomDBGridLx::TitleFontChanged() {
    for (int i = 0; i < FColumns->Count(); ++i) FColumns->GetColumn(i)->Title()->Font();
    // A title font chosen by hand must survive the next change of the form's font.
    if (!FSelfChangingTitleFont && !ComponentState().Contains(csLoading)) SetParentFont(false);
    if (FOptions.Contains(dgTitles)) RequestRelayout();
}
void TCustomDBGridLx::SetTitleHeight(int v) {
    if (v == FTitleHeight) return;
    FTitleHeight = std::max(0, v);
    RequestRelayout();
}
void TCustomDBGridLx::SetTitleLines(int v) {
    if (v == FTitleLines) return;
    FTitleLines = std::max(0, v);
    RequestRelayout();
}
void TCustomDBGridLx::SetTitleImages(TCustomImageList* v) {
    if (v == FTitleImages) return;
    if (FTitleImages) {
        if (FTitleImagesChangeLink) FTitleImages->UnRegisterChanges(FTitleImagesChangeLink.get());
        FTitleImages->RemoveFreeNotification(this);
    }
    FTitleImages = v;
    if (v) {
        if (!FTitleImagesChangeLink) {
            FTitleImagesChangeLink = std::make_unique<TChangeLink>();
            FTitleImagesChangeLink->OnChange = [this](TObject*) {
                if (!ComponentState().Contains(csDestroying)) Invalidate();
            };
        }
        v->RegisterChanges(FTitleImagesChangeLink.get());
        v->FreeNotification(this);
    }
    RequestRelayout();
}
// Written again with the same value it still lays the titles out anew (the
// captions may have changed meanwhile).
void TCustomDBGridLx::SetUseMultiTitle(bool v) {
    FUseMultiTitle = v;
    RequestRelayout();
}
void TCustomDBGridLx::SetVTitleMargin(int v) {
    if (v == FVTitleMargin) return;
    FVTitleMargin = v;
    RequestRelayout();
}
void TCustomDBGridLx::SetRowHeight(int v) {
    if (v == FNewRowHeight) return;
    FNewRowHeight = std::max(0, v);
    RequestRelayout();
    UpdateAllDataRowHeights();
}
void TCustomDBGridLx::SetRowLines(int v) {
    if (v == FRowLines) return;
    FRowLines = std::max(0, v);
    RequestRelayout();
    UpdateAllDataRowHeights();
}

void TCustomDBGridLx::SetCanvasMirrored(bool Mirrored) {
    SetCanvasRightToLeftMapping(Canvas(), Mirrored, ClientWidth(), ClientHeight());
}

void TCustomDBGridLx::CMFontChanged(TMessage& Message) {
    TCustomGridLx::CMFontChanged(Message);
    FStdDefaultRowHeight = CalcStdDefaultRowHeight();
    // Everything that follows the grid's font is refreshed first; the grid
    // is laid out once, at the end.
    BeginLayout();
    try {
        for (int i = 0; i < FColumns->Count(); ++i) FColumns->GetColumn(i)->RefreshDefaultFont();
        if (FDataGrouping) FDataGrouping->RefreshDefaultFont();
        FEmptyDataInfo->RefreshDefaultFont();
    } catch (...) {
        EndLayout();
        throw;
    }
    EndLayout();
}

// ---------------------------------------------------------------- data link reactions

void TCustomDBGridLx::LinkActiveChanged(bool Value) {
    // Closed data has no current record for a detail panel to stand under.
    if (!Value && FRowDetailPanel && FRowDetailPanel->Visible()) FRowDetailPanel->SetVisible(false);
    UpdateIntMemTable();  // grouping hook: the group tree follows the data
    if (!Value && !ComponentState().Contains(csDestroying)) LeaveEditorMode();
    // Selection hook: opening or closing the data empties the selection.
    if (!ComponentState().Contains(csDestroying)) Selection()->LinkActive(Value);
    SumListFollowDataSet();
    if (FIntMemTable) {
        // Grouped rows come in the order of the sort markers: the table
        // opened is sorted as they say before its tree is built.
        if (IsGroupingWorks()) FireSortMarkingChanged();
        MemTableDataEvent(-1, 4, -1);
        if (HandleAllocated()) UpdateRowCountAndHeights();
    }
    if (ComponentState().Contains(csDestroying)) return;
    FColumns->ActiveChanged();
    RequestRelayout();
    if (Value && IsAlwaysShowEditorActive()) EnterEditorMode();
    UpdateVertScrollBarInfo();
    Invalidate();
}

void TCustomDBGridLx::LinkDataSetChanged() {
    // A recalculation of the footers below reads the data set again: its
    // notices are the ones that recalculation causes.
    if (!HandleAllocated() || FSumListRecalcing) return;
    FollowInsertingRecord();  // grouping hook
    // The panel belongs to the record it opened under.
    if (FRowDetailPanel && FRowDetailPanel->Visible() && FDataLink->Active() && DataSet() &&
        DataSet()->CompareBookmarks(DataSet()->Bookmark(), FDataLink->FLastBookmark) != 0)
        FRowDetailPanel->SetVisible(false);
    // While the grid is designed the sum list does not hook the data set's
    // events: the footers follow the changed data here.
    if (ComponentState().Contains(csDesigning) && FSumList && FSumList->Active()) {
        TFlagScope recalcing(FSumListRecalcing);
        FSumList->RecalcAll();
    }
    const int w = CalcIndicatorColWidth();
    if (w == FRecNoTextWidth) {
        UpdateRowCountAndHeights();
    } else {
        FRecNoTextWidth = w;
        FSizeChanged = true;
        RequestRelayout();
    }
    const bool barWas = ScrollBarVisible(SB_VERT);
    UpdateVertScrollBarInfo();
    if (barWas != ScrollBarVisible(SB_VERT) && FAutoFitColWidths && !ComponentState().Contains(csDesigning))
        PostDeferredRelayout();
    SyncCurrentRowWithDataSet();
    // Records deleted or changed under the selection leave it: a bookmark
    // of a deleted record must not be acted on later.
    if (SelectedRows()->Count() > 0) SelectedRows()->Refresh();
    ReloadInplaceEditor();
    UpdateRowDetailPanelPlacement();
    Invalidate();
}

void TCustomDBGridLx::LinkEditingChanged() {
    if (!HandleAllocated()) return;
    FollowInsertingRecord(false);  // grouping hook
    if (FDataLink->Active() && FDataLink->DataSet()) InvalidateRowAt(Row());
    if (!FDataLink->Editing()) ReloadInplaceEditor();
}

void TCustomDBGridLx::LinkRecordChanged(TField* Field) {
    if (!HandleAllocated()) return;
    if (Field) {
        for (int i = 0; i < FColumns->Count(); ++i)
            if (FColumns->GetColumn(i)->FField == Field) InvalidateGridRow(this, Row());
    } else {
        Invalidate();
    }
    TField* sel = SelectedField();
    if ((!Field || Field == sel) && sel && InplaceEditor() && InplaceEditor()->Visible()) {
        TColumnLx* c = FColumns->GetColumn(SelectedIndex());
        const String text = c->GetColumnType() == ctKeyPickList ? c->DisplayText() : sel->Text();
        if (text != FEditText) {
            ReloadInplaceEditor();
            InplaceEditor()->Deselect();
        }
    }
}

// The program asks for a field: its column becomes the current one, and
// when the grid can take the focus the field is handled here and its cell
// opens for editing.
void TCustomDBGridLx::LinkFocusControl(TField** Field) {
    if (!Field || !*Field) return;
    SetSelectedField(*Field);
    if (SelectedField() == *Field && TryTakeFocus()) {
        *Field = nullptr;
        SetEditorMode(true);
    }
}

// ---------------------------------------------------------------- editing

bool TCustomDBGridLx::CanModifyData() const {
    TDataSet* ds = DataSet();
    if (!FDataLink->Active() || !ds) return false;
    const bool inserting = ds->State() == dsInsert;
    if (!FAllowedOperations.Contains(alopUpdateLx) && !inserting) return false;
    if (ds->IsEmpty() && !inserting &&
        !(FAllowedOperations.Contains(alopInsertLx) || FAllowedOperations.Contains(alopAppendLx)))
        return false;
    return true;
}

bool TCustomDBGridLx::IsColumnEditable(int Index) {
    return Index >= 0 && Index < FColumns->Count() && FColumns->GetColumn(Index)->CanModify(false) &&
           FOptions.Contains(dgEditing);
}

bool TCustomDBGridLx::IsFieldModifiable(TField* Field) {
    if (!Field) return false;
    if (Field->FieldKind() != fkLookup) return Field->CanModify();
    if (Field->KeyFields().isEmpty() || !Field->DataSet()) return false;
    const std::vector<TField*> keys = Field->DataSet()->GetFieldList(Field->KeyFields());
    return !keys.empty() && AllFieldsCanModify(keys);
}

bool TCustomDBGridLx::IsDataEditable() const { return !FReadOnly && FDataLink->Active() && !FDataLink->ReadOnly(); }

bool TCustomDBGridLx::CanEditCurrentCell() {
    const int i = SelectedIndex();
    if (i < 0) return false;
    TColumnLx* c = FColumns->GetColumn(i);
    return c->CanModify(true) && c->CurrentCellTextEditing();
}

// The editor shows over a cell whose column lets its text be edited; never
// over a selection the next move would clear, during incremental search or
// on a group row: the grid then leaves editor mode, so a later key does not
// bring it back there. While the grid lays itself out the editor waits: the
// outermost layout places it again.
bool TCustomDBGridLx::IsEditorShowAllowed() {
    if (FLayoutLock > 0) return false;
    if (!TCustomGridLx::IsEditorShowAllowed()) return false;
    const int i = SelectedIndex();
    bool allowed = i >= 0 && i < FColumns->Count() && FColumns->GetColumn(i)->CurrentCellTextEditing();
    const TDBGridLxSelectionType held = FSelection ? FSelection->SelectionType() : gstNon;
    allowed = allowed &&
              !(held != gstNon && FOptionsLx.Contains(dghClearSelection) && FAllowedSelections.Contains(gstRectangle)) &&
              !FInplaceSearching && !IsGroupRowAt(Row());
    if (!allowed) LeaveEditorMode();
    return allowed;
}

// The editor's read-only state set by the program (the column's cell
// parameters) overrides what the column alone would allow.
bool TCustomDBGridLx::TryEditCurrentField() {
    bool answer = false;
    auto* e = dynamic_cast<TDBGridInplaceEdit*>(InplaceEditor());
    if (e && e->FReadOnlyStored) {
        if (e->ReadOnly()) return false;
        // A data set that cannot change is never put into edit mode.
        TDataSet* ds = DataSet();
        if (FDataLink->Active() && ds && ds->CanModify()) {
            FDataLink->Edit();
            answer = FDataLink->Editing();
            if (answer) FDataLink->Modified_();
        }
    }
    return CanEditCurrentCell() || answer;
}

// Typing changes nothing in a check-box column or while the grid searches.
bool TCustomDBGridLx::IsEditModifyAllowed() {
    const int i = SelectedIndex();
    if (i < 0 || i >= FColumns->Count() || FInplaceSearching) return false;
    if (FColumns->GetColumn(i)->GetColumnType() == ctCheckboxes) return false;
    return TryEditCurrentField();
}

bool TCustomDBGridLx::IsEditCharAccepted(WideChar Key) {
    const int i = SelectedIndex();
    auto* e = dynamic_cast<TDBGridInplaceEdit*>(InplaceEditor());
    const bool stored = e && e->FReadOnlyStored;
    if (i < 0 || i >= FColumns->Count()) return stored && !e->ReadOnly();
    TColumnLx* c = FColumns->GetColumn(i);
    TField* f = c->Field();
    // Without a field nothing typed could be kept (the cell is not
    // modifiable), unless the program opened the editor to typing.
    if (!FDataLink->Active() || !f) return stored && !e->ReadOnly();
    const bool provisional = stored ? !e->ReadOnly() : true;
    // A key list is typed as its pick texts, whatever the key field takes.
    if (c->KeyList()->Count() > 0) return provisional;
    return provisional && f->IsValidChar(Key);
}

// A text field limits what is typed to its size; a key list is typed
// against its pick texts, which the field does not hold.
int TCustomDBGridLx::GetEditorMaxLength() {
    const int i = SelectedIndex();
    if (i < 0 || i >= FColumns->Count()) return 0;
    TColumnLx* c = FColumns->GetColumn(i);
    TField* f = c->Field();
    if (!f || c->KeyList()->Count() > 0) return 0;
    switch (f->DataType()) {
        case ftString: case ftWideString: case ftFixedChar: case ftFixedWideChar: case ftGuid:
            return f->Size();
        default:
            return 0;
    }
}

String TCustomDBGridLx::GetCellEditText(int ACol, int ARow) {
    const int i = GridColToColumnIndex(ACol);
    FEditText = i < 0 ? String() : FColumns->GetColumn(i)->ColumnEditText();
    FEditTextCol = ACol;  // write-back guard
    FEditTextPanelCol = RowPanelActive() ? i : -1;
    return FEditText;
}

String TCustomDBGridLx::GetCellEditMask(int ACol, int ARow) {
    const int i = GridColToColumnIndex(ACol);
    return i < 0 ? String() : FColumns->GetColumn(i)->ColumnEditMask();
}

void TCustomDBGridLx::AcceptCellEditText(int ACol, int ARow, const String& Value) {
    FEditText = Value;
    FEditTextCol = ACol;  // write-back guard
    FEditTextPanelCol = -1;
}

// In a row panel the editor's text belongs to the cell it was typed in,
// which need not be the panel's current cell any more.
void TCustomDBGridLx::StoreEditorText() {
    if (RowPanelActive() && FEditorPanelCol >= 0 && FEditorPanelRow >= 0 && InplaceEditor() &&
        (FInplaceCol != -1 || FInplaceRow != -1)) {
        AcceptCellEditText(FIndicatorOffset, FEditorPanelRow, InplaceEditor()->Text());
        FEditTextPanelCol = FEditorPanelCol < FColumns->Count() ? FEditorPanelCol : -1;
        return;
    }
    TCustomGridLx::StoreEditorText();
}

// Leaving the editor writes what was typed into the field; the record
// itself is posted when the user leaves it.
void TCustomDBGridLx::LeaveEditorMode() {
    TCustomGridLx::LeaveEditorMode();
    TDataSet* ds = DataSet();
    if (FDataLink && FDataLink->Active() && FDataLink->Modified() && ds &&
        (ds->State() == dsEdit || ds->State() == dsInsert))
        FDataLink->UpdateRecord();
    if (RowPanelActive()) {
        if (FEditorPanelRow >= 0 && FEditorPanelRow < RowCount()) InvalidateGridRow(this, FEditorPanelRow);
        FEditorPanelCol = -1;
        FEditorPanelRow = -1;
    }
}

void TCustomDBGridLx::RestoreCellEditorState() {
    if (FOptions.Contains(dgAlwaysShowEditor) && !FFilterEditMode)
        EnterEditorMode();
    else
        LeaveEditorMode();
}

void TCustomDBGridLx::EnterEditorMode() {
    if (FFilterEditMode) {
        StopFilterEdit();
        // A refused filter text keeps the filter editor, and the cell editor away.
        if (FFilterEditMode) return;
    }
    TCustomGridLx::EnterEditorMode();
}

void TCustomDBGridLx::ReloadInplaceEditor() {
    if (InplaceEditor() && EditorMode()) ResetInplaceEditor();
    if (FFilterEditMode) UpdateFilterEdit();
}

void TCustomDBGridLx::UpdateData() {
    // write-back guard: the text belongs to the cell it was typed in, which
    // is no longer the current one when the editor leaves for another column
    const int i = RowPanelActive() && FEditTextPanelCol >= 0 ? FEditTextPanelCol
                  : FEditTextCol >= 0                         ? GridColToColumnIndex(FEditTextCol)
                                                              : SelectedIndex();
    if (i < 0) return;
    TColumnLx* c = FColumns->GetColumn(i);
    TField* f = c->Field();
    const String text = FEditText;
    if (!f) {
        c->UpdateDataValues(text, Variant(text), true);
        return;
    }
    switch (c->GetColumnType()) {
        case ctPickList: {
            if (c->OnNotInList && FindListItemByText(c->PickList(), text) < 0) {
                bool accept = false;
                c->OnNotInList(c, text, accept);
            }
            c->UpdateDataValues(text, Variant(text), true);
            return;
        }
        case ctKeyPickList: {
            TStrings* pick = c->PickList();
            TStrings* keys = c->KeyList();
            int k = pick->IndexOf(text);
            // A text without its key, or not in the list at all, writes
            // Null: never a key left from another record.
            FEditKeyValue = Variant::Null();
            if (k >= 0 && k < keys->Count()) {
                FEditKeyValue = Variant(keys->Get(k));
            } else if (k < 0 && !text.isEmpty() && c->OnNotInList) {
                bool accept = false;
                c->OnNotInList(c, text, accept);
                if (accept) {
                    k = pick->IndexOf(text);
                    if (k >= 0 && k < keys->Count()) FEditKeyValue = Variant(keys->Get(k));
                }
            }
            c->UpdateDataValues(text, FEditKeyValue, false);
            return;
        }
        case ctLookupField:
            // A Null key is written too: the special row or a deleted text
            // clears the key fields.
            if (!f->KeyFields().isEmpty()) {
                // A text the lookup data lacks is offered to the column; when
                // it is let in and can then be found, its key is written.
                if (FEditKeyValue.IsNull() && !text.isEmpty() && c->OnNotInList) {
                    TDataSet* lookup = c->DropDownListDataSet();
                    const TLocateOptions nocase{loCaseInsensitive};
                    if (lookup && !lookup->Locate(f->LookupResultField(), Variant(text), nocase)) {
                        bool accept = false;
                        c->OnNotInList(c, text, accept);
                        if (accept && lookup->Locate(f->LookupResultField(), Variant(text), nocase))
                            FEditKeyValue = lookup->FieldValues(f->LookupKeyFields());
                    }
                }
                const std::vector<TField*> keys = f->DataSet()->GetFieldList(f->KeyFields());
                if (AllFieldsCanModify(keys)) {
                    FDataLink->Edit();
                    c->UpdateDataValues(text, FEditKeyValue, false);
                }
            }
            return;
        default:
            c->UpdateDataValues(text, Variant(text), true);
            return;
    }
}

// ---------------------------------------------------------------- empty-data notice

TGridEmptyDataInfoLx::TGridEmptyDataInfoLx(TCustomDBGridLx* AGrid)
    : FGrid(AGrid), FFont(std::make_unique<TFont>()) {
    // Without a grid the notice keeps a font of its own.
    if (AGrid) FFont->Assign(AGrid->Font());
    FFont->SetColor(clGray);
    FFont->OnChange = [this](TObject*) {
        FParentFont = false;
        if (FGrid) FGrid->Invalidate();
    };
}

TGridEmptyDataInfoLx::~TGridEmptyDataInfoLx() = default;

String TGridEmptyDataInfoLx::ShownText() const {
    if (!FText.isEmpty()) return FText;
    return GridEmptyDataDefaultText.isEmpty() ? QStringLiteral("Нет данных") : GridEmptyDataDefaultText;
}

void TGridEmptyDataInfoLx::SetText(const String& v) {
    if (v == FText) return;
    FText = v;
    if (FGrid) FGrid->Invalidate();
}

void TGridEmptyDataInfoLx::SetActive(bool v) {
    if (v == FActive) return;
    FActive = v;
    if (FGrid) FGrid->Invalidate();
}
void TGridEmptyDataInfoLx::SetParentFont(bool v) {
    if (v == FParentFont) return;
    FParentFont = v;
    RefreshDefaultFont();
    if (FGrid) FGrid->Invalidate();
}
void TGridEmptyDataInfoLx::RefreshDefaultFont() {
    if (!FParentFont || !FGrid) return;
    TNotifyEvent saved = std::move(FFont->OnChange);
    FFont->OnChange = nullptr;
    try {
        FFont->SetSize(FGrid->Font()->Size());
        FFont->SetName(FGrid->Font()->Name());
        FFont->SetCharset(FGrid->Font()->Charset());
    } catch (...) {
        FFont->OnChange = std::move(saved);
        throw;
    }
    FFont->OnChange = std::move(saved);
}

bool TGridEmptyDataInfoLx::Showing() const {
    if (!FActive || ShownText().isEmpty() || !FGrid) return false;
    TDataSet* ds = FGrid->DataSet();
    return ds && ds->Active() && ds->IsEmpty();
}

void TGridEmptyDataInfoLx::SetFont(TFont* v) { FFont->Assign(v); }

void TGridEmptyDataInfoLx::Assign(TPersistent* Source) {
    if (auto* s = dynamic_cast<TGridEmptyDataInfoLx*>(Source)) {
        SetActive(s->FActive);
        SetText(s->FText);
        SetParentFont(s->FParentFont);
        if (!s->FParentFont) FFont->Assign(s->FFont.get());
        return;
    }
    TPersistent::Assign(Source);
}

// ---------------------------------------------------------------- scroll bar settings

TDBGridLxScrollBar::TDBGridLxScrollBar(TCustomDBGridLx* AGrid, TScrollBarKindLx AKind)
    : FDBGridLx(AGrid), FKind(AKind) {}

void TDBGridLxScrollBar::Assign(TPersistent* Source) {
    if (auto* s = dynamic_cast<TDBGridLxScrollBar*>(Source)) {
        SetVisible(s->Visible());
        FTracking = s->FTracking;
        SetExtScrollBar(s->FExtScrollBar);
        return;
    }
    TPersistent::Assign(Source);
}

void TDBGridLxScrollBar::SetVisible(bool v) {
    SetVisibleMode(v ? sbAutoShowLx : sbNeverShowLx);
    UpdateExtScrollBar();
}

void TDBGridLxScrollBar::SetVisibleMode(TScrollBarVisibleModeLx v) {
    if (v == FVisibleMode) return;
    FVisibleMode = v;
    if (FKind == sbVerticalLx) FDBGridLx->UpdateVertScrollBarInfo();
    FDBGridLx->RequestRelayout();
}

void TDBGridLxScrollBar::SetSmoothStep(bool v) {
    if (v == FSmoothStep) return;
    FSmoothStep = v;
    SmoothStepChanged();
}

bool TDBGridLxScrollBar::IsScrollBarShowing() {
    if (FVisibleMode == sbAlwaysShowLx) return true;
    if (FVisibleMode == sbNeverShowLx) return false;
    TScrollInfo si;
    si.fMask = SIF_ALL;
    GetScrollInfo(si);
    // A page that is as large as the range still leaves something to scroll
    // when the range holds more than one page of lines.
    return si.nMin < si.nMax && int(si.nPage) <= si.nMax - si.nMin;
}

THorzDBGridLxScrollBar::THorzDBGridLxScrollBar(TCustomDBGridLx* AGrid) : TDBGridLxScrollBar(AGrid, sbHorizontalLx) {
    FSmoothStep = true;
}

void THorzDBGridLxScrollBar::SmoothStepChanged() { FDBGridLx->RequestRelayout(); }

void TVertDBGridLxScrollBar::SmoothStepChanged() {
    if (FDBGridLx->HandleAllocated()) FDBGridLx->RequestRelayout();
}

TDBGridLxScrollBar* TCustomDBGridLx::NewScrollBar(TScrollBarKindLx Kind) {
    if (Kind == sbVerticalLx) return new TVertDBGridLxScrollBar(this);
    return new THorzDBGridLxScrollBar(this);
}

bool TCustomDBGridLx::IsHorzPixelScroll() {
    return (FHorzScrollBar && FHorzScrollBar->SmoothStep()) || RowPanelActive();
}

bool TCustomDBGridLx::IsVertPixelScroll() {
    return FVertScrollBar ? FVertScrollBar->SmoothStep() : TCustomGridLx::IsVertPixelScroll();
}

// ---------------------------------------------------------------- line colours

TGridLineColorsLx* TCustomDBGridLx::NewGridLineColors() { return new TDBGridhLineColorsLx(this); }

// Lines left at their default follow the look of the cells: themed raised
// titles get the light lines and the edge colour of the theme's headers.
// (Custom styles of another platform never apply here.)
TColor TDBGridhLineColorsLx::GetBrightColor() {
    if (FBrightColor != clDefault) return TGridLineColorsLx::GetBrightColor();
    auto* g = static_cast<TCustomDBGridLx*>(FGrid);
    if (g->IsThemedFixed3D() && AreThemesActive()) return TColor(0xF0F0F0);
    return TGridLineColorsLx::GetBrightColor();
}

TColor TDBGridhLineColorsLx::GetDarkColor() {
    if (FDarkColor != clDefault) return TGridLineColorsLx::GetDarkColor();
    auto* g = static_cast<TCustomDBGridLx*>(FGrid);
    if (g->IsThemedFixed3D() && AreThemesActive()) {
        TColor edge = clNone;
        if (GetThemeColor(ThemeServices()->GetElementDetails(thHeaderItemNormal), TMT_EDGEFILLCOLOR, edge))
            return edge;
    }
    if (g->Flat()) return TColor(0x808080);
    if (g->IsThemedFixed3D()) return TColor(0xB8C7CB);
    if (AreThemesActive()) return cl3DDkShadow;
    return TColor(0);
}
