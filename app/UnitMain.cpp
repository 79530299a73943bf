// The main window: its components, built in code, and its closing.
#include "app/UnitMain.h"

#include "archive/DataBase.h"
#include "gridext/DBGridLxExtensions.h"
#include "link/D2XXUnit.h"
#include "numedits/FlEdit.h"
#include "numedits/NumEdit.h"
#include "platform/gfx/Cursors.h"
#include "platform/gfx/Graphics.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdCtrls.h"
#include "ranges/Ranges.h"

TFormMain* FormMain = nullptr;

namespace {

// The item gets no owner, only its place under parent, and the order of the calls is the order in
// the menu. onClick may be left empty, as it is for headings and submenus or where the handler is
// assigned afterwards.
TMenuItem* AddItem(TMenuItem* parent, const String& name, const String& caption, TNotifyEvent onClick = nullptr) {
    auto* i = new TMenuItem(nullptr);
    i->SetName(name);
    i->SetCaption(caption);
    i->OnClick = std::move(onClick);
    parent->Add(i);
    return i;
}

// The timer is stopped before its interval and handler are set, so it cannot fire half configured.
// Whoever wants it running has to enable it explicitly.
TTimer* MakeTimer(TComponent* owner, const String& name, Cardinal interval, TNotifyEvent onTimer) {
    auto* t = new TTimer(owner);
    t->SetEnabled(false);
    t->SetName(name);
    t->SetInterval(interval);
    t->OnTimer = std::move(onTimer);
    return t;
}

}  // namespace

TFormMain::TFormMain(TComponent* AOwner) : TForm(AOwner) {
    // The grids' find window, clipboard commands and drop-down lists.
    InitDBGridLxExtensions();
    // Everything below leans on the components made here: the port items checked at the end of the
    // constructor, for example, come from BuildMenus, and the USB hooks reach for StatusBar2 and
    // TimerTimeOutUSB.
    BuildForm();
    BuildSettingsControls();
    BuildWindowItems();
    // One USB wrapper per instrument, the calibrator's first; each hands a
    // lost device to the window.
    FUsbI = std::make_unique<TUSB>();
    FUsbU = std::make_unique<TUSB>();
    // The wrapper passed to the callback is ignored, because each lambda already carries the
    // instrument it stands for. Swapping the two constants would report a loss on the wrong
    // channel.
    FUsbI->OnDeviceGone = [this](TUSB*) { USBDeviceGone(inCalibrator); };
    FUsbU->OnDeviceGone = [this](TUSB*) { USBDeviceGone(inMeter); };
    LinkState.UsbDeviceI = FUsbI.get();
    LinkState.UsbDeviceU = FUsbU.get();
    HookUSBWindow();
    HookDeviceWindows();
    HookBoxDialog(true);
    HookHeaderDialog(true);
    HookArchiveWindows(true);
    // Both channels start at "нет подключения", so each radio group has a checked item before any
    // port is chosen.
    NoPortI->SetChecked(true);
    NoPortU->SetChecked(true);
    OnCreate = [this](TObject* Sender) { FormCreate(Sender); };
    OnCloseQuery = [this](TObject* Sender, bool& CanClose) { FormCloseQuery(Sender, CanClose); };
    // The first window made takes the global and a later one leaves it alone. The destructor
    // follows the same rule and clears it only when it points to the window being destroyed.
    if (!FormMain) FormMain = this;
}

