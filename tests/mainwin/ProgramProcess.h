#pragma once
// The program itself, started as the operator starts it over a program
// folder, on the offscreen platform. It closes itself (as "Выход" does) once
// both instruments are linked, or after 30 s without them with exit code 3.

#include "platform/core/SysUtils.h"

#include <gtest/gtest.h>
#include <QProcess>
#include <QProcessEnvironment>

// Runs the program to its end and expects a clean end after linking.
inline void RunProgramUntilLinked(const String& Folder) {
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("COMPARISON_HOME"), Folder);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("COMPARISON_CLOSE_WHEN_LINKED"), QStringLiteral("30000"));
    if (!env.contains(QStringLiteral("LSAN_OPTIONS")))
        env.insert(QStringLiteral("LSAN_OPTIONS"),
                   QStringLiteral("suppressions=" COMPARISON_SOURCE_DIR "/scripts/lsan.supp:print_suppressions=0"));
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    program.start(QStringLiteral(COMPARISON_PROGRAM), {});
    ASSERT_TRUE(program.waitForStarted(30000));
    ASSERT_TRUE(program.waitForFinished(120000)) << "the program did not end";
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
}
