// Key translation between Qt and the virtual-key codes, short cuts and the
// keyboard state.

#include "platform/ui/QtHost.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStringList>
#include <QTextEdit>

namespace {

// X11 key codes (evdev + 8) of the US layout's letter and punctuation keys:
// with a Cyrillic layout Qt reports the Cyrillic key, and the position on
// the keyboard tells which virtual key it is.
Word VkFromScanCode(quint32 sc) {
    // Each row string is indexed by the code minus the row's first code, so the letters must stay
    // in their order on the keyboard: code 40 gives row2[2], 'D'.
    static const char row1[] = "QWERTYUIOP";  // 24..33
    static const char row2[] = "ASDFGHJKL";   // 38..46
    static const char row3[] = "ZXCVBNM";     // 52..58
    if (sc >= 24 && sc <= 33) return Word(row1[sc - 24]);
    if (sc >= 38 && sc <= 46) return Word(row2[sc - 38]);
    if (sc >= 52 && sc <= 58) return Word(row3[sc - 52]);
    // Only 1 to 9 follow from the addition. The 0 key comes after the 9, and '1' + 9 would be ':',
    // so code 19 has its own case below.
    if (sc >= 10 && sc <= 18) return Word('1' + (sc - 10));
    switch (sc) {
        case 19: return '0';
        case 20: return VK_OEM_MINUS;
        case 21: return VK_OEM_PLUS;
        case 34: return VK_OEM_4;
        case 35: return VK_OEM_6;
        case 47: return VK_OEM_1;
        case 48: return VK_OEM_7;
        case 49: return VK_OEM_3;
        case 51: return VK_OEM_5;
        case 59: return VK_OEM_COMMA;
        case 60: return VK_OEM_PERIOD;
        case 61: return VK_OEM_2;
        default: return 0;
    }
}

// The Russian ЙЦУКЕН layout: the Cyrillic letter → the key's virtual code.
Word VkFromCyrillic(QChar c) {
    // Built once, at the first call. The letters and the codes are paired by index, so both lists
    // must keep the same length and order (33 each): 'ф' at index 12 meets 'A'.
    static const QHash<QChar, Word> map = [] {
        QHash<QChar, Word> m;
        const QString cyr = QStringLiteral("йцукенгшщзхъфывапролджэячсмитьбюё");
        const Word vks[] = {'Q', 'W', 'E', 'R', 'T', 'Y', 'U', 'I', 'O', 'P', VK_OEM_4, VK_OEM_6,
                            'A', 'S', 'D', 'F', 'G', 'H', 'J', 'K', 'L', VK_OEM_1, VK_OEM_7,
                            'Z', 'X', 'C', 'V', 'B', 'N', 'M', VK_OEM_COMMA, VK_OEM_PERIOD, VK_OEM_3};
        for (int i = 0; i < cyr.size(); ++i) {
            m.insert(cyr[i], vks[i]);
            // Both cases are stored, so callers need not fold the letter first.
            m.insert(cyr[i].toUpper(), vks[i]);
        }
        return m;
    }();
    // 0 stands for no key, and the callers test for it before going on to their next attempt.
    return map.value(c, 0);
}

struct KeyPair { int qt; Word vk; };
// Read in both directions, and the first match wins, so the order matters where several Qt keys
// share a code: VK_TAB goes back to Key_Tab and not to Key_Backtab, VK_RETURN to Key_Return. The
// shifted digit signs at the end serve only the way from Qt, since the way back answers digits
// before it looks here.
const KeyPair kKeys[] = {
    {Qt::Key_Backspace, VK_BACK}, {Qt::Key_Tab, VK_TAB}, {Qt::Key_Backtab, VK_TAB}, {Qt::Key_Clear, VK_CLEAR},
    {Qt::Key_Return, VK_RETURN}, {Qt::Key_Enter, VK_RETURN}, {Qt::Key_Shift, VK_SHIFT},
    {Qt::Key_Control, VK_CONTROL}, {Qt::Key_Alt, VK_MENU}, {Qt::Key_Pause, VK_PAUSE},
    {Qt::Key_CapsLock, VK_CAPITAL}, {Qt::Key_Escape, VK_ESCAPE}, {Qt::Key_Space, VK_SPACE},
    {Qt::Key_PageUp, VK_PRIOR}, {Qt::Key_PageDown, VK_NEXT}, {Qt::Key_End, VK_END}, {Qt::Key_Home, VK_HOME},
    {Qt::Key_Left, VK_LEFT}, {Qt::Key_Up, VK_UP}, {Qt::Key_Right, VK_RIGHT}, {Qt::Key_Down, VK_DOWN},
    {Qt::Key_Select, VK_SELECT}, {Qt::Key_Print, VK_SNAPSHOT}, {Qt::Key_Execute, VK_EXECUTE},
    {Qt::Key_Insert, VK_INSERT}, {Qt::Key_Delete, VK_DELETE}, {Qt::Key_Help, VK_HELP},
    {Qt::Key_Meta, VK_LWIN}, {Qt::Key_Menu, VK_APPS}, {Qt::Key_NumLock, VK_NUMLOCK},
    {Qt::Key_ScrollLock, VK_SCROLL}, {Qt::Key_Semicolon, VK_OEM_1}, {Qt::Key_Colon, VK_OEM_1},
    {Qt::Key_Equal, VK_OEM_PLUS}, {Qt::Key_Plus, VK_OEM_PLUS}, {Qt::Key_Comma, VK_OEM_COMMA},
    {Qt::Key_Less, VK_OEM_COMMA}, {Qt::Key_Minus, VK_OEM_MINUS}, {Qt::Key_Underscore, VK_OEM_MINUS},
    {Qt::Key_Period, VK_OEM_PERIOD}, {Qt::Key_Greater, VK_OEM_PERIOD}, {Qt::Key_Slash, VK_OEM_2},
    {Qt::Key_Question, VK_OEM_2}, {Qt::Key_QuoteLeft, VK_OEM_3}, {Qt::Key_AsciiTilde, VK_OEM_3},
    {Qt::Key_BracketLeft, VK_OEM_4}, {Qt::Key_BraceLeft, VK_OEM_4}, {Qt::Key_Backslash, VK_OEM_5},
    {Qt::Key_Bar, VK_OEM_5}, {Qt::Key_BracketRight, VK_OEM_6}, {Qt::Key_BraceRight, VK_OEM_6},
    {Qt::Key_Apostrophe, VK_OEM_7}, {Qt::Key_QuoteDbl, VK_OEM_7},
    {Qt::Key_Exclam, '1'}, {Qt::Key_At, '2'}, {Qt::Key_NumberSign, '3'}, {Qt::Key_Dollar, '4'},
    {Qt::Key_Percent, '5'}, {Qt::Key_AsciiCircum, '6'}, {Qt::Key_Ampersand, '7'}, {Qt::Key_Asterisk, '8'},
    {Qt::Key_ParenLeft, '9'}, {Qt::Key_ParenRight, '0'},
};

}  // namespace

