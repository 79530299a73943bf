#pragma once
// The printer that grid printing draws on.
//
// TPrinter is the platform's printer object: a job on a system printer
// (through QPrinter) or, when an output file is named, on a PDF file
// (through QPdfWriter at 600 dpi), so a job can be printed and checked
// without any printer. Without a printer and without an output file it still
// answers the geometry of a 600-dpi sheet, so that pages can be laid out and
// previewed; starting a job there is refused.
//
// TVirtualPrinter puts every printer operation the print engine needs behind
// a virtual one. This class forwards to the current platform printer
// (Printer()); the preview's recording printer overrides them all.

#include "platform/core/Classes.h"

#include <memory>

class QPageLayout;
class TPlatformPrinter;
class QPagedPaintDevice;
class TCanvas;
class TStrings;
class TStringList;

enum TPrinterOrientation { poPortrait, poLandscape };
enum TPrinterCapability { pcCopies, pcOrientation, pcCollation };
using TPrinterCapabilities = TSet<TPrinterCapability>;

COMPARISON_DECLARE_EXCEPTION(EPrinter, Exception)

class TPrinter {
public:
    // The sheet assumed when there is no printer: 600 dpi, printable area
    // 4676 x 6744 pixels at offsets 130 / 150 (198 x 285 mm).
    static constexpr int FallbackPageWidth = 4676, FallbackPageHeight = 6744;
    static constexpr int FallbackOffsetX = 130, FallbackOffsetY = 150;
    static constexpr int FallbackResolution = 600;
    static constexpr int FallbackHorzSize = 198, FallbackVertSize = 285;
    // The resolution of PDF output.
    static constexpr int PdfResolution = 600;

    TPrinter();
    virtual ~TPrinter();
    TPrinter(const TPrinter&) = delete;
    TPrinter& operator=(const TPrinter&) = delete;

    // --- the device
    // The installed printers (read once from the system; Refresh reads again
    // and chooses the printer named Keep while it is there, else the default).
    TStrings* Printers();
    void RefreshPrinters(const String& Keep = String());
    // The chosen printer, -1 without printers. Setting -1 takes the default.
    int PrinterIndex() const { return FPrinterIndex; }
    void SetPrinterIndex(int v);
    // Output to this PDF file instead of a printer (empty: the printer).
    const String& OutputFileName() const { return FOutputFileName; }
    void SetOutputFileName(const String& v);
    // A device can print: a printer is installed or an output file is named.
    bool CanPrint();
    // Device name of the chosen printer (or the output file); driver and
    // port are not used on this platform and answered empty.
    void GetPrinter(String& ADevice, String& ADriver, String& APort);
    // Chooses the printer of that device name (an unknown name: EPrinter).
    void SetPrinter(const String& ADevice, const String& ADriver, const String& APort);

    // --- page set-up
    TPrinterOrientation Orientation() const;
    void SetOrientation(TPrinterOrientation v);
    // The copies of a printer are the platform printer's, which its print
    // dialog sets too.
    int Copies() const;
    void SetCopies(int v);
    // The job's title, which the print system shows (or the file's); a job
    // is handed over at its end, so a title set while it is open names it.
    const String& Title() const { return FTitle; }
    void SetTitle(const String& v);
    TPrinterCapabilities Capabilities();
    TStrings* Fonts();
    // Paper, orientation and margins (the margins are the unprintable edges).
    QPageLayout PageLayout() const;
    void SetPageLayout(const QPageLayout& v);
    // The platform printer behind the printer back end (for the platform's
    // print and page set-up dialogs), made on first use.
    TPlatformPrinter* PlatformPrinter() const;

    // --- geometry in device pixels
    int PageWidth();
    int PageHeight();
    int OffsetX();  // unprintable margin at the left (and right) edge
    int OffsetY();  // at the top (and bottom)
    int PixelsPerInchX();
    int PixelsPerInchY();
    int HorzSizeMM();  // printable width in millimetres
    int VertSizeMM();

