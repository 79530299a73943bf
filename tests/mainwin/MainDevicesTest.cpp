// The device windows driven against the simulated instruments: the meter's
// parameter dialog reading and writing the settings the meter keeps (and its
// address), the destination-address dialog, the port number dialog of
// "COM..." and the exchange monitor with its hexadecimal lines.
#include "tests/mainwin/MainWinFixture.h"

#include "link/UnitAddrDevice.h"
#include "link/UnitCOM.h"
#include "link/UnitParam.h"
#include "numedits/NumEdit.h"

#include <QTimer>

using namespace TestHooks;

namespace {


class MainDevicesTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        FormParam = TCustomForm::Create<TFormParam>(nullptr);
        FormDevice = TCustomForm::Create<TFormDevice>(nullptr);
        FormCOM = TCustomForm::Create<TFormCOM>(nullptr);
        Main->Show();
    }
    void TearDown() override {
        TCustomForm::ModalFormHook = nullptr;
        MonitorSettings = TMonitorSettings();
        delete FormCOM;
        FormCOM = nullptr;
        delete FormDevice;
        FormDevice = nullptr;
        delete FormParam;
        FormParam = nullptr;
        MainWindowTest::TearDown();
    }

    // Opens the parameter dialog from its tool button; Drive runs while it
    // is open.
    TModalResult WithParamDialog(const std::function<void()>& Drive) {
        TCustomForm::ModalFormHook = [Drive](TCustomForm*) { Drive(); };
        FormParam->OnClose = [this](TObject*, TCloseAction&) { ParamResult = FormParam->ModalResult(); };
        ParamResult = mrNone;
        Main->TB_Params->Click();
        TCustomForm::ModalFormHook = nullptr;
        return ParamResult;
    }

    // Replaces the text of a focused edit as the operator types it.
    static void TypeInto(TCustomEdit* Edit, const String& Text) {
        Edit->SetFocus();
        Edit->SelectAll();
        TypeText(Text);
    }

    static void Snapshot(TWinControl* Window, const char* Name) {
        const String folder = SnapshotFolder();
        if (!folder.isEmpty()) {
            EXPECT_FALSE(SaveWindowPicture(Window, folder, QString::fromUtf8(Name)).isEmpty());
        }
    }

    // Runs F once the modal loop is back (after a refused close).
    static void Later(std::function<void()> F) {
        QTimer::singleShot(0, [F = std::move(F)] { F(); });
    }

    TModalResult ParamResult = mrNone;
};

class MainDevicesLink : public MainDevicesTest, public ::testing::WithParamInterface<TTransport> {};

// ------------------------------------------------------------------ parameters

struct TParamCase {
    const char* Name;
    MeterParameters P;
};

MeterParameters Params(bool sound, int brightness, int time, int filter, int digits, int view, bool move, bool blank) {
    MeterParameters p;
    p.Sound = sound;
    p.Brightness = brightness;
    p.TimeIndex = time;
    p.Filter = filter;
    p.FilterOn = filter != 0;
    p.Digits = digits;
    p.ViewMode = view;
    p.MoveCursor = move;
    p.Blanking = blank;
    return p;
}

void SetControls(TFormParam* f, const MeterParameters& p) {
    // As the operator sets them: clicks on what is shown as a choice.
    if (f->CB_Sound->Checked() != p.Sound) Click(f->CB_Sound);
    f->TrackBarBrihtness->SetPosition(p.Brightness - 1);
    Click(f->GroupTimeInd->Buttons(p.TimeIndex));
    Click(f->GroupDigitalFilter->Buttons(p.Filter));
    Click(f->GroupNumDigits->Buttons(p.Digits));
    Click(f->GroupViewMode->Buttons(p.ViewMode));
    if (f->CB_MoveCursor->Checked() != p.MoveCursor) Click(f->CB_MoveCursor);
    if (f->CB_Blanking->Checked() != p.Blanking) Click(f->CB_Blanking);
}

void ExpectShown(const TFormParam* f, const MeterParameters& p) {
    EXPECT_EQ(f->CB_Sound->Checked(), p.Sound);
    EXPECT_EQ(f->TrackBarBrihtness->Position(), p.Brightness - 1);
    EXPECT_EQ(f->GroupTimeInd->ItemIndex(), p.TimeIndex);
    EXPECT_EQ(f->GroupDigitalFilter->ItemIndex(), p.Filter);
    EXPECT_EQ(f->GroupNumDigits->ItemIndex(), p.Digits);
    EXPECT_EQ(f->GroupViewMode->ItemIndex(), p.ViewMode);
    EXPECT_EQ(f->CB_MoveCursor->Checked(), p.MoveCursor);
    EXPECT_EQ(f->CB_Blanking->Checked(), p.Blanking);
    EXPECT_FALSE(f->CB_CoefCalibr->Checked());
    EXPECT_FALSE(f->CB_CoefComp->Checked());
}

