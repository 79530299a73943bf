/*
 * Holds a text edit to a mask and supplies the engine that turns a mask string into a list of
 * places. Two forms of a value run through it: the edit text, one character per place with
 * literals and blank characters, and Text, where an empty place is a space and literals may be
 * left out. DefaultHandler routes keys, characters and clipboard messages to methods that
 * overwrite places instead of inserting, so the edit text keeps the mask's length. Their changes
 * go through MaskEdit, which keeps FText, the modified flag and the change notice in step with the
 * widget.
 */
#include "platform/ui/Mask.h"

#include "platform/ui/Clipbrd.h"

#include <QLineEdit>

const char* const SMaskEditErr = "Invalid input value. Use escape key to abandon changes";

// ---------------------------------------------------------------- engine

bool TMaskPosition::Required() const {
    // A literal has a null Kind, which becomes 0 here and matches none of these, so literals are
    // never required.
    const char k = Kind.toLatin1();
    return k == '0' || k == 'L' || k == 'A' || k == 'C';
}

// The digit and letter tests are Qt's Unicode ones, so they are not limited to ASCII. A literal
// falls to the default and accepts nothing.
bool TMaskPosition::Accepts(QChar c) const {
    switch (Kind.toLatin1()) {
        case '0': case '9': return c.isDigit();
        case '#': return c.isDigit() || c == QChar('+') || c == QChar('-');
        case 'L': case 'l': return c.isLetter();
        case 'A': case 'a': return c.isLetterOrNumber();
        case 'C': case 'c': return !c.isNull() && c.unicode() >= 32;
        default: return false;
    }
}

// Reads the fields from the right, so earlier separators remain in the mask as literals: "9;9;0;_"
// gives the mask "9;9", literals left out of Text, and the blank '_'.
TEditMaskInfo ParseEditMask(const String& Mask) {
    TEditMaskInfo info;
    // The fields are split at the last two unescaped ';'.
    std::vector<int> seps;
    for (int i = 0; i < Mask.size(); ++i) {
        // Steps over the escaped character, so "\;" does not count as a separator.
        if (Mask[i] == QChar('\\')) ++i;
        else if (Mask[i] == QChar(';')) seps.push_back(i);
    }
    String mask = Mask;
    if (seps.size() >= 2) {
        const int a = seps[seps.size() - 2], b = seps.back();
        const String save = Mask.mid(a + 1, b - a - 1);
        const String blank = Mask.mid(b + 1);
        // Anything but exactly "0" keeps the literals, an empty field included. An empty blank
        // field leaves the default blank character.
        info.SaveLiterals = save != QStringLiteral("0");
        if (!blank.isEmpty()) info.Blank = blank[0];
        mask = Mask.left(a);
    } else if (seps.size() == 1) {
        info.SaveLiterals = Mask.mid(seps[0] + 1) != QStringLiteral("0");
        mask = Mask.left(seps[0]);
    }
    int caseMode = 0;
    const TFormatSettings& fs = FormatSettings();
    // Directives such as '!' and '<' use continue and add no place, so indexes into Positions
    // match those of the edit text, not those of the mask string.
    for (int i = 0; i < mask.size(); ++i) {
        const QChar c = mask[i];
        TMaskPosition p;
        switch (c.toLatin1()) {
            case '!': info.LeadingBlanks = true; continue;
            case '>':
                if (i + 1 < mask.size() && mask[i + 1] == QChar('<')) {
                    caseMode = 0;
                    ++i;
                } else {
                    caseMode = 1;
                }
                continue;
            case '<': caseMode = 2; continue;
            case '\\':
                // The taken character goes into Literal and Kind stays null, so "\0" shows a fixed
                // 0 instead of asking for a digit. A backslash at the very end adds no place.
                if (i + 1 < mask.size()) p.Literal = mask[++i];
                else continue;
                break;
            // The separators are read while parsing. A later change of the format settings does
            // not reach a mask that is already parsed.
            case ':': p.Literal = fs.TimeSeparator; break;
            case '/': p.Literal = fs.DateSeparator; break;
            case '_': p.Literal = QChar(' '); break;
            case '0': case '9': case '#': case 'L': case 'l': case 'A': case 'a': case 'C': case 'c':
                p.Kind = c;
                p.Case = caseMode;
                break;
            default: p.Literal = c; break;
        }
        info.Positions.push_back(p);
    }
    return info;
}

