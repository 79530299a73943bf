// The reference-measure list.
#include "archive/UnitListRref.h"

#include "archive/DataBase.h"
#include "archive/UnitArchive.h"
#include "grid/DBGridLx.h"
#include "gridext/DBGridLxExtensions.h"
#include "platform/core/IniFiles.h"
#include "platform/core/SysUtils.h"
#include "platform/db/DB.h"
#include "platform/db/SqliteDataSet.h"
#include "platform/gfx/Graphics.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/WindowPlace.h"
#include "ranges/Ranges.h"

// Keeps a list of reference measures in a database table and moves a measure between that list and
// whoever owns the current one, using three callbacks for the database, for reading the current
// measure and for taking over a chosen one. The button handlers first pass through OpenList, which
// opens the query when needed and binds the grid to it, so a list that could not be opened at
// creation is tried again at the next press. The `res` field holds ohms while the exchanged value
// is in the unit of its range, so both transfer directions convert. Edits still open are posted
// when the window is asked to close.
TFormListRref* FormListRref = nullptr;
std::function<TDataBase*()> TFormListRref::DataBaseSource;
std::function<bool(TReferenceMeasure&)> TFormListRref::ReferenceSource;
std::function<void(const TReferenceMeasure&)> TFormListRref::ReferenceTarget;

namespace {

const String ListSection = QStringLiteral("FormListRref");

void ShowError(const String& Text) {
    MessageDlg(Text, mtError, TMsgDlgButtons{mbOK});
}

// The index is checked before Dig is read with it; an invalid range counts as not kilo-ohms, so
// its value passes through unscaled.
bool InKiloOhms(int Range) {
    return IsValidRange(Range) && Dig[Range].pref == QStringLiteral("кОм");
}

}  // namespace

TFormListRref::TFormListRref(TComponent* AOwner) : TForm(AOwner) {
    // The grids' find window, clipboard commands and drop-down lists.
    InitDBGridLxExtensions();
    SetName(QStringLiteral("FormListRref"));
    SetCaption(QStringLiteral("Список Rоп"));
    SetBorderStyle(bsDialog);
    Font()->SetName(QStringLiteral("Tahoma"));
    Font()->SetSize(8);
    SetClientWidth(300);
    SetClientHeight(260);

    auto button = [this](const char* name, int left, int top, const String& caption) {
        auto* b = new TButton(this);
        b->SetName(QString::fromLatin1(name));
        b->SetParent(this);
        b->SetBounds(left, top, 140, 25);
        b->SetCaption(caption);
        return b;
    };
    B_InTable = button("B_InTable", 8, 8, QStringLiteral("Rоп в список"));
    B_InTable->OnClick = [this](TObject* s) { B_InTableClick(s); };
    B_FromTable = button("B_FromTable", 152, 8, QStringLiteral("из списка в Rоп"));
    B_FromTable->OnClick = [this](TObject* s) { B_FromTableClick(s); };
    B_Add = button("B_Add", 8, 38, QStringLiteral("добавить строку"));
    B_Add->OnClick = [this](TObject* s) { B_AddClick(s); };
    B_Delete = button("B_Delete", 152, 38, QStringLiteral("удалить строку"));
    B_Delete->OnClick = [this](TObject* s) { B_DeleteClick(s); };

    DBGridLxRref = new TDBGridLx(this);
    DBGridLxRref->SetName(QStringLiteral("DBGridLxRref"));
    DBGridLxRref->SetParent(this);
    DBGridLxRref->SetBounds(0, 70, 300, 190);
    DBGridLxRref->SetAlign(alBottom);
    DBGridLxRref->TitleFont()->SetStyle(TFontStyles{fsBold});
    DBGridLxRref->OnDblClick = [this](TObject* s) { B_FromTableClick(s); };
    const struct {
        const char* Field;
        const char16_t* Title;
    } columns[] = {{"id", u"id"}, {"type", u"Тип меры"}, {"numb", u"Номер меры"}, {"res", u"Rоп, Ом"}};
    for (const auto& d : columns) {
        TColumnLx* c = DBGridLxRref->Columns()->Add();
        c->SetFieldName(QString::fromLatin1(d.Field));
        c->Title()->SetCaption(String::fromUtf16(d.Title));
        c->SetWidth(80);
    }
    // The key column is hidden by its position, so `id` has to stay the first entry of the table
    // above.
    DBGridLxRref->Columns()->GetColumn(0)->SetVisible(false);

    OnCreate = [this](TObject* Sender) { FormCreate(Sender); };
    OnCloseQuery = [this](TObject* Sender, bool& CanClose) { FormCloseQuery(Sender, CanClose); };
    // The first instance becomes the global one; the destructor clears the pointer only if it
    // still refers to the form being destroyed.
    if (!FormListRref) FormListRref = this;
}

TFormListRref::~TFormListRref() {
    if (FormListRref == this) FormListRref = nullptr;
}

// The database is asked for on each call and the query is not kept, so a database opened or
// replaced later is picked up.
TSqliteQuery* TFormListRref::ADOQueryRref() const {
    TDataBase* db = DataBaseSource ? DataBaseSource() : nullptr;
    return db ? db->ADOQueryRref() : nullptr;
}

