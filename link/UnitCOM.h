#pragma once
// The port number dialog: asks for the number of a COM port beyond the four
// of the menu ("COM..."). The main window presets it with the number typed
// last for the instrument and takes the number when the dialog ends with OK.

#include "platform/ui/Forms.h"

class TButton;
class TIntEdit;
class TLabel;

class TFormCOM : public TForm {
public:
    explicit TFormCOM(TComponent* AOwner);
    // Clears the global instance, so that nothing reaches a freed window through it.
    ~TFormCOM() override;

    TLabel* Label1 = nullptr;  // "COM"
    TIntEdit* IntEdit1 = nullptr;
    TButton* B_Ok = nullptr;
    TButton* B_Cancel = nullptr;

    // Port numbers are kept in a byte and 0 names no port.
    static constexpr int MinPort = 1;
    static constexpr int MaxPort = 255;

    // Shows the dialog modally with the preset; true and the number when it
    // ends with OK.
    bool Ask(int Preset, int& Number);

    void FormActivate(TObject* Sender);
    void FormCloseQuery(TObject* Sender, bool& CanClose);
};

extern TFormCOM* FormCOM;