String TEditMaskInfo::BlankText() const {
    String s;
    for (const TMaskPosition& p : Positions) s += p.IsLiteral() ? p.Literal : Blank;
    return s;
}

namespace {
QChar Cased(const TMaskPosition& p, QChar c) {
    return p.Case == 1 ? c.toUpper() : p.Case == 2 ? c.toLower() : c;
}
}  // namespace

// Starts from the blank text and fills in what fits, so the result has the mask's length whatever
// the length of Value.
String TEditMaskInfo::TextToEditText(const String& Value) const {
    String out = BlankText();
    auto put = [&](int i, QChar c) {
        const TMaskPosition& p = Positions[i];
        // A space, the blank character or a refused character leaves its place blank but still
        // uses it up: "1x3" in "999;0;_" becomes "1_3".
        if (c != QChar(' ') && c != Blank && p.Accepts(c)) out[i] = Cased(p, c);
    };
    if (SaveLiterals) {
        // With literals saved, Value lines up with the mask index by index, and its characters at
        // literal places are ignored.
        for (int i = 0; i < Length() && i < Value.size(); ++i)
            if (!Positions[i].IsLiteral()) put(i, Value[i]);
        return out;
    }
    std::vector<int> places;
    for (int i = 0; i < Length(); ++i)
        if (!Positions[i].IsLiteral()) places.push_back(i);
    const int n = std::min(int(places.size()), int(Value.size()));
    // A short value sits at the end of the places with '!', else at the start.
    const int first = LeadingBlanks ? int(places.size()) - n : 0;
    // With '!' a value that is too long loses its front, otherwise its end. For the three places
    // of "!999;0;_", "12" has n = 2 and first = 1, giving "_12"; "1234" has from = 1, giving
    // "234".
    const int from = LeadingBlanks ? int(Value.size()) - n : 0;
    for (int k = 0; k < n; ++k) put(places[first + k], Value[from + k]);
    return out;
}

// Empty places become spaces and are not dropped, so later characters keep their positions and
// TextToEditText can put them back. With "999-99;0;_", "12_-45" becomes "12 45". A short EditText
// is read as if padded with blanks.
String TEditMaskInfo::EditTextToText(const String& EditText) const {
    String out;
    for (int i = 0; i < Length(); ++i) {
        const TMaskPosition& p = Positions[i];
        const QChar c = i < EditText.size() ? EditText[i] : Blank;
        if (p.IsLiteral()) {
            if (SaveLiterals) out += p.Literal;
        } else {
            out += c == Blank ? QChar(' ') : c;
        }
    }
    return out;
}

// A space counts as missing as well as the blank character, even in a 'C' place, which accepts a
// typed space.
int TEditMaskInfo::FirstMissing(const String& EditText) const {
    for (int i = 0; i < Length(); ++i) {
        const TMaskPosition& p = Positions[i];
        if (p.IsLiteral() || !p.Required()) continue;
        const QChar c = i < EditText.size() ? EditText[i] : Blank;
        if (c == Blank || c == QChar(' ')) return i;
    }
    return -1;
}

// The round trip normalizes the value: characters the mask refuses come out as spaces and missing
// places are padded.
String FormatMaskText(const String& EditMask, const String& Value) {
    const TEditMaskInfo m = ParseEditMask(EditMask);
    return m.EditTextToText(m.TextToEditText(Value));
}

// ---------------------------------------------------------------- control

TCustomMaskEdit::TCustomMaskEdit(TComponent* AOwner) : TCustomEdit(AOwner) {}

