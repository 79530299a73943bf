// The platform printer over the platform's printers and QPdfWriter, and the
// virtual printer that forwards to it.
#include "gridext/PrntsLx.h"

#include "platform/core/SysUtils.h"
#include "platform/gfx/Graphics.h"
#include "platform/gfx/PrintSupport.h"

#include <QCoreApplication>
#include <QFile>
#include <QFontDatabase>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>

#include <cmath>

namespace {

// PDF output: A4 with symmetric unprintable edges of a quarter inch, as a
// common laser printer has them.
QPageLayout DefaultLayout() {
    // On A4, 210 by 297 mm, these edges of 6.35 mm leave a paint area of 197.3 by 284.3 mm, which
    // Geometry rounds to 197 by 284.
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0.25, 0.25, 0.25, 0.25),
                       QPageLayout::Inch);
}

}  // namespace

// ---------------------------------------------------------------- TPrinter

TPrinter::TPrinter()
    : FLayout(std::make_unique<QPageLayout>(DefaultLayout())),
      FPrinters(std::make_unique<TStringList>()),
      FCanvas(std::make_unique<TCanvas>()) {}

TPrinter::~TPrinter() {
    // A job still open when the printer goes is not sent half-done.
    if (FPrinting) Abort();
}

TPlatformPrinter* TPrinter::PlatformPrinter() const {
    // Made when first needed: the print library is loaded only by a program
    // that prints or asks for its printers.
    if (!FPlatformPrinter) {
        // PrintSupport can throw when the library is not available; FPlatformPrinter then stays
        // empty and the next call tries again.
        FPlatformPrinter = PrintSupport().NewPrinter();
        // Copies and layout may have been set before this object existed, so they are handed over
        // now. The layout goes along only if SetPageLayout was called; otherwise the printer keeps
        // its own.
        FPlatformPrinter->SetCopyCount(FCopies);
        if (FLayoutSet) FPlatformPrinter->Device()->setPageLayout(*FLayout);
    }
    return FPlatformPrinter.get();
}

// Tells of a file chosen on the platform printer, as opposed to FOutputFileName, which makes this
// class write a PDF itself. It does not create the platform printer just to ask.
bool TPrinter::PrintsToFile() const { return FPlatformPrinter && !FPlatformPrinter->OutputFileName().isEmpty(); }

// The list is read once and then kept. RefreshPrinters refills the same object, so a pointer
// obtained here stays valid as long as the TPrinter does, though its contents may change.
TStrings* TPrinter::Printers() {
    if (!FPrintersRead) RefreshPrinters();
    return FPrinters.get();
}

void TPrinter::RefreshPrinters(const String& Keep) {
    // Set before the attempt, so a failed load also counts as read: the list stays empty and later
    // calls to Printers() do not try to load the library again. SetPrinterIndex(-1) starts a new
    // attempt.
    FPrintersRead = true;
    FPrinters->Clear();
    FPrinterIndex = -1;
    // Without the print library no printer is there to list: a file can
    // still be printed, and printing on a printer says why it cannot.
    TPrintSupport* support = nullptr;
    try {
        support = &PrintSupport();
    } catch (const Exception&) {
        return;
    }
    for (const QString& name : support->PrinterNames()) FPrinters->Add(name);
    if (FPrinters->Count() > 0) {
        FPrinterIndex = Keep.isEmpty() ? -1 : FPrinters->IndexOf(Keep);
        // When Keep is empty or no longer installed, the default printer is taken. If that is not
        // in the list either, IndexOf gives -1 and max turns it into 0, the first printer; the
        // list is known not to be empty here.
        if (FPrinterIndex < 0) FPrinterIndex = std::max(0, FPrinters->IndexOf(support->DefaultPrinterName()));
        PlatformPrinter()->SetPrinterName(FPrinters->Strings(FPrinterIndex));
    }
}

