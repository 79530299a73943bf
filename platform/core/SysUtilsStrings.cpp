// 1-based string helpers, comparisons and file-name helpers.

#include "platform/core/SysUtils.h"

#include <QCollator>
#include <QLocale>

#include <algorithm>

int Length(const String& s) { return static_cast<int>(s.size()); }

int Pos(const String& sub, const String& s, int offset) {
    if (sub.isEmpty() || offset < 1 || offset > s.size()) return 0;
    return static_cast<int>(s.indexOf(sub, offset - 1)) + 1;
}

String Copy(const String& s, int index, int count) {
    if (index < 1) index = 1;
    const int len = static_cast<int>(s.size());
    if (index > len || count <= 0) return String();
    if (count > len - index + 1) count = len - index + 1;
    return s.mid(index - 1, count);
}

void Delete(String& s, int index, int count) {
    const int len = static_cast<int>(s.size());
    if (index < 1 || index > len || count <= 0) return;
    if (count > len - index + 1) count = len - index + 1;
    s.remove(index - 1, count);
}

void Insert(const String& sub, String& s, int index) {
    if (sub.isEmpty()) return;
    if (index < 1) index = 1;
    if (index > s.size() + 1) index = static_cast<int>(s.size()) + 1;
    s.insert(index - 1, sub);
}

String StringOfChar(QChar c, int count) { return count > 0 ? String(count, c) : String(); }

String Trim(const String& s) {
    qsizetype b = 0, e = s.size();
    while (b < e && s[b].unicode() <= u' ') ++b;
    while (e > b && s[e - 1].unicode() <= u' ') --e;
    return s.mid(b, e - b);
}

String TrimLeft(const String& s) {
    qsizetype b = 0;
    while (b < s.size() && s[b].unicode() <= u' ') ++b;
    return s.mid(b);
}

String TrimRight(const String& s) {
    qsizetype e = s.size();
    while (e > 0 && s[e - 1].unicode() <= u' ') --e;
    return s.left(e);
}

String UpperCase(const String& s) {
    String r = s;
    for (QChar& c : r)
        if (c >= u'a' && c <= u'z') c = QChar(c.unicode() - 32);
    return r;
}

String LowerCase(const String& s) {
    String r = s;
    for (QChar& c : r)
        if (c >= u'A' && c <= u'Z') c = QChar(c.unicode() + 32);
    return r;
}

String AnsiUpperCase(const String& s) { return s.toUpper(); }
String AnsiLowerCase(const String& s) { return s.toLower(); }

int CompareStr(const String& a, const String& b) {
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i)
        if (a[i] != b[i]) return static_cast<int>(a[i].unicode()) - static_cast<int>(b[i].unicode());
    return static_cast<int>(a.size() - b.size());
}

int CompareText(const String& a, const String& b) {
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        int ca = a[i].unicode(), cb = b[i].unicode();
        if (ca >= 'a' && ca <= 'z') ca -= 32;
        if (cb >= 'a' && cb <= 'z') cb -= 32;
        if (ca != cb) return ca - cb;
    }
    return static_cast<int>(a.size() - b.size());
}

namespace {
// The collators are built once per thread: building one is costly and a
// QCollator must not be shared between threads.
const QCollator& Collator(bool caseSensitive) {
    thread_local QCollator sensitive = [] {
        QCollator c{QLocale(QLocale::Russian, QLocale::Russia)};
        c.setCaseSensitivity(Qt::CaseSensitive);
        return c;
    }();
    thread_local QCollator insensitive = [] {
        QCollator c{QLocale(QLocale::Russian, QLocale::Russia)};
        c.setCaseSensitivity(Qt::CaseInsensitive);
        return c;
    }();
    return caseSensitive ? sensitive : insensitive;
}
int Sign(int v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }
}  // namespace

int AnsiCompareStr(const String& a, const String& b) {
    const int r = Sign(Collator(true).compare(a, b));
    // Equal under the collation but not the same text: keep a strict order.
    return r != 0 ? r : Sign(CompareStr(a, b));
}

