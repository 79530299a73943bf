// The ohmmeter window.
#include "app/UnitMeter.h"

#include "app/UnitMain.h"
#include "numedits/FlEdit.h"
#include "platform/core/IniFiles.h"
#include "platform/core/SysUtils.h"
#include "platform/gfx/Graphics.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/WindowPlace.h"
#include "ranges/Ranges.h"

#include <algorithm>

TFormOhmmeter* FormOhmmeter = nullptr;

const String TFormOhmmeter::StartCaption = QStringLiteral("Запустить");
const String TFormOhmmeter::StopCaption = QStringLiteral("Остановить");

namespace {

const String OhmmeterSection = QStringLiteral("Ohmmeter");
const String Waiting = QStringLiteral("---------");
constexpr int HeightResistance = 135;
constexpr int HeightPercent = 159;
// Pixels kept free beside the widest text, so that a bold last glyph is
// not clipped at the label's edge.
constexpr int ValueMargin = 4;

// The unit of the main window's range ("Ом" while there is no main window).
String RangeUnit() {
    return Dig[FormMain ? FormMain->ChosenRange() : 0].pref;
}

}  // namespace

TFormOhmmeter::TFormOhmmeter(TComponent* AOwner) : TForm(AOwner) {
    SetName(QStringLiteral("FormOhmmeter"));
    SetCaption(QStringLiteral("Омметр"));
    SetBorderStyle(bsDialog);
    SetPosition(poDesigned);
    SetClientWidth(287);
    SetClientHeight(131);

    L_Ohm = new TLabel(this);
    L_Ohm->SetName(QStringLiteral("L_Ohm"));
    L_Ohm->SetParent(this);
    L_Ohm->SetAutoSize(false);
    L_Ohm->SetAlignment(taRightJustify);
    L_Ohm->Font()->SetName(QStringLiteral("Tahoma"));
    L_Ohm->Font()->SetHeight(-40);
    L_Ohm->Font()->SetStyle(TFontStyles{fsBold});
    L_Ohm->SetBounds(8, 6, 248, 48);
    L_Ohm->SetCaption(QStringLiteral("0,0 Ом"));

    S_Visual = new TShape(this);
    S_Visual->SetName(QStringLiteral("S_Visual"));
    S_Visual->SetParent(this);
    S_Visual->SetShape(stCircle);
    S_Visual->Brush()->SetColor(clBlack);
    S_Visual->SetBounds(262, 22, 17, 17);

    Label1 = NewLabel(this, 8, 66, QStringLiteral("Режим:"));
    CB_Mode = new TComboBox(this);
    CB_Mode->SetName(QStringLiteral("CB_Mode"));
    CB_Mode->SetParent(this);
    CB_Mode->SetStyle(csDropDownList);
    CB_Mode->SetBounds(52, 62, 145, 21);
    CB_Mode->Items()->Add(QStringLiteral("Сопротивление"));
    CB_Mode->Items()->Add(QStringLiteral("Проценты от номинала"));
    CB_Mode->SetItemIndex(0);
    CB_Mode->OnChange = [this](TObject* s) { CB_ModeChange(s); };

    B_OhmMeter = new TButton(this);
    B_OhmMeter->SetName(QStringLiteral("B_OhmMeter"));
    B_OhmMeter->SetParent(this);
    B_OhmMeter->SetBounds(204, 60, 75, 25);
    B_OhmMeter->SetCaption(StartCaption);
    B_OhmMeter->OnClick = [this](TObject* s) { B_OhmMeterClick(s); };

    Label2 = NewLabel(this, 8, 106, QStringLiteral("Rном:"));
    Label2->SetName(QStringLiteral("Label2"));
    SFE_Nom = new TFloatEdit(this);
    SFE_Nom->SetName(QStringLiteral("SFE_Nom"));
    SFE_Nom->SetParent(this);
    SFE_Nom->SetBounds(52, 102, 145, 21);
    SFE_Nom->SetDigits(9);
    SFE_Nom->SetMax(1000);
    SFE_Nom->SetMin(0.0001);
    SFE_Nom->SetValue(100);
    AcceptEitherSeparator(SFE_Nom);
    Label3 = NewLabel(this, 204, 106, Dig[0].pref);
    Label3->SetName(QStringLiteral("Label3"));

    OnCreate = [this](TObject* s) { FormCreate(s); };
    OnShow = [this](TObject* s) { FormShow(s); };
    OnClose = [this](TObject* s, TCloseAction& a) { FormClose(s, a); };
}

bool TFormOhmmeter::PercentMode() const {
    return CB_Mode->ItemIndex() == 1;
}

bool TFormOhmmeter::RunActive() const {
    return B_OhmMeter->Caption() != StartCaption;
}

void TFormOhmmeter::RunStopped() {
    B_OhmMeter->SetCaption(StartCaption);
}

void TFormOhmmeter::ShowValue(const String& Text) {
    L_Ohm->SetCaption(Text);
    FitValue();
}

