// The grid printing component: settings, rich texts, substitutes, form
// streaming and the order of one print job.
#include "gridext/PrnDbglx.h"

#include "gridext/DBGridLxImpExp.h"
#include "gridext/PrViewLx.h"
#include "gridext/PrntsLx.h"
#include "grid/DBGridLx.h"
#include "platform/core/Filer.h"
#include "platform/gfx/Graphics.h"
#include "platform/ui/Forms.h"

#include <QTextDocument>

#include <exception>

namespace {

const String TableInfoTitle = QStringLiteral("Табличная информация");
const String SubstitutesOdd = QStringLiteral("Подстановки задаются парами: имя и значение.");

}  // namespace

TPrintDBGridLx::TPrintDBGridLx(TComponent* AOwner)
    : TComponent(AOwner), FPage(std::make_unique<TPageParams>()), FPageFooter(std::make_unique<TPageColontitle>()),
      FPageHeader(std::make_unique<TPageColontitle>()), FTitle(std::make_unique<TStringList>()) {}

TPrintDBGridLx::~TPrintDBGridLx() {
    // Goes through the setter so that the free notification asked of the grid is withdrawn too.
    SetDBGridLx(nullptr);
    // The preview window keeps no handler of a component that is gone.
    if (FPreviewed) {
        TPrinterPreview* pp = GlobalPrinterPreview();
        // The set-up owner tells whose handler is in place. If another component has taken the
        // preview over since, its handler must stay.
        if (pp->PrinterSetupOwner() == this) {
            pp->SetPrinterSetupOwner(nullptr);
            pp->OnPrinterSetupDialog = nullptr;
        }
        TPreviewBox* box = pp->Previewer();
        if (box && box->PrinterSetupOwner() == this) {
            box->SetPrinterSetupOwner(nullptr);
            box->OnPrinterSetupDialog = nullptr;
        }
    }
}

// Made on first use. Until then the field is null, which PrintRichText and PrintTo test for, so
// reading the field instead of calling this creates nothing.
TStrings* TPrintDBGridLx::AfterGridText() {
    if (!FAfterGridText) FAfterGridText = std::make_unique<TRichEditStrings>();
    return FAfterGridText.get();
}

TStrings* TPrintDBGridLx::BeforeGridText() {
    if (!FBeforeGridText) FBeforeGridText = std::make_unique<TRichEditStrings>();
    return FBeforeGridText.get();
}

namespace {

// A rich text given brings its formatting along; a plain list whose text is
// RTF (as a report keeps its prepared texts) is read as RTF, so that it
// prints formatted and not as its code.
void CopyIntoRichText(TRichEditStrings* Own, TStrings* Source) {
    // A null source, a rich source, or a target in plain mode goes straight to Assign below.
    if (Source && !Own->PlainText() && !dynamic_cast<TRichEditStrings*>(Source)) {
        const String text = Source->Text();
        if (text.startsWith(QLatin1String("{\\rtf"))) {
            // RTF is a byte format, so the text is turned into ANSI bytes and read as a stream.
            // Writing leaves the position at the end, hence the return to 0 before loading.
            const QByteArray bytes = StringToAnsi(text);
            TMemoryStream s;
            s.WriteBuffer(bytes.constData(), bytes.size());
            s.SetPosition(0);
            Own->LoadFromStream(&s);
            return;
        }
    }
    Own->Assign(Source);
}

}  // namespace

void TPrintDBGridLx::SetAfterGridText(TStrings* v) {
    // Called for its effect: it makes the object if there is none, so the pointer passed on below
    // is not null.
    AfterGridText();
    CopyIntoRichText(FAfterGridText.get(), v);
}

void TPrintDBGridLx::SetBeforeGridText(TStrings* v) {
    BeforeGridText();
    CopyIntoRichText(FBeforeGridText.get(), v);
}
void TPrintDBGridLx::SetTitle(TStrings* v) { FTitle->Assign(v); }

void TPrintDBGridLx::SetDBGridLx(TDBGridLx* v) {
    if (v == FDBGridLx) return;
    if (FDBGridLx) FDBGridLx->RemoveFreeNotification(this);
    FDBGridLx = v;
    // The grid is not owned. This request lets Notification clear the pointer when the grid is
    // destroyed first, and the next print job then finds no grid.
    if (FDBGridLx) FDBGridLx->FreeNotification(this);
}

