// The find window over a data grid.

#include "gridext/DBGridLxFindDlgs.h"

#include "controls/DBCtrlsLx.h"
#include "grid/DBGridLx.h"
#include "gridcore/DBGridLxGrouping.h"
#include "gridcore/DbUtilsLx.h"
#include "platform/db/DB.h"
#include "platform/ui/Messages.h"
#include "platform/ui/StdCtrls.h"

namespace {
// The one window shared by the grids. Its OnDestroy handler sets this back to nullptr, so a find
// command that comes after its destruction makes a new window instead of using a dead pointer.
TDBGridLxFindDlg* GFindDlg = nullptr;

// Shown as the last item of the column list. bFindClick recognises the choice by its position, not
// by this text, so it has to stay last.
const char* const AllColumns = "<All>";

// The text history and the column list can grow long: their lists show 17
// rows and can be sized; the short fixed lists keep the usual list.
TDBComboBoxLx* MakeCombo(TDBGridLxFindDlg* Form, int X, int Y, int W, bool LongList = false) {
    auto* c = new TDBComboBoxLx(Form);
    c->SetParent(Form);
    c->SetBounds(X, Y, W, 21);
    if (LongList) {
        c->DropDownBox()->SetRows(17);
        c->DropDownBox()->SetSizable(true);
    }
    return c;
}

TLabel* MakeLabel(TDBGridLxFindDlg* Form, const String& Caption, int X, int Y) {
    auto* l = new TLabel(Form);
    l->SetParent(Form);
    l->SetCaption(Caption);
    l->SetBounds(X, Y, 90, 13);
    return l;
}

// The keys are a copy of the shown texts, so an item's text and its key agree. The index is set
// last because it refers to the new items; -1 leaves nothing chosen.
void FillList(TDBComboBoxLx* c, const QStringList& Items, int Selected) {
    c->Items()->Clear();
    for (const String& s : Items) c->Items()->Add(s);
    c->KeyItems()->Assign(c->Items());
    c->SetItemIndex(Selected);
}
}  // namespace

void InitDBGridLxFindDlgs() {
    if (!ExecuteDBGridLxFindDialogProc) ExecuteDBGridLxFindDialogProc = DefaultExecuteDBGridLxFindDialog;
}

TDBGridLxFindDlg* DBGridLxFindDlg() { return GFindDlg; }

void DefaultExecuteDBGridLxFindDialog(TCustomDBGridLx* AGrid, const String& Text, const String& ColumnFieldName,
                                      const TColumnFieldsArrLx& ColumnFields, bool Modal) {
    if (!GFindDlg) {
        // Application owns the window, so its lifetime is not tied to the grid it was first opened
        // over.
        GFindDlg = new TDBGridLxFindDlg(Application);
        GFindDlg->OnDestroy = [](TObject*) { GFindDlg = nullptr; };
    }
    GFindDlg->Execute(AGrid, Text, ColumnFieldName, ColumnFields, Modal);
}

