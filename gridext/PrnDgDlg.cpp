// The print set-up dialog of grid printing.
#include "gridext/PrnDgDlg.h"

#include "gridext/PrViewLx.h"
#include "gridext/PrntsLx.h"
#include "platform/gfx/Gdi.h"
#include "platform/gfx/Graphics.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"

#include <QFontDialog>

namespace {

// The order top, bottom, left, right is shared by position with MarginEdit, the arrays in
// ValidatePrintSetup and the values of BadField, so a change of order has to be made in all of
// them together.
const char16_t* const MarginNames[] = {u"Верхний", u"Нижний", u"Левый", u"Правый"};

String MarginName(int i) { return String::fromUtf16(MarginNames[i]); }

// Used both on leaving a field and on OK, so the user reads the same words in both places. Both
// arguments go into one arg call, which fills the places in a single pass: a "%1" typed by the
// user is shown as typed and not replaced.
String NotANumber(int i, const String& Text) {
    return QStringLiteral("Отступ «%1»: «%2» не является числом.").arg(MarginName(i), Text.trimmed());
}

// Blanks around the number are accepted. Infinity, NaN and values over 1e6 fail just as plain text
// does, and Out is then left as it was. The sign is not looked at here; ValidatePrintSetup checks
// it afterwards.
bool ReadMargin(const String& Text, Currency& Out) {
    double v = 0;
    if (!TryStrToFloat(Text.trimmed(), v) || !std::isfinite(v) || v > 1e6) return false;
    Out = Currency::FromDouble(v);
    return true;
}

// One dialog serves all grid printing components. PrnDBGridLxSetupDialog makes it at the first
// call with Application as its owner, so callers must not delete it, and its fields keep the last
// values until SetValues replaces them.
TfPrnDBGridLxSetupDialog* GSetupDialog = nullptr;

// The dialog's font is drawn with a wider face than the one its places
// were made for: a caption that would not fit beside its square is set a
// pixel smaller until it does, so the boxes keep their places and sizes
// and the captions stay whole.
void FitCaption(TCheckBox* Box) {
    String text = Box->Caption();
    // The ampersand only marks the shortcut letter and takes no room on screen, so it must not be
    // measured.
    text.remove(u'&');
    // What is left for the caption is the box's width less the check square and 8 pixels of
    // spacing.
    const int room = Box->Width() - GetSystemMetrics(SM_CXMENUCHECK) - 8;
    TBitmap measure(1, 1);
    TFont font;
    font.Assign(Box->Font());
    // Heights are negative, so adding 1 makes the font smaller. From -11 the loop tries -11, -10
    // and -9 and stops at -8 whether or not the caption fits, which also keeps it from running on
    // when the room is too small for any font.
    for (;;) {
        measure.Canvas()->Font()->Assign(&font);
        if (measure.Canvas()->TextWidth(text) <= room || font.Height() >= -8) break;
        font.SetHeight(font.Height() + 1);
    }
    // The work is done on a copy, so a caption that fits at once leaves the box's own font
    // untouched.
    if (font.Height() != Box->Font()->Height()) Box->Font()->Assign(&font);
}

}  // namespace

// FontName goes in as the starting choice and is replaced only when the user accepts. The mapped
// name serves just to open the dialog on a matching font; what comes back is the family chosen
// there.
TPrintFontDialogFunc PrintFontDialogFunc = [](String& FontName) {
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, QFont(TFont::MapFontName(FontName)));
    if (ok) FontName = chosen.family();
    return ok;
};

// The margins are collected in a local m and copied to Margins in the last loop, so any failure
// leaves the caller's Margins unchanged. The first failing field ends the check, in the order top,
// bottom, left, right.
String ValidatePrintSetup(const TPrintSetupValues& Values, TVirtualPrinter* APrinter, TMeasureUnits Units,
                          TPrintSetupMargins& Margins, int& BadField) {
    const String* texts[] = {&Values.TopMargin, &Values.BottomMargin, &Values.LeftMargin, &Values.RightMargin};
    Currency* out[] = {&Margins.Top, &Margins.Bottom, &Margins.Left, &Margins.Right};
    TPrintSetupMargins m;
    Currency* into[] = {&m.Top, &m.Bottom, &m.Left, &m.Right};
    for (int i = 0; i < 4; ++i) {
        // Set before the checks so that either early return already names the field: "abc" as the
        // left margin comes back with BadField 2.
        BadField = i;
        if (!ReadMargin(*texts[i], *into[i])) return NotANumber(i, *texts[i]);
        if (into[i]->Raw < 0)
            return QStringLiteral("Отступ «%1» не может быть отрицательным.").arg(MarginName(i));
    }
    // Without a printer there is no page to measure against, and only the fields themselves are
    // checked.
    if (APrinter) {
        // The margins are tried on a page and a job state of their own, so the component's FPage
        // does not change while the dialog is still open.
        TPageParams page;
        page.SetTopMargin(m.Top);
        page.SetBottomMargin(m.Bottom);
        page.SetLeftMargin(m.Left);
        page.SetRightMargin(m.Right);
        TPrintJobState s;
        CalcPageMetrics(s, APrinter, &page, Units, 96, 96, false);
        if (s.PrintArea.Width() <= 0 || s.PrintArea.Height() <= 0) {
            // Here the margins fail only together, for example left and right adding up to more
            // than the page width. No single field is to blame, and bOkClick then moves the focus
            // nowhere.
            BadField = -1;
            return QStringLiteral("При таких отступах на странице не остаётся места для печати.");
        }
    }
    for (int i = 0; i < 4; ++i) *out[i] = *into[i];
    BadField = -1;
    return String();
}

