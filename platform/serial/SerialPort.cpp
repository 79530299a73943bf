#include "platform/serial/SerialPort.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <grp.h>
#include <linux/serial.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <vector>

namespace {

speed_t SpeedOf(int baud) {
    switch (baud) {
        case 1200:
            return B1200;
        case 2400:
            return B2400;
        case 4800:
            return B4800;
        case 9600:
            return B9600;
        case 19200:
            return B19200;
        case 38400:
            return B38400;
        case 57600:
            return B57600;
        case 115200:
            return B115200;
        case 230400:
            return B230400;
        default:
            return B0;
    }
}

void ApplyParity(termios& t, TSerialParity parity) {
    t.c_cflag &= ~(PARENB | PARODD | CMSPAR);
    switch (parity) {
        case spNone:
            break;
        case spMark:
            t.c_cflag |= PARENB | CMSPAR | PARODD;
            break;
        case spSpace:
            t.c_cflag |= PARENB | CMSPAR;
            break;
    }
}

// A device without modem lines answers these two for the modem ioctls.
bool NoModemLines(int err) {
    return err == ENOTTY || err == EINVAL;
}

// The process a UUCP lock file names: ten ASCII digits (the usual form) or,
// from old programs, the process id as the 4 bytes of an int. 0 for anything
// else.
int LockFilePid(const QByteArray& bytes) {
    bool ok = false;
    const int ascii = bytes.trimmed().toInt(&ok);
    if (ok) return ascii;
    if (bytes.size() == int(sizeof(int))) {
        int binary = 0;
        std::memcpy(&binary, bytes.constData(), sizeof binary);
        return binary;
    }
    return 0;
}

// A process that is there, whether or not this user may signal it.
bool ProcessLives(int pid) {
    return pid > 0 && (kill(pid, 0) == 0 || errno == EPERM);
}

String ProgramOf(int pid) {
    QFile f(QStringLiteral("/proc/%1/comm").arg(pid));
    if (!f.open(QIODevice::ReadOnly)) return String();
    return QString::fromLocal8Bit(f.readAll()).trimmed();
}

String UserName(uid_t uid) {
    const passwd* pw = getpwuid(uid);
    return pw ? QString::fromLocal8Bit(pw->pw_name) : QString::number(uid);
}

String GroupName(gid_t gid) {
    const group* gr = getgrgid(gid);
    return gr ? QString::fromLocal8Bit(gr->gr_name) : QString::number(gid);
}

// Who may open the device, and why this process may not.
void DescribeAccess(const QByteArray& device, TSerialOpenFailure& f) {
    struct stat st {};
    if (stat(device.constData(), &st) != 0) return;
    f.Owner = UserName(st.st_uid);
    f.Group = GroupName(st.st_gid);
    f.Mode = st.st_mode & 07777;
    const uid_t uid = geteuid();
    f.User = UserName(uid);
    f.ProcessInGroup = getegid() == st.st_gid;
    const int n = getgroups(0, nullptr);
    if (n > 0) {
        std::vector<gid_t> groups(static_cast<std::size_t>(n));
        const int got = getgroups(n, groups.data());
        for (int i = 0; i < got; ++i) f.ProcessInGroup = f.ProcessInGroup || groups[std::size_t(i)] == st.st_gid;
    }
    if (const passwd* pw = getpwuid(uid)) {
        int count = 64;
        std::vector<gid_t> groups(static_cast<std::size_t>(count));
        if (getgrouplist(pw->pw_name, pw->pw_gid, groups.data(), &count) < 0 && count > 64) {
            groups.resize(static_cast<std::size_t>(count));
            getgrouplist(pw->pw_name, pw->pw_gid, groups.data(), &count);
        }
        for (int i = 0; i < count && i < int(groups.size()); ++i)
            f.UserInGroup = f.UserInGroup || groups[std::size_t(i)] == st.st_gid;
    }
}

// The lines this process holds exclusive, for the ending by a signal. The
// exclusive mode is the line's: a pseudo-terminal whose other end lives on
// (the instrument simulator) keeps it after the process that set it has
// gone, and no other program of an ordinary user could open the line again.
// A signal that ends the program lets its lines go first and then ends it
// as before; a signal ignored or handled by someone else is left alone.
// Each entry is a descriptor + 1, 0 when free. A child forked meanwhile
// inherits the entries but holds nothing: the lines are its parent's.
std::atomic<int> HeldLines[16];
std::atomic<pid_t> Holder{0};

void LetLinesGoAndEnd(int ending) {
    for (std::atomic<int>& line : HeldLines) {
        if (Holder.load() != getpid()) break;
        const int entry = line.load();
        if (entry > 0) ioctl(entry - 1, TIOCNXCL);
    }
    // The handler has given its place back to the default action already.
    raise(ending);
}

void HoldLine(int fd) {
    static const bool watched = [] {
        for (const int ending : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
            struct sigaction former {};
            if (sigaction(ending, nullptr, &former) != 0 || former.sa_handler != SIG_DFL) continue;
            struct sigaction handler {};
            handler.sa_handler = LetLinesGoAndEnd;
            handler.sa_flags = SA_RESETHAND | SA_NODEFER;
            sigemptyset(&handler.sa_mask);
            sigaction(ending, &handler, nullptr);
        }
        return true;
    }();
    (void)watched;
    Holder.store(getpid());
    for (std::atomic<int>& line : HeldLines) {
        int empty = 0;
        if (line.compare_exchange_strong(empty, fd + 1)) return;
    }
}

void ReleaseLine(int fd) {
    for (std::atomic<int>& line : HeldLines) {
        int held = fd + 1;
        if (line.compare_exchange_strong(held, 0)) return;
    }
}

}  // namespace

