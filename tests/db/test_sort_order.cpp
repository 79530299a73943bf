// The order a Sort text gives, checked row by row against its definition on
// many random rows: empty values first, numbers by value, texts by their
// case-folded form as QString compares it and then by their exact bytes,
// rows equal in every key in their stored order; each key ascending or
// descending. The texts mix cases, Cyrillic, letters beyond the basic
// plane, texts equal but for case, and binary values that are not UTF-8.

#include "DbTestUtil.h"

#include <gtest/gtest.h>

#include <QChar>
#include <algorithm>
#include <limits>
#include <random>

namespace {

struct TRow {
    int Id = 0;
    bool NullText = false, NullInt = false, NullFloat = false, NullBytes = false;
    QString Text;
    long long Int = 0;
    double Float = 0;
    QByteArray Bytes;  // a binary value, one character per byte
};

QString RandomText(std::mt19937& rng) {
    static const char16_t* const pieces[] = {
        u"a", u"A", u"b", u"B", u"z", u"Z", u"ё", u"Ё", u"е", u"Е", u"я", u"Я", u"ß", u"ς", u"σ", u"Σ",
        u"İ", u"ı", u"\U00010400", u"\U00010428", u"\uFB00", u" ", u"0", u"9", u"_", u"\uFFFD", u"\uFEFF",
    };
    QString s;
    const int len = static_cast<int>(rng() % 5);
    for (int i = 0; i < len; ++i) s += QString::fromUtf16(pieces[rng() % std::size(pieces)]);
    return s;
}

QByteArray RandomBytes(std::mt19937& rng) {
    static const char* const pieces[] = {"a", "A", "\xC3", "\xA9", "\xC3\xA9", "\xC3\x89", "\xFF", "\x80", "\xEF\xBB\xBF", "\xF0\x9F", "z"};
    QByteArray b;
    const int len = static_cast<int>(1 + rng() % 4);
    for (int i = 0; i < len; ++i) b += pieces[rng() % std::size(pieces)];
    return b;
}

int Sign(int v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

// Compares two rows by one key, ascending.
int CompareKey(const TRow& a, const TRow& b, char Key) {
    auto nulls = [](bool na, bool nb) { return na == nb ? 0 : (na ? -1 : 1); };
    switch (Key) {
    case 't':
        if (a.NullText || b.NullText) return nulls(a.NullText, b.NullText);
        if (int c = Sign(a.Text.toCaseFolded().compare(b.Text.toCaseFolded()))) return c;
        return Sign(a.Text.toUtf8().compare(b.Text.toUtf8()));
    case 'b': {
        if (a.NullBytes || b.NullBytes) return nulls(a.NullBytes, b.NullBytes);
        const QString fa = QString::fromUtf8(a.Bytes).toCaseFolded(), fb = QString::fromUtf8(b.Bytes).toCaseFolded();
        if (int c = Sign(fa.compare(fb))) return c;
        return Sign(std::string_view(a.Bytes.constData(), a.Bytes.size()).compare(std::string_view(b.Bytes.constData(), b.Bytes.size())));
    }
    case 'i':
        if (a.NullInt || b.NullInt) return nulls(a.NullInt, b.NullInt);
        return a.Int < b.Int ? -1 : (a.Int > b.Int ? 1 : 0);
    default:
        if (a.NullFloat || b.NullFloat) return nulls(a.NullFloat, b.NullFloat);
        return a.Float < b.Float ? -1 : (a.Float > b.Float ? 1 : 0);
    }
}

// Sorts the data set by Sort and expects its records in the order of the
// rows stably sorted by Keys (t, i, f, b; upper case: descending).
void ExpectSortedAs(TMemDataSet& ds, std::vector<TRow> Rows, const char* Sort, const char* Keys) {
    std::stable_sort(Rows.begin(), Rows.end(), [&](const TRow& a, const TRow& b) {
        for (const char* k = Keys; *k; ++k) {
            const bool desc = QChar::isUpper(static_cast<char32_t>(*k));
            const int r = CompareKey(a, b, static_cast<char>(QChar::toLower(static_cast<char32_t>(*k))));
            if (r != 0) return desc ? r > 0 : r < 0;
        }
        return false;
    });
    ds.SetSort(Sort);
    ds.First();
    std::size_t at = 0;
    for (; !ds.Eof() && at < Rows.size(); ds.Next(), ++at)
        ASSERT_EQ(ds.FieldByName("id")->AsInteger(), Rows[at].Id) << "place " << at;
    EXPECT_EQ(at, Rows.size());
}

TEST(SortOrder, RandomRowsInTheOrderTheSortTextDefines) {
    std::mt19937 rng(20240531);
    std::vector<TRow> rows(3000);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        TRow& r = rows[i];
        r.Id = static_cast<int>(i) + 1;
        r.NullText = rng() % 10 == 0;
        r.NullInt = rng() % 10 == 0;
        r.NullFloat = rng() % 10 == 0;
        r.NullBytes = rng() % 10 == 0;
        r.Text = RandomText(rng);
        r.Int = static_cast<long long>(rng() % 7) - 3 + (rng() % 50 == 0 ? (1LL << 62) : 0) * (rng() % 2 ? 1 : -1);
        r.Float = (rng() % 9) * 0.25 - 1;
        if (rng() % 30 == 0) r.Float = -0.0;
        r.Bytes = RandomBytes(rng);
    }
    TMemDataSet ds(nullptr);
    ds.FieldDefs()->Add("id", ftInteger);
    ds.FieldDefs()->Add("t", ftWideString, 40);
    ds.FieldDefs()->Add("i", ftLargeint);
    ds.FieldDefs()->Add("f", ftFloat);
    ds.FieldDefs()->Add("b", ftBlob);
    ds.Open();
    for (const TRow& r : rows) {
        ds.Append();
        ds.FieldByName("id")->SetAsInteger(r.Id);
        if (!r.NullText) ds.FieldByName("t")->SetAsString(r.Text);
        if (!r.NullInt) ds.FieldByName("i")->SetAsVariant(Variant(r.Int));
        if (!r.NullFloat) ds.FieldByName("f")->SetAsFloat(r.Float);
        if (!r.NullBytes) static_cast<TBlobField*>(ds.FieldByName("b"))->SetAsBytes(r.Bytes);
        ds.Post();
    }
    struct TCase {
        const char* Sort;
        const char* Keys;  // t, i, f, b; upper case: descending
    } cases[] = {
        {"[t]", "t"},           {"[t] DESC", "T"},      {"[i]", "i"},
        {"[f] DESC", "F"},      {"[b]", "b"},           {"[t], [i] DESC", "tI"},
        {"[i], [t]", "it"},     {"[f], [b] DESC, [t]", "fBt"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Sort);
        ExpectSortedAs(ds, rows, c.Sort, c.Keys);
    }
}

}  // namespace

