// Ini files with the Windows profile rules.
//
// The file is kept as its lines: every line the parser does not understand
// (comments, blank lines, lines without '=', keys before the first section,
// binary junk) is written back exactly as it was, in its place; only the
// lines of changed keys are rewritten, as "key=value". Sections and keys are
// compared by Unicode case folding, so Russian names match regardless of
// case too. The first of duplicate sections or keys is the one read and
// changed, as the profile API does; the later ones stay in the file unseen.
// A section header without ']' names the section by the rest of the line.

#include "platform/core/IniFiles.h"
#include "platform/core/Utf8.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QScopeGuard>
#include <QSet>
#include <QStringDecoder>
#include <QStringEncoder>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <map>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

String TrimBlanks(const String& s) {
    int b = 0, e = s.size();
    while (b < e && s[b].unicode() <= u' ') ++b;
    while (e > b && s[e - 1].unicode() <= u' ') --e;
    return s.mid(b, e - b);
}

String Fold(const String& s) { return s.toCaseFolded(); }

// A line break inside a name or a value would turn into lines of its own
// (new keys, even sections) when the file is read back; it is written as a space.
String OneLine(String s) {
    for (QChar& c : s)
        if (c == u'\r' || c == u'\n') c = u' ';
    return s;
}

String StripQuotes(const String& v) {
    if (v.size() >= 2) {
        const QChar q = v.front();
        if ((q == u'"' || q == u'\'') && v.back() == q) return v.mid(1, v.size() - 2);
    }
    return v;
}

// Integer as the profile readers take it: optional sign, decimal, "$" or
// "0x" hexadecimal; false when it is not one or does not fit.
bool ParseIniInt(const String& text, int& out) {
    String s = TrimBlanks(text);
    bool neg = false;
    if (!s.isEmpty() && (s[0] == u'-' || s[0] == u'+')) {
        neg = s[0] == u'-';
        s = s.mid(1);
    }
    int base = 10;
    if (s.startsWith(u'$')) {
        base = 16;
        s = s.mid(1);
    } else if (s.size() > 2 && s[0] == u'0' && (s[1] == u'x' || s[1] == u'X')) {
        base = 16;
        s = s.mid(2);
    }
    if (s.isEmpty()) return false;
    std::int64_t v = 0;
    for (QChar c : s) {
        int d;
        if (c >= u'0' && c <= u'9') d = c.unicode() - u'0';
        else if (base == 16 && c >= u'a' && c <= u'f') d = c.unicode() - u'a' + 10;
        else if (base == 16 && c >= u'A' && c <= u'F') d = c.unicode() - u'A' + 10;
        else return false;
        v = v * base + d;
        if (v > 0xFFFFFFFFLL) return false;
    }
    if (neg) v = -v;
    // Hexadecimal covers the whole 32-bit pattern ("$FFFFFFFF" is -1).
    if (base == 16 && !neg && v > 0x7FFFFFFFLL) v -= 0x100000000LL;
    if (v < INT32_MIN || v > INT32_MAX) return false;
    out = static_cast<int>(v);
    return true;
}

// Unchanged lines are the file's text itself, and a stretch of them, however
// many, is one piece of it: a file of short lines (blank lines, a short key
// a line, section headers alone) then costs its text and hardly more, and a
// line's key and value, and where a section starts and what it is named,
// are found again by reading it. A changed or added line is a piece of its
// own, with its own text kept beside the file's.
struct TIniPiece {
    int at = 0;   // >= 0: where the stretch starts in the file's text; < 0: -1 - the line's number among the own texts
    int len = 0;  // the stretch's length: its lines and the breaks between them, not the last one's break
    int eq = -1;  // an own line: the place of its '='; -1: no key; IniOwnHeader: a section header
};

// An own line that heads a section (its text is "[name]").
constexpr int IniOwnHeader = -2;

// A line as a walk over pieces finds it.
struct TIniLineAt {
    std::size_t piece = 0;  // the piece that holds it
    qsizetype at = -1;      // where it starts in the file's text; -1: an own line
    QStringView line;       // without its line break
    qsizetype eq = -1;      // a key line: the place of its '=' in the line; -1: no key
    bool header = false;    // the line heads a section
    bool IsKey() const { return eq >= 0; }
};

// A piece of a view, for the loops that cut every line of a file: the
// bounds are the caller's, unchecked.
inline QStringView Slice(QStringView s, qsizetype from, qsizetype n) { return QStringView(s.data() + from, n); }

QStringView TrimView(QStringView s) {
    qsizetype b = 0, e = s.size();
    while (b < e && s[b].unicode() <= u' ') ++b;
    while (e > b && s[e - 1].unicode() <= u' ') --e;
    return Slice(s, b, e - b);
}

// Names match by Unicode case folding, so Russian names match regardless of case too.
bool SameName(QStringView a, QStringView b) { return a.size() == b.size() && a.compare(b, Qt::CaseInsensitive) == 0; }

struct TFileStamp {
    bool exists = false;
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    std::int64_t sec = 0, nsec = 0;
    bool operator==(const TFileStamp&) const = default;

    static TFileStamp Of(const String& fileName) {
        TFileStamp s;
        struct stat st {};
        if (::stat(QFile::encodeName(fileName).constData(), &st) != 0) return s;
        s.exists = true;
        s.dev = st.st_dev;
        s.ino = st.st_ino;
        s.size = st.st_size;
        s.sec = st.st_mtim.tv_sec;
        s.nsec = st.st_mtim.tv_nsec;
        return s;
    }
};


// How the file's text was written, so that it is written back the same way.
// UTF-16 comes with its byte-order mark or without one, as it came.
enum TIniEncoding { ieUtf8, ieUtf8Bom, ieUtf16LE, ieUtf16BE, ieUtf16LENoMark, ieUtf16BENoMark, ieCp1251 };

// What the bytes of a line are, as the reader weighs a file's lines: ASCII
// alone; UTF-8 whose only letters beyond ASCII are small Russian letters
// each standing alone among ASCII, as a capital "Р" or "С" of Windows-1251
// and a sign after it make one ("Р№" is the UTF-8 of "й", "С…" of "х"; a
// capital alone, "Р331", is a text's); UTF-8 as texts hold it (a word of
// two characters or more, a capital, "°", "№"); UTF-8 with a character no
// text holds, which a line of Windows-1251 makes by accident
// (LikelyInText); or bytes that are no UTF-8. A line is of the strongest
// kind any of its characters is.
enum TLineKind { lkAscii, lkPairsUtf8, lkLikelyUtf8, lkUnlikelyUtf8, lkNotUtf8 };

// A small Russian letter ("а" to "я", and "ё" and the others of the block's
// small ones): the UTF-8 of one is a capital "Р" or "С" of Windows-1251 and a
// sign, which a line of Windows-1251 may hold ("Р№", "С…").
inline bool LoneSmallLetter(char32_t Code) { return Code >= 0x430 && Code <= 0x45F; }

// The kinds of the lines of bytes fed a piece at a time: line(kind) is
// called at the end of each (at each CR and each LF: the empty line between
// the two of a CR LF is ASCII, which weighs nothing), and by Finish for the
// last one. A character of UTF-8 may stand across two pieces.
class TLineKinds {
public:
    template <typename Line>
    void Add(QByteArrayView bytes, Line line) {
        for (const char ch : bytes) {
            const auto b = static_cast<unsigned char>(ch);
            if (FNeed > 0) {
                if (b >= FLo && b <= FHi) {
                    FCode = FCode << 6 | (b & 0x3F);
                    FLo = 0x80;
                    FHi = 0xBF;
                    if (--FNeed == 0) {
                        Note(FLength == 2 && !LikelyInText(FCode) ? lkUnlikelyUtf8
                             : FBesideAnother || !LoneSmallLetter(FCode) ? lkLikelyUtf8
                                                                         : lkPairsUtf8);
                        FBesideAnother = true;
                    }
                    continue;
                }
                // A character cut short: the byte is looked at anew.
                FNeed = 0;
                FBesideAnother = false;
                Note(lkNotUtf8);
            }
            if (b < 0x80) {
                FBesideAnother = false;
                if (b == '\r' || b == '\n') {
                    line(FKind);
                    FKind = lkAscii;
                }
                continue;
            }
            FLength = Utf8Lead(b, FCode, FLo, FHi);
            if (FLength == 0) {
                FBesideAnother = false;
                Note(lkNotUtf8);
                continue;
            }
            FNeed = FLength - 1;
        }
    }
    template <typename Line>
    void Finish(Line line) {
        if (FNeed > 0) Note(lkNotUtf8);
        FNeed = 0;
        line(FKind);
        FKind = lkAscii;
    }

private:
    void Note(TLineKind k) { FKind = std::max(FKind, k); }
    TLineKind FKind = lkAscii;
    // The character before was one of UTF-8 beyond ASCII.
    bool FBesideAnother = false;
    int FNeed = 0, FLength = 0;
    unsigned char FLo = 0x80, FHi = 0xBF;
    char32_t FCode = 0;
};

TLineKind KindOfLine(QByteArrayView line) {
    TLineKind kind = lkAscii;
    TLineKinds kinds;
    kinds.Add(line, [&](TLineKind k) { kind = std::max(kind, k); });
    kinds.Finish([&](TLineKind k) { kind = std::max(kind, k); });
    return kind;
}

// The kind of a line of text written in UTF-8 (a lone half of a character
// is written as '?').
TLineKind Utf8KindOf(QStringView line) {
    TLineKind kind = lkAscii;
    bool besideAnother = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const char16_t c = line[i].unicode();
        if (c < 0x80) {
            besideAnother = false;
            continue;
        }
        if (QChar::isHighSurrogate(c) && i + 1 < line.size() && line[i + 1].isLowSurrogate()) {
            kind = std::max(kind, lkLikelyUtf8);
            besideAnother = true;
            ++i;
        } else if (!QChar::isSurrogate(c)) {
            kind = std::max(kind, !LikelyInText(c)                    ? lkUnlikelyUtf8
                                  : besideAnother || !LoneSmallLetter(c) ? lkLikelyUtf8
                                                                         : lkPairsUtf8);
            besideAnother = true;
        } else {
            besideAnother = false;  // written as '?'
        }
    }
    return kind;
}