QStringList& TSerialPort::LockFolders() {
    static QStringList folders{QStringLiteral("/run/lock"), QStringLiteral("/var/lock")};
    return folders;
}

String TSerialPort::LockFileName(const String& devicePath) {
    String name = devicePath;
    if (name.startsWith(QStringLiteral("/dev/"))) name = name.mid(5);
    while (name.startsWith(u'/')) name.remove(0, 1);
    return QStringLiteral("LCK..") + name.replace(u'/', u'_');
}

int TSerialPort::Refuse(int error) {
    FFailure.Error = error;
    return error;
}

TSerialPort::~TSerialPort() {
    TSerialPort::Close();
}

int TSerialPort::Open(const String& path) {
    Close();
    FFailure = TSerialOpenFailure();
    if (path.isEmpty()) return Refuse(ENOENT);
    const QFileInfo info(path);
    FFailure.Path = info.exists() ? info.canonicalFilePath() : path;
    const QByteArray name = path.toLocal8Bit();
    struct stat st {};
    if (stat(name.constData(), &st) != 0) return Refuse(errno);
    // Another program's UUCP lock file is looked at before the device is
    // touched: even an open that is given up at once would change the line
    // under that program.
    const QString lockName = LockFileName(FFailure.Path);
    for (const QString& folder : LockFolders()) {
        QFile lock(QDir(folder).filePath(lockName));
        if (!lock.open(QIODevice::ReadOnly)) continue;
        const int pid = LockFilePid(lock.read(64));
        // A lock file of a process that has ended holds nothing.
        if (pid == getpid() || !ProcessLives(pid)) continue;
        FFailure.LockFile = lock.fileName();
        FFailure.LockPid = pid;
        FFailure.LockProgram = ProgramOf(pid);
        return Refuse(EBUSY);
    }
    // Non-blocking, so that an absent carrier never stalls the open and reads
    // come back at once; waiting is done with poll.
    int fd = ::open(name.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int err = errno;
        if (err == EACCES || err == EPERM) DescribeAccess(name, FFailure);
        return Refuse(err);
    }
    if (!isatty(fd)) {
        ::close(fd);
        return Refuse(ENOTTY);
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int err = errno;
        ::close(fd);
        return Refuse((err == EWOULDBLOCK) ? EBUSY : err);
    }
    // A line another program keeps for itself alone is held, also where this
    // process's privilege lets the open through: it is let go as it was
    // found, without touching the line's mode, which is that program's.
    int exclusive = 0;
    if (ioctl(fd, TIOCGEXCL, &exclusive) == 0 && exclusive != 0) {
        ::close(fd);
        return Refuse(EBUSY);
    }
    // No further open of the line is allowed (but a privileged one) until
    // it is closed; a line that refuses has the advisory lock still.
    ioctl(fd, TIOCEXCL);
    HoldLine(fd);
    FFd = fd;
    FPath = path;
    FDevice = FFailure.Path;
    int bits = 0;
    FModemLines = ioctl(fd, TIOCMGET, &bits) == 0;
    FParity = spNone;
    FParityKept = true;
    FRTS = FModemLines ? (bits & TIOCM_RTS) != 0 : false;
    FDTR = FModemLines ? (bits & TIOCM_DTR) != 0 : false;
    // Errors counted before the open are none of this port's.
    FCounts = true;
    unsigned before = 0;
    LineErrors(before);
    return 0;
}

