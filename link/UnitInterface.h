#pragma once
// The exchange monitor: a small tool window under the main window that shows
// every request and answer in hexadecimal and the last reading. The exchange
// writes its lines; the window itself only shows them.

#include "platform/ui/Forms.h"

class TLabel;

class TFormInterface : public TForm {
public:
    explicit TFormInterface(TComponent* AOwner);

    TLabel* Label1 = nullptr;  // "Посылка в прибор:"
    TLabel* LabelSend = nullptr;
    TLabel* Label2 = nullptr;  // "Ответ из прибора:"
    TLabel* LabelReceive = nullptr;
    TLabel* L_Umeas = nullptr;

    static constexpr int DefaultWidth = 530;
    static constexpr int DefaultHeight = 55;
};

extern TFormInterface* FormInterface;
