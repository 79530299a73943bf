#pragma once
// The data grid's grouping: levels bound to the grid's columns and the
// grid's grouping settings (its DataGrouping object).

#include "controls/GridsLx.h"
#include "gridcore/DBGridLxGrouping.h"

class TCustomDBGridLx;
class TColumnLx;

using TDBGridLxDataGroupGetGroupRowTextEvent =
    std::function<void(TCustomDBGridLx* Sender, TGroupDataTreeNodeLx* GroupDataTreeNode, String& GroupRowText)>;
using TDBGridLxDataGroupGetKeyValueAsTextEvent = std::function<void(
    TCustomDBGridLx* Sender, TGroupDataTreeNodeLx* GroupDataTreeNode, const Variant& KeyValue, String& KeyValueAsText)>;
class TDBGridLxDataGroupLevelLx;
using TDBGridLxDataGroupGetKeyValueEvent =
    std::function<void(TCustomDBGridLx* Sender, TDBGridLxDataGroupLevelLx* GroupLevel, Variant& KeyValue)>;

class TCustomImageList;

// What a group row is painted with; the program may change it.
class TGroupRowParamsLx {
public:
    TColor Color = clWindow;
    TCustomImageList* ImageList = nullptr;
    int ImageIndex = 0;
    String GroupRowText;
    TFont* Font = nullptr;  // the canvas font, not owned
    TGridDrawState State;
};
using TDBGridLxDataGroupGetGroupRowParamsEvent =
    std::function<void(TCustomDBGridLx* Sender, TGroupDataTreeNodeLx* GroupDataTreeNode, TGroupRowParamsLx& Params)>;

class TDBGridLxDataGroupLevelLx : public TGridDataGroupLevelLx {
public:
    explicit TDBGridLxDataGroupLevelLx(TCollection* Collection) : TGridDataGroupLevelLx(Collection) {}
    TCustomDBGridLx* Grid() const;
    // The column's name; empty without a column.
    String ColumnName() const;
    // A name that matches no column leaves the level without one.
    void SetColumnName(const String& Value);
    void Assign(TPersistent* Source) override;
    void RefreshGridView() override;
    String GetGroupRowText(TGroupDataTreeNodeLx* Node) override;
    Variant GetKeyValue() override;
    String GetKeyValueAsText(TGroupDataTreeNodeLx* Node) override;

    // Takes the place of the base level's notification of the same name,
    // which the grid does not use: this one may change the key.
    TDBGridLxDataGroupGetKeyValueEvent OnGetKeyValue;
    TDBGridLxDataGroupGetKeyValueAsTextEvent OnGetKeyValueAsText;
    TDBGridLxDataGroupGetGroupRowTextEvent OnGetGroupRowText;
    String FLoadingColumnName;
};

class TDBGridLxDataGroupsLx : public TGridDataGroupsLx {
public:
    explicit TDBGridLxDataGroupsLx(TCustomDBGridLx* AGrid);
    TCustomDBGridLx* Grid() const { return FDBGrid; }
    TDBGridLxDataGroupLevelLx* Level(int Index) const {
        return static_cast<TDBGridLxDataGroupLevelLx*>(GroupLevels()->GetDataGroup(Index));
    }
    TDBGridLxDataGroupLevelLx* AddLevel(TColumnLx* Column);

    TGridDataGroupLevelsLx* NewGroupLevels() override;
    void GroupingActiveChanged() override;
    void GroupingStructChanged() override;
    void RefreshGridView() override;
    void RebuildActiveLevels() override;
    void ResortGroupLevel(int LevelIndex, TSortOrderLx SortOrder) override;
    bool IsGroupingWorks() const override;
    virtual void GroupColumnRemoved(TColumnLx* Column);
    void RebindLevelColumns();

    IMemTableLx* MemTable() const override;
    void GridRebuildGroupedRows() override;
    void GridApplyDataRowHeight(int DataRow) override;
    int GridRecordRowHeight(int ViewRecNo) override;
    int GridGroupRowHeight(TGroupDataTreeNodeLx* Node) override;
    TFont* GridFont() const override;
    TColor GridColor() const override;
    void GroupPanelChanged() override;
    TField* ColumnField(TColumnLx* Column) const override;
    bool IsInsertingAt(int RecNum) const override;
    void GroupTreeRecordsGoing() override;

    int FHotTrackEditButton = -1;
    int FHotTrackGroupLevelIdx = -1;

private:
    TCustomDBGridLx* FDBGrid;
};
