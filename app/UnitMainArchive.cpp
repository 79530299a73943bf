// The main window's side of the archive: a finished comparison becomes a
// protocol (one row of `archive` and its readings in `data_archive`).
#include "app/UnitMain.h"
#include "archive/DataBase.h"
#include "archive/UnitPutInArchiveMagazine.h"
#include "numedits/FlEdit.h"
#include "numedits/NumEdit.h"
#include "platform/core/SysUtils.h"
#include "platform/core/Variant.h"
#include "platform/db/SqliteDataSet.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "ranges/Ranges.h"

namespace {

bool RangeInOhms(int Range) {
    return IsValidRange(Range) && Dig[Range].pref == QStringLiteral("Ом");
}

void SetField(TDataSet* Row, const char* Name, const Variant& Value) {
    Row->FieldByName(QString::fromLatin1(Name))->SetAsVariant(Value);
}

const char16_t* const NotToStore = u"Протокол нельзя поместить в архив.";
const char16_t* const NotWhileMeasuring = u"Протокол нельзя поместить в архив, пока идёт измерение.";

}  // namespace

double TFormMain::ResultRxOhms() const {
    return RangeInOhms(RunResult.Range) ? RunResult.Rx : RunResult.Rx * 1000;
}

void TFormMain::HookBoxDialog(bool On) {
    if (!On) {
        TFormPutInArchiveMagazine::ResultSource = nullptr;
        TFormPutInArchiveMagazine::StoreRo = nullptr;
        return;
    }
    TFormPutInArchiveMagazine::ResultSource = [this](int& Range, double& Ohms) {
        if (RunResult.Complete) {
            // The stage measured: the result's own range and Rx.
            Range = RunResult.Range;
            Ohms = ResultRxOhms();
        } else {
            Range = Combo_Res->ItemIndex();
            Ohms = RangeInOhms(Range) ? ResultRx : ResultRx * 1000;
        }
        return true;
    };
    TFormPutInArchiveMagazine::StoreRo = [this] { PutRoInArchive(); };
}

// What every protocol row carries, a stage protocol and an Ro row alike.
void TFormMain::StoreProtocol(const std::function<void(TDataSet* Row)>& Fill) {
    // Storing while readings are still being taken would file a protocol of
    // mixed readings.
    if (Measuring())
        throw Exception(String::fromUtf16(NotWhileMeasuring));
    // "???????" or the readings of a stopped comparison are no protocol.
    if (!ResultShown()) throw Exception(NoResultText(String::fromUtf16(NotToStore)));
    // Each value taken as its edit takes it; a refused one stores nothing.
    CheckProtocolValues();
    // The result with everything it was worked out from, as the run had it;
    // the measures' names and the header as they stand.
    const TRunResult& result = RunResult;
    // A refused or read-only file, a full disk, exhausted numbers: the
    // message says first that nothing was stored, then why.
    const String notStored = QStringLiteral("Протокол не помещён в архив.");
    auto refused = [&](const EDatabaseError& e) { return EDatabaseError(notStored + u'\n' + e.Message()); };
    TDataBase* source = nullptr;
    try {
        source = &DataBase();
    } catch (const EDatabaseError& e) {
        throw refused(e);
    }
    TDataBase& db = *source;
    db.CheckWritable(notStored);
    TSqliteQuery* archive = db.DataSet_Archive();
    TSqliteQuery* readings = db.DataSet_DataArchive();
    if (!archive->Active() || !readings->Active()) db.OpenArchiveDataSets();
    TSqliteQuery* header = db.ADOQueryCSM();
    if (!header->Active()) header->Open();
    TSqliteQuery* data = db.ADOQuery();
    if (!data->Active()) data->Open();

    // A protocol without its readings, or a half-filled row that the next
    // append would post, must never remain: all of it or nothing.
    TSqliteConnection* conn = db.Connection();
    conn->BeginTrans();
    try {
        archive->Append();
        const bool hasHeader = !header->IsEmpty();
        auto fromHeader = [&](const char* Name) {
            return hasHeader ? header->FieldByName(QString::fromLatin1(Name))->AsVariant() : Variant::Null();
        };
        SetField(archive, "date1", fromHeader("data_protocol"));
        SetField(archive, "numb", fromHeader("numb"));
        SetField(archive, "description", fromHeader("description"));
        SetField(archive, "name", fromHeader("name"));
        SetField(archive, "Rref_type", Rref_Type->Text());
        SetField(archive, "Rref_num", Rref_Number->Text());
        SetField(archive, "Rref", result.Rref);
        SetField(archive, "num_meas", result.NumMeas);
        SetField(archive, "interval", result.Interval);
        SetField(archive, "without_term", result.NoThermostat);
        SetField(archive, "single_zero", result.SingleZero);
        SetField(archive, "sigma", result.ZText);
        SetField(archive, "Rx_type", Rx_Type->Text());
        SetField(archive, "Rx_num", Rx_Number->Text());
        SetField(archive, "Rx", ResultRxOhms());
        SetField(archive, "Rx_temp", result.Thermal.TempRx);
        SetField(archive, "Rref_temp", result.Thermal.TempRref);
        SetField(archive, "Rx_power", Comp[CompRowIndex(result.Range, result.Current)].Pow_Str);
        const bool thermal = result.NoThermostat;
        SetField(archive, "Rref_alpha", thermal ? result.Thermal.AlphaRref : 0.0);
        SetField(archive, "Rref_beta", thermal ? result.Thermal.BetaRref : 0.0);
        SetField(archive, "Rx_alpha", thermal ? result.Thermal.AlphaRx : 0.0);
        SetField(archive, "Rx_beta", thermal ? result.Thermal.BetaRx : 0.0);
        Fill(archive);
        archive->Post();
        const Variant id = archive->FieldByName(QStringLiteral("id"))->AsVariant();
        // Readings filed under no protocol could never be found or deleted
        // alone; the whole store is taken back instead.
        if (id.IsNull())
            throw EDatabaseError(QStringLiteral("Протокол не получил номера записи в архиве; протокол не сохранён."));

        // Every reading, rejected ones too, in the query's order.
        for (data->First(); !data->Eof(); data->Next()) {
            readings->Append();
            SetField(readings, "id_archive", id);
            for (const char* name : {"U20", "Uizm", "miss", "num"})
                SetField(readings, name, data->FieldByName(QString::fromLatin1(name))->AsVariant());
            readings->Post();
        }
        conn->CommitTrans();
    } catch (...) {
        // The rollback takes posted rows back out of the data sets; a row
        // still being filled is dropped here.
        if (readings->State() == dsInsert) readings->Cancel();
        if (archive->State() == dsInsert) archive->Cancel();
        // Also when the engine has rolled back by itself (a full disk): the
        // rows in memory must leave with the file's.
        try {
            conn->RollbackTrans();
        } catch (const Exception&) {
            // The first error is the one to report.
        }
        try {
            throw;
        } catch (const EDatabaseError& e) {
            throw refused(e);
        }
    }
}

