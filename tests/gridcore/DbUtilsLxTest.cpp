// Column filter texts: what a typed condition reads as, the local Filter and
// the SQL condition built from it, date literals per dialect, and the
// messages for text that does not read.

#include "gridcore/DbUtilsLx.h"

#include "platform/core/SysUtils.h"
#include "platform/db/MemDataSet.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

// A data set with the columns A and B of the type: every local text we
// build must be a Filter it accepts.
void ExpectAcceptedFilter(const String& Local, TSTOperandTypeLx Type) {
    // The column type follows the operand type, so a number text such as " [A] = 5 " meets a float
    // column and a quoted text a string column. A type that is neither number nor date falls to
    // string.
    const TFieldType ft = Type == botNumber ? ftFloat : Type == botDateTime ? ftDateTime : ftString;
    TMemDataSet data(nullptr);
    data.FieldDefs()->Add("A", ft, ft == ftString ? 20 : 0);
    data.FieldDefs()->Add("B", ft, ft == ftString ? 20 : 0);
    // The fields are defined before Open and filtering is on before the text is set, so the call
    // under EXPECT_NO_THROW is the one that has to take the text. No rows are added: this checks
    // acceptance, not which rows would pass.
    data.Open();
    data.SetFiltered(true);
    EXPECT_NO_THROW(data.SetFilter(Local)) << Local.toStdString();
}

String Local(const TSTFilterExpressionLx& e, bool SupportsLike = true) {
    return BuildFilterText({{QStringLiteral("A"), &e}}, LocalFilterConditionText, nullptr, {}, SupportsLike);
}

// SupportsLike is false here and the expected texts still hold LIKE, so the flag being off does
// not take LIKE out of the SQL text. With no Dates writer a date is written as quoted text.
String Sql(const TSTFilterExpressionLx& e, const TDateValueToSQLStringProcLx& Dates = {}) {
    return BuildFilterText({{QStringLiteral("A"), &e}}, SQLFilterConditionText, nullptr, Dates, false);
}

class FilterTextTest : public ::testing::Test {
protected:
    // googletest makes a new fixture for each TEST_F, so the profile is in place before the body
    // runs. Under it "=2,5" on a number column is one number, and "01.02.2018" is the first of
    // February.
    TRussianProfile Profile;  // ',' decimal, "dd.MM.yyyy"
};

