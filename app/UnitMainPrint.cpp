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

#include <algorithm>
#include <cmath>

void TFormMain::TB_PrintClick(TObject*) { PrintProtocol(); }

TProtocolMeasures TFormMain::ProtocolMeasures() const {
    // The result with everything it was worked out from, as the run had it
    // (corrected since perhaps); the measures' names as they stand.
    const TRunResult& r = RunResult;
    const int range = IsValidRange(r.Range) ? r.Range : 0;
    const TComp& row = Comp[CompRowIndex(range, r.Current)];
    const TRowError e = RowErrorOf(range, r.Current);
    // A value with the decimals its edit shows, more when the result's own
    // has more (fewer decimals chosen since the run, a protocol stored with
    // more): a value printed rounded would not give the Rx printed beside it.
    auto decimals = [](double v, int Shown) {
        double back = 0;
        while (Shown < 18 && !(TryStrToFloat(FloatToStrF(v, ffFixed, 18, Shown), back) && back == v)) ++Shown;
        return Shown;
    };
    auto shown = [&](double v, const TFloatEdit* Edit) {
        return CutZero(FloatToStrF(v, ffFixed, 18, decimals(v, Edit->Digits())));
    };
    TProtocolMeasures m;
    m.RrefType = Rref_Type->Text();
    m.RrefNumber = Rref_Number->Text();
    m.RxType = Rx_Type->Text();
    m.RxNumber = Rx_Number->Text();
    m.PowerRx = row.Pow_Str;
    m.Current = row.Curr_Str;
    m.R20 = FloatToStrF(r.Rref, ffFixed, 18, decimals(r.Rref, TableDigits[range]));
    m.R20Unit = Dig[range].pref;
    m.Error = CutZero(FloatToStrF(e.CompError, ffFixed, 4, 5)) + u'%';
    m.ErrorN = CutZero(FloatToStrF(e.CompError / std::sqrt(double(std::max(1, r.NumMeas))), ffFixed, 4, 7)) + u'%';
    m.NumMeas = QString::number(r.NumMeas);
    m.TempRref = shown(r.Thermal.TempRref, FE_TempRref);
    m.AlphaRref = shown(r.Thermal.AlphaRref, FE_AlphaRref);
    m.BetaRref = shown(r.Thermal.BetaRref, FE_BetaRref);
    m.TempRx = shown(r.Thermal.TempRx, FE_TempRx);
    m.AlphaRx = shown(r.Thermal.AlphaRx, FE_AlphaRx);
    m.BetaRx = shown(r.Thermal.BetaRx, FE_BetaRx);
    m.SigmaX = r.ZText;
    m.SigmaCompare = r.UncertaintyText;
    m.Rx = r.RxText;
    m.Thermal = r.NoThermostat;
    return m;
}

void TFormMain::PrintProtocol() {
    // A protocol printed while readings are still coming in would not be
    // the comparison's.
    if (Measuring())
        throw Exception(QStringLiteral("Протокол нельзя напечатать, пока идёт измерение."));
    if (CB_magazine->Checked()) {
        FBoxProtocol = TBoxProtocol();
        if (AskBoxProtocol(DataBase(), Rx_Type->Text(), Rx_Number->Text(), ProtocolHeader(), FBoxProtocol))
            PrintMagazineReport();
        FBoxProtocol = TBoxProtocol();
        return;
    }
    // A protocol states the result of the readings it lists: without a
    // finished comparison's result there is none to print.
    if (!ResultShown()) throw Exception(NoResultText(QStringLiteral("Протокол нельзя напечатать.")));
    // Each value taken as its edit takes it; a refused one prints nothing.
    CheckProtocolValues();
    if (NUseExtendedProtocol->Checked())
        PrintExtendedReport();
    else
        PrintStandardReport();
}

void TFormMain::PrintMagazineReport() {
    const TProtocolHeader h = ProtocolHeader();
    ShowBoxProtocol(FBoxProtocol, h, ProtocolFileName(h));
}

void TFormMain::PrintStandardReport() {
    const auto readings = KeptReadings();
    report::ShowReport(*StandardProtocol(ProtocolMeasures(), *readings, Date()), ProtocolFileName(ProtocolHeader()));
}

void TFormMain::PrintExtendedReport() {
    const TProtocolHeader h = ProtocolHeader();
    const auto readings = KeptReadings();
    report::ShowReport(*ExtendedProtocol(ProtocolMeasures(), h, *readings), ProtocolFileName(h));
}

TProtocolHeader TFormMain::ProtocolHeader() {
    TSqliteQuery* header = DataBase().ADOQueryCSM();
    if (!header->Active()) header->Open();
    return ReadProtocolHeader(header);
}

std::unique_ptr<report::TReportDataSet> TFormMain::KeptReadings() {
    // The readings that were not rejected, read where they are: reopening
    // the query would drop readings not yet written to the file.
    TSqliteQuery* q = DataBase().ADOQuery();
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
    return ReadingsDataSet(rows);
}
