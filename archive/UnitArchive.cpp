// The archive window: its form, its grid and the start over the database.
// The deletion and the extraction live in UnitArchiveActions.cpp.
#include "archive/UnitArchive.h"

#include "archive/DataBase.h"
#include "grid/DBGridLx.h"
#include "grid/DBGridLxFilterRow.h"
#include "gridcore/LxLibADO.h"
#include "gridext/DBGridLxExtensions.h"
#include "gridext/PrnDbglx.h"
#include "platform/core/IniFiles.h"
#include "platform/core/SysUtils.h"
#include "platform/db/DB.h"
#include "platform/db/SqliteDataSet.h"
#include "platform/gfx/Graphics.h"
#include "platform/gfx/ImgList.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Menus.h"
#include "platform/ui/WindowPlace.h"
#include "ranges/Ranges.h"
#include "resources/ToolPictures.h"

#include <cmath>
#include <optional>
#include <utility>

TFormArchive* FormArchive = nullptr;
std::function<TDataBase*()> TFormArchive::DataBaseSource;
std::function<String()> TFormArchive::DataBaseProblem;
std::function<void(TDataSet*, TDataSet*)> TFormArchive::ExtractTarget;

static const String LayoutSection = QStringLiteral("ArchiveParams");

namespace {

const String ArchiveSection = QStringLiteral("FormArchive");
const String RefField = QStringLiteral("Rref_pref");

// One column of the grid: field, title (none: the field's name), width
// (0: the grid's default), alignment of the cells (none: the field's own,
// so numbers stand at the right and texts at the left).
struct TColumnDef {
    const char* Field;
    const char16_t* Title;
    int Width;
    std::optional<TAlignment> Alignment;
    bool CentredTitle;
};

const TColumnDef Columns[] = {
    {"numb", u"№", 0, {}, true},
    {"date1", u"Дата", 65, {}, false},
    {"Rx_type", u"Тип меры", 75, {}, false},
    {"Rx_num", u"№ меры", 0, {}, false},
    {"Rx", u"Rx, Ом", 93, taLeftJustify, true},
    {"Rx_alpha", u"α Rx", 0, taLeftJustify, true},
    {"Rx_beta", u"β Rx", 0, taLeftJustify, true},
    {"A", nullptr, 0, taLeftJustify, false},
    {"description", u"Принадлежит", 312, {}, false},
    {"name", u"Поверитель", 0, {}, false},
    {"Rref_type", u"Тип Rоп", 0, {}, false},
    {"Rref_num", u"№ Rоп", 0, {}, false},
    {"Rref_temp", u"t° Rоп", 0, taLeftJustify, false},
    {"Rref_alpha", u"α Rоп", 0, taLeftJustify, false},
    {"Rref_beta", u"β Rоп", 0, taLeftJustify, false},
    {"num_meas", u"N измер.", 0, taLeftJustify, false},
    {"Rx_power", u"P Rx, Вт", 0, {}, false},
    {"Rx_temp", u"t° Rx", 0, taLeftJustify, false},
    {"sigma", u"Z, %", 0, {}, false},
    {"sigmacompare", u"σ, %", 0, {}, false},
    {"Rref_pref", u"Rоп", 0, {}, false},
    {"decade", u"Декада", 0, taCenter, false},
    {"stage", u"Ступень", 0, taCenter, false},
    {"error", u"Погрешность, %", 0, taLeftJustify, false},
    {"correction", u"Поправка, Ом", 0, taLeftJustify, false},
    {"Ro", u"Ro, Ом", 0, {}, false},
    {"RoAdd", u"Учитывать Ro", 0, {}, false},
};

// The characters the result texts of a protocol take at most.
const std::pair<const char*, int> ResultTextWidths[] = {{"sigma", 13}, {"sigmacompare", 10}};

const char16_t* const Decades[] = {u"0,001 Ом", u"0,01 Ом", u"0,1 Ом", u"1 Ом",   u"10 Ом", u"100 Ом",
                                   u"1кОм",     u"10кОм",   u"100кОм", u"1МОм", u"10МОм"};

}  // namespace