TEST_P(MainDevicesLink, ParametersAreWrittenToTheMeterAndReadBack) {
    Connect(GetParam());
    const TParamCase cases[] = {
        {"sound, full brightness", Params(true, 8, 1, 2, 1, 2, false, true)},
        {"quiet, dim, slow", Params(false, 1, 4, 0, 2, 0, true, false)},
        {"filter 3, fastest", Params(true, 4, 0, 3, 0, 1, true, true)},
    };
    for (const TParamCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Write: the dialog closes itself on the meter's confirmation.
        const TModalResult written = WithParamDialog([&] {
            EXPECT_EQ(FormParam->IntEditAddrDevice->Value(), 1);
            SetControls(FormParam, c.P);
            Click(FormParam->Setup_Write);
            EXPECT_TRUE(WaitIdle());
        });
        EXPECT_EQ(written, mrCancel);
        EXPECT_FALSE(FormParam->Visible());
        EXPECT_EQ(Answer(), QStringLiteral("Параметры прибора установлены"));
        const std::vector<Byte> request = Bench.LastRequest(sdMeter);
        ASSERT_EQ(request.size(), 8u);
        EXPECT_EQ(request[4], cmdSetParameters);
        EXPECT_EQ(request[5], ParametersByte0(c.P));
        EXPECT_EQ(request[6], ParametersByte1(c.P));
        EXPECT_EQ(request[7], 1);  // the address stays
        EXPECT_EQ(Main->Sources.Parameters.FilterOn, c.P.Filter != 0);

        // Read: what the meter keeps comes back into the dialog.
        FormParam->ShowParameters(Params(false, 5, 3, 1, 1, 1, false, false), {QStringLiteral("9")});
        const TModalResult read = WithParamDialog([&] {
            Click(FormParam->Setup_Read);
            EXPECT_TRUE(WaitIdle());
            EXPECT_EQ(Answer(), QStringLiteral("Считаны параметры прибора"));
            ExpectShown(FormParam, c.P);
            ASSERT_EQ(FormParam->LB_Errors->Items()->Count(), 1);
            EXPECT_EQ(FormParam->LB_Errors->Items()->Strings(0), QStringLiteral("отсутствуют"));
            PressKey(VK_ESCAPE);  // Esc closes the dialog
        });
        EXPECT_EQ(read, mrCancel);
        EXPECT_EQ(Bench.LastRequest(sdMeter).at(4), cmdReadParameters);
    }
    // The worked value: sound, brightness 8 and time index 1 make d0 0x1F.
    EXPECT_EQ(Bench.LastRequest(sdMeter).at(0), 1);
    EXPECT_EQ(ParametersByte0(cases[0].P), 0x1F);
}

INSTANTIATE_TEST_SUITE_P(Transports, MainDevicesLink, ::testing::Values(trCom, trUsb), TransportName);

TEST_F(MainDevicesTest, ParameterDialogListsErrorCodesAndKeepsSettingsItHasNoItemFor) {
    ServeComPorts();
    Main->COM_U2->Click();
    ASSERT_TRUE(WaitIdle());
    FormParam->ShowParameters(MeterParameters(), {QStringLiteral("3"), QStringLiteral("17")});
    EXPECT_EQ(FormParam->LB_Errors->Items()->Count(), 2);
    EXPECT_EQ(FormParam->LB_Errors->Items()->Strings(1), QStringLiteral("17"));

    // A time indication of 6 has no item; writing keeps it rather than
    // sending some other one.
    MeterParameters p = Params(false, 8, 6, 0, 0, 1, true, false);
    Main->Sources.Parameters = p;
    FormParam->ShowParameters(p, {});
    EXPECT_EQ(FormParam->GroupTimeInd->ItemIndex(), -1);
    WithParamDialog([&] {
        Snapshot(FormParam, "mainwin-devices-param");
        Click(FormParam->Setup_Write);
        EXPECT_TRUE(WaitIdle());
    });
    EXPECT_EQ(Bench.LastRequest(sdMeter).at(5), ParametersByte0(p));
    EXPECT_EQ(Main->Sources.Parameters.TimeIndex, 6);
}

