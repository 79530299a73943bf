// The message window: its layout, staying on top, not blocking a running
// timer, replacing its labels, closing; and the loss of a USB device shown in
// it.
#include "app/UnitMessage.h"
#include "link/D2XXUnit.h"
#include "link/Protocol.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/TestHooks.h"
#include "tests/support/TestSupport.h"
#include "tests/usb/SimBenchEngine.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QWidget>

namespace {

// The fixture shows a main form, makes it the application's, and publishes a hidden TFormMessage
// through the global FormMessage. Most tests call ShowMessageText on it and read back labels,
// flags and position. The last one reaches it indirectly: a simulated USB bus drops its device
// during USBTransfer, and the OnDeviceGone handler writes to FormMessage. Both globals are put
// back before the forms are deleted.
class MessageWindow : public ::testing::Test {
protected:
    TForm* Main = nullptr;
    TFormMessage* Message = nullptr;
    TCustomForm* SavedMain = nullptr;

    void SetUp() override {
        Main = new TForm(nullptr);
        // Fixed bounds give the centring check a known target: horizontally 100 + 640 / 2 = 420.
        Main->SetBounds(100, 100, 640, 480);
        Main->Show();
        // Read before SetMainForm replaces it, since TearDown needs the earlier form to restore.
        SavedMain = Application->MainForm();
        Application->SetMainForm(Main);
        Message = TCustomForm::Create<TFormMessage>(nullptr);
        FormMessage = Message;
    }
    void TearDown() override {
        FormMessage = nullptr;
        Application->SetMainForm(SavedMain);
        delete Message;
        delete Main;
        // Runs after both deletes, so that events still queued are handled here and not in the
        // next test.
        Application->ProcessMessages();
    }