String TFormArchive::ResistanceText(double Value) {
    return FloatToStrF(Value, ffGeneral, 10, 0);
}

TFormArchive::TFormArchive(TComponent* AOwner) : TForm(AOwner) {
    // The grids' find window, clipboard commands and drop-down lists.
    InitDBGridLxExtensions();
    SetName(QStringLiteral("FormArchive"));
    SetCaption(QStringLiteral("Архив"));
    SetBorderIcons(TBorderIcons{biSystemMenu});
    Font()->SetName(QStringLiteral("Tahoma"));
    Font()->SetSize(8);
    SetBounds(0, 0, 970, 300);

    ToolBar1 = new TToolBar(this);
    ToolBar1->SetName(QStringLiteral("ToolBar1"));
    ToolBar1->SetParent(this);
    ToolBar1->SetAlign(alTop);
    ToolBar1->SetHeight(29);
    ToolBar1->SetShowHint(true);
    // The buttons show the program's own pictures; what each does is its
    // hint, as on the main window's bar.
    ImageList1 = new TImageList(this, 16, 16);
    ImageList1->SetName(QStringLiteral("ImageList1"));
    ToolBar1->SetImages(ImageList1);
    auto button = [this](const char* name, const String& hint, TToolPicture picture) {
        auto* b = new TToolButton(this);
        b->SetName(QString::fromLatin1(name));
        b->SetHint(hint);
        b->SetParentShowHint(true);
        b->SetImageIndex(ImageList1->AddResource(ToolPictureResource(picture, 16)));
        b->SetParent(ToolBar1);
        return b;
    };
    TB_Exit = button("TB_Exit", QStringLiteral("Закрыть"), tpExit);
    TB_Exit->OnClick = [this](TObject* s) { TB_ExitClick(s); };
    TB_Print = button("TB_Print", QStringLiteral("Распечатать выделенное"), tpPrint);
    TB_Print->SetVisible(false);
    TB_Print->OnClick = [this](TObject* s) { NPrintClick(s); };
    TB_FromArchive = button("TB_FromArchive", QStringLiteral("Извлечь из архива"), tpExtract);
    TB_FromArchive->OnClick = [this](TObject* s) { NExtractClick(s); };
    ToolButton2 = button("ToolButton2", QStringLiteral("Удалить протокол"), tpDelete);
    ToolButton2->OnClick = [this](TObject* s) { ToolButton2Click(s); };
    ToolButton1 = button("ToolButton1", QStringLiteral("Справка"), tpHelp);
    ToolButton1->SetVisible(false);

    PopupMenu1 = new TPopupMenu(this);
    PopupMenu1->SetName(QStringLiteral("PopupMenu1"));
    NPrint = new TMenuItem(this);
    NPrint->SetName(QStringLiteral("NPrint"));
    NPrint->SetCaption(QStringLiteral("Распечатать выделенное"));
    NPrint->SetVisible(false);
    NPrint->OnClick = [this](TObject* s) { NPrintClick(s); };
    PopupMenu1->Items()->Add(NPrint);
    NExtract = new TMenuItem(this);
    NExtract->SetName(QStringLiteral("NExtract"));
    NExtract->SetCaption(QStringLiteral("Извлечь из архива"));
    NExtract->OnClick = [this](TObject* s) { NExtractClick(s); };
    PopupMenu1->Items()->Add(NExtract);

    BuildGrid();

    PrintDBGridLx1 = new TPrintDBGridLx(this);
    PrintDBGridLx1->SetName(QStringLiteral("PrintDBGridLx1"));
    PrintDBGridLx1->SetDBGridLx(DBGridLx);
    PrintDBGridLx1->SetOptions(TPrintDBGridLxOptions());
    PrintDBGridLx1->SetUnits(MM);
    for (TPageColontitle* c : {PrintDBGridLx1->PageHeader(), PrintDBGridLx1->PageFooter()}) {
        c->Font()->SetName(QStringLiteral("Tahoma"));
        c->Font()->SetHeight(-11);
    }

    OnCreate = [this](TObject* Sender) { FormCreate(Sender); };
    OnCloseQuery = [this](TObject* Sender, bool& CanClose) { FormCloseQuery(Sender, CanClose); };
    OnClose = [this](TObject* Sender, TCloseAction& Action) { FormClose(Sender, Action); };
    OnShow = [this](TObject* Sender) { FormShow(Sender); };
    SetKeyPreview(true);
    OnKeyPress = [this](TObject* Sender, WideChar& Key) { FormKeyPress(Sender, Key); };
    if (!FormArchive) FormArchive = this;
}

