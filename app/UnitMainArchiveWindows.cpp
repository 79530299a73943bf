// The main window's side of the archive window and the reference list: the
// database they work on, a protocol extracted from the archive becoming the
// current comparison, and the list's reference going into the settings.
#include "app/UnitMain.h"
#include "archive/DataBase.h"
#include "archive/UnitArchive.h"
#include "archive/UnitListRref.h"
#include "numedits/FlEdit.h"
#include "numedits/NumEdit.h"
#include "platform/core/SysUtils.h"
#include "platform/core/Variant.h"
#include "platform/db/SqliteDataSet.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "ranges/Ranges.h"

#include <cmath>
#include <limits>
#include <optional>

namespace {

// What the extraction takes over of an archive row, read in full and
// checked before anything of the window or the file changes.
struct TArchivedProtocol {
    Variant Date, Numb, Description, Name;  // Null where the protocol has none
    String RrefType, RrefNum, RxType, RxNum, Sigma, SigmaCompare;
    double RrefTemp = 0, RrefAlpha = 0, RrefBeta = 0, Rref = 0;
    double Rx = 0, RxTemp = 0, RxAlpha = 0, RxBeta = 0;
    int Range = 0, Current = 0, NumMeas = 0, Interval = 0;
    bool WithoutTerm = false, SingleZero = false;
    std::vector<TReadingRow> Rows;
    std::vector<int> Nums;
};

[[noreturn]] void Refuse(const String& Why) {
    throw Exception(QStringLiteral("Протокол не извлечён: ") + Why);
}

using TStored = TDataBase::TStoredValue;

String StoredText(const TStored& v) {
    switch (v.Kind) {
    case TStored::skInteger: return QString::number(v.Integer);
    case TStored::skReal: return FloatToStr(v.Real);
    case TStored::skText: return QStringLiteral("«%1»").arg(v.Text.left(40));
    case TStored::skBlob: return QStringLiteral("двоичные данные");
    default: return QStringLiteral("пусто");
    }
}

// The values of one stored row, each checked as the window will take it:
// a value that is no number where a number belongs, outside what its edit
// or table takes, or missing where it is needed refuses the protocol with a
// message naming it. Where names the value's row in the messages ("" for
// the protocol itself, "показания 3" for a reading).
class TStoredRow {
public:
    TStoredRow(std::vector<std::pair<String, TStored>> Values, String Where)
        : FValues(std::move(Values)), FWhere(std::move(Where)) {}

    const TStored& Value(const char* Name) const {
        const String n = QString::fromLatin1(Name).toLower();
        for (const auto& [name, v] : FValues)
            if (name == n) return v;
        Refuse(QStringLiteral("в архиве нет столбца «%1».").arg(QString::fromLatin1(Name)));
    }

    // A finite number between Min and Max; Null is IfNull when the value
    // may be missing (a box's Ro row has no range, temperatures may be
    // empty), else a refusal.
    double Number(const char* Name, double Min, double Max, std::optional<double> IfNull = std::nullopt) const {
        const TStored& v = Value(Name);
        if (v.Kind == TStored::skNull) {
            if (!IfNull) Refuse(QStringLiteral("нет значения %1.").arg(Named(Name)));
            return *IfNull;
        }
        if (!v.IsNumber() || !std::isfinite(v.Number()))
            Refuse(QStringLiteral("значение %1 (%2) не является числом.").arg(Named(Name), StoredText(v)));
        if (v.Number() < Min || v.Number() > Max)
            Refuse(QStringLiteral("значение %1 (%2) вне пределов от %3 до %4.")
                       .arg(Named(Name), StoredText(v), FloatToStr(Min), FloatToStr(Max)));
        return v.Number();
    }

    int Whole(const char* Name, int Min, int Max, std::optional<int> IfNull = std::nullopt) const {
        const TStored& v = Value(Name);
        if (v.Kind == TStored::skNull) {
            if (!IfNull) Refuse(QStringLiteral("нет значения %1.").arg(Named(Name)));
            return *IfNull;
        }
        const bool whole = v.Kind == TStored::skInteger ||
                           (v.Kind == TStored::skReal && std::isfinite(v.Real) && std::trunc(v.Real) == v.Real);
        if (!whole) Refuse(QStringLiteral("значение %1 (%2) не является целым числом.").arg(Named(Name), StoredText(v)));
        if (v.Number() < Min || v.Number() > Max)
            Refuse(QStringLiteral("значение %1 (%2) вне пределов от %3 до %4.").arg(Named(Name), StoredText(v)).arg(Min).arg(Max));
        return static_cast<int>(v.Number());
    }

