#pragma once
// The print set-up dialog of grid printing: margins, fitting into the page
// width, optimal column widths, wrapping, colour and the print font. It is
// filled from a grid printing component and read back only when every field
// is valid.

#include "gridext/PrnDbglx.h"
#include "platform/ui/Forms.h"

#include <functional>

class TButton;
class TCheckBox;
class TEdit;
class TGroupBox;
class TLabel;
class TRadioGroup;

// The dialog's fields as typed.
struct TPrintSetupValues {
    String TopMargin, BottomMargin, LeftMargin, RightMargin;
    bool FitWidthToPage = false;
    String PrintFontName;
    bool AutoStretch = false;
    bool Colored = false;
    int FitingType = 0;  // 0: scale the whole grid; 1: narrow the columns
    bool OptimalColWidths = false;
};

// The margins as numbers, when all four are valid.
struct TPrintSetupMargins {
    Currency Top, Bottom, Left, Right;
};

// Checks every field before anything is stored: each margin a number of
// zero or more, and together leaving a printable area on the page of
// APrinter in the given unit. Answers an empty text when valid (Margins
// filled), else the message for the user; BadField is the failing margin
// (0 top, 1 bottom, 2 left, 3 right; -1 for the area as a whole).
String ValidatePrintSetup(const TPrintSetupValues& Values, TVirtualPrinter* APrinter, TMeasureUnits Units,
                          TPrintSetupMargins& Margins, int& BadField);

// The platform's font choice (the name of the chosen font); tests put their
// own answer here.
using TPrintFontDialogFunc = std::function<bool(String& FontName)>;
extern TPrintFontDialogFunc PrintFontDialogFunc;

class TfPrnDBGridLxSetupDialog : public TForm {
public:
    explicit TfPrnDBGridLxSetupDialog(TComponent* AOwner);

    TGroupBox* gbPrintFields;
    TLabel* Label5;
    TLabel* Label6;
    TLabel* Label7;
    TLabel* Label8;
    TEdit* seUpMargin;
    TEdit* seLowMargin;
    TEdit* seLeftMargin;
    TEdit* seRightMargin;
    TCheckBox* cbFitWidthToPage;
    TEdit* ePrintFont;
    TCheckBox* cbAutoStretch;
    TButton* bPrinterSetupDialog;
    TButton* bPrintFont;
    TButton* bOk;
    TButton* bCancel;
    TCheckBox* cbColored;
    TRadioGroup* rgFitingType;
    TCheckBox* cbOptimalColWidths;

    void fPrnDBGridLXSetupDialogShow(TObject* Sender);
    void cbFitWidthToPageClick(TObject* Sender);
    void seMarginExit(TObject* Sender);
    void bPrintFontClick(TObject* Sender);
    void bPrinterSetupDialogClick(TObject* Sender);
    // OK closes the dialog only when every field is valid.
    void bOkClick(TObject* Sender);

    // Filling and reading the fields.
    void SetValues(const TPrintSetupValues& v);
    TPrintSetupValues Values() const;
    // The unit and the page the margins are checked against.
    TMeasureUnits Units = MM;
    TVirtualPrinter* PagePrinter = nullptr;
    // The margins of the last successful check.
    TPrintSetupMargins Margins;

private:
    TEdit* MarginEdit(int Index) const;
};
