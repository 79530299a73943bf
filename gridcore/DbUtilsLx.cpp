/*
 * Turns the filter text a user types for a column into an expression of one or two conditions, and
 * writes such expressions out again as a local data set filter or as SQL. ParseSTFilterExpression
 * drives a token reader over the text and converts the operands to the expression's type at the
 * end. BuildFilterText then goes through the columns, has a formatter write the conditions of each
 * expression, and joins the results with AND. The formatter decides between the local and the SQL
 * form, and a date callback can decide how dates are written. ReplaceSQLFilterLine finally puts a
 * finished filter into a statement at its marker line.
 */
#include "gridcore/DbUtilsLx.h"

#include "platform/core/SysUtils.h"

#include <cmath>

// Marks the line of a statement that ReplaceSQLFilterLine rewrites. It has to stand at the very
// start of that line, and letter case does not matter.
const String SQLFilterMarkerLx = QStringLiteral("/*FILTER*/");

namespace {

// Indexed directly by the numeric value of TSTFilterOperatorLx, as is OperatorSigns below. Both
// tables must keep the order of that enum and grow together with it, or conditions are written
// with the wrong operator.
const char* const OperatorTexts[] = {"",      "=",        "<>", ">",      "<",       ">=",          "<=", "LIKE",
                                     "NOT LIKE", "IN",     "NOT IN", "IS NULL", "IS NOT NULL", "AND", "OR", ""};
const char* const OperatorSigns[] = {"", "=", "<>", ">", "<", ">=", "<=", "~", "!~", "In", "!In", "Null", "Null",
                                     "AND", "OR", ""};

// The translatable keyword texts, matched besides the fixed English ones.
const char* const KeywordNot = "Not";
const char* const KeywordAnd = "AND";
const char* const KeywordOr = "OR";
const char* const KeywordIn = "In";
const char* const KeywordNull = "Null";

// These messages end in a colon and a space because Fail appends the complete filter text to them.
const char* const SQuoteIsAbsent = "Quote is absent: ";
const char* const SBracketExpected = "'(' expected: ";
const char* const SErrorInExpression = "Error in expression: ";
const char* const SUnexpectedAfterOperator = "Unexpected expression after operator: ";
const char* const SUnexpectedAndOr = "Unexpected AND or OR: ";
const char* const SIncorrectExpression = "Incorrect expression: ";
const char* const SUnexpectedBeforeNull = "Unexpected expression before Null: ";

// Word characters matter only for recognising keywords, not for reading values. The bracket is a
// stop, so "In(1" still yields the word "In", while "Android" is read whole and is not mistaken
// for AND.
bool IsWordChar(QChar c) {
    if (c.unicode() < 32 || c == u' ' || c == u'"') return false;
    static const QString Stops = QStringLiteral("!&'()+,-.<=>|~");
    return !Stops.contains(c);
}

enum TKeyword { kwNone, kwNot, kwAnd, kwOr, kwLike, kwIn, kwNull };

// Compares in upper case against the fixed English word and the translated one. An empty word, as
// found at the end of the text or at a stop character such as ")", is no keyword.
TKeyword KeywordOf(const QStringView Word) {
    if (Word.isEmpty()) return kwNone;
    const String w = Word.toString().toUpper();
    auto is = [&w](const char* Fixed, const char* Translated) {
        return w == QLatin1String(Fixed) || (Translated && *Translated && w == QString::fromUtf8(Translated).toUpper());
    };
    if (is("NOT", KeywordNot)) return kwNot;
    if (is("AND", KeywordAnd)) return kwAnd;
    if (is("OR", KeywordOr)) return kwOr;
    if (is("LIKE", nullptr)) return kwLike;
    if (is("IN", KeywordIn)) return kwIn;
    if (is("NULL", KeywordNull)) return kwNull;
    return kwNone;
}

// Value is filled only for foValue. foNon stands for several cases: the end of the text, an
// opening bracket, or a NOT that no suitable operator follows. The parser tells the end from the
// others with AtEnd.
struct TToken {
    TSTFilterOperatorLx Op = foNon;
    Variant Value = Variant::Null();
};

// Reads the filter text; positions are 0-based here.
class TFilterReader {
public:
    TFilterReader(const String& Text, bool DefaultListMode)
        : FText(Text), FDefaultListMode(DefaultListMode), FListMode(DefaultListMode) {}

