// The rich texts printed before and after the grid: the string list over a
// text document, its RTF reader and writer, substitutes, and the laying out
// of a text range onto a printer page.
#include "gridext/PrnDbglx.h"

#include "gridext/DBGridLxImpExp.h"

#include "platform/gfx/Graphics.h"

#include <QAbstractTextDocumentLayout>
#include <QByteArray>
#include <QImage>
#include <QPainter>
#include <QStringDecoder>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>
#include <vector>

namespace {

const String LoadFailed = QStringLiteral("Failed to Load Stream");
const String SaveFailed = QStringLiteral("Failed to Save Stream");

// The ANSI code page (Windows-1251) for \'hh and text without a byte-order mark.
QChar Cp1251Char(int b) { return AnsiToString(QByteArray(1, static_cast<char>(b))).at(0); }

// Plain text of unknown encoding: a byte-order mark tells UTF-16 or UTF-8;
// without one, text that is whole UTF-8 (as the program saves plain text)
// reads as UTF-8, anything else in the ANSI code page.
QString DecodePlain(const QByteArray& b) {
    // The mark itself is cut off before decoding, two bytes for UTF-16 and three for UTF-8, so it
    // does not end up as a character in the text.
    if (b.startsWith("\xFF\xFE")) return QStringDecoder(QStringDecoder::Utf16LE)(b.mid(2));
    if (b.startsWith("\xFE\xFF")) return QStringDecoder(QStringDecoder::Utf16BE)(b.mid(2));
    if (b.startsWith("\xEF\xBB\xBF")) return QString::fromUtf8(b.mid(3));
    // Stateless makes a sequence cut off at the end count as an error instead of waiting for more
    // input. The bytes CF F0, for example, are no valid UTF-8, because F0 cannot continue CF, and
    // so fall through to the ANSI code page.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8(b);
    if (!utf8.hasError()) return text;
    return AnsiToString(b);
}

// Line breaks of any kind as paragraph breaks; one final break adds no
// empty paragraph (as a string list's text).
QString NormalizedText(QString t) {
    // The pair has to go first: replacing the single carriage return before it would turn each CR
    // LF into two breaks.
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    if (t.endsWith(QLatin1Char('\n'))) t.chop(1);
    return t;
}

// ---------------------------------------------------------------- RTF reader

struct TRtfState {
    // The whole state is copied when a group opens and put back when it closes, which is how RTF
    // limits formatting to its group.
    QTextCharFormat Char;
    Qt::Alignment Align = Qt::AlignLeft;
    int SkipAfterUnicode = 1;  // \ucN
    // Tells Char where characters go: into the document, nowhere, into a font name, or, for the
    // colour table, only as the semicolon that ends an entry.
    enum { Text, Skip, FontTable, ColorTable } Dest = Text;
};

// Reads the bytes in one pass. Text collects in Pending and enters the document through Flush with
// the format valid at that moment, so whatever changes the character format has to flush first.
// The reader keeps only a reference to the bytes and a plain pointer to the document, and both
// must outlive it.
class TRtfReader {
public:
    TRtfReader(const QByteArray& b, QTextDocument* d) : B(b), Doc(d), Cursor(d) {}

