#pragma once
// The behaviour centre that every data grid shares: the one place where a
// program changes, for all grids at once, how they sort, filter and search
// and what a filter-row cell's drop-down list offers. Each operation fires
// the centre's event when one is set, else runs the default, which hands
// the work to the features registered for the grid's data set class.

#include "grid/DBGridLx.h"
#include "gridcore/DbUtilsLx.h"
#include "platform/ui/Menus.h"

class TDatasetFeaturesLx;
class TStrings;

enum TDBGridLxStyleIndicatorTitleMenuLx { itmVisibleColumnsLx, itmCut, itmCopy, itmPaste, itmDelete, itmSelectAll };
using TDBGridLxStyleIndicatorTitleMenusLx = TSet<TDBGridLxStyleIndicatorTitleMenuLx, 8>;
using TDBGridLxBuildIndicatorTitleMenu = std::function<void(TCustomDBGridLx* Grid, TPopupMenu*& PopupMenu)>;
using TLocateTextEventLx =
    std::function<bool(TCustomDBGridLx* Sender, const String& FieldName, const String& Text, int Options,
                       TLocateTextDirectionLx Direction, TLocateTextMatchingLx Matching,
                       TLocateTextTreeFindRangeLx TreeFindRange)>;
class TBMListLx;


// A column offered to the search by its caption.
struct TColumnFieldItemLx {
    String Caption;
    TColumnLx* Column = nullptr;
};
using TColumnFieldsArrLx = std::vector<TColumnFieldItemLx>;

// The find command's executor, installed by the find window; without it the
// find command does nothing.
extern void (*ExecuteDBGridLxFindDialogProc)(TCustomDBGridLx* AGrid, const String& Text, const String& ColumnFieldName,
                                             const TColumnFieldsArrLx& ColumnFields, bool Modal);

// The clipboard commands and the deletion of the selection, done by the
// grid's import and export and installed with them; without them the grid
// offers no clipboard command.
struct TDBGridLxClipboardProcsLx {
    void (*Copy)(TCustomDBGridLx* Grid, bool IsExportAll) = nullptr;
    void (*Paste)(TCustomDBGridLx* Grid, bool IsImportAll) = nullptr;
    void (*Cut)(TCustomDBGridLx* Grid, bool IsExportAll) = nullptr;
    void (*Delete)(TCustomDBGridLx* Grid, bool IsDeleteAll) = nullptr;
    bool (*HasGridData)() = nullptr;
};
extern TDBGridLxClipboardProcsLx DBGridLxClipboardProcs;

// Walks the grid's data set from the current record (ltdAllLx: from the
// first) for a cell with Text in the column of FieldName (empty: the current
// column) or in all visible columns; the found cell becomes the current one.
// Nothing found: the data set and the rows stay where they were. The cell
// the search starts from is not examined; the walk never wraps around.
bool LocateTextInGridColumn(TCustomDBGridLx* AGrid, const String& FieldName, const String& Text, int AOptions,
                            TLocateTextDirectionLx Direction, TLocateTextMatchingLx Matching,
                            TLocateTextTreeFindRangeLx TreeFindRange);

class TDBGridLxCenter : public TPersistent {
public:
    TDBGridLxCenter();
    ~TDBGridLxCenter() override;

    void AddChangeNotification(TCustomDBGridLx* Grid);
    void RemoveChangeNotification(TCustomDBGridLx* Grid);
    bool GridInChangeNotification(TCustomDBGridLx* Grid) const;
    void Changed() {}

    // The features of the grid's data set; nullptr without data source,
    // data set or registered features.
    static TDatasetFeaturesLx* FeaturesOf(TCustomDBGridLx* Grid);

    virtual void ApplyFilter(TCustomDBGridLx* Grid);
    virtual void ApplySorting(TCustomDBGridLx* Grid);
    virtual void DefaultApplyFilter(TCustomDBGridLx* Grid);
    virtual void DefaultApplySorting(TCustomDBGridLx* Grid);
    // The command part of a filter-row cell's list: the sort entries (with
    // sort marking on a title-button column), then clear, apply (unless
    // the filter applies at once), condition, all, not empty, empty.
    virtual void DefaultFillSTFilterListCommandValues(TCustomDBGridLx* Grid, TColumnLx* Column, TStrings* Items);