// A file's lines weighed: which lines read as Windows-1251. A line that is
// no UTF-8 does, whatever the other lines hold. A line of UTF-8 with a
// character no text holds does too, unless the file says it is UTF-8: by
// its byte-order mark, or by lines of UTF-8 as texts hold it and no line
// that is no UTF-8 (a file of Windows-1251 whose other lines are
// Windows-1251 is never taken for UTF-8 by a pair of its bytes). A line of
// lone small letters does too in a file without the mark that holds lines
// that are no UTF-8 and no line of UTF-8 as texts hold it: among lines of
// Windows-1251, "Р№17" is "Р№17", not "й17". Every other line reads as UTF-8.
struct TIniWeighing {
    bool Marked = false;  // the file starts with UTF-8's byte-order mark
    bool Pairs = false, Likely = false, Unlikely = false, NotUtf8 = false;
    void Add(TLineKind k) {
        Pairs = Pairs || k == lkPairsUtf8;
        Likely = Likely || k == lkLikelyUtf8;
        Unlikely = Unlikely || k == lkUnlikelyUtf8;
        NotUtf8 = NotUtf8 || k == lkNotUtf8;
    }
    bool Windows1251(TLineKind k) const {
        return k == lkNotUtf8 || (k == lkUnlikelyUtf8 && !Marked && (NotUtf8 || !(Likely || Pairs))) ||
               (k == lkPairsUtf8 && !Marked && NotUtf8 && !Likely);
    }
    bool AnyWindows1251() const { return NotUtf8 || (Unlikely && Windows1251(lkUnlikelyUtf8)); }
    bool AnyUtf8() const {
        return Likely || (Pairs && !Windows1251(lkPairsUtf8)) || (Unlikely && !Windows1251(lkUnlikelyUtf8));
    }
};

// UTF-8 as text, a U+FEFF at the start kept: QString::fromUtf8 drops it as
// a byte-order mark, and a line starting with one would lose it when the
// file is written back (the file's own mark is taken off before).
String IniUtf8Text(QByteArrayView bytes) {
    QStringDecoder dec(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    return dec.decode(bytes);
}

// A file's size as a person reads it: whole megabytes from ten on, else
// kilobytes, rounded up so that a file just over a limit never reads as
// the limit itself.
String SizeText(qint64 bytes) {
    constexpr qint64 KiB = 1024, MiB = 1024 * KiB;
    if (bytes % MiB == 0 || bytes >= 10 * MiB) return QStringLiteral("%1 МБ").arg(bytes / MiB);
    return QStringLiteral("%1 КБ").arg((bytes + KiB - 1) / KiB);
}

// The numbers of the lines named in a message: the first few of them.
constexpr std::size_t LinesNamed = 10;
String LineNumbers(const std::vector<int>& lines) {
    QStringList n;
    for (std::size_t i = 0; i < lines.size() && i < LinesNamed; ++i) n << QString::number(lines[i]);
    return n.join(QStringLiteral(", ")) + (lines.size() > LinesNamed ? QStringLiteral(" и других") : String());
}

// A fingerprint of bytes handed over in pieces of any size: the same bytes
// give the same number however they are cut. Fast enough to take of every
// file read and written (a few tenths of a millisecond a megabyte).
class TContentHash {
public:
    void Add(QByteArrayView bytes) {
        const char* p = bytes.data();
        qsizetype n = bytes.size();
        FSize += static_cast<quint64>(n);
        while (n > 0 && FFill > 0) {
            Take(static_cast<unsigned char>(*p++));
            --n;
        }
        for (; n >= 8; p += 8, n -= 8) {
            quint64 w;
            std::memcpy(&w, p, 8);
            Mix(w);
        }
        while (n-- > 0) Take(static_cast<unsigned char>(*p++));
    }
    quint64 Value() const {
        quint64 h = FHash ^ (FWord | (static_cast<quint64>(FFill) << 56));
        h ^= FSize * 0x9E3779B97F4A7C15ULL;
        h ^= h >> 33;
        h *= 0xFF51AFD7ED558CCDULL;
        h ^= h >> 33;
        return h;
    }
    quint64 Size() const { return FSize; }

private:
    quint64 FHash = 0x243F6A8885A308D3ULL, FWord = 0, FSize = 0;
    int FFill = 0;
    void Take(unsigned char b) {
        FWord |= static_cast<quint64>(b) << (8 * FFill);
        if (++FFill == 8) {
            Mix(FWord);
            FWord = 0;
            FFill = 0;
        }
    }
    void Mix(quint64 w) {
        FHash ^= w * 0x87C37B91114253D5ULL;
        FHash = (FHash << 31 | FHash >> 33) * 0x4CF5AD432745937FULL + 0x52DCE729;
    }
};

// What a reading of the file found there: nothing, a file it refused, or
// the content it read (by its fingerprint).
struct TIniSeen {
    enum TKind { Missing, Refused, Content } Kind = Missing;
    quint64 Hash = 0, Size = 0;
    bool operator==(const TIniSeen& o) const {
        return Kind == o.Kind && (Kind != Content || (Hash == o.Hash && Size == o.Size));
    }
};

// The settings files the program follows from its start to its close
// (TIniFileWatch), by their full names: what the program last read or
// wrote of each, whether the file has since been found holding something
// else, and whether the start refused it.
struct TIniWatched {
    const void* Owner = nullptr;
    TIniSeen Known;
    bool Changed = false;
    bool RefusedAtStart = false;
    String StartProblem;
};

std::map<String, TIniWatched>& WatchedFiles() {
    static std::map<String, TIniWatched> files;
    return files;
}

TIniWatched* Watched(const String& fileName) {
    std::map<String, TIniWatched>& files = WatchedFiles();
    if (files.empty()) return nullptr;
    const auto it = files.find(QFileInfo(fileName).absoluteFilePath());
    return it == files.end() ? nullptr : &it->second;
}

// A reading of a followed file: a file that holds something else than the
// program last read or wrote of it has been changed by another hand. (A
// file that is gone has nothing in it to lose.)
void NoteRead(const String& fileName, const TIniSeen& seen) {
    TIniWatched* w = Watched(fileName);
    if (w && !w->Changed && seen.Kind != TIniSeen::Missing && !(seen == w->Known)) w->Changed = true;
}

// A writing of the program's own: what the file holds from now on, unless
// another hand has changed it before (that stays known).
void NoteWritten(const String& fileName, const TContentHash& written) {
    TIniWatched* w = Watched(fileName);
    if (w && !w->Changed) w->Known = TIniSeen{TIniSeen::Content, written.Value(), written.Size()};
}

// What stands at a settings file's name when it is no plain file.
String NotAFileKind(mode_t mode) {
    if (S_ISDIR(mode)) return QStringLiteral("папка");
    if (S_ISFIFO(mode)) return QStringLiteral("именованный канал");
    if (S_ISCHR(mode) || S_ISBLK(mode)) return QStringLiteral("устройство");
    if (S_ISSOCK(mode)) return QStringLiteral("сокет");
    return QStringLiteral("не обычный файл");
}

// A section name's fingerprint as names are compared, regardless of case:
// names that compare alike have the same one. (The halves of a character
// beyond the first plane all count alike: names that differ only there
// share a fingerprint, which costs a look, never a miss.)
quint32 NameHash(QStringView name) {
    quint32 h = 2166136261u;
    for (const QChar ch : name) {
        char16_t c = ch.unicode();
        if (c < 0x80) {
            if (c >= u'A' && c <= u'Z') c += u'a' - u'A';
        } else if (ch.isSurrogate()) {
            c = 0xD800;
        } else {
            c = QChar::toCaseFolded(c);
        }
        h = (h ^ c) * 16777619u;
    }
    return h ^ (h >> 15);
}

// Whether bytes are UTF-16 without its byte-order mark, and which end
// first: zero bytes in one of each two places and never in the other (the
// upper halves of the Latin letters, digits and brackets of a settings
// file), its line breaks characters of their own (the break's byte in the
// lower half of the character, a zero in the upper one), at least one line
// break, and zeros in one character of sixteen at least. Text of any other
// encoding, damaged bytes and garbage all put a zero or a line break's
// byte where UTF-16 would not. Fed the bytes a piece at a time.
class TUnmarkedUtf16 {
public:
    void Add(QByteArrayView bytes) {
        for (const char c : bytes) Take(static_cast<unsigned char>(c));
    }
    // ieUtf16LENoMark, ieUtf16BENoMark, or ieUtf8 for neither.
    TIniEncoding Result() const {
        const qsizetype units = FAt / 2;
        // Little end first: the lower half of each character in the even places.
        if (!FBad[1] && !FWaits && FZeros[1] >= 2 && FZeros[1] * 16 >= units && FBreaks[1] > 0) return ieUtf16LENoMark;
        if (!FBad[0] && FZeros[0] >= 2 && FZeros[0] * 16 >= units && FBreaks[0] > 0) return ieUtf16BENoMark;
        return ieUtf8;
    }

private:
    static bool IsBreak(unsigned char b) { return b == '\n' || b == '\r'; }
    void Take(unsigned char b) {
        const int odd = static_cast<int>(FAt & 1);
        if (b == 0) ++FZeros[odd];
        // Little end first: lower halves in the even places, upper in the odd.
        if (!odd) {
            if (b == 0) FBad[1] = true;
            FWaits = IsBreak(b);
        } else {
            if (FWaits) {
                if (b == 0) ++FBreaks[1];
                else FBad[1] = true;
            }
            FWaits = false;
            if (IsBreak(b)) FBad[1] = true;
        }
        // Big end first: upper halves in the even places, lower in the odd.
        if (odd) {
            if (b == 0) FBad[0] = true;
            if (IsBreak(b)) {
                if (FPrevious == 0) ++FBreaks[0];
                else FBad[0] = true;
            }
        } else if (IsBreak(b)) {
            FBad[0] = true;
        }
        FPrevious = b;
        ++FAt;
    }
    qsizetype FAt = 0, FZeros[2] = {0, 0}, FBreaks[2] = {0, 0};
    bool FBad[2] = {false, false};
    bool FWaits = false;  // little end first: a line break's lower half waits for its zero
    unsigned char FPrevious = 1;
};

// Whether bytes written in Windows-1251, fed a piece at a time, read back
// as Windows-1251 (or, holding nothing but ASCII, as the same text in
// UTF-8): no byte-order mark starts them, no line of them weighs as UTF-8
// (TIniWeighing), and their zero bytes, if any, do not make them look like
// UTF-16 without its mark. A value written may bring such a line in ("Р№"
// is the UTF-8 of "й", which reads as such in a file with no line that is
// no UTF-8); the file is then written in UTF-8, with its mark.
class TWindows1251ReadBack {
public:
    void Add(QByteArrayView bytes) {
        if (bytes.isEmpty()) return;
        FSize += bytes.size();
        if (FStart.size() < 3) FStart += bytes.first(std::min<qsizetype>(3 - FStart.size(), bytes.size()));
        if (!FWeighing.Likely) FKinds.Add(bytes, [this](TLineKind k) { FWeighing.Add(k); });
        // As the reader looks: at every byte but a last one that stands alone.
        FZeros = FZeros || bytes.contains('\0');
        if (FHeld) FLook.Add(QByteArrayView(&FLast, 1));
        FLook.Add(bytes.chopped(1));
        FLast = bytes.back();
        FHeld = true;
    }
    bool ReadsBack() const {
        const QByteArrayView start(FStart);
        if (start.startsWith("\xEF\xBB\xBF") || start.startsWith("\xFF\xFE") || start.startsWith("\xFE\xFF")) return false;
        TIniWeighing weighing = FWeighing;
        TLineKinds last = FKinds;
        last.Finish([&](TLineKind k) { weighing.Add(k); });
        if (weighing.AnyUtf8()) return false;
        if (!FZeros) return true;
        TUnmarkedUtf16 look = FLook;
        if (FHeld && FSize % 2 == 0) look.Add(QByteArrayView(&FLast, 1));
        return look.Result() == ieUtf8;
    }

private:
    QByteArray FStart;
    TLineKinds FKinds;
    TIniWeighing FWeighing;
    bool FZeros = false, FHeld = false;
    char FLast = 0;
    qsizetype FSize = 0;
    TUnmarkedUtf16 FLook;
};

}  // namespace

