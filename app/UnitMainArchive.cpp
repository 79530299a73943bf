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

const char16_t* const NoResultToStore =
    u"Нет результатов завершённого компарирования.\nПротокол нельзя поместить в архив.";

}  // namespace

double TFormMain::ResultRxOhms() const {
    return RangeInOhms(ChosenRange()) ? ResultRx : ResultRx * 1000;
}

void TFormMain::HookBoxDialog(bool On) {
    if (!On) {
        TFormPutInArchiveMagazine::ResultSource = nullptr;
        TFormPutInArchiveMagazine::StoreRo = nullptr;
        return;
    }
    TFormPutInArchiveMagazine::ResultSource = [this](int& Range, double& Ohms) {
        Range = Combo_Res->ItemIndex();
        Ohms = ResultRxOhms();
        return true;
    };
    TFormPutInArchiveMagazine::StoreRo = [this] { PutRoInArchive(); };
}

// What every protocol row carries, a stage protocol and an Ro row alike.
void TFormMain::StoreProtocol(const std::function<void(TDataSet* Row)>& Fill) {
    // Storing while readings are still being taken would file a protocol of
    // mixed readings.
    if (Measuring())
        throw Exception(QStringLiteral("Протокол нельзя поместить в архив, пока идёт измерение."));
    // "???????" or the readings of a stopped comparison are no protocol.
    if (!ResultComplete) throw Exception(String::fromUtf16(NoResultToStore));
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
        SetField(archive, "Rref", FE_R20->Value());
        SetField(archive, "num_meas", static_cast<int>(IE_NumMeas->Value()));
        SetField(archive, "interval", static_cast<int>(IE_Interval->Value()));
        SetField(archive, "without_term", CB_Termostated->Checked());
        SetField(archive, "single_zero", CB_SetZero->Checked());
        SetField(archive, "sigma", L_Sigma->Caption());
        SetField(archive, "Rx_type", Rx_Type->Text());
        SetField(archive, "Rx_num", Rx_Number->Text());
        SetField(archive, "Rx", ResultRxOhms());
        SetField(archive, "Rx_temp", FE_TempRx->Value());
        SetField(archive, "Rref_temp", FE_TempRref->Value());
        SetField(archive, "Rx_power", Combo_Power->Text());
        const bool thermal = CB_Termostated->Checked();
        SetField(archive, "Rref_alpha", thermal ? FE_AlphaRref->Value() : 0.0);
        SetField(archive, "Rref_beta", thermal ? FE_BetaRref->Value() : 0.0);
        SetField(archive, "Rx_alpha", thermal ? FE_AlphaRx->Value() : 0.0);
        SetField(archive, "Rx_beta", thermal ? FE_BetaRx->Value() : 0.0);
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
        SetField(row, "Combo_Current", Combo_Current->ItemIndex());
        SetField(row, "Combo_Res", Combo_Res->ItemIndex());
        SetField(row, "sigmacompare", L_SigmaCompare->Caption());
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
    // Nothing to ask about without a result.
    if (!ResultComplete && !Measuring())
        throw Exception(String::fromUtf16(NoResultToStore));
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
        if (box->RB_autodetect->Checked()) box->AutoChoose();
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
