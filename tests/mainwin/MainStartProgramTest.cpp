// The program itself, started as the operator starts it, over a program
// folder whose settings name the simulator's ports: it comes up, links both
// instruments, and closes cleanly writing its settings file.
#include "platform/core/IniFiles.h"
#include "tests/mainwin/ProgramProcess.h"
#include "tests/support/TestSupport.h"
#include "tools/instrument-sim/SimServer.h"

#include <gtest/gtest.h>
#include <QFile>

#include <memory>

namespace {

TEST(MainStartProgram, ComesUpLinksBothInstrumentsAndClosesWritingItsSettings) {
    TSimBench bench;
    TSimServer server(bench);
    std::string error;
    ASSERT_TRUE(server.Open(error)) << error;
    server.Start();
    const String pathI = QString::fromStdString(server.DevicePath(sdCalibrator));
    const String pathU = QString::fromStdString(server.DevicePath(sdMeter));

    TTempFolder home;
    {
        TMemIniFile ini(home.File(QStringLiteral("Comparison.ini")));
        ini.WriteString(QStringLiteral("Ports"), QStringLiteral("COM1"), pathI);
        ini.WriteString(QStringLiteral("Ports"), QStringLiteral("COM2"), pathU);
        ini.WriteString(QStringLiteral("Data"), QStringLiteral("COM_I"), QStringLiteral("1"));
        ini.WriteString(QStringLiteral("Data"), QStringLiteral("COM_U"), QStringLiteral("2"));
        ini.WriteString(QStringLiteral("Data"), QStringLiteral("DELAY_REPEAT"), QStringLiteral("20"));
        ini.WriteString(QStringLiteral("Data"), QStringLiteral("AutosearchUSB"), QStringLiteral("0"));
        ini.WriteString(QStringLiteral("Data"), QStringLiteral("Resistance"), QStringLiteral("5"));
        ini.WriteString(QStringLiteral("Data"), QStringLiteral("R20 Value"), QStringLiteral("100,5"));
        ini.UpdateFile();
    }

    RunProgramUntilLinked(home.Path());
    if (HasFatalFailure()) return;
    server.Stop();

    // Both instruments were spoken to: the meter asked who it is.
    EXPECT_GT(bench.FramesTaken(sdMeter), 0);

    TMemIniFile ini(home.File(QStringLiteral("Comparison.ini")));
    EXPECT_EQ(ini.ReadString(QStringLiteral("Data"), QStringLiteral("COM_I"), String()), QStringLiteral("1"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("Data"), QStringLiteral("COM_U"), String()), QStringLiteral("2"));
    // Floats are written in the regional format of the program's system.
    EXPECT_DOUBLE_EQ(ini.ReadFloat(QStringLiteral("Data"), QStringLiteral("R20 Value"), 0), 100.5);
    // Keys the file did not have are written with what the window held.
    EXPECT_EQ(ini.ReadString(QStringLiteral("Data"), QStringLiteral("NumMeas"), String()), QStringLiteral("8"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("Form"), QStringLiteral("Height"), String()), QStringLiteral("700"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("TableDigits"), QStringLiteral("5"), String()), QStringLiteral("5"));
    // The ports' table is the operator's and stays.
    EXPECT_EQ(ini.ReadString(QStringLiteral("Ports"), QStringLiteral("COM2"), String()), pathU);
    EXPECT_TRUE(QFile::exists(home.File(QStringLiteral("db.sqlite"))));
}

}  // namespace
