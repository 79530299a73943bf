// TStrings / TStringList: sorting, duplicates, case, delimited text,
// name=value pairs, change events, files.

#include "platform/core/Classes.h"
#include "tests/support/TestSupport.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

// Checks string lists by filling them, running an operation and comparing the contents, results,
// events or error text that follow. Items takes the whole list at once, so one comparison covers
// count, order and text. Fill goes through Add string by string, so the sorting and duplicate
// rules act on each one. The table tests build fresh lists for each row, apart from the file test,
// which loads into the same list again and again. The last test covers TList, which holds bare
// pointers.
QStringList Items(const TStrings& s) { return s.ToQStringList(); }

// A persistent object that is no string list, used to make Assign fail.
class TOther : public TPersistent {};

// An exception from Add ends the loop and leaves the strings before it in the list.
void Fill(TStringList& sl, const QStringList& items) {
    for (const String& s : items) sl.Add(s);
}

}  // namespace

TEST(TStringListTest, SortedAddAndDuplicates) {
    struct Case {
        TDuplicates dup;
        bool caseSensitive;
        QStringList adds;
        QStringList expected;
        bool throws;
    };
    const Case cases[] = {
        {dupAccept, false, {"b", "a", "c"}, {"a", "b", "c"}, false},
        {dupIgnore, false, {"b", "B", "a"}, {"a", "b"}, false},
        {dupAccept, false, {"b", "B", "a"}, {"a", "B", "b"}, false},  // a new duplicate goes before the equal ones
        {dupIgnore, true, {"b", "B", "a"}, {"a", "b", "B"}, false},
        {dupError, false, {"x", "X"}, {"x"}, true},
        {dupIgnore, false, {"яблоко", "Арбуз", "банан"}, {"Арбуз", "банан", "яблоко"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.adds.join(u',').toStdString());
        TStringList sl;
        // The settings are made while the list is empty, so they hold from the first Add on.
        sl.SetSorted(true);
        sl.SetDuplicates(c.dup);
        sl.SetCaseSensitive(c.caseSensitive);
        // Compared with the row's flag after the try block, so both a missing and an unexpected
        // exception fail. In the dupError row "X" equals "x" without case, and only "x" remains.
        bool threw = false;
        try {
            Fill(sl, c.adds);
        } catch (const EStringListError& e) {
            threw = true;
            EXPECT_EQ(e.Message(), "String list does not allow duplicates");
        }
        EXPECT_EQ(threw, c.throws);
        EXPECT_EQ(Items(sl), c.expected);
    }
}

TEST(TStringListTest, DupIgnoreReturnsExistingIndex) {
    TStringList sl;
    sl.SetSorted(true);
    Fill(sl, {"a", "c", "e"});
    // Duplicates are ignored by default, so Add returns the place of the equal "c" and adds
    // nothing. The new "d" then goes in at 2, before "e".
    EXPECT_EQ(sl.Add("C"), 1);
    EXPECT_EQ(sl.Count(), 3);
    EXPECT_EQ(sl.Add("d"), 2);
}

TEST(TStringListTest, DuplicatesApplyOnlyWhenSorted) {
    TStringList sl;
    // Without sorting, Add does not look for equal strings, so even dupError lets the second "a"
    // in.
    sl.SetDuplicates(dupError);
    Fill(sl, {"a", "a"});
    EXPECT_EQ(sl.Count(), 2);
}

TEST(TStringListTest, SortedListRefusesInsertAndPut) {
    TStringList sl;
    sl.SetSorted(true);
    sl.Add("a");
    sl.Add("c");
    // The unary plus turns each lambda into a plain function pointer. Without it the three would
    // have different types and could not share one braced list.
    for (auto op : {+[](TStringList& s) { s.Insert(0, "b"); }, +[](TStringList& s) { s.Put(0, "b"); },
                    +[](TStringList& s) { s.Move(0, 1); }}) {
        try {
            op(sl);
            ADD_FAILURE() << "no exception";
        } catch (const EStringListError& e) {
            EXPECT_EQ(e.Message(), "Operation not allowed on sorted list");
        }
    }
    EXPECT_EQ(Items(sl), (QStringList{"a", "c"}));
}

TEST(TStringListTest, IndexErrors) {
    TStringList sl;
    sl.Add("a");
    // With one item, -1 and 1 are the nearest indexes outside either end.
    for (int bad : {-1, 1}) {
        try {
            sl.Get(bad);
            ADD_FAILURE();
        } catch (const EStringListError& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("List index out of bounds (%1)").arg(bad));
        }
    }
    EXPECT_THROW(sl.Delete(1), EStringListError);
    EXPECT_THROW(sl.Insert(2, "x"), EStringListError);
    // Insert also takes the index equal to the count, which appends; only 2 is too far for a list
    // of one.
    EXPECT_NO_THROW(sl.Insert(1, "x"));
}

