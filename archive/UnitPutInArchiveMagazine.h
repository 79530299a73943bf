#pragma once
// The dialog shown at the end of a resistance-box comparison: the decade and
// the stage the measurement belongs to, and whether it goes into the archive
// as a stage, as the box's Ro, or not at all. Made once at start-up.
//
// The dialog knows nothing of the main window: what it needs from it (the
// range and the result, the storing of an Ro row) comes through the two
// hooks below, which the main window sets while it lives.

#include "platform/ui/Forms.h"

#include <functional>

class TButton;
class TComboBox;
class TImage;
class TLabel;
class TRadioButton;

class TFormPutInArchiveMagazine : public TForm {
public:
    explicit TFormPutInArchiveMagazine(TComponent* AOwner);
    ~TFormPutInArchiveMagazine() override;

    TImage* Image1 = nullptr;
    TLabel* Label1 = nullptr;  // "Компарирование закончено."
    TLabel* Label2 = nullptr;  // "Добавить протокол в архив?"
    TLabel* Label3 = nullptr;  // "Декада"
    TLabel* Label4 = nullptr;  // "Ступень"
    TComboBox* CB_Decades = nullptr;
    TComboBox* CB_Stage = nullptr;
    TRadioButton* RB_autodetect = nullptr;
    TRadioButton* RB_rememberdecade = nullptr;
    TButton* B_Yes = nullptr;
    TButton* B_No = nullptr;
    TButton* B_AddAsRo = nullptr;

    // The box's initial resistance as the settings file gave it.
    double Ro = 0;

    // The main window's range index and its result in ohms; false when
    // there is no main window to ask.
    static std::function<bool(int& Range, double& Ohms)> ResultSource;
    // Stores the current comparison as the box's Ro row.
    static std::function<void()> StoreRo;

    // The decade of the range and the stage the result lies at (none when
    // it lies outside 0..11).
    void AutoChoose();
    // Before the dialog offers a result: with "Автовыбор декады" the
    // automatic choice, else the stage the result lies at in the decade
    // chosen (none when outside 0..11).
    void ChooseForResult();
    // The stage Ohms lies at in the decade of a range: -1 outside the list.
    static int StageOf(double Ohms, int Range);
    // Both lists hold a choice that a protocol can be stored with.
    bool ChoiceComplete() const;
    // Enter (the default button) stores a stage only when one with a
    // nominal is chosen; with no stage, or stage 0, it stores nothing.
    void UpdateDefaultButton();

    void FormCreate(TObject* Sender);
    void RB_autodetectClick(TObject* Sender);
    void RB_rememberdecadeClick(TObject* Sender);
    void B_AddAsRoClick(TObject* Sender);
    void B_YesClick(TObject* Sender);

private:
    // Set while the creation shows the choice the settings file holds.
    bool FRestoring = false;
};

extern TFormPutInArchiveMagazine* FormPutInArchiveMagazine;