    // Text search: the centre's event, else the features' search, else the
    // grid's own column search.
    virtual bool LocateText(TCustomDBGridLx* Grid, const String& FieldName, const String& Text, int Options,
                    TLocateTextDirectionLx Direction, TLocateTextMatchingLx Matching,
                    TLocateTextTreeFindRangeLx TreeFindRange);
    virtual bool DefaultLocateText(TCustomDBGridLx* Grid, const String& FieldName, const String& Text, int Options,
                                   TLocateTextDirectionLx Direction, TLocateTextMatchingLx Matching,
                                   TLocateTextTreeFindRangeLx TreeFindRange);
    // Record moving by the features; false without them.
    virtual bool MoveRecords(TCustomDBGridLx* Grid, TBMListLx* BookmarkList, int Target, bool CheckOnly);
    virtual bool DefaultMoveRecords(TCustomDBGridLx* Grid, TBMListLx* BookmarkList, int Target, bool CheckOnly);
    // The find window through the features, else the installed find procedure.
    virtual void ExecuteFindDialog(TCustomDBGridLx* Grid, const String& Text, bool Modal, const String& FieldName);
    // The operator a bare value typed into a column's filter gets.
    virtual TSTFilterDefaultOperatorLx GetSTFilterDefaultOperator(TCustomDBGridLx* Grid, TColumnLx* Column,
                                                                  const TSTFilterExpressionLx& Expression);
    // The values part of a filter list: the features' fill, else the
    // standard one, which offers the distinct values of the column under the
    // other columns' conditions (pick texts for key values).
    virtual void DefaultFillSTFilterListDataValues(TCustomDBGridLx* Grid, TColumnLx* Column, TStrings* Items);
    virtual void StandardFillSTFilterListDataValues(TCustomDBGridLx* Grid, TColumnLx* Column, TStrings* Items);

    // Grids over a memory table scroll its records as their own rows.
    bool UseExtendedScrollingForMemTable() const { return FUseExtendedScrollingForMemTable; }
    void SetUseExtendedScrollingForMemTable(bool v) { FUseExtendedScrollingForMemTable = v; }
    // Numbers are matched and exported by their edit text (no thousands
    // separators, the edit format) instead of the text the cell shows.
    bool PreferEditFormatForNumberFields() const { return FPreferEditFormatForNumberFields; }
    void SetPreferEditFormatForNumberFields(bool v) { FPreferEditFormatForNumberFields = v; }
    bool FilterEditCloseUpApplyFilter() const { return FFilterEditCloseUpApplyFilter; }
    void SetFilterEditCloseUpApplyFilter(bool v) { FFilterEditCloseUpApplyFilter = v; }
    TSTFilterDefaultOperatorLx STFilterDefaultStringOperator() const { return FSTFilterDefaultStringOperator; }
    void SetSTFilterDefaultStringOperator(TSTFilterDefaultOperatorLx v) { FSTFilterDefaultStringOperator = v; }
    TSTFilterDefaultOperatorLx STFilterDefaultNumberOperator() const { return FSTFilterDefaultNumberOperator; }
    void SetSTFilterDefaultNumberOperator(TSTFilterDefaultOperatorLx v) { FSTFilterDefaultNumberOperator = v; }
    TSTFilterDefaultOperatorLx STFilterDefaultBooleanOperator() const { return FSTFilterDefaultBooleanOperator; }
    void SetSTFilterDefaultBooleanOperator(TSTFilterDefaultOperatorLx v) { FSTFilterDefaultBooleanOperator = v; }
    TSTFilterDefaultOperatorLx STFilterDefaultDateTimeOperator() const { return FSTFilterDefaultDateTimeOperator; }
    void SetSTFilterDefaultDateTimeOperator(TSTFilterDefaultOperatorLx v) { FSTFilterDefaultDateTimeOperator = v; }
    TLocateTextEventLx OnLocateText;
    TDBGridLxFillSTFilterListValuesEvent OnFillSTFilterListValues;