// Tries the surest source first: the keypad, the plain ranges, the table, then the position on the
// keyboard, and last the Cyrillic letter. The table stands before the position, so a sign the
// layout reports itself wins over what the US layout has in that place. The answer is 0 when
// nothing matches.
Word VirtualKeyFromQt(int qtKey, quint32 nativeScanCode, Qt::KeyboardModifiers mods, const QString& text) {
    const bool keypad = mods.testFlag(Qt::KeypadModifier);
    // Qt gives a keypad digit the same key as the digit row and tells them apart only by this
    // modifier, so it has to be tested first: Key_5 becomes VK_NUMPAD5 here, but '5' further down.
    // Keypad keys not listed, such as Enter, go on to the common table.
    if (keypad) {
        if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) return Word(VK_NUMPAD0 + (qtKey - Qt::Key_0));
        switch (qtKey) {
            case Qt::Key_Asterisk: return VK_MULTIPLY;
            case Qt::Key_Plus: return VK_ADD;
            case Qt::Key_Minus: return VK_SUBTRACT;
            case Qt::Key_Slash: return VK_DIVIDE;
            case Qt::Key_Period: case Qt::Key_Comma: return VK_DECIMAL;
            default: break;
        }
    }
    // For letters and digits the Qt key, the virtual key and the ASCII code are the same number,
    // so a cast is enough.
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) return Word(qtKey);
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) return Word(qtKey);
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24) return Word(VK_F1 + (qtKey - Qt::Key_F1));
    for (const auto& k : kKeys)
        if (k.qt == qtKey) return k.vk;
    // A key of another layout: its position on the keyboard, else the
    // Russian layout's letter.
    if (Word vk = VkFromScanCode(nativeScanCode)) return vk;
    // A QChar holds 16 bits. Qt's special keys lie far above that and would be cut down to some
    // unrelated character.
    if (qtKey > 0 && qtKey < 0x10000) {
        if (Word vk = VkFromCyrillic(QChar(qtKey))) return vk;
    }
    if (!text.isEmpty())
        if (Word vk = VkFromCyrillic(text[0])) return vk;
    return 0;
}

