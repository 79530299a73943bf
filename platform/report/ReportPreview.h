#pragma once
// The preview of a prepared report: its pages at a zoom, page navigation,
// printing through the print dialog and export with a save dialog that
// offers the report's export name.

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

    // The window (a dialog).
    QWidget* Window() const;
    // Shows the window modally.
    void Exec();

    // Test seams: asks the save file name in place of the dialog (empty
    // answer: cancelled), and takes over ShowReport in place of Exec.
    static std::function<String(const String& suggested, const String& filter)> AskFileName;
    static std::function<void(TReportPreview& preview)> ShowHook;

private:
    class TWindow;
    String FExportName;
    std::unique_ptr<TWindow> FWindow;
};

// Prepares the report and shows it in the preview (or hands it to the
// preview's ShowHook).
void ShowReport(TReport& report, const String& exportName);

}  // namespace report