TFormMain::~TFormMain() {
    // These timers stop first, because their handlers work with the link and the USB wrappers that
    // the following lines take apart.
    for (TTimer* t : {TimerPrd, TimerPriem, TimerCommand, TimerQuery, TimerReadADC, TimerTimeOutQuery, TimerTimeOutUSB,
                      TimerUSBFind, TimerMessageOff})
        t->SetEnabled(false);
    // The callbacks in USBWindow capture this window, so the whole set is replaced with a default
    // one while the window still exists. Any callback added in HookUSBWindow is dropped here too,
    // without a line of its own.
    USBWindow = TUSBWindowHooks();
    // The wrappers are destroyed together with this window, so CurrentUSB must not go on pointing
    // to either of them. A pointer to some other wrapper is left as it is.
    if (CurrentUSB == FUsbI.get() || CurrentUSB == FUsbU.get()) CurrentUSB = nullptr;
    for (TUSB* u : {FUsbI.get(), FUsbU.get()}) {
        // Reporting is turned off before the close, as a failure at this stage has no working
        // window to go to. A handle of 0 means that no device is open, and the close is skipped.
        u->FT_Enable_Error_Report = false;
        if (u->FT_HANDLE != 0) u->Close_USB_Device();
    }
    // Only a module made by Comm() is withdrawn, since FOwnComm is destroyed with this window. One
    // made by CreateProgramWindows stays in DataComm, where FreeProgramWindows still finds it and
    // clears it.
    if (DataComm && FOwnComm && DataComm == FOwnComm.get()) DataComm = nullptr;
    UnhookDeviceWindows();
    HookBoxDialog(false);
    HookHeaderDialog(false);
    HookArchiveWindows(false);
    if (FormMain == this) FormMain = nullptr;
}

TDataComm& TFormMain::Comm() {
    // The serial data module is made after this window at program start;
    // until it exists (and in tests that give none) the window keeps one.
    if (!DataComm) {
        // Ownership stays in FOwnComm while the global gets a plain pointer. CreateProgramWindows
        // then finds DataComm set and makes no second module, so the ports opened through this one
        // keep a single holder.
        FOwnComm = std::make_unique<TDataComm>();
        DataComm = FOwnComm.get();
    }
    // Checked on each call and not just after the creation above, so a module made elsewhere also
    // gets a message box for its errors. A handler that is already in place is kept.
    if (!DataComm->OnMessage)
        DataComm->OnMessage = [](const String& text) { MessageDlg(text, mtError, TMsgDlgButtons{mbOK}); };
    return *DataComm;
}

// Gives null for a code that has no menu item, so callers have to check. It uses find because
// operator[] would insert an empty entry, and it has nothing to return before BuildCommandMenu has
// filled the map.
TMenuItem* TFormMain::CommandItem(Byte Code) const {
    const auto it = FCommandItems.find(Code);
    return it == FCommandItems.end() ? nullptr : it->second;
}

// ------------------------------------------------------------------ building

void TFormMain::BuildForm() {
    SetName(QStringLiteral("FormMain"));
    SetCaption(QStringLiteral("Компарирование сопротивлений"));
    SetBorderIcons(TBorderIcons{biSystemMenu, biMinimize});
    SetKeyPreview(true);
    // The status bars are laid out for this width: StatusBar2 has one panel of 344 and StatusBar1
    // two of 172, which together make 344. Change them together.
    SetClientWidth(344);
    SetClientHeight(677);
    BuildMenus();
    BuildPanels();
    // Reads the top and height of ToolBar1 to place its panels, so BuildPanels has to run before
    // it.
    BuildComparisonPanels();
    BuildReadingsGrid();
    BuildTimers();
}

void TFormMain::BuildMenus() {
    MainMenu1 = new TMainMenu(this);
    MainMenu1->SetName(QStringLiteral("MainMenu1"));
    TMenuItem* root = MainMenu1->Items();

    NMain = AddItem(root, QStringLiteral("NMain"), QStringLiteral("Главная"));
    // The start and the stop belong to the comparison sequence; the items
    // are here because the link enables and disables the start.
    NStart_Compare = AddItem(NMain, QStringLiteral("NStart_Compare"), QStringLiteral("Начать компарирование"));
    NStart_Compare->SetEnabled(false);
    NStart_Compare->OnClick = [this](TObject* s) { NStart_CompareClick(s); };
    NStop =
        AddItem(NMain, QStringLiteral("NStop"), QStringLiteral("Остановить"), [this](TObject* s) { NStopClick(s); });
    NSend = AddItem(NMain, QStringLiteral("NSend"), QStringLiteral("Передать"), [this](TObject* s) { NSendClick(s); });
    NSend->SetVisible(false);
    NStopSend = AddItem(NMain, QStringLiteral("NStopSend"), QStringLiteral("Остановить передачу"),
                        [this](TObject* s) { NStopSendClick(s); });
    NStopSend->SetVisible(false);
    NStopSend->SetEnabled(false);

    // Must come before BuildDeviceItems, which puts its address item into the NCOM_U submenu
    // created here.
    BuildLinkMenu();
    BuildCommandMenu();
    BuildDeviceItems();
    SetMenu(MainMenu1);
}

