#pragma once
// Column filter conditions typed as text ("=5", ">=1 AND <=10", "in (a,b)",
// "~ab%", "<> null") and the filter texts built from them: the local Filter
// of a data set and the condition of an SQL WHERE clause, with date literals
// per SQL dialect.
//
// The parser and the builders know nothing of the grid: the grid hands the
// builder one entry per column (field name and expression) and the data set.

#include "platform/core/Classes.h"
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
// a second condition was read; a relation without one ("=5 AND") stays in
// the expression. Whatever follows the second condition is not read. An In
// list without its ")" and an operator before NULL other than "=" and "<>"
// make the whole text a Like pattern. Malformed text raises Exception with
// one of the messages below followed by the trimmed text; an operand that
// does not convert to the column's type raises EConvertError. Values are
// read as comma lists after any operator (unless the column is a number and
// the decimal separator a comma): a list stands only where In can use it.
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

// The condition of one column, empty when it has none. A relation without
// a second condition, and AND or OR read where an operator stands, make no
// condition: written out they give a filter no data set accepts. A list
// operand of an operator that takes one value raises the variant's
// conversion error.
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

// ---------------------------------------------------------------- data set features
// What the grid can do with a data set of a given class: sort it by the
// title markers, filter it by the filter row, search its text. The grid's
// behaviour centre asks the registry for the object registered for the
// nearest class of the data set and hands the work to it.

#include <typeinfo>

class TCustomDBGridLx;
class TField;
class TBMListLx;
class TStrings;
class TColumnLx;
class TObject;

// A data set class as the registry knows it: its name, whether a data set
// is of it, and whether it derives from another registered class.
struct TDataSetClassLx {
    String Name;
    bool (*IsInstance)(const TDataSet* DataSet) = nullptr;
    void (*ThrowNull)() = nullptr;              // throws a null pointer of the class
    bool (*CatchesAsThis)(void (*Thrower)()) = nullptr;  // the thrown class is this one or derives from it
    bool Assigned() const { return IsInstance != nullptr; }
    // True when Other is this class or one of its ancestors.
    bool InheritsFrom(const TDataSetClassLx& Other) const { return Other.CatchesAsThis(ThrowNull); }
};

template <class T>
TDataSetClassLx DataSetClassLx() {
    TDataSetClassLx c;
    c.Name = ClassNameOf(typeid(T));
    c.IsInstance = [](const TDataSet* d) { return dynamic_cast<const T*>(d) != nullptr; };
    c.ThrowNull = &ThrowNullOf<T>;
    c.CatchesAsThis = &CatchesAs<T>;
    return c;
}

enum TLocateTextOptionLx { ltsoCaseInsensitiveLx, ltsoWholeCellLx, ltsoFromCurrentLx };
enum TLocateTextDirectionLx { ltdAllLx, ltdDownLx, ltdUpLx };
enum TLocateTextMatchingLx { ltmAnyPartLx, ltmWholeLx, ltmFromBegingLx };
enum TLocateTextTreeFindRangeLx { lttInAllNodesLx, lttInExpandedNodesLx, lttInCurrentLevelLx, lttInCurrentNodeLx };

// A sort-marked column as the features read it: its field name and whether
// its marker points down the order.
struct TSortMarkedFieldLx {
    String FieldName;
    bool Descending = false;
};

// What the data set features ask of the grid they serve. The grid answers
// it, so the features stand below the grid and never reach into its classes.
class IDBGridLxFeaturesSite {
public:
    virtual ~IDBGridLxFeaturesSite() = default;
    virtual TDataSet* SiteDataSet() = 0;
    virtual bool SiteSortLocal() = 0;
    virtual bool SiteSTFilterLocal() = 0;
    // The sort-marked columns in their sort order (none for a gap in it).
    virtual std::vector<TSortMarkedFieldLx> SiteSortFields() = 0;
    virtual void CollectSTFilterColumns(std::vector<TSTFilterColumnLx>& List, bool UseFieldOrigin) = 0;
    virtual bool SiteLocateText(const String& FieldName, const String& Text, int AOptions,
                                TLocateTextDirectionLx Direction, TLocateTextMatchingLx Matching,
                                TLocateTextTreeFindRangeLx TreeFindRange) = 0;
    virtual void SiteFillSTFilterListDataValues(TColumnLx* Column, TStrings* Items) = 0;
    virtual void SiteExecuteFindDialog(const String& Text, bool Modal) = 0;
    // The grid's list of selected rows.
    virtual TBMListLx* SiteSelectedRows() = 0;
};

// The grid as the site its features talk to; installed by the grid library
// with its first grid, none until then.
extern IDBGridLxFeaturesSite* (*DBGridLxFeaturesSiteLx)(TCustomDBGridLx* Grid);
// The site of a sender that is a grid; nullptr for any other sender.
IDBGridLxFeaturesSite* FeaturesSiteOfLx(TObject* Sender);

class TDatasetFeaturesLx {
public:
    TDatasetFeaturesLx() = default;
    TDatasetFeaturesLx(const TDatasetFeaturesLx&) = delete;
    TDatasetFeaturesLx& operator=(const TDatasetFeaturesLx&) = delete;
    virtual ~TDatasetFeaturesLx() = default;
    const TDataSetClassLx& DataSetClass() const { return FDataSetClass; }