namespace {

// Every character of the basic plane and many beyond it, each alone, in the
// order their case-folded forms give.
TEST(SortOrder, EveryCharacterFoldsAsQStringFoldsIt) {
    std::vector<QString> texts;
    for (char32_t c = 1; c < 0x110000; c += c < 0x10000 ? 1 : 37)
        if (c < 0xD800 || c > 0xDFFF) texts.push_back(QString::fromUcs4(&c, 1) + u'x');
    TMemDataSet ds(nullptr);
    ds.FieldDefs()->Add("id", ftInteger);
    ds.FieldDefs()->Add("t", ftWideString, 4);
    ds.Open();
    ds.DisableControls();
    for (std::size_t i = 0; i < texts.size(); ++i) {
        ds.Append();
        ds.FieldByName("id")->SetAsInteger(static_cast<int>(i));
        ds.FieldByName("t")->SetAsString(texts[i]);
        ds.Post();
    }
    std::vector<int> expected(texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i) expected[i] = static_cast<int>(i);
    std::stable_sort(expected.begin(), expected.end(), [&](int a, int b) {
        const int c = texts[a].toCaseFolded().compare(texts[b].toCaseFolded());
        return c != 0 ? c < 0 : texts[a].toUtf8() < texts[b].toUtf8();
    });
    ds.SetSort("[t]");
    ds.First();
    for (std::size_t at = 0; at < expected.size(); ++at, ds.Next())
        ASSERT_EQ(ds.FieldByName("id")->AsInteger(), expected[at]) << "place " << at;
    ds.EnableControls();
}

}  // namespace