void TFormMain::BuildLinkMenu() {
    TMenuItem* root = MainMenu1->Items();
    NLink = AddItem(root, QStringLiteral("NLink"), QStringLiteral("Связь"));
    NAutosearchUSB = AddItem(NLink, QStringLiteral("NAutosearchUSB"), QStringLiteral("Автопоиск приборов по USB"));
    // The item toggles its own check mark when clicked, which is why it has no handler; its
    // Checked state is the setting itself, on at the start.
    NAutosearchUSB->SetAutoCheck(true);
    NAutosearchUSB->SetChecked(true);
    NUSBFind = AddItem(NLink, QStringLiteral("NUSBFind"), QStringLiteral("Найти приборы по USB"),
                       [this](TObject* s) { NUSBFindClick(s); });
    NUSBFind->SetShortCut(ShortCut('U', TShiftState{ssCtrl}));

    N6 = AddItem(NLink, QStringLiteral("N6"), QStringLiteral("- Калибратор тока -"));
    // A disabled item serves as a heading for the calibrator's entries; N17 does the same for the
    // meter's.
    N6->SetEnabled(false);
    NCOM_I = AddItem(NLink, QStringLiteral("NCOM_I"), QStringLiteral("COM для TZ651С"));
    // One handler serves "нет подключения" and COM1 to COM4. It receives the clicked item as its
    // argument, and the tags given at the end of this method tell the ports apart. "COM..." has
    // its own handler because its number must be entered first.
    auto comI = [this](TObject* s) { NoPortIClick(s); };
    NoPortI = AddItem(NCOM_I, QStringLiteral("NoPortI"), QStringLiteral("нет подключения"), comI);
    COM_I1 = AddItem(NCOM_I, QStringLiteral("COM_I1"), QStringLiteral("COM1"), comI);
    COM_I2 = AddItem(NCOM_I, QStringLiteral("COM_I2"), QStringLiteral("COM2"), comI);
    COM_I3 = AddItem(NCOM_I, QStringLiteral("COM_I3"), QStringLiteral("COM3"), comI);
    COM_I4 = AddItem(NCOM_I, QStringLiteral("COM_I4"), QStringLiteral("COM4"), comI);
    COM_Ix =
        AddItem(NCOM_I, QStringLiteral("COM_Ix"), QStringLiteral("COM..."), [this](TObject* s) { COM_IxClick(s); });
    NUSB_I = AddItem(NLink, QStringLiteral("NUSB_I"), QStringLiteral("USB для TZ651С"));

    N17 = AddItem(NLink, QStringLiteral("N17"), QStringLiteral("- Измеритель -"));
    N17->SetEnabled(false);
    NCOM_U = AddItem(NLink, QStringLiteral("NCOM_U"), QStringLiteral("COM для TZ651К/Р"));
    // The address dialog's item "Адрес..." and its separator head this
    // submenu (BuildDeviceItems).
    auto comU = [this](TObject* s) { NoPortUClick(s); };
    NoPortU = AddItem(NCOM_U, QStringLiteral("NoPortU"), QStringLiteral("нет подключения"), comU);
    COM_U1 = AddItem(NCOM_U, QStringLiteral("COM_U1"), QStringLiteral("COM1"), comU);
    COM_U2 = AddItem(NCOM_U, QStringLiteral("COM_U2"), QStringLiteral("COM2"), comU);
    COM_U3 = AddItem(NCOM_U, QStringLiteral("COM_U3"), QStringLiteral("COM3"), comU);
    COM_U4 = AddItem(NCOM_U, QStringLiteral("COM_U4"), QStringLiteral("COM4"), comU);
    COM_Ux =
        AddItem(NCOM_U, QStringLiteral("COM_Ux"), QStringLiteral("COM..."), [this](TObject* s) { COM_UxClick(s); });
    NUSB_U = AddItem(NLink, QStringLiteral("NUSB_U"), QStringLiteral("USB для TZ651К/Р"));

    // The tag is the port number, taken from the position in the list: NoPortI gets 0, COM_I1 gets
    // 1 and so on to COM_I4 with 4. COM_Ix gets 5 in passing, which is set back to 0 below.
    // Reordering the list would renumber the ports.
    int tag = 0;
    for (TMenuItem* i : {NoPortI, COM_I1, COM_I2, COM_I3, COM_I4, COM_Ix}) {
        i->SetRadioItem(true);
        // Radio items exclude one another within a group index. The calibrator's ports use 2, the
        // meter's 1 and the command items 3.
        i->SetGroupIndex(2);
        i->SetTag(tag++);
    }
    // Counting restarts so that the meter's items also carry their own port numbers, 0 for no
    // connection and 1 to 4 for COM1 to COM4.
    tag = 0;
    for (TMenuItem* i : {NoPortU, COM_U1, COM_U2, COM_U3, COM_U4, COM_Ux}) {
        i->SetRadioItem(true);
        i->SetGroupIndex(1);
        i->SetTag(tag++);
    }
    // "COM..." has no number until one is entered.
    COM_Ix->SetTag(0);
    COM_Ux->SetTag(0);
}

