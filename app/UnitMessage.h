#pragma once
// The message window: a stay-on-top error window that shows a message
// without waiting, so that the sequence's timers and the exchange keep
// running while it is open. Created once at start and reused for every
// message: a message shown while it is open replaces the labels.

#include "platform/ui/Forms.h"

class TLabel;
class TButton;

class TFormMessage : public TForm {
public:
    explicit TFormMessage(TComponent* AOwner);
    // Clears the global instance, so that nothing reaches a freed window through it.
    ~TFormMessage() override;

    TLabel* Label1 = nullptr;
    TLabel* Label2 = nullptr;
    TButton* B_Exit = nullptr;

    // Sets the labels and shows the window without waiting.
    void ShowMessageText(const String& Line1, const String& Line2 = String());

    void B_ExitClick(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
};

extern TFormMessage* FormMessage;
