// The grids' behaviour centre: sorting and filtering handed to the data set
// features, the command entries of the filter lists.

#include "grid/DBGridLxCenter.h"

#include "grid/DBGridLxFilterRow.h"
#include "gridext/DbUtilsLx.h"
#include "platform/db/DB.h"
#include "platform/ui/Menus.h"

#include <algorithm>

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
        TObject* command = STFilterCommandItemLx();
        if (Grid->OptionsLx().Contains(dghAutoSortMarking) && Column && Column->Title()->TitleButton()) {
            Items->AddObject(QStringLiteral("(Сортировка по убыванию)"), command);
            Items->AddObject(QStringLiteral("(Сортировка по возрастанию)"), command);
            Items->AddObject(QStringLiteral("-"), STFilterLineItemLx());
        }
        Items->AddObject(QStringLiteral("(Очистить фильтр)"), command);
        if (!Grid->STFilterInstantApply()) Items->AddObject(QStringLiteral("(Применить фильтр)"), command);
        Items->AddObject(QStringLiteral("(Условие...)"), command);
        Items->AddObject(QStringLiteral("(Все)"), command);
        Items->AddObject(QStringLiteral("(Не пустые)"), command);
        Items->AddObject(QStringLiteral("(Пустые)"), command);
    } catch (...) {
        Items->EndUpdate();
        throw;
    }
    Items->EndUpdate();
}

// ---------------------------------------------------------------- search, find, record moving

bool TDBGridLxCenter::LocateText(TCustomDBGridLx* Grid, const String& FieldName, const String& Text, int Options,
                                 TLocateTextDirectionLx Direction, TLocateTextMatchingLx Matching,
                                 TLocateTextTreeFindRangeLx TreeFindRange) {
    if (OnLocateText) return OnLocateText(Grid, FieldName, Text, Options, Direction, Matching, TreeFindRange);
    return DefaultLocateText(Grid, FieldName, Text, Options, Direction, Matching, TreeFindRange);
}

bool TDBGridLxCenter::DefaultLocateText(TCustomDBGridLx* Grid, const String& FieldName, const String& Text,
                                        int Options, TLocateTextDirectionLx Direction,
                                        TLocateTextMatchingLx Matching, TLocateTextTreeFindRangeLx TreeFindRange) {
    if (TDatasetFeaturesLx* f = FeaturesOf(Grid))
        return f->LocateText(Grid, FieldName, Text, Options, Direction, Matching, TreeFindRange);
    return LocateTextInGridColumn(Grid, FieldName, Text, Options, Direction, Matching, TreeFindRange);
}

bool TDBGridLxCenter::MoveRecords(TCustomDBGridLx* Grid, TBMListLx* BookmarkList, int Target, bool CheckOnly) {
    return DefaultMoveRecords(Grid, BookmarkList, Target, CheckOnly);
}

bool TDBGridLxCenter::DefaultMoveRecords(TCustomDBGridLx* Grid, TBMListLx* BookmarkList, int Target,
                                         bool CheckOnly) {
    if (TDatasetFeaturesLx* f = FeaturesOf(Grid)) return f->MoveRecords(Grid, BookmarkList, Target, CheckOnly);
    return false;
}

void TDBGridLxCenter::ExecuteFindDialog(TCustomDBGridLx* Grid, const String& Text, bool Modal,
                                        const String& FieldName) {
    if (TDatasetFeaturesLx* f = FeaturesOf(Grid)) {
        f->ExecuteFindDialog(Grid, Text, FieldName, Modal);
        return;
    }
    if (ExecuteDBGridLxFindDialogProc) ExecuteDBGridLxFindDialogProc(Grid, Text, String(), TColumnFieldsArrLx(), Modal);
}

// ---------------------------------------------------------------- filter lists

TSTFilterDefaultOperatorLx TDBGridLxCenter::GetSTFilterDefaultOperator(TCustomDBGridLx*, TColumnLx*,
                                                                       const TSTFilterExpressionLx& Expression) {
    switch (Expression.ExpressionType) {
    case botNumber: return FSTFilterDefaultNumberOperator;
    case botDateTime: return FSTFilterDefaultDateTimeOperator;
    case botBoolean: return FSTFilterDefaultBooleanOperator;
    default: return FSTFilterDefaultStringOperator;
    }
}

void TDBGridLxCenter::DefaultFillSTFilterListDataValues(TCustomDBGridLx* Grid, TColumnLx* Column, TStrings* Items) {
    if (TDatasetFeaturesLx* f = FeaturesOf(Grid))
        f->FillSTFilterListDataValues(Grid, Column, Items);
    else
        StandardFillSTFilterListDataValues(Grid, Column, Items);
}

