#pragma once
// The desktop's own screen for a test: the pinned screen of the test
// programs is let go while the object lives.

#include "platform/gfx/Gdi.h"
#include "platform/ui/Forms.h"

#include <QGuiApplication>
#include <QScreen>

// The two monitors the test program's CTest entry gives Qt's offscreen
// platform.
inline const TRect FirstMonitor(0, 0, 1920, 1080);
inline const TRect SecondMonitor(1920, 0, 3200, 1024);

class TDesktopScreen {
public:
    static constexpr const char* Needed =
        "the desktop of two monitors this test program's CTest entry gives (1920 x 1080 and 1280 x 1024 right of "
        "it); under a real X server, a screen of 1920 x 1080 at least";
    TDesktopScreen() : FSaved(MetricsProfile()) {
        TMetricsProfile p = FSaved;
        p.PinnedScreen = false;
        SetMetricsProfile(p);
    }
    ~TDesktopScreen() { SetMetricsProfile(FSaved); }
    TDesktopScreen(const TDesktopScreen&) = delete;
    TDesktopScreen& operator=(const TDesktopScreen&) = delete;
    // The desktop the test runs on, as the window system tells it.
    static bool FirstIsLarge() { return Monitor(0) == FirstMonitor; }
    static bool HasSecond() { return QGuiApplication::screens().size() == 2 && Monitor(1) == SecondMonitor; }

private:
    static TRect Monitor(int Index) {
        const QList<QScreen*> all = QGuiApplication::screens();
        if (Index >= all.size()) return TRect();
        const QRect g = (Index == 0 ? QGuiApplication::primaryScreen() : all[Index])->geometry();
        return TRect(g.left(), g.top(), g.left() + g.width(), g.top() + g.height());
    }
    TMetricsProfile FSaved;
};
