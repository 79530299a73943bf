// The main window's side of the device windows: the meter's parameter
// dialog, the destination-address dialog, the port number dialog of
// "COM..." and the exchange monitor with the transmit panel.
#include "app/UnitMain.h"

#include "link/UnitAddrDevice.h"
#include "link/UnitCOM.h"
#include "link/UnitInterface.h"
#include "link/UnitParam.h"
#include "numedits/NumEdit.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Menus.h"

void TFormMain::BuildDeviceItems() {
    NParams = NewNamedItem(QStringLiteral("NParams"), QStringLiteral("Параметры прибора"),
                           [this](TObject* s) { NParamsClick(s); });
    NMain->Add(NParams);
    NShowParcels = NewNamedItem(QStringLiteral("NShowParcels"), QStringLiteral("Показывать посылки"),
                                [this](TObject* s) { NShowParcelsClick(s); });
    NShowParcels->SetAutoCheck(true);
    NShowParcels->SetShortCut(ShortCut('Q', TShiftState{ssCtrl}));
    NMain->Add(NShowParcels);

    // The meter's port menu opens with its address and a separator.
    N26 = NewNamedItem(QStringLiteral("N26"), QStringLiteral("Адрес..."), [this](TObject* s) { N26Click(s); });
    NCOM_U->Insert(0, N26);
    NCOM_U->Insert(1, NewNamedItem(QStringLiteral("N27"), QStringLiteral("-")));
}

void TFormMain::HookDeviceWindows() {
    TB_Params->OnClick = [this](TObject* s) { NParamsClick(s); };
    AskComNumber = [](int Preset, int& Number) { return FormCOM && FormCOM->Ask(Preset, Number); };
    // The monitor is made after this window and finds it here.
    MonitorHost.MainWindow = this;
    MonitorHost.ShowParcels = NShowParcels;
}

void TFormMain::UnhookDeviceWindows() {
    if (MonitorHost.MainWindow == this) MonitorHost = TMonitorHost();
    if (FormParam && FormParam->Parameters == &Sources.Parameters) {
        FormParam->Parameters = nullptr;
        FormParam->NewAddress = nullptr;
        FormParam->MeterAddress = nullptr;
        FormParam->SendToMeter = nullptr;
    }
}

void TFormMain::BindParamDialog() {
    if (!FormParam) return;
    FormParam->Parameters = &Sources.Parameters;
    FormParam->NewAddress = &Sources.NewAddress;
    FormParam->MeterAddress = [this] { return LinkState.MeterAddress; };
    FormParam->SendToMeter = [this](Byte Code) {
        LinkState.ToCalibrator = false;
        if (TMenuItem* item = CommandItem(Code)) item->Click();
        NSend->Click();
    };
}

void TFormMain::SyncAddressFields() {
    // The address dialog's field is what the parameter dialog offers as the
    // meter's address; it follows the address the link really uses.
    if (FormDevice) FormDevice->IntEditAddrDevice->SetValue(LinkState.MeterAddress);
}

// ------------------------------------------------------------------ parameters

void TFormMain::NParamsClick(TObject*) {
    if (!FormParam || FormParam->Visible()) return;
    BindParamDialog();
    SyncAddressFields();
    FormParam->ShowModal();
}

void TFormMain::MeterParametersRead() {
    if (!FormParam) return;
    FormParam->ShowParameters(Sources.Parameters, MeterErrors);
    FormParam->FormActivate(FormParam);
}

void TFormMain::MeterParametersSet() {
    SyncAddressFields();
    if (FormParam && FormParam->Visible()) FormParam->Close();
}

// ------------------------------------------------------------------ address

void TFormMain::N26Click(TObject*) {
    if (!FormDevice || FormDevice->Visible()) return;
    Byte address = LinkState.MeterAddress;
    if (FormDevice->Ask(LinkState.MeterAddress, address)) LinkState.MeterAddress = address;
    SyncAddressFields();
}

// ------------------------------------------------------------------ monitor

void TFormMain::NShowParcelsClick(TObject*) {
    const bool on = NShowParcels->Checked();
    Panel_Transmit->SetVisible(on);
    if (!FormInterface) return;
    if (on)
        FormInterface->Show();
    else
        FormInterface->Hide();
}
