#pragma once
// The integer edit: a single-line edit whose text is a whole number. Only
// digits, the signs, Backspace and Enter may be typed; any other character
// is refused with the warning beep.

#include "platform/ui/StdCtrls.h"

class TIntEdit : public TEdit {
public:
    explicit TIntEdit(TComponent* AOwner);

    // The text read as a whole number (0 when it is not one). A number
    // beyond what Int64 holds reads as the nearest Int64, so that a field
    // can stop a too large number at its maximum instead of taking it for
    // nothing.
    Int64 Value() const;
    void SetValue(Int64 v);

protected:
    void KeyPress(WideChar& Key) override;
};