void TPrinter::SetPrinterIndex(int v) {
    TStrings* list = Printers();
    // -1 means going back to the default printer, and re-reads the list on the way. Other negative
    // numbers are refused below like any index out of range.
    if (v == -1) {
        RefreshPrinters();
        return;
    }
    if (v < 0 || v >= list->Count()) throw EPrinter(QStringLiteral("Принтер с номером %1 не установлен.").arg(v));
    FPrinterIndex = v;
    PlatformPrinter()->SetPrinterName(list->Strings(v));
}

// A name here takes precedence over any chosen printer in layout, geometry, capabilities and
// BeginDoc; an empty one returns to the printer.
void TPrinter::SetOutputFileName(const String& v) { FOutputFileName = v; }

bool TPrinter::CanPrint() {
    // The file cases come first, so the printer list is read only when the answer depends on it.
    // BeginDoc chooses its output in the same order.
    return !FOutputFileName.isEmpty() || PrintsToFile() || Printers()->Count() > 0;
}

void TPrinter::GetPrinter(String& ADevice, String& ADriver, String& APort) {
    // With a file name set, the file stands in for the device. Without a file or a chosen printer
    // the name is empty. Driver and port are always cleared.
    ADevice = !FOutputFileName.isEmpty() ? FOutputFileName
              : FPrinterIndex >= 0       ? Printers()->Strings(FPrinterIndex)
                                         : String();
    ADriver.clear();
    APort.clear();
}

void TPrinter::SetPrinter(const String& ADevice, const String& ADriver, const String& APort) {
    // Only the device name counts; driver and port are ignored. An unknown name throws before the
    // current choice is touched.
    const int i = Printers()->IndexOf(ADevice);
    if (i < 0) throw EPrinter(QStringLiteral("Принтер «%1» не установлен.").arg(ADevice));
    SetPrinterIndex(i);
}

TPrinterOrientation TPrinter::Orientation() const {
    return PageLayout().orientation() == QPageLayout::Landscape ? poLandscape : poPortrait;
}

