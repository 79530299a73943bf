// The main window's side of the archive window and the reference list: the
// database they work on, a protocol extracted from the archive becoming the
// current comparison, and the list's reference going into the settings.
#include "app/Ranges.h"
#include "app/UnitMain.h"
#include "app/edits/FlEdit.h"
#include "app/edits/NumEdit.h"
#include "archive/DataBase.h"
#include "archive/UnitArchive.h"
#include "archive/UnitListRref.h"
#include "platform/core/SysUtils.h"
#include "platform/core/Variant.h"
#include "platform/ui/Dialogs.h"
#include "platform/db/SqliteDataSet.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"

namespace {

// What the extraction takes over of an archive row, read in full before
// anything of the window changes.
struct TArchivedProtocol {
    Variant Date, Numb, Description, Name;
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

TArchivedProtocol ReadProtocol(TDataSet* A, TDataSet* Readings) {
    TArchivedProtocol p;
    auto field = [A](const char* Name) { return A->FieldByName(QString::fromLatin1(Name)); };
    // Null counts as 0 where the row may have nothing (a box's Ro row has no
    // range); the reference and the result must be there.
    auto number = [&](const char* Name, bool Required) {
        TField* f = field(Name);
        if (f->IsNull()) {
            if (Required) Refuse(QStringLiteral("в протоколе нет значения «%1».").arg(QString::fromLatin1(Name)));
            return 0.0;
        }
        return f->AsFloat();
    };
    try {
        p.Date = field("date1")->AsVariant();
        p.Numb = field("numb")->AsVariant();
        p.Description = field("description")->AsVariant();
        p.Name = field("name")->AsVariant();
        p.RrefType = field("Rref_type")->AsString();
        p.RrefNum = field("Rref_num")->AsString();
        p.RxType = field("Rx_type")->AsString();
        p.RxNum = field("Rx_num")->AsString();
        p.Sigma = field("sigma")->AsString();
        p.SigmaCompare = field("sigmacompare")->AsString();
        p.RrefTemp = number("Rref_temp", false);
        p.RrefAlpha = number("Rref_alpha", false);
        p.RrefBeta = number("Rref_beta", false);
        p.Rref = number("Rref", true);
        p.Rx = number("Rx", true);
        p.RxTemp = number("Rx_temp", false);
        p.RxAlpha = number("Rx_alpha", false);
        p.RxBeta = number("Rx_beta", false);
        p.Range = static_cast<int>(number("Combo_Res", false));
        p.Current = static_cast<int>(number("Combo_Current", false));
        p.NumMeas = static_cast<int>(number("num_meas", true));
        p.Interval = static_cast<int>(number("interval", false));
        p.WithoutTerm = !field("without_term")->IsNull() && field("without_term")->AsBoolean();
        p.SingleZero = !field("single_zero")->IsNull() && field("single_zero")->AsBoolean();
        for (Readings->First(); !Readings->Eof(); Readings->Next()) {
            TReadingRow r;
            r.U20 = Readings->FieldByName(QStringLiteral("U20"))->AsFloat();
            r.Uizm = Readings->FieldByName(QStringLiteral("Uizm"))->AsFloat();
            r.miss = Readings->FieldByName(QStringLiteral("miss"))->AsBoolean();
            p.Rows.push_back(r);
            p.Nums.push_back(Readings->FieldByName(QStringLiteral("num"))->AsInteger());
        }
    } catch (const EConvertError&) {
        Refuse(QStringLiteral("в нём есть значения, которые не являются числами."));
    } catch (const EDatabaseError& e) {
        Refuse(e.Message());
    }
    if (p.Rows.empty()) Refuse(QStringLiteral("в архиве нет его показаний."));
    if (!IsValidRange(p.Range)) Refuse(QStringLiteral("предел №%1 отсутствует в таблице пределов.").arg(p.Range));
    if (p.Current < 0 || p.Current >= CompRowCount(p.Range))
        Refuse(QStringLiteral("ток №%1 отсутствует в таблице токов предела.").arg(p.Current));
    if (p.NumMeas < 1) Refuse(QStringLiteral("число измерений %1 недопустимо.").arg(p.NumMeas));
    return p;
}

// The file may hold a text where a number belongs (typed into the grid, or
// written by another program); it reads as 0, so it is asked of the file.
void RefuseTextNumbers(TDataBase& Db, const Variant& Id) {
    TSqliteQuery probe(nullptr);
    probe.SetConnection(Db.Connection());
    String kinds;
    for (const char* c : {"Rref", "Rref_temp", "Rref_alpha", "Rref_beta", "num_meas", "interval", "Rx", "Rx_temp",
                          "Rx_alpha", "Rx_beta", "Combo_Res", "Combo_Current"})
        kinds += QStringLiteral(" or typeof(%1) in ('text', 'blob')").arg(QString::fromLatin1(c));
    probe.SetSQL(QStringLiteral("select id from archive where id = ? and (0") + kinds + QStringLiteral(")"));
    probe.SetParams({Id});
    probe.Open();
    const bool spoilt = !probe.IsEmpty();
    probe.Close();
    probe.SetSQL(QStringLiteral("select id from data_archive where id_archive = ? and (typeof(U20) in ('text', "
                                "'blob') or typeof(Uizm) in ('text', 'blob'))"));
    probe.Open();
    if (spoilt || !probe.IsEmpty()) Refuse(QStringLiteral("в нём есть значения, которые не являются числами."));
}

}  // namespace

void TFormMain::HookArchiveWindows(bool On) {
    if (!On) {
        TFormArchive::DataBaseSource = nullptr;
        TFormArchive::ExtractTarget = nullptr;
        TFormListRref::DataBaseSource = nullptr;
        TFormListRref::ReferenceSource = nullptr;
        TFormListRref::ReferenceTarget = nullptr;
        return;
    }
    auto source = [this]() -> TDataBase* { return FDataBase && FDataBase->Connected() ? FDataBase : nullptr; };
    TFormArchive::DataBaseSource = source;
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

void TFormMain::ExtractProtocol(TDataSet* Protocol, TDataSet* Readings) {
    // Readings of a running comparison would mix with the archived ones.
    if (Measuring())
        throw Exception(QStringLiteral("Протокол нельзя извлечь из архива, пока идёт измерение."));
    TDataBase& db = DataBase();
    RefuseTextNumbers(db, Protocol->FieldByName(QStringLiteral("id"))->AsVariant());
    const TArchivedProtocol p = ReadProtocol(Protocol, Readings);

    // The header, written at once so that it stays with the protocol shown.
    TSqliteQuery* header = db.ADOQueryCSM();
    if (!header->Active()) header->Open();
    if (header->IsEmpty()) header->Append();
    else header->Edit();
    header->FieldByName(QStringLiteral("data_protocol"))->SetAsVariant(p.Date);
    header->FieldByName(QStringLiteral("numb"))->SetAsVariant(p.Numb);
    header->FieldByName(QStringLiteral("description"))->SetAsVariant(p.Description);
    header->FieldByName(QStringLiteral("name"))->SetAsVariant(p.Name);
    header->Post();
    header->UpdateBatch();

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
    // The count the run rejected by and divided by: the readings taken, two
    // more than asked for when more than four were asked for.
    ComparisonState.ReadingCount = p.NumMeas > 4 ? p.NumMeas + 2 : p.NumMeas;
    IE_Interval->SetValue(p.Interval);
    CB_Termostated->SetChecked(p.WithoutTerm);
    CB_TermostatedClick(CB_Termostated);
    CB_SetZero->SetChecked(p.SingleZero);
    CB_SetZeroClick(CB_SetZero);
    ComparisonState.NoThermostat = p.WithoutTerm;
    L_Sigma->SetCaption(p.Sigma);
    const bool ohms = Dig[p.Range].pref == QStringLiteral("Ом");
    L_Rx->SetCaption(ohms ? TFormArchive::ResistanceText(p.Rx) + QStringLiteral("Ом")
                          : TFormArchive::ResistanceText(p.Rx / 1000) + QStringLiteral("кОм"));
    Rx_Type->SetText(p.RxType);
    Rx_Number->SetText(p.RxNum);
    ResultRx = ohms ? p.Rx : p.Rx / 1000;
    FE_TempRx->SetValue(p.RxTemp);
    FE_AlphaRx->SetValue(p.RxAlpha);
    FE_BetaRx->SetValue(p.RxBeta);

    // The readings replace those of the current comparison.
    TSqliteQuery* data = db.ADOQuery();
    if (data->Active()) {
        if (data->UpdatesPending()) data->CancelBatch();
        data->Close();
    }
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

    CalcMiss();
    if (data->UpdatesPending()) data->UpdateBatch();
    L_Sigma->SetCaption(CutZero(FloatToStrF(ResultZ, ffFixed, 12, 7)) + u'%');
    CalcRx();
    ResultMeterRange = MeterRangeOfUncertainty(p.SigmaCompare);
    print_Rx();
    ResultComplete = true;
    L_Unfinished->SetVisible(false);
}

// The meter may have measured on another range than the settings give, and
// the protocol keeps only the uncertainty it stated: the range is the one
// that states it again, the settings' own first. -1 when none does (a
// protocol stored without a result), and the settings' range stands.
int TFormMain::MeterRangeOfUncertainty(const String& Stored) const {
    if (Stored.isEmpty()) return -1;
    const int own = Sources.MeterRange;
    if (UncertaintyText(own) == Stored) return own;
    for (int m = 0; m < MeterRangeCount; ++m)
        if (m != own && UncertaintyText(m) == Stored) return m;
    return -1;
}