TDBGridLxFindDlg::TDBGridLxFindDlg(TComponent* AOwner) : TForm(AOwner) {
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    SetClientWidth(467);
    SetClientHeight(141);
    SetKeyPreview(true);
    SetCaption(QStringLiteral("Поиск"));

    Label1 = MakeLabel(this, QStringLiteral("&Образец:"), 8, 12);
    cbText = MakeCombo(this, 100, 8, 270, true);
    Label2 = MakeLabel(this, QStringLiteral("&Поиск в:"), 8, 38);
    cbFindIn = MakeCombo(this, 100, 34, 270, true);
    cbMatchType = MakeLabel(this, QStringLiteral("&Совпадение:"), 8, 64);
    cbMatchinType = MakeCombo(this, 100, 60, 150);
    // The order of the items is fixed: bFindClick reads index 1 as a whole-field match, index 2 as
    // a match from the beginning, and anything else as any part.
    FillList(cbMatchinType,
             {QStringLiteral("С любой части поля"), QStringLiteral("Поля целиком"), QStringLiteral("С начала поля")}, 0);
    Label3 = MakeLabel(this, QStringLiteral("Прос&мотр:"), 8, 90);
    cbFindDirection = MakeCombo(this, 100, 86, 150);
    // bFindClick takes index 0 as up and 1 as down; index 2, chosen here at the start, leaves the
    // direction at all.
    FillList(cbFindDirection, {QStringLiteral("Вверх"), QStringLiteral("Вниз"), QStringLiteral("Все")}, 2);
    cbCharCase = new TDBCheckBoxLx(this);
    cbCharCase->SetParent(this);
    cbCharCase->SetCaption(QStringLiteral("С учетом ре&гистра"));
    cbCharCase->SetBounds(262, 62, 120, 17);
    cbUseFormat = new TDBCheckBoxLx(this);
    cbUseFormat->SetParent(this);
    cbUseFormat->SetCaption(QStringLiteral("С у&четом формата"));
    cbUseFormat->SetBounds(262, 88, 120, 17);
    cbUseFormat->SetChecked(true);
    bFind = new TButton(this);
    bFind->SetParent(this);
    bFind->SetCaption(QStringLiteral("На&йти далее"));
    bFind->SetBounds(382, 8, 77, 25);
    // A click carries no shift state, so Ctrl is read from the keyboard at that moment. KeyDown
    // passes the state that came with its key.
    bFind->OnClick = [this](TObject*) { bFindClick(ShiftStateFromKeyboard().Contains(ssCtrl)); };
    bCancel = new TButton(this);
    bCancel->SetParent(this);
    bCancel->SetCaption(QStringLiteral("Закрыть"));
    bCancel->SetBounds(382, 38, 77, 25);
    bCancel->SetCancel(true);
    bCancel->OnClick = [this](TObject*) {
        if (FModal)
            SetModalResult(mrCancel);
        else
            Close();
    };
    // A label's underlined letter takes the person to the list it names.
    Label1->SetFocusControl(cbText);
    Label2->SetFocusControl(cbFindIn);
    cbMatchType->SetFocusControl(cbMatchinType);
    Label3->SetFocusControl(cbFindDirection);
    Label4 = MakeLabel(this, QStringLiteral("Искать в дереве:"), 8, 116);
    dbcTreeFindRange = MakeCombo(this, 100, 112, 150);
    FillList(dbcTreeFindRange,
             {QStringLiteral("Во всех ветвях"), QStringLiteral("В раскрытых ветвях"), QStringLiteral("В текущем уровне"),
              QStringLiteral("В текущей ветке")},
             0);
    // The full height, taken before Execute first cuts the window; Execute sets it again for data
    // shown as a tree.
    FSourceHeight = Height();
    // A new text, direction or tree range starts a new search: with IsFirstTry true, the direction
    // "all" is passed on as it is instead of becoming "down".
    auto changed = [this](TObject*) { IsFirstTry = true; };
    cbText->OnChange = changed;
    cbFindDirection->OnChange = changed;
    dbcTreeFindRange->OnChange = changed;
    cbFindIn->OnChange = [this](TObject*) { FillFindColumnsList(); };
}

void TDBGridLxFindDlg::Execute(TCustomDBGridLx* AGrid, const String& Text, const String&, const TColumnFieldsArrLx&,
                               bool Modal) {
    // The tree range is offered only while the records are shown as a tree;
    // otherwise the window ends above its row.
    TDataSet* ds = AGrid && AGrid->DataSource() ? AGrid->DataSource()->DataSet() : nullptr;
    IMemTableLx* table = ds && ds->Active() ? MemTableOf(ds) : nullptr;
    const bool tree = table && table->TreeModeActive();
    Label4->SetVisible(tree);
    dbcTreeFindRange->SetVisible(tree);
    // The client area is 141 pixels high and the tree list stands at 112, so without a tree the
    // window is cut to a client height of 112.
    if (tree)
        SetHeight(FSourceHeight);
    else
        SetClientHeight(dbcTreeFindRange->Top());
    FGrid = AGrid;
    cbText->SetText(Text);
    FillColumnsList();
    int selected = -1;
    if (AGrid && AGrid->SelectedIndex() >= 0 && AGrid->SelectedIndex() < AGrid->Columns()->Count()) {
        // The column is looked up by its caption because SelectedIndex counts hidden columns and
        // the list does not: with column 1 hidden, grid column 2 is list item 1. Of several equal
        // captions the first is taken; without a match the index stays -1 and FillFindColumnsList
        // chooses "<All>".
        const String caption = (*AGrid->Columns())[AGrid->SelectedIndex()]->Title()->Caption();
        for (int i = 0; i < cbFindIn->Items()->Count(); ++i)
            if (cbFindIn->Items()->Strings(i).compare(caption, Qt::CaseInsensitive) == 0) {
                selected = i;
                break;
            }
    }
    // The handler is taken off while the index is set from code, so that it runs for the person's
    // choices; FillFindColumnsList is called below in its place.
    auto handler = cbFindIn->OnChange;
    cbFindIn->OnChange = nullptr;
    cbFindIn->SetItemIndex(selected);
    cbFindIn->OnChange = handler;
    IsFirstTry = true;
    // A window still open from an earlier command is closed first, since it may be shown again
    // with another form style and as modal.
    if (Visible()) Close();
    FillFindColumnsList();
    FModal = Modal;
    if (Modal) {
        SetFormStyle(fsNormal);
        // The person types the text at once, in the modal window as in the other.
        SetActiveControl(cbText);
        ShowModal();
    } else {
        SetFormStyle(fsStayOnTop);
        Show();
        SetActiveControl(cbText);
    }
}

