// The memo: a multi-line edit over QPlainTextEdit driven by our engine.

#include "platform/gfx/Graphics.h"
#include "platform/ui/Clipbrd.h"
#include "platform/ui/QtHost.h"
#include "platform/ui/StdCtrls.h"

#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>

namespace {

// The window counts a line break as two characters ("\r\n"); the document
// as one. These convert positions between the two.
int WinPos(const QString& doc, int docPos) {
    // A position outside the text moves to the nearest end. In "a\nb", document position 2 has one
    // break before it and becomes window position 3.
    docPos = std::clamp(docPos, 0, int(doc.size()));
    return docPos + int(QStringView(doc).left(docPos).count(QChar('\n')));
}
int DocPos(const QString& doc, int winPos) {
    // w is the window position of doc[i]. A position between the two halves of a break moves on
    // past it: in "a\nb", window position 2 gives document position 2, the "b". A position beyond
    // the text gives its end.
    int w = 0;
    for (int i = 0; i < doc.size(); ++i) {
        if (w >= winPos) return i;
        w += doc[i] == QChar('\n') ? 2 : 1;
    }
    return int(doc.size());
}
// Expects text in the document's form; a "\r\n" already in it would come out as "\r\r\n".
String ToWin(String s) { return s.replace(QChar('\n'), QStringLiteral("\r\n")); }
String ToDoc(String s) {
    // The pairs go first: if lone "\r" were replaced before them, each "\r\n" would turn into two
    // breaks.
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return s.replace(QChar('\r'), QChar('\n'));
}

// The text area of a memo is a child window of its own: a press there
// reaches the Qt class directly, past the memo's own press handling, which
// is where a windowed control takes the focus. The filter gives it to the
// memo first; a change the form refuses leaves the press unhandled.
class TMemoViewportFilter : public QObject {
public:
    // The parent is the editor widget, so the filter goes away together with it.
    TMemoViewportFilter(TCustomMemo* Memo, QObject* Parent) : QObject(Parent), FMemo(Memo) {}
    bool eventFilter(QObject*, QEvent* e) override {
        // Qt sends a double-click in place of the second press, so both types have to be looked
        // at.
        if (e->type() != QEvent::MouseButtonPress && e->type() != QEvent::MouseButtonDblClick) return false;
        if (static_cast<QMouseEvent*>(e)->button() != Qt::LeftButton) return false;
        bool refused = false;
        GuardedCall([&] {
            if (FMemo->Focused() || !FMemo->CanFocus()) return;
            FMemo->SetFocus();
            // Set only once SetFocus has returned and the memo is still without the focus. A memo
            // that already has it, or can't take it, lets the press through to the editor.
            refused = !FMemo->Focused();
        });
        // True stops the event here, so a refused press neither moves the caret nor starts a
        // selection.
        return refused;
    }

private:
    TCustomMemo* FMemo;
};

}  // namespace

