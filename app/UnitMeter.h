#pragma once
// The ohmmeter: a small window of its own that shows the result of a
// running comparison continuously, reading by reading, either as Rx or as
// its deviation from a nominal in per cent. Nothing of such a run is
// stored; it goes on until it is stopped. A circle beside the value blinks
// with every reading.
//
// The run itself is the main window's comparison sequence with its
// ohmmeter mode set; this window starts and stops it through the main
// window's own commands and keeps its mode, nominal and position in the
// settings file's section "Ohmmeter", written when it closes.

#include "platform/ui/Forms.h"

class TButton;
class TComboBox;
class TFloatEdit;
class TLabel;
class TShape;

class TFormOhmmeter : public TForm {
public:
    explicit TFormOhmmeter(TComponent* AOwner);
    // Clears the global instance, so that nothing reaches a freed window through it.
    ~TFormOhmmeter() override;

    TLabel* L_Ohm = nullptr;        // the value
    TShape* S_Visual = nullptr;     // blinks with every reading
    TButton* B_OhmMeter = nullptr;  // start / stop
    TLabel* Label1 = nullptr;       // "Режим:"
    TComboBox* CB_Mode = nullptr;   // 0 resistance, 1 per cent of the nominal
    TLabel* Label2 = nullptr;       // "Rном:"
    TFloatEdit* SFE_Nom = nullptr;  // the nominal, in the range's unit
    TLabel* Label3 = nullptr;       // its unit

    // The button's captions: no run active, a run active.
    static const String StartCaption;
    static const String StopCaption;

    bool PercentMode() const;
    bool RunActive() const;
    // The value shown. A text wider than the display widens the display and
    // the window, so that no digit is ever cut off.
    void ShowValue(const String& Text);
    // The button reads "Запустить" again; every stop of a run ends here.
    void RunStopped();
    // The width, unit and "---------" of the main window's range: shown
    // when the window is, and again whenever the range changes while it
    // is open, since a value of another range says nothing of this one.
    void ShowRange();

    void B_OhmMeterClick(TObject* Sender);
    void CB_ModeChange(TObject* Sender);
    void FormCreate(TObject* Sender);
    void FormShow(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);

private:
    // A nominal of the settings file that is not positive: the main
    // window's Rоп takes its place when the window is shown.
    bool FNominalUnset = false;
    // The value text before the first reading, and the window height, of
    // the chosen mode.
    void ShowWaiting();
    void FitValue();
};

extern TFormOhmmeter* FormOhmmeter;