    void Run() {
        Doc->clear();
        Cursor = QTextCursor(Doc);
        std::vector<TRtfState> stack;
        TRtfState st;
        // RTF text without a size is 24 half points, that is 12 points.
        st.Char.setFontPointSize(12);
        int pendingSkip = 0;  // characters to drop after \uN
        const qsizetype n = B.size();
        qsizetype i = 0;
        while (i < n) {
            const char c = B[i];
            if (c == '{') {
                ++i;
                // Text before the brace is inserted while the outer format still applies; the
                // group then starts from a copy of the outer state.
                Flush(st);
                // Groups nested deeper than MaxDepth are counted, not saved, which bounds the
                // memory used. The count lets their closing braces pass without popping a state
                // that belongs to an outer group.
                if (stack.size() < MaxDepth) stack.push_back(st);
                else ++Overflow;
                // The mark \* introduces a destination that readers may ignore if they do not know
                // it. The text of such a group is dropped.
                if (i < n && B[i] == '\\' && i + 1 < n && B[i + 1] == '*') {
                    st.Dest = TRtfState::Skip;
                    i += 2;
                }
                pendingSkip = 0;
            } else if (c == '}') {
                ++i;
                // Must come before the state is restored, or the group's last text would get the
                // outer format.
                Flush(st);
                // Records a font entry whose name was not ended by a semicolon.
                if (st.Dest == TRtfState::FontTable) EndFont();
                if (Overflow > 0) {
                    --Overflow;
                } else if (!stack.empty()) {
                    st = stack.back();
                    stack.pop_back();
                    // Bytes after the document's closing brace are not read.
                    if (stack.empty()) break;  // the document's own group ends
                } else {
                    break;
                }
                pendingSkip = 0;
            } else if (c == '\\') {
                ++i;
                if (i >= n) break;
                const char d = B[i];
                if (IsAlpha(d)) {
                    const qsizetype start = i;
                    while (i < n && IsAlpha(B[i]) && i - start < 32) ++i;
                    const QByteArray word = B.mid(start, i - start);
                    bool hasParam = false;
                    long long param = 0;
                    bool negative = false;
                    // A minus belongs to the control word only when a digit follows; otherwise it
                    // is left in the input as text.
                    if (i < n && B[i] == '-' && i + 1 < n && IsDigit(B[i + 1])) {
                        negative = true;
                        ++i;
                    }
                    while (i < n && IsDigit(B[i])) {
                        hasParam = true;
                        // Further digits are consumed but no longer counted once the value reaches
                        // 100000000. The largest result is 999999999, so the later cast to int
                        // cannot overflow.
                        if (param < 100000000) param = param * 10 + (B[i] - '0');
                        ++i;
                    }
                    // One space ends a control word and is part of it; a second space is text.
                    if (i < n && B[i] == ' ') ++i;
                    if (negative) param = -param;
                    if (word == "bin") {
                        // Raw bytes follow: passed over, whatever they hold.
                        if (param > 0) i += static_cast<qsizetype>(std::min<long long>(param, n - i));
                        continue;
                    }
                    Word(word, hasParam, static_cast<int>(param), st, pendingSkip);
                } else if (d == '\'') {
                    ++i;
                    int v = 0, digits = 0;
                    // Takes at most two hex digits: \'cf gives 12 * 16 + 15 = 207, which is then
                    // looked up in the code page.
                    while (digits < 2 && i < n && HexValue(B[i]) >= 0) {
                        v = v * 16 + HexValue(B[i]);
                        ++i;
                        ++digits;
                    }
                    if (pendingSkip > 0) --pendingSkip;
                    else if (digits > 0) Char(st, Cp1251Char(v));
                } else {
                    ++i;
                    // An escaped symbol, too, counts as one substitute character.
                    if (pendingSkip > 0) {
                        --pendingSkip;
                        continue;
                    }
                    if (d == '\\' || d == '{' || d == '}') Char(st, QChar::fromLatin1(d));
                    else if (d == '~') Char(st, QChar(0x00A0));
                    else if (d == '_') Char(st, QChar(0x2011));
                    else if (d == '\r' || d == '\n') Paragraph(st);
                    // \- (optional hyphen) and others: nothing to show.
                }
            } else if (c == '\r' || c == '\n') {
                // Line breaks in the file only wrap the source. They give no text and do not use
                // up a substitute character either.
                ++i;
            } else {
                ++i;
                if (pendingSkip > 0) {
                    --pendingSkip;
                    continue;
                }
                Char(st, Cp1251Char(static_cast<unsigned char>(c)));
            }
        }
        // Keeps the text gathered so far when the input ends without its closing braces.
        Flush(st);
        // A final \par leaves an empty paragraph that a string list's text
        // would not have: drop it.
        const QTextBlock last = Doc->lastBlock();
        // A block's length includes its separator, so 1 means empty. Deleting backwards from the
        // end removes the separator before it and joins the empty paragraph to the previous one. A
        // document of one empty paragraph is left alone.
        if (Doc->blockCount() > 1 && last.length() <= 1) {
            QTextCursor cur(Doc);
            cur.movePosition(QTextCursor::End);
            cur.deletePreviousChar();
        }
    }

private:
    // Limits the saved states, not the nesting itself: deeper groups are still read.
    static constexpr std::size_t MaxDepth = 200;
    static bool IsAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
    static bool IsDigit(char c) { return c >= '0' && c <= '9'; }
    static int HexValue(char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        // The negative result marks a character that is no hex digit and ends the digit loop in
        // Run.
        return -1;
    }

