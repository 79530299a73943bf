#include "tests/support/TestSupport.h"

#include <QDir>

#include <grp.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

TTempFolder::TTempFolder() {}

String TTempFolder::Path() const { return FDir.path() + u'/'; }

TRussianProfile::TRussianProfile() : FSaved(FormatSettings()) {
    SetFormatSettings(TFormatSettings::Russian());
}

TRussianProfile::~TRussianProfile() { SetFormatSettings(FSaved); }

String SnapshotFolder() {
    const QByteArray dir = qgetenv("COMPARISON_SNAPSHOTS");
    if (dir.isEmpty()) return {};
    QDir().mkpath(QString::fromLocal8Bit(dir));
    return QString::fromLocal8Bit(dir) + u'/';
}

QByteArray InChildWithoutPrivileges(const std::function<QByteArray()>& Work) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return QByteArrayLiteral("pipe failed");
    const pid_t child = fork();
    if (child == 0) {
        close(pipeFds[0]);
        QByteArray out;
        bool dropped = geteuid() != 0;
        if (!dropped) {
            const passwd* nobody = getpwnam("nobody");
            const uid_t uid = nobody ? nobody->pw_uid : 65534;
            const gid_t gid = nobody ? nobody->pw_gid : 65534;
            dropped = setgroups(0, nullptr) == 0 && setgid(gid) == 0 && setuid(uid) == 0;
        }
        out = dropped ? Work() : QByteArrayLiteral("setuid failed");
        for (qsizetype done = 0; done < out.size();) {
            const ssize_t n = write(pipeFds[1], out.constData() + done, std::size_t(out.size() - done));
            if (n <= 0) break;
            done += n;
        }
        _exit(0);
    }
    close(pipeFds[1]);
    QByteArray got;
    char buf[512];
    for (ssize_t n; (n = read(pipeFds[0], buf, sizeof buf)) > 0;) got.append(buf, n);
    close(pipeFds[0]);
    int status = 0;
    if (child > 0) waitpid(child, &status, 0);
    return got;
}

TLivingProcess::TLivingProcess() {
    int hold[2];
    if (pipe(hold) != 0) return;
    FPid = fork();
    if (FPid == 0) {
        // Waits until the test closes its end of the pipe.
        close(hold[1]);
        char c;
        while (read(hold[0], &c, 1) < 0 && errno == EINTR) {
        }
        _exit(0);
    }
    close(hold[0]);
    FHold = hold[1];
}

void TLivingProcess::End() {
    if (FHold >= 0) close(FHold);
    FHold = -1;
    if (FPid > 0) waitpid(FPid, nullptr, 0);
}
