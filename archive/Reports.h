#pragma once
// The printed protocols: the standard one, the extended one with the header
// of the verification protocol, and the resistance box's one. The builders
// take what the main window shows and the header row, set the report
// variables and lay out the bands; the box flow reads the archive.

#include "platform/core/Types.h"
#include "platform/core/Variant.h"

#include <memory>
#include <vector>

class TDataBase;
class TDataSet;
namespace report {
class TReport;
class TReportDataSet;
}  // namespace report

// What the main window shows, as shown.
struct TProtocolMeasures {
    String RrefType, RrefNumber, RxType, RxNumber;
    String PowerRx;   // the power row
    String Current;   // the current row
    String R20;       // Rоп as its edit shows it
    String R20Unit;   // the range's unit of Rоп ("Ом", "кОм")
    String Error, ErrorN, NumMeas;
    // The temperature data as their edits show them, trailing zeros
    // dropped (the window's CutZero); the protocols add the units.
    String TempRref, AlphaRref, BetaRref, TempRx, AlphaRx, BetaRx;
    String SigmaX, SigmaCompare, Rx;  // the result labels
    bool Thermal = false;             // "без термостата": with temperature correction
};

// The header of the verification protocol (one row of `csm_data`); Null
// values print as empty fields.
struct TProtocolHeader {
    String NameCSM, dep, numb, description, means, metodika, qualification, name;
    Variant data_protocol, temp, humidity, pressure, Uac;
};
// The current row of the header data set (with edits not yet written);
// an empty or closed data set gives an empty header.
TProtocolHeader ReadProtocolHeader(TDataSet* csm);

// "Протокол №<numb> от <date>" when the verifier is named, else "Протокол";
// characters a file name cannot hold become "_".
String ProtocolFileName(const TProtocolHeader& h);

// The readings table: fields num, U20, Uizm.
struct TProtocolReading {
    int num = 0;
    double U20 = 0, Uizm = 0;
};
std::unique_ptr<report::TReportDataSet> ReadingsDataSet(const std::vector<TProtocolReading>& rows);

// The protocols with their variables set; `today` is the printing date.
// The data sets must outlive the reports.
std::unique_ptr<report::TReport> StandardProtocol(const TProtocolMeasures& m, const report::TReportDataSet& readings,
                                                  TDateTime today);
std::unique_ptr<report::TReport> ExtendedProtocol(const TProtocolMeasures& m, const TProtocolHeader& h,
                                                  const report::TReportDataSet& readings);
// The box protocol over the box rows (fields decade, stage, Rx, error,
// correction, sigmacompare); roLine is the text of the Ro line.
std::unique_ptr<report::TReport> MagazineProtocol(const TProtocolHeader& h, const report::TReportDataSet& boxRows,
                                                  const String& roLine, double Ro);

// The variables of the header (extended and box protocols).
void SetHeaderVariables(report::TReport& r, const TProtocolHeader& h);

// ------------------------------------------------------------ the box flow

// Ro as the box protocol prints it: the shortest general form with the
// regional separator, and the unit ("0,0051 Ом").
String RoText(double Ro);
// The nominal of a stage in ohms from its decade text ("0.1 Ом", "1кОм",
// "10МОм"), read independently of the regional separator; false when the
// decade names no unit of ohms.
bool StageNominal(const String& decade, int stage, double& nominal);
// The decade's value in ohms, for ordering (unreadable decades last).
double DecadeOhms(const String& decade);

// The box rows of one box (type, number, protocol number) other than its Ro
// row, ordered by the decade's value in ohms, then stage, then as stored.
struct TBoxRow {
    std::int64_t id = 0;
    String decade;
    int stage = 0;
    Variant Rx, error, correction, Rnominal;
    String sigmacompare;
};
std::vector<TBoxRow> LoadBoxRows(TDataBase& db, const String& rxType, const String& rxNumber, const String& numb);
// The Ro of the box: the Rx of its first Ro row; false when it has none.
bool FindBoxRo(TDataBase& db, const String& rxType, const String& rxNumber, const String& numb, double& Ro);
// Decades stored with a comma by older versions get a point.
void NormaliseBoxDecades(TDataBase& db);
// The rows as printed with Ro subtracted: Rx − Ro, its deviation from the
// stage nominal in %, and the correction nominal − (Rx − Ro); the nominals
// are written to the archive. Raises Exception with the message of a row
// without stage or decade data (nominals written before it stay).
void ApplyRo(TDataBase& db, std::vector<TBoxRow>& rows, double Ro);
std::unique_ptr<report::TReportDataSet> BoxDataSet(const std::vector<TBoxRow>& rows);

// What the box's protocol prints: its rows, Ro and the line that says how
// Ro is taken.
struct TBoxProtocol {
    std::vector<TBoxRow> Rows;
    String RoLine;
    double Ro = 0;
};
// The box flow with its questions; false when it ends with nothing to print.
bool AskBoxProtocol(TDataBase& db, const String& rxType, const String& rxNumber, const TProtocolHeader& h,
                    TBoxProtocol& Protocol);
// Shows the box's protocol gathered by AskBoxProtocol.
void ShowBoxProtocol(const TBoxProtocol& Protocol, const TProtocolHeader& h, const String& exportName);
