// The print-preview window.
#include "gridext/PrvFrmLx.h"

#include "platform/gfx/Graphics.h"
#include "platform/gfx/ImgList.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Menus.h"

namespace {

const String PreviewCaption = QStringLiteral("Предварительный просмотр");
// Filled with the current page and then the page count, in that order.
const String PageFormat = QStringLiteral("Страница %d из %d");

// The one shared window. GlobalPrinterPreview sets it, and the form's destructor clears it, so a
// call after the window is destroyed makes a new one instead of using a dead pointer.
TPreviewFormLx* GPreviewForm = nullptr;

}  // namespace

// Creates the window on the first call and afterwards answers the same preview printer, which
// belongs to the form's preview box. Callers must not keep the pointer beyond the life of the
// form. GPreviewForm is set before AfterConstruction runs, so a nested call would find the form
// instead of making a second one.
TPrinterPreview* GlobalPrinterPreview() {
    if (!GPreviewForm) {
        GPreviewForm = new TPreviewFormLx(Application);
        GPreviewForm->AfterConstruction();
    }
    return GPreviewForm->PreviewLx1->Printer();
}

TPreviewFormLx::TPreviewFormLx(TComponent* AOwner) : TForm(AOwner) {
    SetCaption(PreviewCaption);
    SetClientWidth(688);
    SetClientHeight(453);
    Font()->SetName(QStringLiteral("MS Sans Serif"));
    Font()->SetHeight(-11);
    // The form sees keys before the focused control does, so Esc reaches FormKeyDown wherever the
    // focus is.
    SetKeyPreview(true);

    // The size must match the 32 x 32 bitmaps of MakeImages. The list is filled here but not given
    // to the tool bar, which starts with captions only; SplitterCanResize attaches it when the bar
    // is dragged taller.
    imlMain = new TImageList(this);
    imlMain->SetSize(32, 32);
    MakeImages();

    tbrMain = new TToolBar(this);
    tbrMain->SetAlign(alTop);
    tbrMain->SetParent(this);
    tbrMain->SetFlat(true);
    tbrMain->SetEdgeBorders(TEdgeBorders{ebTop, ebBottom});
    tbrMain->SetShowCaptions(true);
    tbrMain->SetButtonWidth(66);
    tbrMain->SetButtonHeight(21);
    tbrMain->SetShowHint(true);
    // The last argument is the picture's position in imlMain, so these numbers must follow the
    // case labels in MakeImages.
    tbtPrint = AddButton(QStringLiteral("Печатать"), QStringLiteral("Печатать"), 0);
    tbtPrinterSetupDialog =
        AddButton(QStringLiteral("Настройка принтера"), QStringLiteral("Настройка принтера"), 2);
    tbtScale = AddButton(QStringLiteral("Масштаб"), QStringLiteral("Масштаб"), 3);
    tbtScale->SetStyle(tbsDropDown);
    tbtPrevPage = AddButton(QStringLiteral("Предыдущая"), QStringLiteral("Предыдущая страница"), 4);
    tbtNextPage = AddButton(QStringLiteral("Следующая"), QStringLiteral("Следующая страница"), 5);
    tbStop = AddButton(QStringLiteral("Стоп"), String(), 7);
    tbClose = AddButton(QStringLiteral("Закрыть"), QStringLiteral("Закрыть окно предварительного просмотра"), 8);

    // Tool bar and splitter are both aligned to the top; starting the splitter at the bar's height
    // places it below the bar, where dragging it resizes the bar.
    Splitter = new TSplitter(this);
    Splitter->SetAlign(alTop);
    Splitter->SetBounds(0, tbrMain->Height(), ClientWidth(), 3);
    Splitter->SetMinSize(1);
    Splitter->SetCursor(crVSplit);
    Splitter->SetParent(this);

    stbMain = new TStatusBar(this);
    stbMain->SetAlign(alBottom);
    stbMain->SetSimplePanel(true);
    stbMain->SetParent(this);

    PreviewLx1 = new TPreviewBox(this);
    PreviewLx1->SetAlign(alClient);
    PreviewLx1->SetParent(this);
    PreviewLx1->SetTabStop(true);

    pmnScale = new TPopupMenu(this);
    // Items and captions run in parallel, and the index is kept as the Tag that mniScaleClick
    // casts to TViewMode. The order must therefore follow that enumeration: "100%" is at index 3
    // and selects TViewMode(3).
    TMenuItem** items[] = {&mni500, &mni200, &mni150, &mni100, &mni75, &mni50, &mni25, &mni10, &mniWidth, &mniFull};
    const char16_t* captions[] = {u"500%", u"200%", u"150%", u"100%", u"75%", u"50%", u"25%", u"10%",
                                  u"По ширине страницы", u"Страница целиком"};
    for (int i = 0; i < 10; ++i) {
        TMenuItem* m = new TMenuItem(pmnScale);
        m->SetCaption(String::fromUtf16(captions[i]));
        // Radio items of one group: checking one clears the others, so no handler has to uncheck
        // the former zoom.
        m->SetRadioItem(true);
        m->SetGroupIndex(1);
        m->OnClick = [this](TObject* s) { mniScaleClick(s); };
        m->SetTag(i);
        pmnScale->Items()->Add(m);
        *items[i] = m;
    }
    mniFull->SetChecked(true);

    // Runs only while a page button is held down; see PressPageButton.
    Timer1 = new TTimer(this);
    Timer1->SetEnabled(false);

    tbtPrint->OnClick = [this](TObject* s) { tbtPrintClick(s); };
    tbtPrinterSetupDialog->OnClick = [this](TObject* s) { tbtPrinterSetupDialogClick(s); };
    tbtScale->OnClick = [this](TObject* s) { tbtScaleClick(s); };
    tbtPrevPage->OnClick = [this](TObject* s) { tbtPrevPageClick(s); };
    tbtNextPage->OnClick = [this](TObject* s) { tbtNextPageClick(s); };
    tbtPrevPage->OnMouseDown = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
        tbtPrevPageMouseDown(s, b, sh, x, y);
    };
    tbtPrevPage->OnMouseUp = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
        tbtPrevPageMouseUp(s, b, sh, x, y);
    };
    tbtNextPage->OnMouseDown = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
        tbtNextPageMouseDown(s, b, sh, x, y);
    };
    tbtNextPage->OnMouseUp = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
        tbtNextPageMouseUp(s, b, sh, x, y);
    };
    tbStop->OnClick = [this](TObject* s) { tbStopClick(s); };
    tbClose->OnClick = [this](TObject* s) { tbCloseClick(s); };
    Timer1->OnTimer = [this](TObject* s) { Timer1Timer(s); };
    PreviewLx1->OnPrinterPreviewChanged = [this](TObject* s) { PreviewLx1PrinterPreviewChanged(s); };
    PreviewLx1->OnOpenPreviewer = [this](TObject* s) { PreviewLx1OpenPreviewer(s); };
    // Esc and closing during a job end the job first.
    OnKeyDown = [this](TObject* s, Word& k, TShiftState sh) { FormKeyDown(s, k, sh); };
    OnClose = [this](TObject* s, TCloseAction& a) { FormClose(s, a); };
    OnCreate = [this](TObject* s) { FormCreate(s); };

    SetWindowState(wsMaximized);
    // Called once by hand so that the buttons, page text, zoom mark and caption are right before
    // the box reports its first change.
    PreviewLx1PrinterPreviewChanged(PreviewLx1);
}

