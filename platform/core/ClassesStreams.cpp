// Streams and the decoding of text files.

#include "platform/core/Classes.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QDir>
#include <array>
#include <atomic>
#include <csignal>
#include <ctime>
#include <limits>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

// ------------------------------------------------------------- DecodeText

namespace {

// Windows-1251, bytes 0x80..0xFF. 0x98 is unassigned there; it maps to
// U+0098 as Windows' own conversion does.
constexpr char16_t kCp1251High[128] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417, 0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F,
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427, 0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437, 0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F,
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447, 0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,
};

}  // namespace

String DecodeText(const QByteArray& bytes) {
    QByteArrayView data(bytes);
    if (data.startsWith("\xEF\xBB\xBF")) data = data.sliced(3);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    String text = utf8.decode(data);
    if (!utf8.hasError()) return text;
    return DecodeWindows1251(data);
}

String DecodeWindows1251(QByteArrayView bytes) {
    String text(bytes.size(), Qt::Uninitialized);
    QChar* out = text.data();
    for (char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        *out++ = QChar(b < 0x80 ? char16_t(b) : kCp1251High[b - 0x80]);
    }
    return text;
}

bool AppendWindows1251(QStringView text, QByteArray& out) {
    // The byte of each character from U+0080 to the last one the code page
    // holds (U+2122); 0: none.
    static const std::array<unsigned char, 0x2123> bytes = [] {
        std::array<unsigned char, 0x2123> b{};
        for (int i = 0; i < 128; ++i) b[kCp1251High[i]] = static_cast<unsigned char>(0x80 + i);
        return b;
    }();
    const qsizetype at = out.size();
    out.resize(at + text.size());
    char* to = out.data() + at;
    bool all = true;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        unsigned char b = u < 0x80 ? static_cast<unsigned char>(u) : u < bytes.size() ? bytes[u] : 0;
        if (b == 0 && u != 0) {
            b = '?';
            all = false;
        }
        *to++ = static_cast<char>(b);
    }
    return all;
}

// ------------------------------------------------------ WriteFileAtomically

namespace {
std::atomic<std::uint64_t> writesDone{0};
// Taken when the library starts: a temporary of this process is never older.
const std::time_t processStarted = std::time(nullptr);

// The file a name finally stands for: a symbolic link followed to its
// target, and that target's target, to the end of the chain (each
// relative target taken from its own link's folder). The name itself when
// it is no link, or when nothing is there; false when the chain runs in a
// circle or beyond what the system itself would follow.
bool FinalTarget(const QByteArray& name, QByteArray& target) {
    target = name;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (::lstat(target.constData(), &st) != 0 || !S_ISLNK(st.st_mode)) return true;
        QByteArray link(4096, Qt::Uninitialized);
        const ssize_t n = ::readlink(target.constData(), link.data(), static_cast<std::size_t>(link.size()));
        if (n <= 0 || n >= link.size()) return false;
        link.truncate(n);
        if (!link.startsWith('/')) {
            const qsizetype slash = target.lastIndexOf('/');
            if (slash >= 0) link.prepend(target.left(slash + 1));
        }
        target = link;
    }
    return false;
}
}  // namespace

namespace {

// A test stops a write at each of these to see what a kill there leaves.
std::function<void(int)>& StepHook() {
    static std::function<void(int)> hook;
    return hook;
}
int stepsTaken = 0;
void Step() {
    if (const auto& hook = StepHook()) hook(++stepsTaken);
}

// Why a write failed, in the user's words: the common reasons plainly, any
// other as the system gives it. `Folder`: the failure was the folder's (a
// new file there, a rename).
String WriteFailure(int Err, const QByteArray& Path, bool Folder) {
    switch (Err) {
    case EACCES:
    case EPERM:
        return Folder ? QStringLiteral("нет права на запись в папку «%1»")
                            .arg(QFileInfo(QFile::decodeName(Path)).absolutePath())
                      : QStringLiteral("нет права на запись в этот файл");
    case EROFS: return QStringLiteral("диск доступен только для чтения");
    case ENOSPC:
    case EDQUOT: return QStringLiteral("на диске нет места");
    case EFBIG: return QStringLiteral("система не позволяет файлу стать таким большим");
    default: return qt_error_string(Err);
    }
}

bool WriteAll(int Fd, const char* Data, qsizetype Size, int& Err) {
    while (Size > 0) {
        const ssize_t n = ::write(Fd, Data, static_cast<std::size_t>(Size));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            Err = n < 0 ? errno : EIO;
            return false;
        }
        Data += n;
        Size -= n;
    }
    return true;
}