// Lines of a memo: every change goes through the memo's text.
class TMemoStrings : public TStrings {
public:
    // Holds no lines of its own: each read splits the memo's current text anew, and Put, Insert
    // and Delete change such a copy and write the whole text back. A loop over Count and Get
    // therefore splits the text at every step.
    explicit TMemoStrings(TCustomMemo* Memo) : FMemo(Memo) {}
    int Count() const override { return int(List().size()); }
    String Get(int index) const override {
        QStringList l = List();
        // An index out of range reads as an empty string; Put and Delete ignore one, and Insert
        // clamps it, so a large index appends.
        if (index < 0 || index >= l.size()) return String();
        return l[index];
    }
    void Put(int index, const String& s) override {
        QStringList l = List();
        if (index < 0 || index >= l.size()) return;
        l[index] = s;
        Store(l);
    }
    void Insert(int index, const String& s) override {
        QStringList l = List();
        index = std::clamp(index, 0, int(l.size()));
        l.insert(index, s);
        Store(l);
    }
    void Delete(int index) override {
        QStringList l = List();
        if (index < 0 || index >= l.size()) return;
        l.removeAt(index);
        Store(l);
    }
    void Clear() override { FMemo->ReplaceAllText(String()); }
    void SetText(const String& text) override { FMemo->SetText(text); }
private:
    // The lines of the text; a break at the very end opens no new line.
    QStringList List() const {
        // "a\r\nb\r\n" becomes "a\nb\n", loses its last break and splits into "a" and "b". The
        // empty test comes before the chop because an empty text has no lines, while a lone break
        // is one empty line.
        String t = ToDoc(FMemo->GetText());
        if (t.isEmpty()) return {};
        if (t.endsWith(QChar('\n'))) t.chop(1);
        return t.split(QChar('\n'));
    }
    void Store(const QStringList& l) {
        // The closing break is what List takes off again. Without it a last empty line would be
        // lost: "a" and "" are stored as "a\r\n\r\n" and read back as two lines, but "a\r\n" would
        // read back as one.
        FMemo->ReplaceAllText(l.isEmpty() ? String() : l.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
    }
    TCustomMemo* FMemo;
};

TCustomMemo::TCustomMemo(TComponent* AOwner) : TCustomEdit(AOwner), FLines(std::make_unique<TMemoStrings>(this)) {
    FControlStyle.Exclude(csFixedHeight);
    FWidth = 185;
    FHeight = 89;
    FAutoSize = false;
}

TCustomMemo::~TCustomMemo() = default;

// Null while there is no editor widget; the other methods take that as the sign to work on FText
// or do nothing.
QPlainTextEdit* TCustomMemo::TextEdit() const { return qobject_cast<QPlainTextEdit*>(FHandle.data()); }

void TCustomMemo::SetLines(TStrings* v) { FLines->Assign(v); }
void TCustomMemo::SetWordWrap(bool v) {
    FWordWrap = v;
    // The wrap setting is read when the window's parameters are made and applied, so it takes a
    // new window to show; scroll bars and alignment work the same way.
    RecreateWnd();
}
void TCustomMemo::SetScrollBars(TScrollStyle v) {
    FScrollBars = v;
    RecreateWnd();
}
void TCustomMemo::SetAlignment(TAlignment v) {
    FAlignment = v;
    RecreateWnd();
}

void TCustomMemo::CreateParams(TCreateParams& Params) {
    TCustomEdit::CreateParams(Params);
    Params.Style |= ES_MULTILINE | ES_AUTOVSCROLL;
    // Comes after the base call so that it also clears a flag set there: wrapped text does not
    // scroll sideways.
    if (FWordWrap) Params.Style &= ~ES_AUTOHSCROLL;
    if (FWantReturns) Params.Style |= ES_WANTRETURN;
    if (FAlignment == taRightJustify) Params.Style |= ES_RIGHT;
    else if (FAlignment == taCenter) Params.Style |= ES_CENTER;
}

void TCustomMemo::CreateWindowHandle(const TCreateParams& Params) {
    auto* e = new TQtWindow<QPlainTextEdit>(this, FParent ? FParent->Handle() : nullptr);
    // FText may hold either kind of break. Filling the editor this way leaves nothing to undo, so
    // the starting text can't be undone away.
    e->setPlainText(ToDoc(FText));
    e->setContextMenuPolicy(Qt::NoContextMenu);
    e->setTabChangesFocus(false);
    // Mouse events of a scroll area arrive at its viewport, not at the editor itself, so the
    // filter has to sit there.
    e->viewport()->installEventFilter(new TMemoViewportFilter(this, e));
    SetHandleWidget(e);
}

void TCustomMemo::ApplyCreateParams(const TCreateParams& Params) {
    TCustomEdit::ApplyCreateParams(Params);
    QPlainTextEdit* e = TextEdit();
    if (!e) return;
    e->setFrameStyle((FExStyle & WS_EX_CLIENTEDGE) ? (QFrame::StyledPanel | QFrame::Sunken) : QFrame::NoFrame);
    e->setReadOnly((FStyle & ES_READONLY) != 0);
    // The bar the style asks for is always there; without it, none.
    const bool h = FScrollBars == ssHorizontal || FScrollBars == ssBoth;
    const bool v = FScrollBars == ssVertical || FScrollBars == ssBoth;
    e->setHorizontalScrollBarPolicy(h ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    e->setVerticalScrollBarPolicy(v ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    // A horizontal bar turns wrapping off, as it does in the window.
    e->setLineWrapMode(FWordWrap && !h ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    // The option is read, changed in its alignment only and put back, so that the document's other
    // text options survive.
    QTextOption o = e->document()->defaultTextOption();
    o.setAlignment(FAlignment == taRightJustify ? Qt::AlignRight : FAlignment == taCenter ? Qt::AlignHCenter : Qt::AlignLeft);
    e->document()->setDefaultTextOption(o);
}

void TCustomMemo::ApplyViewColor() {
    TWinControl::ApplyViewColor();
    if (QPlainTextEdit* e = TextEdit()) {
        QPalette p = e->palette();
        p.setColor(QPalette::Base, ColorToQColor(FColor));
        e->setPalette(p);
    }
}

String TCustomMemo::GetText() const {
    // Once there is an editor its text is the one that counts; FText is the answer only without a
    // window.
    if (QPlainTextEdit* e = TextEdit()) return ToWin(e->toPlainText());
    return FText;
}

void TCustomMemo::WMSetText(TMessage& Message) {
    TWinControl::WMSetText(Message);  // FText
    QPlainTextEdit* e = TextEdit();
    if (!e) return;
    {
        // Keeps the editor from signalling this as an edit. Setting the text this way also empties
        // the undo history, unlike ReplaceAllText.
        QSignalBlocker block(e);
        e->setPlainText(ToDoc(FText));
    }
    FModified = false;
    // No EN_CHANGE: a multi-line window does not tell about text set by
    // code; Change comes through CM_TEXTCHANGED.
}

void TCustomMemo::ReplaceAllText(const String& Text) {
    // With a window the change goes through MemoEdit, which reports it; without one, FText is
    // changed and CM_TEXTCHANGED sent from here, and only if the text differs. ES_READONLY is not
    // asked, so code can change the lines of a read-only memo.
    QPlainTextEdit* e = TextEdit();
    if (!e) {
        if (FText == Text) return;
        FText = Text;
        Perform(CM_TEXTCHANGED);
        return;
    }
    MemoEdit([&](QPlainTextEdit* p) {
        // Replacing a selection of the whole document, rather than setting the text anew, keeps
        // the undo history, so EM_UNDO can bring the old text back.
        QTextCursor c(p->document());
        c.select(QTextCursor::Document);
        c.insertText(ToDoc(Text));
    });
}

void TCustomMemo::WMGetDlgCode(TMessage& Message) {
    TCustomEdit::WMGetDlgCode(Message);
    if (FWantTabs) Message.Result |= DLGC_WANTTAB;
    // Without WantReturns, Enter goes to the dialog (the default button).
    if (!FWantReturns) Message.Result &= ~DLGC_WANTALLKEYS;
}

// The common way for edits to reach the editor: runs f, then compares the whole text with what it
// was. Only a real difference sets FModified and notifies, so a backspace at the very start of the
// text reports nothing.
template <typename F>
void TCustomMemo::MemoEdit(F&& f) {
    QPlainTextEdit* e = TextEdit();
    if (!e) return;
    const String before = e->toPlainText();
    {
        // The editor's signals are held back while f runs; the change is told once, by
        // NotifyChange, after the block has ended.
        QSignalBlocker block(e);
        f(e);
    }
    if (e->toPlainText() != before) {
        FModified = true;
        NotifyChange();
    }
}

// Typed and pasted text comes through here, which is where read-only, letter case and the length
// limit are applied.
void TCustomMemo::InsertText(const String& Text) {
    QPlainTextEdit* e = TextEdit();
    if (!e || (FStyle & ES_READONLY)) return;
    String t = ToDoc(Text);
    // The case is changed before measuring because it can change the length: "ß" becomes "SS".
    if (FStyle & ES_UPPERCASE) t = t.toUpper();
    if (FStyle & ES_LOWERCASE) t = t.toLower();
    if (FMaxLength > 0) {
        const QTextCursor c = e->textCursor();
        // The selection will be replaced, so its length counts as free. Qt separates selected
        // lines with U+2029, which must become a break to count as two. With a limit of 10, the
        // text "ab\ncd" (6) and "b\nc" selected (4), used is 2 and room is 8.
        const int used = int(GetText().size()) - int(ToWin(c.selectedText().replace(QChar(0x2029), QChar('\n'))).size());
        // Can be negative when the text is already over the limit; then not even the first
        // character fits and t ends up empty.
        const int room = FMaxLength - used;
        if (int(ToWin(t).size()) > room) {
            // Keep whole characters, counting a break as two.
            String cut;
            int w = 0;
            for (QChar ch : t) {
                const int n = ch == QChar('\n') ? 2 : 1;
                // Stops at the first character that does not fit, even if a later one would: with
                // room for 3, "ab\nc" is cut to "ab", since the break would make it 4.
                if (w + n > room) break;
                w += n;
                cut += ch;
            }
            t = cut;
            MessageBeep(0);
        }
    }
    if (t.isEmpty()) return;
    MemoEdit([&](QPlainTextEdit* p) { p->insertPlainText(t); });
}

bool TCustomMemo::MemoKeyDown(Word Key, TShiftState Shift) {
    QPlainTextEdit* e = TextEdit();
    if (!e) return false;
    const bool ctrl = Shift.Contains(ssCtrl);
    const auto mode = Shift.Contains(ssShift) ? QTextCursor::KeepAnchor : QTextCursor::MoveAnchor;
    // This is a copy: moving it shows nothing until setTextCursor hands it back.
    QTextCursor c = e->textCursor();
    // Set by each case that leaves the switch with break; the other cases return before it is
    // used.
    QTextCursor::MoveOperation op;
    switch (Key) {
        case VK_LEFT: op = ctrl ? QTextCursor::PreviousWord : QTextCursor::Left; break;
        case VK_RIGHT: op = ctrl ? QTextCursor::NextWord : QTextCursor::Right; break;
        case VK_UP: op = QTextCursor::Up; break;
        case VK_DOWN: op = QTextCursor::Down; break;
        case VK_HOME: op = ctrl ? QTextCursor::Start : QTextCursor::StartOfLine; break;
        case VK_END: op = ctrl ? QTextCursor::End : QTextCursor::EndOfLine; break;
        case VK_PRIOR:
        case VK_NEXT: {
            // A page is the number of whole text rows in the viewport: 80 pixels at a font height
            // of 16 give 5. The inner max avoids dividing by zero, the outer one makes a very low
            // memo still move by a row.
            const int lines = std::max(1, e->viewport()->height() / std::max(1, e->fontMetrics().height()));
            c.movePosition(Key == VK_PRIOR ? QTextCursor::Up : QTextCursor::Down, mode, lines);
            e->setTextCursor(c);
            return true;
        }
        case VK_DELETE:
            // Sent as a message so that Shift+Delete follows the same selection and read-only
            // rules as any other cut.
            if (Shift.Contains(ssShift)) Perform(WM_CUT);
            else if (!(FStyle & ES_READONLY))
                MemoEdit([](QPlainTextEdit* p) {
                    QTextCursor k = p->textCursor();
                    k.deleteChar();
                    p->setTextCursor(k);
                });
            return true;
        case VK_INSERT:
            if (Shift.Contains(ssShift)) Perform(WM_PASTE);
            else if (ctrl) Perform(WM_COPY);
            return true;
        default: return false;
    }
    c.movePosition(op, mode);
    e->setTextCursor(c);
    return true;
}

void TCustomMemo::MemoChar(WideChar Ch) {
    QPlainTextEdit* e = TextEdit();
    if (!e) return;
    const ushort c = Ch.unicode();
    if (ClipboardChar(c)) return;
    switch (c) {
        case 8:
            if (FStyle & ES_READONLY) return;
            MemoEdit([](QPlainTextEdit* p) {
                QTextCursor k = p->textCursor();
                k.deletePreviousChar();
                p->setTextCursor(k);
            });
            return;
        case 13:
            // The break is passed in the document's form; InsertText counts it as two against the
            // limit.
            if (FWantReturns || (FStyle & ES_WANTRETURN)) InsertText(QStringLiteral("\n"));
            return;
        case 9:
            if (FWantTabs) InsertText(QStringLiteral("\t"));
            return;
        default: break;
    }
    // The control characters with a meaning here were dealt with above; the rest are dropped
    // without a beep.
    if (c < 32 || c == 127) return;
    if (FStyle & ES_READONLY) {
        // InsertText would refuse the character silently, so the beep has to come from here.
        MessageBeep(0);
        return;
    }
    InsertText(String(Ch));
}

void TCustomMemo::DefaultHandler(TMessage& Message) {
    QPlainTextEdit* e = TextEdit();
    if (!e) {
        TCustomEdit::DefaultHandler(Message);
        return;
    }
    // Taken before the message is handled; the position messages below convert between window and
    // document against this text.
    const String doc = e->toPlainText();
    switch (Message.Msg) {
        case WM_KEYDOWN:
            FNativeEvent = nullptr;
            MemoKeyDown(Message.WParamLo(), KeyboardShiftState());
            return;
        case WM_CHAR: MemoChar(WideChar(Message.WParamLo())); return;
        case WM_KEYUP: FNativeEvent = nullptr; return;
        // Goes through InsertText, so pasted text is cased and cut to the limit like typed text.
        case WM_PASTE: InsertText(Clipboard()->AsText()); return;
        case WM_COPY:
        case WM_CUT: {
            QTextCursor c = e->textCursor();
            if (!c.hasSelection()) return;
            // Leaves before the clipboard is touched: a cut in a read-only memo does not even
            // copy.
            if (Message.Msg == WM_CUT && (FStyle & ES_READONLY)) return;
            Clipboard()->SetAsText(ToWin(c.selectedText().replace(QChar(0x2029), QChar('\n'))));
            if (Message.Msg == WM_CUT) MemoEdit([](QPlainTextEdit* p) { p->textCursor().removeSelectedText(); });
            return;
        }
        case WM_CLEAR:
            if ((FStyle & ES_READONLY) || !e->textCursor().hasSelection()) return;
            MemoEdit([](QPlainTextEdit* p) { p->textCursor().removeSelectedText(); });
            return;
        case WM_UNDO:
        case EM_UNDO:
            if (FStyle & ES_READONLY) return;
            // An undo that alters the text counts as a change like any other edit and sets
            // FModified.
            MemoEdit([](QPlainTextEdit* p) { p->undo(); });
            Message.Result = 1;
            return;
        case EM_CANUNDO: Message.Result = e->document()->isUndoAvailable(); return;
        case EM_EMPTYUNDOBUFFER: e->document()->clearUndoRedoStacks(); return;
        case EM_GETSEL: {
            const QTextCursor c = e->textCursor();
            const int s = WinPos(doc, c.selectionStart()), en = WinPos(doc, c.selectionEnd());
            if (auto* ps = reinterpret_cast<DWORD*>(Message.WParam)) *ps = DWORD(s);
            if (auto* pe = reinterpret_cast<DWORD*>(Message.LParam)) *pe = DWORD(en);
            // The result has only 16 bits for each end, start in the low word; positions above
            // 65535 come out whole only through the two pointers, either of which may be null.
            Message.Result = LRESULT(MakeLParam(Word(s), Word(en)));
            return;
        }
        case EM_SETSEL: {
            int s = int(std::int32_t(Message.WParam)), en = int(std::int32_t(Message.LParam));
            QTextCursor c = e->textCursor();
            // A start of -1 drops the selection and leaves the caret where it is. A negative end
            // means the end of the text, so 0 and -1 select everything.
            if (s == -1) {
                c.clearSelection();
                e->setTextCursor(c);
                return;
            }
            const int len = int(doc.size());
            const int ds = s < 0 ? 0 : DocPos(doc, s);
            const int de = en < 0 ? len : DocPos(doc, en);
            // The first call moves caret and anchor together, the second only the caret; with the
            // start after the end the caret lands at the front of the selection.
            c.setPosition(ds);
            c.setPosition(de, QTextCursor::KeepAnchor);
            e->setTextCursor(c);
            return;
        }
        case EM_REPLACESEL:
            // LParam carries a pointer to a String here, not to a character buffer. The text goes
            // in without InsertText's read-only, case and length rules.
            if (auto* t = reinterpret_cast<const String*>(Message.LParam)) {
                String s = ToDoc(*t);
                MemoEdit([&](QPlainTextEdit* p) { p->insertPlainText(s); });
            }
            return;
        case EM_SETREADONLY:
            FReadOnly = Message.WParam != 0;
            // The style has to follow the property, because the key, character and clipboard
            // handling ask FStyle and not the editor.
            if (FReadOnly) FStyle |= ES_READONLY;
            else FStyle &= ~ES_READONLY;
            e->setReadOnly(FReadOnly);
            Message.Result = 1;
            return;
        // Counts paragraphs, not wrapped rows, and a break at the end opens one more: "a\r\n"
        // gives 2 here but 1 in Lines, and an empty text gives 1 against 0.
        case EM_GETLINECOUNT: Message.Result = e->document()->blockCount(); return;
        case EM_LINEINDEX: {
            int line = int(std::int32_t(Message.WParam));
            if (line < 0) line = e->textCursor().blockNumber();
            QTextBlock b = e->document()->findBlockByNumber(line);
            Message.Result = b.isValid() ? WinPos(doc, b.position()) : -1;
            return;
        }
        case EM_LINEFROMCHAR: {
            int pos = int(std::int32_t(Message.WParam));
            int dp = pos < 0 ? e->textCursor().selectionStart() : DocPos(doc, pos);
            Message.Result = e->document()->findBlock(dp).blockNumber();
            return;
        }
        case EM_LINELENGTH: {
            int pos = int(std::int32_t(Message.WParam));
            int dp = pos < 0 ? e->textCursor().position() : DocPos(doc, pos);
            // A block's length includes its closing separator, which is not part of the line.
            Message.Result = e->document()->findBlock(dp).length() - 1;
            return;
        }
        case EM_SCROLLCARET: e->ensureCursorVisible(); return;
        case EM_LINESCROLL:
            // The vertical bar of this editor moves in lines, not pixels, so the line count can be
            // added as it is; setValue keeps the result in range.
            if (QScrollBar* v = e->verticalScrollBar()) v->setValue(v->value() + int(std::int32_t(Message.LParam)));
            return;
        case EM_SETRECT:
        case EM_SETRECTNP:
        case EM_GETRECT:
        case EM_CHARFROMPOS:
        case EM_POSFROMCHAR:
            return;
        default: TCustomEdit::DefaultHandler(Message); return;
    }
}