void TDBGridLxCenter::StandardFillSTFilterListDataValues(TCustomDBGridLx* Grid, TColumnLx* Column,
                                                         TStrings* Items) {
    TDataSet* ds = Grid->DataSet();
    TField* f = Column->Field();
    TSTColumnFilterLx* filter = Column->STFilter();
    // A list data set offers its list texts.
    if (TDataSource* ls = filter->ListSource(); ls && ls->DataSet() && ls->DataSet()->Active() && ds && ds->Active()) {
        TDataSet* list = ls->DataSet();
        TField* lf = list->FindField(filter->ListField().isEmpty() ? Column->FieldName() : filter->ListField());
        if (!lf) return;
        QStringList texts;
        list->DisableControls();
        const TBookmark mark = list->Bookmark();
        try {
            for (list->First(); !list->Eof(); list->Next())
                if (!lf->IsNull()) texts << lf->AsString();
            list->SetBookmark(mark);
        } catch (...) {
            list->EnableControls();
            throw;
        }
        list->EnableControls();
        texts.removeDuplicates();
        Items->BeginUpdate();
        for (const String& t : texts) Items->Add(t);
        Items->EndUpdate();
        return;
    }
    if (!ds || !ds->Active() || !f) return;
    // A local filter gives way, while the values are read, to the other
    // columns' conditions: the values this column's own condition hides can
    // be picked again.
    const bool local = Grid->STFilterLocal() && ds->Filtered();
    const String savedFilter = ds->Filter();
    String others;
    if (local) {
        std::vector<TSTFilterColumnLx> columns;
        Grid->CollectSTFilterColumns(columns, false);
        const TSTFilterExpressionLx* own = &Column->STFilter()->ExpressionRef();
        columns.erase(std::remove_if(columns.begin(), columns.end(),
                                     [own](const TSTFilterColumnLx& c) { return c.Expression == own; }),
                      columns.end());
        bool like = true;
        if (TDatasetFeaturesLx* features = FeaturesOf(Grid))
            if (auto* sql = dynamic_cast<TSQLDatasetFeaturesLx*>(features)) like = sql->SupportsLocalLike();
        others = BuildFilterText(columns, LocalFilterConditionText, ds, {}, like);
    }
    QStringList values;
    ds->DisableControls();
    Grid->SaveBookmark();
    auto restore = [&] {
        if (local) {
            ds->SetFilter(savedFilter);
            ds->SetFiltered(true);
        }
    };
    try {
        if (local) {
            if (others.isEmpty()) ds->SetFiltered(false);
            else ds->SetFilter(others);
        }
        for (ds->First(); !ds->Eof(); ds->Next())
            if (!f->IsNull()) values << f->AsString();
        restore();
        Grid->RestoreBookmark();
    } catch (...) {
        ds->EnableControls();
        throw;
    }
    ds->EnableControls();
    values.removeDuplicates();
    values.sort(Qt::CaseInsensitive);
    // Key values are offered by their pick texts (the pick list may be the
    // shorter one).
    TStrings* keys = Column->KeyList();
    TStrings* picks = Column->PickList();
    const bool keyed = keys->Count() > 0 && picks->Count() > 0;
    Items->BeginUpdate();
    for (const String& v : values) {
        const int k = keyed ? keys->IndexOf(v) : -1;
        Items->Add(k >= 0 && k < picks->Count() ? picks->Strings(k) : v);
    }
    Items->EndUpdate();
}

// ---------------------------------------------------------------- indicator-title menu

namespace {

// Owner of the shared menu and of its shared edit items; lives as long as
// the program, as the menus do.
TComponent* SharedMenuOwner() {
    static TComponent* owner = new TComponent(nullptr);
    return owner;
}

struct TEditEntry {
    TDBGridLxStyleIndicatorTitleMenuLx Menu;
    TDBGridLxEditAction Action;
    const char16_t* Caption;
};
const TEditEntry EditEntries[] = {
    {itmCut, geaCutLx, u"Вырезать"},       {itmCopy, geaCopyLx, u"Копировать"},
    {itmPaste, geaPasteLx, u"Вставить"},   {itmDelete, geaDeleteLx, u"Удалить"},
    {itmSelectAll, geaSelectAllLx, u"Выбрать все"},
};

// The five shared edit items; each runs its command for the grid it was
// last built for.
TMenuItem* SharedEditItem(int Index, TCustomDBGridLx*& Grid) {
    static TMenuItem* items[5] = {};
    static TCustomDBGridLx* grid = nullptr;
    if (!items[Index]) {
        items[Index] = new TMenuItem(SharedMenuOwner());
        items[Index]->SetCaption(String::fromUtf16(EditEntries[Index].Caption));
        const TDBGridLxEditAction a = EditEntries[Index].Action;
        items[Index]->OnClick = [a](TObject*) {
            if (grid) grid->RunEditAction(a);
        };
    }
    grid = Grid;
    return items[Index];
}

}  // namespace

TPopupMenu* DBGridLxIndicatorTitlePopupMenu() {
    static TPopupMenu* menu = [] {
        auto* m = new TPopupMenu(SharedMenuOwner());
        m->SetName(QStringLiteral("DBGridLxIndicatorTitlePopupMenu"));
        return m;
    }();
    return menu;
}