// The keypad is lost on the way back: '5' and VK_NUMPAD5 both give Key_5, so a caller who needs
// the difference has to add the keypad modifier itself. A code without a Qt key gives 0.
int QtKeyFromVirtualKey(Word vk) {
    if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9')) return vk;
    if (vk >= VK_F1 && vk <= VK_F1 + 23) return Qt::Key_F1 + (vk - VK_F1);
    if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9) return Qt::Key_0 + (vk - VK_NUMPAD0);
    switch (vk) {
        case VK_MULTIPLY: return Qt::Key_Asterisk;
        case VK_ADD: return Qt::Key_Plus;
        case VK_SUBTRACT: return Qt::Key_Minus;
        case VK_DIVIDE: return Qt::Key_Slash;
        case VK_DECIMAL: return Qt::Key_Period;
        default: break;
    }
    for (const auto& k : kKeys)
        if (k.vk == vk) return k.qt;
    return 0;
}

// Only these three modifiers and three buttons are carried over; the keypad and Meta flags and any
// further mouse buttons are dropped.
TShiftState ShiftFromQt(Qt::KeyboardModifiers mods, Qt::MouseButtons buttons) {
    TShiftState s;
    if (mods & Qt::ShiftModifier) s.Include(ssShift);
    if (mods & Qt::ControlModifier) s.Include(ssCtrl);
    if (mods & Qt::AltModifier) s.Include(ssAlt);
    if (buttons & Qt::LeftButton) s.Include(ssLeft);
    if (buttons & Qt::RightButton) s.Include(ssRight);
    if (buttons & Qt::MiddleButton) s.Include(ssMiddle);
    return s;
}

