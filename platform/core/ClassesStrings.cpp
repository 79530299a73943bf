// TStrings and TStringList.

#include "platform/core/Classes.h"

#include <QFile>

// Defined in Classes.cpp.
void ClassesQuickSort(int L, int R, const std::function<int(int, int)>& compare,
                      const std::function<void(int, int)>& exchange);

namespace {

// Holds an update bracket open for the lifetime of the object, so that an
// exception inside does not leave the list locked.
class TUpdateGuard {
public:
    // Brackets nest: inside an outer guard this one only raises the count, so an edit built from
    // other guarded edits still reports a single change.
    explicit TUpdateGuard(TStrings* s) : FStrings(s) { FStrings->BeginUpdate(); }
    ~TUpdateGuard() { FStrings->EndUpdate(); }
    TUpdateGuard(const TUpdateGuard&) = delete;
    TUpdateGuard& operator=(const TUpdateGuard&) = delete;
private:
    TStrings* FStrings;
};

[[noreturn]] void StringListError(const String& msg) { throw EStringListError(msg); }

[[noreturn]] void IndexError(int index) {
    StringListError(QStringLiteral("List index out of bounds (%1)").arg(index));
}

}  // namespace

// ----------------------------------------------------------------- TStrings

void TStrings::Put(int index, const String& s) {
    TUpdateGuard guard(this);
    // The object is fetched before Delete, which takes it off the list together with its string;
    // InsertObject then puts both back at the same index.
    TObject* obj = GetObject(index);
    Delete(index);
    InsertObject(index, s, obj);
}

int TStrings::Add(const String& s) {
    // The count before the insertion is the index the new item will have.
    const int index = Count();
    Insert(index, s);
    return index;
}

int TStrings::AddObject(const String& s, TObject* obj) {
    TUpdateGuard guard(this);
    const int index = Add(s);
    PutObject(index, obj);
    return index;
}

void TStrings::AddStrings(TStrings* strings) {
    if (!strings) return;
    TUpdateGuard guard(this);
    for (int i = 0; i < strings->Count(); ++i) AddObject(strings->Get(i), strings->GetObject(i));
}

void TStrings::InsertObject(int index, const String& s, TObject* obj) {
    TUpdateGuard guard(this);
    Insert(index, s);
    PutObject(index, obj);
}

void TStrings::Exchange(int i, int j) {
    TUpdateGuard guard(this);
    // All four values are read before the first write. Put keeps the object already at its index,
    // so each Put is followed by a PutObject that brings the object belonging to the moved string.
    const String si = Get(i);
    const String sj = Get(j);
    TObject* oi = GetObject(i);
    TObject* oj = GetObject(j);
    Put(i, sj);
    PutObject(i, oj);
    Put(j, si);
    PutObject(j, oi);
}

void TStrings::Move(int curIndex, int newIndex) {
    if (curIndex == newIndex) return;
    // Refused before anything changes: the insertion would fail after the
    // deletion and the item would be lost.
    if (auto* sl = dynamic_cast<TStringList*>(this); sl && sl->Sorted())
        StringListError(QStringLiteral("Operation not allowed on sorted list"));
    TUpdateGuard guard(this);
    const String s = Get(curIndex);
    TObject* obj = GetObject(curIndex);
    // Detached first so that a list owning its objects does not free it.
    PutObject(curIndex, nullptr);
    // newIndex counts in the list as it stands after this deletion: with A, B, C, D, Move(0, 2)
    // leaves B, C, D and then inserts A at 2, giving B, C, A, D.
    Delete(curIndex);
    InsertObject(newIndex, s, obj);
}

// A linear search that returns the first match. Equality is decided by the virtual CompareStrings,
// so a descendant's case rule applies here too.
int TStrings::IndexOf(const String& s) const {
    for (int i = 0; i < Count(); ++i)
        if (CompareStrings(Get(i), s) == 0) return i;
    return -1;
}