void TPrintDBGridLx::Notification(TComponent* AComponent, TOperation Operation) {
    TComponent::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FDBGridLx) FDBGridLx = nullptr;
}

void TPrintDBGridLx::SetUnits(TMeasureUnits v) {
    if (v == FUnits) return;
    FUnits = v;
    // Margins that come from a stream are already in the stored unit; converting them during
    // loading would scale them a second time.
    if (ComponentState().Contains(csLoading)) return;
    // Switching to Inches turns a margin of 2 into 0.7874; switching back multiplies by 2.54.
    const double factor = v == Inches ? 0.3937 : 2.54;
    auto convert = [factor](Currency m) { return Currency::FromDouble(m.ToDouble() * factor); };
    FPage->SetTopMargin(convert(FPage->TopMargin()));
    FPage->SetBottomMargin(convert(FPage->BottomMargin()));
    FPage->SetLeftMargin(convert(FPage->LeftMargin()));
    FPage->SetRightMargin(convert(FPage->RightMargin()));
}

// Takes one flat list: A, 1, B, 2 gives the names A and B and the values 1 and 2, matched by index
// in the two lists. The new pairs replace the old ones. An empty or odd list throws before
// anything is cleared, so the earlier pairs then remain.
void TPrintDBGridLx::SetSubstitutes(const std::vector<String>& NamesAndValues) {
    if (NamesAndValues.empty() || NamesAndValues.size() % 2 != 0) throw EInvalidArgument(SubstitutesOdd);
    if (!FSubstitutesNames) {
        FSubstitutesNames = std::make_unique<TStringList>();
        FSubstitutesValues = std::make_unique<TStringList>();
    }
    FSubstitutesNames->Clear();
    FSubstitutesValues->Clear();
    for (std::size_t i = 0; i < NamesAndValues.size(); i += 2) {
        FSubstitutesNames->Add(NamesAndValues[i]);
        FSubstitutesValues->Add(NamesAndValues[i + 1]);
    }
}

// The pairs work one after another on the same text, so a later name can also match what an
// earlier value has put in. The texts are changed in place; PrintTo keeps copies and puts them
// back after the job.
void TPrintDBGridLx::ApplySubstitutes() {
    if (!FSubstitutesNames) return;
    for (int i = 0; i < FSubstitutesNames->Count(); ++i) {
        ReplaceRichText(FBeforeGridText.get(), FSubstitutesNames->Get(i), FSubstitutesValues->Get(i));
        ReplaceRichText(FAfterGridText.get(), FSubstitutesNames->Get(i), FSubstitutesValues->Get(i));
    }
}

TPrintTextEngine* TPrintDBGridLx::TextEngine() const {
    return FTextEngine ? FTextEngine : DefaultPrintTextEngine();
}

void TPrintDBGridLx::ApplyPrintFont(TFont* AFont) const {
    if (!FPrintFontName.isEmpty()) AFont->SetName(FPrintFontName);
}

void TPrintDBGridLx::AssignCanvasFont(TPrintJobState& S, TFont* AFont, bool PrintFont) const {
    // The canvas font keeps the device's resolution; the size in points
    // stays the font's own.
    TFont* f = S.Canvas->Font();
    const int ppi = f->PixelsPerInch();
    f->Assign(AFont);
    const int size = AFont->Size();
    f->SetPixelsPerInch(ppi);
    f->SetSize(size);
    // The print font's name goes in last, because Assign above would overwrite it.
    if (PrintFont) ApplyPrintFont(f);
}

// ---------------------------------------------------------------- streaming