    void Char(TRtfState& st, QChar ch) {
        // Control characters have no place in the text (a tab comes as \tab).
        if ((ch.unicode() < 0x20 && ch != QLatin1Char('\t')) || ch.unicode() == 0x7F) return;
        if (st.Dest == TRtfState::Text) Pending.append(ch);
        else if (st.Dest == TRtfState::FontTable) {
            if (ch == QLatin1Char(';')) EndFont();
            else FontName.append(ch);
        } else if (st.Dest == TRtfState::ColorTable && ch == QLatin1Char(';')) {
            // A semicolon closes an entry with the components read so far. In
            // \colortbl;\red255\green0\blue0; the first one makes entry 0 and the second makes red
            // entry 1. The components then return to 0, so an entry that leaves one out does not
            // inherit it.
            if (Colors.size() < 4096) Colors.push_back(QColor(Red, Green, Blue));
            Red = Green = Blue = 0;
        }
    }
    void EndFont() {
        // Also called when no entry is open; a FontNumber of -1 or a blank name then records
        // nothing.
        if (FontNumber >= 0 && !FontName.trimmed().isEmpty() && Fonts.size() < 4096)
            Fonts.emplace_back(FontNumber, FontName.trimmed());
        FontName.clear();
        FontNumber = -1;
    }
    void Flush(const TRtfState& st) {
        if (Pending.isEmpty()) return;
        Cursor.insertText(Pending, st.Char);
        Pending.clear();
    }
    void Paragraph(TRtfState& st) {
        if (st.Dest != TRtfState::Text) return;
        Flush(st);
        // The alignment is set again on the paragraph that ends, because a closing brace restores
        // st.Align without touching the document. The new paragraph starts with the same
        // alignment, as RTF carries it over until \pard or another alignment word.
        QTextBlockFormat bf = Cursor.blockFormat();
        bf.setAlignment(st.Align);
        Cursor.setBlockFormat(bf);
        Cursor.insertBlock(bf, st.Char);
    }
    void SetAlign(TRtfState& st, Qt::Alignment a) {
        // Pending text needs no flush here, since alignment belongs to the whole paragraph and
        // that text will land in the same one.
        st.Align = a;
        if (st.Dest != TRtfState::Text) return;
        QTextBlockFormat bf = Cursor.blockFormat();
        bf.setAlignment(a);
        Cursor.setBlockFormat(bf);
    }
    void Word(const QByteArray& w, bool hasParam, int param, TRtfState& st, int& pendingSkip) {
        // A bare switch or a nonzero number turns the attribute on, and 0 turns it off: \b and \b1
        // are bold, \b0 is not.
        const bool on = !hasParam || param != 0;
        auto change = [&](auto apply) {
            // Text already read must enter the document with the old format before the format
            // changes.
            Flush(st);
            apply(st.Char);
        };
        if (w == "par") Paragraph(st);
        else if (w == "line") Char(st, QChar(QChar::LineSeparator));
        else if (w == "tab") Char(st, QLatin1Char('\t'));
        else if (w == "b") change([&](QTextCharFormat& f) { f.setFontWeight(on ? QFont::Bold : QFont::Normal); });
        else if (w == "i") change([&](QTextCharFormat& f) { f.setFontItalic(on); });
        else if (w == "ul") change([&](QTextCharFormat& f) { f.setFontUnderline(on); });
        else if (w == "ulnone") change([&](QTextCharFormat& f) { f.setFontUnderline(false); });
        else if (w == "strike") change([&](QTextCharFormat& f) { f.setFontStrikeOut(on); });
        else if (w == "fs") {
            // Half points, within what a font can be.
            const int half = std::clamp(hasParam ? param : 24, 2, 3276);
            change([&](QTextCharFormat& f) { f.setFontPointSize(half / 2.0); });
        } else if (w == "f") {
            if (st.Dest == TRtfState::FontTable) {
                // Inside the font table \fN opens an entry, so any entry still open is closed
                // first.
                EndFont();
                FontNumber = param;
            } else {
                // The first entry with this number wins. A number that is not in the table leaves
                // the font as it was.
                for (const auto& font : Fonts)
                    if (font.first == param) {
                        const String family = TFont::MapFontName(font.second);
                        change([&](QTextCharFormat& f) { f.setFontFamilies({family}); });
                        break;
                    }
            }
        } else if (w == "cf") {
            // Entry 0 of the table is the automatic colour.
            if (param > 0 && param < static_cast<int>(Colors.size()))
                change([&](QTextCharFormat& f) { f.setForeground(Colors[param]); });
            else if (param == 0) change([&](QTextCharFormat& f) { f.clearForeground(); });
        } else if (w == "red") Red = std::clamp(param, 0, 255);
        else if (w == "green") Green = std::clamp(param, 0, 255);
        else if (w == "blue") Blue = std::clamp(param, 0, 255);
        else if (w == "plain") {
            // Resets the character format alone; paragraph alignment stays until \pard.
            change([&](QTextCharFormat& f) {
                const qreal size = 12;
                f = QTextCharFormat();
                f.setFontPointSize(size);
            });
        } else if (w == "pard") SetAlign(st, Qt::AlignLeft);
        else if (w == "ql") SetAlign(st, Qt::AlignLeft);
        else if (w == "qc") SetAlign(st, Qt::AlignHCenter);
        else if (w == "qr") SetAlign(st, Qt::AlignRight);
        else if (w == "qj") SetAlign(st, Qt::AlignJustify);
        else if (w == "uc") st.SkipAfterUnicode = std::clamp(param, 0, 8);
        else if (w == "u") {
            int code = param;
            // RTF writes the code as a signed 16-bit number: -4064 + 65536 = 61472, which is hex
            // F020. Characters beyond 16 bits come as two surrogates in turn and meet again in
            // Pending.
            if (code < 0) code += 65536;
            if (code >= 0 && code <= 0xFFFF) Char(st, QChar(static_cast<char16_t>(code)));
            // Run now drops this many substitute characters. The return is needed because the end
            // of this method cancels the skip, as any other control word does.
            pendingSkip = st.SkipAfterUnicode;
            return;
        } else if (w == "fonttbl") {
            Flush(st);
            // No word switches back to Text; the closing brace of the group does it by restoring
            // the saved state.
            st.Dest = TRtfState::FontTable;
        } else if (w == "colortbl") {
            Flush(st);
            st.Dest = TRtfState::ColorTable;
        } else if (w == "stylesheet" || w == "info" || w == "pict" || w == "header" || w == "footer" ||
                   w == "object" || w == "field" || w == "fldinst" || w == "themedata" || w == "listtable" ||
                   w == "listoverridetable" || w == "generator" || w == "latentstyles" || w == "rsidtbl") {
            Flush(st);
            // Lasts until the group closes. Groups inside it copy this state and are skipped along
            // with it.
            st.Dest = TRtfState::Skip;
        }
        pendingSkip = 0;
    }

