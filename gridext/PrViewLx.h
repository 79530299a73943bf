#pragma once
// Print preview: the recording printer, the preview box and its page panel.
//
// TPrinterPreview is a virtual printer that does not print: every page the
// print engine draws is recorded as a display list (TRecordedPage) in the
// device pixels of its own printer, so it replays with the geometry it was
// drawn with on any painter: the page panel (scaled onto the sheet) or the
// real printer. TPreviewBox shows one recorded page at a chosen zoom.

#include "gridext/PrntsLx.h"
#include "platform/ui/ExtCtrls.h"

#include <functional>
#include <memory>
#include <vector>

class QPainter;
class QPaintDevice;
class TPreviewBox;
class TPrinterPreview;

// ---------------------------------------------------------------- recorded pages

// One page as a list of drawing commands in device pixels.
class TRecordedPage {
public:
    TRecordedPage(int AWidth, int AHeight, int APixelsPerInch);
    ~TRecordedPage();
    TRecordedPage(const TRecordedPage&) = delete;
    TRecordedPage& operator=(const TRecordedPage&) = delete;

    int Width() const;
    int Height() const;
    int PixelsPerInch() const;
    // A canvas that records onto this page until Finish (or the page goes).
    // Its font is at the page's resolution.
    TCanvas* Canvas();
    void Finish();
    bool Recording() const;
    // Draws the commands on the painter; its current transform maps the
    // page's pixel (0, 0) and scale. The painter's state is left as it was.
    // Hairlines: lines thinner than a pixel of the painter's device are
    // drawn one pixel wide, so that a page shown small keeps its lines.
    void Play(QPainter* Painter, bool Hairlines = false) const;
    // The texts drawn on the page, in drawing order (a run of text may come
    // in several pieces when it mixes scripts).
    std::vector<String> Texts() const;
    int CommandCount() const;

    struct TData;

private:
    std::unique_ptr<TData> FData;
};

// ---------------------------------------------------------------- recording printer

class TPrinterPreview : public TVirtualPrinter {
public:
    TPrinterPreview();
    ~TPrinterPreview() override;

    bool Aborted() override { return FAborted; }
    TCanvas* Canvas() override;
    TPrinterCapabilities Capabilities() override;
    TStrings* Fonts() override;
    TCanvas* Handle() override;
    int Copies() override;
    TPrinterOrientation Orientation() override;
    int PageHeight() override;
    int PageWidth() override;
    int PageNumber() override { return FPageNumber; }
    bool Printing() override { return FPrinting; }
    String Title() override;
    int FullPageWidth() override;
    int FullPageHeight() override;
    int PrinterIndex() override;
    TStrings* Printers() override;
    int PixelsPerInchX() override;
    int PixelsPerInchY() override;
    void SetPrinterIndex(int v) override;
    void SetCopies(int v) override;
    void SetOrientation(TPrinterOrientation v) override;
    void SetTitle(const String& v) override;
    // Only marks the job aborted: the drawing side reads Aborted and ends it.
    void Abort() override;
    void BeginDoc() override;
    void EndDoc() override;
    void NewPage() override;
    void GetPrinter(String& ADevice, String& ADriver, String& APort) override;
    void SetPrinter(const String& ADevice, const String& ADriver, const String& APort) override;
    virtual void PrinterSetupChanged() {}

    // Brings the preview on screen (the box's OnOpenPreviewer).
    void OpenPreview();
    // Replays every recorded page on the own printer, as one job.
    void Print();
    // Replays pages First..Last on the current printer, as one job.
    void PrintPages(int First, int Last);
    // Draws recorded page PageNumber (1-based) at (0, 0) of the canvas;
    // OnScreen: its lines stay at least a screen pixel wide at any zoom.
    void DrawPage(TObject* Sender, TCanvas* ACanvas, int PageNumber, bool OnScreen = false);

    TNotifyEvent OnPrinterSetupChanged;
    TNotifyEvent OnPrinterSetupDialog;
    TPreviewBox* Previewer() const { return FPreviewer; }
    void SetPreviewer(TPreviewBox* v) { FPreviewer = v; }
    // The printer object of its own (not the process-wide one).
    TPrinter* Printer() const { return FPrinter.get(); }
    TComponent* PrinterSetupOwner() const { return FPrinterSetupOwner; }
    void SetPrinterSetupOwner(TComponent* v) { FPrinterSetupOwner = v; }

    // Recorded pages, the one being recorded included.
    int RecordedCount() const { return static_cast<int>(FPages.size()); }
    const TRecordedPage* Page(int PageNumber) const;  // 1-based; nullptr outside

private:
    void StartPage();
    void PreviewChanged();
    bool FAborted = false;
    std::vector<std::unique_ptr<TRecordedPage>> FPages;
    int FPageNumber = 0;
    TPreviewBox* FPreviewer = nullptr;
    std::unique_ptr<TPrinter> FPrinter;
    TComponent* FPrinterSetupOwner = nullptr;
    bool FPrinting = false;
};