void TCustomMaskEdit::SetEditMask(const String& v) {
    if (v == FEditMask) return;
    // Must be read before FMask changes, since GetText uses the current mask to turn the edit text
    // into Text.
    const String old = GetText();
    FEditMask = v;
    FMask = ParseEditMask(v);
    FMaxLength = IsMasked() ? FMask.Length() : 0;
    // The value stays and takes the new mask's form.
    const String edit = IsMasked() ? FMask.TextToEditText(old) : old;
    FText = edit;
    if (QLineEdit* e = LineEdit()) {
        e->setText(edit);
        e->setCursorPosition(0);
    }
}

String TCustomMaskEdit::EditText() const {
    // The widget's text is the current one while a widget exists; FText stands in for it
    // otherwise.
    if (QLineEdit* e = LineEdit()) return e->text();
    return FText;
}

void TCustomMaskEdit::SetEditText(const String& v) {
    String copy = v;
    if (IsMasked()) {
        // An edit text of another length is brought to the mask's.
        copy = copy.left(FMask.Length());
        // Pads the end and then forces the literals back: for "99-99", "12x3" becomes "12x3_" and
        // then "12-3_".
        const String blank = FMask.BlankText();
        for (int i = int(copy.size()); i < FMask.Length(); ++i) copy += blank[i];
        for (int i = 0; i < FMask.Length(); ++i)
            if (FMask.Positions[i].IsLiteral()) copy[i] = blank[i];
    }
    if (copy == EditText()) return;
    // Without a mask the edit text is the text itself.
    TCustomEdit::SetText(IsMasked() ? FMask.EditTextToText(copy) : copy);
}

String TCustomMaskEdit::GetText() const {
    if (!IsMasked()) return TCustomEdit::GetText();
    return FMask.EditTextToText(EditText());
}

// The message carries a value in Text's form, while the widget must show the edit text. A second
// message with the converted string goes to the base, so the caller's string is left alone; a null
// pointer counts as an empty value.
void TCustomMaskEdit::WMSetText(TMessage& Message) {
    if (!IsMasked()) {
        TCustomEdit::WMSetText(Message);
        return;
    }
    auto* s = reinterpret_cast<const String*>(Message.LParam);
    String edit = FMask.TextToEditText(s ? *s : String());
    TMessage m(Message.Msg, Message.WParam, reinterpret_cast<LPARAM>(&edit));
    TCustomEdit::WMSetText(m);
    Message.Result = m.Result;
}

void TCustomMaskEdit::CMEnter(TMessage& Message) {
    // Back after a failed check, the edit keeps what was there on entry.
    if (!FReEnter) FOldValue = EditText();
    FReEnter = false;
    TCustomEdit::CMEnter(Message);
}

void TCustomMaskEdit::CMWantSpecialKey(TWMKey& Message) {
    // Esc abandons the changes here before the dialog sees it.
    if (Message.CharCode() == VK_ESCAPE && IsMasked() && Modified()) {
        Message.Result = 1;
        return;
    }
    TCustomEdit::CMWantSpecialKey(Message);
}

void TCustomMaskEdit::KeyDown(Word& Key, TShiftState Shift) {
    // The base runs first and gets Key by reference; if it clears Key, the Reset below is skipped.
    TCustomEdit::KeyDown(Key, Shift);
    if (Key == VK_ESCAPE && IsMasked() && Modified()) {
        Reset();
        Key = 0;
    }
}

void TCustomMaskEdit::Reset() {
    if (!Modified()) return;
    if (QLineEdit* e = LineEdit()) {
        e->setText(FOldValue);
        FText = FOldValue;
        NotifyChange();
    }
    SetModified(false);
}

// Does not return normally, so ValidateEdit moves focus and caret before calling it.
void TCustomMaskEdit::ValidateError() {
    MessageBeep(0);
    throw EDBEditError(QString::fromUtf8(SMaskEditErr));
}