    // --- the job
    void BeginDoc();
    void NewPage();
    void EndDoc();
    void Abort();
    bool Printing() const { return FPrinting; }
    bool Aborted() const { return FAborted; }
    int PageNumber() const { return FPageNumber; }
    // The page being printed; its font is at the device's resolution.
    TCanvas* Canvas();

private:
    struct TGeometry {
        int PageWidth, PageHeight, OffsetX, OffsetY, DpiX, DpiY, WidthMM, HeightMM;
    };
    TGeometry Geometry();
    // Whether the platform's print dialog chose printing into a file.
    bool PrintsToFile() const;
    bool EndJob();  // false when the painter could not end the pages
    void PrepareCanvasFont();
    mutable std::unique_ptr<TPlatformPrinter> FPlatformPrinter;
    std::unique_ptr<QPageLayout> FLayout;
    bool FLayoutSet = false;
    std::unique_ptr<TStringList> FPrinters;
    std::unique_ptr<TStringList> FFonts;
    bool FPrintersRead = false;
    int FPrinterIndex = -1;
    String FOutputFileName;
    int FCopies = 1;
    String FTitle;
    std::unique_ptr<QPagedPaintDevice> FPdf;
    QPagedPaintDevice* FDevice = nullptr;
    std::unique_ptr<class QPainter> FPainter;
    std::unique_ptr<TCanvas> FCanvas;
    bool FPrinting = false;
    bool FAborted = false;
    int FPageNumber = 0;
};

// The current platform printer (the process-wide one unless SetPrinter chose
// another), and the choice of it; SetPrinter answers the previous one.
TPrinter* Printer();
TPrinter* SetPrinter(TPrinter* NewPrinter);

// Makes a printer the current one for the life of the object; the previous
// one comes back also when an exception leaves the scope.
class TCurrentPrinterScope {
public:
    explicit TCurrentPrinterScope(TPrinter* p) : FPrevious(SetPrinter(p)) {}
    ~TCurrentPrinterScope() { SetPrinter(FPrevious); }
    TCurrentPrinterScope(const TCurrentPrinterScope&) = delete;
    TCurrentPrinterScope& operator=(const TCurrentPrinterScope&) = delete;
private:
    TPrinter* FPrevious;
};

class TVirtualPrinter : public TObject {
public:
    TVirtualPrinter() = default;
    ~TVirtualPrinter() override = default;
    TVirtualPrinter(const TVirtualPrinter&) = delete;
    TVirtualPrinter& operator=(const TVirtualPrinter&) = delete;

    virtual bool Aborted();
    virtual TCanvas* Canvas();
    virtual TPrinterCapabilities Capabilities();
    virtual TStrings* Fonts();
    // The device context: the page's canvas.
    virtual TCanvas* Handle();
    virtual int Copies();
    virtual TPrinterOrientation Orientation();
    virtual int PageHeight();
    virtual int PageWidth();
    virtual int PageNumber();
    virtual bool Printing();
    virtual String Title();
    // The whole sheet: the printable area plus twice the physical offset.
    virtual int FullPageWidth();
    virtual int FullPageHeight();
    virtual int PrinterIndex();
    virtual TStrings* Printers();
    virtual int PixelsPerInchX();
    virtual int PixelsPerInchY();
    virtual void SetPrinterIndex(int v);
    virtual void SetCopies(int v);
    virtual void SetOrientation(TPrinterOrientation v);
    virtual void SetTitle(const String& v);
    virtual void Abort();
    virtual void BeginDoc();
    virtual void EndDoc();
    virtual void NewPage();
    virtual void GetPrinter(String& ADevice, String& ADriver, String& APort);
    virtual void SetPrinter(const String& ADevice, const String& ADriver, const String& APort);
};

// The process-wide virtual printer that printing goes to.
TVirtualPrinter* GlobalVirtualPrinter();
