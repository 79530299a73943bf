#pragma once
// The meter's parameter dialog: reads the meter's user settings (command 5)
// and writes them back together with a new bus address (command 6). The
// dialog talks to the meter the way every part of the program does, through
// the main window's command items and "Передать"; the main window gives it
// that way in, the parameters it keeps and the address the link uses.

#include "link/Protocol.h"
#include "platform/ui/Forms.h"

#include <functional>
#include <vector>

class TButton;
class TCheckBox;
class TIntEdit;
class TLabel;
class TListBox;
class TRadioGroup;
class TTrackBar;

class TFormParam : public TForm {
public:
    explicit TFormParam(TComponent* AOwner);
    // Clears the global instance, so that nothing reaches a freed window through it.
    ~TFormParam() override;

    TCheckBox* CB_Sound = nullptr;
    TTrackBar* TrackBarBrihtness = nullptr;  // brightness - 1
    TIntEdit* IntEditAddrDevice = nullptr;
    TRadioGroup* GroupTimeInd = nullptr;
    TRadioGroup* GroupDigitalFilter = nullptr;
    TRadioGroup* GroupNumDigits = nullptr;
    TRadioGroup* GroupViewMode = nullptr;
    TCheckBox* CB_CoefCalibr = nullptr;
    TCheckBox* CB_CoefComp = nullptr;
    TCheckBox* CB_MoveCursor = nullptr;
    TCheckBox* CB_Blanking = nullptr;
    TListBox* LB_Errors = nullptr;
    TButton* Setup_Read = nullptr;
    TButton* Setup_Write = nullptr;

    // ---------------------------------------------------- the main window's side
    // The meter's settings as the main window keeps them (the requests are
    // built from them).
    MeterParameters* Parameters = nullptr;
    // The address command 6 carries to the meter.
    Byte* NewAddress = nullptr;
    // The address the link sends to now.
    std::function<Byte()> MeterAddress;
    // Sends a command to the meter.
    std::function<void(Byte Code)> SendToMeter;

    // Shows what a parameters answer brought.
    void ShowParameters(const MeterParameters& p, const std::vector<String>& Errors);

    void FormShow(TObject* Sender);
    void FormActivate(TObject* Sender);
    void Setup_ReadClick(TObject* Sender);
    void Setup_WriteClick(TObject* Sender);
    void IntEditAddrDeviceExit(TObject* Sender);
    void IntEditAddrDeviceKeyPress(TObject* Sender, WideChar& Key);
    void FormKeyPress(TObject* Sender, WideChar& Key);

private:
    void BuildControls();
};

extern TFormParam* FormParam;