TEST(TStringListTest, IndexOfAndFindCaseRules) {
    TStringList sl;
    Fill(sl, {"Beta", "alpha", "Гамма"});
    EXPECT_EQ(sl.IndexOf("BETA"), 0);
    EXPECT_EQ(sl.IndexOf("гАММА"), 2);
    EXPECT_EQ(sl.IndexOf("delta"), -1);
    sl.SetCaseSensitive(true);
    EXPECT_EQ(sl.IndexOf("BETA"), -1);
    // Takes out the Cyrillic item, so the sorted order below rests on Latin words alone.
    sl.Delete(2);
    // Switching sorting on also orders the items already in the list.
    sl.SetSorted(true);
    EXPECT_EQ(Items(sl), (QStringList{"alpha", "Beta"}));
    int at = -1;
    EXPECT_FALSE(sl.Find("b", at));
    EXPECT_EQ(at, 1);  // insertion point
    EXPECT_TRUE(sl.Find("Beta", at));
    // The same index 1 came back for the missing "b", so only the return value tells a hit from an
    // insertion point.
    EXPECT_EQ(at, 1);
}

TEST(TStringListTest, SortAndCustomSort) {
    TStringList sl;
    Fill(sl, {"10", "9", "b", "A", "100", "a"});
    // The comparison gets indexes, not strings. Numbers come before words and are ordered by
    // value, so "9" stands ahead of "10", which plain text order would reverse.
    sl.CustomSort([](TStringList* l, int i, int j) {
        bool oi = false, oj = false;
        const int a = l->Get(i).toInt(&oi), b = l->Get(j).toInt(&oj);
        if (oi && oj) return a < b ? -1 : (a > b ? 1 : 0);
        return oi ? -1 : (oj ? 1 : AnsiCompareText(l->Get(i), l->Get(j)));
    });
    EXPECT_EQ(sl.Get(0), "9");
    EXPECT_EQ(sl.Get(1), "10");
    EXPECT_EQ(sl.Get(2), "100");
    // Sorting a large list with a comparison that is not an order must not
    // run outside the list.
    TStringList big;
    for (int i = 0; i < 500; ++i) big.Add(QString::number(i % 7));
    big.CustomSort([](TStringList*, int, int) { return -1; });
    big.CustomSort([](TStringList*, int, int) { return 1; });
    // Such comparisons define no order, so only the number of items can be checked.
    EXPECT_EQ(big.Count(), 500);
}

TEST(TStringListTest, CommaTextWriting) {
    // An item is quoted when it holds a blank, a comma, a quote or a control character, and quotes
    // inside it are doubled. A single empty item is written as a pair of quotes, which keeps it
    // apart from an empty list.
    const struct {
        QStringList items;
        String text;
    } cases[] = {
        {{}, ""},
        {{""}, "\"\""},
        {{"a", "b"}, "a,b"},
        {{"a b", "c"}, "\"a b\",c"},
        {{"x,y"}, "\"x,y\""},
        {{"say \"hi\""}, "\"say \"\"hi\"\"\""},
        {{"a", "", "b"}, "a,,b"},
        {{"tab\there"}, "\"tab\there\""},
        {{"Имя Фамилия", "1,5"}, "\"Имя Фамилия\",\"1,5\""},
    };
    for (const auto& c : cases) {
        TStringList sl;
        Fill(sl, c.items);
        EXPECT_EQ(sl.CommaText(), c.text);
        // Each text is also parsed back, so the table covers writing and reading with the same
        // rows.
        TStringList back;
        back.SetCommaText(c.text);
        EXPECT_EQ(Items(back), c.items) << c.text.toStdString();
    }
}

