// The meter's parameter dialog.
#include "link/UnitParam.h"

#include "link/UnitAddrDevice.h"
#include "numedits/NumEdit.h"
#include "platform/core/Classes.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"

// Edits the meter's user settings and starts the exchanges that read or write them. ShowParameters
// moves a settings record into the controls, and Setup_WriteClick moves control values back into
// the record behind Parameters before asking for command 6. The dialog does not talk to the link
// itself: Parameters, NewAddress, MeterAddress and SendToMeter connect it to its surroundings, and
// each is tested before use, so the window also works unconnected. The address travels apart from
// the settings record, through NewAddress.
TFormParam* FormParam = nullptr;

namespace {

// The form is passed as owner as well as parent; the dialog's destructor deletes no control by
// hand.
TCheckBox* MakeCheckBox(TFormParam* form, const String& name, int left, int top, int width, const String& caption) {
    auto* c = new TCheckBox(form);
    c->SetName(name);
    c->SetParent(form);
    c->SetBounds(left, top, width, 17);
    c->SetCaption(caption);
    return c;
}

// The order of the items is part of the data: ShowParameters and Setup_WriteClick use the item
// index itself as the setting's value. Inserting or reordering items would therefore change what
// is sent to the meter, not just what is shown.
TRadioGroup* MakeGroup(TFormParam* form, const String& name, int left, int top, int width, int height,
                       const String& caption, std::initializer_list<const char16_t*> items, int columns = 1) {
    auto* g = new TRadioGroup(form);
    g->SetName(name);
    g->SetParent(form);
    g->SetBounds(left, top, width, height);
    g->SetCaption(caption);
    g->SetColumns(columns);
    for (const char16_t* i : items) g->Items()->Add(String::fromUtf16(i));
    return g;
}

// The item index of a list, or the value it stands for when no item is
// chosen (a setting the meter reported that the list has no item for).
int ChosenOr(const TRadioGroup* g, int current) {
    return g->ItemIndex() >= 0 ? g->ItemIndex() : current;
}

}  // namespace

TFormParam::TFormParam(TComponent* AOwner) : TForm(AOwner) {
    SetName(QStringLiteral("FormParam"));
    SetCaption(QStringLiteral("Пользовательские настройки TZ651К/Р"));
    SetBorderStyle(bsSingle);
    SetBorderIcons(TBorderIcons{biSystemMenu});
    SetPosition(poMainFormCenter);
    // Lets FormKeyPress catch Esc whichever control has the focus.
    SetKeyPreview(true);
    SetClientWidth(481);
    SetClientHeight(337);
    BuildControls();
    // Must follow BuildControls, since it writes to the controls through their pointers. It puts
    // the start-up defaults on show, so the dialog has a consistent state before the first answer
    // from the meter.
    ShowParameters(MeterParameters(), {});
    OnShow = [this](TObject* Sender) { FormShow(Sender); };
    OnActivate = [this](TObject* Sender) { FormActivate(Sender); };
    OnKeyPress = [this](TObject* Sender, WideChar& Key) { FormKeyPress(Sender, Key); };
}