struct TAddressCase {
    const char* Name;
    const char* Typed;   // in the parameter dialog; empty: through "Адрес..."
    Byte Sent;           // d2 of the request, and the link's address afterwards
    bool Confirmed;      // the meter takes it
    Byte MeterAfter;     // the meter's own address afterwards
};

// The new address holds from the moment its request is built: command 6
// still goes to the old address, every later request to the new one,
// whether or not the meter took it. The two dialogs' fields follow the
// link's address.
TEST_F(MainDevicesTest, NewMeterAddressHoldsFromItsRequestOn) {
    ServeComPorts();
    Main->COM_U2->Click();
    ASSERT_TRUE(WaitIdle());
    const TAddressCase cases[] = {
        {"a valid one", "5", 5, true, 5},
        {"beyond the meter's range", "250", 250, false, 5},
        {"back through the address dialog", "", 5, true, 5},
        {"above a byte, cut to 255 on leaving", "300", 255, false, 5},
    };
    for (const TAddressCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const Byte before = Main->LinkState.MeterAddress;
        int boxes = Boxes.Count();
        if (*c.Typed) {
            const TModalResult r = WithParamDialog([&] {
                EXPECT_EQ(FormParam->IntEditAddrDevice->Value(), before);
                TypeInto(FormParam->IntEditAddrDevice, QString::fromUtf8(c.Typed));
                PressKey(VK_TAB);
                Click(FormParam->Setup_Write);
                EXPECT_TRUE(WaitIdle());
                EXPECT_EQ(FormParam->IntEditAddrDevice->Value(), c.Sent);
                if (!c.Confirmed) {
                    // Refused four times, then the lost link is reported; the
                    // dialog stays open.
                    EXPECT_EQ(Answer(), QStringLiteral("Допустимый адрес от 0 до 240"));
                    ASSERT_EQ(Boxes.Count(), boxes + 1);
                    EXPECT_EQ(Boxes.Last().Text, MeterLost);
                    EXPECT_EQ(FormParam->ModalResult(), mrNone);
                    PressKey(VK_ESCAPE);
                }
            });
            EXPECT_EQ(r, mrCancel);
            const std::vector<Byte> request = Bench.LastRequest(sdMeter);
            EXPECT_EQ(request.at(0), before);  // command 6 goes to the old address
            EXPECT_EQ(request.at(4), cmdSetParameters);
            EXPECT_EQ(request.at(7), c.Sent);
        } else {
            TCustomForm::ModalFormHook = [&](TCustomForm*) {
                TypeInto(FormDevice->IntEditAddrDevice, QString::number(c.Sent));
                PressKey(VK_RETURN);
            };
            Main->N26->Click();
            TCustomForm::ModalFormHook = nullptr;
        }
        EXPECT_EQ(Main->LinkState.MeterAddress, c.Sent);
        EXPECT_EQ(Bench.MeterAddress(), c.MeterAfter);
        EXPECT_EQ(FormDevice->IntEditAddrDevice->Value(), c.Sent);
        // The next request goes to the link's address: answered when the
        // meter is there, reported as the lost link when it is not.
        boxes = Boxes.Count();
        Send(sdMeter, cmdExchangeTest);
        EXPECT_TRUE(FormInterface->LabelSend->Caption().startsWith(
            QString::number(c.Sent, 16).toUpper().rightJustified(2, u'0') + u' '));
        if (c.Sent == c.MeterAfter) {
            EXPECT_EQ(Answer(), QStringLiteral("Тест обмена - ОК"));
            EXPECT_EQ(Boxes.Count(), boxes);
        } else {
            EXPECT_EQ(Answer(), QStringLiteral("Нет ответа!"));
            ASSERT_EQ(Boxes.Count(), boxes + 1);
            EXPECT_EQ(Boxes.Last().Text, MeterLost);
        }
    }
}

TEST_F(MainDevicesTest, ParameterDialogAddressFieldTakesDigitsOnlyAndKeepsItsLimits) {
    FormParam->Show();
    TIntEdit* e = FormParam->IntEditAddrDevice;
    TypeInto(e, QStringLiteral("-1a2"));
    EXPECT_EQ(e->Text(), QStringLiteral("12"));
    TypeInto(e, QStringLiteral("4567"));
    EXPECT_EQ(e->Text(), QStringLiteral("456"));  // three characters at most
    PressKey(VK_TAB);
    EXPECT_EQ(e->Text(), QStringLiteral("255"));
    // A negative value can only be set, not typed; leaving makes it 0.
    e->SetText(QStringLiteral("-7"));
    e->SetFocus();
    PressKey(VK_TAB);
    EXPECT_EQ(e->Text(), QStringLiteral("0"));
    FormParam->Hide();
}

