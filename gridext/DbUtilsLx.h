#pragma once
// Column filter conditions typed as text ("=5", ">=1 AND <=10", "in (a,b)",
// "~ab%", "<> null") and the filter texts built from them: the local Filter
// of a data set and the condition of an SQL WHERE clause, with date literals
// per SQL dialect.
//
// The parser and the builders know nothing of the grid: the grid hands the
// builder one entry per column (field name and expression) and the data set.

#include "platform/core/Variant.h"

#include <functional>
#include <vector>

class TDataSet;

// Value type of the column a condition is read for.
enum TSTOperandTypeLx { botNon, botString, botNumber, botDateTime, botBoolean };

enum TSTFilterOperatorLx {
    foNon, foEqual, foNotEqual, foGreaterThan, foLessThan, foGreaterOrEqual, foLessOrEqual,
    foLike, foNotLike, foIn, foNotIn, foNull, foNotNull, foAND, foOR,
    foValue  // a value token while reading; never stored as an operator
};

// The operator a bare value gets.
enum TSTFilterDefaultOperatorLx {
    fdoAuto,
    fdoEqual, fdoNotEqual, fdoGreaterThan, fdoLessThan, fdoGreaterOrEqual, fdoLessOrEqual,
    fdoLike, fdoNotLike, fdoIn, fdoNotIn,
    fdoBeginsWith, fdoDoesntBeginWith, fdoEndsWith, fdoDoesntEndWith, fdoContains, fdoDoesntContain
};

// One column's condition: one or two operator/operand pairs joined by AND or
// OR. An operand is Null, a string, a float, a date-time, or (for In) a
// zero-based variant array of such values.
struct TSTFilterExpressionLx {
    TSTOperandTypeLx ExpressionType = botNon;  // set by the caller, kept by the parser
    TSTFilterOperatorLx Operator1 = foNon;
    Variant Operand1 = Variant::Null();
    TSTFilterOperatorLx Relation = foNon;
    TSTFilterOperatorLx Operator2 = foNon;
    Variant Operand2 = Variant::Null();
};

bool operator==(const TSTFilterExpressionLx& A, const TSTFilterExpressionLx& B);

// "=", "<>", ..., "LIKE", "NOT LIKE", "IN", "NOT IN", "IS NULL", "IS NOT NULL", "AND", "OR".
String STFilterOperatorText(TSTFilterOperatorLx Operator);
// The short signs of the filter-row text: "=", "<>", "~", "!~", "In", "!In", "Null", ...
String STFilterOperatorSign(TSTFilterOperatorLx Operator);

// The comment line of an SQL statement that the filter condition replaces.
extern const String SQLFilterMarkerLx;  // "/*FILTER*/"

// Operators None, operands Null; ExpressionType stays.
void ResetSTFilterExpression(TSTFilterExpressionLx& Expression);

// Fills Expression from Text (ExpressionType set beforehand). True only when
// a second condition was read. Malformed text raises Exception with one of
// the messages below followed by the trimmed text; an operand that does not
// convert to the column's type raises EConvertError.
bool ParseSTFilterExpression(const String& Text, TSTFilterExpressionLx& Expression,
                             TSTFilterDefaultOperatorLx DefaultOperator);

// Date literal of a data set's SQL dialect; empty: dates as quoted text.
using TDateValueToSQLStringProcLx = std::function<String(TDataSet* DataSet, const Variant& Value)>;

// One condition as text.
using TSTFilterConditionFormatterLx =
    std::function<String(TSTFilterOperatorLx Operator, const Variant& Operand, const String& FieldName,
                         TDataSet* DataSet, const TDateValueToSQLStringProcLx& DateValueToSQLString,
                         bool SupportsLike)>;

// In the syntax of a data set's Filter: " [F] = v", " [F] Like v", " ([F] = a OR [F] = b)".
String LocalFilterConditionText(TSTFilterOperatorLx Operator, const Variant& Operand, const String& FieldName,
                                TDataSet* DataSet, const TDateValueToSQLStringProcLx& DateValueToSQLString,
                                bool SupportsLike);
// For an SQL WHERE clause: " F = v", "F IN (a,b)"; floats always with ".".
String SQLFilterConditionText(TSTFilterOperatorLx Operator, const Variant& Operand, const String& FieldName,
                              TDataSet* DataSet, const TDateValueToSQLStringProcLx& DateValueToSQLString,
                              bool SupportsLike);

// STANDARD, ORACLE, INTRBASE, INFORMIX, MSACCESS, MSSQL, SYBASE, DB2 (any case);
// any other name writes the quoted locale text.
String DateValueToSQLStringByDialect(const String& Dialect, const Variant& Value);

// The condition of one column, empty when it has none.
String BuildColumnFilterCondition(const TSTFilterExpressionLx& Expression, const String& FieldName,
                                  const TSTFilterConditionFormatterLx& Formatter, TDataSet* DataSet,
                                  const TDateValueToSQLStringProcLx& DateValueToSQLString, bool SupportsLike);

// A column as the grid hands it to the builder: only columns that have a field.
struct TSTFilterColumnLx {
    String FieldName;
    const TSTFilterExpressionLx* Expression = nullptr;
};

// The field name a column filters by: the field's Origin when asked for and
// the filter names no field of its own, else the filter's field name.
String STFilterFieldNameLx(bool UseFieldOrigin, const String& FieldOrigin, const String& FilterDataField,
                           const String& FilterFieldName);

// The conditions of all columns joined by " AND " (the text keeps one
// trailing space, as the data sets expect it).
String BuildFilterText(const std::vector<TSTFilterColumnLx>& Columns, const TSTFilterConditionFormatterLx& Formatter,
                       TDataSet* DataSet, const TDateValueToSQLStringProcLx& DateValueToSQLString,
                       bool SupportsLike);

// Replaces the first line that begins with "/*FILTER*/" (any case) by
// "/*FILTER*/ (" + the condition, or "1=1" when empty, + ")". False (and the
// statement unchanged) when there is no such line.
bool ReplaceSQLFilterLine(String& Statement, const String& FilterText);