void TFormParam::BuildControls() {
    // Left column: 1) to 5).
    NewLabel(this, 8, 10, QStringLiteral("1)"));
    CB_Sound = MakeCheckBox(this, QStringLiteral("CB_Sound"), 28, 8, 120, QStringLiteral("Звук"));

    NewLabel(this, 8, 38, QStringLiteral("2)"));
    NewLabel(this, 28, 38, QStringLiteral("Яркость:"));
    TrackBarBrihtness = new TTrackBar(this);
    TrackBarBrihtness->SetName(QStringLiteral("TrackBarBrihtness"));
    TrackBarBrihtness->SetParent(this);
    TrackBarBrihtness->SetBounds(84, 30, 150, 30);
    // Eight positions, 0..7, stand for brightness 1..8; the shift by one is made in ShowParameters
    // and undone in Setup_WriteClick.
    TrackBarBrihtness->SetMin(0);
    TrackBarBrihtness->SetMax(7);
    TrackBarBrihtness->SetPosition(7);

    NewLabel(this, 8, 70, QStringLiteral("3)"));
    NewLabel(this, 28, 70, QStringLiteral("Адрес прибора:"));
    IntEditAddrDevice = new TIntEdit(this);
    IntEditAddrDevice->SetName(QStringLiteral("IntEditAddrDevice"));
    IntEditAddrDevice->SetParent(this);
    IntEditAddrDevice->SetBounds(124, 66, 41, 21);
    IntEditAddrDevice->SetMaxLength(3);
    IntEditAddrDevice->SetValue(1);
    IntEditAddrDevice->OnExit = [this](TObject* Sender) { IntEditAddrDeviceExit(Sender); };
    IntEditAddrDevice->OnKeyPress = [this](TObject* Sender, WideChar& Key) { IntEditAddrDeviceKeyPress(Sender, Key); };

    NewLabel(this, 8, 102, QStringLiteral("4)"));
    // Five items cover the indexes 0..4, while TimeIndex may be 0..7. For 5..7 the list has
    // nothing to choose, which is the case ChosenOr handles when the settings are written.
    GroupTimeInd = MakeGroup(this, QStringLiteral("GroupTimeInd"), 28, 96, 206, 106, QStringLiteral("Время индикации:"),
                             {u"0,3 секунды", u"0,6 секунд", u"1,3 секунды", u"2,6 секунды", u"5,1 секунды"});

    NewLabel(this, 8, 214, QStringLiteral("5)"));
    // Item 0 means no filtering, so the index doubles as the on/off state from which FilterOn is
    // derived.
    GroupDigitalFilter = MakeGroup(this, QStringLiteral("GroupDigitalFilter"), 28, 208, 206, 60,
                                   QStringLiteral("Цифровой фильтр:"), {u"отключен", u"1", u"2", u"3"}, 2);

    // Right column: 6) to 11).
    NewLabel(this, 248, 10, QStringLiteral("6)"));
    // Three items for a setting of 0..3; value 3 has no item here, and the same holds for the view
    // mode list below.
    GroupNumDigits = MakeGroup(this, QStringLiteral("GroupNumDigits"), 270, 4, 203, 74,
                               QStringLiteral("Число разрядов при измерении:"), {u"8 1/2", u"7 1/2", u"6 1/2"});

    NewLabel(this, 248, 90, QStringLiteral("7)"));
    GroupViewMode = MakeGroup(this, QStringLiteral("GroupViewMode"), 270, 84, 203, 74, QStringLiteral("Вид индикации:"),
                              {u"10.0000000V", u"10.000 000 0V", u"10.000m000u0V"});

    NewLabel(this, 248, 166, QStringLiteral("8)"));
    NewLabel(this, 270, 166, QStringLiteral("Пользовательская калибровка:"));
    CB_CoefCalibr = MakeCheckBox(this, QStringLiteral("CB_CoefCalibr"), 280, 184, 90, QStringLiteral("калибратора"));
    CB_CoefComp = MakeCheckBox(this, QStringLiteral("CB_CoefComp"), 376, 184, 97, QStringLiteral("компаратора"));

    NewLabel(this, 248, 208, QStringLiteral("9)"));
    CB_MoveCursor =
        MakeCheckBox(this, QStringLiteral("CB_MoveCursor"), 270, 206, 203, QStringLiteral("Переход курсора"));

    NewLabel(this, 248, 230, QStringLiteral("10)"));
    CB_Blanking =
        MakeCheckBox(this, QStringLiteral("CB_Blanking"), 270, 228, 203, QStringLiteral("Гашение незначащих разрядов"));

    NewLabel(this, 248, 254, QStringLiteral("11)"));
    NewLabel(this, 270, 254, QStringLiteral("Коды ошибок:"));
    LB_Errors = new TListBox(this);
    LB_Errors->SetName(QStringLiteral("LB_Errors"));
    LB_Errors->SetParent(this);
    LB_Errors->SetBounds(346, 252, 127, 42);
    LB_Errors->Items()->Add(QStringLiteral("отсутствуют"));

    Setup_Read = new TButton(this);
    Setup_Read->SetName(QStringLiteral("Setup_Read"));
    Setup_Read->SetParent(this);
    Setup_Read->SetBounds(28, 304, 206, 25);
    Setup_Read->SetCaption(QStringLiteral("Считать параметры"));
    Setup_Read->OnClick = [this](TObject* Sender) { Setup_ReadClick(Sender); };

    Setup_Write = new TButton(this);
    Setup_Write->SetName(QStringLiteral("Setup_Write"));
    Setup_Write->SetParent(this);
    Setup_Write->SetBounds(270, 304, 203, 25);
    Setup_Write->SetCaption(QStringLiteral("Сохранить параметры"));
    Setup_Write->OnClick = [this](TObject* Sender) { Setup_WriteClick(Sender); };
}

