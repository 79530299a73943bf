// The suite runs under the users' locale, whose decimal separator is a
// comma: a writer that lets the C library format its numbers then puts
// "0,5" into a file, and its test fails. Should the locale be missing on
// a machine, the run would pass such faults silently; this says so.

#include <QString>
#include <clocale>
#include <cstdio>
#include <gtest/gtest.h>

TEST(UsersLocale, TheSuiteRunsWithTheDecimalComma) {
    ASSERT_EQ(qEnvironmentVariable("LANG"), QStringLiteral("ru_RU.UTF-8"))
        << "the tests are meant to run under LANG=ru_RU.UTF-8";
    char text[16];
    std::snprintf(text, sizeof text, "%.1f", 0.5);
    EXPECT_STREQ(text, "0,5") << "the locale ru_RU.UTF-8 is not installed (scripts/deps generates it)";
}
