/*
 * Typing is filtered one character at a time and the text is judged only when the value is read,
 * so "1-2" can be typed but reads as 0.
 */
#include "app/edits/NumEdit.h"

#include "platform/core/SysUtils.h"
#include "platform/ui/Dialogs.h"

#include <limits>

TIntEdit::TIntEdit(TComponent* AOwner) : TEdit(AOwner) {
    SetText(QStringLiteral("0"));
    SetWidth(33);
}

Int64 TIntEdit::Value() const {
    const String t = Text();
    std::int64_t v = 0;
    if (TryStrToInt64(t, v)) return v;
    // Digits only, with a sign at most, and still no Int64: too large.
    const int start = t.startsWith(u'-') || t.startsWith(u'+') ? 1 : 0;
    // Without this test an empty text or a lone "-" would pass the digit loop and read as an Int64
    // limit.
    if (t.size() <= start) return 0;
    for (int i = start; i < t.size(); ++i)
        if (t.at(i) < u'0' || t.at(i) > u'9') return 0;
    return t.startsWith(u'-') ? std::numeric_limits<Int64>::min() : std::numeric_limits<Int64>::max();
}

void TIntEdit::SetValue(Int64 v) { SetText(IntToStr(v)); }

void TIntEdit::KeyPress(WideChar& Key) {
    TEdit::KeyPress(Key);
    const char16_t c = Key.unicode();
    // A key already cleared to 0 would otherwise fail the test below and beep.
    if (c == 0) return;
    const bool passes = c == 8 || c == 13 || c == u'+' || c == u'-' || (c >= u'0' && c <= u'9');
    if (!passes) {
        Key = QChar(0);
        MessageBeep(MB_ICONEXCLAMATION);
    }
}
