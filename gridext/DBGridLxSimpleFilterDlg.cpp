// Texts of the simple filter dialog.

#include "gridext/DBGridLxSimpleFilterDlg.h"

#include "grid/DBGridLxFilterRow.h"

namespace {
struct TCodeText {
    const char* Caption;
    const char* Before;
    const char* After;
};
// Operator text written before the value, and what wraps it.
const TCodeText Codes[sfcCountLx] = {
    {"", "", ""},
    {"равно", "=", ""},
    {"не равно", "<>", ""},
    {"больше", ">", ""},
    {"больше или равно", ">=", ""},
    {"меньше", "<", ""},
    {"меньше или равно", "<=", ""},
    {"начинается с", "~", "%"},
    {"не начинается с", "!~", "%"},
    {"заканчивается на", "~%", ""},
    {"не заканчивается на", "!~%", ""},
    {"содержит", "~%", "%"},
    {"не содержит", "!~%", "%"},
    {"подобно", "~", ""},
    {"не подобно", "!~", ""},
    {"в списке", "in(", ")"},
    {"не в списке", "!in(", ")"},
    {"пустые", "=Null", ""},
    {"не пустые", "<>Null", ""},
};
}  // namespace

String SimpleFilterOperatorCaption(int Code) {
    return Code >= 0 && Code < sfcCountLx ? QString::fromUtf8(Codes[Code].Caption) : String();
}

std::vector<int> SimpleFilterOperatorCodes(TSTOperandTypeLx Type) {
    const bool strings = Type != botNumber && Type != botDateTime && Type != botBoolean;
    std::vector<int> r;
    for (int c = 0; c < sfcCountLx; ++c)
        if (strings || c < sfcFirstStringLx || c > sfcLastStringLx) r.push_back(c);
    return r;
}

String SimpleFilterConditionText(int Code, const String& Value, TSTOperandTypeLx Type) {
    if (Code < 0 || Code >= sfcCountLx) Code = 0;
    const String op = QString::fromUtf8(Codes[Code].Before);
    if (Code == 17 || Code == 18 || Value.isEmpty()) return op;
    String v = Value;
    if ((Type == botString && v.startsWith(QLatin1Char(' '))) || v.contains(QLatin1Char('(')) ||
        v.contains(QLatin1Char(')'))) {
        // Quotes inside are doubled so that the value reads back whole.
        v.replace(QLatin1Char('\''), QStringLiteral("''"));
        v = QLatin1Char('\'') + v + QLatin1Char('\'');
    }
    return op + v + QString::fromUtf8(Codes[Code].After);
}

String SimpleFilterText(const String& First, const String& Second, bool Or) {
    if (Second.isEmpty()) return First;
    // Only the second condition filled in: it is the filter.
    if (First.isEmpty()) return Second;
    return First + (Or ? QStringLiteral(" OR ") : QStringLiteral(" AND ")) + Second;
}

void SimpleFilterConditionFromExpression(TSTColumnFilterLx* Filter, TSTFilterOperatorLx Operator,
                                         const Variant& Operand, int& Code, String& Value) {
    Value = Filter ? Filter->GetOperandAsString(Operator, Operand) : Operand.AsString();
    switch (Operator) {
    case foEqual: Code = 1; break;
    case foNotEqual: Code = 2; break;
    case foGreaterThan: Code = 3; break;
    case foGreaterOrEqual: Code = 4; break;
    case foLessThan: Code = 5; break;
    case foLessOrEqual: Code = 6; break;
    case foIn: Code = 15; break;
    case foNotIn: Code = 16; break;
    case foNull: Code = 17; break;
    case foNotNull: Code = 18; break;
    case foLike:
    case foNotLike: {
        const bool notLike = Operator == foNotLike;
        const int n = Value.size();
        const bool leading = n >= 1 && Value[0] == u'%' && !(n >= 2 && Value[1] == u'%');
        const bool trailing = n >= 1 && Value[n - 1] == u'%' && !(n >= 2 && Value[n - 2] == u'%');
        if (leading && trailing && n >= 2) {
            Code = notLike ? 12 : 11;
            Value = Value.mid(1, n - 2);
        } else if (leading) {
            Code = notLike ? 10 : 9;
            Value = Value.mid(1);
        } else if (trailing) {
            Code = notLike ? 8 : 7;
            Value.chop(1);
        } else {
            Code = notLike ? 14 : 13;
        }
        break;
    }
    default: Code = 0; break;
    }
}