// The content of one open file put into another from its start, the rest of
// which is cut off, and synced: a file's bytes replaced where it stands.
bool CopyInPlace(int From, int To, int& Err) {
    if (::lseek(From, 0, SEEK_SET) < 0 || ::lseek(To, 0, SEEK_SET) < 0) {
        Err = errno;
        return false;
    }
    char piece[65536];
    off_t size = 0;
    for (;;) {
        const ssize_t n = ::read(From, piece, sizeof piece);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            Err = errno;
            return false;
        }
        if (n == 0) break;
        if (!WriteAll(To, piece, n, Err)) return false;
        size += n;
        Step();
    }
    if (::ftruncate(To, size) != 0 || ::fsync(To) != 0) {
        Err = errno;
        return false;
    }
    return true;
}

void SyncFolder(const QByteArray& Path) {
    const qsizetype slash = Path.lastIndexOf('/');
    const QByteArray folder = slash > 0 ? Path.left(slash) : slash == 0 ? QByteArray("/") : QByteArray(".");
    const int dir = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return;
    (void)::fsync(dir);
    ::close(dir);
}

// A new file beside Path named Path + Kind + "<pid>_<n>", which lets
// RemoveStaleTemporaries find it; -1 with the reason in Err. Mode 0600 for
// a copy of a file that exists (nobody else reads its content through the
// copy), else the mode a new file gets.
int CreateBeside(const QByteArray& Path, const char* Kind, mode_t Mode, QByteArray& Name, int& Err) {
    static std::atomic<unsigned> counter{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
        Name = Path + Kind + QByteArray::number(::getpid()) + '_' + QByteArray::number(counter++);
        const int fd = ::open(Name.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, Mode);
        if (fd >= 0) return fd;
        if (errno != EEXIST) break;
    }
    Err = errno;
    return -1;
}

// The old content a write in place puts aside goes back at the next reading
// of the file by whoever reads it: the file's own user after a write by
// root, say. The copy is that user's, with the file's own mode, so that it
// can, and no one reads it who could not read the file. Where the owner
// cannot be given (a writer other than root), the file's group can be when
// the writer belongs to it; a copy of neither keeps it to its writer.
void GiveAsideCopyTheFilesAccess(int Copy, const struct stat& File) {
    mode_t mode = File.st_mode & 0777;
    if (::fchown(Copy, File.st_uid, File.st_gid) != 0 && ::fchown(Copy, static_cast<uid_t>(-1), File.st_gid) != 0)
        mode &= 0700;
    (void)::fchmod(Copy, mode | 0600);
}