TPreviewFormLx::~TPreviewFormLx() {
    // Compared with this, so that destroying some other instance leaves the shared pointer alone.
    if (GPreviewForm == this) GPreviewForm = nullptr;
}

// The form owns the button and the tool bar is its parent. The image index has a visible effect
// only while imlMain is attached to the bar.
TToolButton* TPreviewFormLx::AddButton(const String& Caption, const String& Hint, int Image) {
    auto* b = new TToolButton(this);
    b->SetCaption(Caption);
    b->SetHint(Hint);
    b->SetImageIndex(Image);
    b->SetParent(tbrMain);
    return b;
}

// The pictures of the tool bar, 32 x 32, drawn here: 0 printer, 2 printer
// set-up, 3 magnifier, 4 and 5 page arrows, 7 stop, 8 close (1 and 6 are
// spare places).
void TPreviewFormLx::MakeImages() {
    // The background colour that AddMasked turns transparent; a picture that used it for drawing
    // would get holes there.
    const TColor mask = clFuchsia;
    // Pictures are appended in order, so i becomes the index in the list. The spare places 1 and 6
    // need a bitmap too, otherwise the later pictures would move down and the buttons show the
    // wrong ones.
    for (int i = 0; i <= 8; ++i) {
        TBitmap bmp(32, 32);
        TCanvas* c = bmp.Canvas();
        c->Brush()->SetColor(mask);
        c->FillRect(TRect(0, 0, 32, 32));
        c->Pen()->SetColor(clBlack);
        c->Brush()->SetColor(clSilver);
        switch (i) {
            case 0:
            case 2:
                c->Brush()->SetColor(clWhite);
                c->Rectangle(9, 3, 23, 14);  // sheet
                c->Brush()->SetColor(clSilver);
                c->Rectangle(3, 13, 29, 25);  // body
                c->Brush()->SetColor(clWhite);
                c->Rectangle(8, 21, 24, 29);  // output
                // Printer set-up is the same printer with a navy disc over its lower right corner.
                if (i == 2) {
                    c->Brush()->SetColor(clNavy);
                    c->Ellipse(20, 16, 30, 26);
                }
                break;
            case 3:
                c->Pen()->SetWidth(2);
                c->Brush()->SetColor(clWhite);
                c->Ellipse(4, 4, 20, 20);
                c->Pen()->SetWidth(4);
                c->MoveTo(18, 18);
                c->LineTo(28, 28);
                break;
            case 4:
            case 5: {
                c->Brush()->SetColor(clNavy);
                // Triangles with the tip at x = 8 for the previous page and x = 24 for the next.
                const std::vector<TPoint> left{{22, 5}, {22, 27}, {8, 16}};
                const std::vector<TPoint> right{{10, 5}, {10, 27}, {24, 16}};
                c->Polygon(i == 4 ? left : right);
                break;
            }
            case 7:
                c->Brush()->SetColor(clRed);
                c->Ellipse(4, 4, 28, 28);
                c->Brush()->SetColor(clWhite);
                c->FillRect(TRect(9, 14, 23, 18));
                break;
            case 8:
                c->Pen()->SetWidth(4);
                c->Pen()->SetColor(clMaroon);
                c->MoveTo(7, 7);
                c->LineTo(25, 25);
                c->MoveTo(25, 7);
                c->LineTo(7, 25);
                break;
            default:
                c->Brush()->SetColor(clSilver);
                c->Rectangle(8, 8, 24, 24);
                break;
        }
        imlMain->AddMasked(&bmp, mask);
    }
}