    [[noreturn]] void Fail(const char* Message) const { throw Exception(QString::fromUtf8(Message) + FText); }

    qsizetype Pos = 0;
    bool AtEnd() const { return Pos >= FText.size(); }
    void SetListMode(bool On) { FListMode = On; }
    void ResetListMode() { FListMode = FDefaultListMode; }
    void SkipSpaces() {
        while (Pos < FText.size() && FText[Pos] == u' ') ++Pos;
    }
    // Gives a null character past the end, so look-ahead by one or two places and the loops that
    // skip spaces need no length check of their own.
    QChar At(qsizetype P) const { return P < FText.size() ? FText[P] : QChar(); }

    // Reads one token and moves Pos behind it, and behind the spaces that follow an operator. The
    // two-character signs are tested before their first character alone, otherwise "<>" would be
    // read as "<" and "!=" as a NOT. Text that starts with neither a sign nor a keyword is read as
    // a value.
    TToken ReadToken() {
        SkipSpaces();
        TToken t;
        const QChar c = At(Pos);
        const QChar n = At(Pos + 1);
        if (AtEnd()) return t;  // nothing left: no value, foNon
        if (c == u'=') { t.Op = foEqual; ++Pos; }
        else if (c == u'<' && n == u'>') { t.Op = foNotEqual; Pos += 2; }
        else if (c == u'!' && n == u'=') { t.Op = foNotEqual; Pos += 2; }
        else if (c == u'>') { t.Op = n == u'=' ? foGreaterOrEqual : foGreaterThan; Pos += n == u'=' ? 2 : 1; }
        else if (c == u'<') { t.Op = n == u'=' ? foLessOrEqual : foLessThan; Pos += n == u'=' ? 2 : 1; }
        else if (c == u'~') { t.Op = foLike; ++Pos; }
        else if (c == u'&') { t.Op = foAND; ++Pos; }
        else if (c == u'|') { t.Op = foOR; ++Pos; }
        else if (c == u'!') { ++Pos; return ReadAfterNot(); }
        else if (c == u'(') { ++Pos; return t; }
        else if (c == u'\'') { return ReadValueToken(); }
        else {
            const qsizetype End = WordEnd(Pos);
            switch (KeywordOf(QStringView(FText).mid(Pos, End - Pos))) {
            case kwNone: return ReadValueToken();
            case kwNot: Pos = End; return ReadAfterNot();
            case kwAnd: t.Op = foAND; break;
            case kwOr: t.Op = foOR; break;
            case kwLike: t.Op = foLike; break;
            case kwIn: t.Op = foIn; break;
            case kwNull: t.Op = foNull; break;
            }
            Pos = End;
        }
        SkipSpaces();
        // The opening bracket is consumed as part of In, so the next token is already the first
        // list value. NOT IN gets the same treatment, because ReadAfterNot reads its In through
        // this method.
        if (t.Op == foIn) ExpectBracket();
        return t;
    }

private:
    qsizetype WordEnd(qsizetype P) const {
        while (P < FText.size() && IsWordChar(FText[P])) ++P;
        return P;
    }

    void ExpectBracket() {
        if (At(Pos) != u'(') Fail(SBracketExpected);
        ++Pos;
    }

    // Reads the following token and turns it into its negated form; "!~" and "NOT LIKE" both give
    // foNotLike. Anything else, such as "NOT 5", gives foNon although the token has been consumed,
    // so the callers report an error or fall back to a pattern.
    TToken ReadAfterNot() {
        SkipSpaces();
        TToken next = ReadToken();
        TToken t;
        switch (next.Op) {
        case foLike: t.Op = foNotLike; break;
        case foIn: t.Op = foNotIn; break;
        case foNull: t.Op = foNotNull; break;
        default: t.Op = foNon; break;
        }
        return t;
    }

