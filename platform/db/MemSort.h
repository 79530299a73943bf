#pragma once
// Ordering stored rows of an in-memory data set by sort keys (internal to
// the data layer).

#include "platform/db/FilterExpr.h"
#include "platform/db/MemDataSet.h"

#include <vector>

// Puts Rows (stored rows, given in stored order) into the order of Keys:
// empty values first, numbers by value, texts case-folded and, when equal
// so, by their exact characters; rows equal in every key keep their order.
void SortRowsByKeys(const std::vector<TMemColumn>& Columns, const std::vector<TSortKey>& Keys,
                    std::vector<std::int64_t>& Rows);