    // Lets the event loop run until done() holds or five seconds passed.
    template <typename F>
    static bool RunUntil(F done) {
        QElapsedTimer t;
        t.start();
        while (!done() && t.elapsed() < 5000) Application->ProcessMessages();
        // Asked once more after the loop, so the result tells a condition met in the last pass
        // from a time-out, which gives false.
        return done();
    }
};

TEST_F(MessageWindow, IsLaidOutAsAnErrorDialog) {
    EXPECT_EQ(Message->Caption(), QStringLiteral("Ошибка!"));
    EXPECT_EQ(Message->BorderStyle(), bsDialog);
    EXPECT_EQ(Message->FormStyle(), fsStayOnTop);
    EXPECT_EQ(Message->ClientWidth(), 335);
    EXPECT_EQ(Message->ClientHeight(), 118);
    for (TLabel* l : {Message->Label1, Message->Label2}) {
        EXPECT_EQ(l->Width(), 264);
        EXPECT_EQ(l->Alignment(), taCenter);
        EXPECT_EQ(l->Parent(), Message);
    }
    EXPECT_EQ(Message->B_Exit->Caption(), QStringLiteral("ОК"));
    EXPECT_EQ(Message->B_Exit->ModalResult(), mrOk);
}

TEST_F(MessageWindow, StaysOnTopWithoutBlockingARunningTimer) {
    int ticks = 0;
    // Main owns the timer, so it goes when TearDown deletes Main and needs no delete here.
    auto* timer = new TTimer(Main);
    timer->SetInterval(10);
    timer->OnTimer = [&](TObject*) { ++ticks; };
    timer->SetEnabled(true);

    Message->ShowMessageText(QStringLiteral("Компарирование НЕ завершено!"),
                             QStringLiteral("Данные от измерителя не поступают."));
    // Shown and back at once: not modal.
    EXPECT_TRUE(Message->Visible());
    EXPECT_FALSE(Message->Modal());
    // Ticks counted before this point prove nothing, so three more are required: from 2 at this
    // point, the wait ends at 5.
    const int atShow = ticks;
    EXPECT_TRUE(RunUntil([&] { return ticks >= atShow + 3; }));
    EXPECT_TRUE(Message->Visible());
    // The flag is checked on both native windows: the message must carry it without passing it on
    // to the main form.
    EXPECT_TRUE(Message->Handle()->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_FALSE(Main->Handle()->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    // Centred on the main window.
    EXPECT_NEAR(Message->Left() + Message->Width() / 2, Main->Left() + Main->Width() / 2, 1);
    // One pixel of tolerance covers the halves, since integer division drops the remainder of an
    // odd size.
    EXPECT_NEAR(Message->Top() + Message->Height() / 2, Main->Top() + Main->Height() / 2, 1);
}

TEST_F(MessageWindow, ASecondMessageReplacesTheLabels) {
    Message->ShowMessageText(QStringLiteral("Первое"), QStringLiteral("вторая строка"));
    // Called with one text only, so the second label must become empty instead of keeping the line
    // from the first call.
    Message->ShowMessageText(QStringLiteral("Устройство X отключено!"));
    EXPECT_EQ(Message->Label1->Caption(), QStringLiteral("Устройство X отключено!"));
    EXPECT_EQ(Message->Label2->Caption(), QString());
    EXPECT_TRUE(Message->Visible());
    // One window, shown once more, not a second one.
    int shown = 0;
    // Screen lists the main form as well, so the cast picks out message windows and the visibility
    // test counts those on show.
    for (int i = 0; i < Screen->FormCount(); ++i)
        if (dynamic_cast<TFormMessage*>(Screen->Forms(i)) && Screen->Forms(i)->Visible()) ++shown;
    EXPECT_EQ(shown, 1);
    TestHooks::SaveWindowPicture(Message, SnapshotFolder(), QStringLiteral("message_window"));
}

TEST_F(MessageWindow, OkClosesAndClearsTheSecondLabel) {
    Message->ShowMessageText(QStringLiteral("a"), QStringLiteral("b"));
    // The window was not shown modally, so the click itself must hide it; the first label keeps
    // its text and only the second is emptied.
    Message->B_Exit->Click();
    EXPECT_FALSE(Message->Visible());
    EXPECT_EQ(Message->Label1->Caption(), QStringLiteral("a"));
    EXPECT_EQ(Message->Label2->Caption(), QString());
}

// The instrument's device pulled out during an exchange: the device-gone
// handling shows its text in the message window, and nothing breaks.
TEST_F(MessageWindow, ShowsAUsbDeviceUnpluggedMidExchange) {
    // The test keeps its own share of the bus after handing it to FT_SetBackend, to unplug and
    // replug the device later.
    auto bus = std::make_shared<TSimUsbBus>();
    FT_SetBackend(bus);
    TSimBench bench;
    bus->Plug({"A17", "TZ651K"}, std::make_shared<TSimBenchEngine>(bench, sdMeter));
    const String caption = QStringLiteral("TZ651K (№ A17)");
    TUSB usb;
    // Goes through the global FormMessage, which SetUp has pointed at the fixture's window.
    usb.OnDeviceGone = [&](TUSB*) { FormMessage->ShowMessageText(USBDeviceGoneText(caption)); };
    USBWindow.ProcessMessages = [] { Application->ProcessMessages(); };
    ASSERT_EQ(usb.Open_USB_Device_By_Serial_Number(QStringLiteral("A17")), FT_OK);
    usb.FT_Current_Baud = 57600;
    usb.FT_Current_DataBits = 8;
    usb.Set_USB_Device_BaudRate();
    usb.Set_USB_Device_TimeOuts(USBReadTimeOutMs, USBReadTimeOutMs);

    // Set only after opening and configuring have succeeded, so the device vanishes inside the
    // transfer, at its first GetQueueStatus call.
    bus->OnCall = [&](const char* call) {
        if (std::string(call) == "GetQueueStatus") bus->Unplug("A17");
    };
    RequestRecord r;
    PrepareRequest(r, 1, cmdExchangeTest, TRequestSources());
    TransmitFrame f;
    BuildFrame(r, f);
    AnswerRecord a;
    const TUSBTransfer t = USBTransfer(usb, f, a);
    EXPECT_TRUE(t.Gone);
    EXPECT_TRUE(Message->Visible());
    // No line of this test sets the label directly; the text arrives through OnDeviceGone, with
    // the caption placed inside the sentence.
    EXPECT_EQ(Message->Label1->Caption(), QStringLiteral("Устройство TZ651K (№ A17) отключено!"));

    // Plugged in again, it is listed again.
    bus->OnCall = nullptr;
    // The hook had to be cleared first, or the next GetQueueStatus would unplug the device again.
    bus->Plug({"A17", "TZ651K"}, std::make_shared<TSimBenchEngine>(bench, sdMeter));
    // A fresh TUSB does the search, so nothing left in the one that lost its device can affect the
    // result.
    TUSB search;
    search.FT_Enable_Error_Report = false;
    ASSERT_EQ(search.GetFTDeviceCount(), FT_OK);
    // Exactly one: the device that was pulled out must not be counted beside the one plugged in
    // again.
    ASSERT_EQ(search.FT_Device_Count, 1u);
    ASSERT_EQ(search.GetFTDeviceSerialNo(0), FT_OK);
    EXPECT_EQ(search.FT_Device_String, "A17");

    // These globals outlive the test, while usb and the bus are local to it, so hooks, current
    // device and backend are all reset before it returns.
    USBWindow = TUSBWindowHooks();
    CurrentUSB = nullptr;
    FT_SetBackend(nullptr);
}

}  // namespace
