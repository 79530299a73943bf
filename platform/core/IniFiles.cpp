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
#include <QHash>
#include <QSet>
#include <QStringDecoder>
#include <QStringEncoder>
#include <optional>
#include <span>
#include <sys/stat.h>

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
// a line) then costs its text and hardly more, and a line's key and value
// are found again by reading it. A changed or added line is a piece of its
// own, with its own text kept beside the file's.
struct TIniPiece {
    int at = 0;   // >= 0: where the stretch starts in the file's text; < 0: -1 - the line's number among the own texts
    int len = 0;  // the stretch's length: its lines and the breaks between them, not the last one's break
    int eq = -1;  // an own line: the place of its '='; -1: no key
};

// A line as a walk over pieces finds it.
struct TIniLineAt {
    std::size_t piece = 0;  // the piece that holds it
    qsizetype at = -1;      // where it starts in the file's text; -1: an own line
    QStringView line;       // without its line break
    qsizetype eq = -1;      // a key line: the place of its '=' in the line; -1: no key
    bool IsKey() const { return eq >= 0; }
};

struct TIniSection {
    String name;
    TIniPiece header;  // "[name]" line as in the file
    std::vector<TIniPiece> lines;
};

QStringView TrimView(QStringView s) {
    qsizetype b = 0, e = s.size();
    while (b < e && s[b].unicode() <= u' ') ++b;
    while (e > b && s[e - 1].unicode() <= u' ') --e;
    return s.mid(b, e - b);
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
enum TIniEncoding { ieUtf8, ieUtf8Bom, ieUtf16LE, ieUtf16BE, ieCp1251 };

// Multi-byte characters and stray bytes of a piece of UTF-8.
struct TUtf8Count {
    qsizetype Characters = 0, Stray = 0;
};

TUtf8Count CountUtf8(const char* data, qsizetype n) {
    TUtf8Count c;
    const auto* p = reinterpret_cast<const unsigned char*>(data);
    for (qsizetype i = 0; i < n;) {
        if (p[i] < 0x80) {
            ++i;
            continue;
        }
        char32_t code;
        const int len = DecodeUtf8(p + i, p + n, code);
        if (len == 0) {
            ++c.Stray;
            ++i;
        } else {
            ++c.Characters;
            i += len;
        }
    }
    return c;
}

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
String LineNumbers(const std::vector<int>& lines) {
    constexpr std::size_t Named = 10;
    QStringList n;
    for (std::size_t i = 0; i < lines.size() && i < Named; ++i) n << QString::number(lines[i]);
    return n.join(QStringLiteral(", ")) + (lines.size() > Named ? QStringLiteral(" и других") : String());
}

}  // namespace

struct TMemIniFile::Impl {
    String text;                     // the file as read; unchanged lines are pieces of it
    std::vector<String> own;         // the texts of changed and added lines
    std::vector<TIniPiece> preamble;  // lines before the first section; keys there are not read
    std::vector<TIniSection> sections;
    // TIniFile: the file is the truth; it is read again whenever it has been
    // replaced or changed since this object last read or wrote it.
    bool live = false;
    TFileStamp stamp;
    bool stampValid = false;
    TIniEncoding encoding = ieUtf8;
    // The lines of a UTF-8 file that hold bytes that are no UTF-8, as they
    // were in the file, by where they start in `text`: written back as they
    // were while unchanged.
    QHash<int, QByteArray> raw;
    String problem;        // what the reading found wrong, for the user
    bool refused = false;  // the file is not read and never written

    void Clear() {
        preamble.clear();
        sections.clear();
        text.clear();
        own.clear();
        raw.clear();
    }

    // An own line's text, or a stretch's lines with the breaks between them.
    QStringView Text(const TIniPiece& l) const {
        return l.at < 0 ? QStringView(own[static_cast<std::size_t>(-1 - l.at)]) : QStringView(text).mid(l.at, l.len);
    }
    static QStringView Key(const TIniLineAt& l) { return TrimView(l.line.left(l.eq)); }
    // As written, quotes not yet stripped.
    static QStringView Value(const TIniLineAt& l) { return TrimView(l.line.mid(l.eq + 1)); }

