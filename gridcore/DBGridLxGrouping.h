#pragma once
// Data grouping: group levels bound to grid columns, the grouping settings,
// and the group tree built over a data set that can be read in place record
// by record (the memory-table interface), with its flat list of the rows a
// grid shows: group rows and record rows in display order.

#include "gridcore/MemTreeLx.h"
#include "platform/core/Classes.h"
#include "platform/core/Variant.h"
#include "platform/db/MemDataSet.h"
#include "platform/gfx/Colors.h"

#include <memory>
#include <vector>

class TFont;
class TColumnLx;
class TGridDataGroupsLx;
class TGridDataGroupLevelLx;

// ---------------------------------------------------------------- memory-table interface

// What a changed record did: 0 inserted, 1 changed, 2 deleted, 3 moved, 4 the
// whole data changed (RecNum -1).
enum TMemTableChangeKindLx { mtcInsertedLx, mtcChangedLx, mtcDeletedLx, mtcMovedLx, mtcAllDataLx };

class IMemTableChangeReceiverLx {
public:
    virtual ~IMemTableChangeReceiverLx() = default;
    virtual void MemTableDataEvent(int RecNum, TMemTableChangeKindLx Kind, int OldRecNum) = 0;
    // A record being inserted takes its first values now (before the
    // program's own new-record handler; they do not count as changes).
    virtual void MemTableNewRecord() {}
};

// A data set whose records can be read by their view number (0-based place
// in the current order) without moving it.
class IMemTableLx {
public:
    virtual ~IMemTableLx() = default;
    // The view number that field reads see.
    virtual int CurrentViewRecNo() const = 0;
    // The view number of the data set's current record, whatever is read
    // in place; -1 when none.
    virtual int ActiveViewRecNo() const { return CurrentViewRecNo(); }
    virtual int ViewRecordCount() const = 0;
    // Field reads see record ViewRecNo until the matching leave; nests.
    virtual void InstantReadEnter(int ViewRecNo) = 0;
    virtual void InstantReadLeave() = 0;
    // Field reads see the current record, also one being inserted, until
    // the matching leave.
    virtual void InstantReadEnterCurrent() {}
    // The view number a record being inserted will take; -1 when none.
    virtual int InsertingViewRecNo() const { return -1; }
    // Row-by-row notifications are not to be followed now.
    virtual bool RowProcessingSuspended() const { return false; }
    virtual void RegisterChangeReceiver(IMemTableChangeReceiverLx* Receiver) = 0;
    virtual void UnregisterChangeReceiver(IMemTableChangeReceiverLx* Receiver) = 0;

    // --- the records as a tree (readable record: CurrentViewRecNo)
    virtual bool TreeModeActive() const { return false; }
    // The readable record's depth (0 for a root), -1 outside tree mode.
    virtual int NodeLevel() const { return -1; }
    // The deepest level a record may take when placed right after the
    // readable one.
    virtual int NodeLevelAfter() const { return -1; }
    virtual int MaxNodeLevel() const { return -1; }
    virtual bool NodeHasChildren() const { return false; }
    virtual bool NodeExpanded() const { return false; }
    // Does the readable record's ancestor at Level (or the record itself
    // at its own level) have a sibling after it?
    virtual bool NodeHasNextSibling(int Level) const { return false; }
    // Opens or closes the node of view record ViewRecNo; answers the view
    // record to stand on afterwards (the node itself when the current
    // record went into it), -1 when nothing changed.
    virtual int ToggleNodeExpanded(int ViewRecNo) { return -1; }
    virtual void SavePosition() {}
    virtual void RestorePosition() {}
    // Asks for Count more records from the source; answers how many came.
    virtual int FetchMoreRecords(int Count) { return 0; }
    // Moves the records of the list (bookmarks) after view record ToRecNo
    // at tree level TreeLevel; with CheckOnly only answers whether it can.
    virtual bool MoveRecords(const std::vector<TBookmark>& Bookmarks, int ToRecNo, int TreeLevel, bool CheckOnly) {
        return false;
    }
};

// The memory-table interface of a data set, nullptr when it has none.
IMemTableLx* MemTableOf(TDataSet* DataSet);

// A data set in memory that offers the memory-table interface: its posted,
// deleted and re-ordered records are reported to the registered receivers.
class TMemTableLx : public TMemDataSet, public IMemTableLx {
public:
    explicit TMemTableLx(TComponent* AOwner);
    ~TMemTableLx() override;