    // Text search; the grid's own column search unless a class knows better
    // walking the cells.
    virtual bool LocateText(TCustomDBGridLx* AGrid, const String& FieldName, const String& Text, int AOptions,
                            TLocateTextDirectionLx Direction, TLocateTextMatchingLx Matching,
                            TLocateTextTreeFindRangeLx TreeFindRange);
    // Moves the listed records of the grid's data set (Sender), in the
    // list's order, as one block to record number ToRecNo (at or past the
    // record count: to the end), all or nothing; every stored field keeps
    // its value, numbered keys included. Answers whether the data set can
    // be modified (CheckOnly: nothing else happens).
    virtual bool MoveRecords(TObject* Sender, TBMListLx* BookmarkList, int ToRecNo, bool CheckOnly);
    virtual void ApplySorting(TObject* Sender, TDataSet* DataSet, bool IsReopen) {}
    virtual void ApplyFilter(TObject* Sender, TDataSet* DataSet, bool IsReopen) {}
    // The program's find window over the grid.
    virtual void ExecuteFindDialog(TObject* Sender, const String& Text, const String& FieldName, bool Modal);
    virtual void FillSTFilterListDataValues(TCustomDBGridLx* AGrid, TColumnLx* Column, TStrings* Items);

private:
    friend void RegisterDatasetFeaturesLxObject(TDatasetFeaturesLx* Features, const TDataSetClassLx& DataSetClass);
    TDataSetClassLx FDataSetClass;
};

// Data sets whose statement can be rewritten: the ORDER BY line for the
// sort, the "/*FILTER*/" line for the filter (values written as literals
// with their quotes doubled), or the data set's own Filter when the grid
// filters locally.
class TSQLDatasetFeaturesLx : public TDatasetFeaturesLx {
public:
    TSQLDatasetFeaturesLx();
    void ApplySorting(TObject* Sender, TDataSet* DataSet, bool IsReopen) override;
    void ApplyFilter(TObject* Sender, TDataSet* DataSet, bool IsReopen) override;

    bool SortUsingFieldName() const { return FSortUsingFieldName; }
    void SetSortUsingFieldName(bool v) { FSortUsingFieldName = v; }
    const String& SQLPropName() const { return FSQLPropName; }
    void SetSQLPropName(const String& v) { FSQLPropName = v; }
    const TDateValueToSQLStringProcLx& DateValueToSQLString() const { return FDateValueToSQLString; }
    void SetDateValueToSQLString(const TDateValueToSQLStringProcLx& v) { FDateValueToSQLString = v; }
    bool SupportsLocalLike() const { return FSupportsLocalLike; }
    void SetSupportsLocalLike(bool v) { FSupportsLocalLike = v; }

    // The statement held by the data set's property named SQLPropName.
    // Raises "<class> is not SQL based dataset" when it has none.
    virtual String GetStatement(TDataSet* DataSet) const;
    virtual void SetStatement(TDataSet* DataSet, const String& Statement) const;

protected:
    // Closes, writes the statement, reopens when asked; the data set's
    // controls are enabled again whatever happens.
    void RewriteStatement(TDataSet* DataSet, const String& Statement, bool IsReopen) const;

    bool FSortUsingFieldName = false;
    String FSQLPropName;
    TDateValueToSQLStringProcLx FDateValueToSQLString;
    bool FSupportsLocalLike = false;
};

class TCommandTextDatasetFeaturesLx : public TSQLDatasetFeaturesLx {
public:
    TCommandTextDatasetFeaturesLx();
};

// Registers a features object (owned by the registry from now on) for a
// data set class; a second registration for the same class replaces the
// first object.
void RegisterDatasetFeaturesLxObject(TDatasetFeaturesLx* Features, const TDataSetClassLx& DataSetClass);
template <class TFeatures, class TDataSetClass>
void RegisterDatasetFeaturesLx() {
    RegisterDatasetFeaturesLxObject(new TFeatures(), DataSetClassLx<TDataSetClass>());
}
// The object of the nearest registered class of the data set (itself or its
// nearest registered ancestor); nullptr when none is registered.
TDatasetFeaturesLx* DataSetFeaturesForDataSet(TDataSet* DataSet);
// Frees every registered object (the unit's end; tests).
void UnregisterAllDatasetFeaturesLx();
// The registry's lookup, installed when a class is first registered;
// without it no grid finds features.
extern TDatasetFeaturesLx* (*DataSetFeaturesLookupLx)(TDataSet* DataSet);

// The order text of the grid's sort-marked columns: per column, in sort
// order, Item(field name, field) followed by " DESC" for a descending
// marker, joined by ", ". Columns that are missing or whose field the data
// set no longer has are skipped.
String BuildGridSortText(IDBGridLxFeaturesSite* Grid, TDataSet* DataSet,
                         const std::function<String(const String& FieldName, TField* Field)>& Item);
// The filter text of the grid's filter row for a data set: each column's
// condition through the formatter, joined by " AND ".
String BuildGridFilterText(IDBGridLxFeaturesSite* Grid, const TSTFilterConditionFormatterLx& Formatter,
                           const TDateValueToSQLStringProcLx& DateValueToSQLString, bool UseFieldOrigin,
                           bool SupportsLike);

// ---------------------------------------------------------------- text search in grid columns

// Bits of the options of a text search.
enum : int {
    ltoCaseInsensitiveLx = 1,
    ltoAllFieldsLx = 2,    // every visible column of each record
    ltoMatchFormatLx = 4,  // the cell's displayed text rather than the field's text
    ltoIgnoteCurrentPosLx = 8,
    ltoStopOnEscape = 16
};

// Whether a cell's text holds Text as the search options and matching ask.
bool LocateTextMatchesLx(String Cell, String Text, int AOptions, TLocateTextMatchingLx Matching);
