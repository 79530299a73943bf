#pragma once
// The help: the help file "Comparison.chm" is opened by handing its bare
// name to the desktop's opener, run in the program's folder; and a small
// window with a short text on linking the instruments, which nothing of the
// program shows.

#include "platform/ui/Forms.h"

#include <functional>

class TMemo;

class TFormHelp : public TForm {
public:
    explicit TFormHelp(TComponent* AOwner);
    // Clears the global instance, so that nothing reaches a freed window through it.
    ~TFormHelp() override;

    TMemo* Memo1 = nullptr;

    void FormCreate(TObject* Sender);
    void FormKeyPress(TObject* Sender, WideChar& Key);
};

extern TFormHelp* FormHelp;

// Starts Program with one argument in Folder without waiting for it; false
// when it could not be started. Tests put their own in place.
using TProgramLauncher = std::function<bool(const String& Program, const String& Argument, const String& Folder)>;
extern TProgramLauncher HelpLauncher;

extern const String HelpFileName;  // "Comparison.chm"
extern const String HelpOpener;    // "xdg-open"

// Hands the help file's bare name to the opener in the program's folder,
// without a word when there is no such file or the opener does not start.
// True when the opener started.
bool OpenHelpFile();
