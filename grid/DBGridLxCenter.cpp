// The grids' behaviour centre: sorting and filtering handed to the data set
// features, the command entries of the filter lists.

#include "grid/DBGridLxCenter.h"

#include "gridext/DbUtilsLx.h"

#include <algorithm>

TDatasetFeaturesLx* (*DataSetFeaturesLookupLx)(TDataSet* DataSet) = nullptr;

namespace {
TDBGridLxCenter* GSharedCenter = nullptr;
}

TDBGridLxCenter* SharedDBGridLxCenter() {
    // Lives as long as the program; grids only refer to it.
    static TDBGridLxCenter* centre = GSharedCenter = new TDBGridLxCenter();
    return centre;
}

TDBGridLxCenter::TDBGridLxCenter() = default;

TDBGridLxCenter::~TDBGridLxCenter() {
    if (GSharedCenter == this) GSharedCenter = nullptr;
    for (auto it = FGrids.rbegin(); it != FGrids.rend(); ++it) (*it)->FCenter = nullptr, (*it)->FCenterSet = true;
}

void TDBGridLxCenter::AddChangeNotification(TCustomDBGridLx* Grid) {
    if (!GridInChangeNotification(Grid)) FGrids.push_back(Grid);
}

void TDBGridLxCenter::RemoveChangeNotification(TCustomDBGridLx* Grid) {
    FGrids.erase(std::remove(FGrids.begin(), FGrids.end(), Grid), FGrids.end());
}

bool TDBGridLxCenter::GridInChangeNotification(TCustomDBGridLx* Grid) const {
    return std::find(FGrids.begin(), FGrids.end(), Grid) != FGrids.end();
}

TDatasetFeaturesLx* TDBGridLxCenter::FeaturesOf(TCustomDBGridLx* Grid) {
    if (!Grid || !Grid->DataSource() || !Grid->DataSource()->DataSet() || !DataSetFeaturesLookupLx) return nullptr;
    return DataSetFeaturesLookupLx(Grid->DataSource()->DataSet());
}

void TDBGridLxCenter::ApplyFilter(TCustomDBGridLx* Grid) {
    if (OnApplyFilter)
        OnApplyFilter(Grid);
    else
        DefaultApplyFilter(Grid);
}

void TDBGridLxCenter::ApplySorting(TCustomDBGridLx* Grid) {
    if (OnApplySorting)
        OnApplySorting(Grid);
    else
        DefaultApplySorting(Grid);
}

void TDBGridLxCenter::DefaultApplyFilter(TCustomDBGridLx* Grid) {
    if (TDatasetFeaturesLx* f = FeaturesOf(Grid)) {
        TDataSet* d = Grid->DataSource()->DataSet();
        f->ApplyFilter(Grid, d, d->Active());
    }
}

void TDBGridLxCenter::DefaultApplySorting(TCustomDBGridLx* Grid) {
    if (TDatasetFeaturesLx* f = FeaturesOf(Grid)) {
        TDataSet* d = Grid->DataSource()->DataSet();
        f->ApplySorting(Grid, d, d->Active());
    }
}

void TDBGridLxCenter::DefaultFillSTFilterListCommandValues(TCustomDBGridLx* Grid, TColumnLx* Column,
                                                           TStrings* Items) {
    Items->BeginUpdate();
    try {
        if (Grid->OptionsLx().Contains(dghAutoSortMarking) && Column && Column->Title()->TitleButton()) {
            Items->Add(QStringLiteral("(Сортировка по убыванию)"));
            Items->Add(QStringLiteral("(Сортировка по возрастанию)"));
            Items->Add(QStringLiteral("-"));
        }
        Items->Add(QStringLiteral("(Очистить фильтр)"));
        if (!Grid->STFilterInstantApply()) Items->Add(QStringLiteral("(Применить фильтр)"));
        Items->Add(QStringLiteral("(Условие...)"));
        Items->Add(QStringLiteral("(Все)"));
        Items->Add(QStringLiteral("(Не пустые)"));
        Items->Add(QStringLiteral("(Пустые)"));
    } catch (...) {
        Items->EndUpdate();
        throw;
    }
    Items->EndUpdate();
}

// ---------------------------------------------------------------- the grid's side

TDBGridLxCenter* TCustomDBGridLx::Center() const { return FCenterSet ? FCenter : SharedDBGridLxCenter(); }

void TCustomDBGridLx::SetCenter(TDBGridLxCenter* v) {
    if (TDBGridLxCenter* old = Center()) old->RemoveChangeNotification(this);
    FCenter = v;
    FCenterSet = true;
    if (v) v->AddChangeNotification(this);
}

void TCustomDBGridLx::DefaultApplyFilter() {
    if (TDBGridLxCenter* c = Center()) c->ApplyFilter(this);
}