    int CurrentViewRecNo() const override { return InstantReadPos(); }
    int ActiveViewRecNo() const override {
        return Active() && ActiveRow() >= 0 ? ViewPos(ActiveRow()) : -1;
    }
    int ViewRecordCount() const override { return Active() ? ViewCount() : 0; }
    void InstantReadEnter(int ViewRecNo) override { BeginInstantRead(ViewRecNo); }
    void InstantReadLeave() override { EndInstantRead(); }
    void InstantReadEnterCurrent() override { BeginInstantReadActive(); }
    int InsertingViewRecNo() const override { return NewRecordViewPos(); }
    void RegisterChangeReceiver(IMemTableChangeReceiverLx* Receiver) override;
    void UnregisterChangeReceiver(IMemTableChangeReceiverLx* Receiver) override;

    // Tree mode: a record hangs under the record whose key field holds the
    // value of its parent field; records without such a parent are roots.
    // Nodes start closed; only the records of open nodes are shown, each
    // after its parent, siblings in the table's order.
    bool TreeViewActive() const { return FTreeActive; }
    void SetTreeViewActive(bool v);
    const String& TreeKeyFieldName() const { return FTreeKeyField; }
    void SetTreeKeyFieldName(const String& v);
    const String& TreeParentFieldName() const { return FTreeParentField; }
    void SetTreeParentFieldName(const String& v);
    // Opens or closes a node (view record ViewRecNo).
    void SetNodeExpanded(int ViewRecNo, bool Expanded);

    bool TreeModeActive() const override { return FTreeActive && Active(); }
    int NodeLevel() const override;
    int NodeLevelAfter() const override;
    int MaxNodeLevel() const override;
    bool NodeHasChildren() const override;
    bool NodeExpanded() const override;
    bool NodeHasNextSibling(int Level) const override;
    int ToggleNodeExpanded(int ViewRecNo) override;
    void SavePosition() override;
    void RestorePosition() override;
    bool MoveRecords(const std::vector<TBookmark>& Bookmarks, int ToRecNo, int TreeLevel, bool CheckOnly) override;

protected:
    void InternalOpen() override;
    void InternalClose() override;
    void InternalRefilter() override;
    void BeforeWrite(TWriteKind Kind, TRowId Row, std::vector<Variant>& Values) override;
    void AfterWrite(TWriteKind Kind, TRowId Row, const std::vector<Variant>& OldValues) override;
    void InitNewRecord() override;
    void ArrangeView(std::vector<TRowId>& Rows) override;

private:
    void Notify(int RecNum, TMemTableChangeKindLx Kind, int OldRecNum);
    // The stored row of the readable record, -1 when none.
    TRowId ReadableRow() const;
    struct TTreeNode {
        TRowId Parent = -1;
        int Level = 0;
        bool HasChildren = false;
        bool LastChild = true;
    };
    const TTreeNode* NodeOf(TRowId Row) const;
    std::vector<IMemTableChangeReceiverLx*> FReceivers;
    int FDeletingViewPos = -1;
    int FUpdatingViewPos = -1;
    bool FTreeActive = false;
    String FTreeKeyField, FTreeParentField;
    std::vector<TTreeNode> FTree;          // by stored row
    std::vector<std::uint8_t> FExpanded;   // by stored row
    int FMaxLevel = -1;
    std::vector<TRowId> FSavedPositions;
};

// ---------------------------------------------------------------- tree nodes

enum TGroupDataTreeNodeTypeLx { dntDataSetRecordLx, dntDataGroupLx };
enum TSortOrderLx { soAscLx, soDescLx };

