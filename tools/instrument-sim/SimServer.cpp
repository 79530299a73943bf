/*
 * Puts the bench's two devices on pseudo-terminals and carries bytes between them and whoever
 * opens the paths. Open must succeed before serving starts; Serve then runs a single poll loop,
 * either in the caller's thread or in the one Start creates. It passes each byte read to the bench
 * and writes the reply at once, or queues it when it is to be late. Stop ends the loop through a
 * wake pipe and joins the thread.
 */
#include "tools/instrument-sim/SimServer.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>
#include <cerrno>
#include <chrono>
#include <cstring>

namespace {

using SteadyClock = std::chrono::steady_clock;

// A late answer waiting for its time. It holds the line's index, not its descriptor, because the
// line may be closed before Due.
struct TPending {
    SteadyClock::time_point Due;
    int Device;
    std::vector<Byte> Bytes;
};

// Writes everything despite short writes, since the masters are non-blocking. A full buffer is
// waited on in steps of 100 ms, during which the serving loop stands still; other errors give
// false.
bool WriteAll(int fd, const std::vector<Byte>& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN) {
            pollfd p{fd, POLLOUT, 0};
            poll(&p, 1, 100);
            continue;
        }
        return false;
    }
    return true;
}

}  // namespace

TSimServer::TSimServer(TSimBench& bench) : FBench(bench) {}

TSimServer::~TSimServer() {
    // The thread must have ended before the descriptors it polls are closed.
    Stop();
    for (int d = 0; d < 2; ++d) CloseLine(d);
    for (int& fd : FWake) {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
}

void TSimServer::CloseLine(int d) {
    if (FMaster[d] >= 0) ::close(FMaster[d]);
    if (FSlave[d] >= 0) ::close(FSlave[d]);
    // The -1 marks the line as gone: Serve leaves it out of its poll set, and a second call does
    // nothing.
    FMaster[d] = FSlave[d] = -1;
}

bool TSimServer::Open(std::string& error) {
    // Non-blocking, so that Stop can read the pipe until it is empty without hanging.
    if (pipe2(FWake, O_CLOEXEC | O_NONBLOCK) != 0) {
        error = std::string("pipe: ") + std::strerror(errno);
        return false;
    }
    for (int d = 0; d < 2; ++d) {
        const int m = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (m < 0 || grantpt(m) != 0 || unlockpt(m) != 0) {
            error = std::string("pseudo-terminal: ") + std::strerror(errno);
            // Not yet stored in FMaster, so the destructor would not close it. Descriptors already
            // stored are left to the destructor when Open fails.
            if (m >= 0) ::close(m);
            return false;
        }
        FMaster[d] = m;
        char name[128] = {};
        if (ptsname_r(m, name, sizeof name) != 0) {
            error = std::string("ptsname: ") + std::strerror(errno);
            return false;
        }
        FPath[d] = name;
        // The slave side is kept open here too, so the master does not report a hang-up each time
        // a client closes its end.
        FSlave[d] = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
        if (FSlave[d] < 0) {
            error = std::string("open ") + name + ": " + std::strerror(errno);
            return false;
        }
        // Raw from the start: no echo, no line editing, before anyone opens it.
        termios t{};
        if (tcgetattr(FSlave[d], &t) == 0) {
            cfmakeraw(&t);
            tcsetattr(FSlave[d], TCSANOW, &t);
        }
        fcntl(m, F_SETFL, fcntl(m, F_GETFL) | O_NONBLOCK);
    }
    return true;
}

void TSimServer::Serve(int stopFd) {
    std::vector<TPending> pending;
    SteadyClock::time_point lastByte[2] = {SteadyClock::now(), SteadyClock::now()};
    for (;;) {
        pollfd fds[4];
        int count = 0;
        int lineAt[2] = {-1, -1};
        for (int d = 0; d < 2; ++d) {
            if (FMaster[d] < 0) continue;
            lineAt[d] = count;
            fds[count++] = {FMaster[d], POLLIN, 0};
        }
        const int wakeAt = count;
        fds[count++] = {FWake[0], POLLIN, 0};
        int stopAt = -1;
        if (stopFd >= 0) {
            stopAt = count;
            fds[count++] = {stopFd, POLLIN, 0};
        }
        // With nothing pending, poll waits without limit.
        int timeout = -1;
        const SteadyClock::time_point now = SteadyClock::now();
        for (const TPending& p : pending) {
            const int ms = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(p.Due - now).count());
            // The cast drops the fraction, so one is added: 4.7 ms left becomes 5, and the loop
            // does not wake early and spin.
            const int t = ms < 0 ? 0 : ms + 1;
            if (timeout < 0 || t < timeout) timeout = t;
        }
        const int r = poll(fds, static_cast<nfds_t>(count), timeout);
        if (r < 0 && errno != EINTR) return;
        // Answers still pending are dropped when serving ends.
        if (r > 0 && (fds[wakeAt].revents & POLLIN)) return;
        if (stopAt >= 0 && r > 0 && (fds[stopAt].revents & (POLLIN | POLLHUP))) return;

        // Late answers whose time has come.
        const SteadyClock::time_point t = SteadyClock::now();
        for (std::size_t i = 0; i < pending.size();) {
            if (pending[i].Due <= t) {
                // An answer for a line closed in the meantime is discarded.
                if (FMaster[pending[i].Device] >= 0) WriteAll(FMaster[pending[i].Device], pending[i].Bytes);
                pending.erase(pending.begin() + static_cast<long>(i));
            } else {
                ++i;
            }
        }
        // After a timeout or an interrupting signal the revents are of no use, but the due answers
        // above have been sent.
        if (r <= 0) continue;
        for (int d = 0; d < 2; ++d) {
            if (lineAt[d] < 0 || !(fds[lineAt[d]].revents & POLLIN)) continue;
            Byte buf[256];
            const ssize_t n = ::read(FMaster[d], buf, sizeof buf);
            if (n <= 0) continue;
            const SteadyClock::time_point at = SteadyClock::now();
            // Must come before the new bytes are fed, so that they start a fresh frame and are not
            // joined to an old partial one.
            if (at - lastByte[d] > std::chrono::milliseconds(GapMs)) FBench.LineGap(static_cast<TSimDevice>(d));
            lastByte[d] = at;
            // FMaster is tested for each byte because a vanishing device closes the line in the
            // middle of the buffer; the rest is then ignored.
            for (ssize_t i = 0; i < n && FMaster[d] >= 0; ++i) {
                TSimReply reply;
                if (!FBench.Feed(static_cast<TSimDevice>(d), buf[i], reply)) continue;
                if (reply.Vanish) {
                    CloseLine(d);
                } else if (!reply.Bytes.empty()) {
                    // Queued rather than slept through, so the other line is served meanwhile. The
                    // delay counts from the time of the read.
                    if (reply.DelayMs > 0)
                        pending.push_back({at + std::chrono::milliseconds(reply.DelayMs), d, reply.Bytes});
                    else
                        WriteAll(FMaster[d], reply.Bytes);  // one burst
                }
            }
        }
    }
}

void TSimServer::Start() {
    if (FThread.joinable()) return;
    FThread = std::thread([this] { Serve(); });
}

void TSimServer::Stop() {
    // A thread whose Serve has already returned is still joinable and is joined here as well.
    if (!FThread.joinable()) return;
    const char c = 1;
    (void)!::write(FWake[1], &c, 1);
    FThread.join();
    char buf[16];
    // Empties the pipe, or a leftover wake byte would end the next Serve at once.
    while (::read(FWake[0], buf, sizeof buf) > 0) {}
}