    // Yes or no: any whole number (not 0 is yes), Null is no.
    bool Flag(const char* Name) const {
        const TStored& v = Value(Name);
        if (v.Kind == TStored::skNull) return false;
        if (v.Kind != TStored::skInteger)
            Refuse(QStringLiteral("значение %1 (%2) не означает ни «да», ни «нет».").arg(Named(Name), StoredText(v)));
        return v.Integer != 0;
    }

    // A text of at most MaxLength characters (0: any), as the grid shows it.
    String Text(const char* Name, TDataSet* Row, int MaxLength) const {
        const TStored& v = Value(Name);
        if (v.Kind == TStored::skBlob) Refuse(QStringLiteral("значение %1 не является текстом.").arg(Named(Name)));
        const String text = v.Kind == TStored::skNull ? String() : Row->FieldByName(QString::fromLatin1(Name))->AsString();
        if (MaxLength > 0 && text.size() > MaxLength)
            Refuse(QStringLiteral("значение %1 длиннее %2 знаков.").arg(Named(Name)).arg(MaxLength));
        return text;
    }

private:
    String Named(const char* Name) const {
        return QStringLiteral("«%1»").arg(QString::fromLatin1(Name)) + (FWhere.isEmpty() ? String() : u' ' + FWhere);
    }

    std::vector<std::pair<String, TStored>> FValues;
    String FWhere;
};

TArchivedProtocol ReadProtocol(TDataBase& Db, TDataSet* Protocol, const TFormMain& W) {
    TArchivedProtocol p;
    TField* idField = Protocol->FieldByName(QStringLiteral("id"));
    if (idField->IsNull()) Refuse(QStringLiteral("у него нет номера записи в архиве."));
    const long long id = idField->AsLargeInt();
    std::vector<std::pair<String, TStored>> values = Db.StoredProtocol(id);
    if (values.empty()) Refuse(QStringLiteral("его нет в архиве."));
    const TStoredRow a(std::move(values), String());

    // The header, as far as the protocol has one.
    auto headerText = [&](const char* Name) {
        const String t = a.Text(Name, Protocol, TDataBase::ArchiveTextSize(QString::fromLatin1(Name)));
        return t.isEmpty() ? Variant::Null() : Variant(t);
    };
    p.Numb = headerText("numb");
    p.Description = headerText("description");
    p.Name = headerText("name");
    if (a.Value("date1").Kind == TStored::skBlob ||
        (a.Value("date1").Kind != TStored::skNull && Protocol->FieldByName(QStringLiteral("date1"))->IsNull()))
        Refuse(QStringLiteral("значение «date1» (%1) не является датой.").arg(StoredText(a.Value("date1"))));
    p.Date = Protocol->FieldByName(QStringLiteral("date1"))->AsVariant();

    p.RrefType = a.Text("Rref_type", Protocol, W.Rref_Type->MaxLength());
    p.RrefNum = a.Text("Rref_num", Protocol, W.Rref_Number->MaxLength());
    p.RxType = a.Text("Rx_type", Protocol, W.Rx_Type->MaxLength());
    p.RxNum = a.Text("Rx_num", Protocol, W.Rx_Number->MaxLength());
    p.Sigma = a.Text("sigma", Protocol, 0);
    p.SigmaCompare = a.Text("sigmacompare", Protocol, 0);
    // The numbers go into the window's edits: each within what its edit takes.
    auto edit = [&](const char* Name, const TFloatEdit* E, std::optional<double> IfNull) {
        return a.Number(Name, E->Min(), E->Max(), IfNull);
    };
    p.Rref = edit("Rref", W.FE_R20, std::nullopt);
    p.RrefTemp = edit("Rref_temp", W.FE_TempRref, 0.0);
    p.RrefAlpha = edit("Rref_alpha", W.FE_AlphaRref, 0.0);
    p.RrefBeta = edit("Rref_beta", W.FE_BetaRref, 0.0);
    p.Rx = a.Number("Rx", -std::numeric_limits<double>::max(), std::numeric_limits<double>::max());
    p.RxTemp = edit("Rx_temp", W.FE_TempRx, 0.0);
    p.RxAlpha = edit("Rx_alpha", W.FE_AlphaRx, 0.0);
    p.RxBeta = edit("Rx_beta", W.FE_BetaRx, 0.0);
    // Null counts as 0 where the row may have nothing (a box's Ro row has
    // no range).
    p.Range = a.Whole("Combo_Res", 0, RangeCount - 1, 0);
    p.Current = a.Whole("Combo_Current", 0, CompRowCount(p.Range) - 1, 0);
    p.NumMeas = a.Whole("num_meas", 1, 32767);
    p.Interval = a.Whole("interval", 0, 32767, 0);
    p.WithoutTerm = a.Flag("without_term");
    p.SingleZero = a.Flag("single_zero");

    int k = 0;
    for (std::vector<TStored>& values : Db.StoredReadings(id)) {
        ++k;
        std::vector<std::pair<String, TStored>> named;
        const char* names[] = {"u20", "uizm", "miss", "num"};
        for (int i = 0; i < 4; ++i) named.emplace_back(QString::fromLatin1(names[i]), values[static_cast<std::size_t>(i)]);
        const TStoredRow r(std::move(named), QStringLiteral("показания %1").arg(k));
        constexpr double Any = std::numeric_limits<double>::max();
        TReadingRow row;
        row.U20 = r.Number("U20", -Any, Any);
        row.Uizm = r.Number("Uizm", -Any, Any, 0.0);
        row.miss = r.Flag("miss");
        p.Rows.push_back(row);
        p.Nums.push_back(r.Whole("num", -32768, 32767));
    }
    if (p.Rows.empty()) Refuse(QStringLiteral("в архиве нет его показаний."));
    return p;
}

}  // namespace

