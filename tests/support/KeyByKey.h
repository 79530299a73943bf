#pragma once
// Typing as a person does, one key at a time with the program looking in
// between: a mark is typed with its own key (Shift with a digit or with the
// quote key, the full stop's and the comma's keys), everything else as
// TypeText types it. Tests compare it with TypeText, which types a whole
// text without a turn of the event loop, as a scanner does.

#include "platform/ui/TestHooks.h"

inline void TypeKeyByKey(const String& Text) {
    for (const QChar ch : Text) {
        Word vk = 0;
        TShiftState shift{ssShift};
        switch (ch.unicode()) {
            case u'!': vk = '1'; break;
            case u'@': vk = '2'; break;
            case u'#': vk = '3'; break;
            case u'$': vk = '4'; break;
            case u'%': vk = '5'; break;
            case u'^': vk = '6'; break;
            case u'&': vk = '7'; break;
            case u'*': vk = '8'; break;
            case u'(': vk = '9'; break;
            case u')': vk = '0'; break;
            case u'"': vk = VK_OEM_7; break;
            case u'\'': vk = VK_OEM_7; shift = TShiftState(); break;
            case u'.': vk = VK_OEM_PERIOD; shift = TShiftState(); break;
            case u',': vk = VK_OEM_COMMA; shift = TShiftState(); break;
            default: break;
        }
        if (vk != 0)
            TestHooks::PressKey(vk, shift, String(ch));
        else
            TestHooks::TypeText(String(ch));
        TestHooks::ProcessEvents();
    }
}
