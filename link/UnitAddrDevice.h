#pragma once
// The destination-address dialog: edits the meter's bus address, the address
// every request to the meter goes to. Its field also tells the parameter
// dialog the address last entered; the main window keeps that field in step
// with the address the link uses.

#include "platform/ui/Forms.h"

class TButton;
class TIntEdit;
class TLabel;

class TFormDevice : public TForm {
public:
    explicit TFormDevice(TComponent* AOwner);
    // Clears the global instance, so that nothing reaches a freed window through it.
    ~TFormDevice() override;

    TLabel* Label1 = nullptr;  // "Адрес назначения:"
    TIntEdit* IntEditAddrDevice = nullptr;
    TButton* B_Save = nullptr;

    // What the field shows when the dialog opens.
    Byte PresetAddress = 1;
    // What "Сохранить" stored last.
    Byte Address = 1;

    // Presets, shows the dialog modally, and gives the stored address when
    // it was closed by "Сохранить".
    bool Ask(Byte Preset, Byte& NewAddress);

    // The field's value as an address: kept within 0..255.
    static Byte ClampAddress(Int64 Value);

    void FormShow(TObject* Sender);
    void IntEditAddrDeviceExit(TObject* Sender);
    void B_SaveClick(TObject* Sender);
    void FormKeyPress(TObject* Sender, WideChar& Key);
};

extern TFormDevice* FormDevice;
