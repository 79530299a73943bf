// Parsing and evaluating Filter texts, and parsing Sort texts.

#include "platform/db/FilterExpr.h"

#include "platform/core/Utf8.h"

#include <cmath>
#include <cstring>

namespace {

// Declared ahead because TNode::LikeUtf8 calls it; the body stands at the end of the file, in a
// reopened anonymous namespace.
bool LikeMatchUnits(const char16_t* Value, int ValueUnits, const char16_t* Pattern, int PatternUnits);

// Three-valued logic as in SQL. A null cell makes a comparison, LIKE or IN unknown, NOT leaves it
// unknown, and Matches accepts triTrue alone: with a null A, neither "A = 1" nor "NOT A = 1"
// selects the row.
enum TTri : std::uint8_t { triFalse, triTrue, triUnknown };

enum TCmp { cmpEq, cmpNe, cmpLt, cmpGt, cmpLe, cmpGe };

// A literal value as written in the text.
struct TLiteral {
    // A boolean fills both Number and Text, so it can be set against a numeric or a text column. A
    // date fills Text alone and is converted by NumberFor.
    enum TKind { lkNull, lkNumber, lkText, lkDate, lkBool } Kind = lkNull;
    double Number = 0;
    String Text;  // the text as written (for numbers too)
};

// A text read as stored, UTF-8, code point by code point, each case-folded
// into UTF-16 as QString::toCaseFolded folds it. A text that is not
// well-formed UTF-8, or that starts with a byte order mark, is not read so:
// its reading (and the replacement of its bad bytes) is left to QString.
class TFoldedUtf8 {
public:
    // Checks for the byte order mark only; a malformed sequence shows up later, when Next returns
    // false.
    static bool Readable(std::string_view Text) { return !(Text.size() >= 3 && Text.substr(0, 3) == "\xEF\xBB\xBF"); }
    explicit TFoldedUtf8(std::string_view Text)
        : FAt(reinterpret_cast<const unsigned char*>(Text.data())), FEnd(FAt + Text.size()) {}
    // A low surrogate still waiting counts as unread text. Next reads the byte at FAt without a
    // check, so AtEnd must be false before each call.
    bool AtEnd() const { return FAt == FEnd && FPendingLow == 0; }
    // The next folded UTF-16 unit; false at a bad sequence.
    bool Next(char16_t& Unit) {
        if (FPendingLow) {
            Unit = FPendingLow;
            FPendingLow = 0;
            return true;
        }
        const unsigned char b = *FAt;
        if (b < 0x80) {
            // ASCII needs no decoding or table lookup: 'A' (65) becomes 'a' (97).
            Unit = static_cast<char16_t>(b >= 'A' && b <= 'Z' ? b + 32 : b);
            ++FAt;
            return true;
        }
        char32_t cp = 0;
        const int len = DecodeUtf8(FAt, FEnd, cp);
        if (len == 0) return false;
        FAt += len;
        const char32_t f = QChar::toCaseFolded(cp);
        if (f < 0x10000) {
            Unit = static_cast<char16_t>(f);
        } else {
            // A code point above U+FFFF takes two calls. U+10400 folds to U+10428, given out as
            // D801 now and DC28 on the next call.
            Unit = QChar::highSurrogate(f);
            FPendingLow = QChar::lowSurrogate(f);
        }
        return true;
    }
private:
    const unsigned char* FAt;
    const unsigned char* FEnd;
    char16_t FPendingLow = 0;
};

// The case-folded text of a cell into Out (reused from row to row); false
// when the stored bytes must be read by QString.
bool FoldUtf8(std::string_view Text, std::u16string& Out) {
    Out.clear();
    if (!TFoldedUtf8::Readable(Text)) return false;
    TFoldedUtf8 r(Text);
    char16_t u;
    while (!r.AtEnd()) {
        // Out holds the part read so far, so on false the caller must not use it.
        if (!r.Next(u)) return false;
        Out.push_back(u);
    }
    return true;
}

}  // namespace