    const QByteArray& B;
    QTextDocument* Doc;
    QTextCursor Cursor;
    QString Pending;
    // Number of open groups whose state was not saved; while it is above zero, a closing brace
    // only lowers it.
    std::size_t Overflow = 0;
    // Pairs of the number used in the file and the font name, in table order.
    std::vector<std::pair<int, QString>> Fonts;
    int FontNumber = -1;
    QString FontName;
    std::vector<QColor> Colors;
    int Red = 0, Green = 0, Blue = 0;
};

}  // namespace

bool ReadRtf(const QByteArray& Bytes, QTextDocument* Doc) {
    // Without the RTF signature the document is left untouched, and the caller can read the bytes
    // as plain text. Once the signature is there the result is true, even if the rest is cut
    // short.
    if (!Doc || !Bytes.startsWith("{\\rtf")) return false;
    TRtfReader(Bytes, Doc).Run();
    return true;
}

QByteArray WriteRtf(const QTextDocument* Doc) {
    // The tables fill up while the body is written, yet must precede it in the file. So the body
    // is built on its own and joined behind the header at the end.
    std::vector<QString> fonts;
    std::vector<QColor> colors;
    auto fontIndex = [&](const QString& f) {
        auto it = std::find(fonts.begin(), fonts.end(), f);
        if (it != fonts.end()) return static_cast<int>(it - fonts.begin());
        fonts.push_back(f);
        return static_cast<int>(fonts.size()) - 1;
    };
    auto colorIndex = [&](const QColor& c) {
        auto it = std::find(colors.begin(), colors.end(), c);
        // Colours count from 1, because entry 0 stands for the automatic colour; fonts count from
        // 0.
        if (it != colors.end()) return static_cast<int>(it - colors.begin()) + 1;
        colors.push_back(c);
        return static_cast<int>(colors.size());
    };
    QByteArray body;
    for (QTextBlock b = Doc->begin(); b.isValid(); b = b.next()) {
        // The paragraph break is written before each paragraph but the first, so the text does not
        // end with one.
        if (b != Doc->begin()) body += "\\par\n";
        const Qt::Alignment a = b.blockFormat().alignment();
        // Resets the alignment carried over from the previous paragraph, so left alignment needs
        // no word of its own.
        body += "\\pard";
        if (a & Qt::AlignHCenter) body += "\\qc";
        else if (a & Qt::AlignRight) body += "\\qr";
        else if (a & Qt::AlignJustify) body += "\\qj";
        body += ' ';
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            if (!f.isValid()) continue;
            const QTextCharFormat cf = f.charFormat();
            // Each run of equal format sits in its own group and starts from \plain, so only
            // attributes that are on need writing and none reaches the next run.
            body += "{\\plain";
            const QStringList fam = cf.fontFamilies().toStringList();
            if (!fam.isEmpty()) body += "\\f" + QByteArray::number(fontIndex(fam.first()));
            // RTF sizes are half points: 8.5 points are written as 17.
            if (cf.fontPointSize() > 0) body += "\\fs" + QByteArray::number(qRound(cf.fontPointSize() * 2));
            if (cf.fontWeight() >= QFont::Bold) body += "\\b";
            if (cf.fontItalic()) body += "\\i";
            if (cf.fontUnderline()) body += "\\ul";
            if (cf.fontStrikeOut()) body += "\\strike";
            if (cf.hasProperty(QTextFormat::ForegroundBrush))
                body += "\\cf" + QByteArray::number(colorIndex(cf.foreground().color()));
            body += ' ';
            body += TRtfExportFormatLx::EscapeText(f.text());
            body += '}';
        }
    }
    // The reader drops one empty paragraph at the end (a final \par):
    // an empty last paragraph gets its own.
    if (Doc->blockCount() > 1 && Doc->lastBlock().length() <= 1) body += "\\par\n";
    QByteArray out = "{\\rtf1\\ansi\\ansicpg1251\\deff0\\uc1{\\fonttbl";
    for (std::size_t i = 0; i < fonts.size(); ++i) {
        out += "{\\f" + QByteArray::number(static_cast<int>(i)) + "\\fcharset204 ";
        out += TRtfExportFormatLx::EscapeText(fonts[i]);
        out += ";}";
    }
    // The lone semicolon is the empty entry 0, so the first colour collected gets number 1, as
    // colorIndex gave out.
    out += "}{\\colortbl;";
    for (const QColor& c : colors)
        out += "\\red" + QByteArray::number(c.red()) + "\\green" + QByteArray::number(c.green()) + "\\blue" +
               QByteArray::number(c.blue()) + ';';
    out += "}\n" + body + "}\n";
    return out;
}