void TFormMain::BuildCommandMenu() {
    NMode = AddItem(MainMenu1->Items(), QStringLiteral("NMode"), QStringLiteral("Режим"));
    // The whole menu starts hidden, yet its items are still created, because the code reaches them
    // through CommandItem and the members assigned below.
    NMode->SetVisible(false);
    for (const TCommandInfo& c : CommandSet()) {
        if (!c.Item || !*c.Item) continue;  // codes no item selects
        TMenuItem* i = AddItem(NMode, QString::fromLatin1(c.Item), String::fromUtf16(c.Caption),
                               [this](TObject* s) { N00Click(s); });
        // All command items share N00Click, so the tag is what carries the command code from the
        // table to the handler.
        i->SetTag(c.Code);
        i->SetRadioItem(true);
        i->SetGroupIndex(3);
        // The map is keyed by code; if two table rows shared a code, both items would appear in
        // the menu but CommandItem would return the later one.
        FCommandItems[c.Code] = i;
    }
    // These members are shortcuts into the map, so they can only be filled after the loop. One
    // whose code has no item in the command table becomes null.
    NReset = CommandItem(cmdReset);
    NGetID = CommandItem(cmdGetID);
    N36 = CommandItem(cmdStatus);
    N21 = CommandItem(cmdReadParameters);
    N22 = CommandItem(cmdSetParameters);
    N31 = CommandItem(cmdScreen);
    N24 = CommandItem(cmdExchangeTest);
    N5 = CommandItem(cmdCalibratorOutput);
    N8 = CommandItem(cmdCalibratorRead);
    OkC = CommandItem(cmdCalibratorZero);
    N10 = CommandItem(cmdDCVoltage);
    NUadcQuery = CommandItem(cmdReadValue);
    OkV = CommandItem(cmdMeterZero);
    N23 = CommandItem(cmdMeterControl);
    Ok_Reset = CommandItem(cmdCancelOk);
    N18 = CommandItem(cmdCalibrate);
    N25 = CommandItem(cmdUserCalibration);
}