// ------------------------------------------------------------------ address dialog

struct TDeviceCase {
    const char* Name;
    const char* Typed;
    Word Key;  // VK_RETURN, VK_ESCAPE, VK_TAB (then "Сохранить" clicked) or 0 (clicked)
    Byte AddressAfter;
};

TEST_F(MainDevicesTest, AddressDialogSetsTheDestinationAddress) {
    const TDeviceCase cases[] = {
        {"Enter saves", "7", VK_RETURN, 7},
        {"Esc keeps the address", "9", VK_ESCAPE, 7},
        {"300 saved by Enter is 255, not its low byte", "300", VK_RETURN, 255},
        {"300 left with Tab shows 255", "300", VK_TAB, 255},
        {"the button saves", "12", 0, 12},
        {"0 is an address", "0", VK_RETURN, 0},
        {"a sign does not wrap round", "-5", VK_RETURN, 0},
    };
    for (const TDeviceCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const Byte before = Main->LinkState.MeterAddress;
        TCustomForm::ModalFormHook = [&](TCustomForm* f) {
            ASSERT_EQ(f, FormDevice);
            EXPECT_EQ(FormDevice->IntEditAddrDevice->Value(), before);  // preset with the address
            TypeInto(FormDevice->IntEditAddrDevice, QString::fromUtf8(c.Typed));
            if (c.Key == VK_TAB) {
                PressKey(VK_TAB);
                EXPECT_EQ(FormDevice->IntEditAddrDevice->Text(), QStringLiteral("255"));
                Click(FormDevice->B_Save);
            } else if (c.Key != 0) {
                PressKey(c.Key);
            } else {
                Click(FormDevice->B_Save);
            }
        };
        Main->N26->Click();
        TCustomForm::ModalFormHook = nullptr;
        EXPECT_FALSE(FormDevice->Visible());
        EXPECT_EQ(Main->LinkState.MeterAddress, c.AddressAfter);
        EXPECT_EQ(FormDevice->IntEditAddrDevice->Value(), c.AddressAfter);
    }
    // The item heads the meter's port menu, above a separator.
    EXPECT_EQ(Main->NCOM_U->Items(0), Main->N26);
    EXPECT_EQ(Main->N26->Caption(), QStringLiteral("Адрес..."));
    EXPECT_TRUE(Main->NCOM_U->Items(1)->IsLine());
    TCustomForm::ModalFormHook = [](TCustomForm*) {
        Snapshot(FormDevice, "mainwin-devices-address");
        PressKey(VK_ESCAPE);
    };
    Main->N26->Click();
}

// ------------------------------------------------------------------ port number dialog

struct TComNumberCase {
    const char* Name;
    std::vector<const char*> Typed;  // one entry per try; all but the last are refused
    Word Key;                        // VK_RETURN or VK_ESCAPE
    int PortAfter;
};

TEST_F(MainDevicesTest, PortNumberDialogChoosesAPortWithinItsRange) {
    ServeComPorts();
    const TComNumberCase cases[] = {
        {"12 with Enter", {"12"}, VK_RETURN, 12},
        {"Esc changes nothing", {"2"}, VK_ESCAPE, 12},
        {"0 names no port and is refused", {"0", "2"}, VK_RETURN, 2},
        {"256 does not fit and is refused", {"256", "", "12"}, VK_RETURN, 12},
    };
    std::vector<int> presets;
    for (const TComNumberCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const int beeps = MessageBeepCount();
        std::size_t step = 0;
        std::function<void()> next = [&] {
            // The edit has the focus and its text selected.
            EXPECT_TRUE(FormCOM->IntEdit1->Focused());
            EXPECT_EQ(FormCOM->IntEdit1->SelLength(), FormCOM->IntEdit1->Text().length());
            if (step == 0) presets.push_back(static_cast<int>(FormCOM->IntEdit1->Value()));
            TypeText(QString::fromUtf8(c.Typed[step]));
            const bool last = ++step == c.Typed.size();
            PressKey(last ? c.Key : VK_RETURN);
            if (!last) Later(next);
        };
        TCustomForm::ModalFormHook = [&](TCustomForm*) { next(); };
        Main->COM_Ux->Click();
        TCustomForm::ModalFormHook = nullptr;
        EXPECT_EQ(step, c.Typed.size());
        EXPECT_EQ(MessageBeepCount() - beeps, static_cast<int>(c.Typed.size()) - 1);
        EXPECT_FALSE(FormCOM->Visible());
        EXPECT_TRUE(Main->COM_Ux->Checked());
        EXPECT_EQ(Main->PortNumberU, c.PortAfter);
        EXPECT_EQ(Main->COM_Ux->Tag(), c.PortAfter);
        ASSERT_TRUE(WaitIdle());
        EXPECT_EQ(Panel(1), IdU + QStringLiteral(" (COM") + QString::number(c.PortAfter) + QStringLiteral(")"));
    }
    // Preset with the number typed last (none at first).
    EXPECT_EQ(presets, (std::vector<int>{0, 12, 12, 2}));
    TCustomForm::ModalFormHook = [](TCustomForm*) {
        Snapshot(FormCOM, "mainwin-devices-com");
        Click(FormCOM->B_Cancel);
    };
    Main->COM_Ix->Click();
    EXPECT_EQ(Main->PortNumberI, 0);
    EXPECT_FALSE(Main->COM_Ix->Checked());
}

