#pragma once
// Shared fixtures of the test programs.

#include "platform/core/SysUtils.h"

#include <QTemporaryDir>

// A throw-away folder; removed with the object.
class TTempFolder {
public:
    TTempFolder();
    String Path() const;  // with a trailing '/'
    String File(const String& name) const { return Path() + name; }
private:
    QTemporaryDir FDir;
};

// Pins the Russian regional profile for the lifetime of the object and
// restores the previous one afterwards.
class TRussianProfile {
public:
    TRussianProfile();
    ~TRussianProfile();
private:
    TFormatSettings FSaved;
};

// Folder for window pictures when COMPARISON_SNAPSHOTS names one, else empty.
String SnapshotFolder();