void TSerialPort::Close() {
    if (FFd >= 0) {
        // The exclusive mode belongs to the line, not to this descriptor: it
        // would outlive the close while another descriptor keeps the line
        // (the other end's program holding a pseudo-terminal).
        ReleaseLine(FFd);
        ioctl(FFd, TIOCNXCL);
        ::close(FFd);  // the advisory lock goes with the descriptor
        FFd = -1;
    }
    FPath.clear();
    FDevice.clear();
}

int TSerialPort::Configure(int baud, TSerialParity parity) {
    if (FFd < 0) return EBADF;
    const speed_t speed = SpeedOf(baud);
    if (speed == B0) return EINVAL;
    termios t{};
    if (tcgetattr(FFd, &t) != 0) return errno;
    cfmakeraw(&t);
    t.c_iflag &= ~(INPCK | IXON | IXOFF | IXANY | PARMRK);
    t.c_iflag |= IGNBRK;
    t.c_cflag &= ~(CSIZE | CSTOPB | CRTSCTS);
    t.c_cflag |= CS8 | CREAD | CLOCAL;
    // One byte satisfies a read; with O_NONBLOCK an empty queue answers EAGAIN
    // and only a hung-up line answers 0.
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    if (cfsetispeed(&t, speed) != 0 || cfsetospeed(&t, speed) != 0) return errno;
    // First without parity, then with it. A pseudo-terminal accepts the
    // parity bits but drops PARENB, and it refuses (EINVAL) a request whose
    // only change is a bit it drops; starting from a line without any parity
    // bits makes the second request a real change on every device.
    ApplyParity(t, spNone);
    if (tcsetattr(FFd, TCSANOW, &t) != 0) return errno;
    FParityKept = true;
    if (parity != spNone) {
        ApplyParity(t, parity);
        if (tcsetattr(FFd, TCSANOW, &t) != 0) return errno;
        // A device that does not keep the bits has no ninth bit to make:
        // from here on its parity is only remembered.
        termios back{};
        FParityKept = tcgetattr(FFd, &back) == 0 && (back.c_cflag & PARENB) != 0;
    }
    FParity = parity;
    return SetDTR(true);
}

int TSerialPort::SetParity(TSerialParity parity) {
    if (FFd < 0) return EBADF;
    if (!FParityKept) {
        FParity = parity;
        return 0;
    }
    termios t{};
    if (tcgetattr(FFd, &t) != 0) return errno;
    ApplyParity(t, parity);
    // TCSANOW: the caller has drained the transmitter already, and the next
    // byte must go out with the new setting.
    if (tcsetattr(FFd, TCSANOW, &t) != 0) return errno;
    FParity = parity;
    return 0;
}