TFormArchive::~TFormArchive() {
    // The database may outlive the window (a test's, or the program's own
    // while the main window still lives): its data sets forget the window.
    if (TDataBase* db = DataBaseSource ? DataBaseSource() : nullptr) {
        TSqliteQuery* a = db->DataSet_Archive();
        a->OnCalcFields = nullptr;
        a->BeforeDelete = nullptr;
        a->AfterDelete = nullptr;
        a->AfterOpen = nullptr;
        if (TField* rx = a->FindField(QStringLiteral("Rx"))) rx->OnGetText = nullptr;
    }
    if (FormArchive == this) FormArchive = nullptr;
}

void TFormArchive::BuildGrid() {
    DBGridLx = new TDBGridLx(this);
    DBGridLx->SetName(QStringLiteral("DBGridLx"));
    DBGridLx->SetParent(this);
    DBGridLx->SetAlign(alClient);
    DBGridLx->SetPopupMenu(PopupMenu1);
    DBGridLx->SetOptions(TDBGridOptions{dgEditing, dgTitles, dgIndicator, dgColumnResize, dgColLines, dgRowLines,
                                        dgTabs, dgAlwaysShowSelection, dgCancelOnExit, dgMultiSelect});
    DBGridLx->SetOptionsLx(TDBGridLxOptions{dghFixed3D, dghHighlightFocus, dghClearSelection, dghAutoSortMarking,
                                            dghMultiSortMarking, dghIncSearch, dghDblClickOptimizeColWidth,
                                            dghDialogFind, dghColumnResize, dghColumnMove, dghExtendVertLines});
    // The indicator title is a button with a drop-down sign: it opens the
    // grid's menu of columns and edit commands.
    DBGridLx->IndicatorTitle()->SetTitleButton(true);
    DBGridLx->SetShowIndicatorTitleDropDownSign(true);
    DBGridLx->SetSortLocal(true);
    DBGridLx->STFilter()->SetLocal(true);
    DBGridLx->STFilter()->SetVisible(true);
    DBGridLx->TitleFont()->SetStyle(TFontStyles{fsBold});
    DBGridLx->OnDblClick = [this](TObject* s) { DBGridLxDblClick(s); };
    DBGridLx->OnApplyFilter = [this](TObject*) { ApplyListFilter(); };

    for (const TColumnDef& d : Columns) {
        TColumnLx* c = DBGridLx->Columns()->Add();
        const String field = QString::fromLatin1(d.Field);
        c->SetFieldName(field);
        c->Title()->SetCaption(d.Title ? String::fromUtf16(d.Title) : field);
        if (d.CentredTitle) c->Title()->SetAlignment(taCenter);
        if (d.Width > 0) c->SetWidth(d.Width);
        if (d.Alignment) c->SetAlignment(*d.Alignment);
        // The calculated reference has no order of its own to sort by.
        c->Title()->SetTitleButton(field != RefField);
    }
    DBGridLx->FindFieldColumn(QStringLiteral("Rx_power"))->SetReadOnly(true);
    for (const char* f : {"error", "correction"})
        DBGridLx->FindFieldColumn(QString::fromLatin1(f))->SetDisplayFormat(QStringLiteral("0.00000"));
    TStrings* decades = DBGridLx->FindFieldColumn(QStringLiteral("decade"))->PickList();
    for (const char16_t* d : Decades) decades->Add(String::fromUtf16(d));
    TStrings* stages = DBGridLx->FindFieldColumn(QStringLiteral("stage"))->PickList();
    for (int s = 0; s <= 11; ++s) stages->Add(QString::number(s));
}