// A number that names no port is refused with the reason, as the other
// number fields give theirs; far beyond the 32-bit integers too. The dialog
// stays open with the number selected for the correction.
TEST_F(MainDevicesTest, PortNumberDialogSaysWhyANumberIsRefused) {
    const char* const refused[] = {"0", "256", "3000000000", "-5", ""};
    std::size_t step = 0;
    int boxes = Boxes.Count();
    std::function<void()> next = [&] {
        if (step > 0) {
            // What the last try met, once the dialog had taken the Enter.
            SCOPED_TRACE(refused[step - 1]);
            EXPECT_TRUE(FormCOM->Visible());
            EXPECT_TRUE(FormCOM->IntEdit1->Focused());
            EXPECT_EQ(FormCOM->IntEdit1->SelLength(), FormCOM->IntEdit1->Text().length());
            if (Boxes.Count() == boxes + 1) {
                EXPECT_EQ(Boxes.Last().Text, QStringLiteral("Введите число от 1 до 255."));
            } else {
                ADD_FAILURE() << "no message, " << Boxes.Count() - boxes << " boxes";
            }
            boxes = Boxes.Count();
        }
        if (step == std::size(refused)) {
            PressKey(VK_ESCAPE);
            return;
        }
        TypeText(QString::fromUtf8(refused[step++]));
        PressKey(VK_RETURN);
        Later(next);
    };
    TCustomForm::ModalFormHook = [&](TCustomForm*) { next(); };
    Main->COM_Ux->Click();
    TCustomForm::ModalFormHook = nullptr;
    EXPECT_EQ(step, std::size(refused));
    EXPECT_FALSE(FormCOM->Visible());
    EXPECT_EQ(Main->PortNumberU, 0);
}

// ------------------------------------------------------------------ monitor

struct TMonitorCase {
    TSimDevice Device;
    Byte Code;
    const char* Sent;
    const char* Received;
};

TEST_F(MainDevicesTest, MonitorShowsEachExchangeInHexadecimal) {
    ServeComPorts();
    Main->COM_I1->Click();
    Main->COM_U2->Click();
    ASSERT_TRUE(WaitIdle());
    Main->NShowParcels->Click();
    ASSERT_TRUE(FormInterface->Visible());
    const TMonitorCase cases[] = {
        {sdMeter, cmdReset, "01 03 44 00 01 74 ", "00 03 04 01 01 78 "},
        {sdMeter, cmdGetID, "01 03 44 00 04 4F ", nullptr},
        {sdMeter, cmdExchangeTest, "01 03 44 00 08 48 ", "00 03 14 01 08 B4 "},
        {sdCalibrator, cmdReset, "FB 03 44 00 01 74 ", "00 03 04 FB 01 3A "},
        {sdMeter, cmdReadValue, "01 03 44 00 21 BF ", ""},  // the answer line is cleared after a reading
    };
    for (const TMonitorCase& c : cases) {
        SCOPED_TRACE(int(c.Code));
        // The reset of the meter arms the calibrator's: held back here, so
        // that each line shows the exchange sent by hand.
        HoldSequence();
        Send(c.Device, c.Code);
        RestSequence();
        EXPECT_EQ(FormInterface->LabelSend->Caption(), QString::fromUtf8(c.Sent));
        if (c.Received) {
            EXPECT_EQ(FormInterface->LabelReceive->Caption(), QString::fromUtf8(c.Received));
        }
    }
    // The reading by hand: input 1, a voltage.
    EXPECT_TRUE(FormInterface->L_Umeas->Caption().startsWith(QStringLiteral("Uизм(1)=")));
    EXPECT_FALSE(FormInterface->L_Umeas->Caption().endsWith(QStringLiteral("%")));
    Snapshot(FormInterface, "mainwin-devices-monitor");
}