void TPrintDBGridLx::DefineProperties(TFiler* Filer) {
    // Each entry joins a reader, a writer and the condition for writing. Values still at their
    // default are left out of the stream, apart from Page, PageFooter and PageHeader, which are
    // written in every case.
    TComponent::DefineProperties(Filer);
    // A stored number other than Inches is read as MM. SetUnits leaves the margins alone during
    // loading, so it does not matter whether Page is read before or after this.
    Filer->DefineProperty(
        QStringLiteral("Units"), [this](TReader* R) { SetUnits(R->ReadInteger() == Inches ? Inches : MM); },
        [this](TWriter* W) { W->WriteInteger(FUnits); }, FUnits != MM);
    Filer->DefineProperty(
        QStringLiteral("Options"),
        [this](TReader* R) {
            // An option is stored as the bit of its ordinal, so ordinal 2 stands for the value 4.
            // The order of the enumeration is thus part of the stored format, and changing it
            // would give old forms other options. Bits outside the known range are dropped.
            const std::int64_t bits = R->ReadInteger();
            TPrintDBGridLxOptions o;
            for (int i = pghFitGridToPageWidth; i <= pghOptimalColWidths; ++i)
                if (bits & (std::int64_t(1) << i)) o.Include(TPrintDBGridLxOption(i));
            FOptions = o;
        },
        [this](TWriter* W) {
            std::int64_t bits = 0;
            for (int i = pghFitGridToPageWidth; i <= pghOptimalColWidths; ++i)
                if (FOptions.Contains(TPrintDBGridLxOption(i))) bits |= std::int64_t(1) << i;
            W->WriteInteger(bits);
        },
        !FOptions.Empty());
    Filer->DefineProperty(
        QStringLiteral("Page"), [this](TReader* R) { R->ReadObject(FPage.get()); },
        [this](TWriter* W) { W->WriteObject(FPage.get()); }, true);
    Filer->DefineProperty(
        QStringLiteral("PageFooter"), [this](TReader* R) { R->ReadObject(FPageFooter.get()); },
        [this](TWriter* W) { W->WriteObject(FPageFooter.get()); }, true);
    Filer->DefineProperty(
        QStringLiteral("PageHeader"), [this](TReader* R) { R->ReadObject(FPageHeader.get()); },
        [this](TWriter* W) { W->WriteObject(FPageHeader.get()); }, true);
    Filer->DefineProperty(
        QStringLiteral("PrintFontName"), [this](TReader* R) { FPrintFontName = R->ReadString(); },
        [this](TWriter* W) { W->WriteString(FPrintFontName); }, !FPrintFontName.isEmpty());
    Filer->DefineProperty(
        QStringLiteral("Title"), [this](TReader* R) { FTitle->SetText(R->ReadString()); },
        [this](TWriter* W) { W->WriteString(FTitle->Text()); }, FTitle->Count() > 0);
    // The reader goes through the getter, which makes the text if need be; the writer uses the
    // field itself, so that saving creates no empty text. The condition tests for null first, and
    // the writer relies on that.
    auto richText = [&](const char* name, std::unique_ptr<TRichEditStrings>& text, TStrings* (TPrintDBGridLx::*get)()) {
        Filer->DefineBinaryProperty(
            QString::fromLatin1(name), [this, get](TStream* S) { static_cast<TRichEditStrings*>((this->*get)())->LoadFromStream(S); },
            [&text](TStream* S) { text->SaveToStream(S); }, text && text->Count() > 0);
    };
    richText("BeforeGridText_Data", FBeforeGridText, &TPrintDBGridLx::BeforeGridText);
    richText("AfterGridText_Data", FAfterGridText, &TPrintDBGridLx::AfterGridText);
}

// ---------------------------------------------------------------- entry points

void TPrintDBGridLx::Print() { PrintTo(GlobalVirtualPrinter()); }

void TPrintDBGridLx::Preview() {
    TPrinterPreview* pp = GlobalPrinterPreview();
    // Tells the destructor that the global preview may hold a handler of this component.
    FPreviewed = true;
    if (OnPrinterSetupDialog) pp->OnPrinterSetupDialog = OnPrinterSetupDialog;
    else pp->OnPrinterSetupDialog = [this](TObject* Sender) { SetupAndPreview(Sender); };
    // Owner and handler belong together: the destructor knows by the owner that the handler is its
    // own to remove.
    pp->SetPrinterSetupOwner(this);
    PrintTo(pp);
}

void TPrintDBGridLx::SetupAndPreview(TObject*) {
    // Previewing again runs the whole job anew, so the pages are laid out for the changed printer;
    // after a cancel the present preview stays.
    if (PrinterSetupDialog()) Preview();
}