int TStrings::IndexOfName(const String& name) const {
    for (int i = 0; i < Count(); ++i) {
        const String s = Get(i);
        const int p = s.indexOf(FNameValueSeparator);
        // Only the text before the first separator counts as the name. An item without a separator
        // has no name and cannot match, while one that starts with the separator has an empty name
        // and matches an empty one.
        if (p >= 0 && CompareStrings(s.left(p), name) == 0) return i;
    }
    return -1;
}

int TStrings::IndexOfObject(TObject* obj) const {
    for (int i = 0; i < Count(); ++i)
        if (GetObject(i) == obj) return i;
    return -1;
}

// Compares the strings exactly and in order, without CompareStrings, so lists that differ only in
// case are unequal. The attached objects play no part.
bool TStrings::Equals(TStrings* other) const {
    if (!other || other->Count() != Count()) return false;
    for (int i = 0; i < Count(); ++i)
        if (Get(i) != other->Get(i)) return false;
    return true;
}

String TStrings::Names(int index) const {
    const String s = Get(index);
    const int p = s.indexOf(FNameValueSeparator);
    return p >= 0 ? s.left(p) : String();
}

String TStrings::ValueFromIndex(int index) const {
    // A negative index, such as the -1 of a failed search, gives an empty value here, whereas an
    // index past the end goes on to Get. The value runs from the first separator to the end: with
    // '=' as separator, "a=b=c" gives "b=c".
    if (index < 0) return {};
    const String s = Get(index);
    const int p = s.indexOf(FNameValueSeparator);
    return p >= 0 ? s.mid(p + 1) : String();
}

String TStrings::Values(const String& name) const {
    const int i = IndexOfName(name);
    return i >= 0 ? ValueFromIndex(i) : String();
}

void TStrings::SetValue(const String& name, const String& value) {
    const int i = IndexOfName(name);
    // An empty value removes the pair, so a "name=" line cannot be made through this method. If
    // the name is not there, nothing happens.
    if (value.isEmpty()) {
        if (i >= 0) Delete(i);
        return;
    }
    const String line = name + FNameValueSeparator + value;
    if (i >= 0) {
        // A sorted list refuses Put; the pair goes to its sorted place instead.
        auto* sl = dynamic_cast<TStringList*>(this);
        if (sl && sl->Sorted()) {
            TUpdateGuard guard(this);
            Delete(i);
            Add(line);
        } else {
            Put(i, line);
        }
    } else {
        Add(line);
    }
}

String TStrings::Text() const {
    String result;
    for (int i = 0; i < Count(); ++i) {
        result += Get(i);
        // The last item gets its line end too. That lets SetText tell a list with one empty item
        // ("\n") from an empty list ("").
        result += u'\n';
    }
    return result;
}

void TStrings::SetText(const String& text) {
    TUpdateGuard guard(this);
    Clear();
    const int n = text.size();
    int start = 0;
    int i = 0;
    while (i < n) {
        const QChar c = text[i];
        if (c == u'\r' || c == u'\n') {
            Add(text.mid(start, i - start));
            // CR followed by LF is one line break. In "a\r\nb" the CR at 1 adds "a", this step
            // moves i to 2 and the next to 3, where "b" starts. Without it the LF would add an
            // empty item.
            if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n') ++i;
            ++i;
            start = i;
        } else {
            ++i;
        }
    }
    // Only text after the last break is added here, so "a\nb" and "a\nb\n" both give two items,
    // and a closing line break does not add an empty third one.
    if (start < n) Add(text.mid(start));
}

String TStrings::DelimitedText() const {
    const int n = Count();
    // A single empty item would otherwise come out as an empty string, the same as an empty list.
    // The quote pair is read back by SetDelimitedText as one empty item.
    if (n == 1 && Get(0).isEmpty()) return String(2, FQuoteChar);
    String result;
    for (int i = 0; i < n; ++i) {
        String s = Get(i);
        bool quote = false;
        for (QChar c : s) {
            // An item is quoted when SetDelimitedText would otherwise split it or misread it.
            // Without FStrictDelimiter blanks and control characters separate items, so they call
            // for quotes; with it they are ordinary text, apart from NUL.
            if (c == FQuoteChar || c == FDelimiter || (!FStrictDelimiter && c.unicode() <= u' ') ||
                (FStrictDelimiter && c.unicode() == 0)) {
                quote = true;
                break;
            }
        }
        if (quote) {
            String q(FQuoteChar);
            for (QChar c : s) {
                q += c;
                // A quote inside the item is doubled, which the reader takes as one: with '"' as
                // the quote, a"b is written as "a""b".
                if (c == FQuoteChar) q += c;
            }
            q += FQuoteChar;
            s = q;
        }
        if (i > 0) result += FDelimiter;
        result += s;
    }
    return result;
}

