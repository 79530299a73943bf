#pragma once
// The exchange monitor: a small tool window under the main window that shows
// every request and answer in hexadecimal and the last reading. The exchange
// writes its lines; the window itself only shows them, and comes and goes
// with the main window's "Показывать посылки".

#include "platform/ui/Forms.h"

class TCustomIniFile;
class TLabel;
class TMenuItem;

// The monitor's keys of the settings file (section "FormI").
struct TMonitorSettings {
    int Width = 530;
    int Height = 55;
    bool ShowWindow = false;  // "Показывать посылки" was checked
};
TMonitorSettings ReadMonitorSettings(TCustomIniFile& Ini);
void WriteMonitorSettings(TCustomIniFile& Ini, const TMonitorSettings& Settings);
// Read when the program starts, before the monitor is made; its creation
// applies them.
extern TMonitorSettings MonitorSettings;

// The main window's side of the monitor, given by the main window when it is
// made (the monitor is made after it).
struct TMonitorHost {
    TCustomForm* MainWindow = nullptr;
    TMenuItem* ShowParcels = nullptr;  // "Показывать посылки"
};
extern TMonitorHost MonitorHost;

class TFormInterface : public TForm {
public:
    explicit TFormInterface(TComponent* AOwner);
    // Clears the global instance, so that nothing reaches a freed window through it.
    ~TFormInterface() override;

    TLabel* Label1 = nullptr;  // "Посылка в прибор:"
    TLabel* LabelSend = nullptr;
    TLabel* Label2 = nullptr;  // "Ответ из прибора:"
    TLabel* LabelReceive = nullptr;
    TLabel* L_Umeas = nullptr;

    static constexpr int DefaultWidth = 530;
    static constexpr int DefaultHeight = 55;

    // The size to keep: the saved one until the operator resizes the window.
    int SavedWidth() const { return FSavedWidth; }
    int SavedHeight() const { return FSavedHeight; }
    // What to write at shutdown, with the state of "Показывать посылки".
    TMonitorSettings CurrentSettings(bool ShowWindow) const;

    void FormCreate(TObject* Sender);
    void FormShow(TObject* Sender);
    void FormResize(TObject* Sender);

private:
    int FSavedWidth = DefaultWidth;
    int FSavedHeight = DefaultHeight;
    bool FPlacing = false;
};

extern TFormInterface* FormInterface;