TEST_F(MainDevicesTest, ShowParcelsShowsAndHidesMonitorAndTransmitPanel) {
    EXPECT_FALSE(Main->NShowParcels->Checked());
    EXPECT_FALSE(Main->Panel_Transmit->Visible());
    EXPECT_FALSE(FormInterface->Visible());
    const bool states[] = {true, false, true};
    for (bool on : states) {
        SCOPED_TRACE(on);
        PressKeyTo(Main, 'Q', TShiftState{ssCtrl});  // Ctrl+Q, as the operator does
        EXPECT_EQ(Main->NShowParcels->Checked(), on);
        EXPECT_EQ(Main->Panel_Transmit->Visible(), on);
        EXPECT_EQ(FormInterface->Visible(), on);
    }
    // Right under the main window, with the saved size.
    EXPECT_EQ(FormInterface->Left(), Main->Left());
    EXPECT_EQ(FormInterface->Top(), Main->Top() + Main->Height());
    EXPECT_EQ(FormInterface->Width(), TFormInterface::DefaultWidth);
    EXPECT_EQ(FormInterface->Height(), TFormInterface::DefaultHeight);
    // The operator's size is remembered, for the next showing and for saving.
    FormInterface->SetBounds(FormInterface->Left(), FormInterface->Top(), 640, 80);
    Main->NShowParcels->Click();
    Main->SetBounds(20, 30, Main->Width(), Main->Height());
    Main->NShowParcels->Click();
    EXPECT_EQ(FormInterface->Left(), 20);
    EXPECT_EQ(FormInterface->Top(), 30 + Main->Height());
    EXPECT_EQ(FormInterface->Width(), 640);
    EXPECT_EQ(FormInterface->Height(), 80);
    const TMonitorSettings s = FormInterface->CurrentSettings(Main->NShowParcels->Checked());
    EXPECT_EQ(s.Width, 640);
    EXPECT_EQ(s.Height, 80);
    EXPECT_TRUE(s.ShowWindow);
    Snapshot(Main, "mainwin-devices-transmit-panel");
}

TEST_F(MainDevicesTest, MonitorSettingsAreReadWrittenAndAppliedAtCreation) {
    TTempFolder folder;
    const String file = folder.File(QStringLiteral("Comparison.ini"));
    {
        TIniFile ini(file);
        const TMonitorSettings defaults = ReadMonitorSettings(ini);
        EXPECT_EQ(defaults.Width, 530);
        EXPECT_EQ(defaults.Height, 55);
        EXPECT_FALSE(defaults.ShowWindow);
        WriteMonitorSettings(ini, TMonitorSettings{610, 72, true});
    }
    TIniFile ini(file);
    EXPECT_EQ(ini.ReadString(QStringLiteral("FormI"), QStringLiteral("ShowWindow"), String()), QStringLiteral("1"));
    MonitorSettings = ReadMonitorSettings(ini);
    EXPECT_EQ(MonitorSettings.Width, 610);
    EXPECT_EQ(MonitorSettings.Height, 72);
    EXPECT_TRUE(MonitorSettings.ShowWindow);
    // A damaged size falls back to the default.
    ini.WriteInteger(QStringLiteral("FormI"), QStringLiteral("Width"), -3);
    EXPECT_EQ(ReadMonitorSettings(ini).Width, 530);

    // Made as the program makes it, after the main window: the saved size
    // applies and "Показывать посылки" is clicked.
    delete FormInterface;
    FormInterface = new TFormInterface(nullptr);
    FormInterface->AfterConstruction();
    EXPECT_TRUE(Main->NShowParcels->Checked());
    EXPECT_TRUE(Main->Panel_Transmit->Visible());
    EXPECT_TRUE(FormInterface->Visible());
    EXPECT_EQ(FormInterface->Width(), 610);
    EXPECT_EQ(FormInterface->Height(), 72);
}

}  // namespace
