// The port number dialog.
#include "link/UnitCOM.h"

#include "numedits/NumEdit.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/StdCtrls.h"

// Asks for one port number and does not let OK close the window until the number is usable. Ask
// fills the field and runs the modal loop, and FormCloseQuery stands between the OK button and the
// end of that loop. Because of this gate Ask can convert the field without a check of its own.
TFormCOM* FormCOM = nullptr;

TFormCOM::TFormCOM(TComponent* AOwner) : TForm(AOwner) {
    SetName(QStringLiteral("FormCOM"));
    SetCaption(QStringLiteral("Номер порта"));
    SetBorderStyle(bsDialog);
    SetPosition(poMainFormCenter);
    SetClientWidth(185);
    SetClientHeight(78);

    Label1 = new TLabel(this);
    Label1->SetParent(this);
    Label1->SetBounds(44, 15, 26, 13);
    Label1->SetCaption(QStringLiteral("COM"));

    IntEdit1 = new TIntEdit(this);
    IntEdit1->SetName(QStringLiteral("IntEdit1"));
    IntEdit1->SetParent(this);
    IntEdit1->SetBounds(76, 11, 57, 21);
    IntEdit1->SetValue(5);

    B_Ok = new TButton(this);
    B_Ok->SetName(QStringLiteral("B_Ok"));
    B_Ok->SetParent(this);
    B_Ok->SetBounds(12, 44, 75, 25);
    B_Ok->SetCaption(QStringLiteral("ОК"));
    B_Ok->SetModalResult(mrOk);
    B_Ok->SetDefault(true);

    B_Cancel = new TButton(this);
    B_Cancel->SetName(QStringLiteral("B_Cancel"));
    B_Cancel->SetParent(this);
    B_Cancel->SetBounds(98, 44, 75, 25);
    B_Cancel->SetCaption(QStringLiteral("Отмена"));
    B_Cancel->SetModalResult(mrCancel);
    B_Cancel->SetCancel(true);

    SetActiveControl(IntEdit1);
    OnActivate = [this](TObject* Sender) { FormActivate(Sender); };
    OnCloseQuery = [this](TObject* Sender, bool& CanClose) { FormCloseQuery(Sender, CanClose); };
}

void TFormCOM::FormActivate(TObject*) {
    if (IntEdit1->CanFocus()) IntEdit1->SetFocus();
    // With the whole number selected, the first digit typed replaces the preset.
    IntEdit1->SelectAll();
}

void TFormCOM::FormCloseQuery(TObject*, bool& CanClose) {
    // Cancelling must work whatever the field holds, so the range is tested for OK alone.
    if (ModalResult() != mrOk) return;
    // A number the port table cannot hold would name some other port once
    // cut to a byte; the operator corrects it instead, told what is taken.
    // (A text that is no number reads as 0, which is refused as well.)
    const Int64 n = IntEdit1->Value();
    if (n >= MinPort && n <= MaxPort) return;
    CanClose = false;
    MessageBeep(MB_ICONEXCLAMATION);
    ShowMessage(QStringLiteral("Введите число от %1 до %2.").arg(MinPort).arg(MaxPort));
    // Called directly to bring the focus back to the field after the message and select the
    // refused number for retyping.
    FormActivate(this);
}

bool TFormCOM::Ask(int Preset, int& Number) {
    IntEdit1->SetValue(Preset);
    if (ShowModal() != mrOk) return false;
    // The cast loses nothing: FormCloseQuery lets mrOk through for 1..255 only, so 0 and 256 never
    // arrive here.
    Number = static_cast<int>(IntEdit1->Value());
    return true;
}

TFormCOM::~TFormCOM() {
    if (FormCOM == this) FormCOM = nullptr;
}