namespace {

// Many rows with few distinct keys, the extremes among them: the first key
// alone (empty values and the smallest number kept apart), then with a
// second key; equal rows stay in their stored order.
TEST(SortOrder, ManyRowsWithFewAndExtremeKeys) {
    const long long ints[] = {std::numeric_limits<long long>::min(), -1, 0, 1, std::numeric_limits<long long>::max()};
    const double floats[] = {std::numeric_limits<double>::lowest(), -1e-300, -0.0, 0.0,
                             std::numeric_limits<double>::denorm_min(), std::numeric_limits<double>::max()};
    std::mt19937 rng(7);
    TRow none;
    std::vector<TRow> rows(5000, none);
    TMemDataSet ds(nullptr);
    ds.FieldDefs()->Add("id", ftInteger);
    ds.FieldDefs()->Add("i", ftLargeint);
    ds.FieldDefs()->Add("f", ftFloat);
    ds.Open();
    ds.DisableControls();
    for (std::size_t k = 0; k < rows.size(); ++k) {
        TRow& r = rows[k];
        r.Id = static_cast<int>(k) + 1;
        r.NullInt = rng() % 7 == 0;
        r.NullFloat = rng() % 9 == 0;
        r.Int = ints[rng() % std::size(ints)];
        r.Float = floats[rng() % std::size(floats)];
        ds.Append();
        ds.FieldByName("id")->SetAsInteger(r.Id);
        if (!r.NullInt) ds.FieldByName("i")->SetAsVariant(Variant(r.Int));
        if (!r.NullFloat) ds.FieldByName("f")->SetAsFloat(r.Float);
        ds.Post();
    }
    ds.EnableControls();
    struct TCase {
        const char* Sort;
        const char* Keys;
    } cases[] = {{"[i]", "i"}, {"[i] DESC", "I"}, {"[f]", "f"}, {"[f] DESC", "F"}, {"[i], [f] DESC", "iF"}, {"[f], [i]", "fi"}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Sort);
        ExpectSortedAs(ds, rows, c.Sort, c.Keys);
    }
}

}  // namespace

namespace {

// Latin and Cyrillic texts that share long beginnings, differ in case, are
// empty or missing, and may run past their first eight letters into other
// scripts: the order is the case-folded one, equal texts by their exact
// characters, then by their place.
TEST(SortOrder, LatinAndCyrillicTextsWithLongCommonBeginnings) {
    static const char16_t* const pieces[] = {u"а", u"А", u"ё", u"Ё", u"е", u"я", u"Я", u"ж", u"a", u"A", u"z", u" ", u"0", u"~"};
    static const char16_t* const tails[] = {u"", u"ß", u"σ", u"Σ", u"\U00010400", u"ж"};
    std::mt19937 rng(777);
    std::vector<TRow> rows(4000);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        TRow& r = rows[i];
        r.Id = static_cast<int>(i) + 1;
        r.NullText = rng() % 20 == 0;
        // Most texts begin alike, so that only their later letters part them.
        r.Text = rng() % 4 ? QStringLiteral("ЖурнАл ") : QString();
        const int len = static_cast<int>(rng() % 12);
        for (int k = 0; k < len; ++k) r.Text += QString::fromUtf16(pieces[rng() % std::size(pieces)]);
        if (r.Text.size() >= 8) r.Text += QString::fromUtf16(tails[rng() % std::size(tails)]);
    }
    TMemDataSet ds(nullptr);
    ds.FieldDefs()->Add("id", ftInteger);
    ds.FieldDefs()->Add("t", ftWideString, 40);
    ds.Open();
    for (const TRow& r : rows) {
        ds.Append();
        ds.FieldByName("id")->SetAsInteger(r.Id);
        if (!r.NullText) ds.FieldByName("t")->SetAsString(r.Text);
        ds.Post();
    }
    for (const bool desc : {false, true}) {
        SCOPED_TRACE(desc);
        std::vector<TRow> expected = rows;
        std::stable_sort(expected.begin(), expected.end(), [&](const TRow& a, const TRow& b) {
            const int c = CompareKey(a, b, 't');
            return desc ? c > 0 : c < 0;
        });
        ds.SetSort(desc ? "[t] DESC" : "[t]");
        ds.First();
        std::size_t at = 0;
        for (; !ds.Eof() && at < expected.size(); ds.Next(), ++at)
            ASSERT_EQ(ds.FieldByName("id")->AsInteger(), expected[at].Id) << "place " << at;
        EXPECT_EQ(at, expected.size());
    }
}

}  // namespace
