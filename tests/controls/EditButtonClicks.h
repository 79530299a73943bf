#pragma once
// A person's click on the main button of a data-aware edit: in its middle,
// or on the upper or lower half of an up-down button.

#include "controls/DBCtrlsLx.h"
#include "platform/ui/TestHooks.h"

enum TButtonPartLx { bpWholeLx, bpUpperLx, bpLowerLx };

inline TControl* MainButtonOf(TCustomDBEditLx* Edit) { return Edit->EditButtonControls()[0].EditButtonControl; }

inline TPoint ButtonPoint(TControl* Button, TButtonPartLx Part) {
    const int x = Button->Width() / 2;
    switch (Part) {
    case bpUpperLx: return TPoint(x, Button->Height() / 4);
    case bpLowerLx: return TPoint(x, Button->Height() * 3 / 4);
    default: return TPoint(x, Button->Height() / 2);
    }
}

inline void ClickMainButton(TCustomDBEditLx* Edit, TButtonPartLx Part = bpWholeLx) {
    TControl* b = MainButtonOf(Edit);
    TestHooks::Click(b, ButtonPoint(b, Part));
}
