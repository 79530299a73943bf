// The main window's print button: the protocol of the current comparison
// (standard or extended), or the resistance box's protocol from the archive.
#include "app/UnitMain.h"
#include "archive/DataBase.h"
#include "archive/Reports.h"
#include "numedits/FlEdit.h"
#include "numedits/NumEdit.h"
#include "platform/core/SysUtils.h"
#include "platform/db/SqliteDataSet.h"
#include "platform/report/Report.h"
#include "platform/report/ReportPreview.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdCtrls.h"
#include "ranges/Ranges.h"

void TFormMain::TB_PrintClick(TObject*) { PrintProtocol(); }

TProtocolMeasures TFormMain::ProtocolMeasures() const {
    TProtocolMeasures m;
    m.RrefType = Rref_Type->Text();
    m.RrefNumber = Rref_Number->Text();
    m.RxType = Rx_Type->Text();
    m.RxNumber = Rx_Number->Text();
    m.PowerRx = Combo_Power->Text();
    m.Current = Combo_Current->Text();
    m.R20 = FE_R20->Text();
    m.R20Unit = Dig[ChosenRange()].pref;
    m.Error = L_Error->Caption();
    m.ErrorN = L_ErrorN->Caption();
    m.NumMeas = IE_NumMeas->Text();
    m.TempRref = CutZero(FE_TempRref->Text());
    m.AlphaRref = CutZero(FE_AlphaRref->Text());
    m.BetaRref = CutZero(FE_BetaRref->Text());
    m.TempRx = CutZero(FE_TempRx->Text());
    m.AlphaRx = CutZero(FE_AlphaRx->Text());
    m.BetaRx = CutZero(FE_BetaRx->Text());
    m.SigmaX = L_Sigma->Caption();
    m.SigmaCompare = L_SigmaCompare->Caption();
    m.Rx = L_Rx->Caption();
    m.Thermal = CB_Termostated->Checked();
    return m;
}

void TFormMain::PrintProtocol() {
    // A protocol printed while readings are still coming in would not be
    // the comparison's.
    if (Measuring())
        throw Exception(QStringLiteral("Протокол нельзя напечатать, пока идёт измерение."));
    TDataBase& db = DataBase();
    TSqliteQuery* header = db.ADOQueryCSM();
    if (!header->Active()) header->Open();
    const TProtocolHeader h = ReadProtocolHeader(header);
    const String fileName = ProtocolFileName(h);
    if (CB_magazine->Checked()) {
        PrintMagazineProtocol(db, Rx_Type->Text(), Rx_Number->Text(), h, fileName);
        return;
    }
    // A protocol states the result of the readings it lists: without a
    // finished comparison's result there is none to print.
    if (!ResultComplete)
        throw Exception(QStringLiteral("Нет результатов завершённого компарирования.\nПротокол нельзя напечатать."));
    // The readings that were not rejected, read where they are: reopening
    // the query would drop readings not yet written to the file.
    TSqliteQuery* q = db.ADOQuery();
    if (!q->Active()) q->Open();
    std::vector<TProtocolReading> rows;
    q->DisableControls();
    const TBookmark mark = q->GetBookmark();
    try {
        for (q->First(); !q->Eof(); q->Next()) {
            if (q->FieldByName(QStringLiteral("miss"))->AsBoolean()) continue;
            rows.push_back({q->FieldByName(QStringLiteral("num"))->AsInteger(),
                            q->FieldByName(QStringLiteral("U20"))->AsFloat(),
                            q->FieldByName(QStringLiteral("Uizm"))->AsFloat()});
        }
        if (q->BookmarkValid(mark)) q->GotoBookmark(mark);
    } catch (...) {
        q->EnableControls();
        throw;
    }
    q->EnableControls();
    const auto readings = ReadingsDataSet(rows);
    const TProtocolMeasures m = ProtocolMeasures();
    const auto r = NExtRep->Checked() ? ExtendedProtocol(m, h, *readings) : StandardProtocol(m, *readings, Date());
    report::ShowReport(*r, fileName);
}
