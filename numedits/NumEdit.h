#pragma once
// The integer edit: a single-line edit whose text is a whole number. Only
// digits, the signs, Backspace and Enter may be typed; any other character
// is refused with the warning beep.

#include "platform/ui/StdCtrls.h"

class TIntEdit : public TEdit {
public:
    explicit TIntEdit(TComponent* AOwner);

    // The text read as a 32-bit integer (0 when it is not one).
    Int64 Value() const;
    void SetValue(Int64 v);

protected:
    void KeyPress(WideChar& Key) override;
};
