// The platform's printers over Qt's print support, in a library of the
// program's own that the first printer loads (see PrintSupport.h).
#include "platform/gfx/PrintSupport.h"

#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

namespace {

class TQtPrinter : public TPlatformPrinter {
public:
    QPagedPaintDevice* Device() override { return &FPrinter; }
    QString PrinterName() const override { return FPrinter.printerName(); }
    void SetPrinterName(const QString& Name) override { FPrinter.setPrinterName(Name); }
    QString OutputFileName() const override { return FPrinter.outputFileName(); }
    void SetOutputFileName(const QString& Name) override { FPrinter.setOutputFileName(Name); }
    int Resolution() const override { return FPrinter.resolution(); }
    void SetDocName(const QString& Name) override { FPrinter.setDocName(Name); }
    void SetCopyCount(int Count) override { FPrinter.setCopyCount(Count); }
    void SetFullPage(bool Full) override { FPrinter.setFullPage(Full); }
    bool Abort() override { return FPrinter.abort(); }
    void SetFromTo(int From, int To) override { FPrinter.setFromTo(From, To); }
    int FromPage() const override { return FPrinter.fromPage(); }
    int ToPage() const override { return FPrinter.toPage(); }
    bool PageRangeChosen() const override { return FPrinter.printRange() == QPrinter::PageRange; }
    bool ExecPrintDialog(QWidget* Parent, int Min, int Max, bool PageRange) override {
        QPrintDialog dlg(&FPrinter, Parent);
        if (PageRange) dlg.setOption(QAbstractPrintDialog::PrintPageRange, true);
        dlg.setMinMax(Min, Max);
        return dlg.exec() == QDialog::Accepted;
    }
    bool ExecPageSetupDialog(QWidget* Parent) override {
        QPageSetupDialog dlg(&FPrinter, Parent);
        return dlg.exec() == QDialog::Accepted;
    }

private:
    QPrinter FPrinter{QPrinter::HighResolution};
};

class TQtPrintSupport : public TPrintSupport {
public:
    std::unique_ptr<TPlatformPrinter> NewPrinter() override { return std::make_unique<TQtPrinter>(); }
    QStringList PrinterNames() override { return QPrinterInfo::availablePrinterNames(); }
    QString DefaultPrinterName() override { return QPrinterInfo::defaultPrinterName(); }
};

}  // namespace

extern "C" __attribute__((visibility("default"))) TPrintSupport* ComparisonPrintSupport() {
    static TQtPrintSupport support;
    return &support;
}
