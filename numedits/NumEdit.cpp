#include "numedits/NumEdit.h"

#include "platform/ui/Dialogs.h"

TIntEdit::TIntEdit(TComponent* AOwner) : TEdit(AOwner) {
    SetText(QStringLiteral("0"));
    SetWidth(33);
}

Int64 TIntEdit::Value() const {
    // The fields that use it (counts, intervals, pauses) are 32-bit ones;
    // a text beyond that range reads as 0 like any other non-number.
    int v = 0;
    return TryStrToInt(Text(), v) ? Int64(v) : 0;
}

void TIntEdit::SetValue(Int64 v) { SetText(IntToStr(v)); }

void TIntEdit::KeyPress(WideChar& Key) {
    TEdit::KeyPress(Key);
    const char16_t c = Key.unicode();
    if (c == 0) return;
    // Ctrl+A (character 1) is the edit's select-all command, not a
    // character of the number: it passes without a beep.
    const bool passes = c == 1 || c == 8 || c == 13 || c == u'+' || c == u'-' || (c >= u'0' && c <= u'9');
    if (!passes) {
        Key = QChar(0);
        MessageBeep(MB_ICONEXCLAMATION);
    }
}