class TGroupDataTreeNodeLx : public TBaseTreeNodeLx {
public:
    TGridDataGroupLevelLx* DataGroup() const { return FDataGroup; }
    int DataSetRecordViewNo() const { return FDataSetRecordViewNo; }
    // Record node: every active level's key, then the view number.
    Variant FullKey() const;
    TGroupDataTreeNodeTypeLx NodeType() const { return FGroupDataTreeNodeType; }
    // Group node: its level's key; record node: the view number.
    Variant KeyValue() const {
        return FGroupDataTreeNodeType == dntDataSetRecordLx ? Variant(FDataSetRecordViewNo) : FKeyValue;
    }
    const String& DisplayValue() const { return FDisplayValue; }
    // Recomputed first when out of date.
    int RowHeight();
    void SetRowHeight(int Value) {
        FRowHeight = Value;
        FRowHeightNeedUpdate = false;
    }
    void RowDataChanged() { FRowHeightNeedUpdate = true; }
    void UpdateRowHeight();
    TGroupDataTreeNodeLx* GetDataItem(int Index) const { return static_cast<TGroupDataTreeNodeLx*>(GetItem(Index)); }
    TGroupDataTreeNodeLx* ParentNode() const { return static_cast<TGroupDataTreeNodeLx*>(Parent()); }

private:
    friend class TGridGroupDataTreeLx;
    TGridDataGroupLevelLx* FDataGroup = nullptr;
    int FDataSetRecordViewNo = -1;
    // Kept for a record only while it differs from what its groups say
    // (a record built in bulk takes its key from its ancestors).
    Variant FFullKey;
    TGroupDataTreeNodeTypeLx FGroupDataTreeNodeType = dntDataSetRecordLx;
    Variant FKeyValue;
    int FRowHeight = 0;
    bool FRowHeightNeedUpdate = true;
    String FDisplayValue;
};

// ---------------------------------------------------------------- group tree

class TGridGroupDataTreeLx : public TTreeListLx {
public:
    explicit TGridGroupDataTreeLx(TGridDataGroupsLx* AGridDataGroups);
    TGridDataGroupsLx* GridDataGroups() const { return FGridDataGroups; }

    // The rows a grid shows: the nodes whose ancestors are all expanded.
    int FlatVisibleCount() const { return static_cast<int>(FFlatVisibleList.size()); }
    // Raises EListError outside the list.
    TGroupDataTreeNodeLx* GetFlatVisibleItem(int Index) const;
    int IndexOfVisibleNode(const TGroupDataTreeNodeLx* Node) const;
    int IndexOfVisibleRecordViewNo(int RecordViewNo) const;
    int UpdateCount() const { return FUpdateCount; }
    void BeginUpdate() { ++FUpdateCount; }
    void EndUpdate() { --FUpdateCount; }

    void RebuildDataTree(IMemTableLx* AIntMemTable);
    // The same, keeping the groups that stay and their expanded states.
    void RebuildDataTreeEx(IMemTableLx* AIntMemTable);
    void RecordChanged(int RecNum);
    void RecordDeleted(int RecNum);
    void RecordInserted(int RecNum);
    TGroupDataTreeNodeLx* AddRecordNodeForKey(const Variant& AKey, int RecViewNo);
    TGroupDataTreeNodeLx* GetNodeToInsertForKey1(TGroupDataTreeNodeLx* ParentNode, const Variant& Key1,
                                                 TSortOrderLx SortOrder, TNodeAttachModeLx& InsertMode);
    TGroupDataTreeNodeLx* GetNodeByRecordViewNo(int RecViewNo) const;
    void DeleteRecordNode(TGroupDataTreeNodeLx* RecNode);
    void DeleteRecordNodes();
    void DeleteEmptyNodes();
    void DeleteRecordNodesUpToLevel(int Level);
    void UpdateRecordNodePosInTree(TGroupDataTreeNodeLx* RecNode);
    void ExpandNodePathToView(TGroupDataTreeNodeLx* Node);
    // The row of a record being inserted: in the group of its key, where
    // it will stand (before view record PlaceViewNo), its ancestors open.
    // It reads no stored record (view number InsertingRecordViewNo).
    TGroupDataTreeNodeLx* AddInsertingRecordNode(const Variant& Key, int PlaceViewNo);
    static constexpr int InsertingRecordViewNo = -2;
    // The grouped fields of the record being inserted take the stored
    // inserting key (one element per active level).
    void SetDataSetkeyValue();
    void RebuildFlatVisibleList();
    void ResortLevel(int LevelIndex, TSortOrderLx SortOrder);
    int CompareNodes(TBaseTreeNodeLx* Node1, TBaseTreeNodeLx* Node2, TSortOrderLx ParamSort) const;
    TGroupDataTreeNodeLx* GetFirstNodeAtLevel(int Level) const;
    TGroupDataTreeNodeLx* GetNextNodeAtLevel(TGroupDataTreeNodeLx* Node, int Level) const;
    void UpdateAllDataRowHeights();
    void CollapseLevel(int Level);
    void ExpandLevel(int Level);
    TGroupDataTreeNodeLx* First() const { return static_cast<TGroupDataTreeNodeLx*>(GetFirst()); }
    TGroupDataTreeNodeLx* Next(TBaseTreeNodeLx* Node) const { return static_cast<TGroupDataTreeNodeLx*>(GetNext(Node)); }

