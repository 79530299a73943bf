// The grids' behaviour centre: sorting and filtering handed to the data set
// features, the command entries of the filter lists.

#include "grid/DBGridLxCenter.h"

#include "grid/DBGridLxFilterRow.h"
#include "gridcore/DbUtilsLx.h"
#include "platform/db/DB.h"
#include "platform/ui/Menus.h"

#include <algorithm>

namespace {
// Takes what a grid asks for, such as filtering, sorting, searching and its menus, and hands it to
// a centre event if one is set, otherwise to the data set's features or a built-in fallback. A
// grid reaches its centre through Center(), which falls back to the shared pointer here until the
// grid is given a centre of its own. That pointer is null before CreateGridDefaultCenter and after
// FreeGridDefaultCenter, so the grid's methods test for null before calling. The indicator-title
// menu and its edit items are also shared: each build empties the menu and refills it for one
// grid, so its contents belong to the grid built last.
TDBGridLxCenter* GSharedCenter = nullptr;
}

// Made and freed by the grid unit's start-up and shut-down; grids only refer
// to it.
TDBGridLxCenter* SharedDBGridLxCenter() {
    return GSharedCenter;
}

// A second call keeps the existing centre, so grids that already point to it stay valid.
void CreateGridDefaultCenter() {
    if (!GSharedCenter) GSharedCenter = new TDBGridLxCenter();
}

void FreeGridDefaultCenter() {
    // The destructor lets go of every grid registered with it.
    delete GSharedCenter;
    GSharedCenter = nullptr;
}

TDBGridLxCenter::TDBGridLxCenter() = default;

// Clears the shared pointer when this is the shared centre, so a later Center() call cannot return
// a destroyed object.
TDBGridLxCenter::~TDBGridLxCenter() {
    if (GSharedCenter == this) GSharedCenter = nullptr;
    // Setting FCenterSet along with the null makes Center() return null for these grids instead of
    // falling back to the shared centre. The fields are written directly because SetCenter would
    // call RemoveChangeNotification and erase from FGrids during this loop.
    for (auto it = FGrids.rbegin(); it != FGrids.rend(); ++it) (*it)->FCenter = nullptr, (*it)->FCenterSet = true;
}

// Keeps each grid in the list at most once; adding a registered grid again changes nothing.
void TDBGridLxCenter::AddChangeNotification(TCustomDBGridLx* Grid) {
    if (!GridInChangeNotification(Grid)) FGrids.push_back(Grid);
}

// Removing a grid that is not registered leaves the list as it is, so SetCenter can call this
// without checking first.
void TDBGridLxCenter::RemoveChangeNotification(TCustomDBGridLx* Grid) {
    FGrids.erase(std::remove(FGrids.begin(), FGrids.end(), Grid), FGrids.end());
}

bool TDBGridLxCenter::GridInChangeNotification(TCustomDBGridLx* Grid) const {
    return std::find(FGrids.begin(), FGrids.end(), Grid) != FGrids.end();
}

// A non-null result also proves that the grid, its data source and its data set exist. The default
// methods rely on this when they dereference the chain without further tests.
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

// Without features this does nothing. The data set's Active state is passed along, so the features
// are called for a closed data set too and can tell the two cases apart.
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

