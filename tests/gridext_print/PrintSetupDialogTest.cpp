// The print set-up dialog: its fields checked before anything is stored,
// filling and reading through the component, the enabling of the fitting
// choice, and its picture.
#include "gridext/PrnDgDlg.h"
#include "tests/gridext_print/GridPrintFixture.h"

#include "gridext/PrntsLx.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/TestHooks.h"
#include "tests/support/LayoutKeys.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QImage>

using namespace TestHooks;

namespace {

TPrintSetupValues Margins(const char* Top, const char* Bottom, const char* Left, const char* Right) {
    TPrintSetupValues v;
    v.TopMargin = QString::fromUtf8(Top);
    v.BottomMargin = QString::fromUtf8(Bottom);
    v.LeftMargin = QString::fromUtf8(Left);
    v.RightMargin = QString::fromUtf8(Right);
    return v;
}

struct TModalAnswer {
    explicit TModalAnswer(std::function<void(TfPrnDBGridLxSetupDialog*)> f) {
        TCustomForm::ModalFormHook = [f](TCustomForm* form) { f(static_cast<TfPrnDBGridLxSetupDialog*>(form)); };
    }
    ~TModalAnswer() { TCustomForm::ModalFormHook = nullptr; }
};

}  // namespace

TEST(PrintSetupValidation, EveryFieldIsCheckedBeforeAnyIsStored) {
    TRussianProfile russian;
    TFixedSheet sheet;
    const struct {
        TPrintSetupValues Values;
        TMeasureUnits Units;
        int BadField;  // -2: valid
        const char16_t* Message;
    } cases[] = {
        {Margins("2", "2", "2", "2"), MM, -2, u""},
        {Margins("0", "0,5", " 1,25 ", "0"), MM, -2, u""},
        {Margins("2", "abc", "2", "2"), MM, 1, u"Отступ «Нижний»: «abc» не является числом."},
        {Margins("2", "2", "", "2"), MM, 2, u"Отступ «Левый»: «» не является числом."},
        {Margins("2", "2", "2", "-1"), MM, 3, u"Отступ «Правый» не может быть отрицательным."},
        {Margins("2.5", "2", "2", "2"), MM, 0, u"Отступ «Верхний»: «2.5» не является числом."},
        {Margins("2", "2", "nan", "2"), MM, 2, u"Отступ «Левый»: «nan» не является числом."},
        // 10.6 + 10.6 cm of a 21.2 cm wide sheet leave nothing.
        {Margins("2", "2", "10,6", "10,6"), MM, -1, u"При таких отступах на странице не остаётся места для печати."},
        {Margins("6", "6", "1", "1"), Inches, -1, u"При таких отступах на странице не остаётся места для печати."},
        {Margins("5", "5", "1", "1"), Inches, -2, u""},
    };
    for (const auto& c : cases) {
        TPrintSetupMargins m;
        m.Top = Currency::FromInt(9);
        int bad = 99;
        const String error = ValidatePrintSetup(c.Values, &sheet, c.Units, m, bad);
        EXPECT_EQ(error, String::fromUtf16(c.Message)) << c.Values.LeftMargin.toStdString();
        if (c.BadField == -2) EXPECT_NE(m.Top, Currency::FromInt(9));
        else {
            EXPECT_EQ(bad, c.BadField);
            EXPECT_EQ(m.Top, Currency::FromInt(9)) << "nothing stored";
        }
    }
    TPrintSetupMargins m;
    int bad = 0;
    EXPECT_TRUE(ValidatePrintSetup(Margins("0", "0,5", " 1,25 ", "0"), &sheet, MM, m, bad).isEmpty());
    EXPECT_EQ(m.Bottom, Currency::FromDouble(0.5));
    EXPECT_EQ(m.Left, Currency::FromDouble(1.25));
}

class PrintSetupDialog : public ::testing::Test {
protected:
    TRussianProfile Russian;
    TPrintDBGridLx G{nullptr};
};