// The bytes of a file that an interrupted write put aside put back where
// they were, the file's own inode kept; the copy goes once they are in.
bool PutBack(const QByteArray& Saved, const QByteArray& Path) {
    const int from = ::open(Saved.constData(), O_RDONLY | O_CLOEXEC);
    if (from < 0) return false;
    const int to = ::open(Path.constData(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    int err = 0;
    const bool done = to >= 0 && CopyInPlace(from, to, err);
    if (to >= 0) ::close(to);
    ::close(from);
    if (done) {
        ::unlink(Saved.constData());
        SyncFolder(Path);
    }
    return done;
}

}  // namespace

void SetFileWriteStepHook(std::function<void(int Step)> Hook) {
    StepHook() = std::move(Hook);
    stepsTaken = 0;
}

// Written with the system calls themselves rather than QSaveFile: QSaveFile
// can report success after a short write (a full disk, a file size limit)
// and then put the truncated file in place of the good one.
bool WriteFileAtomically(const String& fileName, const QByteArray& bytes, String* error) {
    return WriteFileAtomically(fileName, [&](const std::function<void(QByteArrayView)>& put) { put(bytes); }, error);
}

bool WriteFileAtomically(const String& fileName, const TFileContent& produce, String* error) {
    // Through symbolic links, however many: the links stay, the file at
    // the end of the chain gets the content.
    QByteArray path;
    const auto fail = [&](int err, bool folder) {
        if (error) *error = WriteFailure(err, path, folder);
        return false;
    };
    if (!FinalTarget(QFile::encodeName(fileName), path)) {
        if (error) *error = qt_error_string(ELOOP);
        return false;
    }
    struct stat old {};
    const bool existed = ::stat(path.constData(), &old) == 0;
    // A folder, a named pipe, a device: not a file whose content this
    // replaces (the rename would put a plain file in its place).
    if (existed && !S_ISREG(old.st_mode)) {
        if (error) *error = QStringLiteral("это не обычный файл");
        return false;
    }
    // The rename would put a new file in place of one the user made
    // read-only; the folder's permission is all the rename asks for.
    if (existed && (old.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return fail(EACCES, false);
    if (existed && ::access(path.constData(), W_OK) != 0) return fail(errno, false);

    int err = 0;
    QByteArray tmp;
    int fd = CreateBeside(path, ".tmp", existed ? 0600 : 0666, tmp, err);
    if (fd < 0) return fail(err, true);
    auto abandon = [&](int e, bool folder) {
        if (fd >= 0) ::close(fd);
        ::unlink(tmp.constData());
        return fail(e, folder);
    };
    // The new file takes the old one's place only when it can be the old
    // one in all but its content: the same owner, group and mode, no
    // second name (a hard link would keep the old content) and no extended
    // attributes (access lists). Else the content is written where the old
    // file stands, the old content kept aside until the new one is whole.
    bool inPlace = false;
    if (existed) {
        struct stat mine {};
        inPlace = old.st_nlink > 1 || ::listxattr(path.constData(), nullptr, 0) > 0 || ::fstat(fd, &mine) != 0 ||
                  ((mine.st_uid != old.st_uid || mine.st_gid != old.st_gid) && ::fchown(fd, old.st_uid, old.st_gid) != 0) ||
                  ::fchmod(fd, old.st_mode & 07777) != 0;
    }
    Step();
    int writeError = 0;
    const auto put = [&](QByteArrayView piece) {
        if (writeError == 0) WriteAll(fd, piece.data(), piece.size(), writeError);
        Step();
    };
    try {
        produce(put);
    } catch (...) {
        abandon(EIO, false);  // no half-made file stays behind
        throw;
    }
    if (writeError != 0) return abandon(writeError, false);
    if (::fsync(fd) != 0) return abandon(errno, false);
    Step();
    if (!inPlace) {
        const int closed = ::close(fd);
        fd = -1;
        if (closed != 0) return abandon(errno, false);
        if (::rename(tmp.constData(), path.constData()) != 0) return abandon(errno, true);
        Step();
        // The rename itself reaches the disk with the folder's own sync.
        SyncFolder(path);
        ++writesDone;
        return true;
    }

    // In place: the old content aside first, synced, and only then named
    // as the old content (a copy cut short is a temporary file like any
    // other), so that a kill from here on leaves it whole for the next
    // reading of the file to put back (RemoveStaleTemporaries).
    QByteArray saved;
    const int keep = CreateBeside(path, ".tmp", 0600, saved, err);
    if (keep < 0) return abandon(err, true);
    GiveAsideCopyTheFilesAccess(keep, old);
    const int target = ::open(path.constData(), O_RDWR | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    const auto drop = [&](int e, bool folder) {
        if (target >= 0) ::close(target);
        ::close(keep);
        ::unlink(saved.constData());
        return abandon(e, folder);
    };
    if (target < 0) return drop(errno, false);
    if (!CopyInPlace(target, keep, err)) return drop(err, false);
    const QByteArray whole = path + ".old" + saved.mid(path.size() + 4);
    if (::rename(saved.constData(), whole.constData()) != 0) return drop(errno, true);
    saved = whole;
    SyncFolder(path);
    Step();
    if (!CopyInPlace(fd, target, err)) {
        // Put back at once; should that fail too, the next reading does it.
        int ignored = 0;
        if (CopyInPlace(keep, target, ignored)) {
            ::close(keep);
            ::unlink(saved.constData());
        } else {
            ::close(keep);
        }
        ::close(target);
        return abandon(err, false);
    }
    ::close(target);
    ::close(keep);
    ::unlink(saved.constData());
    Step();
    ::close(fd);
    fd = -1;
    ::unlink(tmp.constData());
    SyncFolder(path);
    ++writesDone;
    return true;
}

std::uint64_t AtomicWritesDone() { return writesDone.load(); }

namespace {

// The number a run of digits (and nothing else) writes; false when it is
// no such run or does not fit.
bool TemporaryNumber(const char* from, const char* to, unsigned long long& out) {
    if (from == to) return false;
    out = 0;
    for (const char* c = from; c != to; ++c) {
        if (*c < '0' || *c > '9') return false;
        const unsigned digit = static_cast<unsigned>(*c - '0');
        if (out > (std::numeric_limits<unsigned long long>::max() - digit) / 10) return false;
        out = out * 10 + digit;
    }
    return true;
}

}  // namespace

// Every settings file is opened this way, each time it is read: the folder
// is listed straight from the system into a buffer on the stack, at a
// fraction of the cost of a listing through Qt or the C library's own.
void RemoveStaleTemporaries(const String& fileName) {
    // Beside the file the writes replace, at the end of a chain of links.
    QByteArray target;
    if (!FinalTarget(QFile::encodeName(fileName), target)) return;
    const QFileInfo info(QFile::decodeName(target));
    const QByteArray folder = QFile::encodeName(info.absolutePath());
    const QByteArray base = QFile::encodeName(info.fileName());
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    std::vector<QByteArray> stale, saved;
    alignas(8) char entries[4096];
    for (;;) {
        const ssize_t got = ::getdents64(fd, entries, sizeof entries);
        if (got <= 0) break;
        for (ssize_t at = 0; at < got;) {
            const auto* entry = reinterpret_cast<const dirent64*>(entries + at);
            at += entry->d_reclen;
            const char* name = entry->d_name;
            // "<file>.tmp" (a new content not yet in place) or "<file>.old"
            // (the old content of a write in place), then "<pid>_<n>" and
            // nothing else: any other file is not ours.
            if (std::strncmp(name, base.constData(), static_cast<std::size_t>(base.size())) != 0) continue;
            const char* kind = name + base.size();
            const bool old = std::strncmp(kind, ".old", 4) == 0;
            if (!old && std::strncmp(kind, ".tmp", 4) != 0) continue;
            const char* rest = kind + 4;
            const char* end = rest + std::strlen(rest);
            const char* underscore = std::strchr(rest, '_');
            unsigned long long pid = 0, n = 0;
            if (!underscore || !TemporaryNumber(rest, underscore, pid) || !TemporaryNumber(underscore + 1, end, n)) continue;
            if (pid == 0 || pid > static_cast<unsigned long long>(std::numeric_limits<pid_t>::max())) continue;
            const QByteArray path = folder + '/' + name;
            struct stat st {};
            if (::lstat(path.constData(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
            if (static_cast<pid_t>(pid) == ::getpid()) {
                // Ours only when written before this process started: a pid
                // comes back after a restart, a container gives the same one.
                if (st.st_mtime >= processStarted) continue;
            } else if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) {
                continue;  // a live writer (or one we may not ask about)
            }
            (old ? saved : stale).push_back(path);
        }
    }
    ::close(fd);
    for (const QByteArray& path : stale) ::unlink(path.constData());
    // A write in place that was killed may have left the file half written:
    // the old content goes back, and the file is whole again (a copy that
    // cannot go back yet stays for a later reading; one whose file is gone
    // has nowhere to go).
    struct stat st {};
    for (const QByteArray& path : saved) {
        if (::stat(target.constData(), &st) != 0 || !S_ISREG(st.st_mode)) ::unlink(path.constData());
        else PutBack(path, target);
    }
}

// ------------------------------------------------------------------ TStream

std::int64_t TStream::Size() {
    const std::int64_t pos = Seek(0, soCurrent);
    const std::int64_t size = Seek(0, soEnd);
    Seek(pos, soBeginning);
    return size;
}

void TStream::SetSize(std::int64_t) {}

void TStream::ReadBuffer(void* buffer, std::int64_t count) {
    if (count != 0 && Read(buffer, count) != count) throw EReadError(QStringLiteral("Stream read error"));
}

void TStream::WriteBuffer(const void* buffer, std::int64_t count) {
    if (count != 0 && Write(buffer, count) != count) throw EWriteError(QStringLiteral("Stream write error"));
}

std::int64_t TStream::CopyFrom(TStream* source, std::int64_t count) {
    if (count <= 0) {
        source->SetPosition(0);
        count = source->Size();
    }
    const std::int64_t result = count;
    constexpr std::int64_t kChunk = 64 * 1024;
    std::vector<std::uint8_t> buffer(static_cast<std::size_t>(std::min(count, kChunk)));
    while (count > 0) {
        const std::int64_t n = std::min(count, kChunk);
        source->ReadBuffer(buffer.data(), n);
        WriteBuffer(buffer.data(), n);
        count -= n;
    }
    return result;
}

// ------------------------------------------------------------ TMemoryStream

std::int64_t TMemoryStream::Read(void* buffer, std::int64_t count) {
    if (FPosition < 0 || count <= 0) return 0;
    const std::int64_t available = Size() - FPosition;
    if (available <= 0) return 0;
    const std::int64_t n = std::min(count, available);
    std::memcpy(buffer, FData.data() + FPosition, static_cast<std::size_t>(n));
    FPosition += n;
    return n;
}

std::int64_t TMemoryStream::Write(const void* buffer, std::int64_t count) {
    if (FPosition < 0 || count <= 0) return 0;
    const std::int64_t end = FPosition + count;
    if (end > Size()) FData.resize(static_cast<std::size_t>(end));
    std::memcpy(FData.data() + FPosition, buffer, static_cast<std::size_t>(count));
    FPosition = end;
    return count;
}

std::int64_t TMemoryStream::Seek(std::int64_t offset, TSeekOrigin origin) {
    switch (origin) {
    case soBeginning: FPosition = offset; break;
    case soCurrent: FPosition += offset; break;
    case soEnd: FPosition = Size() + offset; break;
    }
    return FPosition;
}

void TMemoryStream::SetSize(std::int64_t size) {
    if (size < 0) size = 0;
    FData.resize(static_cast<std::size_t>(size));
    if (FPosition > size) FPosition = size;
}

void TMemoryStream::Clear() {
    FData.clear();
    FData.shrink_to_fit();
    FPosition = 0;
}

void TMemoryStream::LoadFromStream(TStream* s) {
    s->SetPosition(0);
    const std::int64_t count = s->Size();
    SetSize(count);
    if (count != 0) s->ReadBuffer(FData.data(), count);
}

void TMemoryStream::SaveToStream(TStream* s) {
    if (!FData.empty()) s->WriteBuffer(FData.data(), Size());
}

void TMemoryStream::LoadFromFile(const String& fileName) {
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, f.errorString()));
    const QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError)
        throw EReadError(QStringLiteral("Stream read error"));
    FData.assign(bytes.begin(), bytes.end());
    FPosition = 0;
}

void TMemoryStream::SaveToFile(const String& fileName) {
    String error;
    if (!WriteFileAtomically(fileName, ToByteArray(), &error))
        throw EFCreateError(QStringLiteral("Cannot create file \"%1\". %2").arg(fileName, error));
}

QByteArray TMemoryStream::ToByteArray() const {
    return QByteArray(reinterpret_cast<const char*>(FData.data()), static_cast<qsizetype>(FData.size()));
}