void TDBGridLxCenter::BuildIndicatorTitleMenu(TCustomDBGridLx* Grid, TPopupMenu*& PopupMenu) {
    if (OnBuildIndicatorTitleMenu)
        OnBuildIndicatorTitleMenu(Grid, PopupMenu);
    else
        DefaultBuildIndicatorTitleMenu(Grid, PopupMenu);
}

void TDBGridLxCenter::DefaultBuildIndicatorTitleMenu(TCustomDBGridLx* Grid, TPopupMenu*& PopupMenu) {
    TPopupMenu* menu = DBGridLxIndicatorTitlePopupMenu();
    TMenuItem* root = menu->Items();
    // Items of the menu's own are freed; the shared ones only leave it.
    while (root->Count() > 0) {
        TMenuItem* item = root->Items(root->Count() - 1);
        if (item->Owner() == menu)
            root->Delete(root->Count() - 1);
        else
            root->Remove(item);
    }
    PopupMenu = menu;
    TDBGridLxIndicatorTitle* title = Grid->IndicatorTitle();
    if (title->UseGlobalMenu()) {
        if (FIndicatorTitleMenus.Contains(itmVisibleColumnsLx)) {
            auto* sub = new TMenuItem(menu);
            sub->SetCaption(QStringLiteral("Видимые столбцы"));
            root->Add(sub);
            TDBGridColumnsLx* cols = Grid->Columns();
            for (int i = 0; i < cols->Count(); ++i) {
                TColumnLx* col = cols->GetColumn(i);
                if (col->Title()->Caption().isEmpty()) continue;
                auto* item = new TMenuItem(menu);
                item->SetCaption(col->Title()->Caption());
                item->SetChecked(col->Visible());
                item->OnClick = [Grid, col](TObject*) {
                    if (!col->Visible()) {
                        col->SetVisible(true);
                        return;
                    }
                    // The last visible column stays.
                    int visible = 0;
                    for (int k = 0; k < Grid->Columns()->Count(); ++k) visible += Grid->Columns()->GetColumn(k)->Visible();
                    if (visible > 1) col->SetVisible(false);
                };
                sub->Add(item);
            }
        }
        for (int i = 0; i < 5; ++i) {
            if (!FIndicatorTitleMenus.Contains(EditEntries[i].Menu)) continue;
            TMenuItem* item = SharedEditItem(i, Grid);
            item->SetEnabled(Grid->EditActions().Contains(EditEntries[i].Action) &&
                             Grid->IsEditActionAvailable(EditEntries[i].Action));
            root->Add(item);
        }
    }
    if (TPopupMenu* own = title->DropdownMenu()) {
        if (root->Count() > 0) {
            auto* line = new TMenuItem(menu);
            line->SetCaption(QStringLiteral("-"));
            root->Add(line);
        }
        TMenuItem* src = own->Items();
        for (int i = 0; i < src->Count(); ++i) {
            TMenuItem* from = src->Items(i);
            auto* copy = new TMenuItem(menu);
            copy->SetAutoCheck(from->AutoCheck());
            copy->SetCaption(from->Caption());
            copy->SetChecked(from->Checked());
            copy->SetDefault(from->Default());
            copy->SetEnabled(from->Enabled());
            copy->SetGroupIndex(from->GroupIndex());
            copy->SetHint(from->Hint());
            copy->SetImageIndex(from->ImageIndex());
            copy->SetRadioItem(from->RadioItem());
            copy->SetShortCut(from->ShortCut());
            copy->SetVisible(from->Visible());
            copy->OnClick = from->OnClick;
            root->Add(copy);
        }
    }
}

void TDBGridLxCenter::IndicatorTitleMouseDown(TCustomDBGridLx* Grid, TGridCoord Cell, TMouseButton Button,
                                              TShiftState Shift, int X, int Y) {
    if (OnIndicatorTitleMouseDown)
        OnIndicatorTitleMouseDown(Grid, Cell, Button, Shift, X, Y);
    else
        DefaultIndicatorTitleMouseDown(Grid, Cell, Button, Shift, X, Y);
}

void TDBGridLxCenter::DefaultIndicatorTitleMouseDown(TCustomDBGridLx* Grid, TGridCoord Cell, TMouseButton Button,
                                                     TShiftState Shift, int X, int Y) {
    if (Grid->OnIndicatorTitleMouseDown)
        Grid->OnIndicatorTitleMouseDown(Grid, Cell, Button, Shift, X, Y);
    else
        Grid->DefaultIndicatorTitleMouseDown(Button, Shift, X, Y);
}

// ---------------------------------------------------------------- the grid's side

TDBGridLxIndicatorTitle* TCustomDBGridLx::IndicatorTitle() {
    if (!FIndicatorTitle) FIndicatorTitle = std::make_unique<TDBGridLxIndicatorTitle>();
    return FIndicatorTitle.get();
}

void TCustomDBGridLx::IndicatorTitleMouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (TDBGridLxCenter* c = Center()) c->IndicatorTitleMouseDown(this, TGridCoord{0, 0}, Button, Shift, X, Y);
}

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
