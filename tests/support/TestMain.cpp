// Every test program runs inside a QApplication on the platform the
// environment names (offscreen under CTest), with the Russian regional
// profile pinned and a throw-away program folder for each case.

#include "platform/core/SysUtils.h"

#include <QApplication>
#include <QDir>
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
    QApplication app(argc, argv);
    SetFormatSettings(TFormatSettings::Russian());
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(folders);
    const int result = RUN_ALL_TESTS();
    // The last case's folder goes before the program's own folder does.
    delete ::testing::UnitTest::GetInstance()->listeners().Release(folders);
    return result;
}