void TFormArchive::ApplyListFilter() {
    TDBGridColumnsLx* columns = DBGridLx->Columns();
    try {
        DBGridLx->DefaultApplyFilter();
    } catch (...) {
        RestoreAppliedFilter();
        throw;
    }
    FAppliedFilter.clear();
    for (int i = 0; i < columns->Count(); ++i) {
        TColumnLx* c = columns->GetColumn(i);
        if (!c->STFilter()->ExpressionStr().isEmpty()) FAppliedFilter[c->FieldName()] = c->STFilter()->ExpressionStr();
    }
}

// The list still shows the rows of the conditions applied before: a
// refused text («abc» for a number) must not stand in the filter row as if
// it were applied.
void TFormArchive::RestoreAppliedFilter() {
    TDBGridColumnsLx* columns = DBGridLx->Columns();
    for (int i = 0; i < columns->Count(); ++i) {
        TColumnLx* c = columns->GetColumn(i);
        const auto it = FAppliedFilter.find(c->FieldName());
        const String applied = it == FAppliedFilter.end() ? String() : it->second;
        if (c->STFilter()->ExpressionStr() != applied) c->STFilter()->SetExpressionStr(applied);
    }
    // The editor on its cell shows the condition again, not what was typed.
    DBGridLx->UpdateFilterEdit(true);
}

void TFormArchive::FormKeyPress(TObject*, WideChar& Key) {
    // Enter in the filter row applies the conditions. A text the parser
    // refuses never reaches the list's filter; it is told like one the data
    // set refuses, and the filter row shows what the list is filtered by.
    TWinControl* edit = DBGridLx->FilterEdit();
    if (Key != QChar(13) || !edit || !edit->Focused()) return;
    Key = QChar(0);
    try {
        DBGridLx->ApplyFilter();
    } catch (const Exception& e) {
        RestoreAppliedFilter();
        MessageDlg(e.Message(), mtError, TMsgDlgButtons{mbOK});
    }
}

TSqliteQuery* TFormArchive::DataSet_Archive() const {
    TDataBase* db = DataBaseSource ? DataBaseSource() : nullptr;
    return db ? db->DataSet_Archive() : nullptr;
}

TSqliteQuery* TFormArchive::DataSet_DataArchive() const {
    TDataBase* db = DataBaseSource ? DataBaseSource() : nullptr;
    return db ? db->DataSet_DataArchive() : nullptr;
}

