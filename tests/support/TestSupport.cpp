/*
 * Sets up conditions that tests need around their own code: a temporary folder, a regional
 * profile, a file with fixed ownership, and forked helper processes. Both kinds of child are tied
 * to the test by a pipe, where closing the last write end is what ends the reader's wait. The
 * profile and the living process are undone by their destructors, so the scope of the object sets
 * how long the condition lasts.
 */
#include "tests/support/TestSupport.h"

#include <QDir>

#include <gtest/gtest.h>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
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
            // Groups go first: once setuid has given up root, the process may no longer change
            // them.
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
    // The parent's copy of the write end must go, or the read loop below would never see the end
    // of the data. Reading comes before waitpid, since a child with more output than the pipe
    // holds blocks until someone reads.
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

// Closing the write end makes the child's read return 0, so it leaves its loop and exits.
void TLivingProcess::End() {
    if (FHold >= 0) close(FHold);
    FHold = -1;
    if (FPid > 0) waitpid(FPid, nullptr, 0);
}

void MakeLabSharedFile(const QByteArray& Path, const QByteArray& Second) {
    ASSERT_EQ(::chown(Path.constData(), 65534, 100), 0);
    ASSERT_EQ(::chmod(Path.constData(), 0664), 0);
    if (!Second.isEmpty()) ASSERT_EQ(::link(Path.constData(), Second.constData()), 0);
}

void ExpectLabSharedFile(const QByteArray& Path, unsigned Names) {
    struct stat st {};
    ASSERT_EQ(::stat(Path.constData(), &st), 0);
    EXPECT_EQ(st.st_uid, 65534u);
    EXPECT_EQ(st.st_gid, 100u);
    EXPECT_EQ(st.st_mode & 07777, 0664u);
    EXPECT_EQ(st.st_nlink, Names);
}