TEST(TStringListTest, CommaTextParsing) {
    // Blanks separate items just as commas do, and blanks around a comma add nothing. A comma at
    // the end leaves an empty item after it, an open quote runs to the end of the text, and text
    // right after a closing quote starts a new item.
    const struct {
        String text;
        QStringList items;
    } cases[] = {
        {"a b", {"a", "b"}},
        {"  a ,  b  ", {"a", "b"}},
        {"a,", {"a", ""}},
        {"\"a\"\"b\",c", {"a\"b", "c"}},
        {"\"unterminated, rest", {"unterminated, rest"}},
        {"\"q\"tail,x", {"q", "tail", "x"}},
        {",", {"", ""}},
    };
    for (const auto& c : cases) {
        TStringList sl;
        sl.SetCommaText(c.text);
        EXPECT_EQ(Items(sl), c.items) << c.text.toStdString();
    }
}

// A NUL in the text is a blank like a space: parsing ends, and a NUL inside
// an item survives the way back through quotes.
TEST(TStringListTest, CommaTextWithNulCharacters) {
    // The length is passed in because a conversion without one would stop at the first NUL.
    const auto text = [](const char16_t* s, int n) { return String::fromUtf16(s, n); };
    const struct {
        String text;
        QStringList items;
    } cases[] = {
        {text(u"a,\0,b", 5), {"a", "", "b"}},
        {text(u"\0", 1), {}},
        {text(u"\0\0,", 3), {"", ""}},
        {text(u"a\0b", 3), {"a", "b"}},
        {text(u"\"a\0b\"", 5), {text(u"a\0b", 3)}},
    };
    for (const auto& c : cases) {
        TStringList sl;
        sl.SetCommaText(c.text);
        // Prints the length, since the text itself may be cut off at a NUL.
        EXPECT_EQ(Items(sl), c.items) << c.text.size();
        TStringList delimited;
        // A new list has the comma as its delimiter, so both ways of parsing must agree.
        delimited.SetDelimitedText(c.text);
        EXPECT_EQ(Items(delimited), c.items);
        TStringList back;
        back.SetCommaText(sl.CommaText());
        EXPECT_EQ(Items(back), c.items);
    }
}

TEST(TStringListTest, DelimitedTextWithStrictDelimiter) {
    TStringList sl;
    sl.SetDelimiter(u';');
    sl.SetStrictDelimiter(true);
    sl.SetDelimitedText("a b; c ;d");
    // In strict mode only the delimiter separates, so the blanks around "c" belong to the item.
    EXPECT_EQ(Items(sl), (QStringList{"a b", " c ", "d"}));
    EXPECT_EQ(sl.DelimitedText(), "a b; c ;d");
    sl.SetStrictDelimiter(false);
    // The items are the same, but outside strict mode a blank would split them on reading, so they
    // are now quoted.
    EXPECT_EQ(sl.DelimitedText(), "\"a b\";\" c \";d");
    EXPECT_EQ(sl.Delimiter(), u';');  // CommaText leaves the settings alone
    sl.CommaText();
    EXPECT_EQ(sl.Delimiter(), u';');
}

