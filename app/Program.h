#pragma once
// The application as a whole: its title and its language.

#include "platform/core/SysUtils.h"

// "Компарирование TZ651КС".
extern const String ProgramTitle;

// Gives the application its title: the task bar and the boxes without a
// caption of their own show it. Every window shows exactly its own caption;
// nothing is appended to it.
void SetApplicationTitle();

// Qt's own texts (the file dialogs', the standard buttons') in Russian, as
// every other text of the program: Qt's translations are loaded from where
// Qt keeps them. False when they are not there (Qt's texts stay English).
bool InstallTranslations();
