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
#include <QSet>
#include <QStringDecoder>
#include <QStringEncoder>
#include <optional>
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
constexpr std::size_t LinesNamed = 10;
String LineNumbers(const std::vector<int>& lines) {
    QStringList n;
    for (std::size_t i = 0; i < lines.size() && i < LinesNamed; ++i) n << QString::number(lines[i]);
    return n.join(QStringLiteral(", ")) + (lines.size() > LinesNamed ? QStringLiteral(" и других") : String());
}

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
    // A UTF-8 file some of whose lines hold bytes that are no UTF-8: its
    // bytes as read (without the byte-order mark), so that those lines are
    // written back as they were while unchanged. Empty for any other file.
    // A line of the text and the same line of the bytes have the same
    // breaks before them, so the one is found from the other by counting.
    QByteArray raw;
    String problem;        // what the reading found wrong, for the user
    bool refused = false;  // the file is not read and never written

    void Clear() {
        pieces.clear();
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
    static bool HeadsSection(QStringView line) { return TrimView(line).startsWith(u'['); }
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
                const QStringView line = run.mid(b, e - b);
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
    // without reading the lines in between.
    std::optional<TIniLineAt> FindHeader(QStringView name) const {
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            const TIniPiece& p = pieces[i];
            if (p.at < 0) {
                if (p.eq == IniOwnHeader && SameName(SectionName(Text(p)), name)) return TIniLineAt{i, -1, Text(p), -1, true};
                continue;
            }
            const QStringView run = Text(p);
            for (qsizetype open = run.indexOf(u'['); open >= 0; open = run.indexOf(u'[', open + 1)) {
                // Only blanks may stand before it on its line.
                qsizetype b = open;
                while (b > 0 && run[b - 1].unicode() <= u' ' && run[b - 1] != u'\r' && run[b - 1] != u'\n') --b;
                if (b > 0 && run[b - 1] != u'\r' && run[b - 1] != u'\n') continue;
                const qsizetype e = LineEnd(run, open);
                const QStringView line = run.mid(b, e - b);
                if (SameName(SectionName(line), name)) return TIniLineAt{i, p.at + b, line, -1, true};
                open = e;  // a '[' further on the line heads nothing
            }
        }
        return std::nullopt;
    }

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
        if (dropped > 0) pieces = std::move(kept);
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

    std::optional<TIniLineAt> FindKey(QStringView section, QStringView key) const {
        std::optional<TIniLineAt> found;
        WalkSection(section, [&](const TIniLineAt& l) {
            if (!l.IsKey() || !SameName(Key(l), key)) return false;
            found = l;
            return true;
        });
        return found;
    }

    void Parse(const String& source) {
        Clear();
        text = source;
        // One stretch: up to the end of the last line, its break left out.
        const QStringView all(text);  // not text[]: that would copy the text it shares with the source
        if (all.isEmpty()) return;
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
        explicit TRawLines(const Impl& ini) : FText(ini.text), FBytes(ini.raw) {}
        // The line's bytes as the file held them, when they are to be written so.
        std::optional<QByteArrayView> Kept(const TIniLineAt& l) {
            if (l.at < 0) return std::nullopt;
            while (FTextAt < l.at) {
                FTextAt = AfterBreak(FText, LineEnd(FText, FTextAt));
                FByteAt = ByteAfterBreak(ByteLineEnd(FByteAt));
            }
            const QByteArrayView line = FBytes.sliced(FByteAt, ByteLineEnd(FByteAt) - FByteAt);
            if (CountUtf8(line.data(), line.size()).Stray == 0) return std::nullopt;
            return line;
        }

    private:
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

    // Whether the lines kept byte for byte hold more stray bytes than the
    // file would hold UTF-8 characters: the file written so would read as
    // Windows-1251 (its last Russian letters rewritten in Latin, say), and
    // is written with the UTF-8 mark instead, which keeps it UTF-8.
    bool KeptBytesOutweighUtf8() const {
        if (raw.isEmpty()) return false;
        qsizetype characters = 0, stray = 0;
        TRawLines rawLines(*this);
        EachLine([&](const TIniLineAt& l) {
            if (const std::optional<QByteArrayView> kept = rawLines.Kept(l)) {
                const TUtf8Count c = CountUtf8(kept->data(), kept->size());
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
        // The text is encoded a piece at a time, however short or long its
        // lines; a piece never ends between the two halves of a character.
        constexpr qsizetype Chars = 16384;
        String pending;
        pending.reserve(Chars + 1);
        const auto encode = [&] {
            if (pending.isEmpty()) return;
            if (utf16) out += enc.encode(pending);
            else out += pending.toUtf8();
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
        if (utf16) out += encoding == ieUtf16LE ? QByteArrayView("\xFF\xFE", 2) : QByteArrayView("\xFE\xFF", 2);
        if (encoding == ieUtf8Bom || (encoding == ieUtf8 && KeptBytesOutweighUtf8())) out += "\xEF\xBB\xBF";
        if (!raw.isEmpty()) {
            TRawLines rawLines(*this);
            EachLine([&](const TIniLineAt& l) {
                if (const std::optional<QByteArrayView> kept = rawLines.Kept(l)) {
                    encode();
                    out += *kept;
                } else {
                    append(l.line);
                }
                append(u"\n");
            });
            encode();
            flush(true);
            return;
        }
        // Nothing kept byte for byte: a stretch of lines goes as one text,
        // each of its breaks written as '\n', rather than a line at a time.
        for (const TIniPiece& p : pieces) {
            QStringView run = Text(p);
            if (p.at >= 0) {
                for (qsizetype cr = run.indexOf(u'\r'); cr >= 0; cr = run.indexOf(u'\r')) {
                    append(run.left(cr));
                    append(u"\n");
                    run = run.mid(cr + (cr + 1 < run.size() && run[cr + 1] == u'\n' ? 2 : 1));
                }
            }
            append(run);
            append(u"\n");
        }
        encode();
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
        std::vector<int> damaged;  // as many as the message names, and one more
        int number = 1;
        auto line = [&](qsizetype at, qsizetype len) {
            const QByteArrayView piece = data.sliced(at, len);
            if (damaged.size() <= LinesNamed && CountUtf8(piece.data(), piece.size()).Stray > 0) damaged.push_back(number);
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
        const qsizetype mark = data.data() - bytes.constData();
        QByteArray kept = std::move(bytes);
        Parse(decoded);
        raw = std::move(kept.remove(0, mark));  // in place: no second copy of the file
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
    const String key = OneLine(ident);
    const std::optional<TIniLineAt> l = FImpl->FindKey(Impl::NameOf(section), TrimView(key));
    return l ? StripQuotes(Impl::Value(*l).toString()) : def;
}

void TMemIniFile::WriteString(const String& section, const String& ident, const String& value) {
    FImpl->Refresh(FFileName);
    const String name = Impl::NameOf(section);
    const String k = TrimBlanks(OneLine(ident));
    const String v = TrimBlanks(OneLine(value));
    // The key's line, or else the section's last line that is not blank.
    std::optional<TIniLineAt> key, full;
    TIniLineAt header;
    const bool exists = FImpl->WalkSection(
        name,
        [&](const TIniLineAt& l) {
            if (l.IsKey() && SameName(Impl::Key(l), k)) {
                key = l;
                return true;
            }
            if (!TrimView(l.line).isEmpty()) full = l;
            return false;
        },
        &header);
    std::vector<TIniPiece>& pieces = FImpl->pieces;
    if (!exists) {
        // A new section goes to the end, after a blank line.
        if (!pieces.empty() && !TrimView(FImpl->LastLine()).isEmpty()) pieces.push_back(FImpl->Own(String()));
        TIniPiece h = FImpl->Own(u'[' + name + u']');
        h.eq = IniOwnHeader;
        pieces.push_back(h);
        header = TIniLineAt{pieces.size() - 1, -1, FImpl->Text(h), -1, true};
    }
    if (key) {
        if (Impl::Value(*key) == v) return;
        const String was = Impl::Key(*key).toString();
        FImpl->SetPair(pieces[FImpl->Isolate(*key)], was, v);
    } else {
        // Before the blank lines that end the section.
        const std::size_t at = FImpl->Isolate(full ? *full : header) + 1;
        const TIniPiece pair = FImpl->Pair(k, v);
        pieces.insert(pieces.begin() + static_cast<std::ptrdiff_t>(at), pair);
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