// Fills the list and FColumns in step, so that a list index is also an index into FColumns. The
// last entry of both is "<All>", with nullptr as its column.
void TDBGridLxFindDlg::FillColumnsList() {
    auto handler = cbFindIn->OnChange;
    cbFindIn->OnChange = nullptr;
    QStringList items;
    FColumns.clear();
    if (FGrid)
        for (int i = 0; i < FGrid->VisibleColumns().Count(); ++i) {
            TColumnLx* c = FGrid->VisibleColumns()[i];
            items << c->Title()->Caption();
            FColumns.push_back(c);
        }
    items << QString::fromLatin1(AllColumns);
    FColumns.push_back(nullptr);
    FillList(cbFindIn, items, -1);
    cbFindIn->OnChange = handler;
}

void TDBGridLxFindDlg::FillFindColumnsList() {
    // With nothing chosen the search covers all columns, which is the last item. Its handler is
    // off meanwhile because it would call this method again.
    if (cbFindIn->ItemIndex() < 0) {
        auto handler = cbFindIn->OnChange;
        cbFindIn->OnChange = nullptr;
        cbFindIn->SetItemIndex(cbFindIn->Items()->Count() - 1);
        cbFindIn->OnChange = handler;
    }
    IsFirstTry = true;
}

// Turns the window's settings into one LocateText call. The text goes into the history before the
// grid is checked, so it is kept even when there is no open data set to search.
void TDBGridLxFindDlg::bFindClick(bool CtrlHeld) {
    const String text = cbText->Text();
    bool known = false;
    // Case is ignored here: after "abc" a search for "ABC" adds no second entry.
    for (int i = 0; i < cbText->Items()->Count(); ++i)
        if (cbText->Items()->Strings(i).compare(text, Qt::CaseInsensitive) == 0) known = true;
    if (!known) cbText->Items()->Add(text);
    if (!FGrid || !FGrid->DataSource() || !FGrid->DataSet() || !FGrid->DataSet()->Active()) return;
    const int in = cbFindIn->ItemIndex();
    int options = 0;
    if (!cbCharCase->Checked()) options |= ltoCaseInsensitiveLx;
    if (cbUseFormat->Checked()) options |= ltoMatchFormatLx;
    if (in == cbFindIn->Items()->Count() - 1) options |= ltoAllFieldsLx;
    TLocateTextDirectionLx dir = ltdAllLx;
    if (cbFindDirection->ItemIndex() == 0) dir = ltdUpLx;
    if (cbFindDirection->ItemIndex() == 1) dir = ltdDownLx;
    // Ctrl turns up into down, and both down and all into up. This comes before the next test, so
    // "all" with Ctrl held is a search upwards.
    if (CtrlHeld) dir = dir == ltdUpLx ? ltdDownLx : ltdUpLx;
    // After a hit, "all" goes on as "down", so that pressing the button again moves on from the
    // record found.
    if (!IsFirstTry && dir == ltdAllLx) dir = ltdDownLx;
    TLocateTextMatchingLx match = ltmAnyPartLx;
    if (cbMatchinType->ItemIndex() == 1) match = ltmWholeLx;
    if (cbMatchinType->ItemIndex() == 2) match = ltmFromBegingLx;
    String field;
    // For "<All>" the entry is nullptr and the field name stays empty; ltoAllFieldsLx tells the
    // search to look in all of them.
    if (in >= 0 && in < static_cast<int>(FColumns.size()) && FColumns[in]) field = FColumns[in]->FieldName();
    TLocateTextTreeFindRangeLx range = lttInAllNodesLx;
    switch (dbcTreeFindRange->ItemIndex()) {
        case 1: range = lttInExpandedNodesLx; break;
        case 2: range = lttInCurrentLevelLx; break;
        case 3: range = lttInCurrentNodeLx; break;
        default: break;
    }
    // A miss leaves IsFirstTry as it was, so a first search that found nothing is repeated with
    // the same direction.
    if (FGrid->LocateText(field, text, options, dir, match, range)) IsFirstTry = false;
}

void TDBGridLxFindDlg::KeyDown(Word& Key, TShiftState Shift) {
    // Enter and Esc belong to the focused control when it claims them (an
    // open list, an edit taking back its typed text).
    TWinControl* focused = ActiveControl();
    if ((Key != VK_RETURN && Key != VK_ESCAPE) || (focused && focused->Perform(CM_WANTSPECIALKEY, Key, 0) != 0)) {
        TForm::KeyDown(Key, Shift);
        return;
    }
    if (Key == VK_RETURN) {
        bFindClick(Shift.Contains(ssCtrl));
        // A zero key marks the key as used up, so it has no further effect once the search has
        // run.
        Key = 0;
    } else {
        Close();  // a modal window ends with Cancel
        Key = 0;
    }
    // A text that was searched is no longer an edit to take back.
    cbText->SetModified(false);
    if (Key != 0) TForm::KeyDown(Key, Shift);
}