// Searches the three parts of the header and of the footer for the macro of the page total. Just
// one find makes PrintTo lay out the job twice, as the total must be known before the first page
// is printed.
bool TPrintDBGridLx::NeedsPageCount() const {
    const String pages = PrintMacroText(pmPages);
    for (TPageColontitle* c : {FPageHeader.get(), FPageFooter.get()})
        for (TStrings* t : {c->LeftText(), c->CenterText(), c->RightText()})
            if (t->Text().contains(pages, Qt::CaseSensitive)) return true;
    return false;
}

// ---------------------------------------------------------------- one print job

void TPrintDBGridLx::PrepareCanvas(TPrintJobState& S) {
    TCanvas* c = S.Canvas;
    // A solid geometric pen of the job's line width and the pen's colour:
    // lines end square and meet mitred, so the corners of cells and of the
    // table's outline close without notches.
    TPen* pen = c->Pen();
    pen->SetWidth(S.LineWidth);
    pen->SetStyle(psSolid);
    pen->SetEndCap(pecSquare);
    pen->SetJoin(pjMiter);
    // Setting a colour makes the brush solid: the style comes after it.
    c->Brush()->SetColor(clWhite);
    c->Brush()->SetStyle(bsClear);
    if (FDBGridLx) AssignCanvasFont(S, FDBGridLx->Font());
    SetFitMapping(S);
}

// Moves on to the next page in both passes. Counting only raises PageCounter and leaves the
// printer alone. VertOffset is not touched here, so callers set it to 0 themselves.
void TPrintDBGridLx::StartNewPage(TPrintJobState& S) {
    // A counted page is measured as it will be printed: it starts with the
    // job's pen and the grid's font as a printed page does.
    if (S.Counting) {
        ++S.PageCounter;
        PrepareCanvas(S);
        return;
    }
    // A cancelled job ends at its next page.
    if (S.Printer->Aborted()) throw EAbort();
    S.Printer->NewPage();
    // The canvas is fetched again after NewPage, as the new page may have another one; pen, brush
    // and font are then set before the header and footer are drawn.
    S.Canvas = S.Printer->Canvas();
    PrepareCanvas(S);
    PrintColontitles(S);
}

void TPrintDBGridLx::PrintColontitles(TPrintJobState& S) {
    if (S.Counting) return;
    PrintColontitle(S, S.HeaderRect, true, false);
    PrintColontitle(S, S.FooterRect, false, false);
}

// Returns the height a header or footer needs: the tallest of its three parts plus the room for
// gap and lines. PrintTo calls it first with MeasureOnly and a rectangle of no height, and makes
// HeaderRect and FooterRect from the results; PrintColontitles later draws into those.
int TPrintDBGridLx::PrintColontitle(TPrintJobState& S, const TRect& ARect, bool Header, bool MeasureOnly) {
    TPageColontitle* c = Header ? FPageHeader.get() : FPageFooter.get();
    const TTextLayout layout = Header ? tlTop : tlBottom;
    AssignCanvasFont(S, c->Font());
    const bool measure = MeasureOnly || S.Counting;
    const int page = S.Counting ? S.PageCounter : S.Printer->PageNumber();
    int height = 0;
    const struct {
        TStrings* Text;
        TAlignment Align;
    } parts[] = {{c->LeftText(), taLeftJustify}, {c->CenterText(), taCenter}, {c->RightText(), taRightJustify}};
    for (const auto& part : parts) {
        if (part.Text->Count() == 0) continue;
        // The macros are expanded before measuring, because the text put in can change the height.
        const String text = ExpandMacros(StringsTextNoLastBreak(part.Text), page);
        height = std::max(height, TextEngine()->WriteText(S.Canvas, ARect, false, 0, 0, text, part.Align, layout,
                                                          false, false, 0, 0, measure, GridRightToLeft(),
                                                          GridRightToLeft()));
    }
    const int gap = S.PrinterResY / 20, second = S.PrinterResY / 30;
    if (height != 0) height += gap;
    const int space = c->LineType() == pcltNon ? 0 : c->LineType() == pcltSingleLine ? gap : gap + second;
    if (!measure && c->LineType() != pcltNon) {
        TCanvas* cv = S.Canvas;
        // The lines lie on the side towards the table. In a header 180 high the first is at 150
        // and the second at 130, below a text that ends at 100; a footer mirrors this from its
        // top.
        const int y = Header ? ARect.Bottom - gap : ARect.Top + gap;
        cv->MoveTo(ARect.Left, y);
        cv->LineTo(ARect.Right, y);
        if (c->LineType() == pcltDoubleLine) {
            const int y2 = Header ? y - second : y + second;
            cv->MoveTo(ARect.Left, y2);
            cv->LineTo(ARect.Right, y2);
        }
    }
    return height + space;
}