// Finds the item by its Tag, not by its position. Answers null when no item carries the mode, so
// callers must check.
TMenuItem* TPreviewFormLx::ScaleItem(TViewMode Mode) const {
    for (int i = 0; i < pmnScale->Items()->Count(); ++i)
        if (pmnScale->Items()->Items(i)->Tag() == Mode) return pmnScale->Items()->Items(i);
    return nullptr;
}

// Hooked to OnCreate, this completes the splitter's wiring. The tags are set again in the
// constructor's order, so a new zoom level has to be entered in both lists.
void TPreviewFormLx::FormCreate(TObject*) {
    Splitter->OnCanResize = [this](TObject* s, int& n, bool& a) { SplitterCanResize(s, n, a); };
    Splitter->OnMoved = [this](TObject*) { tbrMain->ArrangeButtons(); };
    Splitter->SetResizeStyle(rsUpdate);
    TMenuItem* items[] = {mni500, mni200, mni150, mni100, mni75, mni50, mni25, mni10, mniWidth, mniFull};
    for (int i = 0; i < 10; ++i) items[i]->SetTag(i);
}

void TPreviewFormLx::tbtPrintClick(TObject*) { PreviewLx1->PrintDialog(); }
void TPreviewFormLx::tbtPrintDialogClick(TObject*) { PreviewLx1->PrintDialog(); }
void TPreviewFormLx::tbtPrinterSetupDialogClick(TObject*) { PreviewLx1->PrinterSetupDialog(); }