    void ExpandedChanged(TBaseTreeNodeLx* Node) override;

private:
    void FillRecordNode(TGroupDataTreeNodeLx* Node, const Variant& Key, int RecViewNo);
    TGroupDataTreeNodeLx* NewGroupNode(TGroupDataTreeNodeLx* Parent, TGroupDataTreeNodeLx* Place,
                                       TNodeAttachModeLx Mode, TGridDataGroupLevelLx* Level, const Variant& Key,
                                       int RecViewNo);
    // Builds the whole tree from the records' keys in one ordered pass.
    void BuildFromKeys(IMemTableLx* AIntMemTable);
    void ShiftViewNumbers(int From, int Delta);

    TGridDataGroupsLx* FGridDataGroups;
    std::vector<TGroupDataTreeNodeLx*> FFlatVisibleList;
    int FUpdateCount = 0;
};

// ---------------------------------------------------------------- levels

class TGridDataGroupLevelsLx;

class TGridDataGroupLevelLx : public TCollectionItem {
public:
    explicit TGridDataGroupLevelLx(TCollection* Collection);
    ~TGridDataGroupLevelLx() override;

    TGridDataGroupsLx* DataGroups() const;
    TColor Color() const;
    void SetColor(TColor Value);
    bool ParentColor() const { return FParentColor; }
    void SetParentColor(bool Value);
    TFont* Font();
    void SetFont(TFont* Value);
    bool ParentFont() const { return FParentFont; }
    void SetParentFont(bool Value);
    TColumnLx* Column() const { return FColumn; }
    void SetColumn(TColumnLx* Value);
    // Drops the column without any notice (its grid is going).
    void ForgetColumn() { FColumn = nullptr; }
    const TRect& GroupPanelRect() const { return FGroupPanelRect; }
    void SetGroupPanelRect(const TRect& Value) { FGroupPanelRect = Value; }
    int RowHeight() const { return FRowHeight; }
    void SetRowHeight(int Value) { FRowHeight = Value; }
    int RowLines() const { return FRowLines; }
    void SetRowLines(int Value) { FRowLines = Value; }
    TSortOrderLx SortOrder() const { return FSortOrder; }
    void SetSortOrder(TSortOrderLx Value);
    TNotifyEvent OnGetKeyValue;
    TNotifyEvent OnGetTitleText;

    virtual void RefreshGridView();
    virtual String GetGroupRowText(TGroupDataTreeNodeLx* Node) { return String(); }
    // The key of the record that field reads see.
    virtual Variant GetKeyValue();
    virtual String GetKeyValueAsText(TGroupDataTreeNodeLx* Node);

    // Collapse / expand every group of this level.
    void CollapseNodes();
    void ExtractNodes();
    void ExpandNodes() { ExtractNodes(); }
    // Position among the active levels, -1 when not active.
    int ActiveIndex() const;
    void RefreshFont();

protected:
    TColor FColor = clWindow;
    TColumnLx* FColumn = nullptr;
    std::unique_ptr<TFont> FFont;
    TRect FGroupPanelRect;
    bool FParentColor = true;
    bool FParentFont = true;
    int FRowHeight = 0;
    int FRowLines = 0;
    TSortOrderLx FSortOrder = soAscLx;
    bool FFontRefreshing = false;
};

class TGridDataGroupLevelsLx : public TCollection {
public:
    TGridDataGroupLevelsLx(TGridDataGroupsLx* ADataGroups, TItemFactory Factory);
    TGridDataGroupsLx* DataGroups() const { return FDataGroups; }
    // The grid the levels group.
    TComponent* Grid() const;
    TGridDataGroupLevelLx* Add() { return static_cast<TGridDataGroupLevelLx*>(TCollection::Add()); }
    TGridDataGroupLevelLx* GetDataGroup(int Index) const { return static_cast<TGridDataGroupLevelLx*>(Items(Index)); }
    TGridDataGroupLevelLx* operator[](int Index) const { return GetDataGroup(Index); }
    void SetDataGroup(int Index, TGridDataGroupLevelLx* Value) { GetDataGroup(Index)->Assign(Value); }
    virtual void SortOrderChanged(TGridDataGroupLevelLx* Level);

protected:
    void Update(TCollectionItem* Item) override;

private:
    TGridDataGroupsLx* FDataGroups;
};

