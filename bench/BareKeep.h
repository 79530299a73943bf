#pragma once
// What a program that keeps a result of SQLite's holds of it, for the bare
// sides of the benchmarks that set a data set's loading against a plain
// loop over sqlite3: every cell, typed and column by column.

#include <sqlite3.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace barekeep {

// What a program that knows nothing of the result in advance keeps of it:
// each column's values in a vector of their type grown as the rows come,
// texts in one buffer a column with their ends, a flag for empty cells.
struct TKeptColumn {
    std::vector<std::uint8_t> Null;
    std::vector<std::int64_t> Ints;
    std::vector<double> Floats;
    std::vector<std::uint32_t> Ends;
    std::string Text;
};

// The size of a result: its rows, and each column's text bytes.
struct TResultSize {
    std::size_t Rows = 0;
    std::vector<std::size_t> TextBytes;
};

inline TResultSize MeasureResult(sqlite3* db, const char* sql) {
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
    TResultSize r;
    r.TextBytes.assign(static_cast<std::size_t>(sqlite3_column_count(st)), 0);
    while (sqlite3_step(st) == SQLITE_ROW) {
        ++r.Rows;
        for (std::size_t i = 0; i < r.TextBytes.size(); ++i)
            if (sqlite3_column_type(st, static_cast<int>(i)) == SQLITE_TEXT)
                r.TextBytes[i] += static_cast<std::size_t>(sqlite3_column_bytes(st, static_cast<int>(i)));
    }
    sqlite3_finalize(st);
    return r;
}

// Keeps every cell of the result; with Size, in vectors reserved to it
// beforehand (as a program that knew the result's size would).
inline std::size_t KeepAll(sqlite3* db, const char* sql, const TResultSize* Size = nullptr) {
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
    const int n = sqlite3_column_count(st);
    std::vector<TKeptColumn> cols(static_cast<std::size_t>(n));
    if (Size)
        for (std::size_t i = 0; i < cols.size(); ++i) {
            TKeptColumn& c = cols[i];
            c.Null.reserve(Size->Rows);
            if (Size->TextBytes[i]) {
                c.Ends.reserve(Size->Rows);
                c.Text.reserve(Size->TextBytes[i]);
            } else {
                // Whole numbers or floats: which, the first row tells.
                c.Ints.reserve(i == 0 ? Size->Rows : 0);
                c.Floats.reserve(i == 0 ? 0 : Size->Rows);
            }
        }
    std::size_t rows = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        for (int i = 0; i < n; ++i) {
            TKeptColumn& c = cols[static_cast<std::size_t>(i)];
            sqlite3_value* v = sqlite3_column_value(st, i);
            const int type = sqlite3_value_type(v);
            c.Null.push_back(type == SQLITE_NULL);
            switch (type) {
            case SQLITE_INTEGER: c.Ints.push_back(sqlite3_value_int64(v)); break;
            case SQLITE_FLOAT: c.Floats.push_back(sqlite3_value_double(v)); break;
            case SQLITE_TEXT:
                c.Text.append(reinterpret_cast<const char*>(sqlite3_value_text(v)), static_cast<std::size_t>(sqlite3_value_bytes(v)));
                c.Ends.push_back(static_cast<std::uint32_t>(c.Text.size()));
                break;
            default: break;
            }
        }
        ++rows;
    }
    sqlite3_finalize(st);
    std::size_t bytes = 0;
    for (const TKeptColumn& c : cols)
        bytes += c.Null.capacity() + (c.Ints.capacity() + c.Floats.capacity()) * 8 + c.Ends.capacity() * 4 + c.Text.capacity();
    return rows ? bytes / rows : 0;
}

}  // namespace barekeep