TEST_F(PrintSetupDialog, OkStoresEverySettingInTheComponent) {
    G.Page()->SetLeftMargin(Currency::FromDouble(1.5));
    G.SetOptions({pghColored});
    G.SetPrintFontName(QStringLiteral("Arial"));
    TModalAnswer answer([](TfPrnDBGridLxSetupDialog* d) {
        EXPECT_EQ(d->seLeftMargin->Text(), QStringLiteral("1,5"));
        EXPECT_EQ(d->seUpMargin->Text(), QStringLiteral("2"));
        EXPECT_TRUE(d->cbColored->Checked());
        EXPECT_FALSE(d->rgFitingType->Enabled());
        EXPECT_EQ(d->ePrintFont->Text(), QStringLiteral("Arial"));
        d->seUpMargin->SetText(QStringLiteral("1"));
        d->seRightMargin->SetText(QStringLiteral("0,75"));
        d->cbFitWidthToPage->SetChecked(true);
        d->cbFitWidthToPageClick(d->cbFitWidthToPage);
        EXPECT_TRUE(d->rgFitingType->Enabled());
        d->rgFitingType->SetItemIndex(1);
        d->cbColored->SetChecked(false);
        d->cbOptimalColWidths->SetChecked(true);
        d->cbAutoStretch->SetChecked(true);
        d->ePrintFont->SetText(QStringLiteral("Tahoma"));
        Click(d->bOk);
    });
    ASSERT_TRUE(G.PrinterSetupDialog());
    EXPECT_EQ(G.Page()->TopMargin(), Currency::FromInt(1));
    EXPECT_EQ(G.Page()->RightMargin(), Currency::FromDouble(0.75));
    EXPECT_EQ(G.Page()->LeftMargin(), Currency::FromDouble(1.5));
    EXPECT_EQ(G.Options(), (TPrintDBGridLxOptions{pghFitGridToPageWidth, pghFitingByColWidths, pghOptimalColWidths,
                                                   pghRowAutoStretch}));
    EXPECT_EQ(G.PrintFontName(), QStringLiteral("Tahoma"));
}

TEST_F(PrintSetupDialog, ABadMarginKeepsTheDialogOpenAndStoresNothing) {
    TMessageBoxRecorder boxes;
    TModalAnswer answer([&](TfPrnDBGridLxSetupDialog* d) {
        d->seUpMargin->SetText(QStringLiteral("1"));
        d->seLowMargin->SetText(QStringLiteral("два"));
        d->cbColored->SetChecked(true);
        Click(d->bOk);
        EXPECT_EQ(boxes.Count(), 1);
        EXPECT_EQ(d->ModalResult(), mrNone) << "still open";
        // Closed anyway (as a window manager may): still nothing stored.
        d->SetModalResult(mrOk);
    });
    EXPECT_FALSE(G.PrinterSetupDialog());
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().Text, QStringLiteral("Отступ «Нижний»: «два» не является числом."));
    EXPECT_EQ(G.Page()->TopMargin(), Currency::FromInt(2));
    EXPECT_FALSE(G.Options().Contains(pghColored));
}

TEST_F(PrintSetupDialog, CancelLeavesTheComponentUnchanged) {
    TModalAnswer answer([](TfPrnDBGridLxSetupDialog* d) {
        d->seUpMargin->SetText(QStringLiteral("3"));
        d->cbColored->SetChecked(true);
        Click(d->bCancel);
    });
    EXPECT_FALSE(G.PrinterSetupDialog());
    EXPECT_EQ(G.Page()->TopMargin(), Currency::FromInt(2));
    EXPECT_TRUE(G.Options().Empty());
}