struct TMemIniFile::Impl {
    String text;              // the file as read; unchanged lines are pieces of it
    std::vector<String> own;  // the texts of changed and added lines
    // The file's lines in order: the lines before the first section (keys
    // there are not read), then each section's header and its lines.
    std::vector<TIniPiece> pieces;
    // TIniFile: the file is the truth; it is read again whenever it has been
    // replaced or changed since this object last read or wrote it.
    bool live = false;
    TFileStamp stamp;
    bool stampValid = false;
    TIniEncoding encoding = ieUtf8;
    // A UTF-8 file some of whose lines read as Windows-1251: its bytes as
    // read (without the byte-order mark), so that those lines are written
    // back as they were while unchanged. Empty for any other file.
    // A line of the text and the same line of the bytes have the same
    // breaks before them, so the one is found from the other by counting.
    QByteArray raw;
    String problem;        // what the reading found wrong, for the user
    bool refused = false;  // the file is not read and never written
    TIniSeen seen;         // what the last reading found
    // The file's own line break, which the lines written take: its first
    // one ("\n" for a file that has none).
    String lineBreak = QStringLiteral("\n");

    // A line is named by its place: where it starts in the text, or, for
    // an own line, its piece's `at` (-1 - the number of its own text).
    static constexpr qsizetype NoPlace = std::numeric_limits<qsizetype>::min();
    // The program asks for the same few sections again and again, at a
    // start and at a close; where each one sought so far begins is kept,
    // by its folded name: its header's place, or NoPlace.
    mutable QHash<String, qsizetype> headerAt;
    // The keys of each section the program has looked into, by its folded
    // name: where the first line of each key name is, so that a key is found,
    // or known to be absent, without reading the section's lines again;
    // and where a new key goes. Made at the first look into the section.
    struct TSectionKeys {
        // The places in the text of the section's first line of each key
        // name, by the fingerprints of the names (open addressing, twice as
        // many slots as names); -1: an empty slot. Shared by the copies of
        // the file as read.
        std::shared_ptr<const std::vector<qint32>> places;
        // The section's own key lines, first of each name, by folded name.
        QHash<String, qsizetype> own;
        // The section's last line that is not blank: new keys go after it.
        qsizetype last = NoPlace;
    };
    mutable std::map<String, TSectionKeys> sectionKeys;
    // Which section names each stretch of the file's headers may hold, a
    // block of HeadersABlock headers after another in the text: two bits a
    // header, set by the fingerprint of its name, eight bits for each. A
    // block whose two bits for a name are not both set holds no header of
    // that name and is not searched: a file of many sections is searched
    // only where a section sought may be. Made at the first search for a
    // section; headers added later are own lines, searched apart.
    static constexpr std::size_t HeadersABlock = 1024;
    struct THeaderBlock {
        qsizetype from = 0;  // the place of its first header
        std::vector<quint64> bits;
        bool MayHold(quint32 name) const {
            const quint64 n = 64 * bits.size();
            const quint32 other = (name * 0x9E3779B1u) ^ (name >> 16);
            const quint64 a = (quint64(name) * n) >> 32, b = (quint64(other) * n) >> 32;
            return (bits[a / 64] >> (a % 64) & 1) && (bits[b / 64] >> (b % 64) & 1);
        }
        void Mark(quint32 name) {
            const quint64 n = 64 * bits.size();
            const quint32 other = (name * 0x9E3779B1u) ^ (name >> 16);
            const quint64 a = (quint64(name) * n) >> 32, b = (quint64(other) * n) >> 32;
            bits[a / 64] |= quint64(1) << (a % 64);
            bits[b / 64] |= quint64(1) << (b % 64);
        }
    };
    mutable std::shared_ptr<const std::vector<THeaderBlock>> headerBlocks;

    // What a reading made of a file's bytes, kept for the program's next
    // reading of the same bytes: at a start and at a close every window
    // reads the file anew, and each would decode it and learn where its
    // sections and keys are again. The text is shared, not copied; what the
    // searches learn is kept as long as the file is as read (an object that
    // has changed a line learns for itself).
    struct TImage {
        String fileName;
        TIniSeen seen;
        String text;
        QByteArray raw;
        TIniEncoding encoding = ieUtf8;
        String problem;
        std::shared_ptr<const std::vector<THeaderBlock>> headerBlocks;
        std::map<String, TSectionKeys> sections;
    };
    // The program's last reading of a file (one: a program reads one file).
    static std::shared_ptr<TImage>& LastImage() {
        static std::shared_ptr<TImage> last;
        return last;
    }
    std::shared_ptr<TImage> image;  // the reading this object's lines came from
    bool touched = false;           // a line changed, added or dropped since

    void Clear() {
        pieces.clear();
        text.clear();
        own.clear();
        raw.clear();
        lineBreak = QStringLiteral("\n");
        image.reset();
        touched = false;
        Forget();
    }
    // What the searches learnt of the sections, when they may have moved.
    void Forget() {
        headerAt.clear();
        sectionKeys.clear();
        headerBlocks.reset();
    }

    // An own line's text, or a stretch's lines with the breaks between them.
    QStringView Text(const TIniPiece& l) const {
        return l.at < 0 ? QStringView(own[static_cast<std::size_t>(-1 - l.at)]) : Slice(text, l.at, l.len);
    }
    static QStringView Key(const TIniLineAt& l) { return TrimView(l.line.left(l.eq)); }
    // As written, quotes not yet stripped.
    static QStringView Value(const TIniLineAt& l) { return TrimView(l.line.mid(l.eq + 1)); }

    // The place of a line's '=' when the line, in a section, is a key line; else -1.
    // (Every line of a section sought passes here: a plain loop over its
    // characters, which a file of many short lines needs.)
    static qsizetype KeyEq(QStringView line) {
        const qsizetype first = FirstNonBlank(line);
        if (first == line.size() || line[first] == u';') return -1;
        // The key before it holds the first character that is not blank.
        for (qsizetype i = first + 1; i < line.size(); ++i)
            if (line[i] == u'=') return i;
        return -1;
    }
    static bool HeadsSection(QStringView line) {
        const qsizetype first = FirstNonBlank(line);
        return first < line.size() && line[first] == u'[';
    }
    static bool IsBlank(QStringView line) { return FirstNonBlank(line) == line.size(); }
    static qsizetype FirstNonBlank(QStringView line) {
        qsizetype i = 0;
        while (i < line.size() && line[i].unicode() <= u' ') ++i;
        return i;
    }
    // The name a header line gives its section: up to the last ']', or the
    // rest of the line when there is none.
    static QStringView SectionName(QStringView header) {
        const QStringView t = TrimView(header);
        const qsizetype close = t.lastIndexOf(u']');
        return TrimView(close > 0 ? t.mid(1, close - 1) : t.mid(1));
    }
    // Where the line after the break at `end` starts.
    static qsizetype AfterBreak(QStringView all, qsizetype end) {
        return end + (all[end] == u'\r' && end + 1 < all.size() && all[end + 1] == u'\n' ? 2 : 1);
    }

