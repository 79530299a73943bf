#pragma once
// The behaviour centre that every data grid shares: the one place where a
// program changes, for all grids at once, how they sort, filter and search
// and what a filter-row cell's drop-down list offers. Each operation fires
// the centre's event when one is set, else runs the default, which hands
// the work to the features registered for the grid's data set class.

#include "grid/DBGridLx.h"

class TDatasetFeaturesLx;
class TStrings;
class TPopupMenu;
class TMenuItem;

enum TDBGridLxStyleIndicatorTitleMenuLx { itmVisibleColumnsLx, itmCut, itmCopy, itmPaste, itmDelete, itmSelectAll };
using TDBGridLxStyleIndicatorTitleMenusLx = TSet<TDBGridLxStyleIndicatorTitleMenuLx, 8>;
using TDBGridLxBuildIndicatorTitleMenu = std::function<void(TCustomDBGridLx* Grid, TPopupMenu*& PopupMenu)>;

// The registry's lookup, installed by the features unit when a class is
// registered; without it no grid finds features.
extern TDatasetFeaturesLx* (*DataSetFeaturesLookupLx)(TDataSet* DataSet);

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

    // The indicator-title menu: the shared menu filled for the grid.
    void BuildIndicatorTitleMenu(TCustomDBGridLx* Grid, TPopupMenu*& PopupMenu);
    virtual void DefaultBuildIndicatorTitleMenu(TCustomDBGridLx* Grid, TPopupMenu*& PopupMenu);
    void IndicatorTitleMouseDown(TCustomDBGridLx* Grid, TGridCoord Cell, TMouseButton Button, TShiftState Shift,
                                 int X, int Y);
    virtual void DefaultIndicatorTitleMouseDown(TCustomDBGridLx* Grid, TGridCoord Cell, TMouseButton Button,
                                                TShiftState Shift, int X, int Y);
    TDBGridLxStyleIndicatorTitleMenusLx IndicatorTitleMenus() const { return FIndicatorTitleMenus; }
    void SetIndicatorTitleMenus(TDBGridLxStyleIndicatorTitleMenusLx v) { FIndicatorTitleMenus = v; }

    TNotifyEvent OnApplyFilter;
    TNotifyEvent OnApplySorting;
    TDBGridLxBuildIndicatorTitleMenu OnBuildIndicatorTitleMenu;
    TGridLxCellMouseEvent OnIndicatorTitleMouseDown;

private:
    std::vector<TCustomDBGridLx*> FGrids;
    TDBGridLxStyleIndicatorTitleMenusLx FIndicatorTitleMenus{itmVisibleColumnsLx, itmCut, itmCopy, itmPaste,
                                                             itmDelete, itmSelectAll};
};

// The pop-up menu all grids share for their indicator title; made on first use.
TPopupMenu* DBGridLxIndicatorTitlePopupMenu();

// The centre every grid uses unless given another; made on first use.
TDBGridLxCenter* SharedDBGridLxCenter();