TEST_F(PrintSetupDialog, FontChoiceAndPrinterButton) {
    TfPrnDBGridLxSetupDialog* d = PrnDBGridLxSetupDialog();
    EXPECT_EQ(d, PrnDBGridLxSetupDialog()) << "one shared dialog";
    const TPrintFontDialogFunc saved = PrintFontDialogFunc;
    PrintFontDialogFunc = [](String& name) {
        EXPECT_EQ(name, QStringLiteral("Arial"));
        name = QStringLiteral("Courier New");
        return true;
    };
    d->ePrintFont->SetText(QStringLiteral("Arial"));
    d->bPrintFontClick(d->bPrintFont);
    EXPECT_EQ(d->ePrintFont->Text(), QStringLiteral("Courier New"));
    PrintFontDialogFunc = saved;

    TMessageBoxRecorder boxes;
    d->seLeftMargin->SetText(QStringLiteral("x"));
    d->seMarginExit(d->seLeftMargin);
    EXPECT_EQ(boxes.Count(), 1);
    d->seLeftMargin->SetText(QStringLiteral("2"));
    d->seMarginExit(d->seLeftMargin);
    EXPECT_EQ(boxes.Count(), 1);

    d->Show();
    EXPECT_EQ(d->bPrinterSetupDialog->Enabled(), GlobalVirtualPrinter()->Printers()->Count() > 0);
    d->Hide();
}

TEST_F(PrintSetupDialog, LeavingAMarginWithLettersShowsTheError) {
    TMessageBoxRecorder boxes;
    TModalAnswer answer([&](TfPrnDBGridLxSetupDialog* d) {
        d->seUpMargin->SetFocus();
        d->seUpMargin->SetText(QString());
        TypeText(QStringLiteral("1x"));
        PressKey(VK_TAB);
        EXPECT_EQ(boxes.Count(), 1);
        EXPECT_EQ(d->FocusedControl(), d->seLowMargin);
        PressKey(VK_TAB);  // a number: no box
        EXPECT_EQ(boxes.Count(), 1);
        Click(d->bCancel);
    });
    EXPECT_FALSE(G.PrinterSetupDialog());
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().Text, QStringLiteral("Отступ «Верхний»: «1x» не является числом."));
    EXPECT_EQ(boxes.Last().Type, mtError);
}

TEST_F(PrintSetupDialog, Picture) {
    TfPrnDBGridLxSetupDialog* d = PrnDBGridLxSetupDialog();
    TPrintSetupValues v = Margins("2", "2", "1,5", "1,5");
    v.FitWidthToPage = true;
    v.PrintFontName = QStringLiteral("Tahoma");
    v.Colored = true;
    d->SetValues(v);
    d->Show();
    ProcessEvents();
    EXPECT_EQ(d->ClientWidth(), 368);
    EXPECT_EQ(d->ClientHeight(), 185);
    const String file = SaveWindowPicture(d, SnapshotFolder(), QStringLiteral("print_setup_dialog"));
    if (!file.isEmpty()) {
        EXPECT_FALSE(QImage(file).isNull());
    }
    d->Hide();
}

