// Every test program runs inside a QApplication on the platform the
// environment names (offscreen under CTest), with the Russian regional
// profile and a screen of 1024 x 768 pinned, and a throw-away program folder
// for each case.

#include "platform/core/SysUtils.h"
#include "platform/gfx/Gdi.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

namespace {

// A program's cases run one after the other in one process: each gets a
// program folder of its own, so that no case finds the "Comparison.ini" or
// "db.sqlite" an earlier one left, as when every case ran as a process of
// its own.
class TCaseFolders : public ::testing::EmptyTestEventListener {
public:
    explicit TCaseFolders(QString base) : FBase(std::move(base)) {}
    bool Open() {
        FFolder = std::make_unique<QTemporaryDir>(FBase + QStringLiteral("/case-XXXXXX"));
        if (!FFolder->isValid()) return false;
        qputenv("COMPARISON_HOME", FFolder->path().toLocal8Bit());
        return true;
    }
    void OnTestStart(const ::testing::TestInfo&) override {
        if (!Open()) ADD_FAILURE() << "no program folder could be made in " << FBase.toStdString();
    }

private:
    QString FBase;
    std::unique_ptr<QTemporaryDir> FFolder;
};

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // The folders of this test program, inside the one the run names when it
    // names one: test programs run side by side and must not share them.
    const QString base = qEnvironmentVariable("COMPARISON_HOME");
    QTemporaryDir home(base.isEmpty() ? QDir::tempPath() + QStringLiteral("/comparison-test-XXXXXX")
                                      : base + QStringLiteral("/test-XXXXXX"));
    if (!home.isValid()) return 2;
    auto* folders = new TCaseFolders(home.path());
    // Whatever a suite's set-up does before its first case has a folder too.
    if (!folders->Open()) return 2;
    // Qt's offscreen screen is the pinned one too, so that the mouse reaches
    // every place of it and tool tips and drop-downs meet the same edges.
    QFile screens(home.path() + QStringLiteral("/screens.json"));
    if (qgetenv("QT_QPA_PLATFORM") == "offscreen" && screens.open(QIODevice::WriteOnly)) {
        const TMetricsProfile& m = MetricsProfile();
        screens.write(QStringLiteral(R"({"screens": [{"name": "pinned", "x": 0, "y": 0, "width": %1, "height": %2,)"
                                     R"( "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})")
                          .arg(m.ScreenWidth)
                          .arg(m.ScreenHeight)
                          .toUtf8());
        screens.close();
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(screens.fileName()));
    }
    QApplication app(argc, argv);
    SetFormatSettings(TFormatSettings::Russian());
    // Windows are placed, and drop-downs kept, within the same screen on
    // every machine, whatever desktop the tests run on; a test of the
    // desktop's own monitors unpins it.
    TMetricsProfile screen = MetricsProfile();
    screen.PinnedScreen = true;
    SetMetricsProfile(screen);
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(folders);
    const int result = RUN_ALL_TESTS();
    // The last case's folder goes before the program's own folder does.
    delete ::testing::UnitTest::GetInstance()->listeners().Release(folders);
    return result;
}