    // Calls take(line) for every line of the file, in order, until it
    // returns true; true when one did. A line's key is not looked for here
    // (eq is -1 but for own lines): only the lines of the section sought
    // need it. From the start, or from the line at `b` in piece `from`.
    template <typename Take>
    bool Walk(Take take, std::size_t from = 0, qsizetype b0 = 0) const {
        for (std::size_t i = from; i < pieces.size(); ++i) {
            const TIniPiece& p = pieces[i];
            if (p.at < 0) {
                const bool header = p.eq == IniOwnHeader;
                TIniLineAt l{i, -1, Text(p), header ? -1 : p.eq, header};
                if (take(l)) return true;
                continue;
            }
            const QStringView run = Text(p);
            for (qsizetype b = i == from ? b0 : 0;;) {
                const qsizetype e = LineEnd(run, b);
                const QStringView line = Slice(run, b, e - b);
                TIniLineAt l{i, p.at + b, line, -1, HeadsSection(line)};
                if (take(l)) return true;
                if (e == run.size()) break;
                b = AfterBreak(run, e);
            }
        }
        return false;
    }
    static qsizetype LineEnd(QStringView run, qsizetype b) {
        while (b < run.size() && run[b] != u'\r' && run[b] != u'\n') ++b;
        return b;
    }

    // The header of the first section of the name. The file keeps no list
    // of its sections: a header is found by its '[', which a search finds
    // without reading the lines in between; and a section once found (or
    // not) is found again at once.
    std::optional<TIniLineAt> FindHeader(QStringView name) const {
        const String key = name.toString().toCaseFolded();
        const auto known = headerAt.constFind(key);
        if (known != headerAt.constEnd()) {
            if (std::optional<TIniLineAt> h = LineAt(known.value()); h || known.value() == NoPlace) return h;
        }
        const qsizetype at = SearchHeader(name);
        headerAt.insert(key, at);
        return LineAt(at);
    }

    // Where the first header of the name is: its line's place in the text,
    // -1 - the number of its own line, or NoPlace. The headers of the text
    // come first, the sections added after them.
    qsizetype SearchHeader(QStringView name) const {
        MakeHeaderBlocks();
        const quint32 hash = NameHash(name);
        const std::vector<THeaderBlock>& blocks = *headerBlocks;
        for (std::size_t i = 0; i < blocks.size(); ++i) {
            if (!blocks[i].MayHold(hash)) continue;
            const qsizetype to = i + 1 < blocks.size() ? blocks[i + 1].from : text.size();
            qsizetype found = NoPlace;
            EachHeaderBetween(blocks[i].from, to, [&](qsizetype at, QStringView line) {
                if (!SameName(SectionName(line), name)) return false;
                found = at;
                return true;
            });
            if (found != NoPlace) return found;
        }
        for (const TIniPiece& p : pieces)
            if (p.at < 0 && p.eq == IniOwnHeader && SameName(SectionName(Text(p)), name)) return p.at;
        return NoPlace;
    }

    void MakeHeaderBlocks() const {
        if (headerBlocks) return;
        // Made of the file as read they hold every header a changed copy
        // holds (headers added are own lines, searched apart).
        if (image && image->headerBlocks) {
            headerBlocks = image->headerBlocks;
            return;
        }
        auto blocks = std::make_shared<std::vector<THeaderBlock>>();
        std::vector<quint32> hashes;
        qsizetype from = 0;
        const auto close = [&] {
            if (hashes.empty()) return;
            THeaderBlock b;
            b.from = from;
            b.bits.assign((8 * hashes.size() + 63) / 64, 0);
            for (const quint32 h : hashes) b.Mark(h);
            blocks->push_back(std::move(b));
            hashes.clear();
        };
        EachHeaderBetween(0, text.size(), [&](qsizetype at, QStringView line) {
            if (hashes.empty()) from = at;
            hashes.push_back(NameHash(SectionName(line)));
            if (hashes.size() == HeadersABlock) close();
            return false;
        });
        close();
        headerBlocks = std::move(blocks);
        if (image && !touched) image->headerBlocks = headerBlocks;
    }

    // Calls take(place, line) for every header line of the text's stretches
    // from one place to another (each one a line's start), in order, until
    // it returns true. The stretches stand in the pieces in the text's order.
    template <typename Take>
    void EachHeaderBetween(qsizetype from, qsizetype to, Take take) const {
        for (const TIniPiece& p : pieces) {
            if (p.at < 0 || p.at + p.len < from) continue;
            if (p.at >= to) return;
            const qsizetype b = std::max<qsizetype>(p.at, from), e = std::min<qsizetype>(p.at + p.len, to);
            bool done = false;
            EachHeaderIn(TIniPiece{static_cast<int>(b), static_cast<int>(e - b), -1}, [&](qsizetype at, QStringView line) {
                done = take(b + at, line);
                return done;
            });
            if (done) return;
        }
    }

    // Calls take(start, line) for every header line of a stretch, in order,
    // until it returns true. A '[' that does not start its line (after
    // blanks) heads nothing, nor does any other on its line.
    template <typename Take>
    void EachHeaderIn(const TIniPiece& p, Take take) const {
        const QStringView run = Text(p);
        for (qsizetype open = run.indexOf(u'['); open >= 0; open = run.indexOf(u'[', open + 1)) {
            qsizetype b = open;
            while (b > 0 && run[b - 1].unicode() <= u' ' && run[b - 1] != u'\r' && run[b - 1] != u'\n') --b;
            const qsizetype e = LineEnd(run, open);
            if (b == 0 || run[b - 1] == u'\r' || run[b - 1] == u'\n') {
                if (take(b, Slice(run, b, e - b))) return;
            }
            open = e;
        }
    }

    // A section added: its header is found from now on.
    void AddedHeader(const String& name, qsizetype at) { headerAt.insert(name.toCaseFolded(), at); }

    // Calls take(line) for every line of the first section of the name
    // (without its header), the keys found, until it returns true. Whether
    // there is such a section; `header` gets its header line.
    template <typename Take>
    bool WalkSection(QStringView name, Take take, TIniLineAt* header = nullptr) const {
        const std::optional<TIniLineAt> h = FindHeader(name);
        if (!h) return false;
        if (header) *header = *h;
        // From the line after the header.
        std::size_t from = h->piece + 1;
        qsizetype b = 0;
        if (h->at >= 0) {
            const TIniPiece& p = pieces[h->piece];
            const qsizetype e = h->at + h->line.size() - p.at;
            if (e < p.len) {
                from = h->piece;
                b = AfterBreak(Text(p), e);
            }
        }
        Walk(
            [&](TIniLineAt& l) {
                if (l.header) return true;
                if (l.at >= 0) l.eq = KeyEq(l.line);
                return take(static_cast<const TIniLineAt&>(l));
            },
            from, b);
        return true;
    }

    // Cuts the stretch that holds the line so that the line is a piece of
    // its own, and tells that piece's place.
    std::size_t Isolate(const TIniLineAt& l) {
        const TIniPiece p = pieces[l.piece];
        if (p.at < 0) return l.piece;
        const QStringView all(text);
        const int start = static_cast<int>(l.at), end = start + static_cast<int>(l.line.size()), last = p.at + p.len;
        TIniPiece parts[3];
        std::size_t n = 0;
        if (start > p.at) {
            const int brk = all[start - 1] == u'\n' && start - 2 >= p.at && all[start - 2] == u'\r' ? 2 : 1;
            parts[n++] = TIniPiece{p.at, start - brk - p.at, -1};
        }
        const std::size_t mine = n;
        parts[n++] = TIniPiece{start, end - start, -1};
        if (end < last) {
            const int next = static_cast<int>(AfterBreak(all, end));
            parts[n++] = TIniPiece{next, last - next, -1};
        }
        pieces[l.piece] = parts[0];
        pieces.insert(pieces.begin() + static_cast<std::ptrdiff_t>(l.piece) + 1, parts + 1, parts + n);
        return l.piece + mine;
    }

    // Drops the lines that keep(line) refuses, in one pass however many
    // they are; the lines kept that follow each other in the file's text
    // join into one stretch again. How many lines went.
    template <typename Keep>
    std::size_t Drop(Keep keep) {
        std::vector<TIniPiece> kept;
        std::size_t dropped = 0;
        const QStringView all(text);
        Walk([&](const TIniLineAt& l) {
            if (!keep(l)) {
                ++dropped;
                return false;
            }
            const TIniPiece& p = pieces[l.piece];
            if (l.at < 0) {
                kept.push_back(p);
                return false;
            }
            const int at = static_cast<int>(l.at), len = static_cast<int>(l.line.size());
            if (!kept.empty() && kept.back().at >= 0) {
                TIniPiece& run = kept.back();
                const int end = run.at + run.len;
                if (end < at && AfterBreak(all, end) == at) {
                    run.len = at + len - run.at;
                    return false;
                }
            }
            kept.push_back(TIniPiece{at, len, -1});
            return false;
        });
        if (dropped > 0) {
            touched = true;
            pieces = std::move(kept);
            // A section or a key found may be gone.
            headerAt.clear();
            sectionKeys.clear();
        }
        return dropped;
    }

    // The last line of the file (there is one).
    QStringView LastLine() const {
        const QStringView run = Text(pieces.back());
        qsizetype b = run.size();
        while (b > 0 && run[b - 1] != u'\r' && run[b - 1] != u'\n') --b;
        return run.mid(b);
    }

    TIniPiece Own(const String& line) {
        own.push_back(line);
        return TIniPiece{-static_cast<int>(own.size()), 0, -1};
    }
    TIniPiece Pair(const String& key, const String& value) {
        TIniPiece l = Own(key + u'=' + value);
        l.eq = static_cast<int>(key.size());
        return l;
    }
    // A line rewritten again and again (a window's place at every close)
    // keeps one own text, not one per writing.
    void SetPair(TIniPiece& l, const String& key, const String& value) {
        if (l.at >= 0) {
            l = Pair(key, value);
            return;
        }
        own[static_cast<std::size_t>(-1 - l.at)] = key + u'=' + value;
        l.eq = static_cast<int>(key.size());
    }

