// Ordering stored rows by sort keys. Texts are case-folded once, into one
// buffer; numbers are read where they are stored. The rows are sorted as
// small entries that carry an order-keeping summary of their first key:
// many rows by the summary's bits (bucket by bucket, linear in the rows),
// then only runs of equal summaries by comparing whole keys.

#include "platform/db/MemSort.h"

#include "platform/core/Utf8.h"

#include <QtEndian>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

// Texts order as QString orders their case-folded forms (UTF-16 code unit
// by code unit). The folded forms are kept big-endian, so that a byte
// comparison gives that order.
using TUnits = TPodArray<char16_t>;

void PutUnit(TUnits& Out, char16_t Unit) { Out.push_back(qToBigEndian(Unit)); }

void PutCodePoint(TUnits& Out, char32_t Cp) {
    const char32_t f = QChar::toCaseFolded(Cp);
    if (f < 0x10000) {
        PutUnit(Out, static_cast<char16_t>(f));
    } else {
        PutUnit(Out, QChar::highSurrogate(f));
        PutUnit(Out, QChar::lowSurrogate(f));
    }
}

// Appends the case-folded UTF-16 of a UTF-8 text; false (with nothing
// appended) when the bytes are not well-formed UTF-8 or start with a byte
// order mark, whose reading is then left to QString.
bool AppendFoldedUtf8(std::string_view Text, TUnits& Out) {
    if (Text.size() >= 3 && Text.substr(0, 3) == "\xEF\xBB\xBF") return false;
    const std::size_t start = Out.size();
    const auto* p = reinterpret_cast<const unsigned char*>(Text.data());
    const auto* end = p + Text.size();
    while (p < end) {
        const unsigned char b = *p;
        if (b < 0x80) {
            PutUnit(Out, static_cast<char16_t>(b >= 'A' && b <= 'Z' ? b + 32 : b));
            ++p;
            continue;
        }
        char32_t cp = 0;
        const int len = DecodeUtf8(p, end, cp);
        if (len == 0) {
            Out.truncate(start);
            return false;
        }
        PutCodePoint(Out, cp);
        p += len;
    }
    return true;
}

void AppendFolded(std::string_view Text, TUnits& Out) {
    if (AppendFoldedUtf8(Text, Out)) return;
    const QString folded = QString::fromUtf8(Text.data(), static_cast<qsizetype>(Text.size())).toCaseFolded();
    for (QChar c : folded) PutUnit(Out, c.unicode());
}

// One sort column. Numbers are read from the column itself; texts are
// case-folded once for the rows being sorted, by their place in the input.
struct TKeyColumn {
    const TMemColumn* Col = nullptr;
    bool Descending = false;
    TUnits* Folded = nullptr;
    TPodArray<std::uint64_t>* Off = nullptr;  // of each text in Folded, one past the last at the end
    // Every text's first SummaryUnits code units are Latin letters, digits
    // and signs (below 0x80) or Cyrillic (0x400 to 0x45F): each then fits a
    // byte of the summary, in order, and the summary tells twice as much.
    bool Compact = false;
};

constexpr std::size_t SummaryUnits = 8;

// Below this many rows a comparison sort is as quick.
constexpr std::size_t LinearFrom = 1024;

bool CompactUnit(char16_t Unit) { return Unit < 0x80 || (Unit >= 0x400 && Unit < 0x460); }

std::uint64_t CompactByte(char16_t Unit) { return Unit < 0x80 ? Unit : Unit - 0x400 + 0x80; }

// Whether each text's leading units all fit a byte of the summary.
bool TextsCompact(const TUnits& Folded, const TPodArray<std::uint64_t>& Off, std::size_t N) {
    const char16_t* f = Folded.data();
    for (std::size_t i = 0; i < N; ++i) {
        const std::uint64_t end = std::min<std::uint64_t>(Off[i + 1], Off[i] + SummaryUnits);
        for (std::uint64_t u = Off[i]; u < end; ++u)
            if (!CompactUnit(qFromBigEndian(f[u]))) return false;
    }
    return true;
}

// -1, 0 or 1; empty values first, a number that is not one after all numbers.
int CompareFloats(double a, double b) {
    const bool na = std::isnan(a), nb = std::isnan(b);
    if (na || nb) return na == nb ? 0 : (na ? 1 : -1);
    return a < b ? -1 : (a > b ? 1 : 0);
}

int CompareUnits(const TKeyColumn& k, std::size_t a, std::size_t b) {
    const TPodArray<std::uint64_t>& off = *k.Off;
    const std::uint64_t la = off[a + 1] - off[a], lb = off[b + 1] - off[b];
    const char16_t* f = k.Folded->data();
    const int c = std::memcmp(f + off[a], f + off[b], std::min(la, lb) * sizeof(char16_t));
    if (c != 0) return c < 0 ? -1 : 1;
    return la < lb ? -1 : (la > lb ? 1 : 0);
}