void TFormMain::PutInArchive() {
    StoreProtocol([this](TDataSet* row) {
        SetField(row, "Combo_Current", RunResult.Current);
        SetField(row, "Combo_Res", RunResult.Range);
        SetField(row, "sigmacompare", RunResult.UncertaintyText);
        if (!CB_magazine->Checked() || !FormPutInArchiveMagazine) return;
        TFormPutInArchiveMagazine* box = FormPutInArchiveMagazine;
        const int d = box->CB_Decades->ItemIndex();
        const int s = box->CB_Stage->ItemIndex();
        if (!box->ChoiceComplete())
            throw Exception(QStringLiteral("Не выбраны декада и ступень магазина."));
        const double q = s * Dig[d].decade / 10;
        const double r = ResultRxOhms();
        String decade = box->CB_Decades->Text();
        SetField(row, "decade", decade.replace(u',', u'.'));
        SetField(row, "stage", s);
        // Stage 0 has no nominal to relate the deviation to.
        SetField(row, "error", s == 0 ? Variant::Null() : Variant((r - q) / q * 100));
        SetField(row, "correction", q - r);
    });
}

void TFormMain::PutRoInArchive() {
    StoreProtocol([](TDataSet* row) {
        SetField(row, "decade", QStringLiteral("Ro"));
        SetField(row, "stage", 0);
        SetField(row, "error", 0.0);
        SetField(row, "correction", 0.0);
    });
}

void TFormMain::TB_PutInArchiveClick(TObject*) {
    // Nothing to ask about while readings come in, without a result, or
    // with a value refused: the answer could not be followed.
    if (Measuring()) throw Exception(String::fromUtf16(NotWhileMeasuring));
    if (!ResultShown()) throw Exception(NoResultText(String::fromUtf16(NotToStore)));
    CheckProtocolValues();
    // A box's stage is chosen for the result in the box's dialog, as at the
    // end of a run: a choice left from an earlier one is no stage of this
    // measurement.
    if (CB_magazine->Checked() && FormPutInArchiveMagazine) {
        OfferArchive();
        return;
    }
    TMessageBoxInfo box;
    box.Caption = QStringLiteral("Подтвердите");
    box.Text = QStringLiteral("Поместить протокол в архив?");
    box.Type = mtConfirmation;
    box.Buttons = {mbYes, mbNo};
    box.DefaultButton = 1;
    box.Parent = this;
    if (ShowMessageBox(box) == mrYes) PutInArchive();
}

void TFormMain::OfferArchive() {
    if (CB_magazine->Checked() && FormPutInArchiveMagazine) {
        TFormPutInArchiveMagazine* box = FormPutInArchiveMagazine;
        box->ChooseForResult();
        if (box->ShowModal() == mrYes) PutInArchive();
        return;
    }
    TMessageBoxInfo box;
    box.Caption = QStringLiteral("Внимание!");
    box.Text = QStringLiteral("Компарирование закончено.\nДобавить протокол в архив?");
    box.Type = mtInformation;
    box.Buttons = {mbYes, mbNo};
    box.DefaultButton = 1;
    box.Parent = this;
    if (ShowMessageBox(box) == mrYes) PutInArchive();
}