// Gives the characters a key press sends, possibly none. Enter, Tab, Escape and Backspace are
// settled by the key alone, whatever text Qt delivers: Enter gives 13 and Ctrl+Enter 10.
QString CharsOfKeyPress(Word vk, TShiftState shift, const QString& text) {
    const bool ctrl = shift.Contains(ssCtrl), alt = shift.Contains(ssAlt);
    switch (vk) {
        case VK_RETURN: return QString(QChar(ctrl ? 10 : 13));
        case VK_TAB: return ctrl || alt ? QString() : QString(QChar(9));
        case VK_ESCAPE: return QString(QChar(27));
        case VK_BACK: return QString(QChar(ctrl ? 127 : 8));
        default: break;
    }
    // Ctrl with a letter gives the control codes 1 to 26: Ctrl+C is 'C' - 'A' + 1 = 3. Ctrl
    // together with Alt is left out, so a character that such a combination types still passes
    // through the text below.
    if (ctrl && !alt) {
        if (vk >= 'A' && vk <= 'Z') return QString(QChar(vk - 'A' + 1));
        switch (vk) {
            case VK_OEM_4: return QString(QChar(27));
            case VK_OEM_5: return QString(QChar(28));
            case VK_OEM_6: return QString(QChar(29));
            default: return QString();
        }
    }
    QString out;
    // Control codes in Qt's text are dropped, as the ones wanted have been answered above.
    for (QChar c : text)
        if (c.unicode() >= 32 && c.unicode() != 127) out += c;
    // Alt with a letter or digit is a character for the window (its
    // accelerators and menus) also where the window system gives it no text.
    if (out.isEmpty() && alt && !ctrl && ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9')))
        out = QChar(ushort(vk)).toLower();
    return out;
}

// ----------------------------------------------------------------- accelerators

QChar AccelCharOf(const String& Caption) {
    // The loop stops one short of the end, so a lone ampersand at the very end marks nothing and
    // the look at i + 1 stays inside the text. In "A && &B" the pair is skipped and the answer is
    // 'B'. The first marked letter wins, and a caption without one gives a null character.
    for (int i = 0; i + 1 < Caption.size(); ++i) {
        if (Caption[i] != QLatin1Char('&')) continue;
        if (Caption[i + 1] == QLatin1Char('&')) {
            // Steps over the second ampersand too, or it would be taken for the start of a new
            // mark.
            ++i;
            continue;
        }
        return Caption[i + 1];
    }
    return QChar();
}

namespace {
// The key a letter or digit lies on, in the Latin or the Russian layout.
Word VkOfChar(QChar c) {
    // The upper-case form serves the Latin test only; the Cyrillic map knows both cases.
    const QChar up = c.toUpper();
    if ((up >= u'A' && up <= u'Z') || (up >= u'0' && up <= u'9')) return Word(up.unicode());
    return VkFromCyrillic(c);
}
}  // namespace

// Matches by character first, then by key, so a letter works in either layout. With the caption
// "&Файл" and a typed 'a', the characters differ, but key code 38 gives 'A' and 'Ф' lies on 'A' as
// well.
bool IsAccel(const TMessage& Message, const String& Caption) {
    const QChar accel = AccelCharOf(Caption);
    if (accel.isNull()) return false;
    const QChar typed(ushort(Message.WParam & 0xFFFF));
    if (accel.toUpper() == typed.toUpper()) return true;
    // The key pressed: where it lies on the keyboard (its X key code), else
    // the key of the character typed.
    Word key = VkFromScanCode(quint32((std::uintptr_t(Message.LParam) >> 16) & 0xFF));
    // A key code of 0, or one outside the table, leaves only the typed character to go by.
    if (key == 0) key = VkOfChar(typed);
    // Without the test for 0, two characters that lie on no known key would count as the same key.
    return key != 0 && key == VkOfChar(accel);
}

namespace {
// Alt with a letter in the windows Qt builds itself (a search text, a file
// name, a page's margins), which our controls' key handling does not reach:
// an underlined letter acts whichever of the two layouts types it (Qt's own
// short cuts answer only the letter the layout types), and no text box
// types the letter.
class TAltLettersOfQtWindows : public QObject {
public:
    // The application becomes the parent and so deletes the filter.
    explicit TAltLettersOfQtWindows(QObject* App) : QObject(App) {}
    // Returning true ends the delivery of the event, false lets it go on as usual. Only a press
    // with Alt, without Ctrl and with some text is handled: it either acts on an underlined letter
    // or reaches a text box stripped of its text.
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() != QEvent::KeyPress) return false;
        auto* k = static_cast<QKeyEvent*>(e);
        const Qt::KeyboardModifiers mods = k->modifiers();
        // The test for empty text does two jobs: ActOnUnderlinedLetter reads the first character
        // unasked, and the stripped event sent below comes through this filter again and must
        // pass.
        if (!(mods & Qt::AltModifier) || (mods & Qt::ControlModifier) || k->text().isEmpty()) return false;
        auto* w = qobject_cast<QWidget*>(o);
        if (!w) return false;
        // Our own controls already take Alt with a letter as the window's.
        for (QWidget* p = w; p; p = p->isWindow() ? nullptr : p->parentWidget())
            if (dynamic_cast<TControlHost*>(p)) return false;
        if (ActOnUnderlinedLetter(w->window(), *k)) return true;
        if (!TypesText(w)) return false;
        // The box still gets the key, so its own key handling can answer it, but there is no text
        // left to insert.
        QKeyEvent bare = KeyWithText(*k, QString());
        QCoreApplication::sendEvent(o, &bare);
        // The box never sees the original event, so its verdict on the copy is carried over.
        e->setAccepted(bare.isAccepted());
        return true;
    }

private:
    // A combo box counts only when its text can be edited; the other classes count by their type
    // alone.
    static bool TypesText(QWidget* w) {
        if (auto* c = qobject_cast<QComboBox*>(w)) return c->isEditable();
        return qobject_cast<QLineEdit*>(w) || qobject_cast<QAbstractSpinBox*>(w) || qobject_cast<QTextEdit*>(w) ||
               qobject_cast<QPlainTextEdit*>(w);
    }
    // A label's letter takes the focus to its box, a button's presses it
    // (a check box's ticks it), as the Qt class's own short cut does.
    static bool ActOnUnderlinedLetter(QWidget* Window, const QKeyEvent& Key) {
        // Packed the way IsAccel unpacks it: the character in WParam, the key code in bits 16 to
        // 23 of LParam. Code 38 becomes 0x260000.
        const TMessage m(WM_SYSCHAR, Key.text()[0].unicode(), LPARAM((Key.nativeScanCode() & 0xFF) << 16));
        // The search covers children at all depths, and the first usable match wins, so a letter
        // used twice reaches only one control.
        for (QWidget* c : Window->findChildren<QWidget*>()) {
            if (!c->isVisible() || !c->isEnabled()) continue;
            if (auto* l = qobject_cast<QLabel*>(c)) {
                QWidget* buddy = l->buddy();
                // A label without an enabled buddy has nothing to focus, so the search goes on to
                // the next control.
                if (!buddy || !buddy->isEnabled() || !IsAccel(m, l->text())) continue;
                buddy->setFocus(Qt::ShortcutFocusReason);
                return true;
            }
            if (auto* b = qobject_cast<QAbstractButton*>(c); b && IsAccel(m, b->text())) {
                // The focus moves before the click, since the click may run code that closes the
                // window. The button is not touched after it.
                b->setFocus(Qt::ShortcutFocusReason);
                b->click();
                return true;
            }
        }
        return false;
    }
};