    // The indicator-title menu: the shared menu filled for the grid.
    void BuildIndicatorTitleMenu(TCustomDBGridLx* Grid, TPopupMenu*& PopupMenu);
    virtual void DefaultBuildIndicatorTitleMenu(TCustomDBGridLx* Grid, TPopupMenu*& PopupMenu);
    virtual void IndicatorTitleMouseDown(TCustomDBGridLx* Grid, TGridCoord Cell, TMouseButton Button, TShiftState Shift,
                                         int X, int Y);
    virtual void DefaultIndicatorTitleMouseDown(TCustomDBGridLx* Grid, TGridCoord Cell, TMouseButton Button,
                                                TShiftState Shift, int X, int Y);
    // A click on a cell: the centre's event, else its default, which does nothing.
    void CellMouseClick(TCustomDBGridLx* Grid, TGridCoord Cell, TMouseButton Button, TShiftState Shift, int X, int Y);
    virtual void DefaultCellMouseClick(TCustomDBGridLx* Grid, TGridCoord Cell, TMouseButton Button,
                                       TShiftState Shift, int X, int Y);
    // The grid's own fill of a filter list (commands, then values).
    void DefaultFillSTFilterListValues(TCustomDBGridLx* Grid, TColumnLx* Column, TStrings* Items);
    TDBGridLxStyleIndicatorTitleMenusLx IndicatorTitleMenus() const { return FIndicatorTitleMenus; }
    void SetIndicatorTitleMenus(TDBGridLxStyleIndicatorTitleMenusLx v) { FIndicatorTitleMenus = v; }

    TNotifyEvent OnApplyFilter;
    TNotifyEvent OnApplySorting;
    TDBGridLxBuildIndicatorTitleMenu OnBuildIndicatorTitleMenu;
    TGridLxCellMouseEvent OnIndicatorTitleMouseDown;
    TGridLxCellMouseEvent OnCellMouseClick;

private:
    bool FFilterEditCloseUpApplyFilter = false;
    bool FPreferEditFormatForNumberFields = false;
    bool FUseExtendedScrollingForMemTable = true;
    TSTFilterDefaultOperatorLx FSTFilterDefaultStringOperator = fdoAuto;
    TSTFilterDefaultOperatorLx FSTFilterDefaultNumberOperator = fdoAuto;
    TSTFilterDefaultOperatorLx FSTFilterDefaultBooleanOperator = fdoAuto;
    TSTFilterDefaultOperatorLx FSTFilterDefaultDateTimeOperator = fdoAuto;
    std::vector<TCustomDBGridLx*> FGrids;
    TDBGridLxStyleIndicatorTitleMenusLx FIndicatorTitleMenus{itmVisibleColumnsLx, itmCut, itmCopy, itmPaste,
                                                             itmDelete, itmSelectAll};
};

// An edit entry of the indicator-title menu: it runs its command for the
// grid the menu was last built for.
class TDBGridLxMenuItem : public TMenuItem {
public:
    explicit TDBGridLxMenuItem(TComponent* AOwner) : TMenuItem(AOwner) {}
    TCustomDBGridLx* Grid() const { return FGrid; }
    void SetGrid(TCustomDBGridLx* v) { FGrid = v; }
    TDBGridLxStyleIndicatorTitleMenuLx TitleMenu() const { return FTitleMenu; }
    void SetTitleMenu(TDBGridLxStyleIndicatorTitleMenuLx v) { FTitleMenu = v; }
private:
    TCustomDBGridLx* FGrid = nullptr;
    TDBGridLxStyleIndicatorTitleMenuLx FTitleMenu = itmCut;
};

// A column's entry under "Видимые столбцы".
class TColumnLxMenuItem : public TMenuItem {
public:
    explicit TColumnLxMenuItem(TComponent* AOwner) : TMenuItem(AOwner) {}
    TColumnLx* ColumnLx() const { return FColumnLx; }
    void SetColumnLx(TColumnLx* v) { FColumnLx = v; }
private:
    TColumnLx* FColumnLx = nullptr;
};

// The pop-up menu all grids share for their indicator title; made on first use.
TPopupMenu* DBGridLxIndicatorTitlePopupMenu();

// The centre every grid uses unless given another: from the grid unit's
// start-up to its shut-down, nil outside.
TDBGridLxCenter* SharedDBGridLxCenter();