// Returns the opened query, or nullptr without a database. Say decides whether the reason is
// shown, and an unknown (empty) reason shows nothing. A failure to open is raised to the caller.
TSqliteQuery* TFormListRref::OpenList(bool Say) {
    TSqliteQuery* q = ADOQueryRref();
    if (!q && Say && TFormArchive::DataBaseProblem) {
        const String why = TFormArchive::DataBaseProblem();
        q = ADOQueryRref();  // the problem may have gone meanwhile
        if (!q && !why.isEmpty()) ShowError(QStringLiteral("Список Rоп недоступен.\n") + why);
    }
    if (!q) return nullptr;
    if (!q->Active()) q->Open();
    // A query in hand means DataBaseSource is set and has just given a database, so neither is
    // tested again.
    TDataBase* db = DataBaseSource();
    // Binds the grid at the first successful call, and again if the database's data source has
    // changed.
    if (DBGridLxRref->DataSource() != db->DS_Rref()) DBGridLxRref->SetDataSource(db->DS_Rref());
    return q;
}

void TFormListRref::FormCreate(TObject*) {
    TIniFile ini(SettingsFileName());
    // A place off every screen (one of a screen that is gone) is brought
    // onto the nearest one.
    const TPoint place = VisibleWindowPlace(ini.ReadInteger(ListSection, QStringLiteral("Left"), 0),
                                            ini.ReadInteger(ListSection, QStringLiteral("Top"), 0), Width(), Height());
    SetLeft(place.X);
    SetTop(place.Y);
    try {
        // Without a database the start has said why already.
        OpenList(false);
    } catch (const Exception& e) {
        ShowError(e.Message());
    }
}

String TFormListRref::RangeRefusal(double Ohms, int Range, const String& RangeText) {
    if (!IsValidRange(Range)) return QStringLiteral("Не выбран предел.");
    const TDig& d = Dig[Range];
    if (0.09 * d.resist <= Ohms && Ohms <= 1.01 * d.resist) return String();
    return QStringLiteral("Для предела \"") + RangeText + QStringLiteral("\" Rоп действительное ") +
           QStringLiteral("должно находиться в пределах от ") + FloatToStr(0.09 * d.nom) + d.pref +
           QStringLiteral(" до ") + FloatToStr(1.01 * d.nom) + d.pref;
}

void TFormListRref::B_InTableClick(TObject*) {
    TReferenceMeasure r;
    // The measure is read before a row is appended, so a source that declines leaves the list
    // untouched.
    if (!ReferenceSource || !ReferenceSource(r)) return;
    TSqliteQuery* q = OpenList();
    if (!q) return;
    q->Append();
    try {
        // Stored in ohms whatever the range: 10 on a kilo-ohm range becomes 10000.
        q->FieldByName(QStringLiteral("res"))->SetAsFloat(InKiloOhms(r.Range) ? r.Value * 1000 : r.Value);
        q->FieldByName(QStringLiteral("type"))->SetAsString(r.Type);
        q->FieldByName(QStringLiteral("numb"))->SetAsString(r.Number);
        q->Post();
    } catch (...) {
        // Nothing half-filled is left for the next append to post.
        if (q->State() == dsInsert) q->Cancel();
        throw;
    }
}

void TFormListRref::B_FromTableClick(TObject*) {
    TSqliteQuery* q = OpenList();
    if (!q) return;
    if (q->IsEmpty()) {
        ShowError(QStringLiteral("Нет данных для Rоп!"));
        return;
    }
    TReferenceMeasure r;
    // Here the current measure is read for its range and range text; its value, type and number
    // are replaced below, and whatever else it holds goes to the target unchanged.
    if (!ReferenceSource || !ReferenceSource(r)) return;
    const double ohms = q->FieldByName(QStringLiteral("res"))->AsFloat();
    // Checked while still in ohms, before the conversion to the range's unit; a refusal leaves the
    // current measure as it was.
    const String refusal = RangeRefusal(ohms, r.Range, r.RangeText);
    if (!refusal.isEmpty()) {
        ShowError(refusal);
        return;
    }
    // The main window shows Rоп in its range's unit.
    r.Value = InKiloOhms(r.Range) ? ohms / 1000 : ohms;
    r.Type = q->FieldByName(QStringLiteral("type"))->AsString();
    r.Number = q->FieldByName(QStringLiteral("numb"))->AsString();
    if (ReferenceTarget) ReferenceTarget(r);
}

// A row that cannot be posted keeps the window open with its error, so what was typed can be
// corrected.
void TFormListRref::FormCloseQuery(TObject*, bool& CanClose) {
    try {
        PostPendingEdits(ADOQueryRref());
    } catch (const Exception& e) {
        CanClose = false;
        ShowError(e.Message());
    }
}

void TFormListRref::B_AddClick(TObject*) {
    TSqliteQuery* q = OpenList();
    if (!q) return;
    // The row is not posted here; it stays open for typing, and closing the window posts it if
    // nothing has done so earlier.
    q->Append();
    // The new row is typed into at once, from its first cell.
    if (!DBGridLxRref->CanFocus()) return;
    DBGridLxRref->SetFocus();
    // Looks for the first visible column because column 0, the key, is hidden; as the grid is
    // built, this selects index 1.
    for (int i = 0; i < DBGridLxRref->Columns()->Count(); ++i)
        if (DBGridLxRref->Columns()->GetColumn(i)->Visible()) {
            DBGridLxRref->SetSelectedIndex(i);
            break;
        }
}

// Deletes the current row, with no question asked in this handler; an empty list or a missing
// database does nothing more.
void TFormListRref::B_DeleteClick(TObject*) {
    TSqliteQuery* q = OpenList();
    if (q && !q->IsEmpty()) q->Delete();
}
