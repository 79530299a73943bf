// The platform's printers over Qt's print support, in a library of the
// program's own that the first printer loads (see PrintSupport.h).
//
// A job for a printer of the print system (CUPS) is drawn into a PDF file of
// its own and handed to the print system here, not by Qt's printer: Qt drops
// the print system's answer, so a printer that refuses the job would pass for
// one that printed it. A job for a file is Qt's PDF output as it is.
#include "platform/gfx/PrintSupport.h"

#include <QDir>
#include <QFile>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrintEngine>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTemporaryFile>

#include <cups/cups.h>

#include <memory>
#include <utility>
#include <vector>

namespace {

// The print dialog's own choices for the print system (pairs of option name
// and value), which Qt keeps on its printer's engine under this key.
constexpr auto CupsOptionsKey = QPrintEngine::PrintEnginePropertyKey(0xfe00);

// A reason of the print system's, to stand in brackets in a sentence of
// ours: without its own full stop.
QString Reason(const char* Text) {
    QString reason = QString::fromUtf8(Text).trimmed();
    while (reason.endsWith(u'.')) reason.chop(1);
    return reason;
}

// The print system's reason for its last refusal.
QString CupsReason() { return Reason(cupsLastErrorString()); }

class TQtPrinter : public TPlatformPrinter {
public:
    TQtPrinter() : FTarget(FPrinter.printerName()) {}
    ~TQtPrinter() override { TQtPrinter::AbortJob(); }

    QPagedPaintDevice* Device() override { return FJob ? static_cast<QPagedPaintDevice*>(FJob.get()) : &FPrinter; }
    QString PrinterName() const override { return FTarget; }
    void SetPrinterName(const QString& Name) override {
        // Kept as asked also when Qt does not know the printer: the print
        // system tells then why it cannot print on it.
        FTarget = Name;
        FPrinter.setPrinterName(Name);
    }
    QString OutputFileName() const override { return FPrinter.outputFileName(); }
    void SetOutputFileName(const QString& Name) override { FPrinter.setOutputFileName(Name); }
    int Resolution() const override { return FPrinter.resolution(); }
    void SetDocName(const QString& Name) override { FPrinter.setDocName(Name); }
    int CopyCount() const override { return FPrinter.copyCount(); }
    void SetCopyCount(int Count) override { FPrinter.setCopyCount(Count); }
    void SetFullPage(bool Full) override { FPrinter.setFullPage(Full); }
    bool Abort() override {
        if (FJob) {
            AbortJob();
            return true;
        }
        return FPrinter.abort();
    }
    void SetFromTo(int From, int To) override { FPrinter.setFromTo(From, To); }
    int FromPage() const override { return FPrinter.fromPage(); }
    int ToPage() const override { return FPrinter.toPage(); }
    bool PageRangeChosen() const override { return FPrinter.printRange() == QPrinter::PageRange; }
    bool ExecPrintDialog(QWidget* Parent, int Min, int Max, bool PageRange) override {
        QPrintDialog dlg(&FPrinter, Parent);
        if (PageRange) dlg.setOption(QAbstractPrintDialog::PrintPageRange, true);
        dlg.setMinMax(Min, Max);
        if (dlg.exec() != QDialog::Accepted) return false;
        FTarget = FPrinter.printerName();
        return true;
    }
    bool ExecPageSetupDialog(QWidget* Parent) override {
        QPageSetupDialog dlg(&FPrinter, Parent);
        return dlg.exec() == QDialog::Accepted;
    }

    bool BeginJob() override {
        AbortJob();
        FError.clear();
        if (ToFile()) return true;
        if (FTarget.isEmpty()) return Fail(QStringLiteral("Принтер не выбран."));
        if (!PrinterTakesJobs()) return false;
        QTemporaryFile spool(QDir(QDir::tempPath()).filePath(QStringLiteral("comparison-print-XXXXXX.pdf")));
        spool.setAutoRemove(false);
        if (!spool.open())
            return Fail(QStringLiteral("Печать на принтере «%1» не выполнена: не удалось создать временный файл (%2).")
                            .arg(FTarget, spool.errorString()));
        FSpool = spool.fileName();
        spool.close();
        FJob = std::make_unique<QPrinter>(QPrinter::HighResolution);
        FJob->setOutputFormat(QPrinter::PdfFormat);
        FJob->setOutputFileName(FSpool);
        FJob->setResolution(FPrinter.resolution());
        FJob->setFullPage(FPrinter.fullPage());
        FJob->setPageLayout(FPrinter.pageLayout());
        FJob->setDocName(FPrinter.docName());
        FJob->setCreator(FPrinter.creator());
        return true;
    }

    bool EndJob() override {
        if (ToFile() && !FJob) {
            if (FPrinter.printerState() == QPrinter::Error)
                return Fail(QStringLiteral("Печать в файл «%1» не выполнена: файл не записан.").arg(OutputFileName()));
            return true;
        }
        if (!FJob) return Fail(QStringLiteral("Печать на принтере «%1» не начата.").arg(FTarget));
        const bool drawn = FJob->printerState() != QPrinter::Error;
        FJob.reset();  // the file is complete once its printer is gone
        if (!drawn) {
            DropSpool();
            return Fail(QStringLiteral("Печать на принтере «%1» не выполнена: страницы не записаны.").arg(FTarget));
        }
        const bool queued = Submit();
        DropSpool();
        return queued;
    }

    void AbortJob() override {
        if (!FJob) return;
        FJob->abort();
        FJob.reset();
        DropSpool();
    }