// An order-keeping summary of the key of the row at place i (stored row
// Row): a smaller summary means a smaller key (in the key's direction),
// equal summaries mean nothing.
std::uint64_t Summary(const TKeyColumn& k, std::size_t i, std::int64_t Row) {
    std::uint64_t s = 0;
    if (!k.Col->IsNull(Row)) {
        switch (k.Col->Kind()) {
        case TMemColumn::ckInt:
            s = static_cast<std::uint64_t>(k.Col->Int(Row)) ^ (std::uint64_t(1) << 63);
            break;
        case TMemColumn::ckFloat: {
            double v = k.Col->Float(Row);
            if (std::isnan(v)) {
                s = std::numeric_limits<std::uint64_t>::max();
                break;
            }
            if (v == 0) v = 0;  // -0 and 0 are equal
            std::uint64_t bits;
            std::memcpy(&bits, &v, sizeof bits);
            s = (bits >> 63) ? ~bits : bits | (std::uint64_t(1) << 63);
            break;
        }
        case TMemColumn::ckText: {
            const TPodArray<std::uint64_t>& off = *k.Off;
            if (k.Compact) {
                // The first eight code units, a byte each, the first highest;
                // a shorter text ends in zeros, as a shorter one orders first.
                const std::uint64_t len = std::min<std::uint64_t>(off[i + 1] - off[i], SummaryUnits);
                const char16_t* f = k.Folded->data() + off[i];
                for (std::uint64_t u = 0; u < SummaryUnits; ++u)
                    s = (s << 8) | (u < len ? CompactByte(qFromBigEndian(f[u])) : 0);
                break;
            }
            // The first four code units, big-endian as kept.
            unsigned char bytes[8] = {};
            const std::uint64_t len = std::min<std::uint64_t>(off[i + 1] - off[i], 4);
            std::memcpy(bytes, k.Folded->data() + off[i], len * sizeof(char16_t));
            s = qFromBigEndian<quint64>(bytes);
            break;
        }
        }
    }
    return k.Descending ? ~s : s;
}


using TSortEntry = TSortSpace::TEntry;

// Puts N entries of Src in the order of their summaries, keeping the given
// order among equal ones, into Dst when ToDst, else back into Src; the
// other array is scratch. The highest bits in which the summaries differ
// sort the entries into buckets in one pass, and each bucket is sorted
// the same way, soon within the processor's cache: linear in the entries.
void SortBySummary(TSortEntry* Src, TSortEntry* Dst, std::size_t N, bool ToDst) {
    if (N <= 48) {
        for (std::size_t i = 1; i < N; ++i) {
            const TSortEntry e = Src[i];
            std::size_t j = i;
            for (; j > 0 && Src[j - 1].Summary > e.Summary; --j) Src[j] = Src[j - 1];
            Src[j] = e;
        }
        if (ToDst) std::memcpy(Dst, Src, N * sizeof(TSortEntry));
        return;
    }
    std::uint64_t differ = 0;
    const std::uint64_t first = Src[0].Summary;
    for (std::size_t i = 1; i < N; ++i) differ |= Src[i].Summary ^ first;
    if (differ == 0) {
        if (ToDst) std::memcpy(Dst, Src, N * sizeof(TSortEntry));
        return;
    }
    // As many buckets as pay off for this many entries.
    const int bits = N > (std::size_t(1) << 16) ? 11 : (N > 2048 ? 8 : 5);
    const std::uint32_t mask = (1u << bits) - 1;
    const int high = 63 - std::countl_zero(differ);
    const int shift = high >= bits - 1 ? high - (bits - 1) : 0;
    std::array<std::uint32_t, (1 << 11) + 1> at{}, begins;
    for (std::size_t i = 0; i < N; ++i) ++at[((Src[i].Summary >> shift) & mask) + 1];
    for (std::uint32_t d = 1; d <= mask + 1; ++d) at[d] += at[d - 1];
    std::copy(at.begin(), at.begin() + mask + 2, begins.begin());
    for (std::size_t i = 0; i < N; ++i) Dst[at[(Src[i].Summary >> shift) & mask]++] = Src[i];
    // Each bucket now in Dst: sorted where the whole is wanted.
    for (std::uint32_t d = 0; d <= mask; ++d) {
        const std::size_t b = begins[d], e = begins[d + 1];
        if (e > b) SortBySummary(Dst + b, Src + b, e - b, !ToDst);
    }
}

}  // namespace

