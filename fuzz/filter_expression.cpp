// Built as a libFuzzer target linked with the gridext library (clang, -fsanitize=fuzzer,address,undefined).
//
// A typed column filter: the bytes are a filter text (UTF-8) for a column of
// one of the value types. Whatever they hold, reading never crashes or
// hangs; a text that reads gives a local filter the data set accepts and an
// SQL condition for every dialect, and reads the same way a second time.

#include "gridext/DbUtilsLx.h"

#include "platform/core/SysUtils.h"
#include "platform/db/FilterExpr.h"

#include <cstdint>
#include <cstdlib>

namespace {

class TOneColumnSource : public TFilterRowSource {
public:
    explicit TOneColumnSource(TFieldType Type) : FType(Type) {}
    int FindColumn(const String& Name) const override {
        return Name.compare(QLatin1String("A"), Qt::CaseInsensitive) == 0 ? 0 : -1;
    }
    TFieldType ColumnType(int) const override { return FType; }
    bool IsNull(int, std::int64_t) const override { return false; }
    double AsFloat(int, std::int64_t) const override { return 0; }
    String AsText(int, std::int64_t) const override { return String(); }

private:
    TFieldType FType;
};

const char* const Dialects[] = {"STANDARD", "ORACLE", "INTRBASE", "INFORMIX", "MSACCESS", "MSSQL", "SYBASE", "DB2", ""};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    if (Size < 2) return 0;
    static const bool once = [] {
        SetFormatSettings(TFormatSettings::Russian());
        return true;
    }();
    (void)once;
    const TSTOperandTypeLx type = static_cast<TSTOperandTypeLx>(1 + Data[0] % 4);  // botString .. botBoolean
    const auto def = static_cast<TSTFilterDefaultOperatorLx>(Data[1] % (fdoDoesntContain + 1));
    const String text = QString::fromUtf8(reinterpret_cast<const char*>(Data + 2), static_cast<qsizetype>(Size - 2));

    TSTFilterExpressionLx e;
    e.ExpressionType = type;
    bool second = false;
    try {
        second = ParseSTFilterExpression(text, e, def);
    } catch (const Exception&) {
        return 0;  // refused with a message: fine
    }

    TSTFilterExpressionLx again;
    again.ExpressionType = type;
    if (ParseSTFilterExpression(text, again, def) != second || !(again == e)) std::abort();

    const std::vector<TSTFilterColumnLx> columns{{QStringLiteral("A"), &e}};
    const String local = BuildFilterText(columns, LocalFilterConditionText, nullptr, {}, true);
    if (!local.isEmpty() && !local.contains(QLatin1String("'NOW'"))) {
        const TFieldType ft = type == botNumber ? ftFloat : type == botDateTime ? ftDateTime : ftString;
        TOneColumnSource source(ft);
        try {
            TFilterExpr::Parse(local, source);
        } catch (const Exception&) {
            std::abort();  // a condition that read must give a filter the data set accepts
        }
    }
    for (const char* d : Dialects) {
        const String dialect = QString::fromLatin1(d);
        const TDateValueToSQLStringProcLx dates = [dialect](TDataSet*, const Variant& v) {
            return DateValueToSQLStringByDialect(dialect, v);
        };
        (void)BuildFilterText(columns, SQLFilterConditionText, nullptr, dialect.isEmpty() ? TDateValueToSQLStringProcLx()
                                                                                        : dates, false);
    }
    return 0;
}