TEST(TStringListTest, NamesAndValues) {
    TStringList sl;
    // A line is split at its first equals sign, so the second one here gives the name "Name" and
    // the value "a=b".
    Fill(sl, {"Width=10", "Name=a=b", "plain", "=empty"});
    EXPECT_EQ(sl.Names(0), "Width");
    EXPECT_EQ(sl.Names(2), "");
    EXPECT_EQ(sl.ValueFromIndex(1), "a=b");
    EXPECT_EQ(sl.ValueFromIndex(2), "");
    EXPECT_EQ(sl.Values("WIDTH"), "10");
    EXPECT_EQ(sl.Values("missing"), "");
    EXPECT_EQ(sl.IndexOfName("name"), 1);
    // Finds the line that begins with the equals sign, not "plain" before it, although Names gives
    // an empty string for both.
    EXPECT_EQ(sl.IndexOfName(""), 3);
    sl.SetValue("width", "20");
    // The whole line is rewritten with the name as the caller spelled it, so "Width" turns into
    // "width".
    EXPECT_EQ(sl.Get(0), "width=20");
    sl.SetValue("New", "x");
    EXPECT_EQ(sl.Get(4), "New=x");
    // Setting an empty value removes the line, which takes the count from five to four.
    sl.SetValue("Name", "");
    EXPECT_EQ(sl.IndexOfName("Name"), -1);
    EXPECT_EQ(sl.Count(), 4);

    TStringList sorted;
    sorted.SetSorted(true);
    sorted.SetValue("b", "1");
    sorted.SetValue("a", "2");
    // Replacing a value works on a sorted list too, although Put is refused there, and the order
    // is kept.
    sorted.SetValue("b", "3");
    EXPECT_EQ(Items(sorted), (QStringList{"a=2", "b=3"}));
}

TEST(TStringListTest, TextSplitsAndJoins) {
    // A line break ends a line and does not start another: "a" with and without one gives the same
    // single item, while a lone break gives one empty item. All three kinds of break can be mixed
    // in one text.
    const struct {
        String text;
        QStringList lines;
    } cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a\n", {"a"}},
        {"a\r\nb\rc\nd", {"a", "b", "c", "d"}},
        {"a\n\nb", {"a", "", "b"}},
        {"\n", {""}},
    };
    for (const auto& c : cases) {
        TStringList sl;
        sl.SetText(c.text);
        EXPECT_EQ(Items(sl), c.lines) << c.text.toStdString();
    }
    TStringList sl;
    Fill(sl, {"x", "y"});
    EXPECT_EQ(sl.Text(), "x\ny\n");
}

TEST(TStringListTest, ChangeEventsOncePerUpdateBracket) {
    TStringList sl;
    // Counted apart, so that an OnChanging without its OnChange, or the reverse, would show.
    int changing = 0, changed = 0;
    sl.OnChanging = [&](TObject*) { ++changing; };
    sl.OnChange = [&](TObject* sender) {
        EXPECT_EQ(sender, &sl);
        ++changed;
    };
    sl.Add("a");
    sl.Add("b");
    EXPECT_EQ(changed, 2);
    EXPECT_EQ(changing, 2);
    sl.BeginUpdate();
    sl.BeginUpdate();
    sl.Add("c");
    sl.Delete(0);
    sl.EndUpdate();
    // One bracket is still open, so the addition and the deletion inside it have not been
    // reported.
    EXPECT_EQ(changed, 2);
    sl.EndUpdate();
    EXPECT_EQ(changed, 3);
    EXPECT_EQ(changing, 3);
    sl.SetCommaText("x,y,z");  // one bracket inside
    EXPECT_EQ(changed, 4);
    sl.Exchange(0, 2);
    sl.Move(0, 1);
    // Exchange turns x, y, z into z, y, x, and Move then takes z to index 1. Each call reports one
    // change, which makes six.
    EXPECT_EQ(Items(sl), (QStringList{"y", "z", "x"}));
    EXPECT_EQ(changed, 6);
}

class TTracked : public TObject {
public:
    // The counter belongs to the test and must outlive the object, as the destructor writes to it.
    explicit TTracked(int* counter) : FCounter(counter) {}
    ~TTracked() override { ++*FCounter; }
private:
    int* FCounter;
};

TEST(TStringListTest, ObjectsAndOwnership) {
    // Declared outside the inner block so that it can be read after the list is gone.
    int freed = 0;
    {
        TStringList sl;
        sl.SetOwnsObjects(true);
        sl.AddObject("a", new TTracked(&freed));
        sl.AddObject("b", new TTracked(&freed));
        sl.AddObject("c", new TTracked(&freed));
        sl.AddObject("d", new TTracked(&freed));
        EXPECT_NE(sl.Objects(1), nullptr);
        EXPECT_EQ(sl.IndexOfObject(sl.Objects(2)), 2);
        sl.Move(0, 3);  // moving keeps the object alive
        EXPECT_EQ(freed, 0);
        EXPECT_EQ(sl.Get(3), "a");
        // The list is now b, c, d, a, so this frees the object of "b". Clear frees the other
        // three, which makes four.
        sl.Delete(0);
        EXPECT_EQ(freed, 1);
        sl.Clear();
        EXPECT_EQ(freed, 4);
        // Left in the list on purpose for its destructor to free, the fifth and last.
        sl.AddObject("e", new TTracked(&freed));
    }
    EXPECT_EQ(freed, 5);
}