    // A section name as the caller gave it, as the file would hold it.
    static String NameOf(const String& name) { return TrimBlanks(OneLine(name)); }

    // The line a place names while it is in the file: a line of the text
    // still in a stretch, or an own line.
    std::optional<TIniLineAt> LineAt(qsizetype at) const {
        if (at == NoPlace) return std::nullopt;
        const QStringView all(text);
        const qsizetype end = at >= 0 ? LineEnd(all, at) : 0;
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            const TIniPiece& p = pieces[i];
            if (at < 0) {
                if (p.at == at) return TIniLineAt{i, -1, Text(p), p.eq == IniOwnHeader ? -1 : p.eq, p.eq == IniOwnHeader};
            } else if (p.at >= 0 && p.at <= at && end <= p.at + p.len) {
                const QStringView line = Slice(all, at, end - at);
                const bool header = HeadsSection(line);
                return TIniLineAt{i, at, line, header ? -1 : KeyEq(line), header};
            }
        }
        return std::nullopt;
    }

    // The key name of the text's key line at a place.
    QStringView KeyAt(qsizetype at) const {
        const QStringView all(text);
        const QStringView line = Slice(all, at, LineEnd(all, at) - at);
        return TrimView(line.left(KeyEq(line)));
    }

    // What the section of the name holds, learnt at the first look into it
    // (two walks over its lines); nullptr when there is no such section.
    TSectionKeys* Keys(QStringView section) const {
        const String fold = section.toString().toCaseFolded();
        if (const auto known = sectionKeys.find(fold); known != sectionKeys.end()) return &known->second;
        const bool asRead = image && !touched;
        if (asRead) {
            if (const auto learnt = image->sections.find(fold); learnt != image->sections.end())
                return &sectionKeys.emplace(fold, learnt->second).first->second;
        }
        TSectionKeys k;
        // How many different key names: their fingerprints, each kept once
        // (the list is sorted and thinned whenever it has doubled, so that
        // a section of few names repeated takes no room for every line).
        std::vector<quint32> names;
        std::size_t thinned = 0;
        const auto thin = [&] {
            std::sort(names.begin(), names.end());
            names.erase(std::unique(names.begin(), names.end()), names.end());
            thinned = names.size();
        };
        qsizetype lastKey = -1;  // the text's last key line of the section
        const bool exists = WalkSection(section, [&](const TIniLineAt& l) {
            if (!IsBlank(l.line)) k.last = l.at >= 0 ? l.at : pieces[l.piece].at;
            if (!l.IsKey()) return false;
            if (l.at >= 0) {
                lastKey = l.at;
                names.push_back(NameHash(Key(l)));
                if (names.size() >= std::max<std::size_t>(1024, 2 * thinned)) thin();
            } else if (const String own = Key(l).toString().toCaseFolded(); !k.own.contains(own)) {
                k.own.insert(own, pieces[l.piece].at);
            }
            return false;
        });
        if (!exists) return nullptr;
        thin();
        const std::size_t distinct = names.size();
        names = std::vector<quint32>();  // gone before the slots are made
        auto places = std::make_shared<std::vector<qint32>>(2 * distinct + 1, -1);
        if (distinct > 0) WalkSection(section, [&](const TIniLineAt& l) {
            if (l.at < 0 || !l.IsKey()) return l.at > lastKey;
            const QStringView name = Key(l);
            std::vector<qint32>& table = *places;
            for (std::size_t i = NameHash(name) % table.size();; i = (i + 1) % table.size()) {
                if (table[i] < 0) {
                    table[i] = static_cast<qint32>(l.at);
                    break;
                }
                if (SameName(KeyAt(table[i]), name)) break;  // a later line of a name already known
            }
            return l.at == lastKey;
        });
        k.places = std::move(places);
        if (asRead) image->sections.emplace(fold, k);
        return &sectionKeys.emplace(fold, std::move(k)).first->second;
    }

    // The first line of the key in the first section of the name.
    std::optional<TIniLineAt> FindKey(QStringView section, QStringView key) const {
        const TSectionKeys* k = Keys(section);
        if (!k) return std::nullopt;
        const std::vector<qint32>& table = *k->places;
        for (std::size_t i = NameHash(key) % table.size(); table[i] >= 0; i = (i + 1) % table.size()) {
            if (!SameName(KeyAt(table[i]), key)) continue;
            // Rewritten since, it is an own line now.
            if (std::optional<TIniLineAt> l = LineAt(table[i])) return l;
            break;
        }
        const auto own = k->own.constFind(key.toString().toCaseFolded());
        return own != k->own.constEnd() ? LineAt(own.value()) : std::nullopt;
    }

    // A key line of the section has become an own line (written or added);
    // `last`: it is the section's last line that is not blank now.
    void OwnKey(QStringView section, QStringView key, qsizetype at, bool last) {
        TSectionKeys* k = Keys(section);
        if (!k) return;
        const String fold = key.toString().toCaseFolded();
        if (!k->own.contains(fold)) k->own.insert(fold, at);
        if (last) k->last = at;
    }

    void Parse(const String& source) {
        Clear();
        text = source;
        // One stretch: up to the end of the last line, its break left out.
        const QStringView all(text);  // not text[]: that would copy the text it shares with the source
        if (all.isEmpty()) return;
        if (const qsizetype first = LineEnd(all, 0); first < all.size())
            lineBreak = all.mid(first, AfterBreak(all, first) - first).toString();
        qsizetype end = all.size();
        if (all[end - 1] == u'\n' || all[end - 1] == u'\r')
            end -= all[end - 1] == u'\n' && end >= 2 && all[end - 2] == u'\r' ? 2 : 1;  // "\r\n" is one break
        pieces.push_back(TIniPiece{0, static_cast<int>(end), -1});
    }

    template <typename Put>
    void EachLine(Put put) const {
        Walk([&](const TIniLineAt& l) {
            put(l);
            return false;
        });
    }

    // The bytes of the file's lines that hold bytes that are no UTF-8, asked
    // for in the order of the file: the lines of the file never change
    // places, so one pass over the text and the bytes finds them all.
    class TRawLines {
    public:
        explicit TRawLines(const Impl& ini) : FIni(ini), FText(ini.text), FBytes(ini.raw) {}
        // The line's bytes as the file held them, when they are to be written so.
        std::optional<QByteArrayView> Kept(const TIniLineAt& l) {
            if (l.at < 0) return std::nullopt;
            while (FTextAt < l.at) {
                FTextAt = AfterBreak(FText, LineEnd(FText, FTextAt));
                FByteAt = ByteAfterBreak(ByteLineEnd(FByteAt));
            }
            const QByteArrayView line = FBytes.sliced(FByteAt, ByteLineEnd(FByteAt) - FByteAt);
            return FIni.KeptAsRead(KindOfLine(line)) ? std::optional<QByteArrayView>(line) : std::nullopt;
        }

    private:
        const Impl& FIni;
        QStringView FText;
        QByteArrayView FBytes;
        qsizetype FTextAt = 0, FByteAt = 0;  // where the same line starts in each
        qsizetype ByteLineEnd(qsizetype b) const {
            while (b < FBytes.size() && FBytes[b] != '\r' && FBytes[b] != '\n') ++b;
            return b;
        }
        qsizetype ByteAfterBreak(qsizetype end) const {
            return end + (FBytes[end] == '\r' && end + 1 < FBytes.size() && FBytes[end + 1] == '\n' ? 2 : 1);
        }
    };

    // Whether a line of the file as read, of the kind given, is written
    // back byte for byte while unchanged: a line read as Windows-1251 in a
    // file of UTF-8. (Such a file without its mark holds lines that are no
    // UTF-8 and lines of UTF-8 as texts hold it, so its lines of UTF-8 with
    // a character no text holds read as Windows-1251 too; once the file is
    // written with the mark, those read as UTF-8 and are written so.)
    bool KeptAsRead(TLineKind kind) const {
        return kind == lkNotUtf8 || (kind == lkUnlikelyUtf8 && encoding == ieUtf8);
    }

    // Whether the file in UTF-8 without its mark, its lines read as
    // Windows-1251 kept byte for byte, reads back as written: every line
    // written in UTF-8 as UTF-8 and every line kept as Windows-1251, as the
    // reader weighs them.
    bool Utf8ReadsBack() const {
        TIniWeighing out;
        bool utf8Unlikely = false, keptUnlikely = false, utf8Pairs = false;
        TRawLines rawLines(*this);
        EachLine([&](const TIniLineAt& l) {
            const std::optional<QByteArrayView> kept = raw.isEmpty() ? std::nullopt : rawLines.Kept(l);
            const TLineKind kind = kept ? KindOfLine(*kept) : Utf8KindOf(l.line);
            out.Add(kind);
            if (kind == lkUnlikelyUtf8) (kept ? keptUnlikely : utf8Unlikely) = true;
            // (No line of lone pairs is kept: in a file of UTF-8 they read as UTF-8.)
            utf8Pairs = utf8Pairs || (kind == lkPairsUtf8 && !kept);
        });
        const bool unlikelyAs1251 = out.Windows1251(lkUnlikelyUtf8);
        return !(utf8Unlikely && unlikelyAs1251) && !(keptUnlikely && !unlikelyAs1251) &&
               !(utf8Pairs && out.Windows1251(lkPairsUtf8));
    }

    // The file's bytes, in the encoding it was read in, handed to `put` a
    // piece at a time: writing a large file holds no second copy of it.
    // `lost`, when given, is set when a character has no form in the
    // encoding (Windows-1251 has few; it is written as '?').
    void Serialize(const std::function<void(QByteArrayView)>& put, bool* lost = nullptr) const {
        constexpr qsizetype Piece = 65536;
        QByteArray out;  // grows to a piece at most, and only as large a file needs
        const auto flush = [&](bool always) {
            if (out.size() < Piece && !always) return;
            put(out);
            out.resize(0);  // the room stays for the next piece
        };
        const bool utf16 = encoding == ieUtf16LE || encoding == ieUtf16BE || encoding == ieUtf16LENoMark ||
                           encoding == ieUtf16BENoMark;
        const bool bigEnd = encoding == ieUtf16BE || encoding == ieUtf16BENoMark;
        QStringEncoder enc(bigEnd ? QStringEncoder::Utf16BE : QStringEncoder::Utf16LE, QStringEncoder::Flag::Stateless);
        // The text is encoded a piece at a time, however short or long its
        // lines; a piece never ends between the two halves of a character.
        constexpr qsizetype Chars = 16384;
        String pending;
        pending.reserve(Chars + 1);
        const auto encode = [&] {
            if (pending.isEmpty()) return;
            if (utf16) out += enc.encode(pending);
            else if (encoding != ieCp1251) out += pending.toUtf8();
            else if (!AppendWindows1251(pending, out) && lost) *lost = true;
            pending.resize(0);  // the room stays for the next piece
            flush(false);
        };
        const auto append = [&](QStringView line) {
            while (!line.isEmpty()) {
                qsizetype n = std::min(Chars - pending.size(), line.size());
                if (n < line.size() && line[n - 1].isHighSurrogate() && line[n].isLowSurrogate()) ++n;
                pending += line.left(n);
                line = line.mid(n);
                if (pending.size() >= Chars) encode();
            }
        };
        if (encoding == ieUtf16LE) out += QByteArrayView("\xFF\xFE", 2);
        if (encoding == ieUtf16BE) out += QByteArrayView("\xFE\xFF", 2);
        if (encoding == ieUtf8Bom) out += "\xEF\xBB\xBF";
        // Each line (or stretch of lines) with the break that follows it: a
        // line of the file keeps its own, a line written takes the file's;
        // the file's last line without a break stays so while it is last.
        QStringView pendingBreak;
        bool first = true, finalBreak = false;
        const auto next = [&](qsizetype at, qsizetype len) {
            if (!first) append(pendingBreak.isEmpty() ? QStringView(lineBreak) : pendingBreak);
            first = false;
            pendingBreak = at >= 0 ? BreakAfter(at + len) : QStringView(lineBreak);
            finalBreak = !pendingBreak.isEmpty();
        };
        if (!raw.isEmpty()) {
            TRawLines rawLines(*this);
            EachLine([&](const TIniLineAt& l) {
                next(l.at, l.line.size());
                if (const std::optional<QByteArrayView> kept = rawLines.Kept(l)) {
                    encode();
                    out += *kept;
                } else {
                    append(l.line);
                }
            });
        } else {
            // Nothing kept byte for byte: a stretch of lines goes as one
            // text, its breaks as they are, rather than a line at a time.
            for (const TIniPiece& p : pieces) {
                next(p.at, p.len);
                append(Text(p));
            }
        }
        if (finalBreak) append(pendingBreak);
        encode();
        flush(true);
    }

    // Whether the file, written as it stands, would be taken for another
    // encoding at its next reading: UTF-16 without its mark whose characters
    // no longer show it (a character with a zero lower half, say), UTF-8
    // whose zero bytes would make it look like UTF-16, or UTF-8 whose lines
    // would weigh otherwise (a character no text holds written where no line
    // of UTF-8 as texts hold it is left). Such a file is written with its
    // byte-order mark, which says what it is. Windows-1251
    // has no mark: a file in it that a character written has no form in,
    // or that would no longer read as Windows-1251, is written in UTF-8
    // with the mark, the whole of it, so that it is never of two encodings.
    bool WouldReadOtherwise() const {
        if (encoding == ieCp1251) {
            bool lost = false;
            TWindows1251ReadBack look;
            Serialize([&](QByteArrayView piece) { look.Add(piece); }, &lost);
            return lost || !look.ReadsBack();
        }
        const bool unmarked16 = encoding == ieUtf16LENoMark || encoding == ieUtf16BENoMark;
        if (!unmarked16 && encoding != ieUtf8) return false;
        if (encoding == ieUtf8 && !Utf8ReadsBack()) return true;
        if (!unmarked16 && !HoldsZero()) return false;
        TUnmarkedUtf16 look;
        Serialize([&](QByteArrayView piece) { look.Add(piece); });
        return look.Result() != (unmarked16 ? encoding : ieUtf8);
    }
    bool HoldsZero() const {
        if (raw.contains('\0')) return true;
        for (const TIniPiece& p : pieces)
            if (Text(p).contains(QChar(0))) return true;
        return false;
    }
    void Mark() {
        if (encoding == ieUtf16LENoMark) encoding = ieUtf16LE;
        else if (encoding == ieUtf16BENoMark) encoding = ieUtf16BE;
        else if (encoding == ieUtf8 || encoding == ieCp1251) encoding = ieUtf8Bom;
    }

    // The break that ended the line of the file's text that stops at `end`;
    // empty at the end of the text.
    QStringView BreakAfter(qsizetype end) const {
        const QStringView all(text);
        return end < all.size() ? all.mid(end, AfterBreak(all, end) - end) : QStringView();
    }

    void Refuse(const String& why) {
        Clear();
        refused = true;
        seen = TIniSeen{TIniSeen::Refused};
        problem = why + QStringLiteral("\nФайл не прочитан и оставлен без изменений: действуют настройки по "
                                       "умолчанию, и в этот файл они не записываются.");
    }

    // The text of the file's bytes. UTF-16 is known by its byte-order mark,
    // or without one by its zero bytes, all on one side. Any other file is
    // read a line at a time as its lines weigh (TIniWeighing): a line that
    // is no UTF-8 (a line of an earlier Windows installation, a comment
    // pasted from one, a damaged byte) reads as Windows-1251, which maps
    // each byte to a character of its own and back, whatever the other
    // lines hold; in a file of such lines a line that happens to be UTF-8
    // by a pair of its bytes ("ПЁ") does too. A file of Windows-1251 lines
    // alone is a Windows-1251 file, written back in it; in a file of UTF-8
    // the Windows-1251 lines are kept byte for byte until they are rewritten,
    // and named to the user.
    // The bytes are let go of once they are text, before the lines are found.
    void Decode(QByteArray& bytes, const String& fileName) {
        QByteArrayView data(bytes);
        const auto parse = [&](const String& decoded) {
            bytes = QByteArray();
            Parse(decoded);
        };
        if (data.startsWith(QByteArrayView("\xFF\xFE\x00\x00", 4)) || data.startsWith(QByteArrayView("\x00\x00\xFE\xFF", 4))) {
            Refuse(QStringLiteral("Файл настроек «%1» записан в кодировке UTF-32, которую программа не читает.")
                       .arg(fileName));
            return;
        }
        if (data.startsWith("\xFF\xFE") || data.startsWith("\xFE\xFF")) {
            encoding = data.startsWith("\xFF\xFE") ? ieUtf16LE : ieUtf16BE;
            QStringDecoder dec(encoding == ieUtf16LE ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE,
                               QStringDecoder::Flag::Stateless);
            const String decoded = dec.decode(data.sliced(2));
            if (dec.hasError() || data.size() % 2 != 0) {
                Refuse(QStringLiteral("Файл настроек «%1» в кодировке UTF-16 повреждён.").arg(fileName));
                return;
            }
            parse(decoded);
            return;
        }
        // (A byte left over after the last whole character: the file is
        // told as the characters before it show it, then refused.)
        TUnmarkedUtf16 look;
        if (!data.startsWith("\xEF\xBB\xBF") && data.contains('\0')) look.Add(data.first(data.size() & ~qsizetype(1)));
        if (const TIniEncoding unmarked = look.Result(); unmarked != ieUtf8) {
            QStringDecoder dec(unmarked == ieUtf16LENoMark ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE,
                               QStringDecoder::Flag::Stateless);
            const String decoded = data.size() % 2 == 0 ? dec.decode(data) : String();
            if (dec.hasError() || data.size() % 2 != 0) {
                Refuse(QStringLiteral("Файл настроек «%1» похож на текст в кодировке UTF-16 без метки порядка байтов, "
                                      "но повреждён.")
                           .arg(fileName));
                return;
            }
            encoding = unmarked;
            parse(decoded);
            return;
        }
        TIniWeighing weighing;
        if (data.startsWith("\xEF\xBB\xBF")) {
            encoding = ieUtf8Bom;
            weighing.Marked = true;
            data = data.sliced(3);
        }
        TLineKinds kinds;
        const auto add = [&](TLineKind k) { weighing.Add(k); };
        kinds.Add(data, add);
        kinds.Finish(add);
        if (!weighing.AnyWindows1251()) {
            parse(IniUtf8Text(data));
            return;
        }
        if (!weighing.Marked && !weighing.AnyUtf8()) {
            encoding = ieCp1251;
            parse(DecodeWindows1251(data));
            return;
        }
        // A line at a time, in the encoding it weighs in; the message names
        // the first few lines read as Windows-1251.
        String decoded;
        decoded.reserve(data.size());
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
        std::vector<int> named;  // as many as the message names, and one more
        int number = 1;
        const qsizetype n = data.size();
        for (qsizetype start = 0;; ++number) {
            qsizetype end = start;
            while (end < n && data[end] != '\r' && data[end] != '\n') ++end;
            const QByteArrayView line = data.sliced(start, end - start);
            if (weighing.Windows1251(KindOfLine(line))) {
                decoded += DecodeWindows1251(line);
                if (named.size() <= LinesNamed) named.push_back(number);
            } else {
                decoded += utf8.decode(line);
            }
            if (end == n) break;
            start = end + (data[end] == '\r' && end + 1 < n && data[end + 1] == '\n' ? 2 : 1);
            decoded += DecodeWindows1251(data.sliced(end, start - end));  // the break, as it is
        }
        const qsizetype mark = data.data() - bytes.constData();
        QByteArray kept = std::move(bytes);
        Parse(decoded);
        raw = std::move(kept.remove(0, mark));  // in place: no second copy of the file
        problem = (named.size() == 1
                       ? QStringLiteral("В файле настроек «%1» строка %2 записана не в UTF-8, как остальной файл, а в "
                                        "кодировке Windows-1251: она прочитана в этой кодировке и оставлена в файле как есть.")
                       : QStringLiteral("В файле настроек «%1» строки %2 записаны не в UTF-8, как остальной файл, а в "
                                        "кодировке Windows-1251: они прочитаны в этой кодировке и оставлены в файле как есть."))
                      .arg(fileName, LineNumbers(named));
    }

    void Load(const String& fileName) {
        Clear();
        encoding = ieUtf8;
        problem.clear();
        refused = false;
        seen = TIniSeen{};
        stamp = TFileStamp::Of(fileName);
        stampValid = true;
        Read(fileName);
        NoteRead(fileName, seen);
    }

    void Read(const String& fileName) {
        const QByteArray path = QFile::encodeName(fileName);
        // What stands at the name is looked at before it is opened: a named
        // pipe would wait for a writer for good, a device is no file.
        struct stat st {};
        const auto unreadable = [&](int err) {
            Refuse(QStringLiteral("Файл настроек «%1» не удаётся прочитать: %2.").arg(fileName, qt_error_string(err)));
        };
        if (::stat(path.constData(), &st) != 0) {
            // No file (a link to none included): an empty one, every value
            // then takes its default, as the profile API answers.
            const int err = errno;
            if (err != ENOENT && err != ENOTDIR) unreadable(err);
            return;
        }
        if (!S_ISREG(st.st_mode)) {
            Refuse(QStringLiteral("Вместо файла настроек «%1» находится %2.").arg(fileName, NotAFileKind(st.st_mode)));
            return;
        }
        if (st.st_size > MaxFileSize) {
            RefuseTooLarge(fileName, st.st_size);
            return;
        }
        // Without waiting, should something else have taken the name since.
        const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) {
            unreadable(errno);
            return;
        }
        struct TClose {
            int fd;
            ~TClose() { ::close(fd); }
        } closeIt{fd};
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            Refuse(QStringLiteral("Вместо файла настроек «%1» находится %2.").arg(fileName, NotAFileKind(st.st_mode)));
            return;
        }
        // What the file holds, and never more than the limit: a file that
        // grows while read, or one that tells no size, is refused all the same.
        QByteArray bytes;
        const auto readInto = [&](char* to, qint64 want) -> qint64 {
            qint64 got = 0;
            while (got < want) {
                const ssize_t n = ::read(fd, to + got, static_cast<std::size_t>(want - got));
                if (n < 0 && errno == EINTR) continue;
                if (n < 0) return -1;
                if (n == 0) break;
                got += n;
            }
            return got;
        };
        // Of the size told, not of the next power of two a growing array takes.
        if (st.st_size > 0) {
            bytes = QByteArray(st.st_size, Qt::Uninitialized);
            const qint64 n = readInto(bytes.data(), st.st_size);
            if (n < 0) {
                unreadable(errno);
                return;
            }
            bytes.truncate(n);
        }
        char piece[4096];
        for (qint64 room = MaxFileSize + 1 - bytes.size(); room > 0; room = MaxFileSize + 1 - bytes.size()) {
            const qint64 n = readInto(piece, std::min<qint64>(sizeof piece, room));
            if (n < 0) {
                unreadable(errno);
                return;
            }
            if (n == 0) break;
            bytes.append(piece, n);
        }
        if (bytes.size() > MaxFileSize) {
            RefuseTooLarge(fileName, bytes.size());
            return;
        }
        TContentHash hash;
        hash.Add(bytes);
        seen = TIniSeen{TIniSeen::Content, hash.Value(), hash.Size()};
        std::shared_ptr<TImage>& last = LastImage();
        if (last && last->seen == seen && last->fileName == fileName) {
            Parse(last->text);
            raw = last->raw;
            encoding = last->encoding;
            problem = last->problem;
            image = last;
            return;
        }
        Decode(bytes, fileName);
        if (refused) return;
        last = std::make_shared<TImage>();
        last->fileName = fileName;
        last->seen = seen;
        last->text = text;
        last->raw = raw;
        last->encoding = encoding;
        last->problem = problem;
        image = last;
    }

    void RefuseTooLarge(const String& fileName, qint64 size) {
        Refuse(QStringLiteral("Файл настроек «%1» слишком велик: %2 (файл настроек программы не бывает больше %3).")
                   .arg(fileName, SizeText(size), SizeText(MaxFileSize)));
    }

    void Refresh(const String& fileName) {
        if (live && (!stampValid || !(TFileStamp::Of(fileName) == stamp))) Load(fileName);
    }
};