// ---------------------------------------------------------------- the dialog

TfPrnDBGridLxSetupDialog::TfPrnDBGridLxSetupDialog(TComponent* AOwner) : TForm(AOwner) {
    SetName(QStringLiteral("fPrnDBGridLXSetupDialog"));
    SetCaption(QStringLiteral("Настройка принтера"));
    SetBorderStyle(bsDialog);
    SetBorderIcons(TBorderIcons{biSystemMenu});
    SetClientWidth(368);
    SetClientHeight(185);
    Font()->SetName(QStringLiteral("MS Sans Serif"));
    Font()->SetHeight(-11);
    SetPosition(poScreenCenter);
    OnShow = [this](TObject* s) { fPrnDBGridLXSetupDialogShow(s); };

    gbPrintFields = new TGroupBox(this);
    gbPrintFields->SetParent(this);
    gbPrintFields->SetCaption(QStringLiteral(" &Отступы "));
    gbPrintFields->SetBounds(8, 6, 149, 130);
    gbPrintFields->SetTabOrder(0);

    // Labels, captions, edits and positions are parallel arrays in the order of MarginNames; the
    // loop builds one row from each index and ties the label's shortcut to its edit.
    TLabel** labels[] = {&Label5, &Label6, &Label7, &Label8};
    const char16_t* captions[] = {u"&Верхний", u"&Нижний", u"&Левый", u"&Правый"};
    const int labelTops[] = {26, 51, 77, 102};
    TEdit** edits[] = {&seUpMargin, &seLowMargin, &seLeftMargin, &seRightMargin};
    const int editTops[] = {24, 49, 73, 98};
    for (int i = 0; i < 4; ++i) {
        TEdit* e = new TEdit(this);
        e->SetParent(gbPrintFields);
        e->SetBounds(62, editTops[i], 70, 21);
        e->SetText(QStringLiteral("0"));
        e->SetTabOrder(i);
        e->OnExit = [this](TObject* s) { seMarginExit(s); };
        *edits[i] = e;
        TLabel* l = new TLabel(this);
        l->SetParent(gbPrintFields);
        l->SetCaption(String::fromUtf16(captions[i]));
        l->SetLeft(14);
        l->SetTop(labelTops[i]);
        l->SetFocusControl(e);
        *labels[i] = l;
    }

    // The fitting group lies under the check box that enables it.
    rgFitingType = new TRadioGroup(this);
    rgFitingType->SetParent(this);
    rgFitingType->SetBounds(166, 6, 193, 55);
    rgFitingType->Items()->Add(QStringLiteral("Масштабировать всю таблицу"));
    rgFitingType->Items()->Add(QStringLiteral("Изменять ширину столбцов"));
    rgFitingType->SetItemIndex(0);
    // Matches the unchecked box. Later cbFitWidthToPageClick and SetValues keep the two in step.
    rgFitingType->SetEnabled(false);
    rgFitingType->SetTabOrder(2);

    auto checkBox = [this](const char16_t* caption, int l, int t, int w, int tab) {
        TCheckBox* c = new TCheckBox(this);
        c->SetParent(this);
        c->SetAlignment(taLeftJustify);
        c->SetCaption(String::fromUtf16(caption));
        c->SetBounds(l, t, w, 17);
        c->SetTabOrder(tab);
        return c;
    };
    // Its place at 178, 4 overlaps the top edge of rgFitingType, where the group's caption would
    // stand; the group is given no caption for this reason of space.
    cbFitWidthToPage = checkBox(u"&Умещать в ширину на листе", 178, 4, 163, 1);
    cbFitWidthToPage->OnClick = [this](TObject* s) { cbFitWidthToPageClick(s); };
    cbOptimalColWidths = checkBox(u"Оптимальная ширина столбцов", 180, 68, 177, 3);
    cbAutoStretch = checkBox(u"Перенос &длинных строк", 164, 92, 139, 4);
    // FitCaption reads the caption and the width, so it has to run after checkBox has set both.
    for (TCheckBox* c : {cbFitWidthToPage, cbOptimalColWidths, cbAutoStretch}) FitCaption(c);
    cbColored = checkBox(u"&Цвет", 314, 92, 43, 5);

    ePrintFont = new TEdit(this);
    ePrintFont->SetParent(this);
    ePrintFont->SetBounds(166, 115, 169, 21);
    // Only a filler until SetValues puts the component's font name here.
    ePrintFont->SetText(QStringLiteral("ePrintFont"));
    ePrintFont->SetTabOrder(6);

    auto button = [this](const String& caption, int l, int t, int w, int h, int tab) {
        TButton* b = new TButton(this);
        b->SetParent(this);
        b->SetCaption(caption);
        b->SetBounds(l, t, w, h);
        b->SetTabOrder(tab);
        return b;
    };
    bPrintFont = button(QStringLiteral("..."), 336, 115, 23, 21, 7);
    bPrintFont->SetParentFont(false);
    bPrintFont->Font()->SetStyle(TFontStyles{fsBold});
    bPrintFont->OnClick = [this](TObject* s) { bPrintFontClick(s); };
    bPrinterSetupDialog = button(QStringLiteral("Н&астройка принтера"), 9, 151, 120, 25, 8);
    bPrinterSetupDialog->OnClick = [this](TObject* s) { bPrinterSetupDialogClick(s); };
    bOk = button(QStringLiteral("О&к"), 191, 151, 80, 26, 9);
    bOk->SetDefault(true);
    // OK gets no modal result of its own, unlike Cancel below: bOkClick sets mrOk itself, and only
    // after the check has passed. A modal result on the button would close the dialog with wrong
    // fields.
    bOk->OnClick = [this](TObject* s) { bOkClick(s); };
    bCancel = button(QStringLiteral("О&тмена"), 279, 151, 80, 26, 10);
    bCancel->SetCancel(true);
    bCancel->SetModalResult(mrCancel);
}