void TCustomMaskEdit::ValidateEdit() {
    // An edit that was not changed passes even if its required places are blank.
    if (!IsMasked() || !Modified()) return;
    const int missing = FMask.FirstMissing(EditText());
    if (missing < 0) return;
    if (CanFocus() && !Focused()) {
        // FReEnter is up only around SetFocus, so a CMEnter raised by it keeps the older FOldValue
        // and Esc can still undo back to before the failed input. It is lowered again here in case
        // no CMEnter came.
        FReEnter = true;
        SetFocus();
        FReEnter = false;
    }
    SetCursor(missing);
    ValidateError();
}

void TCustomMaskEdit::SetCursor(int Pos) {
    QLineEdit* e = LineEdit();
    if (!e) return;
    // The length itself is a valid caret position, behind the last place; trailing literals also
    // lead there.
    Pos = std::clamp(Pos, 0, FMask.Length());
    while (Pos < FMask.Length() && FMask.Positions[Pos].IsLiteral()) ++Pos;
    e->setCursorPosition(Pos);
}

template <typename F>
void TCustomMaskEdit::MaskEdit(F&& f) {
    QLineEdit* e = LineEdit();
    if (!e) return;
    const String before = e->text();
    f(e);
    if (e->text() != before) {
        FText = e->text();
        SetModified(true);
        NotifyChange();
    }
}

// Returns true if there was a selection, even when its places were blank already. It does not
// check for read-only or EditCanModify; the callers do that first.
bool TCustomMaskEdit::ClearSelectedPlaces() {
    QLineEdit* e = LineEdit();
    if (!e || !e->hasSelectedText()) return false;
    // Taken before the edit, because setText drops the selection.
    const int s = e->selectionStart(), n = int(e->selectedText().size());
    MaskEdit([&](QLineEdit* l) {
        String t = l->text();
        const String blank = FMask.BlankText();
        // Copying from the blank text empties the places and leaves literals as they are:
        // selecting "2-3" in "12-34" gives "1_-_4".
        for (int i = s; i < s + n && i < t.size(); ++i) t[i] = blank[i];
        l->setText(t);
        l->setCursorPosition(s);
    });
    return true;
}

void TCustomMaskEdit::MaskType(const String& Chars) {
    QLineEdit* e = LineEdit();
    if (!e || Chars.isEmpty()) return;
    if ((FStyle & ES_READONLY) || !EditCanModify()) {
        MessageBeep(0);
        return;
    }
    ClearSelectedPlaces();
    // The caret is read again for each character, since SetCursor moves it on. A refused character
    // beeps and ends the run; those placed before it stay.
    for (QChar ch : Chars) {
        int p = e->cursorPosition();
        while (p < FMask.Length() && FMask.Positions[p].IsLiteral()) {
            // Typing a literal steps over it.
            if (FMask.Positions[p].Literal == ch) break;
            ++p;
        }
        if (p >= FMask.Length()) {
            MessageBeep(0);
            return;
        }
        const TMaskPosition& pos = FMask.Positions[p];
        if (pos.IsLiteral()) {
            SetCursor(p + 1);
            continue;
        }
        if (!pos.Accepts(ch)) {
            MessageBeep(0);
            return;
        }
        const QChar c = pos.Case == 1 ? ch.toUpper() : pos.Case == 2 ? ch.toLower() : ch;
        MaskEdit([&](QLineEdit* l) {
            String t = l->text();
            t[p] = c;
            l->setText(t);
        });
        // Needed after each change, since setText leaves the caret at the end of the text.
        SetCursor(p + 1);
    }
}