// The label is right-aligned: a text wider than it would lose its leading
// digits. The label grows to the right, and the circle and the window's
// right edge move with it; nothing shrinks again while the window is
// shown, so the display does not jump from reading to reading.
void TFormOhmmeter::FitValue() {
    TCanvas* c = L_Ohm->Canvas();
    c->Font()->Assign(L_Ohm->Font());
    const int need = c->TextWidth(L_Ohm->Caption()) + ValueMargin;
    const int grow = need - L_Ohm->Width();
    if (grow <= 0) return;
    L_Ohm->SetWidth(need);
    S_Visual->SetLeft(S_Visual->Left() + grow);
    SetWidth(Width() + grow);
}

void TFormOhmmeter::ShowWaiting() {
    if (PercentMode()) {
        ShowValue(Waiting + u'%');
        SetHeight(HeightPercent);
    } else {
        ShowValue(Waiting + RangeUnit());
        SetHeight(HeightResistance);
    }
}

void TFormOhmmeter::B_OhmMeterClick(TObject*) {
    if (!FormMain) return;
    if (RunActive()) {
        B_OhmMeter->SetCaption(StartCaption);
        FormMain->NStop->Click();
        return;
    }
    // A comparison of the main window is running: this window has no run to
    // start, and marking that comparison as the ohmmeter's would stop it
    // from storing its readings.
    if (FormMain->Phase != 0) return;
    FormMain->ComparisonState.OhmmeterMode = true;
    B_OhmMeter->SetCaption(StopCaption);
    ShowWaiting();
    FormMain->NStart_Compare->Click();
    // The start refused (Rоп outside its range, no link): no run to stop.
    if (FormMain->Phase == 0) B_OhmMeter->SetCaption(StartCaption);
}

void TFormOhmmeter::CB_ModeChange(TObject*) {
    const bool percent = PercentMode();
    SFE_Nom->SetVisible(percent);
    Label2->SetVisible(percent);
    Label3->SetVisible(percent);
    ShowWaiting();
}

void TFormOhmmeter::FormCreate(TObject*) {
    TIniFile ini(SettingsFileName());
    int mode = ini.ReadInteger(OhmmeterSection, QStringLiteral("Ohmmeter Mode"), 0);
    // A mode the list does not have reads as the first.
    if (mode < 0 || mode >= CB_Mode->Items()->Count()) mode = 0;
    CB_Mode->SetItemIndex(mode);
    const double nominal = ini.ReadFloat(OhmmeterSection, QStringLiteral("Rnom Ohmmeter"), 100);
    FNominalUnset = !(nominal > 0);
    // A nominal the edit cannot show is taken at its nearest limit, as
    // before, without the refusal meant for what is typed.
    if (!FNominalUnset) SFE_Nom->SetValue(std::clamp(nominal, SFE_Nom->Min(), SFE_Nom->Max()));
    const TPoint place = VisibleWindowPlace(ini.ReadInteger(OhmmeterSection, QStringLiteral("Left"), 0),
                                            ini.ReadInteger(OhmmeterSection, QStringLiteral("Top"), 0), Width(), Height());
    SetTop(place.Y);
    SetLeft(place.X);
    CB_ModeChange(CB_Mode);
}

void TFormOhmmeter::FormShow(TObject*) {
    if (FNominalUnset || !(SFE_Nom->Value() > 0)) {
        if (FormMain) SFE_Nom->SetValue(std::clamp(FormMain->FE_R20->Value(), SFE_Nom->Min(), SFE_Nom->Max()));
        FNominalUnset = false;
    }
    ShowRange();
}

void TFormOhmmeter::ShowRange() {
    const int range = FormMain ? FormMain->ChosenRange() : 0;
    // The two lowest ranges show more digits.
    const int w = range == 0 ? 66 : (range == 1 ? 33 : 0);
    SetWidth(293 + w);
    S_Visual->SetLeft(262 + w);
    L_Ohm->SetLeft(8);
    L_Ohm->SetWidth(248 + w);
    const String unit = Dig[range].pref;
    ShowValue(PercentMode() ? Waiting + u'%' : Waiting + unit);
    Label3->SetCaption(unit);
}

void TFormOhmmeter::FormClose(TObject*, TCloseAction&) {
    try {
        TIniFile ini(SettingsFileName());
        ini.WriteInteger(OhmmeterSection, QStringLiteral("Ohmmeter Mode"), CB_Mode->ItemIndex());
        ini.WriteFloat(OhmmeterSection, QStringLiteral("Rnom Ohmmeter"), SFE_Nom->Value());
        ini.WriteInteger(OhmmeterSection, QStringLiteral("Top"), Top());
        ini.WriteInteger(OhmmeterSection, QStringLiteral("Left"), Left());
    } catch (const Exception& e) {
        // The window still closes and its run still stops.
        ShowSettingsNotWritten(e);
    }
    if (!FormMain) return;
    // The window's run stops with it; a comparison the main window runs
    // is none of this window's business.
    if (FormMain->Phase != 0 && !FormMain->ComparisonState.OhmmeterMode) return;
    FormMain->TB_Stop->Click();
}

TFormOhmmeter::~TFormOhmmeter() {
    if (FormOhmmeter == this) FormOhmmeter = nullptr;
}
