// Every test program runs inside a QApplication on the platform the
// environment names (offscreen under CTest), with the Russian regional
// profile pinned and a throw-away program folder of its own.

#include "platform/core/SysUtils.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // A program folder of this test program's own, inside the one the run
    // names when it names one: test programs run side by side and must not
    // share "Comparison.ini" or "db.sqlite".
    const QString base = qEnvironmentVariable("COMPARISON_HOME");
    QTemporaryDir home(base.isEmpty() ? QDir::tempPath() + QStringLiteral("/comparison-test-XXXXXX")
                                      : base + QStringLiteral("/test-XXXXXX"));
    if (!home.isValid()) return 2;
    qputenv("COMPARISON_HOME", home.path().toLocal8Bit());
    QApplication app(argc, argv);
    SetFormatSettings(TFormatSettings::Russian());
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