    TToken ReadValueToken() {
        TToken t;
        t.Value = ReadValueList();
        t.Op = t.Value.IsNull() ? foNon : foValue;
        return t;
    }

    // Is there an operator token at P? Looks only; never raises.
    bool OperatorAt(qsizetype P) const {
        // Mirrors the tests of ReadToken without moving Pos. An operator added there must be added
        // here too, or an unquoted value in front of it will run on over it.
        const QChar c = At(P);
        const QChar n = At(P + 1);
        if (c == u'=' || c == u'<' || c == u'>' || c == u'~' || c == u'&' || c == u'|') return true;
        if (c == u'!') {
            if (n == u'=') return true;
            qsizetype q = P + 1;
            while (At(q) == u' ') ++q;
            return NotFollowerAt(q);
        }
        const qsizetype End = WordEnd(P);
        switch (KeywordOf(QStringView(FText).mid(P, End - P))) {
        case kwNone: return false;
        case kwNot: {
            qsizetype q = End;
            while (At(q) == u' ') ++q;
            // NOT alone does not end a value: "a not b" stays one value, while "a not like b" ends
            // after "a".
            return NotFollowerAt(q);
        }
        default: return true;
        }
    }
    // After NOT: LIKE, IN, NULL or "~" make an operator.
    bool NotFollowerAt(qsizetype P) const {
        if (At(P) == u'~') return true;
        const qsizetype End = WordEnd(P);
        const TKeyword k = KeywordOf(QStringView(FText).mid(P, End - P));
        return k == kwLike || k == kwIn || k == kwNull;
    }

    // Reads one value, quoted or plain, and returns Null only at the end of the text. Only a quote
    // in the first position opens a quoted value, so a plain O'Neil keeps its quote as an ordinary
    // character.
    Variant ReadValue() {
        if (AtEnd()) return Variant::Null();
        if (FText[Pos] == u'\'') {
            String v;
            qsizetype p = Pos + 1;
            for (;;) {
                if (p >= FText.size()) Fail(SQuoteIsAbsent);
                if (FText[p] == u'\'') {
                    // A doubled quote stands for one quote inside the value: 'O''Neil' is read as
                    // O'Neil. Quoted writes the same form back.
                    if (At(p + 1) == u'\'') {
                        v += u'\'';
                        p += 2;
                        continue;
                    }
                    break;
                }
                v += FText[p++];
            }
            Pos = p + 1;
            return Variant(v);
        }
        const qsizetype Start = Pos;
        qsizetype p = Pos;
        while (p < FText.size()) {
            const QChar c = FText[p];
            // Brackets end a plain value, and in list mode commas do too. Operators are looked for
            // only after a space, so "a=b" is one value, but "black or white" ends after "black".
            // Quotes are needed to keep such a text together.
            if (c == u'(' || c == u')' || (FListMode && c == u',')) break;
            if (c == u' ') {
                // Spaces before an operator end the value; spaces before
                // anything else belong to it.
                qsizetype q = p;
                while (At(q) == u' ') ++q;
                if (q < FText.size() && OperatorAt(q)) break;
                p = q;
                continue;
            }
            ++p;
        }
        Pos = p;
        return Variant(FText.mid(Start, p - Start));
    }