// ---------------------------------------------------------------- settings

class TGridDataGroupsLx : public TPersistent {
public:
    explicit TGridDataGroupsLx(TComponent* AGrid);
    ~TGridDataGroupsLx() override;
    // Makes the level collection; a descendant calls it from its constructor
    // when it gives levels of its own.
    void CreateLevels();

    TComponent* GridComponent() const { return FGrid; }
    bool Active() const { return FActive; }
    void SetActive(bool Value);
    TColor Color() const;
    void SetColor(TColor Value);
    bool ParentColor() const { return FParentColor; }
    void SetParentColor(bool Value);
    TFont* Font();
    void SetFont(TFont* Value);
    bool ParentFont() const { return FParentFont; }
    void SetParentFont(bool Value);
    bool GroupPanelVisible() const { return FGroupPanelVisible; }
    void SetGroupPanelVisible(bool Value);
    bool DefaultStateExpanded() const { return FDefaultStateExpanded; }
    void SetDefaultStateExpanded(bool Value) { FDefaultStateExpanded = Value; }
    TGridDataGroupLevelsLx* GroupLevels() const { return FGroupLevels.get(); }
    void SetGroupLevels(TGridDataGroupLevelsLx* Value) { FGroupLevels->Assign(Value); }
    TGridGroupDataTreeLx* GroupDataTree() const { return FGroupDataTree.get(); }
    int ActiveGroupLevelsCount() const { return static_cast<int>(FActiveGroupLevels.size()); }
    TGridDataGroupLevelLx* GetActiveGroupLevels(int Index) const { return FActiveGroupLevels.at(Index); }
    TColumnLx* GetActiveGroupColumns(int Index) const { return FActiveGroupColumns.at(Index); }
    void SetInsertingKeyValue(const Variant& KeyValue) { FInsertingKeyValue = KeyValue; }
    const Variant& InsertingKeyValue() const { return FInsertingKeyValue; }
    void Assign(TPersistent* Source) override;

    // The full key of a record: every active level's key, then the view number.
    Variant GetKeyValueForViewRecNo(int ViewRecNo);
    void ApplyGroupLevelsChange();

    // ---- virtual operations
    virtual TGridDataGroupLevelsLx* NewGroupLevels();
    virtual void GroupingActiveChanged() {}
    virtual void GroupingStructChanged() {}
    virtual void RefreshGridView() {}
    // The field a level's column shows; the grid's groups know their columns.
    virtual TField* ColumnField(TColumnLx* Column) const { return nullptr; }
    virtual void RebuildActiveLevels();
    virtual void ResortGroupLevel(int LevelIndex, TSortOrderLx SortOrder);
    virtual bool IsGroupingWorks() const { return FActive; }

    // ---- what the model needs of its grid
    virtual IMemTableLx* MemTable() const { return nullptr; }
    virtual void GridRebuildGroupedRows() {}
    virtual void GridApplyDataRowHeight(int DataRow) {}
    // The height of the row of the record with the view number.
    virtual int GridRecordRowHeight(int ViewRecNo) { return 0; }
    virtual int GridGroupRowHeight(TGroupDataTreeNodeLx* Node) { return 0; }
    virtual TFont* GridFont() const { return nullptr; }
    virtual TColor GridColor() const { return clWindow; }
    virtual void GroupPanelChanged() {}
    // Whether the data set is inserting the record at view number RecNum.
    virtual bool IsInsertingAt(int RecNum) const { return false; }
    // Record nodes of the tree are about to go.
    virtual void GroupTreeRecordsGoing() {}

    void RefreshLevelFonts();
    // The grid's font changed: a font not set by hand follows it, the
    // levels' fonts too, and the panel's boxes are measured again.
    void RefreshDefaultFont();

protected:
    bool FActive = false;
    std::vector<TColumnLx*> FActiveGroupColumns;
    std::vector<TGridDataGroupLevelLx*> FActiveGroupLevels;
    TColor FColor = clWindow;
    std::unique_ptr<TFont> FFont;
    TComponent* FGrid;
    std::unique_ptr<TGridGroupDataTreeLx> FGroupDataTree;
    std::unique_ptr<TGridDataGroupLevelsLx> FGroupLevels;
    bool FGroupPanelVisible = false;
    Variant FInsertingKeyValue;
    bool FParentColor = true;
    bool FParentFont = true;
    bool FDefaultStateExpanded = false;
    bool FFontRefreshing = false;
};