void ReplaceRichText(TRichEditStrings* Text, const String& Name, const String& Value) {
    if (!Text || Name.isEmpty()) return;
    QTextDocument* doc = Text->Document();
    int from = 0;
    for (;;) {
        // The search ignores case, as no search flags are given. Only the hit itself is replaced,
        // so the text around it keeps its format.
        QTextCursor hit = doc->find(Name, from);
        if (hit.isNull()) break;
        hit.insertText(Value);
        // Go on after the inserted value: a value holding the name is not
        // found again.
        from = hit.position();
    }
}

// ---------------------------------------------------------------- the string list

namespace {

// The text's own font where it names none: the system's dialog font in
// points, so that a text lays out alike on every machine and device.
void PrepareDocument(QTextDocument* Doc) {
    // The undo history would otherwise grow with each edit made by the list methods.
    Doc->setUndoRedoEnabled(false);
    // FormatRichRange takes the whole width of its rectangle as the text width and counts line
    // positions from its edge; a document margin would shift both.
    Doc->setDocumentMargin(0);
    QFont f(TFont::MapFontName(QStringLiteral("MS Sans Serif")));
    f.setPointSize(8);
    // Hinting fits letter widths to whole pixels of one device; without it they scale evenly with
    // the resolution.
    f.setHintingPreference(QFont::PreferNoHinting);
    Doc->setDefaultFont(f);
}

}  // namespace