void TFormMain::HookArchiveWindows(bool On) {
    if (!On) {
        TFormArchive::DataBaseSource = nullptr;
        TFormArchive::DataBaseProblem = nullptr;
        TFormArchive::ExtractTarget = nullptr;
        TFormListRref::DataBaseSource = nullptr;
        TFormListRref::ReferenceSource = nullptr;
        TFormListRref::ReferenceTarget = nullptr;
        return;
    }
    auto source = [this]() -> TDataBase* { return FDataBase && FDataBase->Connected() ? FDataBase : nullptr; };
    TFormArchive::DataBaseSource = source;
    // Asked only when there is no database: opening it again says why.
    TFormArchive::DataBaseProblem = [this]() -> String {
        try {
            DataBase();
        } catch (const Exception& e) {
            return e.Message();
        }
        return String();
    };
    TFormListRref::DataBaseSource = source;
    TFormArchive::ExtractTarget = [this](TDataSet* a, TDataSet* r) { ExtractProtocol(a, r); };
    TFormListRref::ReferenceSource = [this](TReferenceMeasure& r) {
        r.Type = Rref_Type->Text();
        r.Number = Rref_Number->Text();
        r.Value = FE_R20->Value();
        r.Range = ChosenRange();
        r.RangeText = Combo_Res->Text();
        return true;
    };
    TFormListRref::ReferenceTarget = [this](const TReferenceMeasure& r) {
        // The running comparison computes its result from the Rоп it was
        // started with; another one now would give a wrong Rx.
        if (Measuring()) {
            MessageDlg(QStringLiteral("Rоп нельзя изменить, пока идёт измерение."), mtError, TMsgDlgButtons{mbOK});
            return;
        }
        FE_R20->SetValue(r.Value);
        Rref_Type->SetText(r.Type);
        Rref_Number->SetText(r.Number);
    };
}

void TFormMain::TB_ArchiveClick(TObject*) {
    if (FormArchive) FormArchive->Show();
}

void TFormMain::Rref_ListClick(TObject*) {
    if (FormListRref) FormListRref->Show();
}