// Returns true when the key is dealt with, also when a read-only edit ignores Delete. On false,
// DefaultHandler passes the key to the base.
bool TCustomMaskEdit::MaskKeyDown(Word Key, TShiftState Shift) {
    QLineEdit* e = LineEdit();
    if (!e) return false;
    const bool mark = Shift.Contains(ssShift);
    switch (Key) {
        case VK_LEFT: case VK_UP: {
            e->cursorBackward(mark, 1);
            if (!mark) {
                // Moving left has its own loop because SetCursor skips literals to the right and
                // would undo the step.
                int p = e->cursorPosition();
                while (p > 0 && FMask.Positions[p].IsLiteral()) --p;
                e->setCursorPosition(p);
            }
            return true;
        }
        case VK_RIGHT: case VK_DOWN:
            e->cursorForward(mark, 1);
            if (!mark) SetCursor(e->cursorPosition());
            return true;
        case VK_HOME:
            e->home(mark);
            if (!mark) SetCursor(0);
            return true;
        case VK_END: e->end(mark); return true;
        case VK_DELETE:
            if (mark) {
                Perform(WM_CUT);
                return true;
            }
            if ((FStyle & ES_READONLY) || !EditCanModify()) return true;
            if (!ClearSelectedPlaces()) {
                // The places after the caret up to the next literal move one
                // to the left; the last of them becomes blank.
                const int p = e->cursorPosition();
                if (p < FMask.Length() && !FMask.Positions[p].IsLiteral())
                    MaskEdit([&](QLineEdit* l) {
                        String t = l->text();
                        int i = p;
                        // Stops before the next literal, so the groups behind it do not move:
                        // Delete at the start of "123-45" gives "23_-45".
                        for (; i + 1 < FMask.Length() && !FMask.Positions[i + 1].IsLiteral(); ++i) t[i] = t[i + 1];
                        t[i] = FMask.Blank;
                        l->setText(t);
                        l->setCursorPosition(p);
                    });
            }
            return true;
        default: return false;
    }
}

void TCustomMaskEdit::MaskChar(WideChar Ch) {
    QLineEdit* e = LineEdit();
    if (!e) return;
    const ushort c = Ch.unicode();
    if (ClipboardChar(c)) return;
    switch (c) {
        case 8: {
            if ((FStyle & ES_READONLY) || !EditCanModify()) return;
            if (ClearSelectedPlaces()) return;
            // Backspace blanks the nearest place to the left and shifts nothing: in "12-34" with
            // the caret at 3, p passes the literal at 2 and stops at 1, giving "1_-34".
            int p = e->cursorPosition() - 1;
            while (p >= 0 && FMask.Positions[p].IsLiteral()) --p;
            if (p < 0) return;
            MaskEdit([&](QLineEdit* l) {
                String t = l->text();
                t[p] = FMask.Blank;
                l->setText(t);
            });
            // The caret moves even if the place was blank, so repeated Backspace walks on to the
            // left.
            e->setCursorPosition(p);
            return;
        }
        default: break;
    }
    if (c < 32 || c == 127) return;
    MaskType(String(Ch));
}

void TCustomMaskEdit::DefaultHandler(TMessage& Message) {
    QLineEdit* e = LineEdit();
    if (!IsMasked() || !e) {
        TCustomEdit::DefaultHandler(Message);
        return;
    }
    switch (Message.Msg) {
        case WM_KEYDOWN:
            FNativeEvent = nullptr;
            if (!MaskKeyDown(Message.WParamLo(), KeyboardShiftState())) TCustomEdit::DefaultHandler(Message);
            return;
        case WM_CHAR: MaskChar(WideChar(Message.WParamLo())); return;
        case WM_PASTE: {
            String t = Clipboard()->AsText();
            // Only the first line is pasted: "12\r\n34" is cut at the line feed and then loses its
            // carriage return, leaving "12".
            const int nl = int(t.indexOf(QChar('\n')));
            if (nl >= 0) t = t.left(nl);
            t.remove(QChar('\r'));
            MaskType(t);
            return;
        }
        case WM_CUT:
            if (!e->hasSelectedText()) return;
            // Copying comes first because clearing removes the selection. A read-only edit still
            // copies; only the clearing is held back.
            Perform(WM_COPY);
            if (!(FStyle & ES_READONLY) && EditCanModify()) ClearSelectedPlaces();
            return;
        case WM_CLEAR:
            if (!(FStyle & ES_READONLY) && EditCanModify()) ClearSelectedPlaces();
            return;
        case EM_REPLACESEL:
            if (auto* t = reinterpret_cast<const String*>(Message.LParam)) MaskType(*t);
            return;
        default: TCustomEdit::DefaultHandler(Message); return;
    }
}
