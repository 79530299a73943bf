// The exchange monitor window.
#include "link/UnitInterface.h"

#include "platform/core/IniFiles.h"
#include "platform/gfx/Graphics.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdCtrls.h"

#include <algorithm>

TFormInterface* FormInterface = nullptr;
TMonitorSettings MonitorSettings;
TMonitorHost MonitorHost;

namespace {

const String Section = QStringLiteral("FormI");

}  // namespace

TMonitorSettings ReadMonitorSettings(TCustomIniFile& Ini) {
    TMonitorSettings s;
    s.Width = Ini.ReadInteger(Section, QStringLiteral("Width"), TFormInterface::DefaultWidth);
    s.Height = Ini.ReadInteger(Section, QStringLiteral("Height"), TFormInterface::DefaultHeight);
    s.ShowWindow = Ini.ReadBool(Section, QStringLiteral("ShowWindow"), false);
    // A size from a damaged file must not make the window vanish or cover
    // the screen.
    if (s.Width < 100 || s.Width > 4000) s.Width = TFormInterface::DefaultWidth;
    if (s.Height < 30 || s.Height > 2000) s.Height = TFormInterface::DefaultHeight;
    return s;
}

void WriteMonitorSettings(TCustomIniFile& Ini, const TMonitorSettings& Settings) {
    Ini.WriteInteger(Section, QStringLiteral("Width"), Settings.Width);
    Ini.WriteInteger(Section, QStringLiteral("Height"), Settings.Height);
    Ini.WriteBool(Section, QStringLiteral("ShowWindow"), Settings.ShowWindow);
}

TFormInterface::TFormInterface(TComponent* AOwner) : TForm(AOwner) {
    SetName(QStringLiteral("FormInterface"));
    SetCaption(QStringLiteral("Посылки через интерфейс"));
    SetBorderStyle(bsSizeToolWin);
    // No border icons: the window comes and goes with the main window's
    // "show parcels" switch, never by its own caption buttons.
    SetBorderIcons(TBorderIcons());
    SetBounds(0, 0, DefaultWidth, DefaultHeight);

    Label1 = NewLabel(this, 4, 2, QStringLiteral("Посылка в прибор:"), false);
    LabelSend = NewLabel(this, 112, 2, String(), true);
    Label2 = NewLabel(this, 4, 16, QStringLiteral("Ответ из прибора:"), false);
    LabelReceive = NewLabel(this, 112, 16, String(), true);
    // The reading beside the two lines, so that the small window shows all.
    L_Umeas = NewLabel(this, 380, 9, QStringLiteral("Uизм="), false);
    LabelSend->SetName(QStringLiteral("LabelSend"));
    LabelReceive->SetName(QStringLiteral("LabelReceive"));
    L_Umeas->SetName(QStringLiteral("L_Umeas"));

    OnCreate = [this](TObject* Sender) { FormCreate(Sender); };
    OnShow = [this](TObject* Sender) { FormShow(Sender); };
    OnResize = [this](TObject* Sender) { FormResize(Sender); };
}

TMonitorSettings TFormInterface::CurrentSettings(bool ShowWindow) const {
    return TMonitorSettings{FSavedWidth, FSavedHeight, ShowWindow};
}

void TFormInterface::FormCreate(TObject*) {
    FSavedWidth = MonitorSettings.Width;
    FSavedHeight = MonitorSettings.Height;
    FPlacing = true;
    SetBounds(Left(), Top(), FSavedWidth, FSavedHeight);
    FPlacing = false;
    if (MonitorSettings.ShowWindow && MonitorHost.ShowParcels && !MonitorHost.ShowParcels->Checked())
        MonitorHost.ShowParcels->Click();
}

void TFormInterface::FormShow(TObject*) {
    FPlacing = true;
    if (TCustomForm* m = MonitorHost.MainWindow)
        SetBounds(m->Left(), m->Top() + m->Height(), FSavedWidth, FSavedHeight);
    else
        SetBounds(Left(), Top(), FSavedWidth, FSavedHeight);
    FPlacing = false;
}

void TFormInterface::FormResize(TObject*) {
    // Only the operator's resizing is remembered, not the placing above.
    if (FPlacing || !Visible()) return;
    FSavedWidth = Width();
    FSavedHeight = Height();
}

TFormInterface::~TFormInterface() {
    if (FormInterface == this) FormInterface = nullptr;
}