// Fills page after page from where the last piece ended. If the end is 500 and the first page
// takes characters up to 320, the next page begins with 320. VertOffset is left below the last
// piece, so what follows in the job continues under it.
void TPrintDBGridLx::PrintRichText(TPrintJobState& S, TRichEditStrings* Text) {
    if (!Text || Text->Count() == 0) return;
    // The paragraph separator after the last paragraph is not content.
    const int end = Text->CharacterCount() - 1;
    int start = 0;
    for (;;) {
        TRect r = S.RichTextArea;
        r.Top += S.VertOffset;
        // Without a canvas the counting pass draws nothing, yet runs the same loop and so finds
        // the page breaks the same way.
        const TRichTextRange range = TextEngine()->FormatRichRange(Text, start, r, S.PrinterResX, S.PrinterResY,
                                                                   S.Counting ? nullptr : S.Canvas);
        const bool progress = range.NextChar > start;
        if (progress) {
            S.VertOffset += range.UsedHeight;
            start = range.NextChar;
        }
        if (start >= end) break;
        // A fresh page on which nothing fits will not take it either: the
        // text ends here rather than starting page after page.
        if (!progress && S.VertOffset == 0) break;
        StartNewPage(S);
        S.VertOffset = 0;
    }
}

// The body of the job, run once to count when the total is needed and once to print. Both passes
// must take the same path, or the printed total would not match the pages.
void TPrintDBGridLx::RunPageSequence(TPrintJobState& S) {
    S.VertOffset = 0;
    PrintRichText(S, FBeforeGridText.get());
    // PrintArea is smaller than RichTextArea by the column titles. With a text area of 1000 and
    // titles of 60, a text 950 high leaves no row its place, so the grid starts on a new page.
    if (S.VertOffset >= S.PrintArea.Height()) {
        StartNewPage(S);
        S.VertOffset = 0;
    }
    GridPrintRows(S);
    // Whatever brush the rows have left must not show behind the closing text.
    S.Canvas->Brush()->SetColor(clWhite);
    S.Canvas->Brush()->SetStyle(bsClear);
    PrintRichText(S, FAfterGridText.get());
}