void InstallAltLettersOfQtWindows() {
    QCoreApplication* app = QCoreApplication::instance();
    app->installEventFilter(new TAltLettersOfQtWindows(app));
}
}  // namespace

// Qt runs the function when the application object is constructed, so instance() is not null
// there.
Q_COREAPP_STARTUP_FUNCTION(InstallAltLettersOfQtWindows)

// ----------------------------------------------------------------- short cuts

TShortCut ShortCut(Word Key, const TShiftState& Shift) {
    // The modifiers share the number with the key, which must therefore fit in the low byte. A
    // larger key gives 0, the same answer TextToShortCut gives for text it can't read.
    if (Key & 0xFF00) return 0;
    TShortCut r = Key;
    if (Shift.Contains(ssShift)) r |= scShift;
    if (Shift.Contains(ssCtrl)) r |= scCtrl;
    if (Shift.Contains(ssAlt)) r |= scAlt;
    return r;
}

void ShortCutToKey(TShortCut sc, Word& Key, TShiftState& Shift) {
    Key = sc & 0xFF;
    // The caller's set may hold older members, so it is emptied before the bits are added.
    Shift.Clear();
    if (sc & scShift) Shift.Include(ssShift);
    if (sc & scCtrl) Shift.Include(ssCtrl);
    if (sc & scAlt) Shift.Include(ssAlt);
}

namespace {
// One table serves both directions, so a name written by ShortCutToText is found again by
// TextToShortCut. An empty name means that the key has no text form.
QString KeyName(Word vk) {
    if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9')) return QString(QChar(vk));
    if (vk >= VK_F1 && vk <= VK_F1 + 23) return QStringLiteral("F%1").arg(vk - VK_F1 + 1);
    switch (vk) {
        case VK_BACK: return QStringLiteral("BkSp");
        case VK_TAB: return QStringLiteral("Tab");
        case VK_RETURN: return QStringLiteral("Enter");
        case VK_ESCAPE: return QStringLiteral("Esc");
        case VK_SPACE: return QStringLiteral("Space");
        case VK_PRIOR: return QStringLiteral("PgUp");
        case VK_NEXT: return QStringLiteral("PgDn");
        case VK_END: return QStringLiteral("End");
        case VK_HOME: return QStringLiteral("Home");
        case VK_LEFT: return QStringLiteral("Left");
        case VK_UP: return QStringLiteral("Up");
        case VK_RIGHT: return QStringLiteral("Right");
        case VK_DOWN: return QStringLiteral("Down");
        case VK_INSERT: return QStringLiteral("Ins");
        case VK_DELETE: return QStringLiteral("Del");
        case VK_OEM_7: return QStringLiteral("'");
        case VK_OEM_PLUS: return QStringLiteral("=");
        case VK_OEM_MINUS: return QStringLiteral("-");
        case VK_OEM_COMMA: return QStringLiteral(",");
        case VK_OEM_PERIOD: return QStringLiteral(".");
        case VK_MULTIPLY: return QStringLiteral("Num *");
        case VK_ADD: return QStringLiteral("Num +");
        case VK_SUBTRACT: return QStringLiteral("Num -");
        default: return QString();
    }
}
}  // namespace