void TPrinter::SetOrientation(TPrinterOrientation v) {
    // Starts from the layout in force, so turning the page keeps the paper size and takes the
    // margins of the chosen printer as its base.
    QPageLayout l = PageLayout();
    l.setOrientation(v == poLandscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    SetPageLayout(l);
}

// Once the platform printer exists its own count is answered, so a number changed on it directly
// shows here too.
int TPrinter::Copies() const { return FPlatformPrinter ? FPlatformPrinter->CopyCount() : FCopies; }

void TPrinter::SetTitle(const String& v) {
    FTitle = v;
    if (!FPrinting) return;
    // The cast holds because BeginDoc puts nothing but a QPdfWriter into FPdf. Outside a job the
    // title is only stored, and BeginDoc passes it on.
    if (FPdf) static_cast<QPdfWriter*>(FPdf.get())->setTitle(v);
    else PlatformPrinter()->SetDocName(v);
}

void TPrinter::SetCopies(int v) {
    // Zero or a negative number becomes one copy.
    FCopies = std::max(1, v);
    if (FPlatformPrinter) FPlatformPrinter->SetCopyCount(FCopies);
}

TPrinterCapabilities TPrinter::Capabilities() {
    // A file is written once, so only the orientation can be chosen for it.
    if (!FOutputFileName.isEmpty()) return TPrinterCapabilities{pcOrientation};
    if (Printers()->Count() > 0) return TPrinterCapabilities{pcCopies, pcOrientation, pcCollation};
    return TPrinterCapabilities();
}

TStrings* TPrinter::Fonts() {
    if (!FFonts) {
        // Filled once and then kept, so fonts added to the application later do not appear in it.
        FFonts = std::make_unique<TStringList>();
        for (const QString& f : QFontDatabase::families()) FFonts->Add(f);
    }
    return FFonts.get();
}

QPageLayout TPrinter::PageLayout() const {
    // The printer's own layout carries its hardware margins; a file has ours.
    if (FOutputFileName.isEmpty() && FPrinterIndex >= 0) return PlatformPrinter()->Device()->pageLayout();
    return *FLayout;
}

void TPrinter::SetPageLayout(const QPageLayout& v) {
    // Checked before anything is stored, so an invalid layout leaves the previous one in force.
    if (!v.isValid()) throw EPrinter(QStringLiteral("Неверные параметры страницы."));
    *FLayout = v;
    // Lets PlatformPrinter() pass this layout to a printer object that is created later; one that
    // already exists gets it in the next line.
    FLayoutSet = true;
    if (FPlatformPrinter) FPlatformPrinter->Device()->setPageLayout(v);
}

// All measures come from one layout and one resolution, so they agree with each other. Width and
// height are those of the paint area, and the offsets are its left and top edges on the paper.
// With neither a file nor a printer, fixed fallback values are answered, so a page can still be
// laid out.
TPrinter::TGeometry TPrinter::Geometry() {
    const bool file = !FOutputFileName.isEmpty();
    if (!file && Printers()->Count() == 0)
        return {FallbackPageWidth, FallbackPageHeight, FallbackOffsetX, FallbackOffsetY,
                FallbackResolution, FallbackResolution, FallbackHorzSize, FallbackVertSize};
    const int res = file ? PdfResolution : PlatformPrinter()->Resolution();
    const QPageLayout l = PageLayout();
    const QRect paint = l.paintRectPixels(res);
    const QRectF mm = l.paintRect(QPageLayout::Millimeter);
    return {paint.width(), paint.height(), paint.left(), paint.top(), res, res,
            int(std::lround(mm.width())), int(std::lround(mm.height()))};
}

// Each of these works out the whole geometry afresh, so a change of printer, file or orientation
// shows at once; in a tight loop the value is better kept in a variable.
int TPrinter::PageWidth() { return Geometry().PageWidth; }
int TPrinter::PageHeight() { return Geometry().PageHeight; }
int TPrinter::OffsetX() { return Geometry().OffsetX; }
int TPrinter::OffsetY() { return Geometry().OffsetY; }
int TPrinter::PixelsPerInchX() { return Geometry().DpiX; }
int TPrinter::PixelsPerInchY() { return Geometry().DpiY; }
int TPrinter::HorzSizeMM() { return Geometry().WidthMM; }
int TPrinter::VertSizeMM() { return Geometry().HeightMM; }

TCanvas* TPrinter::Canvas() { return FCanvas.get(); }

void TPrinter::PrepareCanvasFont() {
    // Sizes in points stay sizes in points on the device.
    TFont* f = FCanvas->Font();
    // The size is read before the resolution changes and set again after it. By the TFont rule of
    // height = -size * dpi / 72, 10 points are 13 pixels high at 96 dpi and 83 at 600. Without
    // setting the size again, the 13 pixels would remain and print at under 2 points.
    const int size = f->Size();
    f->SetPixelsPerInch(std::min(PixelsPerInchX(), PixelsPerInchY()));
    f->SetSize(size);
}

// Opens the output in the order file, printer, error, then the painter, then the canvas. FPrinting
// is set near the end, so a failed start leaves the printer idle and BeginDoc can be called again.
void TPrinter::BeginDoc() {
    if (FPrinting) throw EPrinter(QStringLiteral("Печать уже выполняется."));
    if (!FOutputFileName.isEmpty()) {
        auto pdf = std::make_unique<QPdfWriter>(FOutputFileName);
        pdf->setResolution(PdfResolution);
        pdf->setPageLayout(*FLayout);
        pdf->setTitle(FTitle);
        pdf->setCreator(QStringLiteral("Comparison"));
        FPdf = std::move(pdf);
        // FDevice owns nothing: it points either into FPdf or into the platform printer, and is
        // cleared whenever the job closes.
        FDevice = FPdf.get();
    } else if (PrintsToFile() || Printers()->Count() > 0) {
        PlatformPrinter()->SetDocName(FTitle);
        if (!PlatformPrinter()->BeginJob()) throw EPrinter(PlatformPrinter()->JobError());
        FDevice = PlatformPrinter()->Device();
    } else {
        throw EPrinter(QStringLiteral("Не установлен ни один принтер."));
    }
    FPainter = std::make_unique<QPainter>();
    // A file that cannot be written shows itself here. What was opened is undone in reverse: the
    // platform job is dropped, and the painter goes before the device it refers to.
    if (!FPainter->begin(FDevice)) {
        String device, driver, port;
        GetPrinter(device, driver, port);
        if (!FPdf) PlatformPrinter()->AbortJob();
        FPainter.reset();
        FPdf.reset();
        FDevice = nullptr;
        throw EPrinter(QStringLiteral("Не удалось начать печать на «%1».").arg(device));
    }
    FCanvas->BeginPaint(FPainter.get());
    // Needs the output to be chosen, since the font is scaled to its resolution.
    PrepareCanvasFont();
    FPrinting = true;
    FAborted = false;
    FPageNumber = 1;
}

void TPrinter::NewPage() {
    if (!FPrinting) throw EPrinter(QStringLiteral("Печать не начата."));
    // The page number grows only after the device has given a new page, so a failure leaves it at
    // the last real one.
    if (!FDevice->newPage()) throw EPrinter(QStringLiteral("Не удалось начать новую страницу."));
    FCanvas->Refresh();
    ++FPageNumber;
}

// The common end for EndDoc and Abort. The order matters: the canvas lets go of the painter, the
// painter ends, and only then is the PDF writer destroyed, since a paint device must outlive the
// painter working on it. It does not send or drop the platform printer's job; the callers do.
bool TPrinter::EndJob() {
    FCanvas->EndPaint();
    const bool ended = !FPainter || FPainter->end();
    FPainter.reset();
    FPdf.reset();
    FDevice = nullptr;
    FPrinting = false;
    FPageNumber = 0;
    return ended;
}

void TPrinter::EndDoc() {
    if (!FPrinting) throw EPrinter(QStringLiteral("Печать не начата."));
    // Read before EndJob, which resets FPdf; afterwards a file could no longer be told from a
    // printer.
    const bool file = FPdf != nullptr;
    const bool ended = EndJob();
    FAborted = false;
    // Only a job the printer took is a print.
    String device, driver, port;
    GetPrinter(device, driver, port);
    if (!ended) {
        // Pages the painter could not finish are dropped and not sent.
        if (!file) PlatformPrinter()->AbortJob();
        throw EPrinter(QStringLiteral("Не удалось завершить печать на «%1».").arg(device));
    }
    // The platform printer gets the job to send only after the painter has let go of it. The state
    // is already reset, so if this throws, a new BeginDoc is possible.
    if (!file && !PlatformPrinter()->EndJob()) throw EPrinter(PlatformPrinter()->JobError());
}

void TPrinter::Abort() {
    // Calling it without an open job does nothing, so FAborted keeps its value.
    if (!FPrinting) return;
    const bool file = FPdf != nullptr;
    // The painter lets go of the job's pages before the platform printer
    // drops them unsent.
    EndJob();
    // FPlatformPrinter is used directly, not through PlatformPrinter(), so that an abort never
    // creates a printer.
    if (!file && FPlatformPrinter) FPlatformPrinter->AbortJob();
    // An aborted file must not pass for a printed one.
    if (file) QFile::remove(FOutputFileName);
    // Stays set after the job is gone, so the printing code can still ask why it stopped; the next
    // BeginDoc clears it.
    FAborted = true;
}

// ---------------------------------------------------------------- the current printer

namespace {
// The process printer and the virtual printer are owned here. GCurrentPrinter is only a reference
// to what SetPrinter was given, and takes precedence over the process printer while it is not
// null.
TPrinter* GProcessPrinter = nullptr;
TPrinter* GCurrentPrinter = nullptr;
TVirtualPrinter* GVirtualPrinter = nullptr;

// GCurrentPrinter is cleared but not deleted, as it may belong to the caller of SetPrinter.
// Deleting the process printer aborts a job it still has open.
void FreePrintersAtExit() {
    delete GVirtualPrinter;
    GVirtualPrinter = nullptr;
    delete GProcessPrinter;
    GProcessPrinter = nullptr;
    GCurrentPrinter = nullptr;
}

void RegisterPrinterCleanup() {
    static bool done = false;
    if (done) return;
    done = true;
    // The routine runs when the Qt application object is destroyed, so the printers and their Qt
    // objects do not last until static destruction. The flag keeps it from being registered twice,
    // as both Printer() and GlobalVirtualPrinter() ask for it.
    qAddPostRoutine(FreePrintersAtExit);
}
}  // namespace

TPrinter* Printer() {
    if (GCurrentPrinter) return GCurrentPrinter;
    if (!GProcessPrinter) {
        RegisterPrinterCleanup();
        GProcessPrinter = new TPrinter();
    }
    return GProcessPrinter;
}

// Answers the printer used so far, so the caller can put it back later. That may be the process
// printer, which stays owned here and must not be deleted by the caller. Passing null returns to
// the process printer.
TPrinter* SetPrinter(TPrinter* NewPrinter) {
    TPrinter* old = Printer();
    GCurrentPrinter = NewPrinter;
    return old;
}

TVirtualPrinter* GlobalVirtualPrinter() {
    if (!GVirtualPrinter) {
        RegisterPrinterCleanup();
        GVirtualPrinter = new TVirtualPrinter();
    }
    return GVirtualPrinter;
}

// ---------------------------------------------------------------- TVirtualPrinter

bool TVirtualPrinter::Aborted() { return Printer()->Aborted(); }
// Every call asks Printer() again and nothing is kept here, so after SetPrinter those who hold the
// virtual printer work with the new one at once.
TCanvas* TVirtualPrinter::Canvas() { return Printer()->Canvas(); }
TPrinterCapabilities TVirtualPrinter::Capabilities() { return Printer()->Capabilities(); }
TStrings* TVirtualPrinter::Fonts() { return Printer()->Fonts(); }
TCanvas* TVirtualPrinter::Handle() { return Printer()->Canvas(); }
int TVirtualPrinter::Copies() { return Printer()->Copies(); }
TPrinterOrientation TVirtualPrinter::Orientation() { return Printer()->Orientation(); }
int TVirtualPrinter::PageHeight() { return Printer()->PageHeight(); }
int TVirtualPrinter::PageWidth() { return Printer()->PageWidth(); }
int TVirtualPrinter::PageNumber() { return Printer()->PageNumber(); }
bool TVirtualPrinter::Printing() { return Printer()->Printing(); }
String TVirtualPrinter::Title() { return Printer()->Title(); }
// Counts the left offset twice, taking the right edge to be as wide as the left one, as it is in
// DefaultLayout. The height below does the same with the top edge.
int TVirtualPrinter::FullPageWidth() { return Printer()->PageWidth() + 2 * Printer()->OffsetX(); }
int TVirtualPrinter::FullPageHeight() { return Printer()->PageHeight() + 2 * Printer()->OffsetY(); }
int TVirtualPrinter::PrinterIndex() { return Printer()->PrinterIndex(); }
TStrings* TVirtualPrinter::Printers() { return Printer()->Printers(); }
int TVirtualPrinter::PixelsPerInchX() { return Printer()->PixelsPerInchX(); }
int TVirtualPrinter::PixelsPerInchY() { return Printer()->PixelsPerInchY(); }
void TVirtualPrinter::SetPrinterIndex(int v) { Printer()->SetPrinterIndex(v); }
void TVirtualPrinter::SetCopies(int v) { Printer()->SetCopies(v); }
void TVirtualPrinter::SetOrientation(TPrinterOrientation v) { Printer()->SetOrientation(v); }
void TVirtualPrinter::SetTitle(const String& v) { Printer()->SetTitle(v); }
void TVirtualPrinter::Abort() { Printer()->Abort(); }
void TVirtualPrinter::BeginDoc() { Printer()->BeginDoc(); }
void TVirtualPrinter::EndDoc() { Printer()->EndDoc(); }
void TVirtualPrinter::NewPage() { Printer()->NewPage(); }
void TVirtualPrinter::GetPrinter(String& ADevice, String& ADriver, String& APort) {
    Printer()->GetPrinter(ADevice, ADriver, APort);
}
void TVirtualPrinter::SetPrinter(const String& ADevice, const String& ADriver, const String& APort) {
    Printer()->SetPrinter(ADevice, ADriver, APort);
}