// The process-wide preview printer: the printer of the preview window's box,
// the window being made (hidden, owned by the application) on first use.
TPrinterPreview* GlobalPrinterPreview();

// ---------------------------------------------------------------- the platform's dialogs

// The print dialog (a page range on the printer) and the printer set-up
// dialog; true when the user confirms. Tests put their own answers here.
using TPrintRangeDialogFunc =
    std::function<bool(TPrinter* APrinter, int MinPage, int MaxPage, int& FromPage, int& ToPage)>;
using TPrinterSetupDialogFunc = std::function<bool(TPrinter* APrinter)>;
extern TPrintRangeDialogFunc PrintRangeDialog;
extern TPrinterSetupDialogFunc PrinterSetupDialogFunc;

// ---------------------------------------------------------------- preview box

enum TViewMode { vm500, vm200, vm150, vm100, vm75, vm50, vm25, vm10, vmPageWidth, vmFullPage };

// The cursors of the page panel, registered on first use of a preview box.
extern TCursor MagnifierCursor;
extern TCursor HandCursor;
// Registers a cursor of our resources under the first free cursor number;
// EOutOfResources when it is missing or no number is free.
TCursor RegisterResourceCursor(const String& Name);

// The white page. It zooms with a click of the magnifier and pans with the
// hand while the left button is held.
class TDrawPanel : public TCustomPanel {
public:
    explicit TDrawPanel(TComponent* AOwner);
protected:
    void Paint() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void CMCancelMode(TCMCancelMode& Message) override;
    void WMCancelMode(TMessage& Message) override;
private:
    TPreviewBox* Box() const;
    TPoint FOldMousePos;
    bool FLeftDown = false;
};

class TPreviewBox : public TCustomControl {
public:
    explicit TPreviewBox(TComponent* AOwner);
    ~TPreviewBox() override;

    int PageCount() const { return FPageCount; }
    int PageIndex() const { return FPageIndex; }
    void SetPageIndex(int v);
    TPrinterPreview* Printer() const { return FPrinter; }
    void SetPrinter(TPrinterPreview* v) { FPrinter = v; }
    TComponent* PrinterSetupOwner() const { return FPrinterSetupOwner; }
    void SetPrinterSetupOwner(TComponent* v);
    TViewMode ViewMode() const { return FViewMode; }
    void SetViewMode(TViewMode v);
    int ScalePercent() const { return FScalePercent; }

    void UpdatePageSetup();
    void UpdatePreview();
    void PrintDialog();
    void PrinterSetupDialog();

    // Scrolling of the page inside the box.
    int HorzPosition() const { return FPos[0]; }
    int VertPosition() const { return FPos[1]; }
    void SetHorzPosition(int v) { ScrollTo(0, v); }
    void SetVertPosition(int v) { ScrollTo(1, v); }
    int HorzRange() const { return FRange[0]; }
    int VertRange() const { return FRange[1]; }
    // The line step of the scroll bars.
    static constexpr int Increment = 8;

    TDrawPanel* DrawPanel() const { return FDrawPanel; }
    TPanel* ShadowPanel() const { return pnlShadow; }

    TNotifyEvent OnOpenPreviewer;
    TNotifyEvent OnPrinterPreviewChanged;
    TNotifyEvent OnPrinterSetupChanged;
    TNotifyEvent OnPrinterSetupDialog;

protected:
    friend class TPrinterPreview;
    friend class TDrawPanel;
    void CreateParams(TCreateParams& Params) override;
    void Notification(TComponent* AComponent, TOperation Operation) override;
    void WMGetDlgCode(TMessage& Message) override;
    void WMSize(TWMSize& Message) override;
    void WMHScroll(TWMScroll& Message) override;
    void WMVScroll(TWMScroll& Message) override;
    void KeyDown(Word& Key, TShiftState Shift) override;
    bool DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void Changed() override;
    // Panel placement at scroll positions 0.
    void PlacePanel(int L, int T, int W, int H);
    void SetRanges(int Horz, int Vert);
    void ScrollTo(int Bar, int Pos);
    void ScrollMessage(int Bar, TWMScroll& Message);
    void UpdateScrollBars();
    int MaxPosition(int Bar) const;
    // Page metrics of the preview printer's own printer.
    int PrinterDpi() const;

    TDrawPanel* FDrawPanel = nullptr;
    int FPageCount = 0;
    int FPageIndex = 1;
    TPrinterPreview* FPrinter = nullptr;
    TComponent* FPrinterSetupOwner = nullptr;
    TViewMode FViewMode = vmFullPage;
    TPanel* pnlShadow = nullptr;
    int FScalePercent = 100;
    TRect FPanelRect;  // at scroll positions 0
    int FRange[2] = {0, 0};
    int FPos[2] = {0, 0};
    bool FUpdatingBars = false;
};
