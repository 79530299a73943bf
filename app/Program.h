#pragma once
// The application as a whole: its title.

#include "platform/core/SysUtils.h"

// "Компарирование TZ651КС".
extern const String ProgramTitle;

// Gives the application its title: the task bar and the boxes without a
// caption of their own show it. Every window shows exactly its own caption;
// nothing is appended to it.
void SetApplicationTitle();