void TPreviewFormLx::tbtScaleClick(TObject*) {
    // Popup takes screen coordinates; the point is the lower left corner of the button, so the
    // menu opens right beneath it.
    const TPoint p = tbtScale->ClientToScreen(TPoint(0, tbtScale->Height()));
    pmnScale->Popup(p.X, p.Y);
}

void TPreviewFormLx::mniScaleClick(TObject* Sender) {
    auto* item = dynamic_cast<TMenuItem*>(Sender);
    if (!item) return;
    item->SetChecked(true);
    // The box gets its new mode before UpdatePageSetup, which would otherwise work with the old
    // one.
    PreviewLx1->SetViewMode(TViewMode(item->Tag()));
    PreviewLx1->UpdatePageSetup();
}

// Starts the auto-repeat: the first step comes after 400 ms, the next ones every 100 ms. Setting
// the interval back to 400 also tells the click handlers that no repeat has happened yet in this
// press.
void TPreviewFormLx::PressPageButton(TToolButton* Button) {
    Timer1->SetInterval(400);
    Timer1->SetEnabled(true);
    FPressedButton = Button;
}

// Leaves the interval as it is, because the click handlers read it to learn whether the press has
// already repeated. Resetting it here could add a page on release.
void TPreviewFormLx::ReleasePageButton() {
    Timer1->SetEnabled(false);
    FPressedButton = nullptr;
}

void TPreviewFormLx::tbtPrevPageMouseDown(TObject*, TMouseButton, TShiftState, int, int) {
    PressPageButton(tbtPrevPage);
}
void TPreviewFormLx::tbtPrevPageMouseUp(TObject*, TMouseButton, TShiftState, int, int) { ReleasePageButton(); }
void TPreviewFormLx::tbtNextPageMouseDown(TObject*, TMouseButton, TShiftState, int, int) {
    PressPageButton(tbtNextPage);
}
void TPreviewFormLx::tbtNextPageMouseUp(TObject*, TMouseButton, TShiftState, int, int) { ReleasePageButton(); }

void TPreviewFormLx::Timer1Timer(TObject*) {
    // From the first tick on the interval is 100. A button held for 650 ms steps at about 400, 500
    // and 600 ms, and the click on release is then ignored; one released after 200 ms never gets
    // here and turns one page by its click.
    Timer1->SetInterval(100);
    // Steps only while the held button still has the mouse capture; otherwise the tick does
    // nothing.
    if (!FPressedButton || GetCaptureControl() != FPressedButton) return;
    try {
        // The null Sender marks a call from the timer and so passes the interval test that holds
        // back real clicks.
        if (FPressedButton == tbtPrevPage) tbtPrevPageClick(nullptr);
        else tbtNextPageClick(nullptr);
    } catch (...) {
        // Stops the repeat before passing the exception on, or the same failure could return every
        // 100 ms.
        Timer1->SetEnabled(false);
        throw;
    }
}

// A click from the button after a repeat adds no extra step on release.
void TPreviewFormLx::tbtPrevPageClick(TObject* Sender) {
    if (Sender && Timer1->Interval() == 100) return;
    PreviewLx1->SetPageIndex(PreviewLx1->PageIndex() - 1);
}

void TPreviewFormLx::tbtNextPageClick(TObject* Sender) {
    if (Sender && Timer1->Interval() == 100) return;
    PreviewLx1->SetPageIndex(PreviewLx1->PageIndex() + 1);
}

void TPreviewFormLx::tbStopClick(TObject*) { PreviewLx1->Printer()->Abort(); }
void TPreviewFormLx::tbCloseClick(TObject*) { Close(); }