// One node of the parsed tree. The texts in it are folded and the numbers converted while parsing,
// so evaluation only has to read and fold the cell. Kind decides which of the other fields carry
// meaning.
struct TFilterExpr::TNode {
    enum TKind { nkAnd, nkOr, nkNot, nkCompare, nkLike, nkIsNull, nkIn } Kind;
    // AND and OR hold their whole chain of terms in Items, so that a long
    // chain costs no depth; NOT holds its operand in A.
    std::unique_ptr<TNode> A;
    std::vector<std::unique_ptr<TNode>> Items;
    // The column's number in the source given to Parse. Evaluation passes it to the source given
    // to Matches, so both must number their columns alike.
    int Col = -1;
    bool Numeric = false;  // compare as numbers, else as case-folded texts
    TCmp Cmp = cmpEq;
    double Number = 0;
    String Text;
    // The values of an IN list: Numbers when Numeric is set, Texts otherwise.
    std::vector<double> Numbers;
    std::vector<String> Texts;
    // LIKE: the pattern's units before its first wildcard, and whether
    // only wildcards follow them.
    int Lead = 0;
    bool PrefixOnly = false;

    explicit TNode(TKind k) : Kind(k) {}

    // Takes a pattern that is already case-folded. "ab%" gives Lead 2 and PrefixOnly true, "ab%c"
    // gives 2 and false. "abc" gives Lead 3, the whole length, and PrefixOnly false, which
    // LikeUtf8 treats as plain equality. "%" alone gives 0 and true and so matches every non-null
    // cell.
    void SetLikePattern(const String& Folded) {
        Text = Folded;
        Lead = 0;
        while (Lead < Text.size() && Text[Lead] != u'%' && Text[Lead] != u'*') ++Lead;
        PrefixOnly = Lead < Text.size();
        for (int k = Lead; k < Text.size(); ++k) PrefixOnly = PrefixOnly && (Text[k] == u'%' || Text[k] == u'*');
    }

    // The cell's text case-folded into a buffer reused from row to row;
    // null when the source keeps no UTF-8 for it or its bytes are left to
    // QString.
    static const std::u16string* FoldedCell(const TFilterRowSource& src, int col, std::int64_t row) {
        // One buffer per thread serves all nodes, so the returned pointer holds good only until
        // the next call on the same thread.
        thread_local std::u16string buffer;
        std::string_view u8;
        if (!src.Utf8Text(col, row, u8) || !FoldUtf8(u8, buffer)) return nullptr;
        return &buffer;
    }

    // LIKE over the stored UTF-8: the leading literal units are compared as
    // they are read, so most rows are decided by their first letters.
    // -1 when the bytes are left to QString.
    int LikeUtf8(std::string_view Value) const {
        if (!TFoldedUtf8::Readable(Value)) return -1;
        TFoldedUtf8 r(Value);
        const char16_t* p = reinterpret_cast<const char16_t*>(Text.utf16());
        char16_t u;
        // Up to a bad sequence, QString reads the same units: a difference
        // before it decides.
        for (int k = 0; k < Lead; ++k) {
            // The value ended inside the literal prefix, so it cannot match.
            if (r.AtEnd()) return 0;
            if (!r.Next(u)) return -1;
            if (u != p[k]) return 0;
        }
        // The wildcards left in the pattern match whatever follows, even nothing, so the rest of
        // the value is not read.
        if (PrefixOnly) return 1;
        // Without a wildcard the prefix was the whole pattern, and the value must end here as
        // well.
        if (Lead == Text.size()) return r.AtEnd() ? 1 : 0;
        thread_local std::u16string buffer;
        // The value is folded again from its start, because the matcher below takes whole texts.
        // Bad bytes after the prefix are met here and send the row to QString.
        if (!FoldUtf8(Value, buffer)) return -1;
        return LikeMatchUnits(buffer.data(), static_cast<int>(buffer.size()), p, static_cast<int>(Text.size())) ? 1 : 0;
    }

    // AND ends at the first false term, OR at the first true one; short of
    // that, one unknown term makes the chain unknown.
    TTri EvalChain(TTri decisive, const TFilterRowSource& src, std::int64_t row) const {
        // Starts from the result of a chain with no decisive or unknown term. An unknown term does
        // not end the loop, since a later one may still decide: unknown AND false is false,
        // unknown OR true is true.
        TTri r = decisive == triFalse ? triTrue : triFalse;
        for (const auto& item : Items) {
            const TTri a = item->Eval(src, row);
            if (a == decisive) return decisive;
            if (a == triUnknown) r = triUnknown;
        }
        return r;
    }