// Every control at its place and size, in its tab order; a click on a
// check box's square (right of its caption) ticks it.
TEST_F(PrintSetupDialog, ControlsStandAtTheirPlaces) {
    TfPrnDBGridLxSetupDialog* d = PrnDBGridLxSetupDialog();
    const struct {
        TControl* Control;
        int Left, Top, Width, Height, Tab;
    } cases[] = {
        {d->gbPrintFields, 8, 6, 149, 130, 0},     {d->seUpMargin, 62, 24, 70, 21, 0},
        {d->seLowMargin, 62, 49, 70, 21, 1},       {d->seLeftMargin, 62, 73, 70, 21, 2},
        {d->seRightMargin, 62, 98, 70, 21, 3},     {d->cbFitWidthToPage, 178, 4, 163, 17, 1},
        {d->rgFitingType, 166, 6, 193, 55, 2},     {d->cbOptimalColWidths, 180, 68, 177, 17, 3},
        {d->cbAutoStretch, 164, 92, 139, 17, 4},   {d->cbColored, 314, 92, 43, 17, 5},
        {d->ePrintFont, 166, 115, 169, 21, 6},     {d->bPrintFont, 336, 115, 23, 21, 7},
        {d->bPrinterSetupDialog, 9, 151, 120, 25, 8}, {d->bOk, 191, 151, 80, 26, 9},
        {d->bCancel, 279, 151, 80, 26, 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Control->Name().isEmpty() ? std::to_string(c.Left) : c.Control->Name().toStdString());
        EXPECT_EQ(c.Control->Left(), c.Left);
        EXPECT_EQ(c.Control->Top(), c.Top);
        EXPECT_EQ(c.Control->Width(), c.Width);
        EXPECT_EQ(c.Control->Height(), c.Height);
        auto* w = dynamic_cast<TWinControl*>(c.Control);
        ASSERT_TRUE(w);
        EXPECT_EQ(w->TabOrder(), c.Tab);
    }
    d->SetValues(Margins("2", "2", "2", "2"));
    d->Show();
    ProcessEvents();
    for (TCheckBox* box : {d->cbOptimalColWidths, d->cbAutoStretch}) {
        const bool was = box->Checked();
        // The square stands at the right end: the caption is left of it.
        Click(box, TPoint(box->Width() - 7, box->Height() / 2));
        EXPECT_NE(box->Checked(), was);
    }
    SaveWindowPicture(d, SnapshotFolder(), QStringLiteral("print_setup_dialog_places"));
    d->Hide();
}

// The dialog's underlined letters as a person presses them with Alt in the
// Latin and the Russian layout, while a margin has the focus: a margin's
// label goes to its margin, the frame to its first margin, a check box's
// letter ticks it, "О&к" confirms; no margin takes a letter.
TEST_F(PrintSetupDialog, TheUnderlinedLettersActInBothLayouts) {
    TModalAnswer answer([](TfPrnDBGridLxSetupDialog* d) {
        ProcessEvents();
        auto margins = [d] {
            return d->seUpMargin->Text() + ';' + d->seLowMargin->Text() + ';' + d->seLeftMargin->Text() + ';' +
                   d->seRightMargin->Text();
        };
        const String before = margins();
        const struct {
            TLayoutKey Key;
            TWinControl* Focus;
        } labels[] = {{{'Y', 29, "н"}, d->seLowMargin},
                      {{'K', 45, "л"}, d->seLeftMargin},
                      {{'G', 42, "п"}, d->seRightMargin},
                      {{'D', 40, "в"}, d->seUpMargin},
                      {{'J', 44, "о"}, d->seUpMargin}};
        const struct {
            TLayoutKey Key;
            TCheckBox* Box;
        } boxes[] = {{{'E', 26, "у"}, d->cbFitWidthToPage}, {{'L', 46, "д"}, d->cbAutoStretch}, {{'W', 25, "ц"}, d->cbColored}};
        for (const bool russian : {false, true}) {
            SCOPED_TRACE(russian ? "Russian layout" : "Latin layout");
            for (const auto& l : labels) {
                d->seRightMargin->SetFocus();
                if (l.Focus == d->seRightMargin) d->seLowMargin->SetFocus();
                ProcessEvents();
                PressInLayout(l.Key, russian, TShiftState{ssAlt});
                ProcessEvents();
                EXPECT_TRUE(l.Focus->Focused()) << l.Key.Russian;
            }
            for (const auto& b : boxes) {
                const bool before = b.Box->Checked();
                PressInLayout(b.Key, russian, TShiftState{ssAlt});
                ProcessEvents();
                EXPECT_NE(b.Box->Checked(), before) << b.Key.Russian;
                EXPECT_TRUE(b.Box->Focused()) << b.Key.Russian;
                b.Box->SetChecked(before);
            }
        }
        EXPECT_EQ(margins(), before);
        PressInLayout({'W', 25, "ц"}, true, TShiftState{ssAlt});
        PressInLayout({'R', 27, "к"}, false, TShiftState{ssAlt});
    });
    ASSERT_TRUE(G.PrinterSetupDialog());
    EXPECT_TRUE(G.Options().Contains(pghColored));
}
