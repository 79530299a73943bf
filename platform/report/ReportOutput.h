#pragma once
// What a prepared report is turned into: pictures of its pages (preview,
// printer, PDF) and export files. Every file is written under a temporary
// name beside the target and renamed into place when complete, so a failed
// export never leaves a half-written file under the final name; a failure
// raises Exception with a message that names the file.

#include "platform/report/Report.h"

#include <functional>

class QImage;
class QPainter;
class TPlatformPrinter;
class QWidget;

namespace report {

// Draws one page on a painter whose device has the page's proportions
// (the device's resolution gives the scale; the page starts at its origin).
void RenderPage(const TPreparedReport& r, int page, QPainter& p);
// The page as a picture at the given resolution (dots per inch), white.
QImage RenderPageImage(const TPreparedReport& r, int page, double dpi);

// The exports; each adds nothing to the name it is given. The title (the
// protocol's name) is the PDF's and the HTML page's title.
void ExportPdf(const TPreparedReport& r, const String& fileName, const String& title = String());
void ExportXlsx(const TPreparedReport& r, const String& fileName);
void ExportOdt(const TPreparedReport& r, const String& fileName);
void ExportHtml(const TPreparedReport& r, const String& fileName, const String& title = String());
void ExportRtf(const TPreparedReport& r, const String& fileName);
// The RTF text of the flow (only ASCII: other characters as \uN).
QByteArray RtfOf(const TPreparedReport& r);

// The export formats the preview offers, with their extensions.
enum TExportFormat { efPdf, efXlsx, efOdt, efRtf, efHtml };
String ExportExtension(TExportFormat f);  // ".pdf" ...
void Export(const TPreparedReport& r, TExportFormat f, const String& fileName, const String& title = String());

// A prepared report as the bytes of its file (the preview's "save"), and
// back: false when the bytes are not such a file or are damaged (nothing
// is then changed). The file variants write atomically and raise
// Exception with a message for the operator.
QByteArray SavePreparedReport(const TPreparedReport& r);
bool LoadPreparedReport(const QByteArray& bytes, TPreparedReport& r);
void SavePreparedReportFile(const TPreparedReport& r, const String& fileName);
TPreparedReport LoadPreparedReportFile(const String& fileName);
// The extension of those files.
inline String PreparedReportExtension() { return QStringLiteral(".prp"); }

// Prints every page (or the printer's chosen range) on the printer as one
// job; raises Exception with a message that names the printer (or the file)
// when the job is not printed: the printer did not take it, or a page could
// not be drawn.
void PrintReport(const TPreparedReport& r, TPlatformPrinter& printer);

// Writes through write(tempName) and renames the result to fileName.
void WriteFileAtomically(const String& fileName, const std::function<void(const String& tempName)>& write);
// Writes the bytes so.
void WriteFileBytes(const String& fileName, const QByteArray& bytes);

}  // namespace report