TRichEditStrings::TRichEditStrings() : FDocument(std::make_unique<QTextDocument>()) {
    PrepareDocument(FDocument.get());
}

TRichEditStrings::~TRichEditStrings() = default;

int TRichEditStrings::Count() const {
    const int n = FDocument->blockCount();
    // A document has at least one paragraph, even when empty. An empty last paragraph is not
    // counted as a line, so an empty document gives 0 and two paragraphs of which the last is
    // empty give 1.
    return FDocument->lastBlock().text().isEmpty() ? n - 1 : n;
}

// Checks against paragraphs, not Count, so the empty last paragraph is a valid index although
// Count leaves it out. Insert relies on this.
bool TRichEditStrings::LineExists(int Index) const { return Index >= 0 && Index < FDocument->blockCount(); }

String TRichEditStrings::Get(int Index) const {
    if (!LineExists(Index)) throw EStringListError(QStringLiteral("List index out of bounds (%1)").arg(Index));
    return FDocument->findBlockByNumber(Index).text();
}

void TRichEditStrings::Put(int Index, const String& S) {
    if (!LineExists(Index)) return;
    const QTextBlock b = FDocument->findBlockByNumber(Index);
    QTextCursor c(FDocument.get());
    c.setPosition(b.position());
    // The length includes the paragraph separator; stopping one short replaces the text and leaves
    // the paragraph and its alignment in place.
    c.setPosition(b.position() + b.length() - 1, QTextCursor::KeepAnchor);
    c.insertText(S);
}

