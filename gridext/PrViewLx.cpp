// The recording printer of the preview.
#include "gridext/PrViewLx.h"

#include "platform/gfx/Graphics.h"

#include <QPainter>

// A failure part-way aborts the job, so the printer is free again.
void TPrinterPreview::PrintPages(int First, int Last) {
    TPrinter* p = ::Printer();
    p->SetTitle(Title());
    p->BeginDoc();
    try {
        for (int i = First; i <= Last; ++i) {
            DrawPage(this, p->Canvas(), i);
            if (i < Last) p->NewPage();
        }
    } catch (...) {
        p->Abort();
        throw;
    }
    p->EndDoc();
}

TPrinterPreview::TPrinterPreview() : FPrinter(std::make_unique<TPrinter>()) {}

TPrinterPreview::~TPrinterPreview() = default;

TCanvas* TPrinterPreview::Canvas() {
    return FPrinting && !FPages.empty() ? FPages.back()->Canvas() : nullptr;
}
TCanvas* TPrinterPreview::Handle() { return Canvas(); }
TPrinterCapabilities TPrinterPreview::Capabilities() { return FPrinter->Capabilities(); }
TStrings* TPrinterPreview::Fonts() { return FPrinter->Fonts(); }
int TPrinterPreview::Copies() { return FPrinter->Copies(); }
TPrinterOrientation TPrinterPreview::Orientation() { return FPrinter->Orientation(); }
String TPrinterPreview::Title() { return FPrinter->Title(); }
int TPrinterPreview::PrinterIndex() { return FPrinter->PrinterIndex(); }
TStrings* TPrinterPreview::Printers() { return FPrinter->Printers(); }
void TPrinterPreview::SetPrinterIndex(int v) { FPrinter->SetPrinterIndex(v); }
void TPrinterPreview::SetCopies(int v) { FPrinter->SetCopies(v); }
void TPrinterPreview::SetOrientation(TPrinterOrientation v) { FPrinter->SetOrientation(v); }
void TPrinterPreview::SetTitle(const String& v) { FPrinter->SetTitle(v); }
void TPrinterPreview::GetPrinter(String& ADevice, String& ADriver, String& APort) {
    FPrinter->GetPrinter(ADevice, ADriver, APort);
}
void TPrinterPreview::SetPrinter(const String& ADevice, const String& ADriver, const String& APort) {
    FPrinter->SetPrinter(ADevice, ADriver, APort);
}

// Without printers the own printer answers the 600-dpi sheet itself.
int TPrinterPreview::PageWidth() { return FPrinter->PageWidth(); }
int TPrinterPreview::PageHeight() { return FPrinter->PageHeight(); }
int TPrinterPreview::FullPageWidth() { return FPrinter->PageWidth() + 2 * FPrinter->OffsetX(); }
int TPrinterPreview::FullPageHeight() { return FPrinter->PageHeight() + 2 * FPrinter->OffsetY(); }
int TPrinterPreview::PixelsPerInchX() { return FPrinter->PixelsPerInchX(); }
int TPrinterPreview::PixelsPerInchY() { return FPrinter->PixelsPerInchY(); }

void TPrinterPreview::Abort() { FAborted = true; }

void TPrinterPreview::StartPage() {
    // The page's canvas measures fonts at the printer's resolution: the
    // smaller of the two when they differ.
    const int dpi = std::min(FPrinter->PixelsPerInchX(), FPrinter->PixelsPerInchY());
    FPages.push_back(std::make_unique<TRecordedPage>(FPrinter->PageWidth(), FPrinter->PageHeight(), dpi));
    FPages.back()->Canvas();
}

void TPrinterPreview::PreviewChanged() {
    if (FPreviewer && FPreviewer->OnPrinterPreviewChanged) FPreviewer->OnPrinterPreviewChanged(this);
}

void TPrinterPreview::BeginDoc() {
    // The running job still draws on the page being recorded: a second job
    // must not free it under that job's hands.
    if (FPrinting) throw EPrinter(QStringLiteral("Печать уже выполняется."));
    FPages.clear();
    StartPage();
    FPageNumber = 1;
    FAborted = false;
    FPrinting = true;
    if (FPreviewer) {
        FPreviewer->FPageCount = 1;
        FPreviewer->FPageIndex = 1;
    }
    PreviewChanged();
}

void TPrinterPreview::NewPage() {
    if (!FPrinting) throw EPrinter(QStringLiteral("Печать не начата."));
    FPages.back()->Finish();
    StartPage();
    // The first page is complete: the box can lay the sheet out now.
    if (FPages.size() == 2 && FPreviewer) FPreviewer->UpdatePageSetup();
    ++FPageNumber;
    if (FPreviewer) FPreviewer->FPageCount = static_cast<int>(FPages.size()) - 1;
    OpenPreview();
    PreviewChanged();
}

void TPrinterPreview::EndDoc() {
    if (!FPrinting) return;
    if (!FPages.empty()) FPages.back()->Finish();
    if (FPreviewer) {
        FPreviewer->FPageCount = static_cast<int>(FPages.size());
        // A one-page job has not laid the sheet out yet.
        if (FPages.size() == 1) FPreviewer->UpdatePageSetup();
    }
    FPageNumber = -1;
    FPrinting = false;
    if (FPreviewer) {
        FPreviewer->OnPrinterSetupDialog = OnPrinterSetupDialog;
        FPreviewer->OnPrinterSetupChanged = OnPrinterSetupChanged;
        FPreviewer->SetPrinterSetupOwner(FPrinterSetupOwner);
    }
    OnPrinterSetupDialog = nullptr;
    OnPrinterSetupChanged = nullptr;
    FPrinterSetupOwner = nullptr;
    OpenPreview();
    PreviewChanged();
}

void TPrinterPreview::OpenPreview() {
    if (FPreviewer && FPreviewer->OnOpenPreviewer) FPreviewer->OnOpenPreviewer(this);
}

const TRecordedPage* TPrinterPreview::Page(int PageNumber) const {
    if (PageNumber < 1 || PageNumber > static_cast<int>(FPages.size())) return nullptr;
    return FPages[PageNumber - 1].get();
}

void TPrinterPreview::DrawPage(TObject* Sender, TCanvas* ACanvas, int PageNumber, bool OnScreen) {
    const TRecordedPage* page = Page(PageNumber);
    if (!page || !ACanvas) return;
    page->Play(ACanvas->Painter(), OnScreen);
    // The canvas's tools were bypassed: it sets them again on its next use.
    ACanvas->Refresh();
}

void TPrinterPreview::Print() {
    if (FPages.empty()) return;
    TCurrentPrinterScope current(FPrinter.get());
    PrintPages(1, static_cast<int>(FPages.size()));
}