void TFormArchive::AttachDataSets(TDataBase* Db) {
    TSqliteQuery* archive = Db->DataSet_Archive();
    if (!archive->FindField(RefField)) {
        // The calculated field is one of the data set's own and can only
        // join it while it is closed (the main window may have opened it).
        if (archive->Active()) {
            Db->DataSet_DataArchive()->Close();
            archive->Close();
        }
        auto* ref = new TStringField(archive);
        ref->SetFieldName(RefField);
        ref->SetSize(15);
        ref->SetFieldKind(fkCalculated);
        ref->SetDataSet(archive);
    }
    archive->OnCalcFields = [this](TDataSet* d) { DataSet_ArchiveCalcFields(d); };
    archive->BeforeDelete = [this](TDataSet* d) { DataSet_ArchiveBeforeDelete(d); };
    archive->AfterDelete = [this](TDataSet* d) { DataSet_ArchiveAfterDelete(d); };
    // Rx's field is made afresh at every opening.
    auto hookRx = [this](TDataSet* d) {
        if (TField* rx = d->FindField(QStringLiteral("Rx")))
            rx->OnGetText = [this](TField* f, String& t, bool shown) { DataSet_ArchiveRxGetText(f, t, shown); };
        // Z and σ are kept as text columns of 255 characters, but they hold
        // a number with its per-cent sign: their columns open as wide as
        // such a number ("-999,9999999%", "0,000123%"), not as 255 characters.
        for (const auto& [name, characters] : ResultTextWidths)
            if (TField* f = d->FindField(QString::fromLatin1(name))) f->SetDisplayWidth(characters);
    };
    archive->AfterOpen = hookRx;
    Db->OpenArchiveDataSets();
    hookRx(archive);
    DBGridLx->SetDataSource(Db->DS_Archive());
}

void TFormArchive::FormCreate(TObject*) {
    TIniFile ini(SettingsFileName());
    InitLxLibADO();
    // Order, widths, sort markers, visibility and the drop-down rows and
    // width, before the data sets open.
    DBGridLx->RestoreColumnsLayoutIni(SettingsFileName(), LayoutSection, 63);
    // A size no window can take is a damaged one: the default applies.
    const auto size = [&ini](const String& key, int def) {
        const int v = ini.ReadInteger(ArchiveSection, key, def);
        return v >= 100 && v <= 10000 ? v : def;
    };
    const int width = size(QStringLiteral("Width"), 970);
    const int height = size(QStringLiteral("Height"), 300);
    // A place off every screen (one of a screen that is gone) is brought
    // onto the nearest one.
    const TPoint place = VisibleWindowPlace(ini.ReadInteger(ArchiveSection, QStringLiteral("Left"), 0),
                                            ini.ReadInteger(ArchiveSection, QStringLiteral("Top"), 0), width, height);
    SetBounds(place.X, place.Y, width, height);
    FKeptRecNo = ini.ReadInteger(QStringLiteral("Data"), QStringLiteral("RecNoArchive"), 0);
}

void TFormArchive::DoShow() {
    if (!FListOpened) OpenList();
    TForm::DoShow();
}

bool TFormArchive::CannotServe(const String& What, bool Writes) {
    TDataBase* db = DataBaseSource ? DataBaseSource() : nullptr;
    String why;
    if (!db) {
        why = DataBaseProblem ? DataBaseProblem() : String();
        db = DataBaseSource ? DataBaseSource() : nullptr;  // the problem may have gone meanwhile
    }
    if (db && Writes) {
        try {
            db->CheckWritable(What);
        } catch (const EDatabaseError& e) {
            MessageDlg(e.Message(), mtError, TMsgDlgButtons{mbOK});
            return true;
        }
    }
    if (db || why.isEmpty()) return false;
    MessageDlg(What + u'\n' + why, mtError, TMsgDlgButtons{mbOK});
    return true;
}

void TFormArchive::OpenList() {
    // Without a database the list is empty, and says why.
    if (CannotServe(QStringLiteral("Протоколы архива не показаны."), false)) return;
    TDataBase* db = DataBaseSource ? DataBaseSource() : nullptr;
    if (!db) return;
    FListOpened = true;
    try {
        TSqliteQuery* archive = db->DataSet_Archive();
        // A protocol stored meanwhile stays the current record.
        const Variant current = archive->Active() && !archive->IsEmpty()
                                    ? archive->FieldByName(QStringLiteral("id"))->AsVariant()
                                    : Variant::Null();
        AttachDataSets(db);
        // A record that is no longer there leaves the list on its first.
        // Restored sort markers are applied once, so that they never show
        // over rows in another order.
        if (DBGridLx->SortMarkedColumns().Count() > 0) DBGridLx->DefaultApplySorting();
        if (!current.IsNull() && archive->Locate(QStringLiteral("id"), current, {})) return;
        archive->First();
        if (FKeptRecNo >= 1) archive->SetRecNo(FKeptRecNo);
    } catch (const Exception& e) {
        // A list that could not be read (another program held the file) is
        // read again when the window shows next, not left empty for good.
        FListOpened = false;
        MessageDlg(e.Message(), mtError, TMsgDlgButtons{mbOK});
    }
}

