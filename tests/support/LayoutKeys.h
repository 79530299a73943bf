#pragma once
// A letter key as the window system gives it in either keyboard layout: in
// the Latin layout its Latin letter, in the Russian layout its Cyrillic one,
// both with the X key code of the key (the Latin key's position).

#include "platform/ui/TestHooks.h"

struct TLayoutKey {
    Word Latin;        // the Latin key the letter lies on
    unsigned KeyCode;  // its X key code
    const char* Russian;
};

inline void PressInLayout(const TLayoutKey& Key, bool Russian, TShiftState Shift) {
    if (Russian)
        TestHooks::PressKey(0, Shift, QString::fromUtf8(Key.Russian), Key.KeyCode);
    else
        TestHooks::PressKey(Key.Latin, Shift, QString(QChar(Key.Latin).toLower()), Key.KeyCode);
}