    // Collects values as long as a comma follows directly in list mode. A single value is returned
    // as it is and not as an array of one, and a comma at the end of the text adds nothing: "1,2,"
    // gives two values.
    Variant ReadValueList() {
        std::vector<Variant> values;
        for (;;) {
            Variant v = ReadValue();
            if (v.IsNull()) break;
            values.push_back(v);
            if (!FListMode || At(Pos) != u',') break;
            ++Pos;
        }
        if (values.empty()) return Variant::Null();
        if (values.size() == 1) return values[0];
        Variant a = Variant::Array(0, static_cast<int>(values.size()) - 1);
        for (std::size_t i = 0; i < values.size(); ++i) a[static_cast<int>(i)] = values[i];
        return a;
    }

private:
    // Held by reference, so the text passed to the constructor must outlive the reader. The parser
    // declares its trimmed copy before the reader for that reason.
    const String& FText;
    bool FDefaultListMode;
    // Tells whether a comma separates values at the moment. In lists switch it on for their own
    // length, and ResetListMode returns to the default given at construction.
    bool FListMode;
};

TSTFilterOperatorLx DefaultOperatorToOperator(TSTFilterDefaultOperatorLx d) {
    switch (d) {
    case fdoBeginsWith: case fdoEndsWith: case fdoContains: return foLike;
    case fdoDoesntBeginWith: case fdoDoesntEndWith: case fdoDoesntContain: return foNotLike;
    case fdoAuto: return foNon;
    // The cast relies on both enums giving these members equal numbers; inserting a member into
    // one of them shifts the result without any compile error.
    default: return static_cast<TSTFilterOperatorLx>(d);  // fdoEqual .. fdoNotIn match foEqual .. foNotIn
    }
}

// Adds % where the default operator needs it: "abc" becomes "abc%" for fdoBeginsWith and "%abc%"
// for fdoContains. A value that already starts with % counts as a finished pattern and is left
// unchanged.
Variant AddWildcards(const Variant& Value, TSTFilterDefaultOperatorLx d) {
    const bool after = d == fdoBeginsWith || d == fdoDoesntBeginWith || d == fdoContains || d == fdoDoesntContain;
    const bool before = d == fdoEndsWith || d == fdoDoesntEndWith || d == fdoContains || d == fdoDoesntContain;
    if (!after && !before) return Value;
    String s = Value.AsString();
    if (s.startsWith(u'%')) return Value;
    if (after) s += u'%';
    if (before) s.prepend(u'%');
    return Variant(s);
}

// Chooses the operator when none was typed: a list needs In, a single string is matched with Like,
// and other types are compared for equality.
TSTFilterOperatorLx AutoOperator(const Variant& Value, TSTOperandTypeLx Type) {
    if (Value.IsArray()) return foIn;
    return Type == botString ? foLike : foEqual;
}

Variant ConvertOne(const Variant& v, TSTOperandTypeLx Type) {
    if (v.IsNull()) return v;
    const String s = v.AsString();
    switch (Type) {
    case botNumber: {
        const double d = StrToFloat(s);
        // A number the filter texts cannot write back is no number here.
        if (!std::isfinite(d)) throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(s));
        return Variant(d);
    }
    case botDateTime:
        // NOW is kept as an upper-case string instead of being turned into a date, so ValueText
        // later writes it as 'NOW' and does not pass it to the date callback.
        if (s.compare(QLatin1String("NOW"), Qt::CaseInsensitive) == 0) return Variant(QStringLiteral("NOW"));
        return Variant::FromDate(StrToDateTime(s));
    default: return v;
    }
}

// Converts the elements of a list one by one in a copy. A text that is no valid number makes the
// conversion raise, which ends the whole parse.
Variant ConvertOperand(const Variant& v, TSTOperandTypeLx Type) {
    if (!v.IsArray()) return ConvertOne(v, Type);
    Variant a = v;
    for (int i = a.ArrayLowBound(); i <= a.ArrayHighBound(); ++i) a[i] = ConvertOne(v[i], Type);
    return a;
}

bool OperatorTakesValue(TSTFilterOperatorLx Op) { return Op >= foEqual && Op <= foNotIn; }
// "AND 5" leaves AND where an operator stands: no condition to write.
bool IsConditionOperator(TSTFilterOperatorLx Op) { return Op >= foEqual && Op <= foNotNull; }

// Takes the whole trimmed text as one Like pattern, whatever the expression type. The callers
// return right after it, so the operand stays an unconverted string and gets no wildcards.
void ApplyFallback(TSTFilterExpressionLx& e, const String& Text) {
    e.Operator1 = foLike;
    e.Operand1 = Variant(Text);
    e.Relation = foNon;
    e.Operator2 = foNon;
    e.Operand2 = Variant::Null();
}