void TRichEditStrings::Insert(int Index, const String& S) {
    if (Index < 0) return;
    QTextCursor c(FDocument.get());
    // The new text goes in front of the paragraph, and the break then pushes the old text down.
    // Adding to an empty document also comes this way: index 0 exists, and the paragraph left
    // behind is empty and not counted.
    if (LineExists(Index)) {
        c.setPosition(FDocument->findBlockByNumber(Index).position());
        c.insertText(S);
        c.insertBlock();
        return;
    }
    // Past the end, only the position directly after the last paragraph is accepted.
    if (!LineExists(Index - 1)) return;
    const QTextBlock prev = FDocument->findBlockByNumber(Index - 1);
    // When the last paragraph is empty, the line to append belongs at its own index, which the
    // branch above serves.
    if (prev.text().isEmpty()) return;
    c.setPosition(prev.position() + prev.length() - 1);
    c.insertBlock();
    c.insertText(S);
}

void TRichEditStrings::Delete(int Index) {
    if (!LineExists(Index)) return;
    const QTextBlock b = FDocument->findBlockByNumber(Index);
    QTextCursor c(FDocument.get());
    c.setPosition(b.position());
    // Selecting up to the start of the next paragraph takes the separator along, so the paragraph
    // itself disappears. The last one has no next and is only emptied, which Count then
    // disregards.
    if (b.next().isValid()) c.setPosition(b.next().position(), QTextCursor::KeepAnchor);
    else c.setPosition(b.position() + b.length() - 1, QTextCursor::KeepAnchor);
    c.removeSelectedText();
}

void TRichEditStrings::Clear() { FDocument->clear(); }

void TRichEditStrings::SetText(const String& Text) {
    FDocument->clear();
    // The document turns each remaining line feed into a new paragraph.
    QTextCursor(FDocument.get()).insertText(NormalizedText(Text));
}

void TRichEditStrings::Assign(TPersistent* Source) {
    if (auto* rich = dynamic_cast<TRichEditStrings*>(Source)) {
        // Works on a clone, so later changes to either text do not reach the other. Assigning a
        // list to itself does nothing.
        if (rich != this) SetDocument(std::unique_ptr<QTextDocument>(rich->Document()->clone()));
        return;
    }
    TStrings::Assign(Source);
}

void TRichEditStrings::SetDocument(std::unique_ptr<QTextDocument> Doc) {
    if (!Doc) return;
    // Takes ownership and destroys the former document, so pointers obtained earlier from
    // Document() are no longer valid. The new one then gets the same default font and margin
    // settings.
    FDocument = std::move(Doc);
    PrepareDocument(FDocument.get());
}

// Counts the separator of each paragraph, the last one included, so an empty document gives 1.
int TRichEditStrings::CharacterCount() const { return FDocument->characterCount(); }

void TRichEditStrings::LoadFromStream(TStream* Stream) {
    QByteArray bytes;
    try {
        // Reads from the current position to the end. The bytes are all read before the document
        // is touched, so a failed read leaves the old text in place.
        const std::int64_t size = Stream->Size() - Stream->Position();
        if (size > 0) {
            bytes.resize(static_cast<qsizetype>(size));
            Stream->ReadBuffer(bytes.data(), size);
        }
    } catch (const Exception&) {
        throw EOutOfResources(LoadFailed);
    }
    // In plain text mode RTF is not interpreted, and its source loads as ordinary text. An empty
    // stream has no signature either and clears the text through SetText.
    if (!FPlainText && ReadRtf(bytes, FDocument.get())) return;
    SetText(DecodePlain(bytes));
}

void TRichEditStrings::SaveToStream(TStream* Stream) {
    const QByteArray bytes =
        FPlainText ? FDocument->toPlainText().replace(QChar::ParagraphSeparator, QLatin1String("\r\n")).toUtf8()
                   : WriteRtf(FDocument.get());
    try {
        // The text is fully converted before the first byte is written; a failure in the stream is
        // reported as EOutOfResources.
        Stream->WriteBuffer(bytes.constData(), bytes.size());
    } catch (const Exception&) {
        throw EOutOfResources(SaveFailed);
    }
}