void TStrings::SetDelimitedText(const String& text) {
    TUpdateGuard guard(this);
    Clear();
    const int n = text.size();
    int p = 0;
    // A NUL counts as a blank: it ends an unquoted item, and an item that
    // stopped at a character no rule consumes would never move on.
    auto isBlank = [&](int i) { return i < n && text[i].unicode() <= u' '; };
    if (!FStrictDelimiter)
        while (isBlank(p)) ++p;
    while (p < n) {
        String s;
        if (text[p] == FQuoteChar) {
            // Quoted: up to the closing quote; a doubled quote is one quote.
            ++p;
            while (p < n) {
                if (text[p] == FQuoteChar) {
                    if (p + 1 < n && text[p + 1] == FQuoteChar) {
                        s += FQuoteChar;
                        p += 2;
                        continue;
                    }
                    // A single quote closes the item. A missing closing quote is not an error: the
                    // item then runs to the end of the text.
                    ++p;
                    break;
                }
                s += text[p++];
            }
        } else {
            const int start = p;
            while (p < n && text[p] != FDelimiter && (FStrictDelimiter || text[p].unicode() > u' ')) ++p;
            s = text.mid(start, p - start);
        }
        Add(s);
        if (!FStrictDelimiter)
            while (isBlank(p)) ++p;
        // The delimiter is optional between items. Without FStrictDelimiter "a b" gives two items
        // because the blanks were skipped above, and text directly after a closing quote also
        // starts a new item.
        if (p < n && text[p] == FDelimiter) {
            // A delimiter that is the last character stands for an empty item after it, so "a,"
            // gives "a" and "". The loop ends at the end of the text and would not add that item
            // itself.
            if (p + 1 >= n) Add(String());
            do {
                ++p;
            } while (!FStrictDelimiter && isBlank(p));
        }
    }
}

String TStrings::CommaText() const {
    auto* self = const_cast<TStrings*>(this);
    const QChar delim = FDelimiter, quote = FQuoteChar;
    // DelimitedText takes its characters from the fields, so they are switched for the call and
    // put back after it. FStrictDelimiter is left alone and still decides whether blanks are
    // quoted.
    self->FDelimiter = u',';
    self->FQuoteChar = u'"';
    String result = DelimitedText();
    self->FDelimiter = delim;
    self->FQuoteChar = quote;
    return result;
}

void TStrings::SetCommaText(const String& text) {
    const QChar delim = FDelimiter, quote = FQuoteChar;
    FDelimiter = u',';
    FQuoteChar = u'"';
    // Add can throw halfway, for instance on a sorted list that refuses duplicates. The caller's
    // own delimiter and quote must come back in that case as well.
    try {
        SetDelimitedText(text);
    } catch (...) {
        FDelimiter = delim;
        FQuoteChar = quote;
        throw;
    }
    FDelimiter = delim;
    FQuoteChar = quote;
}

void TStrings::BeginUpdate() {
    // SetUpdateState runs while the count is still 0, because TStringList::Changing stays silent
    // once it is above 0. EndUpdate mirrors this by lowering the count first.
    if (FUpdateCount == 0) SetUpdateState(true);
    ++FUpdateCount;
}

void TStrings::EndUpdate() {
    // A call without a matching BeginUpdate is ignored, so the count cannot go below 0.
    if (FUpdateCount <= 0) return;
    if (--FUpdateCount == 0) SetUpdateState(false);
}