    TTri Eval(const TFilterRowSource& src, std::int64_t row) const {
        switch (Kind) {
        case nkAnd:
            return EvalChain(triFalse, src, row);
        case nkOr:
            return EvalChain(triTrue, src, row);
        case nkNot: {
            TTri a = A->Eval(src, row);
            return a == triUnknown ? triUnknown : (a == triTrue ? triFalse : triTrue);
        }
        case nkIsNull:
            return src.IsNull(Col, row) ? triTrue : triFalse;
        case nkCompare: {
            // Unknown for every operation, so "<>" does not select rows with a null cell either.
            if (src.IsNull(Col, row)) return triUnknown;
            int c;
            if (Numeric) {
                double v = src.AsFloat(Col, row);
                c = v < Number ? -1 : (v > Number ? 1 : 0);
            } else {
                // Both sides are folded, so a plain comparison of UTF-16 units ignores case. The
                // order of < and > is by unit value, not by the rules of a language.
                if (const std::u16string* f = FoldedCell(src, Col, row))
                    c = QStringView(f->data(), static_cast<qsizetype>(f->size())).compare(QStringView(Text));
                else
                    c = src.AsText(Col, row).toCaseFolded().compare(Text);
                c = c < 0 ? -1 : (c > 0 ? 1 : 0);
            }
            bool r = false;
            switch (Cmp) {
            case cmpEq: r = c == 0; break;
            case cmpNe: r = c != 0; break;
            case cmpLt: r = c < 0; break;
            case cmpGt: r = c > 0; break;
            case cmpLe: r = c <= 0; break;
            case cmpGe: r = c >= 0; break;
            }
            return r ? triTrue : triFalse;
        }
        case nkLike: {
            if (src.IsNull(Col, row)) return triUnknown;
            std::string_view u8;
            // A result of -1 falls through to the QString reading below, as does a source without
            // UTF-8 for this cell.
            if (src.Utf8Text(Col, row, u8))
                if (const int r = LikeUtf8(u8); r >= 0) return r ? triTrue : triFalse;
            return LikeMatch(src.AsText(Col, row).toCaseFolded(), Text) ? triTrue : triFalse;
        }
        case nkIn: {
            if (src.IsNull(Col, row)) return triUnknown;
            if (Numeric) {
                double v = src.AsFloat(Col, row);
                // Exact equality of doubles, as for "=" in nkCompare.
                for (double n : Numbers)
                    if (v == n) return triTrue;
            } else if (const std::u16string* f = FoldedCell(src, Col, row)) {
                const QStringView v(f->data(), static_cast<qsizetype>(f->size()));
                for (const String& t : Texts)
                    if (v == QStringView(t)) return triTrue;
            } else {
                String v = src.AsText(Col, row).toCaseFolded();
                for (const String& t : Texts)
                    if (v == t) return triTrue;
            }
            return triFalse;
        }
        }
        return triFalse;
    }
};

namespace {

// Booleans and dates count as numeric: a boolean is compared as 0 or 1, a date as its TDateTime
// value. The other types are compared as folded text.
bool IsNumericColumn(TFieldType t) {
    return IsNumericFieldType(t) || t == ftBoolean || IsDateTimeFieldType(t);
}

// A recursive descent parser: ParseOr calls ParseAnd, which calls ParseUnary, which reads a
// predicate or goes back to ParseOr for a parenthesis. All methods share the cursor i and leave it
// behind what they have taken. Errors leave by exception, so no half-built node reaches a caller.
class TParser {
public:
    TParser(const String& text, const TFilterRowSource& src) : s(text), src(src) {}

    std::unique_ptr<TFilterExpr::TNode> ParseAll() {
        SkipSpaces();
        if (i >= s.size()) Fail(QStringLiteral("текст пуст"));
        auto n = ParseOr();
        SkipSpaces();
        // A complete expression followed by something else, as in "A = 1 B = 2", is an error
        // rather than a filter cut short. Positions in messages count from 1.
        if (i < s.size()) Fail(QStringLiteral("лишний текст в позиции %1").arg(i + 1));
        return n;
    }

    [[noreturn]] void Fail(const String& why) const {
        // Both arguments go into one arg call, which replaces in a single pass; chained calls
        // would also replace a "%2" found in the user's filter, for example in a LIKE pattern.
        throw EDatabaseError(QStringLiteral("Неверное выражение фильтра «%1»: %2").arg(s, why));
    }

    const String& s;
    const TFilterRowSource& src;
    int i = 0;

