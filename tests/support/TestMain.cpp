// Every test program runs inside a QApplication on the platform the
// environment names (offscreen under CTest), with the Russian regional
// profile pinned and a throw-away program folder unless one is given.

#include "platform/core/SysUtils.h"

#include <QApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    if (qEnvironmentVariableIsEmpty("COMPARISON_HOME")) qputenv("COMPARISON_HOME", home.path().toLocal8Bit());
    QApplication app(argc, argv);
    SetFormatSettings(TFormatSettings::Russian());
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