void TFormParam::ShowParameters(const MeterParameters& p, const std::vector<String>& Errors) {
    CB_Sound->SetChecked(p.Sound);
    // Brightness 1 becomes position 0 and brightness 8 becomes position 7.
    TrackBarBrihtness->SetPosition(p.Brightness - 1);
    GroupTimeInd->SetItemIndex(p.TimeIndex);
    GroupDigitalFilter->SetItemIndex(p.Filter);
    GroupNumDigits->SetItemIndex(p.Digits);
    GroupViewMode->SetItemIndex(p.ViewMode);
    CB_MoveCursor->SetChecked(p.MoveCursor);
    CB_Blanking->SetChecked(p.Blanking);
    CB_CoefCalibr->SetChecked(p.CoefCalibr);
    CB_CoefComp->SetChecked(p.CoefComp);
    // Emptied first, so that errors of an earlier answer do not stay listed beside the new ones.
    LB_Errors->Items()->Clear();
    if (Errors.empty())
        LB_Errors->Items()->Add(QStringLiteral("отсутствуют"));
    else
        for (const String& e : Errors) LB_Errors->Items()->Add(e);
}

void TFormParam::FormShow(TObject*) {
    // Starts the field from the address supplied by the hook, dropping a number left from an
    // earlier opening that was never sent.
    if (MeterAddress) IntEditAddrDevice->SetValue(MeterAddress());
}

void TFormParam::FormActivate(TObject*) {
    // Runs on every activation, not just on opening: when the address dialog exists, its field
    // replaces what this one holds.
    if (FormDevice) IntEditAddrDevice->SetValue(FormDevice->IntEditAddrDevice->Value());
}

void TFormParam::Setup_ReadClick(TObject*) {
    // Only asks for the exchange. The controls do not change here; they follow when ShowParameters
    // is called with the decoded settings.
    if (SendToMeter) SendToMeter(cmdReadParameters);
}

void TFormParam::Setup_WriteClick(TObject*) {
    // The record is updated in place and before SendToMeter, so that the new values are there when
    // the request is made up. Without a record this step is skipped, but the address below is
    // still handled.
    if (Parameters) {
        MeterParameters& p = *Parameters;
        p.Sound = CB_Sound->Checked();
        p.Brightness = TrackBarBrihtness->Position() + 1;
        // A setting without a list item survives a write: if the meter reported TimeIndex 6 and
        // the operator chose nothing, ItemIndex is below 0 and 6 is kept. Taking the index
        // directly would store the negative number.
        p.TimeIndex = ChosenOr(GroupTimeInd, p.TimeIndex);
        p.Filter = ChosenOr(GroupDigitalFilter, p.Filter);
        p.Digits = ChosenOr(GroupNumDigits, p.Digits);
        p.ViewMode = ChosenOr(GroupViewMode, p.ViewMode);
        // Has to come after p.Filter is updated: item 2 gives true, item 0 gives false.
        p.FilterOn = p.Filter != 0;
        p.MoveCursor = CB_MoveCursor->Checked();
        p.Blanking = CB_Blanking->Checked();
    }
    // The new address goes out with the request; the address dialog and the
    // link take it over only once the meter has confirmed it, so that a
    // refused or lost request leaves both on the address the meter has.
    const Byte address = TFormDevice::ClampAddress(IntEditAddrDevice->Value());
    // Puts the limited number back into the field, so that 999 is seen as the 255 that goes out.
    IntEditAddrDevice->SetValue(address);
    if (NewAddress) *NewAddress = address;
    // Comes last because both the settings and the new address are data of this command.
    if (SendToMeter) SendToMeter(cmdSetParameters);
}

void TFormParam::IntEditAddrDeviceExit(TObject*) {
    // Both tests use the value read once here, so at most one of them corrects the field. The
    // upper limit is needed even with digits only, as three of them reach 999.
    const Int64 v = IntEditAddrDevice->Value();
    if (v > 255) IntEditAddrDevice->SetValue(255);
    if (v < 0) IntEditAddrDevice->SetValue(0);
}

void TFormParam::IntEditAddrDeviceKeyPress(TObject*, WideChar& Key) {
    const char16_t c = Key.unicode();
    // Code 8 is Backspace, which must pass or typing errors could not be erased. Other characters
    // are dropped, the minus sign among them.
    if (c == 8 || (c >= u'0' && c <= u'9')) return;
    Key = QChar(0);
}

void TFormParam::FormKeyPress(TObject*, WideChar& Key) {
    // Esc closes without writing to the record or sending a request; edits stay in the controls
    // alone.
    if (Key == QChar(27)) {
        Key = QChar(0);
        Close();
    }
}

TFormParam::~TFormParam() {
    // The comparison matters if the global already points to another instance, whose pointer must
    // survive this one's end.
    if (FormParam == this) FormParam = nullptr;
}