int TSerialPort::SetLine(int bit, bool on, bool& state) {
    if (FFd < 0) return EBADF;
    if (!FModemLines) {
        state = on;
        return 0;
    }
    if (ioctl(FFd, on ? TIOCMBIS : TIOCMBIC, &bit) != 0) {
        const int err = errno;
        if (NoModemLines(err)) {
            FModemLines = false;
            state = on;
            return 0;
        }
        return err;
    }
    state = on;
    return 0;
}

int TSerialPort::SetRTS(bool on) {
    return SetLine(TIOCM_RTS, on, FRTS);
}
int TSerialPort::SetDTR(bool on) {
    return SetLine(TIOCM_DTR, on, FDTR);
}

int TSerialPort::Drain() {
    if (FFd < 0) return EBADF;
    while (tcdrain(FFd) != 0) {
        if (errno != EINTR) return errno;
    }
    return 0;
}

int TSerialPort::PurgeInput() {
    if (FFd < 0) return EBADF;
    return tcflush(FFd, TCIFLUSH) == 0 ? 0 : errno;
}

int TSerialPort::Write(const Byte* data, int count) {
    if (FFd < 0) return EBADF;
    int done = 0;
    while (done < count) {
        const ssize_t n = ::write(FFd, data + done, static_cast<size_t>(count - done));
        if (n > 0) {
            done += static_cast<int>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN) return errno;
        // Output queue full: wait for room, but not for ever.
        pollfd p{FFd, POLLOUT, 0};
        const int r = poll(&p, 1, 2000);
        if (r < 0 && errno != EINTR) return errno;
        if (r == 0) return ETIMEDOUT;
        if (r > 0 && (p.revents & (POLLERR | POLLHUP | POLLNVAL))) return EIO;
    }
    return 0;
}

int TSerialPort::WaitReadable(int timeoutMs, bool& readable) {
    readable = false;
    if (FFd < 0) return EBADF;
    pollfd p{FFd, POLLIN, 0};
    const int r = poll(&p, 1, timeoutMs < 0 ? 0 : timeoutMs);
    if (r < 0) return errno == EINTR ? 0 : errno;
    readable = r > 0;
    return 0;
}

int TSerialPort::Read(Byte* buffer, int max, int& got) {
    got = 0;
    if (FFd < 0) return EBADF;
    if (max <= 0) return 0;
    for (;;) {
        const ssize_t n = ::read(FFd, buffer, static_cast<size_t>(max));
        if (n > 0) {
            got = static_cast<int>(n);
            return 0;
        }
        if (n == 0) return EIO;  // the other end hung up
        if (errno == EINTR) continue;
        if (errno == EAGAIN) return 0;
        return errno;
    }
}

int TSerialPort::LineErrors(unsigned& errors) {
    errors = 0;
    if (FFd < 0) return EBADF;
    if (!FCounts) return 0;
    serial_icounter_struct c{};
    if (ioctl(FFd, TIOCGICOUNT, &c) != 0) {
        const int err = errno;
        // A driver without counts has no line errors to tell.
        if (err == ENOTTY || err == EINVAL) {
            FCounts = false;
            return 0;
        }
        return err;
    }
    if (c.buf_overrun != FCountBufOverrun) errors |= CE_RXOVER;
    if (c.overrun != FCountOverrun) errors |= CE_OVERRUN;
    if (c.parity != FCountParity) errors |= CE_RXPARITY;
    if (c.frame != FCountFrame) errors |= CE_FRAME;
    if (c.brk != FCountBreak) errors |= CE_BREAK;
    FCountBufOverrun = c.buf_overrun;
    FCountOverrun = c.overrun;
    FCountParity = c.parity;
    FCountFrame = c.frame;
    FCountBreak = c.brk;
    return 0;
}

bool TSerialPort::HungUp() {
    if (FFd < 0) return false;
    pollfd p{FFd, 0, 0};
    return poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
}