String Quoted(const String& s) {
    String q = s;
    q.replace(QStringLiteral("'"), QStringLiteral("''"));
    return u'\'' + q + u'\'';
}

bool IsDateVariant(const Variant& v) { return v.VarType() == varDate; }
bool IsFloatVariant(const Variant& v) { return v.IsNumeric() && !v.IsString(); }

// Sql affects only numbers: they are written with a decimal point there, so 1.5 cannot turn into
// "1,5" and read as two list items. Local filters follow the current format settings. Dates go to
// DateProc if one is given and are otherwise quoted in the current date format.
String ValueText(const Variant& v, TDataSet* DataSet, const TDateValueToSQLStringProcLx& DateProc, bool Sql) {
    if (IsDateVariant(v)) {
        if (DateProc) return DateProc(DataSet, v);
        return Quoted(DateTimeToStr(v.AsDateTime()));
    }
    if (v.VarType() == varBoolean) return Quoted(v.AsString());
    if (IsFloatVariant(v)) return Sql ? FloatToStr(v.AsDouble(), TFormatSettings::Point()) : FloatToStr(v.AsDouble());
    return Quoted(v.AsString());
}

// Lets the formatters treat In uniformly, since a list with one value, such as "In (5)", arrives
// as a plain value and not as an array.
std::vector<Variant> Elements(const Variant& v) {
    std::vector<Variant> out;
    if (v.IsArray()) {
        for (int i = v.ArrayLowBound(); i <= v.ArrayHighBound(); ++i) out.push_back(v[i]);
    } else {
        out.push_back(v);
    }
    return out;
}

}  // namespace

bool operator==(const TSTFilterExpressionLx& A, const TSTFilterExpressionLx& B) {
    // The variant types are compared first, so the number 5 and the string "5" count as different
    // operands.
    auto same = [](const Variant& x, const Variant& y) { return x.VarType() == y.VarType() && x == y; };
    return A.ExpressionType == B.ExpressionType && A.Operator1 == B.Operator1 && same(A.Operand1, B.Operand1) &&
           A.Relation == B.Relation && A.Operator2 == B.Operator2 && same(A.Operand2, B.Operand2);
}

String STFilterOperatorText(TSTFilterOperatorLx Operator) {
    return QString::fromLatin1(OperatorTexts[static_cast<int>(Operator)]);
}

String STFilterOperatorSign(TSTFilterOperatorLx Operator) {
    return QString::fromLatin1(OperatorSigns[static_cast<int>(Operator)]);
}

// Leaves ExpressionType alone, because the parser still needs it after the reset.
void ResetSTFilterExpression(TSTFilterExpressionLx& Expression) {
    Expression.Operator1 = foNon;
    Expression.Operand1 = Variant::Null();
    Expression.Relation = foNon;
    Expression.Operator2 = foNon;
    Expression.Operand2 = Variant::Null();
}