void TFormMain::BuildPanels() {
    ToolBar1 = new TToolBar(this);
    ToolBar1->SetName(QStringLiteral("ToolBar1"));
    ToolBar1->SetParent(this);
    ToolBar1->SetAlign(alTop);
    ToolBar1->SetHeight(29);
    // Sets up what the buttons have in common. Handlers and the enabled state are left to the
    // lines that call it, since they differ from button to button.
    auto button = [this](const String& name, const String& hint) {
        auto* b = new TToolButton(this);
        b->SetName(name);
        b->SetHint(hint);
        b->SetParent(ToolBar1);
        return b;
    };
    // In the order they stand on the bar.
    TB_Compare = button(QStringLiteral("TB_Compare"), QStringLiteral("Начать компарирование"));
    TB_Compare->SetEnabled(false);
    // The same handler as the menu item NStart_Compare. Both start disabled, so code that enables
    // the one has to enable the other to keep them in step.
    TB_Compare->OnClick = [this](TObject* s) { NStart_CompareClick(s); };
    TB_Stop = button(QStringLiteral("TB_Stop"), QStringLiteral("Остановить компарирование"));
    TB_Stop->OnClick = [this](TObject* s) { NStopClick(s); };
    TB_Params = button(QStringLiteral("TB_Params"), QStringLiteral("Параметры приборов"));
    TB_CSMdata = button(QStringLiteral("TB_CSMdata"), QStringLiteral("Данные расширенного протокола"));
    TB_CSMdata->OnClick = [this](TObject* s) { NCSMdataClick(s); };
    TB_PutInArchive = button(QStringLiteral("TB_PutInArchive"), QStringLiteral("Добавить в архив"));
    TB_PutInArchive->OnClick = [this](TObject* s) { TB_PutInArchiveClick(s); };
    TB_Archive = button(QStringLiteral("TB_Archive"), QStringLiteral("Открыть архив"));
    TB_Archive->OnClick = [this](TObject* s) { TB_ArchiveClick(s); };
    TB_Print = button(QStringLiteral("TB_Print"), String());
    TB_Print->OnClick = [this](TObject* s) { TB_PrintClick(s); };
    TB_Test = button(QStringLiteral("TB_Test"), String());
    TB_Test->OnClick = [this](TObject* s) { SB_TestClick(s); };
    TB_Meter = button(QStringLiteral("TB_Meter"), QStringLiteral("Режим омметра"));
    TB_Meter->SetEnabled(false);
    CB_magazine = new TCheckBox(this);
    CB_magazine->SetName(QStringLiteral("CB_magazine"));
    CB_magazine->SetParent(ToolBar1);
    CB_magazine->SetCaption(QStringLiteral("магазины"));
    CB_magazine->SetWidth(80);
    // Comes after the last button, as the pictures need the buttons to exist.
    BuildToolPictures();

    StatusBar2 = new TStatusBar(this);
    StatusBar2->SetName(QStringLiteral("StatusBar2"));
    StatusBar2->SetParent(this);
    StatusBar2->SetAlign(alBottom);
    // This single panel is the one that the StatusText callback in HookUSBWindow writes to as item
    // 0, so it must stay first.
    StatusBar2->Panels()->Add()->SetWidth(344);

    StatusBar1 = new TStatusBar(this);
    StatusBar1->SetName(QStringLiteral("StatusBar1"));
    StatusBar1->SetParent(this);
    StatusBar1->SetAlign(alBottom);
    StatusBar1->SetShowHint(true);
    // The loop makes one panel per text, so the order of the texts fixes the panel indexes: COM1
    // is 0 and COM2 is 1.
    for (const char16_t* text : {u"COM1 - отсутствует", u"COM2 - отсутствует"}) {
        TStatusPanel* p = StatusBar1->Panels()->Add();
        p->SetWidth(172);
        p->SetText(String::fromUtf16(text));
    }

    Panel_Transmit = new TPanel(this);
    Panel_Transmit->SetName(QStringLiteral("Panel_Transmit"));
    Panel_Transmit->SetParent(this);
    Panel_Transmit->SetAlign(alBottom);
    Panel_Transmit->SetHeight(36);
    Panel_Transmit->SetCaption(String());
    NewLabel(Panel_Transmit, 6, 3, QStringLiteral("Команда:"), false);
    // Kept in a member because its text starts empty and is filled later; the fixed captions
    // beside it are created and not remembered.
    LabelCommand = NewLabel(Panel_Transmit, 60, 3, String(), true);
    NewLabel(Panel_Transmit, 6, 18, QStringLiteral("Ответ:"), false);
    LabelAnswer = NewLabel(Panel_Transmit, 60, 18, String(), true);
    LabelCommand->SetName(QStringLiteral("LabelCommand"));
    LabelAnswer->SetName(QStringLiteral("LabelAnswer"));
    // Shown with "Показывать посылки".
    Panel_Transmit->SetVisible(false);
}