// ------------------------------------------------------------ TCustomIniFile

int TCustomIniFile::ReadInteger(const String& section, const String& ident, int def) {
    int v = 0;
    return ParseIniInt(ReadString(section, ident, String()), v) ? v : def;
}

void TCustomIniFile::WriteInteger(const String& section, const String& ident, int value) {
    WriteString(section, ident, IntToStr(value));
}

double TCustomIniFile::ReadFloat(const String& section, const String& ident, double def) {
    const String s = TrimBlanks(ReadString(section, ident, String()));
    if (s.isEmpty()) return def;
    double v = 0;
    if (TryStrToFloat(s, v)) return v;
    // Files written under another regional profile: either separator.
    for (QChar sep : {QChar(u','), QChar(u'.')}) {
        TFormatSettings fs = FormatSettings();
        fs.DecimalSeparator = sep;
        fs.ThousandSeparator = QChar(0x00A0);
        if (TryStrToFloat(s, v, fs)) return v;
    }
    return def;
}

void TCustomIniFile::WriteFloat(const String& section, const String& ident, double value) {
    WriteString(section, ident, FloatToStr(value));
}

bool TCustomIniFile::ReadBool(const String& section, const String& ident, bool def) {
    return ReadInteger(section, ident, def ? 1 : 0) != 0;
}