void TStrings::Assign(TPersistent* Source) {
    auto* src = dynamic_cast<TStrings*>(Source);
    if (!src) {
        TPersistent::Assign(Source);
        return;
    }
    // Assigning a list to itself has to stop here, as Clear would empty the source before it is
    // copied.
    if (src == this) return;
    TUpdateGuard guard(this);
    Clear();
    FDelimiter = src->FDelimiter;
    FQuoteChar = src->FQuoteChar;
    FNameValueSeparator = src->FNameValueSeparator;
    FStrictDelimiter = src->FStrictDelimiter;
    AddStrings(src);
}

QStringList TStrings::ToQStringList() const {
    QStringList list;
    list.reserve(Count());
    for (int i = 0; i < Count(); ++i) list << Get(i);
    return list;
}

void TStrings::LoadFromFile(const String& fileName) {
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, f.errorString()));
    // The file is opened and read before SetText clears the list, so a file that cannot be opened
    // leaves the items as they were.
    const QByteArray bytes = f.readAll();
    SetText(DecodeText(bytes));
}

void TStrings::SaveToFile(const String& fileName) {
    String error;
    if (!WriteFileAtomically(fileName, Text().toUtf8(), &error))
        throw EFCreateError(QStringLiteral("Cannot create file \"%1\". %2").arg(fileName, error));
}

int TStrings::CompareStrings(const String& a, const String& b) const { return AnsiCompareText(a, b); }

// -------------------------------------------------------------- TStringList

TStringList::~TStringList() {
    // With the handlers gone, objects destroyed below cannot cause a notification from a list that
    // is itself going away.
    OnChange = nullptr;
    OnChanging = nullptr;
    if (FOwnsObjects)
        for (Item& item : FList) delete std::exchange(item.obj, nullptr);
}

String TStringList::Get(int index) const {
    if (index < 0 || index >= Count()) IndexError(index);
    return FList[static_cast<std::size_t>(index)].s;
}

void TStringList::Put(int index, const String& s) {
    // Overwriting a string could break the order that the binary search in Find depends on.
    // PutObject has no such check, since the order depends on the strings alone.
    if (FSorted) StringListError(QStringLiteral("Operation not allowed on sorted list"));
    if (index < 0 || index >= Count()) IndexError(index);
    Changing();
    FList[static_cast<std::size_t>(index)].s = s;
    Changed();
}

TObject* TStringList::GetObject(int index) const {
    if (index < 0 || index >= Count()) IndexError(index);
    return FList[static_cast<std::size_t>(index)].obj;
}

void TStringList::PutObject(int index, TObject* obj) {
    if (index < 0 || index >= Count()) IndexError(index);
    Changing();
    // The object that was here is not freed, even with FOwnsObjects. TStrings::Move relies on this
    // when it detaches an object before deleting its item.
    FList[static_cast<std::size_t>(index)].obj = obj;
    Changed();
}

// The base AddObject calls Add; here the direction is reversed, and AddObject must not call Add or
// the two would recurse without end.
int TStringList::Add(const String& s) { return AddObject(s, nullptr); }

int TStringList::AddObject(const String& s, TObject* obj) {
    int index = Count();
    // Find sets index even when it finds nothing: it is then the place where s belongs. An
    // unsorted list skips the search, so it appends and FDuplicates has no effect.
    if (FSorted && Find(s, index)) {
        // The list does not take obj in this case: it is neither stored nor freed, and stays with
        // the caller.
        if (FDuplicates == dupIgnore) return index;
        if (FDuplicates == dupError) StringListError(QStringLiteral("String list does not allow duplicates"));
    }
    InsertItem(index, s, obj);
    return index;
}

void TStringList::Insert(int index, const String& s) {
    if (FSorted) StringListError(QStringLiteral("Operation not allowed on sorted list"));
    // An index equal to Count is allowed and appends.
    if (index < 0 || index > Count()) IndexError(index);
    InsertItem(index, s, nullptr);
}