// What the comparison is set up with and its result. Only what the sequence
// reads and shows is here; the settings' own handlers come with them.
void TFormMain::BuildComparisonPanels() {
    // Each panel starts below the one before, so that they line up under
    // the tool bar in this order.
    int nextTop = ToolBar1->Top() + ToolBar1->Height();
    // nextTop is captured by reference and grows by each panel's height. With a tool bar ending at
    // 29, Panel_Measures starts at 29, Panel_Params at 29 + 58 = 87, Panel_WithoutTermostat at 87
    // + 74 = 161 and Panel_Result at 161 + 70 = 231, before alignment moves them.
    auto panel = [this, &nextTop](const String& name, TAlign align, int height) {
        auto* p = new TPanel(this);
        p->SetName(name);
        p->SetParent(this);
        // The top is set before the alignment, because panels aligned to the same edge are ordered
        // by the position they already have.
        p->SetTop(nextTop);
        nextTop += height;
        p->SetAlign(align);
        p->SetHeight(height);
        p->SetCaption(String());
        return p;
    };
    auto floatEdit = [this](TWinControl* parent, const String& name, int left, int top, int width, int digits,
                            double mn, double mx) {
        auto* e = new TFloatEdit(this);
        e->SetName(name);
        e->SetParent(parent);
        e->SetBounds(left, top, width, 21);
        e->SetDigits(static_cast<Byte>(digits));
        e->SetMin(mn);
        e->SetMax(mx);
        // The limits are set before the value. Zero lies within every range passed below, so a new
        // range that excludes it would need another starting value.
        e->SetValue(0);
        AcceptEitherSeparator(e);
        return e;
    };
    auto intEdit = [this](TWinControl* parent, const String& name, int left, int top, int value) {
        auto* e = new TIntEdit(this);
        e->SetName(name);
        e->SetParent(parent);
        e->SetBounds(left, top, 41, 21);
        e->SetValue(value);
        return e;
    };
    auto checkBox = [this](TWinControl* parent, const String& name, int left, int top, int width,
                           const String& caption) {
        auto* c = new TCheckBox(this);
        c->SetName(name);
        c->SetParent(parent);
        c->SetBounds(left, top, width, 17);
        c->SetCaption(caption);
        return c;
    };

    Panel_Measures = panel(QStringLiteral("Panel_Measures"), alTop, 58);
    Combo_Res = new TComboBox(this);
    Combo_Res->SetName(QStringLiteral("Combo_Res"));
    Combo_Res->SetParent(Panel_Measures);
    Combo_Res->SetBounds(8, 6, 150, 21);
    Combo_Res->SetStyle(csDropDownList);
    // Names are added in the order of RangeNames, so the selected index is also the index of the
    // range in that table.
    for (const String& name : RangeNames) Combo_Res->Items()->Add(name);
    Combo_Res->SetItemIndex(0);
    // Its list is not filled in this method, so unlike Combo_Res it has no selected item yet.
    Combo_Current = new TComboBox(this);
    Combo_Current->SetName(QStringLiteral("Combo_Current"));
    Combo_Current->SetParent(Panel_Measures);
    Combo_Current->SetBounds(8, 32, 150, 21);
    Combo_Current->SetStyle(csDropDownList);
    NewLabel(Panel_Measures, 170, 9, QStringLiteral("Rоп ="), false);
    FE_R20 = floatEdit(Panel_Measures, QStringLiteral("FE_R20"), 206, 6, 100, 1, 0, 101);
    // Replaces the 0 that floatEdit leaves, so the reference resistance starts at a nonzero value
    // within its limits of 0 to 101.
    FE_R20->SetValue(1.0);
    Label6 = NewLabel(Panel_Measures, 310, 9, Dig[0].pref, false);
    Label6->SetName(QStringLiteral("Label6"));

    Panel_Params = panel(QStringLiteral("Panel_Params"), alTop, 74);
    NewLabel(Panel_Params, 8, 8, QStringLiteral("Число измерений N"), false);
    IE_NumMeas = intEdit(Panel_Params, QStringLiteral("IE_NumMeas"), 130, 5, 16);
    NewLabel(Panel_Params, 180, 8, QStringLiteral("при N измерениях"), false);
    L_ErrorN = NewLabel(Panel_Params, 280, 8, String(), true);
    L_ErrorN->SetName(QStringLiteral("L_ErrorN"));
    CB_Termostated = checkBox(Panel_Params, QStringLiteral("CB_Termostated"), 8, 30, 120,
                              QStringLiteral("без термостата"));
    CB_SetZero = checkBox(Panel_Params, QStringLiteral("CB_SetZero"), 140, 30, 190,
                          QStringLiteral("однократная установка Ok"));
    CB_SetZero->SetChecked(true);
    L_Interval = NewLabel(Panel_Params, 8, 53, QStringLiteral("Интервал установки Ok"), false);
    L_Interval->SetName(QStringLiteral("L_Interval"));
    IE_Interval = intEdit(Panel_Params, QStringLiteral("IE_Interval"), 150, 50, 10);

    // The coefficients' units head their columns: α in ppm/°C, β (of the
    // square of the temperature difference) in ppm/°C².
    Panel_WithoutTermostat = panel(QStringLiteral("Panel_WithoutTermostat"), alTop, 70);
    // Hidden and disabled separately, so showing the panel takes both calls. Its height is counted
    // in nextTop all the same, which puts it directly under Panel_Params when it appears.
    Panel_WithoutTermostat->SetVisible(false);
    Panel_WithoutTermostat->SetEnabled(false);
    L_AlphaUnit = NewLabel(Panel_WithoutTermostat, 130, 3, QStringLiteral("α, ppm/°C"), false);
    L_BetaUnit = NewLabel(Panel_WithoutTermostat, 236, 3, QStringLiteral("β, ppm/°C²"), false);
    NewLabel(Panel_WithoutTermostat, 8, 22, QStringLiteral("Rоп: t, °C"), false);
    // The fields form a grid, with columns at 70, 130 and 236 and rows at 19 and 44. The unit
    // headings share the left edges of the two coefficient columns, so moving a column means
    // moving its heading.
    FE_TempRref = floatEdit(Panel_WithoutTermostat, QStringLiteral("FE_TempRref"), 70, 19, 50, 2, -50, 50);
    FE_AlphaRref = floatEdit(Panel_WithoutTermostat, QStringLiteral("FE_AlphaRref"), 130, 19, 92, 5, -99, 99);
    FE_BetaRref = floatEdit(Panel_WithoutTermostat, QStringLiteral("FE_BetaRref"), 236, 19, 92, 5, -99, 99);
    NewLabel(Panel_WithoutTermostat, 8, 47, QStringLiteral("Rx: t, °C"), false);
    FE_TempRx = floatEdit(Panel_WithoutTermostat, QStringLiteral("FE_TempRx"), 70, 44, 50, 2, -50, 50);
    FE_AlphaRx = floatEdit(Panel_WithoutTermostat, QStringLiteral("FE_AlphaRx"), 130, 44, 92, 5, -99, 99);
    FE_BetaRx = floatEdit(Panel_WithoutTermostat, QStringLiteral("FE_BetaRx"), 236, 44, 92, 5, -99, 99);

    Panel_Result = panel(QStringLiteral("Panel_Result"), alBottom, 48);
    NewLabel(Panel_Result, 8, 6, QStringLiteral("R ="), true);
    // The question marks stand in for a value until there is a result to show.
    L_Rx = NewLabel(Panel_Result, 36, 6, QStringLiteral("???????"), true);
    L_Rx->SetName(QStringLiteral("L_Rx"));
    NewLabel(Panel_Result, 180, 6, QStringLiteral("Z="), true);
    L_Sigma = NewLabel(Panel_Result, 204, 6, QStringLiteral("???????"), true);
    L_Sigma->SetName(QStringLiteral("L_Sigma"));
    NewLabel(Panel_Result, 8, 26, QStringLiteral("d  ="), true);
    // Placed 6 pixels below the "d  =" label and in the gap left by its two spaces, so that it
    // reads as a subscript.
    NewLabel(Panel_Result, 16, 32, QStringLiteral("k"), false);
    L_SigmaCompare = NewLabel(Panel_Result, 36, 26, QStringLiteral("???????"), true);
    L_SigmaCompare->SetName(QStringLiteral("L_SigmaCompare"));
    L_Unfinished = NewLabel(Panel_Result, 180, 26, QStringLiteral("Компарирование не завершено"), false);
    L_Unfinished->SetName(QStringLiteral("L_Unfinished"));
    L_Unfinished->Font()->SetColor(clRed);
    L_Unfinished->SetVisible(false);
}