void TCustomIniFile::WriteBool(const String& section, const String& ident, bool value) {
    WriteString(section, ident, value ? QStringLiteral("1") : QStringLiteral("0"));
}

TDateTime TCustomIniFile::ReadDateTime(const String& section, const String& ident, TDateTime def) {
    const String s = TrimBlanks(ReadString(section, ident, String()));
    TDateTime v = 0;
    return !s.isEmpty() && TryStrToDateTime(s, v) ? v : def;
}

void TCustomIniFile::WriteDateTime(const String& section, const String& ident, TDateTime value) {
    WriteString(section, ident, DateTimeToStr(value));
}

// A section counts as present when it holds a key, as with the profile API.
bool TCustomIniFile::SectionExists(const String& section) {
    TStringList keys;
    ReadSection(section, &keys);
    return keys.Count() > 0;
}

bool TCustomIniFile::ValueExists(const String& section, const String& ident) {
    TStringList keys;
    ReadSection(section, &keys);
    const String f = Fold(TrimBlanks(ident));
    for (int i = 0; i < keys.Count(); ++i)
        if (Fold(keys.Get(i)) == f) return true;
    return false;
}

// --------------------------------------------------------------- TMemIniFile

namespace {

// The names a listing has given, folded: a section holds a few keys, whose
// list is searched; a hash is made only for a long one.
class TIniSeenNames {
public:
    // True for a name not given before, which is then remembered.
    bool First(const String& fold) {
        if (FSet.isEmpty()) {
            if (std::find(FFew.begin(), FFew.end(), fold) != FFew.end()) return false;
            FFew.push_back(fold);
            if (FFew.size() > Few) {
                FSet = QSet<String>(FFew.begin(), FFew.end());
                FFew.clear();
            }
            return true;
        }
        if (FSet.contains(fold)) return false;
        FSet.insert(fold);
        return true;
    }

private:
    static constexpr std::size_t Few = 32;
    std::vector<String> FFew;
    QSet<String> FSet;
};

// Fills a list inside one update bracket; the bracket closes on errors too.
template <typename Fill>
void FillStrings(TStrings* strings, Fill fill) {
    if (!strings) return;
    strings->BeginUpdate();
    try {
        strings->Clear();
        fill();
    } catch (...) {
        strings->EndUpdate();
        throw;
    }
    strings->EndUpdate();
}

}  // namespace

TMemIniFile::TMemIniFile(const String& fileName) : TCustomIniFile(fileName), FImpl(std::make_unique<Impl>()) {
    // What a killed write left beside the file would pile up run after run.
    RemoveStaleTemporaries(fileName);
    LoadValues();
}

TMemIniFile::~TMemIniFile() {
    if (!FModified) return;
    try {
        UpdateFile();
    } catch (...) {
        // A destructor must not throw (it may run while another exception
        // unwinds). Callers who need to know that the changes reached the
        // disk call UpdateFile themselves.
    }
}

void TMemIniFile::LoadValues() {
    FImpl->Load(FFileName);
    FModified = false;
}

String TMemIniFile::ReadString(const String& section, const String& ident, const String& def) {
    FImpl->Refresh(FFileName);
    const String key = OneLine(ident);
    const std::optional<TIniLineAt> l = FImpl->FindKey(Impl::NameOf(section), TrimView(key));
    return l ? StripQuotes(Impl::Value(*l).toString()) : def;
}