void TPrintDBGridLx::PrintTo(TVirtualPrinter* APrinter) {
    // The job lets pending messages through after each cell: a second
    // request coming in that way is not started inside the first.
    if (!APrinter || FInJob || !GridCanPrint()) return;
    FInJob = true;
    // The destructor clears the flag on every way out, exceptions included; a flag left set would
    // refuse all later jobs of this component.
    struct TInJob {
        bool& Flag;
        ~TInJob() { Flag = false; }
    } inJob{FInJob};
    // A total of 1 is assumed until the counting pass, if there is one, supplies the real number.
    SetMacroValues(1);
    TPrintJobState S;
    S.Printer = APrinter;
    // The document begins before anything is measured, since fonts and texts are measured on the
    // job's canvas.
    APrinter->BeginDoc();
    S.Canvas = APrinter->Canvas();
    S.FirstPage = true;
    std::unique_ptr<QTextDocument> savedBefore, savedAfter;
    // The record the user stands on, whatever the before-print handler
    // does with the dataset.
    GridSavePosition();
    // Every closing step runs, also when the handler fails; its error then
    // goes on to the caller after the document was ended.
    std::exception_ptr handlerError;
    // Called once, either after the job went through or from the catch block before its error goes
    // on.
    auto closing = [&] {
        try {
            // The handler runs first, while the substituted texts and the job's dataset state are
            // still in place.
            if (OnAfterPrint) OnAfterPrint(this);
        } catch (...) {
            // Rethrown at the end of PrintTo if the job itself succeeded; if the job failed, its
            // own error goes on instead of this one.
            handlerError = std::current_exception();
        }
        if (savedBefore) FBeforeGridText->SetDocument(std::move(savedBefore));
        if (savedAfter) FAfterGridText->SetDocument(std::move(savedAfter));
        GridRestoreDataSet();
        // The scale of a fitted job must not stay behind on the canvas.
        if (S.FitMapping && S.Canvas) S.Canvas->SetMapping(TSize(1, 1), TSize(1, 1));
        APrinter->EndDoc();
    };
    try {
        if (OnBeforePrint) OnBeforePrint(this);
        if (FSubstitutesNames) {
            // The copies are taken after the before-print handler, so texts it sets are kept, and
            // before the substitution, without which the next job would no longer find the names.
            if (FBeforeGridText && FBeforeGridText->Count() > 0)
                savedBefore.reset(FBeforeGridText->Document()->clone());
            if (FAfterGridText && FAfterGridText->Count() > 0) savedAfter.reset(FAfterGridText->Document()->clone());
            ApplySubstitutes();
        }
        GridSaveDataSet();
        APrinter->SetTitle(TableInfoTitle);
        S.Canvas->Brush()->SetColor(clWhite);
        S.Canvas->Brush()->SetStyle(bsClear);
        if (FDBGridLx) AssignCanvasFont(S, FDBGridLx->Font());
        int screenX = 96, screenY = 96;
        GridScreenResolution(screenX, screenY);
        // The order matters from here on, as the steps work on S in turn: page metrics, column
        // widths, fitting, and then the split into horizontal pages, which has to see the final
        // widths.
        CalcPageMetrics(S, APrinter, FPage.get(), FUnits, screenX, screenY, GridFlat());
        GridPrepareColumns(S);
        if (FOptions.Contains(pghFitGridToPageWidth) && FOptions.Contains(pghFitingByColWidths))
            FitColumnWidths(S.ColWidths, S.PrintArea.Width() - S.LineWidth);
        if (FOptions.Contains(pghFitGridToPageWidth)) ApplyFitToPageWidth(S);
        SplitHorizontalPages(S);
        PrepareCanvas(S);

        // Header and footer start with no height and grow by what was measured. In an area from 0
        // to 3000, a header of 180 and a footer of 100 leave 180 to 2900 for the body.
        S.HeaderRect = TRect(S.PrintArea.Left, S.PrintArea.Top, S.PrintArea.Right, S.PrintArea.Top);
        S.HeaderRect.Bottom += PrintColontitle(S, S.HeaderRect, true, true);
        S.PrintArea.Top = S.HeaderRect.Bottom;
        S.FooterRect = TRect(S.PrintArea.Left, S.PrintArea.Bottom, S.PrintArea.Right, S.PrintArea.Bottom);
        const int footer = PrintColontitle(S, S.FooterRect, false, true);
        S.FooterRect.Top -= footer;
        S.PrintArea.Bottom -= footer;
        // Copied before the column titles are taken off, because the rich texts print without
        // them: with titles of 60 the rows start at 240 and the texts at 180.
        S.RichTextArea = S.PrintArea;
        S.PrintArea.Top += GridMeasureTitles(S);

        if (NeedsPageCount()) {
            // The pages are laid out once to count them: the hour glass
            // shows meanwhile, and the cursor comes back also on a failure.
            S.Counting = true;
            const TCursor cursor = Screen ? Screen->Cursor() : crDefault;
            if (Screen) Screen->SetCursor(crHourGlass);
            try {
                RunPageSequence(S);
            } catch (...) {
                if (Screen) Screen->SetCursor(cursor);
                S.Counting = false;
                throw;
            }
            if (Screen) Screen->SetCursor(cursor);
            S.Counting = false;
            // The pages were counted on the first page's own canvas: it
            // starts the printing as the job prepared it, not as the last
            // counted page left it.
            PrepareCanvas(S);
            // The real total has to be set before PrintColontitles below, which expands it into
            // the first header and footer.
            SetMacroValues(S.PageCounter);
            // The counting pass has used up the page flag, the offset and the place in the rows;
            // all three go back to the start for printing.
            S.FirstPage = true;
            S.VertOffset = 0;
            GridRewind(S);
        }
        // The first page does not come from StartNewPage, so its header and footer are drawn here.
        PrintColontitles(S);
        RunPageSequence(S);
    } catch (...) {
        closing();
        throw;
    }
    closing();
    if (handlerError) std::rethrow_exception(handlerError);
}
