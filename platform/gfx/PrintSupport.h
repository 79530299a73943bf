#pragma once
// The platform's printers and their dialogs. They come from the program's
// print library (libcomparison_print.so), loaded the first time a printer
// is needed: a program that never prints does not map the platform's print
// support.

#include <QString>
#include <QStringList>

#include <memory>

class QPagedPaintDevice;
class QWidget;

// One printer of the platform, with the choices its dialogs keep.
class TPlatformPrinter {
public:
    virtual ~TPlatformPrinter() = default;
    // What a painter paints the pages on (page layout and size are set
    // there too).
    virtual QPagedPaintDevice* Device() = 0;
    virtual QString PrinterName() const = 0;
    virtual void SetPrinterName(const QString& Name) = 0;
    // A named output file makes the printer write a PDF file.
    virtual QString OutputFileName() const = 0;
    virtual void SetOutputFileName(const QString& Name) = 0;
    virtual int Resolution() const = 0;
    virtual void SetDocName(const QString& Name) = 0;
    virtual int CopyCount() const = 0;
    virtual void SetCopyCount(int Count) = 0;
    virtual void SetFullPage(bool Full) = 0;
    virtual bool Abort() = 0;
    // The page range: 0 and 0 mean every page.
    virtual void SetFromTo(int From, int To) = 0;
    virtual int FromPage() const = 0;
    virtual int ToPage() const = 0;
    // Whether the print dialog was left with a range of pages chosen.
    virtual bool PageRangeChosen() const = 0;
    // The platform's print dialog for pages Min..Max (PageRange: with the
    // choice of a range shown); true when it was accepted.
    virtual bool ExecPrintDialog(QWidget* Parent, int Min, int Max, bool PageRange) = 0;
    // The platform's page set-up dialog; true when it was accepted.
    virtual bool ExecPageSetupDialog(QWidget* Parent) = 0;
    // A job. BeginJob opens it, and Device() then takes its pages (the page
    // layout, resolution, title and copies set before it hold); EndJob ends
    // it and hands it to the print system, which has queued it when EndJob
    // answers true. Either answers false, with JobError telling the operator
    // what failed and naming the printer (or the file), when the printer
    // does not take the job: it is not there, it refuses jobs, or the
    // system or the device failed. AbortJob drops an open job unsent.
    virtual bool BeginJob() = 0;
    virtual bool EndJob() = 0;
    virtual void AbortJob() = 0;
    virtual QString JobError() const = 0;
};

class TPrintSupport {
public:
    virtual ~TPrintSupport() = default;
    // A printer at the platform's high resolution.
    virtual std::unique_ptr<TPlatformPrinter> NewPrinter() = 0;
    virtual QStringList PrinterNames() = 0;
    virtual QString DefaultPrinterName() = 0;
};

// Loads the print library on the first call; raises Exception with a
// message for the operator when it cannot be loaded.
TPrintSupport& PrintSupport();

// What the print library gives.
#define COMPARISON_PRINT_SUPPORT_SYMBOL "ComparisonPrintSupport"
using TPrintSupportFunction = TPrintSupport* (*)();
