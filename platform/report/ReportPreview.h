#pragma once
// The preview of a prepared report: its pages at a zoom, page navigation
// and an outline of the pages, finding a text, printing through the print
// dialog, the page set-up, export with a save dialog that offers the
// report's export name (and a quick export to PDF), and the prepared report
// saved to a file and loaded back.

#include "platform/report/ReportOutput.h"

#include <functional>
#include <memory>

class QWidget;

namespace report {

class TReportPreview {
public:
    // Prepares the report (it must outlive the preview).
    TReportPreview(TReport& report, const String& exportName);
    ~TReportPreview();
    TReportPreview(const TReportPreview&) = delete;
    TReportPreview& operator=(const TReportPreview&) = delete;

    // The report shown: the report's own, or one loaded from a file.
    const TPreparedReport& Prepared() const;
    // The name every export starts from, without extension.
    const String& ExportName() const { return FExportName; }

    int PageCount() const;
    int PageIndex() const;  // 0-based
    void SetPageIndex(int index);
    void First();
    void Prior();
    void Next();
    void Last();

    enum TZoomMode { zmPercent, zmPageFit, zmPageWidth };
    void SetZoomPercent(int percent);
    void SetZoomMode(TZoomMode mode);
    TZoomMode ZoomMode() const;
    double Zoom() const;  // 1 = 100 %

    // The print dialog, then the pages on the chosen printer.
    void Print();
    // Asks the file name (the export name with the format's extension in the
    // last export folder) and writes the file; a failure is shown as an
    // error box. True when a file was written.
    bool ExportTo(TExportFormat format);
    // The folder the save dialog opens in: the one the last export of this
    // run went to, at first the user's documents folder (or home folder),
    // never the folder the program happens to be started from.
    String ExportFolder;
    // The folder of the last export of this run; empty before the first.
    static String LastExportFolder;
    // Quick export: a PDF through the same save dialog.
    bool QuickExport() { return ExportTo(efPdf); }

    // The prepared report to a file of its own (the export name with the
    // prepared report's extension offered) and back; a failure or a file
    // that is not a prepared report is shown as an error box. True when a
    // file was written or loaded; a loaded report is shown from page 1.
    bool Save();
    bool Load();

    // Finds a text (letter case ignored) in the pages' texts after the last
    // one found, from the first page on; the page that holds it is shown
    // with the text marked. False (and an information box) when it is not
    // there any more.
    bool Find(const String& text);
    bool FindNext();
    // The page (0-based) and text of the last find, -1 when none.
    int FoundPage() const;
    const TPlacedText* FoundText() const;

    // The outline beside the pages: one entry a page, a click shows it.
    void SetOutlineVisible(bool visible);
    bool OutlineVisible() const;

    // The page set-up dialog (orientation and margins in millimetres); on OK
    // the report is laid out again. Not offered for a loaded report.
    bool PageSetup();

    // The window (a dialog).
    QWidget* Window() const;
    // Shows the window modally.
    void Exec();

    // Test seams: asks the save file name in place of the dialog (empty
    // answer: cancelled), the file to open, the text to find, and takes
    // over ShowReport in place of Exec.
    static std::function<String(const String& suggested, const String& filter)> AskFileName;
    static std::function<String(const String& folder, const String& filter)> AskOpenFileName;
    static std::function<String(const String& previous)> AskFindText;
    static std::function<void(TReportPreview& preview)> ShowHook;
    // Answers the print dialog in its place: chooses the printer (or the
    // file) on the printer given; false cancels.
    static std::function<bool(TPlatformPrinter& printer)> AskPrinter;

private:
    class TWindow;
    String FExportName;
    std::unique_ptr<TWindow> FWindow;
};

// Prepares the report and shows it in the preview (or hands it to the
// preview's ShowHook).
void ShowReport(TReport& report, const String& exportName);

}  // namespace report