// Column may be null, in which case the sort entries are left out. The object stored beside each
// caption identifies the command, so the displayed text can change without changing which command
// an entry carries.
void TDBGridLxCenter::DefaultFillSTFilterListCommandValues(TCustomDBGridLx* Grid, TColumnLx* Column,
                                                           TStrings* Items) {
    // BeginUpdate must be matched by EndUpdate on both paths; the catch block restores the balance
    // before passing the exception on.
    Items->BeginUpdate();
    try {
        // Three conditions must hold together: sort marking is on, there is a column, and its
        // title acts as a button. The separator belongs to this group, so a list without sort
        // entries does not start with a line.
        if (Grid->OptionsLx().Contains(dghAutoSortMarking) && Column && Column->Title()->TitleButton()) {
            Items->AddObject(QStringLiteral("(Сортировка по убыванию)"), STFilterSortItemLx(smUpLx));
            Items->AddObject(QStringLiteral("(Сортировка по возрастанию)"), STFilterSortItemLx(smDownLx));
            Items->AddObject(QStringLiteral("-"), STFilterLineItemLx());
        }
        Items->AddObject(QStringLiteral("(Очистить фильтр)"), STFilterSpecItemLx(ptFilterSpecItemClearFilter));
        // With instant apply there is nothing left to confirm, so the list has five filter
        // commands instead of six.
        if (!Grid->STFilterInstantApply())
            Items->AddObject(QStringLiteral("(Применить фильтр)"), STFilterSpecItemLx(ptFilterApply));
        Items->AddObject(QStringLiteral("(Условие...)"), STFilterSpecItemLx(ptFilterSpecItemDialog));
        Items->AddObject(QStringLiteral("(Все)"), STFilterSpecItemLx(ptFilterSpecItemAll));
        Items->AddObject(QStringLiteral("(Не пустые)"), STFilterSpecItemLx(ptFilterSpecItemNotEmties));
        Items->AddObject(QStringLiteral("(Пустые)"), STFilterSpecItemLx(ptFilterSpecItemEmpties));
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

// The features' answer is final: if they return false, the grid's own column search is not tried
// as a second attempt.
bool TDBGridLxCenter::DefaultLocateText(TCustomDBGridLx* Grid, const String& FieldName, const String& Text,
                                        int Options, TLocateTextDirectionLx Direction,
                                        TLocateTextMatchingLx Matching, TLocateTextTreeFindRangeLx TreeFindRange) {
    if (TDatasetFeaturesLx* f = FeaturesOf(Grid))
        return f->LocateText(Grid, FieldName, Text, Options, Direction, Matching, TreeFindRange);
    return LocateTextInGridColumn(Grid, FieldName, Text, Options, Direction, Matching, TreeFindRange);
}

// No event is consulted here, unlike in LocateText; a derived centre changes the behaviour by
// overriding either method.
bool TDBGridLxCenter::MoveRecords(TCustomDBGridLx* Grid, TBMListLx* BookmarkList, int Target, bool CheckOnly) {
    return DefaultMoveRecords(Grid, BookmarkList, Target, CheckOnly);
}

bool TDBGridLxCenter::DefaultMoveRecords(TCustomDBGridLx* Grid, TBMListLx* BookmarkList, int Target,
                                         bool CheckOnly) {
    if (TDatasetFeaturesLx* f = FeaturesOf(Grid)) return f->MoveRecords(Grid, BookmarkList, Target, CheckOnly);
    return false;
}

// Modal and FieldName change places in the call to the features, so keep the argument order in
// mind when editing. With neither features nor an installed procedure the call has no effect.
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
    // The choice depends on the expression type alone; grid and column are there for overriding
    // centres. Types other than number, date-time and boolean get the string operator.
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

// Works in two passes: first it adds the column's values, then it replaces key values with their
// pick texts. Column must not be null here, unlike in the command fill.
void TDBGridLxCenter::StandardFillSTFilterListDataValues(TCustomDBGridLx* Grid, TColumnLx* Column,
                                                         TStrings* Items) {
    // May be null, in which case no values are added, but the pick-text pass below still runs over
    // what Items already holds.
    std::shared_ptr<IMemTableDataFieldValueListLx> values = Column->GetCurrentFieldValueList();
    Items->BeginUpdate();
    try {
        if (values) {
            // The list offers the values the other columns' conditions leave:
            // this column's own condition is switched off while the text is built.
            TSTColumnFilterLx* filter = Column->STFilter();
            String text;
            {
                // The inner block limits how long the condition is off: the guard ends with it,
                // before the value list is filtered and read. If building the text throws, the
                // guard is unwound as well.
                TSTColumnFilterLx::TConditionOff off(filter);
                text = BuildGridFilterText(Grid, LocalFilterConditionText, {}, false, true);
            }
            // The filter has to be set before GetValues, so that the values read are those left by
            // the other columns' conditions.
            values->SetFilter(text);
            TStrings* list = values->GetValues();
            for (int i = 0; i < list->Count(); ++i) Items->AddObject(list->Strings(i), STFilterDataItemLx());
        }
    } catch (...) {
        Items->EndUpdate();
        throw;
    }
    Items->EndUpdate();
    // Key values are offered by their pick texts (the pick list may be the
    // shorter one).
    TStrings* keys = Column->KeyList();
    TStrings* picks = Column->PickList();
    // Without both lists there is nothing to translate, and the raw values stay as they are.
    if (keys->Count() == 0 || picks->Count() == 0) return;
    for (int i = 0; i < Items->Count(); ++i) {
        const int k = keys->IndexOf(Items->Strings(i));
        // Keys and picks are paired by position. With keys 1, 2, 3 and picks A, B, the value 2 is
        // found at k = 1 and becomes B; the value 3 gives k = 2, which is not below the pick count
        // of 2, so it stays 3. A value that is no key gives a negative k and is also kept.
        if (k >= 0 && k < picks->Count()) Items->Put(i, picks->Strings(k));
    }
}

// ---------------------------------------------------------------- indicator-title menu

namespace {

// Owner of the shared menu and of its shared edit items; lives as long as
// the program, as the menus do.
TComponent* SharedMenuOwner() {
    static TComponent* owner = new TComponent(nullptr);
    return owner;
}

// Ties the flag that lets a command into the menu to the action it runs and the caption it shows.
struct TEditEntry {
    TDBGridLxStyleIndicatorTitleMenuLx Menu;
    TDBGridLxEditAction Action;
    const char16_t* Caption;
};
// The order here is the order in the menu. The item array in SharedEditItem and the loop in
// DefaultBuildIndicatorTitleMenu both use a fixed 5, so adding or removing an entry means changing
// those too.
const TEditEntry EditEntries[] = {
    {itmCut, geaCutLx, u"Вырезать"},       {itmCopy, geaCopyLx, u"Копировать"},
    {itmPaste, geaPasteLx, u"Вставить"},   {itmDelete, geaDeleteLx, u"Удалить"},
    {itmSelectAll, geaSelectAllLx, u"Выбрать все"},
};

// The five shared edit items, one per entry; made on first use.
TDBGridLxMenuItem* SharedEditItem(int Index) {
    // Index is not checked and must be 0 to 4. The array keeps the pointers between menu builds,
    // which is why a rebuild must not free these items.
    static TDBGridLxMenuItem* items[5] = {};
    if (!items[Index]) {
        auto* item = new TDBGridLxMenuItem(SharedMenuOwner());
        item->SetCaption(String::fromUtf16(EditEntries[Index].Caption));
        item->SetTitleMenu(EditEntries[Index].Menu);
        const TDBGridLxEditAction a = EditEntries[Index].Action;
        // The grid is looked up at the click, not captured here, so one item serves whichever grid
        // SetGrid named last. With no grid set the click is ignored.
        item->OnClick = [item, a](TObject*) {
            if (TCustomDBGridLx* g = item->Grid()) g->RunEditAction(a);
        };
        items[Index] = item;
    }
    return items[Index];
}

}  // namespace

TPopupMenu* DBGridLxIndicatorTitlePopupMenu() {
    static TPopupMenu* menu = [] {
        // The menu itself belongs to the shared owner, while entries made for one build are owned
        // by the menu. The rebuild uses that difference to decide what to free.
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

// Refills the shared menu from scratch: first the global part, if the title uses it, then copies
// of the entries in the title's own drop-down menu. PopupMenu is set to the shared menu even if
// nothing is added.
void TDBGridLxCenter::DefaultBuildIndicatorTitleMenu(TCustomDBGridLx* Grid, TPopupMenu*& PopupMenu) {
    TPopupMenu* menu = DBGridLxIndicatorTitlePopupMenu();
    TMenuItem* root = menu->Items();
    // Items of the menu's own are freed; the shared ones only leave it.
    while (root->Count() > 0) {
        // Taking the last item each time avoids index shifts, and the loop ends because both
        // branches shorten the list.
        TMenuItem* item = root->Items(root->Count() - 1);
        // Shared edit items have a different owner and are merely detached. Deleting one would
        // leave a dangling pointer in SharedEditItem's array, to be used at the next build.
        if (item->Owner() == menu)
            root->Delete(root->Count() - 1);
        else
            root->Remove(item);
    }
    PopupMenu = menu;
    TDBGridLxIndicatorTitle* title = Grid->IndicatorTitle();
    if (title->UseGlobalMenu()) {
        if (FIndicatorTitleMenus.Contains(itmVisibleColumnsLx)) {
            // Owned by the menu, so the next build recognises it as temporary and frees it.
            auto* sub = new TMenuItem(menu);
            sub->SetCaption(QStringLiteral("Видимые столбцы"));
            root->Add(sub);
            TDBGridColumnsLx* cols = Grid->Columns();
            for (int i = 0; i < cols->Count(); ++i) {
                TColumnLx* col = cols->GetColumn(i);
                // A column without a caption would give a blank entry, so it is skipped.
                if (col->Title()->Caption().isEmpty()) continue;
                auto* item = new TColumnLxMenuItem(menu);
                item->SetColumnLx(col);
                item->SetCaption(col->Title()->Caption());
                item->SetChecked(col->Visible());
                // The handler keeps plain pointers to the grid and the column, so both must still
                // exist when the entry is clicked. It reads the column's current visibility rather
                // than the check mark, which was set when the menu was built.
                item->OnClick = [Grid, col](TObject*) {
                    if (!col->Visible()) {
                        col->SetVisible(true);
                        return;
                    }
                    // The last visible column stays.
                    int visible = 0;
                    // Each visible column adds 1, including those without a caption and so without
                    // an entry. With two visible columns the count is 2 and one may be hidden;
                    // with a single one it is 1 and the click changes nothing.
                    for (int k = 0; k < Grid->Columns()->Count(); ++k) visible += Grid->Columns()->GetColumn(k)->Visible();
                    if (visible > 1) col->SetVisible(false);
                };
                sub->Add(item);
            }
        }
        for (int i = 0; i < 5; ++i) {
            // A command outside the configured set is left out entirely, whereas one that is in
            // the set but cannot run now is shown disabled.
            if (!FIndicatorTitleMenus.Contains(EditEntries[i].Menu)) continue;
            TDBGridLxMenuItem* item = SharedEditItem(i);
            // The item may still point to the grid of an earlier build, so it has to be redirected
            // before it is shown.
            item->SetGrid(Grid);
            // The grid must both permit the action and be able to perform it at this moment. The
            // result is fixed when the menu is built and is not refreshed while the menu is open.
            item->SetEnabled(Grid->EditActions().Contains(EditEntries[i].Action) &&
                             Grid->IsEditActionAvailable(EditEntries[i].Action));
            root->Add(item);
        }
    }
    if (TPopupMenu* own = title->DropdownMenu()) {
        // The separator is added just when something stands above it, so a menu made solely of the
        // program's entries does not begin with a line.
        if (root->Count() > 0) {
            auto* line = new TMenuItem(menu);
            line->SetCaption(QStringLiteral("-"));
            root->Add(line);
        }
        TMenuItem* src = own->Items();
        for (int i = 0; i < src->Count(); ++i) {
            TMenuItem* from = src->Items(i);
            // Entries are copied because a menu item can sit in one parent at a time; adding the
            // originals would take them out of the program's menu. The menu owns the copies, so
            // the next build frees them.
            auto* copy = new TMenuItem(menu);
            // The action first: the item's own settings then stand as they
            // are in the program's menu.
            copy->SetAction(from->Action());
            copy->SetAutoCheck(from->AutoCheck());
            copy->SetAutoHotkeys(from->AutoHotkeys());
            copy->SetAutoLineReduction(from->AutoLineReduction());
            if (from->HasBitmap()) copy->SetBitmap(from->Bitmap());
            copy->SetBreak(from->Break());
            copy->SetCaption(from->Caption());
            copy->SetChecked(from->Checked());
            copy->SetDefault(from->Default());
            copy->SetEnabled(from->Enabled());
            copy->SetGroupIndex(from->GroupIndex());
            copy->SetHelpContext(from->HelpContext());
            copy->SetHint(from->Hint());
            copy->SetImageIndex(from->ImageIndex());
            copy->SetRadioItem(from->RadioItem());
            copy->SetShortCut(from->ShortCut());
            copy->SetVisible(from->Visible());
            copy->SetSubMenuImages(from->SubMenuImages());
            // The handlers are copied as well, so clicking or drawing a copy runs the program's
            // own code.
            copy->OnClick = from->OnClick;
            copy->OnDrawItem = from->OnDrawItem;
            copy->OnAdvancedDrawItem = from->OnAdvancedDrawItem;
            copy->OnMeasureItem = from->OnMeasureItem;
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

// The second stage of the route: with no event on the centre, the grid's own event is tried, and
// then the grid's built-in handling. A centre event therefore replaces both unless its handler
// calls this method.
void TDBGridLxCenter::DefaultIndicatorTitleMouseDown(TCustomDBGridLx* Grid, TGridCoord Cell, TMouseButton Button,
                                                     TShiftState Shift, int X, int Y) {
    if (Grid->OnIndicatorTitleMouseDown)
        Grid->OnIndicatorTitleMouseDown(Grid, Cell, Button, Shift, X, Y);
    else
        Grid->DefaultIndicatorTitleMouseDown(Button, Shift, X, Y);
}

void TDBGridLxCenter::CellMouseClick(TCustomDBGridLx* Grid, TGridCoord Cell, TMouseButton Button, TShiftState Shift,
                                     int X, int Y) {
    if (OnCellMouseClick)
        OnCellMouseClick(Grid, Cell, Button, Shift, X, Y);
    else
        DefaultCellMouseClick(Grid, Cell, Button, Shift, X, Y);
}

void TDBGridLxCenter::DefaultCellMouseClick(TCustomDBGridLx*, TGridCoord, TMouseButton, TShiftState, int, int) {}

void TDBGridLxCenter::DefaultFillSTFilterListValues(TCustomDBGridLx* Grid, TColumnLx* Column, TStrings* Items) {
    Grid->DefaultFillSTFilterListValues(Column, Items);
}

// ---------------------------------------------------------------- the grid's side

// A cell click no program handled on the grid goes to the centre, where
// one handler serves every grid.
void TCustomDBGridLx::DefaultCellMouseClick(const TGridCoord& Cell, TMouseButton Button, TShiftState Shift, int X,
                                            int Y) {
    if (TDBGridLxCenter* c = Center()) c->CellMouseClick(this, Cell, Button, Shift, X, Y);
}

// Made on first request and owned by the grid; callers get a plain pointer that they must not
// delete.
TDBGridLxIndicatorTitle* TCustomDBGridLx::IndicatorTitle() {
    if (!FIndicatorTitle) FIndicatorTitle = std::make_unique<TDBGridLxIndicatorTitle>(this);
    return FIndicatorTitle.get();
}

void TDBGridLxIndicatorTitle::SetDropdownMenu(TPopupMenu* v) {
    FDropdownMenu = v;
    // Asks the menu to notify the grid when it is destroyed, since FDropdownMenu is a plain
    // pointer that does not keep the menu alive. A null v just clears the menu.
    if (v && FGrid) v->FreeNotification(FGrid);
}

void TCustomDBGridLx::IndicatorTitleMouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    // The indicator title is reported as cell 0, 0, so handlers get the same arguments as for any
    // other cell.
    if (TDBGridLxCenter* c = Center()) c->IndicatorTitleMouseDown(this, TGridCoord{0, 0}, Button, Shift, X, Y);
}

// FCenterSet separates a grid that was never given a centre from one given null. The first uses
// the shared centre; after SetCenter(nullptr) the result is null and centre operations are
// skipped.
TDBGridLxCenter* TCustomDBGridLx::Center() const { return FCenterSet ? FCenter : SharedDBGridLxCenter(); }

void TCustomDBGridLx::SetCenter(TDBGridLxCenter* v) {
    // This must come before FCenter changes, because Center() would then return the new centre and
    // the old one would keep the grid in its list. Setting the same centre again removes the grid
    // and registers it anew.
    if (TDBGridLxCenter* old = Center()) old->RemoveChangeNotification(this);
    FCenter = v;
    FCenterSet = true;
    if (v) v->AddChangeNotification(this);
}

// The centre is checked before painting is locked, so the early return leaves no lock behind. Once
// locked, both the normal and the exception path unlock exactly once; a missed unlock would leave
// the lock in place after the call.
void TCustomDBGridLx::DefaultApplyFilter() {
    TDBGridLxCenter* c = Center();
    if (!c) return;
    LockPainting();
    try {
        c->ApplyFilter(this);
    } catch (...) {
        UnlockPainting();
        throw;
    }
    UnlockPainting();
}
