// Built as fuzz_filter_expression by the line comparison_fuzzer(filter_expression LIBS gridcore) in fuzz/CMakeLists.txt.
//
// A typed column filter: the bytes are a filter text (UTF-8) for a column of
// one of the value types. Whatever they hold, reading never crashes or
// hangs; a text that reads gives a local filter the data set accepts and an
// SQL condition for every dialect, and reads the same way a second time.
// A list after an operator that takes one value is refused by the
// builders with the variant's conversion error.
// Byte 0 picks the column's value type, byte 1 the operator a bare value
// gets; the rest is the text.

#include "gridcore/DbUtilsLx.h"

#include "platform/core/SysUtils.h"
#include "platform/db/MemDataSet.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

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
    if (ParseSTFilterExpression(text, again, def) != second || !(again == e)) {
        std::fprintf(stderr, "property broken: a condition reads the same way twice\n");
        std::abort();
    }

    const std::vector<TSTFilterColumnLx> columns{{QStringLiteral("A"), &e}};
    // A list after an operator that takes one value ("=a,b") reads, and
    // has no text to write: the builders refuse it with the variant's
    // conversion error, and nothing else.
    const auto listOfOne = [](TSTFilterOperatorLx op, const Variant& v) {
        return op != foIn && op != foNotIn && v.IsArray();
    };
    const bool unwritable = listOfOne(e.Operator1, e.Operand1) || listOfOne(e.Operator2, e.Operand2);
    String local;
    try {
        local = BuildFilterText(columns, LocalFilterConditionText, nullptr, {}, true);
    } catch (const EVariantError&) {
        if (unwritable) return 0;
        std::fprintf(stderr, "property broken: a condition that reads is written\n");
        std::abort();
    }
    if (!local.isEmpty() && !local.contains(QLatin1String("'NOW'"))) {
        const TFieldType ft = type == botNumber ? ftFloat : type == botDateTime ? ftDateTime : ftString;
        TMemDataSet data(nullptr);
        data.FieldDefs()->Add("A", ft, ft == ftString ? 20 : 0);
        data.Open();
        data.SetFiltered(true);
        try {
            data.SetFilter(local);
        } catch (const Exception&) {
            std::fprintf(stderr, "property broken: the data set accepts the local filter (%s)\n",
                         local.toUtf8().constData());
            std::abort();
        }
    }
    if (unwritable) return 0;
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