namespace {
// The place in the Russian collation's order, without regard to case, of
// the characters field, file and setting names are made of: the space,
// "_", "-", ".", digits, then Latin letters. Texts of these alone compare
// by these places one after the other, the shorter first when one begins
// the other - as the collator compares them - without the collator and the
// collation data it loads. -1 for any other character.
int NameCharRank(char16_t c) {
    if (c >= u'a' && c <= u'z') return 30 + (c - u'a');
    if (c >= u'A' && c <= u'Z') return 30 + (c - u'A');
    if (c >= u'0' && c <= u'9') return 10 + (c - u'0');
    switch (c) {
    case u' ': return 1;
    case u'_': return 2;
    case u'-': return 3;
    case u'.': return 4;
    default: return -1;
    }
}

// Compares two names as AnsiCompareText does; false when either has a
// character outside the names' set, Result then unset.
bool CompareNames(const String& a, const String& b, int& Result) {
    const qsizetype n = std::min(a.size(), b.size());
    int r = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const int x = NameCharRank(a[i].unicode()), y = NameCharRank(b[i].unicode());
        if (x < 0 || y < 0) return false;
        if (r == 0 && x != y) r = x < y ? -1 : 1;
    }
    for (qsizetype i = n; i < a.size(); ++i)
        if (NameCharRank(a[i].unicode()) < 0) return false;
    for (qsizetype i = n; i < b.size(); ++i)
        if (NameCharRank(b[i].unicode()) < 0) return false;
    Result = r != 0 ? r : a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
    return true;
}
}  // namespace

int AnsiCompareText(const String& a, const String& b) {
    int r = 0;
    if (CompareNames(a, b, r)) return r;
    return Sign(Collator(false).compare(a, b));
}

bool SameText(const String& a, const String& b) { return CompareText(a, b) == 0; }
bool AnsiSameText(const String& a, const String& b) { return AnsiCompareText(a, b) == 0; }

String StringReplace(const String& s, const String& from, const String& to, bool all, bool ignoreCase) {
    if (from.isEmpty()) return s;
    const Qt::CaseSensitivity cs = ignoreCase ? Qt::CaseInsensitive : Qt::CaseSensitive;
    if (all) {
        String r = s;
        return r.replace(from, to, cs);
    }
    const qsizetype at = s.indexOf(from, 0, cs);
    if (at < 0) return s;
    String r = s;
    r.replace(at, from.size(), to);
    return r;
}

String QuotedStr(const String& s) { return AnsiQuotedStr(s, u'\''); }

String AnsiQuotedStr(const String& s, QChar quote) {
    String r;
    r.reserve(s.size() + 2);
    r += quote;
    for (QChar c : s) {
        if (c == quote) r += quote;
        r += c;
    }
    r += quote;
    return r;
}

String AnsiDequotedStr(const String& s, QChar quote) {
    // As the original: text not starting with the quote, or quoting nothing,
    // comes back unchanged; an unterminated quote runs to the end.
    if (s.isEmpty() || s[0] != quote) return s;
    String r;
    for (qsizetype i = 1; i < s.size(); ++i) {
        if (s[i] == quote) {
            if (i + 1 < s.size() && s[i + 1] == quote) { r += quote; ++i; continue; }
            break;
        }
        r += s[i];
    }
    return r.isEmpty() ? s : r;
}

bool StartsText(const String& sub, const String& s) { return s.startsWith(sub, Qt::CaseInsensitive); }
bool EndsText(const String& sub, const String& s) { return s.endsWith(sub, Qt::CaseInsensitive); }

String IncludeTrailingPathDelimiter(const String& path) {
    return path.endsWith(u'/') ? path : path + u'/';
}

String ExtractFilePath(const String& fileName) {
    const qsizetype at = fileName.lastIndexOf(u'/');
    return at < 0 ? String() : fileName.left(at + 1);
}

String ExtractFileName(const String& fileName) { return fileName.mid(fileName.lastIndexOf(u'/') + 1); }

String ExtractFileExt(const String& fileName) {
    const qsizetype dot = fileName.lastIndexOf(u'.');
    if (dot < 0 || dot < fileName.lastIndexOf(u'/')) return String();
    return fileName.mid(dot);
}

String ChangeFileExt(const String& fileName, const String& ext) {
    const qsizetype dot = fileName.lastIndexOf(u'.');
    if (dot < 0 || dot < fileName.lastIndexOf(u'/')) return fileName + ext;
    return fileName.left(dot) + ext;
}