void TFormMain::BuildTimers() {
    TimerPrd = MakeTimer(this, QStringLiteral("TimerPrd"), 1, [this](TObject* s) { TimerPrdTimer(s); });
    TimerPriem = MakeTimer(this, QStringLiteral("TimerPriem"), 300, [this](TObject* s) { TimerPriemTimer(s); });
    TimerCommand = MakeTimer(this, QStringLiteral("TimerCommand"), 10, [this](TObject* s) { TimerCommandTimer(s); });
    TimerQuery = MakeTimer(this, QStringLiteral("TimerQuery"), 1, [this](TObject* s) { TimerQueryTimer(s); });
    TimerReadADC = MakeTimer(this, QStringLiteral("TimerReadADC"), 30, [this](TObject* s) { TimerReadADCTimer(s); });
    TimerTimeOutQuery = MakeTimer(this, QStringLiteral("TimerTimeOutQuery"), 15000,
                                  [this](TObject* s) { TimerTimeOutQueryTimer(s); });
    TimerTimeOutUSB = MakeTimer(this, QStringLiteral("TimerTimeOutUSB"), USBTimeOutMs,
                                [this](TObject* s) { TimerTimeOutUSBTimer(s); });
    TimerUSBFind = MakeTimer(this, QStringLiteral("TimerUSBFind"), 2000, [this](TObject* s) { TimerUSBFindTimer(s); });
    TimerMessageOff =
        MakeTimer(this, QStringLiteral("TimerMessageOff"), 2000, [this](TObject* s) { TimerMessageOffTimer(s); });
    // The pauses and time limits of the exchange and of the sequence are
    // minimums (a settling pause cut short spoils the zeroing): these timers
    // never fire before their interval is over.
    for (TTimer* t : {TimerPrd, TimerPriem, TimerCommand, TimerQuery, TimerReadADC, TimerTimeOutQuery, TimerTimeOutUSB,
                      TimerMessageOff})
        t->SetPrecise(true);
    // The device search runs 2 s after the window is made.
    TimerUSBFind->SetEnabled(true);
    // Created after the loop above and so not set to precise. It is enabled at once and goes on
    // firing about once a second.
    TimerLineWatch = MakeTimer(this, QStringLiteral("TimerLineWatch"), 1000, [this](TObject* s) {
        TimerLineWatchTimer(s);
    });
    TimerLineWatch->SetEnabled(true);
}

void TFormMain::HookUSBWindow() {
    // Lets the USB code keep the interface alive while it waits. It also means that clicks and
    // timers can run in the middle of an exchange.
    USBWindow.ProcessMessages = [] { Application->ProcessMessages(); };
    USBWindow.ResetCursor = [] { Screen->SetCursor(crDefault); };
    // Reads the flag at the time of the call, so a change made after the hooks are set takes
    // effect at once.
    USBWindow.ShowExchange = [this] { return ShowUSBExchange; };
    USBWindow.StatusText = [this](const String& text) { StatusBar2->Panels()->Items(0)->SetText(text); };
    // Switches the timer that BuildTimers gave the interval USBTimeOutMs, so the USB code can
    // start and stop its time limit without knowing the window.
    USBWindow.SetTimeOutTimer = [this](bool on) { TimerTimeOutUSB->SetEnabled(on); };
}

// The closing (FormCloseQuery) lives with the start in UnitMainStart.cpp.