void SortRowsByKeys(const std::vector<TMemColumn>& Columns, const std::vector<TSortKey>& Keys,
                    std::vector<std::int64_t>& Rows, TSortSpace* Space) {
    const std::size_t n = Rows.size();
    if (Keys.empty() || n < 2) return;
    if (n > std::numeric_limits<std::uint32_t>::max()) throw EDatabaseError(QStringLiteral("Too many rows to sort"));
    TSortSpace own;
    TSortSpace& space = Space ? *Space : own;
    if (space.Texts.size() < Keys.size()) space.Texts.resize(Keys.size());
    std::vector<TKeyColumn> keys(Keys.size());
    for (std::size_t k = 0; k < Keys.size(); ++k) {
        TKeyColumn& d = keys[k];
        const TMemColumn& c = Columns[Keys[k].Column];
        d.Col = &c;
        d.Descending = Keys[k].Descending;
        if (c.Kind() != TMemColumn::ckText) continue;
        TUnits& folded = space.Texts[k].Folded;
        TPodArray<std::uint64_t>& off = space.Texts[k].Off;
        d.Folded = &folded;
        d.Off = &off;
        off.resize_for_overwrite(n + 1);
        // A text never folds into more code units than it has bytes.
        std::size_t bytes = 0;
        for (std::size_t i = 0; i < n; ++i) bytes += c.IsNull(Rows[i]) ? 0 : c.Text(Rows[i]).size();
        folded.clear();
        folded.reserve(bytes);
        for (std::size_t i = 0; i < n; ++i) {
            off[i] = folded.size();
            if (!c.IsNull(Rows[i])) AppendFolded(c.Text(Rows[i]), folded);
        }
        off[n] = folded.size();
        if (k == 0 && n >= LinearFrom) d.Compact = TextsCompact(folded, off, n);
    }

    auto compare = [&](std::size_t a, std::size_t b) {
        const std::int64_t ra = Rows[a], rb = Rows[b];
        for (const TKeyColumn& k : keys) {
            int c = 0;
            const bool na = k.Col->IsNull(ra), nb = k.Col->IsNull(rb);
            if (na || nb) {
                c = na == nb ? 0 : (na ? -1 : 1);
            } else {
                switch (k.Col->Kind()) {
                case TMemColumn::ckInt: {
                    const std::int64_t va = k.Col->Int(ra), vb = k.Col->Int(rb);
                    c = va < vb ? -1 : (va > vb ? 1 : 0);
                    break;
                }
                case TMemColumn::ckFloat: c = CompareFloats(k.Col->Float(ra), k.Col->Float(rb)); break;
                case TMemColumn::ckText:
                    c = CompareUnits(k, a, b);
                    if (c == 0) {
                        // Equal but for case: the exact characters decide.
                        const int r = k.Col->Text(ra).compare(k.Col->Text(rb));
                        c = r < 0 ? -1 : (r > 0 ? 1 : 0);
                    }
                    break;
                }
            }
            if (c != 0) return k.Descending ? -c : c;
        }
        return 0;
    };

    // The stored rows ride along in the entries when they fit, so that the
    // order is written back without looking each one up.
    bool rowsFit = true, nulls = false;
    TPodArray<TSortEntry>& entries = space.Entries;
    entries.resize_for_overwrite(n);
    for (std::size_t i = 0; i < n; ++i) {
        const std::int64_t r = Rows[i];
        rowsFit = rowsFit && r >= 0 && r <= std::numeric_limits<std::uint32_t>::max();
        nulls = nulls || keys[0].Col->IsNull(r);
        entries[i] = TSortEntry{Summary(keys[0], i, r), static_cast<std::uint32_t>(i), static_cast<std::uint32_t>(r)};
    }
    // Rows equal in every key stay in the order given (their place decides).
    auto less = [&](const TSortEntry& a, const TSortEntry& b) {
        if (a.Summary != b.Summary) return a.Summary < b.Summary;
        const int c = compare(a.Index, b.Index);
        return c != 0 ? c < 0 : a.Index < b.Index;
    };
    if (n < LinearFrom) {
        std::sort(entries.data(), entries.data() + n, less);
    } else {
        // The entries in the order of their summaries, keeping the given
        // order among equal ones; then each run of equal summaries in the
        // order of the whole keys, unless the summary says it all already.
        space.Scratch.resize_for_overwrite(n);
        SortBySummary(entries.data(), space.Scratch.data(), n, false);
        const bool decisive = keys.size() == 1 && keys[0].Col->Kind() != TMemColumn::ckText && !nulls;
        if (!decisive)
            for (std::size_t a = 0; a < n;) {
                std::size_t b = a + 1;
                while (b < n && entries[b].Summary == entries[a].Summary) ++b;
                if (b - a > 1 && !std::is_sorted(entries.data() + a, entries.data() + b, less))
                    std::sort(entries.data() + a, entries.data() + b, less);
                a = b;
            }
    }
    if (rowsFit) {
        for (std::size_t i = 0; i < n; ++i) Rows[i] = entries[i].Row;
        return;
    }
    std::vector<std::int64_t> sorted(n);
    for (std::size_t i = 0; i < n; ++i) sorted[i] = Rows[entries[i].Index];
    Rows.swap(sorted);
}