// Index is not checked and must be 0 to 3, numbered as BadField is; callers have to sort out -1
// first.
TEdit* TfPrnDBGridLxSetupDialog::MarginEdit(int Index) const {
    TEdit* edits[] = {seUpMargin, seLowMargin, seLeftMargin, seRightMargin};
    return edits[Index];
}

void TfPrnDBGridLxSetupDialog::fPrnDBGridLXSetupDialogShow(TObject*) {
    // Falls back to the global printer when the dialog is shown without PagePrinter being set.
    // Asking for Printers() may read the printer list for the first time.
    TVirtualPrinter* p = PagePrinter ? PagePrinter : GlobalVirtualPrinter();
    bPrinterSetupDialog->SetEnabled(p->Printers()->Count() > 0);
}

void TfPrnDBGridLxSetupDialog::cbFitWidthToPageClick(TObject*) {
    rgFitingType->SetEnabled(cbFitWidthToPage->Checked());
}

// Only a warning: the parsed value is dropped and the focus may move on. A negative number raises
// no message here, but OK refuses it.
void TfPrnDBGridLxSetupDialog::seMarginExit(TObject* Sender) {
    for (int i = 0; i < 4; ++i) {
        if (MarginEdit(i) != Sender) continue;
        Currency v;
        if (!ReadMargin(MarginEdit(i)->Text(), v)) MessageDlg(NotANumber(i, MarginEdit(i)->Text()), mtError, {mbOK});
    }
}

void TfPrnDBGridLxSetupDialog::bPrintFontClick(TObject*) {
    String name = ePrintFont->Text();
    // A cleared PrintFontDialogFunc makes the button do nothing, and a cancelled choice leaves the
    // field as it was.
    if (PrintFontDialogFunc && PrintFontDialogFunc(name)) ePrintFont->SetText(name);
}

void TfPrnDBGridLxSetupDialog::bPrinterSetupDialogClick(TObject*) {
    // This works on the current TPrinter itself, not on PagePrinter, and hands it over directly.
    // The dialog's fields take no part in it.
    TPrinter* p = Printer();
    if (PrinterSetupDialogFunc) PrinterSetupDialogFunc(p);
}

void TfPrnDBGridLxSetupDialog::bOkClick(TObject*) {
    int bad = -1;
    // Margins is filled only when the check succeeds, so after an error it still holds the result
    // of the last successful one.
    const String error =
        ValidatePrintSetup(Values(), PagePrinter ? PagePrinter : GlobalVirtualPrinter(), Units, Margins, bad);
    if (!error.isEmpty()) {
        MessageDlg(error, mtError, {mbOK});
        // BadField is -1 when the margins fail as a whole, and then there is no edit to look up.
        if (bad >= 0 && MarginEdit(bad)->CanFocus()) MarginEdit(bad)->SetFocus();
        return;
    }
    SetModalResult(mrOk);
}