void TFormArchive::FormCloseQuery(TObject*, bool& CanClose) {
    try {
        PostPendingEdits(DataSet_Archive());
    } catch (const Exception& e) {
        CanClose = false;
        MessageDlg(e.Message(), mtError, TMsgDlgButtons{mbOK});
    }
}

void TFormArchive::FormShow(TObject*) {
    TSqliteQuery* archive = DataSet_Archive();
    if (!archive || !archive->Active() || DBGridLx->SortMarkedColumns().Count() == 0) return;
    // Rows posted since the sort (a protocol stored at the end of a
    // comparison) stand where they were added until it is applied again.
    try {
        DBGridLx->DefaultApplySorting();
    } catch (const Exception& e) {
        MessageDlg(e.Message(), mtError, TMsgDlgButtons{mbOK});
    }
}

void TFormArchive::FormClose(TObject*, TCloseAction& Action) {
    Action = caHide;
    try {
        DBGridLx->SaveColumnsLayoutIni(SettingsFileName(), LayoutSection, false);
    } catch (const Exception& e) {
        // The window still closes; the layout is only a convenience.
        MessageDlg(e.Message(), mtError, TMsgDlgButtons{mbOK});
    }
}

int TFormArchive::RecNoToKeep() const {
    TSqliteQuery* a = DataSet_Archive();
    if (a && !a->Active() && !FListOpened) {
        // Never read: the record it would have started on, as the file
        // tells without reading the list.
        try {
            TSqliteQuery count(nullptr);
            count.SetConnection(DataBaseSource()->Connection());
            count.SetSQL(QStringLiteral("select count(*) from archive"));
            count.Open();
            const int n = count.Fields()->Fields(0)->AsInteger();
            return n == 0 ? 0 : (FKeptRecNo >= 1 && FKeptRecNo <= n ? FKeptRecNo : 1);
        } catch (const EDatabaseError&) {
            // A file that cannot say: the record kept so far stays kept (this
            // runs while the settings are written at the program's end).
            return std::max(0, FKeptRecNo);
        }
    }
    if (!a || !a->Active() || a->IsEmpty()) return 0;
    return std::max(0, a->RecNo());
}

void TFormArchive::DataSet_ArchiveCalcFields(TDataSet* DataSet) {
    TField* rref = DataSet->FieldByName(QStringLiteral("Rref"));
    TField* range = DataSet->FieldByName(QStringLiteral("Combo_Res"));
    String text;
    if (!rref->IsNull()) {
        // A row stored without a range (a box's Ro) counts as range 0; a
        // range no table has (a number of any size another tool left) shows
        // no unit.
        const double r = range->IsNull() ? 0 : range->AsFloat();
        const bool known = r >= 0 && r < RangeCount && r == std::trunc(r);
        text = FloatToStr(rref->AsFloat()) + (known ? Dig[static_cast<int>(r)].pref : String());
    }
    DataSet->FieldByName(RefField)->SetAsString(text.left(15));
}

void TFormArchive::DataSet_ArchiveRxGetText(TField* Sender, String& Text, bool) {
    Text = Sender->IsNull() ? String() : ResistanceText(Sender->AsFloat());
}

void TFormArchive::DBGridLxDblClick(TObject*) {
    TB_FromArchive->Click();
}

void TFormArchive::TB_ExitClick(TObject*) {
    Close();
}

void TFormArchive::NPrintClick(TObject*) {}