    void SkipSpaces() {
        while (i < s.size() && s[i].isSpace()) ++i;
    }

    static bool IsWordChar(QChar c) { return c.isLetterOrNumber() || c == u'_'; }

    // Case-insensitive keyword at the position, not followed by a word character.
    bool PeekKeyword(const char* kw) const {
        int n = static_cast<int>(std::strlen(kw));
        if (i + n > s.size()) return false;
        for (int k = 0; k < n; ++k)
            if (s[i + k].toUpper() != QChar(kw[k])) return false;
        return i + n >= s.size() || !IsWordChar(s[i + n]);
    }

    // On failure the cursor has moved past spaces but no further, so callers can try one keyword
    // after another.
    bool Keyword(const char* kw) {
        SkipSpaces();
        if (!PeekKeyword(kw)) return false;
        i += static_cast<int>(std::strlen(kw));
        return true;
    }

    bool Char(QChar c) {
        SkipSpaces();
        if (i < s.size() && s[i] == c) {
            ++i;
            return true;
        }
        return false;
    }

    // Parentheses and NOT nest by recursion, here and in the evaluation; a
    // text nested deeper than any hand-written filter is refused before the
    // stack runs out.
    static constexpr int MaxDepth = 200;
    int depth = 0;

    // Counts the active ParseUnary calls. The predicate takes a level too, so 199 parentheses
    // around it pass and 200 are refused. If the constructor throws, the destructor does not run
    // and depth stays raised, which no longer matters as the whole parse ends.
    struct TDepthGuard {
        TParser& p;
        explicit TDepthGuard(TParser& parser) : p(parser) {
            if (++p.depth > MaxDepth) p.Fail(QStringLiteral("вложенность глубже %1 уровней").arg(MaxDepth));
        }
        ~TDepthGuard() { --p.depth; }
    };

    // AND binds tighter than OR: "A=1 OR B=2 AND C=3" becomes an OR of A=1 and an AND node. A lone
    // term is returned as it is, without a chain node around it.
    std::unique_ptr<TFilterExpr::TNode> ParseOr() {
        auto left = ParseAnd();
        if (!PeekOperator("OR")) return left;
        auto n = std::make_unique<TFilterExpr::TNode>(TFilterExpr::TNode::nkOr);
        n->Items.push_back(std::move(left));
        while (Keyword("OR")) n->Items.push_back(ParseAnd());
        return n;
    }

    std::unique_ptr<TFilterExpr::TNode> ParseAnd() {
        auto left = ParseUnary();
        if (!PeekOperator("AND")) return left;
        auto n = std::make_unique<TFilterExpr::TNode>(TFilterExpr::TNode::nkAnd);
        n->Items.push_back(std::move(left));
        while (Keyword("AND")) n->Items.push_back(ParseUnary());
        return n;
    }

    bool PeekOperator(const char* kw) {
        SkipSpaces();
        return PeekKeyword(kw);
    }

    std::unique_ptr<TFilterExpr::TNode> Not(std::unique_ptr<TFilterExpr::TNode> a) {
        auto n = std::make_unique<TFilterExpr::TNode>(TFilterExpr::TNode::nkNot);
        n->A = std::move(a);
        return n;
    }

    std::unique_ptr<TFilterExpr::TNode> ParseUnary() {
        TDepthGuard guard(*this);
        // NOT takes just the next unary term: "NOT A=1 AND B=2" means (NOT A=1) AND B=2. As the
        // keyword is tried before a field name, a field called NOT has to be written in brackets.
        if (Keyword("NOT")) return Not(ParseUnary());
        if (Char(u'(')) {
            auto n = ParseOr();
            if (!Char(u')')) Fail(QStringLiteral("в позиции %1 ожидается «)»").arg(i + 1));
            return n;
        }
        return ParsePredicate();
    }

    int ParseField() {
        SkipSpaces();
        String name;
        if (i < s.size() && s[i] == u'[') {
            // Brackets admit names with spaces or punctuation; the first "]" ends the name, so it
            // cannot contain one.
            int close = s.indexOf(u']', i + 1);
            if (close < 0) Fail(QStringLiteral("нет «]»"));
            name = s.mid(i + 1, close - i - 1).trimmed();
            i = close + 1;
        } else {
            int start = i;
            while (i < s.size() && IsWordChar(s[i])) ++i;
            name = s.mid(start, i - start);
        }
        if (name.isEmpty()) Fail(QStringLiteral("в позиции %1 ожидается имя поля").arg(i + 1));
        // Names are resolved while parsing, so an unknown field is reported before a single row is
        // looked at.
        int col = src.FindColumn(name);
        if (col < 0) Fail(QStringLiteral("поле «%1» не найдено").arg(name));
        return col;
    }

