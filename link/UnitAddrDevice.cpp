// The destination-address dialog.
#include "link/UnitAddrDevice.h"

#include "numedits/NumEdit.h"
#include "platform/ui/StdCtrls.h"

// Lets the operator edit one bus address in a modal window built in code. Ask parks the caller's
// number in PresetAddress, FormShow copies it into the field, and B_SaveClick leaves the limited
// result in Address for Ask to hand back. Closing in another way than saving leaves the caller's
// variable untouched.
TFormDevice* FormDevice = nullptr;

TFormDevice::TFormDevice(TComponent* AOwner) : TForm(AOwner) {
    SetName(QStringLiteral("FormDevice"));
    SetCaption(QStringLiteral("Адрес назначения"));
    SetBorderStyle(bsDialog);
    SetPosition(poMainFormCenter);
    // The form must see keys before the focused field does, or FormKeyPress would miss Enter and
    // Esc; no button here is set as default or cancel.
    SetKeyPreview(true);
    SetClientWidth(201);
    SetClientHeight(76);

    Label1 = new TLabel(this);
    Label1->SetParent(this);
    Label1->SetBounds(12, 15, 98, 13);
    Label1->SetCaption(QStringLiteral("Адрес назначения:"));

    IntEditAddrDevice = new TIntEdit(this);
    IntEditAddrDevice->SetName(QStringLiteral("IntEditAddrDevice"));
    IntEditAddrDevice->SetParent(this);
    IntEditAddrDevice->SetBounds(128, 11, 57, 21);
    IntEditAddrDevice->SetMaxLength(3);
    IntEditAddrDevice->SetValue(1);
    IntEditAddrDevice->OnExit = [this](TObject* Sender) { IntEditAddrDeviceExit(Sender); };

    B_Save = new TButton(this);
    B_Save->SetName(QStringLiteral("B_Save"));
    B_Save->SetParent(this);
    B_Save->SetBounds(63, 42, 75, 25);
    B_Save->SetCaption(QStringLiteral("Сохранить"));
    B_Save->SetModalResult(mrOk);
    B_Save->OnClick = [this](TObject* Sender) { B_SaveClick(Sender); };

    SetActiveControl(IntEditAddrDevice);
    OnShow = [this](TObject* Sender) { FormShow(Sender); };
    OnKeyPress = [this](TObject* Sender, WideChar& Key) { FormKeyPress(Sender, Key); };
}

// Compares at 64 bits before narrowing: 256 gives 255 here, while a cast made first would give 0.
Byte TFormDevice::ClampAddress(Int64 Value) {
    if (Value > 255) return 255;
    if (Value < 0) return 0;
    return static_cast<Byte>(Value);
}

bool TFormDevice::Ask(Byte Preset, Byte& NewAddress) {
    // Has to be set before ShowModal, because FormShow reads it as the window opens.
    PresetAddress = Preset;
    if (ShowModal() != mrOk) return false;
    NewAddress = Address;
    return true;
}

void TFormDevice::FormShow(TObject*) {
    IntEditAddrDevice->SetValue(PresetAddress);
}

void TFormDevice::IntEditAddrDeviceExit(TObject*) {
    const Int64 v = IntEditAddrDevice->Value();
    if (v > 255) IntEditAddrDevice->SetValue(255);
    // A sign typed into the field would otherwise wrap round to a high
    // address (-5 to 251, the calibrator's).
    if (v < 0) IntEditAddrDevice->SetValue(0);
}

void TFormDevice::B_SaveClick(TObject*) {
    // Enter saves without leaving the field, so the field's limits are
    // applied here too rather than cutting 300 to its low byte.
    Address = ClampAddress(IntEditAddrDevice->Value());
    // Shows the operator the number really stored, 255 after typing 300.
    IntEditAddrDevice->SetValue(Address);
}

void TFormDevice::FormKeyPress(TObject*, WideChar& Key) {
    if (Key == QChar(13)) {
        // Zeroing the key consumes it, so the field does not handle the same Enter as well.
        Key = QChar(0);
        B_Save->Click();
    } else if (Key == QChar(27)) {
        Key = QChar(0);
        Close();
    }
}

TFormDevice::~TFormDevice() {
    if (FormDevice == this) FormDevice = nullptr;
}