void TFormMain::ExtractProtocol(TDataSet* Protocol, TDataSet*) {
    // Readings of a running comparison would mix with the archived ones.
    if (Measuring())
        throw Exception(QStringLiteral("Протокол нельзя извлечь из архива, пока идёт измерение."));
    TDataBase& db = DataBase();
    db.CheckWritable(QStringLiteral("Протокол не извлечён."));
    const TArchivedProtocol p = ReadProtocol(db, Protocol, *this);

    // The file gets the header and the readings in one transaction: a kill
    // or a failure leaves the old ones or the new ones, never `data` empty.
    TSqliteConnection* conn = db.Connection();
    TSqliteQuery* header = db.ADOQueryCSM();
    if (!header->Active()) header->Open();
    TSqliteQuery* data = db.ADOQuery();
    if (data->Active()) {
        if (data->UpdatesPending()) data->CancelBatch();
        data->Close();
    }
    const bool headerPending = header->UpdatesPending();
    conn->BeginTrans();
    try {
        // The header, written at once so that it stays with the protocol
        // shown. A protocol with a header of its own brings all of it back,
        // what it was stored without included: a value of the header typed
        // for another protocol would print and store with this one. An
        // older protocol stored without any header never empties the one
        // the user typed for the protocols to come.
        const std::pair<const char*, Variant> taken[] = {
            {"data_protocol", p.Date}, {"numb", p.Numb}, {"description", p.Description}, {"name", p.Name}};
        bool any = false;
        for (const auto& t : taken) any = any || !t.second.IsNull();
        if (any) {
            if (header->IsEmpty()) header->Append();
            else header->Edit();
            for (const auto& [field, value] : taken) header->FieldByName(QString::fromLatin1(field))->SetAsVariant(value);
            header->Post();
        }
        if (header->UpdatesPending()) header->UpdateBatch();

        // The readings replace those of the current comparison.
        db.ClearData();
        data->Open();
        for (size_t i = 0; i < p.Rows.size(); ++i) {
            data->Append();
            data->FieldByName(QStringLiteral("U20"))->SetAsFloat(p.Rows[i].U20);
            data->FieldByName(QStringLiteral("Uizm"))->SetAsFloat(p.Rows[i].Uizm);
            data->FieldByName(QStringLiteral("miss"))->SetAsBoolean(p.Rows[i].miss);
            data->FieldByName(QStringLiteral("num"))->SetAsInteger(p.Nums[i]);
            data->Post();
        }
        data->UpdateBatch();
        conn->CommitTrans();
    } catch (...) {
        if (header->State() == dsEdit || header->State() == dsInsert) header->Cancel();
        if (data->State() == dsInsert) data->Cancel();
        // The readings shown are those the file still holds.
        try {
            conn->RollbackTrans();
            // The rollback puts the header's change back into its cache; the
            // extraction did not happen, so it goes (the user's own pending
            // change, if any, stays with it).
            if (!headerPending && header->UpdatesPending()) header->CancelBatch();
            if (data->Active() && data->UpdatesPending()) data->CancelBatch();
            data->Close();
            data->Open();
            ShowReadings(data);
        } catch (const Exception&) {
            // The first error is the one to report.
        }
        throw;
    }

    // The last result goes with the readings it stood on; nothing the
    // window is set to below corrects it meanwhile.
    RunResult.Complete = false;
    Rref_Type->SetText(p.RrefType);
    Rref_Number->SetText(p.RrefNum);
    FE_TempRref->SetValue(p.RrefTemp);
    FE_AlphaRref->SetValue(p.RrefAlpha);
    FE_BetaRref->SetValue(p.RrefBeta);
    Combo_Res->SetItemIndex(p.Range);
    Combo_ResChange(Combo_Res);
    FE_R20->SetValue(p.Rref);
    Combo_Current->SetItemIndex(p.Current);
    Combo_Power->SetItemIndex(p.Current);
    FE_R20Change(FE_R20);
    IE_NumMeas->SetValue(p.NumMeas);
    IE_Interval->SetValue(p.Interval);
    CB_Termostated->SetChecked(p.WithoutTerm);
    CB_TermostatedClick(CB_Termostated);
    CB_SetZero->SetChecked(p.SingleZero);
    CB_SetZeroClick(CB_SetZero);
    Rx_Type->SetText(p.RxType);
    Rx_Number->SetText(p.RxNum);
    FE_TempRx->SetValue(p.RxTemp);
    FE_AlphaRx->SetValue(p.RxAlpha);
    FE_BetaRx->SetValue(p.RxBeta);

    // The protocol's result as it was stored: its readings with the
    // rejections they were stored with (a second rejection over them
    // would pick others), its Z, its Rx, and what they stand on.
    TRunResult r;
    r.Range = p.Range;
    r.Current = p.Current;
    r.Rref = p.Rref;
    r.NumMeas = p.NumMeas;
    // The count the run rejected by and divided by: the readings taken, two
    // more than asked for when more than four were asked for.
    r.ReadingCount = p.NumMeas > 4 ? p.NumMeas + 2 : p.NumMeas;
    r.Interval = p.Interval;
    r.SingleZero = p.SingleZero;
    r.NoThermostat = p.WithoutTerm;
    r.Thermal = {p.RrefTemp, p.RrefAlpha, p.RrefBeta, p.RxTemp, p.RxAlpha, p.RxBeta};
    r.Z = MeanOfKept(p.Rows);
    r.Rx = Dig[p.Range].pref == QStringLiteral("Ом") ? p.Rx : p.Rx / 1000;
    // The meter may have measured on another range than the settings give,
    // and the protocol keeps only the uncertainty it stated: the range is
    // the one that states it again, the settings' own first.
    const int own = RowErrorOf(p.Range, p.Current).MeterRange;
    const int stating = MeterRangeStating(r, p.SigmaCompare, own);
    r.MeterRange = stating >= 0 ? stating : own;
    UpdateResultTexts(r);
    r.Complete = true;
    RunResult = r;
    ShowRunResult();
    L_Unfinished->SetVisible(false);
}