void TRichEditStrings::LoadFromFile(const String& FileName) {
    TMemoryStream s;
    s.LoadFromFile(FileName);
    LoadFromStream(&s);
}

void TRichEditStrings::SaveToFile(const String& FileName) {
    TMemoryStream s;
    // Everything is collected in memory first, so the file is not opened for writing until the
    // conversion has succeeded.
    SaveToStream(&s);
    s.SaveToFile(FileName);
}

// ---------------------------------------------------------------- laying out a range

TRichTextRange TPrintTextEngine::FormatRichRange(TRichEditStrings* Text, int StartChar, const TRect& Rect, int DpiX,
                                                 int DpiY, TCanvas* Render) {
    TRichTextRange r;
    // Stays so when nothing can be laid out, or when not even the first line fits. A caller that
    // loops over pages has to notice that NextChar did not advance.
    r.NextChar = StartChar;
    QTextDocument* doc = Text->Document();
    const int length = doc->characterCount();
    // The length includes the final separator, so a NextChar equal to it means the text is used
    // up.
    if (StartChar >= length || Rect.Width() <= 0 || Rect.Height() <= 0) return r;
    // Laid out at the printer's resolution, so that lines break as printed.
    static QImage device(1, 1, QImage::Format_RGB32);
    // Resolution is set in dots per metre: 600 / 0.0254 gives 23622. The image is static because
    // the layout keeps a pointer to it after this call returns.
    device.setDotsPerMeterX(qRound(DpiX / 0.0254));
    device.setDotsPerMeterY(qRound(DpiY / 0.0254));
    doc->documentLayout()->setPaintDevice(&device);
    doc->setTextWidth(Rect.Width());
    (void)doc->documentLayout()->documentSize();

    // A negative top means that no line has been taken yet. Positions are in document coordinates,
    // counted from the start of the whole text and not of the page.
    double top = -1, bottom = 0;
    int next = StartChar;
    bool full = false;
    for (QTextBlock b = doc->findBlock(StartChar); b.isValid() && !full; b = b.next()) {
        QTextLayout* layout = b.layout();
        const double y0 = layout->position().y();
        for (int i = 0; i < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            const int lineStart = b.position() + line.textStart();
            const int lineEnd = lineStart + line.textLength();
            // Passes over lines printed earlier. The second test keeps an empty line that begins
            // exactly at StartChar, whose start and end are the same.
            if (lineEnd <= StartChar && !(lineStart == StartChar)) continue;
            const double lineTop = y0 + line.y();
            if (top < 0) top = lineTop;
            const double lineBottom = lineTop + line.height();
            // The height is measured from the first line taken. A line that would only partly fit
            // is left whole for the next page.
            if (lineBottom - top > Rect.Height()) {
                full = true;
                break;
            }
            bottom = lineBottom;
            // The next line begins after this one (and after the paragraph
            // separator at a paragraph's last line).
            next = i + 1 < layout->lineCount() ? b.position() + layout->lineAt(i + 1).textStart()
                                               : b.position() + b.length();
        }
    }
    r.NextChar = std::min(next, length);
    // Adding a half before the cast rounds to the nearest pixel: 120.6 becomes 121.
    r.UsedHeight = top < 0 ? 0 : static_cast<int>(bottom - top + 0.5);
    // Without a canvas the range is only measured, with the same line breaks as in printing.
    if (Render && r.UsedHeight > 0) {
        QPainter* p = Render->Painter();
        p->save();
        // Moves the first line taken to the top of the rectangle: with top at 1200 and Rect.Top at
        // 300 the shift is -900.
        p->translate(Rect.Left, Rect.Top - top);
        // The clip ends at the bottom of the last line that fits, since drawContents would
        // otherwise also draw the line after it.
        const QRectF clip(0, top, Rect.Width(), bottom - top);
        p->setClipRect(clip, Qt::IntersectClip);
        doc->drawContents(p, clip);
        p->restore();
    }
    return r;
}