// Expects ExpressionType to be set by the caller. The result is true only if a second condition
// was read: "=5" is parsed completely and still returns false, as do empty text and the pattern
// fallback. Syntax errors are raised as exceptions, and by then the expression may be partly
// filled with unconverted strings.
bool ParseSTFilterExpression(const String& AText, TSTFilterExpressionLx& e,
                             TSTFilterDefaultOperatorLx DefaultOperator) {
    // With a decimal comma, "1,5" in a number column must stay one number, so commas separate
    // values only inside an In list there. In the other cases a comma starts a list anywhere.
    const bool listMode = !(e.ExpressionType == botNumber && FormatSettings().DecimalSeparator == u',');
    ResetSTFilterExpression(e);
    const String Text = AText.trimmed();
    if (Text.isEmpty()) return false;
    TFilterReader r(Text, listMode);

    // Values are read in list mode whatever operator stands before them:
    // "=a,b" gives a list, which only In can write out.
    bool result = false;
    TToken t1 = r.ReadToken();
    bool firstIsIn = false;
    if (t1.Op == foValue) {
        // The default operator applies only to a first value typed without an operator. With
        // fdoContains, "a or b" in a string column gives Like "%a%" for the first condition, but a
        // plain Like "b" for the second, which goes through AutoOperator.
        if (DefaultOperator == fdoAuto) {
            e.Operator1 = AutoOperator(t1.Value, e.ExpressionType);
        } else {
            e.Operator1 = DefaultOperatorToOperator(DefaultOperator);
            t1.Value = AddWildcards(t1.Value, DefaultOperator);
        }
        e.Operand1 = t1.Value;
    } else {
        if (t1.Op == foNon) r.Fail(SErrorInExpression);
        if (t1.Op == foIn || t1.Op == foNotIn) {
            r.SetListMode(true);
            firstIsIn = true;
        }
        TToken t2 = r.ReadToken();
        e.Operator1 = t1.Op;
        // "= Null" and "<> Null" become the operators foNull and foNotNull without an operand.
        // Null after another operator turns the whole text into a pattern here, whereas in the
        // second condition it raises an error.
        if (t2.Op == foNull) {
            if (t1.Op == foEqual) e.Operator1 = foNull;
            else if (t1.Op == foNotEqual) e.Operator1 = foNotNull;
            else {
                ApplyFallback(e, Text);
                return false;
            }
        } else {
            if (t2.Op != foValue) r.Fail(SUnexpectedAfterOperator);
            e.Operand1 = t2.Value;
        }
    }
    // An In list of the first condition ends with its ")"; without it the
    // whole text is a pattern.
    if (firstIsIn && e.Operator1 != foNull && e.Operator1 != foNotNull) {
        r.SkipSpaces();
        if (r.At(r.Pos) != u')') {
            ApplyFallback(e, Text);
            return false;
        }
        ++r.Pos;
        // Back to the default mode before the second condition is read, so that a decimal comma
        // works there again: in "In (1,2) or 3,5" the last value is one number.
        r.ResetListMode();
    }
    TToken t3 = r.ReadToken();
    if (t3.Op == foNon) {
        // No operator, yet text remains: "abc (x)" stops at the bracket and lands here, so the
        // complete text is searched for instead of just its beginning.
        if (!r.AtEnd()) {
            ApplyFallback(e, Text);
            return false;
        }
    } else {
        if (t3.Op != foAND && t3.Op != foOR) r.Fail(SUnexpectedAndOr);
        e.Relation = t3.Op;
        TToken t4 = r.ReadToken();
        if (t4.Op == foNon) {
            // "=5 AND": the relation stays without a second condition.
            if (!r.AtEnd()) r.Fail(SIncorrectExpression);
        } else if (t4.Op == foValue) {
            e.Operator2 = AutoOperator(t4.Value, e.ExpressionType);
            e.Operand2 = t4.Value;
            result = true;
        } else {
            if (t4.Op == foIn || t4.Op == foNotIn) r.SetListMode(true);
            TToken t5 = r.ReadToken();
            e.Operator2 = t4.Op;
            if (t5.Op == foNull) {
                if (t4.Op == foEqual) e.Operator2 = foNull;
                else if (t4.Op == foNotEqual) e.Operator2 = foNotNull;
                else r.Fail(SUnexpectedBeforeNull);
            } else {
                if (t5.Op != foValue) r.Fail(SUnexpectedAfterOperator);
                e.Operand2 = t5.Value;
            }
            r.ResetListMode();
            result = true;
        }
        // Whatever follows the second condition is not read.
    }
    // Conversion comes last, when both operators are final. Operators without an operand lose any
    // value read for them: "AND 5" leaves foAND with a Null operand, which
    // BuildColumnFilterCondition later skips.
    e.Operand1 = OperatorTakesValue(e.Operator1) ? ConvertOperand(e.Operand1, e.ExpressionType) : Variant::Null();
    e.Operand2 = OperatorTakesValue(e.Operator2) ? ConvertOperand(e.Operand2, e.ExpressionType) : Variant::Null();
    return result;
}