    // The place of a line's '=' when the line, in a section, is a key line; else -1.
    static qsizetype KeyEq(QStringView line) {
        const QStringView t = TrimView(line);
        // Blanks come before any '=', so the first '=' of the trimmed line is the first of the line.
        const qsizetype eq = t.indexOf(u'=');
        if (eq > 0 && !t.startsWith(u';') && !TrimView(t.left(eq)).isEmpty()) return t.data() + eq - line.data();
        return -1;
    }
    // Where the line after the break at `end` starts.
    static qsizetype AfterBreak(QStringView all, qsizetype end) {
        return end + (all[end] == u'\r' && end + 1 < all.size() && all[end + 1] == u'\n' ? 2 : 1);
    }

    // Calls take(line) for every line of the pieces, in order, until it
    // returns true; true when one did. `keys`: whether the file's lines there
    // are read for keys (not before the first section).
    template <typename Take>
    bool Walk(std::span<const TIniPiece> pieces, bool keys, Take take) const {
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            const TIniPiece& p = pieces[i];
            if (p.at < 0) {
                if (take(TIniLineAt{i, -1, Text(p), p.eq})) return true;
                continue;
            }
            const QStringView run = Text(p);
            for (qsizetype b = 0;;) {
                qsizetype e = b;
                while (e < run.size() && run[e] != u'\r' && run[e] != u'\n') ++e;
                const QStringView line = run.mid(b, e - b);
                if (take(TIniLineAt{i, p.at + b, line, keys ? KeyEq(line) : -1})) return true;
                if (e == run.size()) break;
                b = AfterBreak(run, e);
            }
        }
        return false;
    }

    // Cuts the stretch that holds the line so that the line is a piece of
    // its own, and tells that piece's place.
    std::size_t Isolate(std::vector<TIniPiece>& pieces, const TIniLineAt& l) const {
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

    // The last line of the pieces (there is one).
    QStringView LastLine(const std::vector<TIniPiece>& pieces) const {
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

    TIniSection* Find(const String& name) {
        const String one = OneLine(name);
        const QStringView n = TrimView(one);
        for (TIniSection& s : sections)
            if (SameName(s.name, n)) return &s;
        return nullptr;
    }

    std::optional<TIniLineAt> FindKey(const TIniSection& s, QStringView key) const {
        std::optional<TIniLineAt> found;
        Walk(s.lines, true, [&](const TIniLineAt& l) {
            if (!l.IsKey() || !SameName(Key(l), key)) return false;
            found = l;
            return true;
        });
        return found;
    }

    // Calls take(at, len) for every line of the text, without its line break.
    template <typename Take>
    static void EachTextLine(QStringView all, Take take) {
        const qsizetype n = all.size();
        qsizetype start = 0;
        for (qsizetype i = 0; i < n; ++i) {
            const QChar c = all[i];
            if (c != u'\r' && c != u'\n') continue;
            take(start, i - start);
            if (c == u'\r' && i + 1 < n && all[i + 1] == u'\n') ++i;
            start = i + 1;
        }
        if (start < n) take(start, n - start);
    }

    void Parse(const String& source) {
        Clear();
        text = source;
        const QStringView all(text);
        // The sections are counted first, so that their list takes the room
        // it needs and no more.
        qsizetype count = 0;
        EachTextLine(all, [&](qsizetype at, qsizetype len) {
            if (TrimView(all.mid(at, len)).startsWith(u'[')) ++count;
        });
        sections.reserve(count);
        std::vector<TIniPiece>* cur = &preamble;
        EachTextLine(all, [&](qsizetype at, qsizetype len) {
            const QStringView t = TrimView(all.mid(at, len));
            if (t.startsWith(u'[')) {
                const qsizetype close = t.lastIndexOf(u']');
                const QStringView name = TrimView(close > 0 ? t.mid(1, close - 1) : t.mid(1));
                sections.push_back(TIniSection{name.toString(), TIniPiece{static_cast<int>(at), static_cast<int>(len), -1}, {}});
                cur = &sections.back().lines;
                return;
            }
            if (cur->empty()) cur->push_back(TIniPiece{static_cast<int>(at), static_cast<int>(len), -1});
            else cur->back().len = static_cast<int>(at + len) - cur->back().at;
        });
    }

    template <typename Put>
    void EachLine(Put put) const {
        const auto each = [&](const TIniLineAt& l) {
            put(l);
            return false;
        };
        Walk(preamble, false, each);
        for (const TIniSection& s : sections) {
            Walk(std::span(&s.header, 1), false, each);
            Walk(s.lines, false, each);
        }
    }

    // Whether the lines kept byte for byte hold more stray bytes than the
    // file would hold UTF-8 characters: the file written so would read as
    // Windows-1251 (its last Russian letters rewritten in Latin, say), and
    // is written with the UTF-8 mark instead, which keeps it UTF-8.
    bool KeptBytesOutweighUtf8() const {
        if (raw.isEmpty()) return false;
        qsizetype characters = 0, stray = 0;
        EachLine([&](const TIniLineAt& l) {
            const auto kept = l.at >= 0 ? raw.constFind(static_cast<int>(l.at)) : raw.cend();
            if (kept != raw.cend()) {
                const TUtf8Count c = CountUtf8(kept->constData(), kept->size());
                characters += c.Characters;
                stray += c.Stray;
                return;
            }
            // A lone half of a character is written as '?'.
            const QStringView line = l.line;
            for (qsizetype i = 0; i < line.size(); ++i) {
                if (line[i].unicode() < 0x80) continue;
                if (!line[i].isSurrogate()) ++characters;
                else if (line[i].isHighSurrogate() && i + 1 < line.size() && line[i + 1].isLowSurrogate()) ++characters, ++i;
            }
        });
        return characters < stray;
    }

    // The file's bytes, in the encoding it was read in, handed to `put` a
    // piece at a time: writing a large file holds no second copy of it.
    void Serialize(const std::function<void(QByteArrayView)>& put) const {
        constexpr qsizetype Piece = 65536;
        QByteArray out;  // grows to a piece at most, and only as large a file needs
        const auto flush = [&](bool always) {
            if (out.size() < Piece && !always) return;
            put(out);
            out.resize(0);  // the room stays for the next piece
        };
        const bool utf16 = encoding == ieUtf16LE || encoding == ieUtf16BE;
        QStringEncoder enc(encoding == ieUtf16BE ? QStringEncoder::Utf16BE : QStringEncoder::Utf16LE,
                           QStringEncoder::Flag::Stateless);
        // A long line goes in pieces too; a piece never ends between the two
        // halves of a character.
        const auto append = [&](QStringView line) {
            constexpr qsizetype Chars = 16384;
            while (!line.isEmpty()) {
                qsizetype n = std::min(Chars, line.size());
                if (n < line.size() && line[n - 1].isHighSurrogate() && line[n].isLowSurrogate()) ++n;
                if (utf16) out += enc.encode(line.left(n));
                else out += line.left(n).toUtf8();
                line = line.mid(n);
                flush(false);
            }
        };
        if (utf16) out += encoding == ieUtf16LE ? QByteArrayView("\xFF\xFE", 2) : QByteArrayView("\xFE\xFF", 2);
        if (encoding == ieUtf8Bom || (encoding == ieUtf8 && KeptBytesOutweighUtf8())) out += "\xEF\xBB\xBF";
        EachLine([&](const TIniLineAt& l) {
            const auto kept = l.at >= 0 && !raw.isEmpty() ? raw.constFind(static_cast<int>(l.at)) : raw.cend();
            if (kept != raw.cend()) out += *kept;
            else append(l.line);
            append(u"\n");
        });
        flush(true);
    }

    void Refuse(const String& why) {
        Clear();
        refused = true;
        problem = why + QStringLiteral("\nФайл не прочитан и оставлен без изменений: действуют настройки по "
                                       "умолчанию, и в этот файл они не записываются.");
    }

    // The text of the file's bytes. A UTF-8 text may hold a few bytes that
    // are no UTF-8 (a damaged byte, a line pasted from elsewhere): those
    // lines read with U+FFFD in their place and are kept as they were. Bytes
    // in which stray bytes outnumber the UTF-8 characters are a text of the
    // earlier Windows installations, Windows-1251, where a valid UTF-8
    // sequence is a rare accident.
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
        if (data.startsWith("\xEF\xBB\xBF")) {
            encoding = ieUtf8Bom;
            data = data.sliced(3);
        }
        const TUtf8Count count = CountUtf8(data.data(), data.size());
        if (count.Stray == 0) {
            parse(IniUtf8Text(data));
            return;
        }
        if (encoding != ieUtf8Bom && count.Characters < count.Stray) {
            encoding = ieCp1251;
            parse(DecodeWindows1251(data));
            return;
        }
        String decoded;
        decoded.reserve(data.size());
        QHash<int, QByteArray> kept;
        std::vector<int> damaged;
        int number = 1;
        auto line = [&](qsizetype at, qsizetype len) {
            const QByteArrayView piece = data.sliced(at, len);
            if (CountUtf8(piece.data(), piece.size()).Stray > 0) {
                kept.insert(static_cast<int>(decoded.size()), piece.toByteArray());
                damaged.push_back(number);
            }
            decoded += IniUtf8Text(piece);
        };
        const qsizetype n = data.size();
        qsizetype start = 0;
        for (qsizetype i = 0; i < n; ++i) {
            const char c = data[i];
            if (c != '\r' && c != '\n') continue;
            line(start, i - start);
            decoded += QChar(c);
            if (c == '\r' && i + 1 < n && data[i + 1] == '\n') {
                decoded += QChar(u'\n');
                ++i;
            }
            start = i + 1;
            ++number;
        }
        if (start < n) line(start, n - start);
        parse(decoded);
        raw = std::move(kept);
        problem = QStringLiteral("В файле настроек «%1» %2 %3 байты, которые не являются текстом UTF-8: они прочитаны "
                                 "как «\uFFFD», а %4 в файле как есть.")
                      .arg(fileName,
                           damaged.size() == 1 ? QStringLiteral("в строке") : QStringLiteral("в строках"),
                           LineNumbers(damaged) + QStringLiteral(" есть"),
                           damaged.size() == 1 ? QStringLiteral("строка оставлена") : QStringLiteral("строки оставлены"));
    }

    void Load(const String& fileName) {
        Clear();
        encoding = ieUtf8;
        problem.clear();
        refused = false;
        stamp = TFileStamp::Of(fileName);
        stampValid = true;
        QFile f(fileName);
        // A missing or unreadable file reads as an empty one: every value
        // then takes its default, as the profile API answers.
        if (!f.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) return;
        // What the file holds, and never more than the limit: a file that
        // grows while read, or one that tells no size, is refused all the same.
        const qint64 told = f.size();
        QByteArray bytes;
        if (told <= MaxFileSize) {
            // Of the size told, not of the next power of two a growing array takes.
            if (told > 0) {
                bytes = QByteArray(told, Qt::Uninitialized);
                const qint64 n = f.read(bytes.data(), told);
                bytes.truncate(std::max<qint64>(n, 0));
            }
            char piece[4096];
            for (qint64 room = MaxFileSize + 1 - bytes.size(); room > 0; room = MaxFileSize + 1 - bytes.size()) {
                const qint64 n = f.read(piece, std::min<qint64>(sizeof piece, room));
                if (n <= 0) break;
                bytes.append(piece, n);
            }
        }
        if (told > MaxFileSize || bytes.size() > MaxFileSize) {
            Refuse(QStringLiteral("Файл настроек «%1» слишком велик: %2 (файл настроек программы не бывает больше %3).")
                       .arg(fileName, SizeText(std::max<qint64>(told, bytes.size())), SizeText(MaxFileSize)));
            return;
        }
        Decode(bytes, fileName);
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
    TIniSection* s = FImpl->Find(section);
    if (!s) return def;
    const String key = OneLine(ident);
    const std::optional<TIniLineAt> l = FImpl->FindKey(*s, TrimView(key));
    return l ? StripQuotes(Impl::Value(*l).toString()) : def;
}

void TMemIniFile::WriteString(const String& section, const String& ident, const String& value) {
    FImpl->Refresh(FFileName);
    const String sec = OneLine(section), key = OneLine(ident), val = OneLine(value);
    TIniSection* s = FImpl->Find(sec);
    if (!s) {
        // A new section goes to the end, after a blank line.
        std::vector<TIniPiece>& last = FImpl->sections.empty() ? FImpl->preamble : FImpl->sections.back().lines;
        const bool anything = !FImpl->preamble.empty() || !FImpl->sections.empty();
        if (anything && (last.empty() || !TrimView(FImpl->LastLine(last)).isEmpty())) {
            const TIniPiece blank = FImpl->Own(String());
            last.push_back(blank);
        }
        const String name = TrimBlanks(sec);
        const TIniPiece header = FImpl->Own(u'[' + name + u']');
        FImpl->sections.push_back(TIniSection{name, header, {}});
        s = &FImpl->sections.back();
    }
    const String k = TrimBlanks(key);
    const String v = TrimBlanks(val);
    if (const std::optional<TIniLineAt> l = FImpl->FindKey(*s, k)) {
        if (Impl::Value(*l) == v) return;
        const String name = Impl::Key(*l).toString();
        FImpl->SetPair(s->lines[FImpl->Isolate(s->lines, *l)], name, v);
    } else {
        // Before the blank lines that end the section.
        std::optional<TIniLineAt> full;
        FImpl->Walk(s->lines, false, [&](const TIniLineAt& l) {
            if (!TrimView(l.line).isEmpty()) full = l;
            return false;
        });
        const std::size_t at = full ? FImpl->Isolate(s->lines, *full) + 1 : 0;
        const TIniPiece pair = FImpl->Pair(k, v);
        s->lines.insert(s->lines.begin() + static_cast<std::ptrdiff_t>(at), pair);
    }
    FModified = true;
}

void TMemIniFile::ReadSection(const String& section, TStrings* strings) {
    FImpl->Refresh(FFileName);
    FillStrings(strings, [&] {
        TIniSection* s = FImpl->Find(section);
        if (!s) return;
        TIniSeenNames seen;
        FImpl->Walk(s->lines, true, [&](const TIniLineAt& l) {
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
        for (const TIniSection& s : FImpl->sections) {
            const String fold = Fold(s.name);
            if (!seen.First(fold)) continue;
            strings->Add(s.name);
        }
    });
}

void TMemIniFile::ReadSectionValues(const String& section, TStrings* strings) {
    FImpl->Refresh(FFileName);
    FillStrings(strings, [&] {
        TIniSection* s = FImpl->Find(section);
        if (!s) return;
        TIniSeenNames seen;
        FImpl->Walk(s->lines, true, [&](const TIniLineAt& l) {
            if (!l.IsKey()) return false;
            const String key = Impl::Key(l).toString();
            if (seen.First(Fold(key))) strings->Add(key + u'=' + StripQuotes(Impl::Value(l).toString()));
            return false;
        });
    });
}

void TMemIniFile::EraseSection(const String& section) {
    FImpl->Refresh(FFileName);
    const String name = TrimBlanks(OneLine(section));
    auto& secs = FImpl->sections;
    const auto before = secs.size();
    // Every copy goes, so that a later duplicate does not surface instead.
    secs.erase(std::remove_if(secs.begin(), secs.end(), [&](const TIniSection& s) { return SameName(s.name, name); }),
               secs.end());
    if (secs.size() != before) FModified = true;
}

void TMemIniFile::DeleteKey(const String& section, const String& ident) {
    FImpl->Refresh(FFileName);
    TIniSection* s = FImpl->Find(section);
    if (!s) return;
    const String key = TrimBlanks(OneLine(ident));
    // Every copy goes, so that a later duplicate does not surface instead.
    auto& lines = s->lines;
    while (const std::optional<TIniLineAt> l = FImpl->FindKey(*s, key)) {
        const std::size_t at = FImpl->Isolate(lines, *l);  // before the list is looked at: cutting may move it
        lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(at));
        FModified = true;
    }
}

void TMemIniFile::UpdateFile() {
    FImpl->Refresh(FFileName);  // TIniFile: never write back an image older than the file
    // The whole file goes to a temporary file beside it, is synced, and then
    // renamed over the old one: a crash leaves either file, never half of one.
    String error;
    if (FImpl->refused) throw EIniFileException(FImpl->problem);
    const TFileContent content = [&](const std::function<void(QByteArrayView)>& put) { FImpl->Serialize(put); };
    if (!WriteFileAtomically(FFileName, content, &error))
        throw EIniFileException(QStringLiteral("Невозможно записать файл \"%1\": %2").arg(FFileName, error));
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
    if (FImpl->preamble.empty() && FImpl->sections.empty()) return;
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