String ShortCutToText(TShortCut sc) {
    QString name = KeyName(sc & 0xFF);
    // Modifiers alone, or with a nameless key, give no text at all rather than a dangling "Ctrl+".
    if (name.isEmpty()) return QString();
    QString r;
    if (sc & scShift) r += QStringLiteral("Shift+");
    if (sc & scCtrl) r += QStringLiteral("Ctrl+");
    if (sc & scAlt) r += QStringLiteral("Alt+");
    return r + name;
}

// Strips the modifier prefixes in whatever order and case they come, then looks for the code whose
// name is the rest: "ctrl+shift+f5" leaves "f5", which matches VK_F5.
TShortCut TextToShortCut(const String& Text) {
    QString t = Text;
    TShortCut mods = 0;
    for (;;) {
        if (t.startsWith(QStringLiteral("Shift+"), Qt::CaseInsensitive)) { mods |= scShift; t = t.mid(6); }
        else if (t.startsWith(QStringLiteral("Ctrl+"), Qt::CaseInsensitive)) { mods |= scCtrl; t = t.mid(5); }
        else if (t.startsWith(QStringLiteral("Alt+"), Qt::CaseInsensitive)) { mods |= scAlt; t = t.mid(4); }
        else break;
    }
    // Nameless codes have an empty name, so an empty rest such as that of "Ctrl+" would match the
    // first of them; the test for empty text makes it 0 instead.
    for (int vk = 1; vk < 256; ++vk)
        if (KeyName(Word(vk)).compare(t, Qt::CaseInsensitive) == 0 && !t.isEmpty()) return TShortCut(mods | vk);
    return 0;
}

namespace {
Qt::KeyboardModifiers gInputMods;
// The state as of the input handled so far, as a key state read between
// messages is: asking the display server for its live state would cost a
// round trip to it at every mouse press and release.
Qt::KeyboardModifiers CurrentMods() { return gInputMods | QGuiApplication::keyboardModifiers(); }
}  // namespace

// Replaces the whole noted state, so a modifier missing from mods counts as released here.
// CurrentMods joins it with Qt's own state, and either of them is enough to report a key as held.
void NoteInputModifiers(Qt::KeyboardModifiers mods) { gInputMods = mods & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier); }

TShiftState KeyboardShiftState() {
    return ShiftFromQt(CurrentMods(), QGuiApplication::mouseButtons());
}

// Sets only the top bit, which makes the short negative while the key is down. The left and right
// variants answer alike, as Qt's modifiers don't tell the sides apart. Keys not listed answer as
// up, and the toggle bit is never set.
short GetKeyState(int vk) {
    const Qt::KeyboardModifiers m = CurrentMods();
    const Qt::MouseButtons b = QGuiApplication::mouseButtons();
    bool down = false;
    switch (vk) {
        case VK_SHIFT: case VK_LSHIFT: case VK_RSHIFT: down = m & Qt::ShiftModifier; break;
        case VK_CONTROL: case VK_LCONTROL: case VK_RCONTROL: down = m & Qt::ControlModifier; break;
        case VK_MENU: case VK_LMENU: case VK_RMENU: down = m & Qt::AltModifier; break;
        case VK_LBUTTON: down = b & Qt::LeftButton; break;
        case VK_RBUTTON: down = b & Qt::RightButton; break;
        case VK_MBUTTON: down = b & Qt::MiddleButton; break;
        default: break;
    }
    return down ? short(0x8000) : short(0);
}