    QString JobError() const override { return FError; }

private:
    QPrinter FPrinter{QPrinter::HighResolution};
    QString FTarget;
    std::unique_ptr<QPrinter> FJob;
    QString FSpool;
    QString FError;

    bool ToFile() const { return !FPrinter.outputFileName().isEmpty(); }

    bool Fail(const QString& Text) {
        FError = Text;
        return false;
    }

    void DropSpool() {
        if (!FSpool.isEmpty()) QFile::remove(FSpool);
        FSpool.clear();
    }

    // The print system's name of the printer and its instance
    // ("printer/instance" in Qt's names).
    std::pair<QByteArray, QByteArray> Destination() const {
        const int slash = FTarget.indexOf(u'/');
        if (slash < 0) return {FTarget.toUtf8(), QByteArray()};
        return {FTarget.left(slash).toUtf8(), FTarget.mid(slash + 1).toUtf8()};
    }

    // Before anything is drawn: the printer is one the print system knows
    // and it takes jobs now.
    bool PrinterTakesJobs() {
        const auto [name, instance] = Destination();
        cups_dest_t* dest =
            cupsGetNamedDest(CUPS_HTTP_DEFAULT, name.constData(), instance.isEmpty() ? nullptr : instance.constData());
        if (!dest) {
            const QString reason = CupsReason();
            if (!PrintSystemAnswers())
                return Fail(QStringLiteral("Печать на принтере «%1» не выполнена: система печати недоступна.").arg(FTarget));
            return Fail(QStringLiteral("Печать на принтере «%1» не выполнена: система печати не знает такого принтера "
                                       "(%2).")
                            .arg(FTarget, reason));
        }
        const char* accepting = cupsGetOption("printer-is-accepting-jobs", dest->num_options, dest->options);
        const bool refuses = accepting && qstrcmp(accepting, "false") == 0;
        const QString message =
            refuses ? StateMessage(cupsGetOption("printer-uri-supported", dest->num_options, dest->options)) : QString();
        cupsFreeDests(1, dest);
        if (refuses)
            return Fail(QStringLiteral("Печать на принтере «%1» не выполнена: принтер не принимает задания%2.")
                            .arg(FTarget, message.isEmpty() ? QString() : QStringLiteral(" (") + message + u')'));
        return true;
    }

    // Whether the print system can be reached at all: a printer it does not
    // know and a print system that is not running are told apart.
    static bool PrintSystemAnswers() {
        http_t* http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, 30000, nullptr);
        if (!http) return false;
        httpClose(http);
        return true;
    }

    // The printer's state message, where its administrator says why it
    // refuses jobs (cupsreject -r): the print system's list of printers
    // leaves it out, so the printer is asked for it.
    static QString StateMessage(const char* Uri) {
        if (!Uri) return QString();
        ipp_t* request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
        ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, Uri);
        ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr,
                     "printer-state-message");
        ipp_t* response = cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/");
        ipp_attribute_t* a = ippFindAttribute(response, "printer-state-message", IPP_TAG_TEXT);
        const QString message = a ? Reason(ippGetString(a, 0, nullptr)) : QString();
        ippDelete(response);
        return message;
    }

    // The options Qt's printer would give the print system for this job.
    std::vector<std::pair<QByteArray, QByteArray>> Options() const {
        std::vector<std::pair<QByteArray, QByteArray>> o;
        const QPageLayout layout = FPrinter.pageLayout();
        o.emplace_back("media", layout.pageSize().key().toUtf8());
        if (FPrinter.copyCount() > 1) {
            o.emplace_back("copies", QByteArray::number(FPrinter.copyCount()));
            if (FPrinter.collateCopies()) o.emplace_back("Collate", "True");
        }
        const bool landscape = layout.orientation() == QPageLayout::Landscape;
        switch (FPrinter.duplex()) {
            case QPrinter::DuplexNone: o.emplace_back("sides", "one-sided"); break;
            case QPrinter::DuplexAuto:
                o.emplace_back("sides", landscape ? "two-sided-short-edge" : "two-sided-long-edge");
                break;
            case QPrinter::DuplexLongSide: o.emplace_back("sides", "two-sided-long-edge"); break;
            case QPrinter::DuplexShortSide: o.emplace_back("sides", "two-sided-short-edge"); break;
        }
        if (landscape) o.emplace_back("landscape", "");
        const QStringList chosen = FPrinter.printEngine()->property(CupsOptionsKey).toStringList();
        for (qsizetype i = 0; i + 1 < chosen.size(); i += 2) o.emplace_back(chosen[i].toUtf8(), chosen[i + 1].toUtf8());
        return o;
    }

    // Hands the drawn file to the print system; true when it queued a job.
    bool Submit() {
        const auto [name, instance] = Destination();
        cups_option_t* options = nullptr;
        int count = 0;
        for (const auto& [key, value] : Options()) count = cupsAddOption(key.constData(), value.constData(), count, &options);
        // The job carries the document's name, which the print system
        // shows in its queue.
        const QByteArray title = FPrinter.docName().toUtf8();
        const int job = cupsPrintFile2(CUPS_HTTP_DEFAULT, name.constData(), QFile::encodeName(FSpool).constData(),
                                       title.constData(), count, options);
        cupsFreeOptions(count, options);
        if (job > 0) return true;
        return Fail(QStringLiteral("Печать на принтере «%1» не выполнена: принтер не принял задание (%2).")
                        .arg(FTarget, CupsReason()));
    }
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