// Spells In out as comparisons joined by OR: the values 1 and 2 for field A give " ([A] = 1 OR [A]
// = 2)", with NOT in front for foNotIn. Without Like support, the pattern is compared with = or
// <>, and any % in it is written as it stands.
String LocalFilterConditionText(TSTFilterOperatorLx Operator, const Variant& Operand, const String& F,
                                TDataSet* DataSet, const TDateValueToSQLStringProcLx& DateProc,
                                bool SupportsLike) {
    auto v = [&](const Variant& x) { return ValueText(x, DataSet, DateProc, false); };
    const String field = QStringLiteral("[") + F + u']';
    switch (Operator) {
    case foIn:
    case foNotIn: {
        String s = Operator == foNotIn ? QStringLiteral(" NOT (") : QStringLiteral(" (");
        const std::vector<Variant> items = Elements(Operand);
        for (std::size_t i = 0; i < items.size(); ++i) {
            if (i > 0) s += QStringLiteral(" OR ");
            s += field + QStringLiteral(" = ") + v(items[i]);
        }
        return s + u')';
    }
    case foLike:
        return SupportsLike ? u' ' + field + QStringLiteral(" Like ") + v(Operand)
                            : u' ' + field + QStringLiteral(" = ") + v(Operand);
    case foNotLike:
        return SupportsLike ? QStringLiteral(" Not ( ") + field + QStringLiteral(" Like ") + v(Operand) + u')'
                            : u' ' + field + QStringLiteral(" <> ") + v(Operand);
    default: {
        String s = u' ' + field + u' ' + STFilterOperatorText(Operator);
        if (Operator != foNull && Operator != foNotNull) s += u' ' + v(Operand);
        return s;
    }
    }
}

// The last parameter, Like support, is ignored but keeps the signature equal to that of
// LocalFilterConditionText, so either can serve as the formatter. The In form starts without a
// space, unlike the other conditions.
String SQLFilterConditionText(TSTFilterOperatorLx Operator, const Variant& Operand, const String& F,
                              TDataSet* DataSet, const TDateValueToSQLStringProcLx& DateProc, bool) {
    auto v = [&](const Variant& x) { return ValueText(x, DataSet, DateProc, true); };
    if (Operator == foIn || Operator == foNotIn) {
        String s = F + (Operator == foNotIn ? QStringLiteral(" NOT") : String()) + QStringLiteral(" IN (");
        const std::vector<Variant> items = Elements(Operand);
        for (std::size_t i = 0; i < items.size(); ++i) {
            if (i > 0) s += u',';
            s += v(items[i]);
        }
        return s + u')';
    }
    String s = u' ' + F + u' ' + STFilterOperatorText(Operator);
    if (Operator != foNull && Operator != foNotNull) s += u' ' + v(Operand);
    return s;
}

String DateValueToSQLStringByDialect(const String& ADialect, const Variant& Value) {
    const String Dialect = ADialect.toUpper();
    const TDateTime dt = Value.AsDateTime();
    if (Dialect == QLatin1String("ORACLE")) {
        // The same format string writes the value and serves as the TO_DATE mask, so the two
        // agree. Parts the short date format lacks, such as the time, are not written.
        const String fmt = FormatSettings().ShortDateFormat;
        return QStringLiteral("TO_DATE('") + FormatDateTime(fmt, dt) + QStringLiteral("','") + fmt +
               QStringLiteral("')");
    }
    if (Dialect == QLatin1String("MSACCESS")) {
        // A settings copy of our own: the process-wide separators stay untouched.
        TFormatSettings fs = FormatSettings();
        fs.DateSeparator = u'/';
        return u'#' + FormatDateTime(QStringLiteral("MM/DD/YYYY"), dt, fs) + u'#';
    }
    if (Dialect == QLatin1String("MSSQL")) {
        TFormatSettings fs = FormatSettings();
        // FormatDateTime replaces ":" in a format with the separator from the settings, so it is
        // fixed here to keep the text independent of regional settings.
        fs.TimeSeparator = u':';
        return Quoted(FormatDateTime(QStringLiteral("yyyymmdd hh:nn:ss"), dt, fs));
    }
    return Quoted(DateTimeToStr(dt));
}