// Switches the bar between captions only, pictures only, and both, by the height being dragged to.
// One call moves at most one step: dragging from captions only to 60 first gives pictures only,
// and the next call adds the captions. The limits differ by direction (up at 41 and 55, down at 41
// and 24), so small movements do not flip the bar back and forth.
void TPreviewFormLx::SplitterCanResize(TObject*, int& NewSize, bool& Accept) {
    const bool images = tbrMain->Images() != nullptr, captions = tbrMain->ShowCaptions();
    if (NewSize >= 41 && !images && captions) {
        tbrMain->SetShowCaptions(false);
        tbrMain->SetImages(imlMain);
        tbrMain->SetButtonHeight(38);
        tbrMain->SetButtonWidth(39);
    } else if (NewSize >= 55 && !captions && images) {
        tbrMain->SetShowCaptions(true);
    } else if (NewSize <= 24 && !captions && images) {
        tbrMain->SetImages(nullptr);
        tbrMain->SetShowCaptions(true);
    } else if (NewSize <= 41 && captions && images) {
        tbrMain->SetShowCaptions(false);
        tbrMain->SetButtonHeight(38);
        tbrMain->SetButtonWidth(39);
    }
    Accept = true;
}

// Brings all controls in line with the box and its printer. It is the one place that sets these
// enabled states, so a new condition belongs here.
void TPreviewFormLx::PreviewLx1PrinterPreviewChanged(TObject*) {
    TPrinterPreview* pp = PreviewLx1->Printer();
    const bool printing = pp && pp->Printing();
    if (!printing && FNeedClose) {
        // Finishes a close that FormClose put off during a job. The flag is cleared first so that
        // a nested call does not close again. The lines below still run after Close, so the form
        // must outlive that call.
        FNeedClose = false;
        Close();
    }
    tbStop->SetEnabled(printing);
    tbClose->SetEnabled(!printing);
    tbtPrint->SetEnabled(!printing && pp && pp->Printer()->CanPrint());
    // Set-up needs a handler on the box as well as an owner; with either lacking the button stays
    // grey.
    tbtPrinterSetupDialog->SetEnabled(
        !printing && (PreviewLx1->OnPrinterSetupDialog || PreviewLx1->OnPrinterSetupChanged) &&
        PreviewLx1->PrinterSetupOwner() != nullptr);
    // Pages count from 1: on page 3 of 3 only the previous button is enabled.
    tbtPrevPage->SetEnabled(PreviewLx1->PageIndex() > 1);
    tbtNextPage->SetEnabled(PreviewLx1->PageIndex() < PreviewLx1->PageCount());
    stbMain->SetSimpleText(Format(PageFormat, {PreviewLx1->PageIndex(), PreviewLx1->PageCount()}));
    // The mode can also change without the menu, so the mark follows the box.
    if (TMenuItem* m = ScaleItem(PreviewLx1->ViewMode())) m->SetChecked(true);
    SetCaption(PreviewCaption + QStringLiteral(" - ") + (pp ? pp->Title() : String()));
}

void TPreviewFormLx::PreviewLx1OpenPreviewer(TObject*) {
    if (WindowState() == wsMinimized) SetWindowState(wsNormal);
    BringToFront();
    if (!Visible()) Show();
}

// During a job Esc only aborts it and the window stays; without a job it closes the window.
void TPreviewFormLx::FormKeyDown(TObject*, Word& Key, TShiftState) {
    if (Key != VK_ESCAPE) return;
    TPrinterPreview* pp = PreviewLx1->Printer();
    if (pp->Printing()) pp->Abort();
    else Close();
}

// A running job is aborted and the close refused with caNone. FNeedClose remembers the wish, and
// PreviewLx1PrinterPreviewChanged closes the window when it next finds no job running.
void TPreviewFormLx::FormClose(TObject*, TCloseAction& Action) {
    TPrinterPreview* pp = PreviewLx1->Printer();
    if (pp->Printing()) {
        pp->Abort();
        FNeedClose = true;
        Action = caNone;
    }
}