    // Reads one value without regard to the column's type; NumberFor converts it later. With
    // inList set, a comma ends a number instead of belonging to it.
    TLiteral ParseLiteral(bool inList) {
        SkipSpaces();
        TLiteral lit;
        if (i >= s.size()) Fail(QStringLiteral("в конце ожидается значение"));
        QChar c = s[i];
        if (c == u'\'' || c == u'"') {
            String t;
            ++i;
            for (;;) {
                if (i >= s.size()) Fail(QStringLiteral("кавычка не закрыта"));
                if (s[i] == c) {
                    // A doubled quote stands for one: 'it''s' gives it's. The other kind of quote
                    // is an ordinary character inside the text.
                    if (i + 1 < s.size() && s[i + 1] == c) {
                        t += c;
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                t += s[i++];
            }
            lit.Kind = TLiteral::lkText;
            lit.Text = t;
            return lit;
        }
        if (c == u'#') {
            int close = s.indexOf(u'#', i + 1);
            if (close < 0) Fail(QStringLiteral("«#» не закрыт"));
            lit.Kind = TLiteral::lkDate;
            lit.Text = s.mid(i + 1, close - i - 1).trimmed();
            i = close + 1;
            return lit;
        }
        // An unquoted word other than these three finds no digits below and is refused, so text
        // values need quotes.
        if (PeekKeyword("NULL")) { i += 4; lit.Kind = TLiteral::lkNull; return lit; }
        if (PeekKeyword("TRUE")) { i += 4; lit.Kind = TLiteral::lkBool; lit.Number = 1; lit.Text = QStringLiteral("True"); return lit; }
        if (PeekKeyword("FALSE")) { i += 5; lit.Kind = TLiteral::lkBool; lit.Number = 0; lit.Text = QStringLiteral("False"); return lit; }
        // A number: digits with '.' or the regional separator; outside an
        // IN list a ',' between digits is taken as the decimal comma.
        int start = i;
        if (c == u'-' || c == u'+') ++i;
        const QChar dec = FormatSettings().DecimalSeparator;
        bool digits = false, point = false;
        while (i < s.size()) {
            QChar d = s[i];
            if (d.isDigit()) { digits = true; ++i; continue; }
            // The comma counts as a decimal sign only if it is also the regional separator. Then
            // "1,5" is 1.5 in a comparison but two values in IN (1,5). The dot is accepted in both
            // places.
            bool sep = d == u'.' || (d == dec && d != u',') || (d == u',' && dec == u',' && !inList);
            // A separator is taken once and only before a digit, so "1.2.3" stops after 1.2 and
            // the rest is left for the caller to reject.
            if (sep && !point && i + 1 < s.size() && s[i + 1].isDigit()) { point = true; ++i; continue; }
            break;
        }
        if (digits && i < s.size() && (s[i] == u'e' || s[i] == u'E')) {
            int save = i++;
            if (i < s.size() && (s[i] == u'+' || s[i] == u'-')) ++i;
            if (i < s.size() && s[i].isDigit()) {
                while (i < s.size() && s[i].isDigit()) ++i;
            } else {
                // No digit follows the "e", so it is handed back; the check below then refuses
                // "1e" because a word character touches the number.
                i = save;
            }
        }
        if (!digits || (i < s.size() && IsWordChar(s[i])))
            Fail(QStringLiteral("в позиции %1 ожидается значение").arg(start + 1));
        lit.Kind = TLiteral::lkNumber;
        lit.Text = s.mid(start, i - start);
        String norm = lit.Text;
        norm.replace(u',', u'.');
        if (dec != u'.' && dec != u',') norm.replace(dec, u'.');
        bool ok = false;
        lit.Number = norm.toDouble(&ok);
        if (!ok) Fail(QStringLiteral("«%1» не является числом").arg(lit.Text));
        return lit;
    }

    // Sets out only when it returns true. The ISO form is read the same way everywhere; otherwise
    // accessOrder chooses between month first, used for #...# literals, and TryStrToDateTime, used
    // for quoted ones. #03/04/2024# is therefore the 4th of March.
    static bool ParseDateText(const String& t, double& out, bool accessOrder) {
        String x = t.trimmed();
        // ISO first: yyyy-mm-dd[ hh:mm[:ss]]
        if (x.size() >= 10 && x[4] == u'-' && x[7] == u'-') {
            bool ok1, ok2, ok3;
            int y = x.mid(0, 4).toInt(&ok1), m = x.mid(5, 2).toInt(&ok2), d = x.mid(8, 2).toInt(&ok3);
            TDateTime date;
            if (!(ok1 && ok2 && ok3) || !TryEncodeDate(y, m, d, date)) return false;
            String rest = x.mid(10).trimmed();
            // Accepts "2024-03-04T10:30" as well as a space before the time.
            if (rest.startsWith(u'T')) rest = rest.mid(1);
            TDateTime time = 0;
            if (!rest.isEmpty()) {
                QStringList p = rest.split(u':');
                if (p.size() < 2) return false;
                double sec = p.size() > 2 ? p[2].toDouble() : 0;
                // Checked before it becomes an integer: "1e10" seconds would not fit.
                if (!(sec >= 0 && sec < 60)) return false;
                // The seconds are split into a whole part and milliseconds: 12.25 gives 12 and
                // 250.
                if (!TryEncodeTime(p[0].toInt(), p[1].toInt(), static_cast<int>(sec), static_cast<int>(std::lround((sec - std::floor(sec)) * 1000)) % 1000, time))
                    return false;
            }
            out = date + time;
            return true;
        }
        if (accessOrder) {
            // MM/DD/YYYY [hh:mm[:ss]]
            QStringList parts = x.split(u' ', Qt::SkipEmptyParts);
            if (parts.isEmpty()) return false;
            QStringList d = parts[0].split(u'/');
            if (d.size() != 3) return false;
            TDateTime date, time = 0;
            // The parts arrive as month, day, year and are passed as year, month, day.
            if (!TryEncodeDate(d[2].toInt(), d[0].toInt(), d[1].toInt(), date)) return false;
            if (parts.size() > 1) {
                QStringList p = parts[1].split(u':');
                if (p.size() < 2 || !TryEncodeTime(p[0].toInt(), p[1].toInt(), p.size() > 2 ? p[2].toInt() : 0, 0, time))
                    return false;
            }
            out = date + time;
            return true;
        }
        TDateTime v;
        if (TryStrToDateTime(x, v)) { out = v; return true; }
        return false;
    }

    // The literal as a number for a numeric, boolean or date column.
    double NumberFor(int col, const TLiteral& lit) {
        // The column's type matters mainly for quoted text, which is read as a date, a boolean
        // word or a number depending on it.
        TFieldType t = src.ColumnType(col);
        double v = 0;
        switch (lit.Kind) {
        case TLiteral::lkNumber:
        case TLiteral::lkBool:
            v = lit.Number;
            break;
        case TLiteral::lkDate:
            if (!ParseDateText(lit.Text, v, true)) Fail(QStringLiteral("«%1» не является датой").arg(lit.Text));
            break;
        case TLiteral::lkText:
            if (IsDateTimeFieldType(t)) {
                if (!ParseDateText(lit.Text, v, false)) Fail(QStringLiteral("«%1» не является датой").arg(lit.Text));
            } else if (t == ftBoolean && (lit.Text.compare(u"True", Qt::CaseInsensitive) == 0 || lit.Text.compare(u"False", Qt::CaseInsensitive) == 0)) {
                v = lit.Text.compare(u"True", Qt::CaseInsensitive) == 0 ? 1 : 0;
            } else {
                String norm = lit.Text.trimmed();
                if (!TryStrToFloat(norm, v)) {
                    bool ok = false;
                    v = norm.toDouble(&ok);
                    if (!ok) Fail(QStringLiteral("«%1» не является числом").arg(lit.Text));
                }
            }
            break;
        // ParsePredicate deals with NULL before calling here, so the 0 left in v is not used as a
        // value.
        case TLiteral::lkNull:
            break;
        }
        // Booleans: any non-zero number stands for true (-1 included).
        if (t == ftBoolean) v = v != 0 ? 1 : 0;
        return v;
    }

    // Reads a field and then tries the forms after it in turn: IS NULL, LIKE, IN, and last a
    // comparison. Literals are converted at once, so a value that does not suit the column fails
    // here and not during evaluation.
    std::unique_ptr<TFilterExpr::TNode> ParsePredicate() {
        using N = TFilterExpr::TNode;
        int col = ParseField();
        const bool numeric = IsNumericColumn(src.ColumnType(col));
        if (Keyword("IS")) {
            bool negate = Keyword("NOT");
            if (!Keyword("NULL")) Fail(QStringLiteral("после IS ожидается NULL"));
            auto n = std::make_unique<N>(N::nkIsNull);
            n->Col = col;
            // The std::move is needed in both branches: a conditional expression gets no implicit
            // move from a local, and a unique_ptr cannot be copied.
            return negate ? Not(std::move(n)) : std::move(n);
        }
        // This NOT stands after the field, as in "A NOT LIKE 'x%'". It must be followed by LIKE or
        // IN, which is checked once both have been tried.
        bool negate = Keyword("NOT");
        if (Keyword("LIKE")) {
            TLiteral lit = ParseLiteral(false);
            if (lit.Kind == TLiteral::lkNull) Fail(QStringLiteral("для LIKE нужен образец"));
            auto n = std::make_unique<N>(N::nkLike);
            n->Col = col;
            // Uses the literal's text whatever its kind, so LIKE 12 has the pattern "12". Numeric
            // columns are matched by their text too.
            n->SetLikePattern(lit.Text.toCaseFolded());
            return negate ? Not(std::move(n)) : std::move(n);
        }
        if (Keyword("IN")) {
            if (!Char(u'(')) Fail(QStringLiteral("после IN ожидается «(»"));
            auto n = std::make_unique<N>(N::nkIn);
            n->Col = col;
            n->Numeric = numeric;
            for (;;) {
                TLiteral lit = ParseLiteral(true);
                if (lit.Kind == TLiteral::lkNull) Fail(QStringLiteral("NULL не может стоять в списке IN"));
                if (numeric) n->Numbers.push_back(NumberFor(col, lit));
                else n->Texts.push_back(lit.Text.toCaseFolded());
                // After a comma the loop asks for another literal, so "(1,)" is an error, and so
                // is an empty list.
                if (Char(u',')) continue;
                if (Char(u')')) break;
                Fail(QStringLiteral("в позиции %1 ожидается «,» или «)»").arg(i + 1));
            }
            return negate ? Not(std::move(n)) : std::move(n);
        }
        if (negate) Fail(QStringLiteral("после NOT ожидается LIKE или IN"));
        SkipSpaces();
        TCmp cmp;
        // mid returns a shorter text at the end of the filter, so no bounds check is needed. The
        // two-character operations are tested first, or "<=" would be taken as "<" with "=" left
        // over.
        auto two = [&](const char* op) { return s.mid(i, 2) == QLatin1String(op); };
        if (two("<>") || two("!=")) { cmp = cmpNe; i += 2; }
        else if (two("<=")) { cmp = cmpLe; i += 2; }
        else if (two(">=")) { cmp = cmpGe; i += 2; }
        else if (i < s.size() && s[i] == u'=') { cmp = cmpEq; ++i; }
        else if (i < s.size() && s[i] == u'<') { cmp = cmpLt; ++i; }
        else if (i < s.size() && s[i] == u'>') { cmp = cmpGt; ++i; }
        else Fail(QStringLiteral("в позиции %1 ожидается операция").arg(i + 1));
        TLiteral lit = ParseLiteral(false);
        if (lit.Kind == TLiteral::lkNull) {
            // "= NULL" and "<> NULL" stand for IS NULL and IS NOT NULL.
            if (cmp != cmpEq && cmp != cmpNe) Fail(QStringLiteral("NULL сравнивается только операциями = и <>"));
            // A compare node would yield unknown on null cells, so the test for NULL needs a node
            // of its own.
            auto n = std::make_unique<N>(N::nkIsNull);
            n->Col = col;
            return cmp == cmpNe ? Not(std::move(n)) : std::move(n);
        }
        auto n = std::make_unique<N>(N::nkCompare);
        n->Col = col;
        n->Cmp = cmp;
        n->Numeric = numeric;
        if (numeric) n->Number = NumberFor(col, lit);
        else n->Text = lit.Text.toCaseFolded();
        return n;
    }
};

}  // namespace

// Defined here, where TNode is a complete type, because destroying FRoot has to delete a TNode.
TFilterExpr::~TFilterExpr() = default;

// Throws EDatabaseError on a bad text, so a returned object has a root. The tree keeps copies of
// the literals and column numbers, not references to Text or Source.
std::unique_ptr<TFilterExpr> TFilterExpr::Parse(const String& Text, const TFilterRowSource& Source) {
    TParser p(Text, Source);
    std::unique_ptr<TFilterExpr> e(new TFilterExpr());
    e->FRoot = p.ParseAll();
    return e;
}

bool TFilterExpr::Matches(const TFilterRowSource& Source, std::int64_t Row) const {
    return FRoot->Eval(Source, Row) == triTrue;
}

// Turns a text such as "[Last Name] DESC, City" into two keys in the order written. One bad item
// throws, and no partial list is returned.
std::vector<TSortKey> ParseSortText(const String& Text, const TFilterRowSource& Source) {
    std::vector<TSortKey> keys;
    const QStringList items = Text.split(u',');
    for (const String& raw : items) {
        String item = raw.trimmed();
        if (item.isEmpty()) {
            // An empty text splits into one empty item and means no sorting; an empty item among
            // others, as in "A,,B", is an error.
            if (items.size() == 1) break;
            throw EDatabaseError(QStringLiteral("Неверный порядок сортировки «%1»: пустой элемент").arg(Text));
        }
        String name;
        String rest;
        if (item.startsWith(u'[')) {
            int close = item.indexOf(u']');
            if (close < 0) throw EDatabaseError(QStringLiteral("Неверный порядок сортировки «%1»: нет «]»").arg(Text));
            name = item.mid(1, close - 1).trimmed();
            rest = item.mid(close + 1).trimmed();
        } else {
            int sp = item.indexOf(u' ');
            name = sp < 0 ? item : item.left(sp);
            rest = sp < 0 ? String() : item.mid(sp + 1).trimmed();
        }
        TSortKey k;
        k.Column = Source.FindColumn(name);
        if (k.Column < 0) throw EDatabaseError(QStringLiteral("Неверный порядок сортировки «%1»: поле «%2» не найдено").arg(Text, name));
        // The direction is read without regard to case. ASC and a missing direction both leave
        // Descending at its default.
        if (rest.compare(u"DESC", Qt::CaseInsensitive) == 0) k.Descending = true;
        else if (!rest.isEmpty() && rest.compare(u"ASC", Qt::CaseInsensitive) != 0)
            throw EDatabaseError(QStringLiteral("Неверный порядок сортировки «%1»: «%2» — не ASC и не DESC").arg(Text, rest));
        keys.push_back(k);
    }
    return keys;
}

// Compares unit by unit and does not fold, so callers that want to ignore case must fold both
// texts first, as Eval does.
bool LikeMatch(const String& Value, const String& Pattern) {
    return LikeMatchUnits(reinterpret_cast<const char16_t*>(Value.utf16()), static_cast<int>(Value.size()),
                          reinterpret_cast<const char16_t*>(Pattern.utf16()), static_cast<int>(Pattern.size()));
}

namespace {

// Matches without recursion, remembering only the last wildcard: earlier ones already took the
// shortest stretch that worked, so revisiting them gains nothing. "%" and "*" both stand for zero
// or more units, and no other character is special.
bool LikeMatchUnits(const char16_t* v, int vn, const char16_t* p, int pn) {
    int vi = 0, pi = 0, starP = -1, starV = 0;
    auto wild = [](char16_t c) { return c == u'%' || c == u'*'; };
    while (vi < vn) {
        // The wildcard first takes nothing; starP and starV record where to resume if the
        // following text does not fit.
        if (pi < pn && wild(p[pi])) {
            starP = pi++;
            starV = vi;
        } else if (pi < pn && p[pi] == v[vi]) {
            ++pi;
            ++vi;
        } else if (starP >= 0) {
            // Lets the wildcard take one more unit and retries the pattern after it. For "abcbd"
            // and "a%bd", the try at the first "b" fails on "c", the one at "c" fails at once, and
            // the one at the second "b" reaches the end.
            pi = starP + 1;
            vi = ++starV;
        } else {
            return false;
        }
    }
    while (pi < pn && wild(p[pi])) ++pi;
    // Once the value is used up, the pattern may have only wildcards left. An empty value thus
    // matches "%" or an empty pattern, but not "a%".
    return pi == pn;
}

}  // namespace
