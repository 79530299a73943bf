#pragma once
// What a test changes of the desktop for its own length: the system locale's
// reading direction, the screen's work area. Put back as it was however the
// test ends.

#include "platform/gfx/Gdi.h"
#include "platform/ui/Controls.h"

// Windows may read from the right (a Middle-East system locale).
class TRightToLeftAllowed {
public:
    TRightToLeftAllowed() : FWas(SysLocaleMiddleEast()) { SetSysLocaleMiddleEast(true); }
    ~TRightToLeftAllowed() { SetSysLocaleMiddleEast(FWas); }
    TRightToLeftAllowed(const TRightToLeftAllowed&) = delete;
    TRightToLeftAllowed& operator=(const TRightToLeftAllowed&) = delete;

private:
    bool FWas;
};

// A work area of the given height (less room above and below a control
// than a drop-down needs).
class TWorkAreaHeight {
public:
    explicit TWorkAreaHeight(int Height) : FWas(MetricsProfile()) {
        TMetricsProfile p = FWas;
        p.WorkAreaHeight = Height;
        SetMetricsProfile(p);
    }
    ~TWorkAreaHeight() { SetMetricsProfile(FWas); }
    TWorkAreaHeight(const TWorkAreaHeight&) = delete;
    TWorkAreaHeight& operator=(const TWorkAreaHeight&) = delete;

private:
    TMetricsProfile FWas;
};