// Does no checking of its own: the caller must pass an index from 0 to Count that keeps a sorted
// list in order.
void TStringList::InsertItem(int index, const String& s, TObject* obj) {
    Changing();
    FList.insert(FList.begin() + index, Item{s, obj});
    Changed();
}

void TStringList::Delete(int index) {
    if (index < 0 || index >= Count()) IndexError(index);
    Changing();
    TObject* obj = FList[static_cast<std::size_t>(index)].obj;
    // The item leaves the list before its object is deleted, so code run by the object's
    // destructor no longer finds it there.
    FList.erase(FList.begin() + index);
    if (FOwnsObjects) delete obj;
    Changed();
}

void TStringList::Clear() {
    if (FList.empty()) return;
    Changing();
    std::vector<Item> old;
    // The items move to a local vector first, so the list is already empty while the objects are
    // being destroyed.
    old.swap(FList);
    if (FOwnsObjects)
        for (Item& item : old) delete std::exchange(item.obj, nullptr);
    Changed();
}

void TStringList::Exchange(int i, int j) {
    if (i < 0 || i >= Count()) IndexError(i);
    if (j < 0 || j >= Count()) IndexError(j);
    Changing();
    std::swap(FList[static_cast<std::size_t>(i)], FList[static_cast<std::size_t>(j)]);
    Changed();
}

int TStringList::IndexOf(const String& s) const {
    if (!FSorted) return TStrings::IndexOf(s);
    int index = 0;
    return Find(s, index) ? index : -1;
}

// Binary search; the list must be in the order of CompareStrings. When s is missing, index is its
// insertion place: for "bb" in a, b, c, L goes to 2 and H back to 1, giving 2.
bool TStringList::Find(const String& s, int& index) const {
    bool found = false;
    int L = 0, H = Count() - 1;
    while (L <= H) {
        const int I = (L + H) >> 1;
        const int C = CompareStrings(FList[static_cast<std::size_t>(I)].s, s);
        if (C < 0) {
            L = I + 1;
        } else {
            H = I - 1;
            if (C == 0) {
                found = true;
                if (FDuplicates != dupAccept) L = I;
            }
        }
    }
    index = L;
    return found;
}

void TStringList::Sort() {
    CustomSort([](TStringList* list, int a, int b) {
        return list->CompareStrings(list->FList[static_cast<std::size_t>(a)].s, list->FList[static_cast<std::size_t>(b)].s);
    });
}

void TStringList::CustomSort(const std::function<int(TStringList*, int, int)>& compare) {
    if (FSorted || Count() < 2) return;
    Changing();
    // The sort works on positions only: both callbacks get indexes into the list as it stands at
    // that moment, so compare must not add, remove or move items.
    ClassesQuickSort(
        0, Count() - 1, [&](int i, int p) { return compare(this, i, p); },
        [&](int i, int j) { std::swap(FList[static_cast<std::size_t>(i)], FList[static_cast<std::size_t>(j)]); });
    Changed();
}

void TStringList::SetSorted(bool v) {
    if (FSorted == v) return;
    // Sort has to run before the flag is set, because CustomSort returns at once on a sorted list.
    // Duplicates already present are kept whatever FDuplicates says.
    if (v) Sort();
    FSorted = v;
}

void TStringList::SetCaseSensitive(bool v) {
    if (FCaseSensitive == v) return;
    FCaseSensitive = v;
    if (FSorted) {
        // Sort does nothing on a list marked sorted; re-sort under the new rule.
        FSorted = false;
        SetSorted(true);
    }
}

void TStringList::SetUpdateState(bool updating) {
    if (updating) Changing();
    else Changed();
}

int TStringList::CompareStrings(const String& a, const String& b) const {
    return FCaseSensitive ? AnsiCompareStr(a, b) : AnsiCompareText(a, b);
}

void TStringList::Changed() {
    // Inside an update bracket single edits are silent; SetUpdateState reports for the whole
    // bracket, so OnChange fires once at its end even if nothing was altered.
    if (FUpdateCount == 0 && OnChange) OnChange(this);
}

void TStringList::Changing() {
    if (FUpdateCount == 0 && OnChanging) OnChanging(this);
}