TEST(TStringListTest, AssignCopiesItemsAndSettings) {
    TStringList a;
    a.SetDelimiter(u'|');
    Fill(a, {"x", "y"});
    TStringList b;
    // Has to be gone after Assign, which replaces the content and does not add to it.
    b.Add("old");
    b.Assign(&a);
    EXPECT_EQ(Items(b), Items(a));
    EXPECT_EQ(b.Delimiter(), u'|');
    EXPECT_TRUE(b.Equals(&a));
    TOther other;
    try {
        b.Assign(&other);
        ADD_FAILURE();
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), "Cannot assign a TOther to a TStringList");
    }
    try {
        b.Assign(nullptr);
        ADD_FAILURE();
    } catch (const EConvertError& e) {
        // A null source fails with the same kind of error and is named "nil" in the text.
        EXPECT_EQ(e.Message(), "Cannot assign a nil to a TStringList");
    }
}

TEST(TStringListTest, FilesRoundTripAndEncodings) {
    TTempFolder dir;
    TStringList sl;
    Fill(sl, {"Первая", "second"});
    const String name = dir.File("list.txt");
    sl.SaveToFile(name);
    TStringList back;
    back.LoadFromFile(name);
    EXPECT_EQ(Items(back), Items(sl));

    // The rows are UTF-8 with a byte order mark, which must not end up in the first line, bytes
    // that are not valid UTF-8, and UTF-8 without a mark. The first literal is in two pieces
    // because the "a" would otherwise be read as part of the hex escape.
    const struct {
        QByteArray bytes;
        QStringList lines;
    } cases[] = {
        {"\xEF\xBB\xBF" "abc\r\nd", {"abc", "d"}},
        {"\xCF\xF0\xE8\xE2\xE5\xF2\r\n\xB8", {"Привет", "ё"}},  // Windows-1251
        {"\xD0\x9F\xD1\x80", {"Пр"}},
    };
    for (const auto& c : cases) {
        QFile f(name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.bytes);
        // Closing writes out the buffered bytes, so the load below sees the whole file.
        f.close();
        back.LoadFromFile(name);
        EXPECT_EQ(Items(back), c.lines);
    }
    EXPECT_THROW(back.LoadFromFile(dir.File("missing.txt")), EFOpenError);
    EXPECT_THROW(back.SaveToFile(dir.File("no/such/folder/x.txt")), EFCreateError);
}

TEST(TListTest, BoundsMoveSort) {
    // The list holds the addresses of these numbers, so the two equal values 1 remain different
    // items.
    int v[5] = {3, 1, 4, 1, 5};
    TList list;
    for (int& x : v) list.Add(&x);
    try {
        list.Items(5);
        ADD_FAILURE();
    } catch (const EListError& e) {
        EXPECT_EQ(e.Message(), "List index out of bounds (5)");
    }
    EXPECT_THROW(list.Delete(-1), EListError);
    EXPECT_THROW(list.Move(0, 5), EListError);
    // Takes the first pointer to the end and moves the others down one place: 3, 1, 4, 1, 5
    // becomes 1, 4, 1, 5, 3.
    list.Move(0, 4);
    EXPECT_EQ(list.Last(), &v[0]);
    list.Sort([](void* a, void* b) { return *static_cast<int*>(a) - *static_cast<int*>(b); });
    std::vector<int> got;
    for (int i = 0; i < list.Count(); ++i) got.push_back(*static_cast<int*>(list[i]));
    EXPECT_EQ(got, (std::vector<int>{1, 1, 3, 4, 5}));
    // Remove searches by pointer and returns the index the item had: v[2] is the 4, which stands
    // at 3 after sorting.
    EXPECT_EQ(list.Remove(&v[2]), 3);
    EXPECT_EQ(list.IndexOf(&v[2]), -1);
}