void TMemIniFile::WriteString(const String& section, const String& ident, const String& value) {
    FImpl->Refresh(FFileName);
    const String name = Impl::NameOf(section);
    const String k = TrimBlanks(OneLine(ident));
    const String v = TrimBlanks(OneLine(value));
    std::vector<TIniPiece>& pieces = FImpl->pieces;
    std::optional<TIniLineAt> header = FImpl->FindHeader(name);
    if (!header) {
        FImpl->touched = true;
        // A new section goes to the end, after a blank line.
        if (!pieces.empty() && !TrimView(FImpl->LastLine()).isEmpty()) pieces.push_back(FImpl->Own(String()));
        TIniPiece h = FImpl->Own(u'[' + name + u']');
        h.eq = IniOwnHeader;
        pieces.push_back(h);
        FImpl->AddedHeader(name, h.at);
        header = TIniLineAt{pieces.size() - 1, -1, FImpl->Text(h), -1, true};
    }
    if (const std::optional<TIniLineAt> key = FImpl->FindKey(name, k)) {
        if (Impl::Value(*key) == v) return;
        const String was = Impl::Key(*key).toString();
        FImpl->touched = true;
        TIniPiece& line = pieces[FImpl->Isolate(*key)];
        const qsizetype place = key->at >= 0 ? key->at : line.at;
        FImpl->SetPair(line, was, v);
        FImpl->OwnKey(name, was, line.at, FImpl->Keys(name)->last == place);
    } else {
        // After the section's last line that is not blank, before the blank
        // lines that end it.
        const std::optional<TIniLineAt> full = FImpl->LineAt(FImpl->Keys(name)->last);
        FImpl->touched = true;
        const std::size_t at = FImpl->Isolate(full ? *full : *header) + 1;
        const TIniPiece pair = FImpl->Pair(k, v);
        pieces.insert(pieces.begin() + static_cast<std::ptrdiff_t>(at), pair);
        FImpl->OwnKey(name, k, pair.at, true);
    }
    FModified = true;
}

void TMemIniFile::ReadSection(const String& section, TStrings* strings) {
    FImpl->Refresh(FFileName);
    FillStrings(strings, [&] {
        TIniSeenNames seen;
        FImpl->WalkSection(Impl::NameOf(section), [&](const TIniLineAt& l) {
            if (!l.IsKey()) return false;
            const String key = Impl::Key(l).toString();
            if (seen.First(Fold(key))) strings->Add(key);
            return false;
        });
    });
}

void TMemIniFile::ReadSections(TStrings* strings) {
    FImpl->Refresh(FFileName);
    FillStrings(strings, [&] {
        TIniSeenNames seen;
        FImpl->EachLine([&](const TIniLineAt& l) {
            if (!l.header) return;
            const String name = Impl::SectionName(l.line).toString();
            if (seen.First(Fold(name))) strings->Add(name);
        });
    });
}

void TMemIniFile::ReadSectionValues(const String& section, TStrings* strings) {
    FImpl->Refresh(FFileName);
    FillStrings(strings, [&] {
        TIniSeenNames seen;
        FImpl->WalkSection(Impl::NameOf(section), [&](const TIniLineAt& l) {
            if (!l.IsKey()) return false;
            const String key = Impl::Key(l).toString();
            if (seen.First(Fold(key))) strings->Add(key + u'=' + StripQuotes(Impl::Value(l).toString()));
            return false;
        });
    });
}

void TMemIniFile::EraseSection(const String& section) {
    FImpl->Refresh(FFileName);
    const String name = Impl::NameOf(section);
    // Every copy goes, so that a later duplicate does not surface instead.
    bool in = false;
    const std::size_t dropped = FImpl->Drop([&](const TIniLineAt& l) {
        if (l.header) in = SameName(Impl::SectionName(l.line), name);
        return !in;
    });
    if (dropped > 0) FModified = true;
}

void TMemIniFile::DeleteKey(const String& section, const String& ident) {
    FImpl->Refresh(FFileName);
    const String name = Impl::NameOf(section);
    const String key = TrimBlanks(OneLine(ident));
    // Every copy goes, so that a later duplicate does not surface instead:
    // of the first section of the name, the one read.
    enum { Before, In, After } where = Before;
    const std::size_t dropped = FImpl->Drop([&](const TIniLineAt& l) {
        if (l.header) {
            if (where == In) where = After;
            else if (where == Before && SameName(Impl::SectionName(l.line), name)) where = In;
            return true;
        }
        if (where != In) return true;
        const qsizetype eq = l.at >= 0 ? Impl::KeyEq(l.line) : l.eq;
        return eq < 0 || !SameName(TrimView(l.line.left(eq)), key);
    });
    if (dropped > 0) FModified = true;
}

void TMemIniFile::UpdateFile() {
    FImpl->Refresh(FFileName);  // TIniFile: never write back an image older than the file
    // The whole file goes to a temporary file beside it, is synced, and then
    // renamed over the old one: a crash leaves either file, never half of one.
    String error;
    if (FImpl->refused) throw EIniFileException(FImpl->problem);
    // A file the program's start refused stays as it was, as its message said.
    if (const TIniWatched* w = Watched(FFileName); w && w->RefusedAtStart) throw EIniFileException(w->StartProblem);
    // The encoding it is written in stays the file's only once it is
    // written: a write that fails leaves the file, and its encoding, as
    // they were.
    const TIniEncoding encoding = FImpl->encoding;
    if (FImpl->WouldReadOtherwise()) FImpl->Mark();
    auto restore = qScopeGuard([&] { FImpl->encoding = encoding; });
    TContentHash written;
    const TFileContent content = [&](const std::function<void(QByteArrayView)>& put) {
        FImpl->Serialize([&](QByteArrayView piece) {
            written.Add(piece);
            // Never a file the program itself would refuse at its next start.
            if (written.Size() > static_cast<quint64>(MaxFileSize))
                throw EIniFileException(QStringLiteral("Файл настроек «%1» не записан: с этими изменениями он стал бы "
                                                       "больше %2, а такой файл программа не читает.")
                                            .arg(FFileName, SizeText(MaxFileSize)));
            put(piece);
        });
    };
    if (!WriteFileAtomically(FFileName, content, &error))
        throw EIniFileException(QStringLiteral("Невозможно записать файл \"%1\": %2.").arg(FFileName, error));
    restore.dismiss();
    NoteWritten(FFileName, written);
    FModified = false;
    FImpl->stamp = TFileStamp::Of(FFileName);
    FImpl->stampValid = true;
}

void TMemIniFile::Rename(const String& fileName, bool reload) {
    FFileName = fileName;
    // A refusal was the old file's; the content goes to the new one.
    FImpl->refused = false;
    FImpl->problem.clear();
    if (reload) LoadValues();
}

String TMemIniFile::Problem() const { return FImpl->problem; }

bool TMemIniFile::Refused() const { return FImpl->refused; }

void TMemIniFile::Clear() {
    if (FImpl->pieces.empty()) return;
    FImpl->Clear();
    FModified = true;
}

void TMemIniFile::GetStrings(TStrings* list) {
    FImpl->Refresh(FFileName);
    FillStrings(list, [&] {
        FImpl->EachLine([&](const TIniLineAt& l) { list->Add(l.line.toString()); });
    });
}

void TMemIniFile::SetStrings(TStrings* list) {
    FImpl->Parse(list ? list->Text() : String());  // the kept lines go with the text they were in
    FModified = true;
}

// ------------------------------------------------------------- TIniFileWatch

TIniFileWatch::TIniFileWatch(const TMemIniFile& AsRead) : FFileName(QFileInfo(AsRead.FileName()).absoluteFilePath()) {
    TIniWatched& w = WatchedFiles()[FFileName];
    w = TIniWatched{};
    w.Owner = this;
    w.Known = AsRead.FImpl->seen;
    w.RefusedAtStart = AsRead.FImpl->refused;
    w.StartProblem = AsRead.FImpl->problem;
}

TIniFileWatch::~TIniFileWatch() {
    std::map<String, TIniWatched>& files = WatchedFiles();
    const auto it = files.find(FFileName);
    if (it != files.end() && it->second.Owner == this) files.erase(it);
}

bool TIniFileWatch::ChangedElsewhere() const {
    const std::map<String, TIniWatched>& files = WatchedFiles();
    const auto it = files.find(FFileName);
    return it != files.end() && it->second.Owner == this && it->second.Changed;
}

bool TIniFileWatch::RefusedAtStart() const {
    const std::map<String, TIniWatched>& files = WatchedFiles();
    const auto it = files.find(FFileName);
    return it != files.end() && it->second.Owner == this && it->second.RefusedAtStart;
}

// ------------------------------------------------------------------ TIniFile

TIniFile::TIniFile(const String& fileName) : TMemIniFile(fileName) { FImpl->live = true; }

// Every change has been written already (or reported as failed).
TIniFile::~TIniFile() { FModified = false; }

namespace {

// Writes a TIniFile's change at once. When the write fails the change is
// dropped from memory too (the next access reads the file again), so reads
// keep matching what the file holds.
template <typename Change>
void WriteThrough(TMemIniFile* ini, bool& modified, bool& stampValid, Change change) {
    change();
    if (!modified) return;
    try {
        ini->UpdateFile();
    } catch (...) {
        modified = false;
        stampValid = false;
        throw;
    }
}

}  // namespace

void TIniFile::WriteString(const String& section, const String& ident, const String& value) {
    WriteThrough(this, FModified, FImpl->stampValid, [&] { TMemIniFile::WriteString(section, ident, value); });
}

void TIniFile::EraseSection(const String& section) {
    WriteThrough(this, FModified, FImpl->stampValid, [&] { TMemIniFile::EraseSection(section); });
}

void TIniFile::DeleteKey(const String& section, const String& ident) {
    WriteThrough(this, FModified, FImpl->stampValid, [&] { TMemIniFile::DeleteKey(section, ident); });
}