void TfPrnDBGridLxSetupDialog::SetValues(const TPrintSetupValues& v) {
    seUpMargin->SetText(v.TopMargin);
    seLowMargin->SetText(v.BottomMargin);
    seLeftMargin->SetText(v.LeftMargin);
    seRightMargin->SetText(v.RightMargin);
    cbFitWidthToPage->SetChecked(v.FitWidthToPage);
    ePrintFont->SetText(v.PrintFontName);
    cbAutoStretch->SetChecked(v.AutoStretch);
    cbColored->SetChecked(v.Colored);
    rgFitingType->SetItemIndex(v.FitingType);
    cbOptimalColWidths->SetChecked(v.OptimalColWidths);
    // Set directly, so that the group is right even if setting the check box to the value it
    // already had raises no click.
    rgFitingType->SetEnabled(v.FitWidthToPage);
}

TPrintSetupValues TfPrnDBGridLxSetupDialog::Values() const {
    TPrintSetupValues v;
    v.TopMargin = seUpMargin->Text();
    v.BottomMargin = seLowMargin->Text();
    v.LeftMargin = seLeftMargin->Text();
    v.RightMargin = seRightMargin->Text();
    v.FitWidthToPage = cbFitWidthToPage->Checked();
    v.PrintFontName = ePrintFont->Text();
    v.AutoStretch = cbAutoStretch->Checked();
    v.Colored = cbColored->Checked();
    // Any index other than 1, including -1 for no selection, reads as 0, scaling the whole grid.
    v.FitingType = rgFitingType->ItemIndex() == 1 ? 1 : 0;
    v.OptimalColWidths = cbOptimalColWidths->Checked();
    return v;
}

// ---------------------------------------------------------------- the component's side

TfPrnDBGridLxSetupDialog* PrnDBGridLxSetupDialog() {
    if (!GSetupDialog) {
        GSetupDialog = new TfPrnDBGridLxSetupDialog(Application);
        GSetupDialog->AfterConstruction();
    }
    return GSetupDialog;
}

// Answers true only when the values were accepted and stored. Cancel, or values that fail the
// check, leave the page, options and font of the component as they were.
bool TPrintDBGridLx::PrinterSetupDialog() {
    TfPrnDBGridLxSetupDialog* d = PrnDBGridLxSetupDialog();
    TPrintSetupValues v;
    // The margins travel as text in both directions: FloatToStr writes them here and ReadMargin
    // parses them again on OK.
    v.TopMargin = FloatToStr(FPage->TopMargin().ToDouble());
    v.BottomMargin = FloatToStr(FPage->BottomMargin().ToDouble());
    v.LeftMargin = FloatToStr(FPage->LeftMargin().ToDouble());
    v.RightMargin = FloatToStr(FPage->RightMargin().ToDouble());
    v.FitWidthToPage = FOptions.Contains(pghFitGridToPageWidth);
    v.PrintFontName = FPrintFontName;
    v.AutoStretch = FOptions.Contains(pghRowAutoStretch);
    v.Colored = FOptions.Contains(pghColored);
    v.FitingType = FOptions.Contains(pghFitingByColWidths) ? 1 : 0;
    v.OptimalColWidths = FOptions.Contains(pghOptimalColWidths);
    d->SetValues(v);
    // The unit and the printer must be set before ShowModal, because the OnShow handler and the OK
    // check use them. Left over from another component, they would measure the margins against the
    // wrong page.
    d->Units = FUnits;
    d->PagePrinter = GlobalVirtualPrinter();
    if (d->ShowModal() != mrOk) return false;
    // Checked again here, whoever closed the dialog: nothing is stored
    // unless every field is valid.
    const TPrintSetupValues r = d->Values();
    TPrintSetupMargins m;
    int bad = -1;
    if (!ValidatePrintSetup(r, d->PagePrinter, FUnits, m, bad).isEmpty()) return false;
    // From here on nothing is checked any more, so the stored margins and options all come from
    // the same validated set.
    FPage->SetTopMargin(m.Top);
    FPage->SetBottomMargin(m.Bottom);
    FPage->SetLeftMargin(m.Left);
    FPage->SetRightMargin(m.Right);
    // FOptions is changed flag by flag, so options the dialog does not show keep their state.
    auto set = [this](TPrintDBGridLxOption o, bool on) {
        if (on) FOptions.Include(o);
        else FOptions.Exclude(o);
    };
    set(pghFitGridToPageWidth, r.FitWidthToPage);
    FPrintFontName = r.PrintFontName;
    set(pghRowAutoStretch, r.AutoStretch);
    set(pghColored, r.Colored);
    set(pghFitingByColWidths, r.FitingType == 1);
    set(pghOptimalColWidths, r.OptimalColWidths);
    return true;
}
