#pragma once
// The Filter and Sort texts a data set accepts, as the grid's data set
// features write them:
//   Filter: [A] = 5 AND ( [B] Like 'ab%' OR [B] IS NULL ) AND NOT ([C] IN (1, 2))
//           comparisons = <> != < > <= >=, LIKE with % and * as wildcards,
//           IS [NOT] NULL, [NOT] IN (list), AND, OR, NOT, parentheses,
//           'quoted' texts with doubled quotes, numbers with '.' or the
//           regional decimal separator, dates as #MM/DD/YYYY# or quoted text.
//   Sort:   [A] DESC, B ASC, C
// Texts compare without regard to case; a comparison with an empty (Null)
// value is unknown, so neither it nor its negation lets the row through.

#include "platform/db/DB.h"

#include <memory>
#include <string_view>
#include <vector>

// Typed read access to stored rows, by column index.
class TFilterRowSource {
public:
    virtual ~TFilterRowSource() = default;
    virtual int FindColumn(const String& Name) const = 0;  // -1 when absent
    virtual TFieldType ColumnType(int Col) const = 0;
    virtual bool IsNull(int Col, std::int64_t Row) const = 0;
    // Numbers, booleans (0/1) and dates (days) as a double.
    virtual double AsFloat(int Col, std::int64_t Row) const = 0;
    virtual String AsText(int Col, std::int64_t Row) const = 0;
    // The cell's text as stored, UTF-8, where the source keeps its texts so
    // (false sends the reader to AsText): texts are then compared without
    // a copy of each.
    virtual bool Utf8Text(int Col, std::int64_t Row, std::string_view& Text) const { return false; }
};

class TFilterExpr {
public:
    struct TNode;
    ~TFilterExpr();
    // Raises EDatabaseError naming the text when it does not parse or names
    // a field the source does not have.
    static std::unique_ptr<TFilterExpr> Parse(const String& Text, const TFilterRowSource& Source);
    bool Matches(const TFilterRowSource& Source, std::int64_t Row) const;

private:
    TFilterExpr() = default;
    std::unique_ptr<TNode> FRoot;
};

struct TSortKey {
    int Column = -1;
    bool Descending = false;
};

// Raises EDatabaseError naming the text on a malformed text or unknown field.
std::vector<TSortKey> ParseSortText(const String& Text, const TFilterRowSource& Source);

// LIKE matching with % and * standing for any run of characters; both texts
// are expected case-folded by the caller when case must not matter.
bool LikeMatch(const String& Value, const String& Pattern);