// Follows each text through the parser and both writers. An OR pair is put in parentheses and an
// AND pair is not: "=5 or 7" gives "( [A] = 5 OR [A] = 7) ", where 7 has no operator of its own
// and gets the equality of a number column.
TEST_F(FilterTextTest, TextReadsAsConditionAndBuildsBothTexts) {
    const struct {
        const char* Text;
        TSTOperandTypeLx Type;
        // Used where the text brings no operator: "abc" under fdoContains becomes '%abc%'. Under
        // fdoAuto a string reads as Like, a number or date as equality and a string list as In. A
        // text with a wildcard of its own gets none added, so "%abc" under fdoBeginsWith stays
        // '%abc'.
        TSTFilterDefaultOperatorLx Default;
        // What the parser returns: true once an operator of a second condition has been read.
        // False is no failure, a plain "abc" gives it too.
        bool Result;
        const char* Local;  // with SupportsLike
        // IN keeps its list here, while the local text spells it out as equalities joined by OR.
        // Decimals differ as well: "=2,5" is written 2,5 locally and 2.5 in SQL, where a comma
        // would split the value.
        const char* Sql;
    } cases[] = {
        {"", botString, fdoAuto, false, "", ""},
        {"   ", botString, fdoAuto, false, "", ""},
        {"abc", botString, fdoAuto, false, " [A] Like 'abc' ", " A LIKE 'abc' "},
        {"abc", botString, fdoContains, false, " [A] Like '%abc%' ", " A LIKE '%abc%' "},
        {"abc", botString, fdoBeginsWith, false, " [A] Like 'abc%' ", " A LIKE 'abc%' "},
        {"abc", botString, fdoDoesntBeginWith, false, " Not ( [A] Like 'abc%') ", " A NOT LIKE 'abc%' "},
        {"abc", botString, fdoEndsWith, false, " [A] Like '%abc' ", " A LIKE '%abc' "},
        {"%abc", botString, fdoBeginsWith, false, " [A] Like '%abc' ", " A LIKE '%abc' "},
        {"abc", botString, fdoEqual, false, " [A] = 'abc' ", " A = 'abc' "},
        {"1,2,3", botString, fdoAuto, false, " ([A] = '1' OR [A] = '2' OR [A] = '3') ", "A IN ('1','2','3') "},
        {"in (1,2)", botNumber, fdoAuto, false, " ([A] = 1 OR [A] = 2) ", "A IN (1,2) "},
        {"!in (1,2)", botNumber, fdoAuto, false, " NOT ([A] = 1 OR [A] = 2) ", "A NOT IN (1,2) "},
        {"= NULL", botString, fdoAuto, false, " [A] IS NULL ", " A IS NULL "},
        {"<> null", botString, fdoAuto, false, " [A] IS NOT NULL ", " A IS NOT NULL "},
        {"!= NULL", botNumber, fdoAuto, false, " [A] IS NOT NULL ", " A IS NOT NULL "},
        {"> NULL", botString, fdoAuto, false, " [A] Like '> NULL' ", " A LIKE '> NULL' "},
        {">=5 AND <=10", botNumber, fdoAuto, true, " [A] >= 5 AND [A] <= 10 ", " A >= 5 AND A <= 10 "},
        {"=5 | =7", botNumber, fdoAuto, true, "( [A] = 5 OR [A] = 7) ", "( A = 5 OR A = 7) "},
        {"=5 or 7", botNumber, fdoAuto, true, "( [A] = 5 OR [A] = 7) ", "( A = 5 OR A = 7) "},
        {"=2,5", botNumber, fdoAuto, false, " [A] = 2,5 ", " A = 2.5 "},
        {"=5 xyz", botString, fdoAuto, false, " [A] = '5 xyz' ", " A = '5 xyz' "},
        {"'O''Brien'", botString, fdoAuto, false, " [A] Like 'O''Brien' ", " A LIKE 'O''Brien' "},
        {"NOT LIKE 'a%'", botString, fdoAuto, false, " Not ( [A] Like 'a%') ", " A NOT LIKE 'a%' "},
        {"!~ a%", botString, fdoAuto, false, " Not ( [A] Like 'a%') ", " A NOT LIKE 'a%' "},
        {"~ab% & <> 'abc'", botString, fdoAuto, true, " [A] Like 'ab%' AND [A] <> 'abc' ", " A LIKE 'ab%' AND A <> 'abc' "},
        {"a OR b", botString, fdoAuto, true, "( [A] Like 'a' OR [A] Like 'b') ", "( A LIKE 'a' OR A LIKE 'b') "},
        {"now", botDateTime, fdoAuto, false, " [A] = 'NOW' ", " A = 'NOW' "},
        // A second IN condition is set apart from the relation.
        {"=5 & in (1,2)", botNumber, fdoAuto, true, " [A] = 5 AND ([A] = 1 OR [A] = 2) ", " A = 5 AND A IN (1,2) "},
        {"in ('a','b') OR ='c'  ", botString, fdoAuto, true, "( ([A] = 'a' OR [A] = 'b') OR [A] = 'c') ",
         "(A IN ('a','b') OR A = 'c') "},
        // Quotes inside a value are doubled in both texts.
        {"= 'it''s'", botString, fdoAuto, false, " [A] = 'it''s' ", " A = 'it''s' "},
        {"='a,b'", botString, fdoAuto, false, " [A] = 'a,b' ", " A = 'a,b' "},
        // A relation without its second condition stays in the expression
        // and is left out of the texts.
        {"=5 AND", botNumber, fdoAuto, false, " [A] = 5 ", " A = 5 "},
        {">= 1 and  ", botNumber, fdoAuto, false, " [A] >= 1 ", " A >= 1 "},
        {"a |", botString, fdoAuto, false, " [A] Like 'a' ", " A LIKE 'a' "},
        // What follows the second condition is not read.
        {"=1 OR =2 OR =3", botNumber, fdoAuto, true, "( [A] = 1 OR [A] = 2) ", "( A = 1 OR A = 2) "},
        {"=a | =b | =c", botString, fdoAuto, true, "( [A] = 'a' OR [A] = 'b') ", "( A = 'a' OR A = 'b') "},
        {"=1 OR in (2) 3", botNumber, fdoAuto, true, "( [A] = 1 OR ([A] = 2)) ", "( A = 1 OR A IN (2)) "},
        // A second In needs no ")".
        {"=5 OR in (1,2", botNumber, fdoAuto, true, "( [A] = 5 OR ([A] = 1 OR [A] = 2)) ",
         "( A = 5 OR A IN (1,2)) "},
        // The first In without its ")", and text the steps cannot go on
        // with, is a pattern of the whole text.
        {"in (a,b", botString, fdoAuto, false, " [A] Like 'in (a,b' ", " A LIKE 'in (a,b' "},
        {"!in ('x'", botString, fdoAuto, false, " [A] Like '!in (''x''' ", " A LIKE '!in (''x''' "},
        {"in (1,2", botNumber, fdoAuto, false, " [A] Like 'in (1,2' ", " A LIKE 'in (1,2' "},
        {"=5 (x", botString, fdoAuto, false, " [A] Like '=5 (x' ", " A LIKE '=5 (x' "},
        {"& NULL", botString, fdoAuto, false, " [A] Like '& NULL' ", " A LIKE '& NULL' "},
        // AND or OR where an operator stands: read, and no condition.
        {"AND 5", botNumber, fdoAuto, false, "", ""},
        {"=5 AND OR 6", botNumber, fdoAuto, true, " [A] = 5 ", " A = 5 "},
        {"=5 | & 6", botNumber, fdoAuto, true, " [A] = 5 ", " A = 5 "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        TSTFilterExpressionLx e;
        // The type has to be set before parsing, as it decides how a value is read: "=5 xyz" is
        // the text '5 xyz' for a string column and a conversion error for a number column.
        e.ExpressionType = c.Type;
        EXPECT_EQ(ParseSTFilterExpression(QString::fromUtf8(c.Text), e, c.Default), c.Result);
        const String local = Local(e);
        EXPECT_EQ(local, QString::fromUtf8(c.Local));
        EXPECT_EQ(Sql(e), QString::fromUtf8(c.Sql));
        // "NOW" is left to the data set that is filtered (ours knows no such word).
        if (!local.isEmpty() && !local.contains(QLatin1String("NOW"))) ExpectAcceptedFilter(local, c.Type);
    }
}

TEST_F(FilterTextTest, ExpressionHoldsOperatorsAndTypedOperands) {
    TSTFilterExpressionLx e;
    e.ExpressionType = botNumber;
    EXPECT_TRUE(ParseSTFilterExpression(QStringLiteral(">=5 AND <=10"), e, fdoAuto));
    EXPECT_EQ(e.Operator1, foGreaterOrEqual);
    EXPECT_EQ(e.Operand1.VarType(), varDouble);
    EXPECT_EQ(e.Operand1.AsDouble(), 5.0);
    EXPECT_EQ(e.Relation, foAND);
    EXPECT_EQ(e.Operator2, foLessOrEqual);
    EXPECT_EQ(e.Operand2.AsDouble(), 10.0);

    // Assigning {} clears the type as well, unlike ResetSTFilterExpression below, so it has to be
    // set again before the next parse.
    e = {};
    e.ExpressionType = botString;
    ParseSTFilterExpression(QStringLiteral("1,2,3"), e, fdoAuto);
    EXPECT_EQ(e.Operator1, foIn);
    ASSERT_TRUE(e.Operand1.IsArray());
    EXPECT_EQ(e.Operand1.ArrayLowBound(), 0);
    EXPECT_EQ(e.Operand1.ArrayHighBound(), 2);
    EXPECT_EQ(e.Operand1[2].AsString(), QStringLiteral("3"));

    e = {};
    e.ExpressionType = botDateTime;
    ParseSTFilterExpression(QStringLiteral("01.02.2018"), e, fdoAuto);
    EXPECT_EQ(e.Operator1, foEqual);
    EXPECT_EQ(e.Operand1.VarType(), varDate);
    EXPECT_EQ(e.Operand1.AsDateTime(), EncodeDate(2018, 2, 1));
    EXPECT_EQ(e.ExpressionType, botDateTime);

    // Reset keeps the type.
    ResetSTFilterExpression(e);
    EXPECT_EQ(e.Operator1, foNon);
    EXPECT_TRUE(e.Operand1.IsNull());
    EXPECT_EQ(e.ExpressionType, botDateTime);
}

// The message ends with the trimmed text, so "  'abc  " is reported without its outer spaces. The
// place of a condition counts too: "> NULL" alone falls back to a pattern in the first test, but
// after "=5 OR" it throws.
TEST_F(FilterTextTest, BadTextIsRefusedWithItsMessage) {
    // Long enough to show that the message carries the whole text uncut. The run of 100000 opening
    // brackets below must likewise end in an ordinary exception and not in an exhausted stack.
    const String longA(100000, QChar(u'a'));
    const struct {
        String Text;
        TSTOperandTypeLx Type;
        String Message;  // empty: a conversion error
    } cases[] = {
        {QStringLiteral("'abc"), botString, QStringLiteral("Quote is absent: 'abc")},
        {QStringLiteral("  'abc  "), botString, QStringLiteral("Quote is absent: 'abc")},
        {QStringLiteral("=5 =6"), botNumber, QStringLiteral("Unexpected AND or OR: =5 =6")},
        {QStringLiteral("NOT = 5"), botNumber, QStringLiteral("Error in expression: NOT = 5")},
        {QStringLiteral("in 1,2"), botString, QStringLiteral("'(' expected: in 1,2")},
        {QStringLiteral("="), botString, QStringLiteral("Unexpected expression after operator: =")},
        {QStringLiteral("=5 OR > NULL"), botNumber, QStringLiteral("Unexpected expression before Null: =5 OR > NULL")},
        {QStringLiteral("=5 OR (x"), botNumber, QStringLiteral("Incorrect expression: =5 OR (x")},
        {QStringLiteral("in (1,2) x"), botNumber, QStringLiteral("Unexpected AND or OR: in (1,2) x")},
        // AND or OR first reads as an operator: a value must follow.
        {QStringLiteral("OR =5"), botNumber, QStringLiteral("Unexpected expression after operator: OR =5")},
        {QStringLiteral("=5 AND NULL"), botNumber, QStringLiteral("Unexpected expression after operator: =5 AND NULL")},
        {QStringLiteral("=5 xyz"), botNumber, String()},
        {QStringLiteral("1,2,3"), botNumber, String()},
        {QStringLiteral("=abc"), botDateTime, String()},
        {QStringLiteral("=inf"), botNumber, String()},
        {u'\'' + longA, botString, QStringLiteral("Quote is absent: '") + longA},
        {String(100000, QChar(u'(')), botString, QStringLiteral("Error in expression: ") + String(100000, QChar(u'('))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text.left(40).toStdString());
        TSTFilterExpressionLx e;
        e.ExpressionType = c.Type;
        if (c.Message.isEmpty()) {
            EXPECT_THROW(ParseSTFilterExpression(c.Text, e, fdoAuto), EConvertError);
            continue;
        }
        // EConvertError is itself an Exception, so its handler stands first; in the other order
        // the general handler would take it and compare its message instead of reporting the wrong
        // class. ADD_FAILURE does not throw, so an accepted text skips both handlers.
        try {
            ParseSTFilterExpression(c.Text, e, fdoAuto);
            ADD_FAILURE() << "accepted";
        } catch (const EConvertError&) {
            ADD_FAILURE() << "conversion error";
        } catch (const Exception& ex) {
            EXPECT_EQ(ex.Message(), c.Message);
        }
    }
}

// Values are read as lists after any operator: a list under an operator
// that takes one value has no text in a filter, and building one says so.
TEST_F(FilterTextTest, AListAfterAnOperatorThatTakesOneValue) {
    TSTFilterExpressionLx e;
    e.ExpressionType = botString;
    // The parser accepts the list and returns false because there is no second condition. The
    // refusal comes later, when a writer needs a single value from the array.
    EXPECT_FALSE(ParseSTFilterExpression(QStringLiteral("=a,b"), e, fdoAuto));
    EXPECT_EQ(e.Operator1, foEqual);
    ASSERT_TRUE(e.Operand1.IsArray());
    EXPECT_EQ(e.Operand1.ArrayHighBound(), 1);
    EXPECT_EQ(e.Operand1[1].AsString(), QStringLiteral("b"));
    EXPECT_THROW(Local(e), EVariantError);
    EXPECT_THROW(Sql(e), EVariantError);
    // The same after the relation.
    EXPECT_TRUE(ParseSTFilterExpression(QStringLiteral("=x OR <> c,d"), e, fdoAuto));
    EXPECT_EQ(e.Operator2, foNotEqual);
    EXPECT_TRUE(e.Operand2.IsArray());
    // A default operator with wildcards puts them on the value's text,
    // which a list has not.
    EXPECT_THROW(ParseSTFilterExpression(QStringLiteral("a,b"), e, fdoContains), EVariantError);
    // fdoEqual adds no wildcards, so nothing has to be joined to the value and the same list is
    // kept. The expression is used again without a reset: each successful parse writes over the
    // fields looked at here.
    EXPECT_FALSE(ParseSTFilterExpression(QStringLiteral("a,b"), e, fdoEqual));
    EXPECT_EQ(e.Operator1, foEqual);
    EXPECT_TRUE(e.Operand1.IsArray());
    // A number column under the decimal comma reads no lists: one number.
    e.ExpressionType = botNumber;
    ParseSTFilterExpression(QStringLiteral("<> 1,5"), e, fdoAuto);
    EXPECT_EQ(e.Operand1.VarType(), varDouble);
    EXPECT_EQ(Local(e), QStringLiteral(" [A] <> 1,5 "));
}

// The expression keeps what the steps read, also where no condition is
// written from it.
TEST_F(FilterTextTest, RelationsWithoutASecondConditionAndAndOrAsOperators) {
    const struct {
        const char* Text;
        // All three share one type, so foAND and foOR can stand as an operator as well as the
        // relation. In "| 5 & 6" the first sign is taken as Operator1 and its 5 is dropped, &
        // becomes the relation, and 6 gets the default equality.
        TSTFilterOperatorLx Op1, Relation, Op2;
        // True for a second operator of any kind, even one that gives no condition: "=5 AND OR 6"
        // returns true with foOR in Operator2, though its text holds the first condition alone. A
        // caller cannot take true to mean that two conditions will be written.
        bool Result;
    } cases[] = {
        {"=5 AND", foEqual, foAND, foNon, false},
        {"=5 |", foEqual, foOR, foNon, false},
        {"AND 5", foAND, foNon, foNon, false},
        {"| 5 & 6", foOR, foAND, foEqual, true},
        {"=5 AND OR 6", foEqual, foAND, foOR, true},
        {"=5 or in (1,2", foEqual, foOR, foIn, true},
        {"in (1,2", foLike, foNon, foNon, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        TSTFilterExpressionLx e;
        e.ExpressionType = botNumber;
        EXPECT_EQ(ParseSTFilterExpression(QString::fromUtf8(c.Text), e, fdoAuto), c.Result);
        EXPECT_EQ(e.Operator1, c.Op1);
        EXPECT_EQ(e.Relation, c.Relation);
        EXPECT_EQ(e.Operator2, c.Op2);
        // AND or OR takes no operand.
        if (c.Op1 == foAND || c.Op1 == foOR) {
            EXPECT_TRUE(e.Operand1.IsNull());
        }
        if (c.Op2 == foAND || c.Op2 == foOR || c.Op2 == foNon) {
            EXPECT_TRUE(e.Operand2.IsNull());
        }
    }
}

TEST_F(FilterTextTest, LongTextsReadInOnePass) {
    // Long runs of spaces and words inside one value, long lists: read
    // without rescanning (a quadratic reader takes minutes here).
    String spaced;
    // 50000 words with a space after each; the last space is trimmed away, so the operand has
    // 99999 characters. No word is a relation, so all of it is one value and gets Like.
    for (int i = 0; i < 50000; ++i) spaced += QStringLiteral("a ");
    String list = QStringLiteral("in (");
    // 20000 items and the closing 'y' make 20001, hence the high bound of 20000 below.
    for (int i = 0; i < 20000; ++i) list += QStringLiteral("'x',");
    list += QStringLiteral("'y')");
    // The operand starts after the sign: a, 100000 spaces and b are 100002 characters, so spaces
    // inside a value have to be kept.
    const String gaps = QStringLiteral("=a") + String(100000, QChar(u' ')) + QStringLiteral("b");

    TSTFilterExpressionLx e;
    e.ExpressionType = botString;
    ParseSTFilterExpression(spaced, e, fdoAuto);
    EXPECT_EQ(e.Operator1, foLike);
    EXPECT_EQ(e.Operand1.AsString(), spaced.trimmed());

    ParseSTFilterExpression(list, e, fdoAuto);
    EXPECT_EQ(e.Operator1, foIn);
    EXPECT_EQ(e.Operand1.ArrayHighBound(), 20000);

    ParseSTFilterExpression(gaps, e, fdoAuto);
    EXPECT_EQ(e.Operator1, foEqual);
    EXPECT_EQ(e.Operand1.AsString().size(), 100002);
}

TEST(FilterTextPointTest, PointDecimalKeepsListsForNumbers) {
    TFormatSettings saved = FormatSettings();
    // The settings belong to the whole process, so the old ones are saved above and put back at
    // the end; otherwise later tests could read numbers with a point.
    SetFormatSettings(TFormatSettings::Point());
    TSTFilterExpressionLx e;
    e.ExpressionType = botNumber;
    // With a point as the decimal sign the comma is free to separate values: 1 and 2.5. Under the
    // decimal comma "1,2,3" on a number column is a conversion error instead.
    ParseSTFilterExpression(QStringLiteral("1,2.5"), e, fdoAuto);
    EXPECT_EQ(Local(e), QStringLiteral(" ([A] = 1 OR [A] = 2.5) "));
    EXPECT_EQ(Sql(e), QStringLiteral("A IN (1,2.5) "));
    ParseSTFilterExpression(QStringLiteral("<> 2.5"), e, fdoAuto);
    EXPECT_EQ(Local(e), QStringLiteral(" [A] <> 2.5 "));
    SetFormatSettings(saved);
}

// The negative pattern turns into <> and the positive one into =. The value is written as it was
// read, with its %, so the operator alone changes.
TEST_F(FilterTextTest, LikeWithoutSupportWritesEquality) {
    TSTFilterExpressionLx e;
    e.ExpressionType = botString;
    ParseSTFilterExpression(QStringLiteral("!~ a%"), e, fdoAuto);
    EXPECT_EQ(Local(e, false), QStringLiteral(" [A] <> 'a%' "));
    ParseSTFilterExpression(QStringLiteral("~ a%"), e, fdoAuto);
    EXPECT_EQ(Local(e, false), QStringLiteral(" [A] = 'a%' "));
}

TEST_F(FilterTextTest, ColumnsJoinWithAnd) {
    TSTFilterExpressionLx a, b, none;
    a.ExpressionType = botNumber;
    b.ExpressionType = botString;
    ParseSTFilterExpression(QStringLiteral("=5"), a, fdoAuto);
    ParseSTFilterExpression(QStringLiteral("~ab%"), b, fdoAuto);
    none.ExpressionType = botString;
    // The columns hold pointers to the expressions, so a, b and none must outlive each build. none
    // has a type but was not parsed: column N drops out without leaving an AND behind.
    const std::vector<TSTFilterColumnLx> columns{
        {QStringLiteral("A"), &a}, {QStringLiteral("N"), &none}, {QStringLiteral("B"), &b}};
    // The two spaces after AND are expected: each condition carries a space at both ends, and AND
    // with its own space goes between them.
    EXPECT_EQ(BuildFilterText(columns, LocalFilterConditionText, nullptr, {}, true),
              QStringLiteral(" [A] = 5 AND  [B] Like 'ab%' "));

    // The SQL statement's marked line takes the condition; without one the
    // statement stays as it was.
    String statement = QStringLiteral("SELECT *\r\nFROM T\r\n/*filter*/ 1=1\r\nORDER BY 1");
    const String sql = BuildFilterText(columns, SQLFilterConditionText, nullptr, {}, false);
    // The marker is found in lower case and written back in upper case. The rest of its line, here
    // 1=1, gives way to the condition in parentheses, while the line breaks and the lines around
    // it stay.
    EXPECT_TRUE(ReplaceSQLFilterLine(statement, sql));
    EXPECT_EQ(statement, QStringLiteral("SELECT *\r\nFROM T\r\n/*FILTER*/ ( A = 5 AND  B LIKE 'ab%' )\r\nORDER BY 1"));
    String plain = QStringLiteral("SELECT * FROM T");
    EXPECT_FALSE(ReplaceSQLFilterLine(plain, sql));
    EXPECT_EQ(plain, QStringLiteral("SELECT * FROM T"));
    String empty = QStringLiteral("/*FILTER*/");
    // An empty condition writes 1=1, which is true for every row, so a WHERE before the marker
    // still has something to test.
    ReplaceSQLFilterLine(empty, String());
    EXPECT_EQ(empty, QStringLiteral("/*FILTER*/ (1=1)"));

    // The field name: the field's origin only when asked for and the filter
    // names no field of its own.
    EXPECT_EQ(STFilterFieldNameLx(true, QStringLiteral("T.A"), String(), QStringLiteral("A")), QStringLiteral("T.A"));
    EXPECT_EQ(STFilterFieldNameLx(true, QStringLiteral("T.A"), QStringLiteral("K"), QStringLiteral("K")),
              QStringLiteral("K"));
    EXPECT_EQ(STFilterFieldNameLx(false, QStringLiteral("T.A"), String(), QStringLiteral("A")), QStringLiteral("A"));
}

TEST_F(FilterTextTest, DateLiteralsPerDialect) {
    // Day 24 cannot pass for a month, so a swapped day and month would show, and the one-digit
    // minute and second show whether zeros are filled in, as in 13:05:09.
    const Variant d = Variant::FromDate(EncodeDate(2018, 10, 24) + EncodeTime(13, 5, 9, 0));
    const String text = DateTimeToStr(d.AsDateTime());
    const struct {
        const char* Dialect;
        String Literal;
    } cases[] = {
        {"STANDARD", u'\'' + text + u'\''},
        {"ORACLE", QStringLiteral("TO_DATE('24.10.2018','dd.MM.yyyy')")},
        {"intrbase", u'\'' + text + u'\''},
        {"INFORMIX", u'\'' + text + u'\''},
        {"MSACCESS", QStringLiteral("#10/24/2018#")},
        {"MSSQL", QStringLiteral("'20181024 13:05:09'")},
        {"SYBASE", u'\'' + text + u'\''},
        {"DB2", u'\'' + text + u'\''},
        {"SQLITE", u'\'' + text + u'\''},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Dialect);
        // The ORACLE and MSACCESS literals carry the date alone, so 13:05:09 is lost there; the
        // MSSQL one keeps it.
        EXPECT_EQ(DateValueToSQLStringByDialect(QString::fromUtf8(c.Dialect), d), c.Literal);
    }
    // The separators of the process stay as they were.
    EXPECT_EQ(FormatSettings().DateSeparator, QChar(u'.'));
    EXPECT_EQ(FormatSettings().DecimalSeparator, QChar(u','));

    // A date condition through a dialect's writer.
    TSTFilterExpressionLx e;
    e.ExpressionType = botDateTime;
    ParseSTFilterExpression(QStringLiteral(">= 24.10.2018"), e, fdoAuto);
    const TDateValueToSQLStringProcLx access = [](TDataSet*, const Variant& v) {
        return DateValueToSQLStringByDialect(QStringLiteral("MSACCESS"), v);
    };
    EXPECT_EQ(Sql(e, access), QStringLiteral(" A >= #10/24/2018# "));
    // An empty writer falls back to the process date format in quotes, which is why the expected
    // text is built with DateTimeToStr.
    EXPECT_EQ(Sql(e), QStringLiteral(" A >= '") + DateTimeToStr(EncodeDate(2018, 10, 24)) + QStringLiteral("' "));
}

TEST_F(FilterTextTest, OperatorTablesAndSigns) {
    EXPECT_EQ(STFilterOperatorText(foNotLike), QStringLiteral("NOT LIKE"));
    EXPECT_EQ(STFilterOperatorText(foNotNull), QStringLiteral("IS NOT NULL"));
    EXPECT_EQ(STFilterOperatorText(foValue), String());
    // The text is the SQL wording and the sign the short form that can be typed: the tests above
    // read "!~ a%" as a negated Like.
    EXPECT_EQ(STFilterOperatorSign(foNotLike), QStringLiteral("!~"));
    EXPECT_EQ(STFilterOperatorSign(foNotIn), QStringLiteral("!In"));
    EXPECT_EQ(STFilterOperatorSign(foNotNull), QStringLiteral("Null"));
    EXPECT_EQ(SQLFilterMarkerLx, QStringLiteral("/*FILTER*/"));
}

}  // namespace
