#include "app/Program.h"

#include "platform/ui/Forms.h"

const String ProgramTitle = QStringLiteral("Компарирование TZ651КС");

void SetApplicationTitle() {
    // Only the application object carries it: the desktop's own name for
    // the application would be appended to every window's caption.
    Application->SetTitle(ProgramTitle);
}