String BuildColumnFilterCondition(const TSTFilterExpressionLx& e, const String& FieldName,
                                  const TSTFilterConditionFormatterLx& Formatter, TDataSet* DataSet,
                                  const TDateValueToSQLStringProcLx& DateProc, bool SupportsLike) {
    // An expression without a type or without a usable first operator gives an empty string, and
    // BuildFilterText leaves such a column out.
    if (e.ExpressionType == botNon || !IsConditionOperator(e.Operator1)) return String();
    String s = Formatter(e.Operator1, e.Operand1, FieldName, DataSet, DateProc, SupportsLike);
    // A relation without a second condition ("=5 AND") is ignored: written
    // out it would give a filter that no data set accepts.
    if (e.Relation != foNon && IsConditionOperator(e.Operator2)) {
        String second = Formatter(e.Operator2, e.Operand2, FieldName, DataSet, DateProc, SupportsLike);
        // The SQL In text has no leading space, and without this one it would run into the
        // relation, as in "ANDField IN (1,2)".
        if (!second.startsWith(u' ')) second.prepend(u' ');
        s += u' ' + STFilterOperatorText(e.Relation) + second;
        // Columns are joined with AND, which binds tighter than OR. Without the brackets, A = 1 OR
        // A = 2 AND B = 3 would apply the B condition only to the second half.
        if (e.Relation == foOR) s = u'(' + s + u')';
    }
    return s;
}

String STFilterFieldNameLx(bool UseFieldOrigin, const String& FieldOrigin, const String& FilterDataField,
                           const String& FilterFieldName) {
    // The origin is used only when it is asked for, is known, and no separate filter data field is
    // set; otherwise the filter field name applies.
    if (UseFieldOrigin && !FieldOrigin.isEmpty() && FilterDataField.isEmpty()) return FieldOrigin;
    return FilterFieldName;
}

String BuildFilterText(const std::vector<TSTFilterColumnLx>& Columns, const TSTFilterConditionFormatterLx& Formatter,
                       TDataSet* DataSet, const TDateValueToSQLStringProcLx& DateProc, bool SupportsLike) {
    String s;
    for (const TSTFilterColumnLx& c : Columns) {
        if (!c.Expression) continue;
        const String cond =
            BuildColumnFilterCondition(*c.Expression, c.FieldName, Formatter, DataSet, DateProc, SupportsLike);
        if (!cond.isEmpty()) s += cond + QStringLiteral(" AND ");
    }
    // Removes the last "AND " but leaves the space before it, so a non-empty result ends in a
    // space.
    if (!s.isEmpty()) s.chop(4);
    return s;
}

// Rewrites the first marker line and returns true; without one, the statement stays unchanged and
// the result is false. The marker is written back in front of the condition, so the next filter
// can replace this one. Anything else on that line is lost.
bool ReplaceSQLFilterLine(String& Statement, const String& FilterText) {
    QStringList lines = Statement.split(u'\n');
    for (String& line : lines) {
        String bare = line;
        // Splitting at the line feed leaves the carriage return of Windows line ends on the line.
        // It is put back after the new text, so the line ends of the statement do not change.
        if (bare.endsWith(u'\r')) bare.chop(1);
        if (!bare.startsWith(SQLFilterMarkerLx, Qt::CaseInsensitive)) continue;
        const String cr = line.endsWith(u'\r') ? QStringLiteral("\r") : String();
        // An empty filter becomes (1=1), which is true for every row, so a WHERE or AND in front
        // of the marker line still has a condition after it.
        line = SQLFilterMarkerLx + QStringLiteral(" (") + (FilterText.isEmpty() ? QStringLiteral("1=1") : FilterText) +
               u')' + cr;
        Statement = lines.join(u'\n');
        return true;
    }
    return false;
}
