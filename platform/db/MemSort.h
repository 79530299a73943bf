#pragma once
// Ordering stored rows of an in-memory data set by sort keys (internal to
// the data layer).

#include "platform/db/FilterExpr.h"
#include "platform/db/MemDataSet.h"

#include <vector>

// Room for a sort's entries and folded texts, kept by its data set between
// sorts: sorting the same rows again then needs no fresh memory (each page
// of which would cost a fault).
class TSortSpace {
public:
    struct TEntry {
        std::uint64_t Summary;  // of the first key, order-keeping
        std::uint32_t Index;    // place in the input
        std::uint32_t Row;      // the stored row, while it fits
    };
    TPodArray<TEntry> Entries, Scratch;
    // Texts of a text key, case-folded (UTF-16, big-endian), and where each
    // one starts; one pair for each key.
    struct TTexts {
        TPodArray<char16_t> Folded;
        TPodArray<std::uint64_t> Off;
    };
    std::vector<TTexts> Texts;
};

// Puts Rows (stored rows, given in stored order) into the order of Keys:
// empty values first, numbers by value, texts case-folded and, when equal
// so, by their exact characters; rows equal in every key keep their order.
// Space, when given, holds the entries and is kept for the next sort.
void SortRowsByKeys(const std::vector<TMemColumn>& Columns, const std::vector<TSortKey>& Keys,
                    std::vector<std::int64_t>& Rows, TSortSpace* Space = nullptr);
