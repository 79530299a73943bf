#include "tests/support/TestSupport.h"

#include <QDir>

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
