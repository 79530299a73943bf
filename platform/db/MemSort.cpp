// Ordering stored rows by sort keys. Every key of every row is made once,
// into flat arrays (texts case-folded into one buffer), and the rows are
// sorted as small entries that carry an order-keeping summary of their first
// key, so that most comparisons are one integer comparison.

#include "platform/db/MemSort.h"

#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

// Texts order as QString orders their case-folded forms (UTF-16 code unit
// by code unit). The folded forms are kept big-endian, so that a byte
// comparison gives that order.
using TUnits = std::vector<char16_t>;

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
    auto cont = [&](const unsigned char* q) { return q < end && (*q & 0xC0) == 0x80; };
    while (p < end) {
        const unsigned char b = *p;
        if (b < 0x80) {
            PutUnit(Out, static_cast<char16_t>(b >= 'A' && b <= 'Z' ? b + 32 : b));
            ++p;
            continue;
        }
        char32_t cp = 0;
        int len = 0;
        if (b >= 0xC2 && b <= 0xDF) {
            len = 2;
            cp = b & 0x1F;
        } else if (b >= 0xE0 && b <= 0xEF) {
            len = 3;
            cp = b & 0x0F;
        } else if (b >= 0xF0 && b <= 0xF4) {
            len = 4;
            cp = b & 0x07;
        }
        bool ok = len > 0;
        for (int i = 1; ok && i < len; ++i) {
            ok = cont(p + i);
            if (ok) cp = (cp << 6) | (p[i] & 0x3F);
        }
        // Overlong forms, surrogates and values past the last code point.
        if (ok) ok = (len != 3 || (cp >= 0x800 && (cp < 0xD800 || cp > 0xDFFF))) && (len != 4 || (cp >= 0x10000 && cp <= 0x10FFFF));
        if (!ok) {
            Out.resize(start);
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

// The keys of one sort column for the rows being sorted, by their place in
// the input.
struct TKeyColumn {
    const TMemColumn* Col = nullptr;
    bool Descending = false;
    std::vector<std::uint8_t> Nulls;
    std::vector<std::int64_t> Ints;
    std::vector<double> Floats;
    TUnits Folded;
    std::vector<std::uint64_t> Off;  // of each text in Folded, one past the last at the end
};

// -1, 0 or 1; empty values first, a number that is not one after all numbers.
int CompareFloats(double a, double b) {
    const bool na = std::isnan(a), nb = std::isnan(b);
    if (na || nb) return na == nb ? 0 : (na ? 1 : -1);
    return a < b ? -1 : (a > b ? 1 : 0);
}

int CompareUnits(const TKeyColumn& k, std::size_t a, std::size_t b) {
    const std::uint64_t la = k.Off[a + 1] - k.Off[a], lb = k.Off[b + 1] - k.Off[b];
    const int c = std::memcmp(k.Folded.data() + k.Off[a], k.Folded.data() + k.Off[b], std::min(la, lb) * sizeof(char16_t));
    if (c != 0) return c < 0 ? -1 : 1;
    return la < lb ? -1 : (la > lb ? 1 : 0);
}

// An order-keeping summary: a smaller summary means a smaller key (in the
// key's direction), equal summaries mean nothing.
std::uint64_t Summary(const TKeyColumn& k, std::size_t i) {
    std::uint64_t s = 0;
    if (!k.Nulls[i]) {
        switch (k.Col->Kind()) {
        case TMemColumn::ckInt:
            s = static_cast<std::uint64_t>(k.Ints[i]) ^ (std::uint64_t(1) << 63);
            break;
        case TMemColumn::ckFloat: {
            double v = k.Floats[i];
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
            // The first four code units, big-endian as kept.
            unsigned char bytes[8] = {};
            const std::uint64_t len = std::min<std::uint64_t>(k.Off[i + 1] - k.Off[i], 4);
            std::memcpy(bytes, k.Folded.data() + k.Off[i], len * sizeof(char16_t));
            s = qFromBigEndian<quint64>(bytes);
            break;
        }
        }
    }
    return k.Descending ? ~s : s;
}

}  // namespace

void SortRowsByKeys(const std::vector<TMemColumn>& Columns, const std::vector<TSortKey>& Keys,
                    std::vector<std::int64_t>& Rows) {
    const std::size_t n = Rows.size();
    if (Keys.empty() || n < 2) return;
    if (n > std::numeric_limits<std::uint32_t>::max()) throw EDatabaseError(QStringLiteral("Too many rows to sort"));
    std::vector<TKeyColumn> keys(Keys.size());
    for (std::size_t k = 0; k < Keys.size(); ++k) {
        TKeyColumn& d = keys[k];
        const TMemColumn& c = Columns[Keys[k].Column];
        d.Col = &c;
        d.Descending = Keys[k].Descending;
        d.Nulls.resize(n);
        for (std::size_t i = 0; i < n; ++i) d.Nulls[i] = c.IsNull(Rows[i]) ? 1 : 0;
        switch (c.Kind()) {
        case TMemColumn::ckInt:
            d.Ints.resize(n);
            for (std::size_t i = 0; i < n; ++i) d.Ints[i] = d.Nulls[i] ? 0 : c.Int(Rows[i]);
            break;
        case TMemColumn::ckFloat:
            d.Floats.resize(n);
            for (std::size_t i = 0; i < n; ++i) d.Floats[i] = d.Nulls[i] ? 0 : c.Float(Rows[i]);
            break;
        case TMemColumn::ckText:
            d.Off.resize(n + 1);
            d.Folded.reserve(n * 8);
            for (std::size_t i = 0; i < n; ++i) {
                d.Off[i] = d.Folded.size();
                if (!d.Nulls[i]) AppendFolded(c.Text(Rows[i]), d.Folded);
            }
            d.Off[n] = d.Folded.size();
            break;
        }
    }

    auto compare = [&](std::size_t a, std::size_t b) {
        for (const TKeyColumn& k : keys) {
            int c = 0;
            const bool na = k.Nulls[a], nb = k.Nulls[b];
            if (na || nb) {
                c = na == nb ? 0 : (na ? -1 : 1);
            } else {
                switch (k.Col->Kind()) {
                case TMemColumn::ckInt: c = k.Ints[a] < k.Ints[b] ? -1 : (k.Ints[a] > k.Ints[b] ? 1 : 0); break;
                case TMemColumn::ckFloat: c = CompareFloats(k.Floats[a], k.Floats[b]); break;
                case TMemColumn::ckText:
                    c = CompareUnits(k, a, b);
                    if (c == 0) {
                        // Equal but for case: the exact characters decide.
                        const int r = k.Col->Text(Rows[a]).compare(k.Col->Text(Rows[b]));
                        c = r < 0 ? -1 : (r > 0 ? 1 : 0);
                    }
                    break;
                }
            }
            if (c != 0) return k.Descending ? -c : c;
        }
        return 0;
    };

    struct TEntry {
        std::uint64_t Summary;
        std::uint32_t Index;
    };
    std::vector<TEntry> entries(n);
    for (std::size_t i = 0; i < n; ++i) entries[i] = TEntry{Summary(keys[0], i), static_cast<std::uint32_t>(i)};
    // Rows equal in every key stay in the order given (their place decides).
    std::sort(entries.begin(), entries.end(), [&](const TEntry& a, const TEntry& b) {
        if (a.Summary != b.Summary) return a.Summary < b.Summary;
        const int c = compare(a.Index, b.Index);
        return c != 0 ? c < 0 : a.Index < b.Index;
    });
    std::vector<std::int64_t> sorted(n);
    for (std::size_t i = 0; i < n; ++i) sorted[i] = Rows[entries[i].Index];
    Rows.swap(sorted);
}
