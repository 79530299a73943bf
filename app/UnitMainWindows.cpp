// The main window's side of the ohmmeter, settings and help windows: the
// tool button of the ohmmeter mode, the help command, and the ohmmeter's
// start button following the stops of its run.
#include "app/UnitMain.h"

#include "app/UnitHelp.h"
#include "app/UnitMeter.h"
#include "app/UnitSettings.h"
#include "numedits/FlEdit.h"
#include "platform/core/SysUtils.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdCtrls.h"

void TFormMain::BuildWindowItems() {
    NHelp = new TMenuItem(nullptr);
    NHelp->SetName(QStringLiteral("NHelp"));
    NHelp->SetCaption(QStringLiteral("Справка"));
    NHelp->SetShortCut(ShortCut(VK_F1, TShiftState()));
    NHelp->OnClick = [this](TObject* s) { NHelpClick(s); };
    MainMenu1->Items()->Add(NHelp);
    TB_Meter->OnClick = [this](TObject* s) { TB_MeterClick(s); };
}

void TFormMain::TB_MeterClick(TObject*) {
    if (Phase != 0) return;
    // The ohmmeter mode holds from here until a stop (closing the ohmmeter
    // window stops), also while the window waits for its own start.
    ComparisonState.OhmmeterMode = true;
    if (FormSettings && FormSettings->CB_OhmmeterAutoStartMeas->Checked()) {
        NStart_Compare->Click();
        // A refused start leaves the button offering the start.
        if (Phase != 0 && FormOhmmeter) FormOhmmeter->B_OhmMeter->SetCaption(TFormOhmmeter::StopCaption);
    }
    if (FormOhmmeter) FormOhmmeter->Show();
}

void TFormMain::NHelpClick(TObject*) {
    OpenHelpFile();
}

void TFormMain::OhmmeterRunStopped() {
    // A start that the link refused leaves no run either; the mode must
    // not carry over to a comparison started later.
    ComparisonState.OhmmeterMode = false;
    if (FormOhmmeter) FormOhmmeter->RunStopped();
}

String TFormMain::OhmmeterText(double Rx, int Decimals, const String& Unit) const {
    if (FormOhmmeter && FormOhmmeter->PercentMode()) {
        // The nominal's edit keeps it positive.
        const double nominal = FormOhmmeter->SFE_Nom->Value();
        return FloatToStrF((Rx - nominal) / nominal * 100, ffFixed, 10, 5) + u'%';
    }
    // Digit counts of odd values (not positive, far out) stay within what a
    // fixed text can show.
    return FloatToStrF(Rx, ffFixed, 10, Decimals < 0 ? 0 : (Decimals > 18 ? 18 : Decimals)) + Unit;
}
