// TDateTime: encoding, the negative-date rule, QDateTime conversion,
// FormatDateTime and the date/time parsers.

#include "platform/core/Clock.h"
#include "platform/core/SysUtils.h"

#include <QLocale>
#include <limits>
#include <gtest/gtest.h>

namespace {

// Pins "today" for the parsers that fill in the current year.
class TPinnedToday {
public:
    // The lambda keeps its own copy of the moment, so each query made while the guard lives gets
    // the same fixed value.
    explicit TPinnedToday(TDateTime now) { Clock::SetNowSource([now] { return now; }); }
    // An empty source removes the pin when the scope ends, also after an early return from the
    // test. The previous source is not saved, so a nested guard would not bring the outer pin
    // back.
    ~TPinnedToday() { Clock::SetNowSource({}); }
};

// Serials count whole days from 1899-12-30, which is 0, so 1899-12-29 is -1 and 1900-01-01 is 2.
// Weekdays run from 1 for Sunday to 7 for Saturday; day 0 was a Saturday. Years 1 and 9999 are the
// limits, and the rejected dates include the years just outside them, 0 and 10000.
TEST(SysUtilsDate, EncodeDecodeTable) {
    struct TCase {
        int Y, M, D;
        double Serial;
        int Dow;
    } cases[] = {
        {1899, 12, 30, 0, 7}, {1899, 12, 29, -1, 6}, {1900, 1, 1, 2, 2},   {2000, 1, 1, 36526, 7},
        {2024, 2, 29, 45351, 5}, {2024, 3, 5, 45356, 3}, {1, 1, 1, -693593, 2}, {9999, 12, 31, 2958465, 6},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EncodeDate(c.Y, c.M, c.D), c.Serial) << c.Y << "-" << c.M << "-" << c.D;
        int y = 0, m = 0, d = 0;
        DecodeDate(c.Serial, y, m, d);
        // Packing the parts into one number checks all three at once: 2024-02-29 becomes 20240229.
        EXPECT_EQ(y * 10000 + m * 100 + d, c.Y * 10000 + c.M * 100 + c.D) << c.Serial;
        EXPECT_EQ(DayOfWeek(c.Serial), c.Dow) << c.Serial;
    }
    struct TBad {
        int Y, M, D;
    } bad[] = {{2023, 2, 29}, {2024, 13, 1}, {2024, 0, 1}, {2024, 4, 31}, {0, 1, 1}, {10000, 1, 1}, {2024, 1, 0}};
    for (const auto& b : bad) {
        // The marker 123 shows that a rejected date leaves the output untouched. The throwing form
        // has to refuse the same input.
        TDateTime out = 123;
        EXPECT_FALSE(TryEncodeDate(b.Y, b.M, b.D, out));
        EXPECT_EQ(out, 123);
        EXPECT_THROW(EncodeDate(b.Y, b.M, b.D), EConvertError);
    }
    // A time is a fraction of a day, so 6 of 24 hours is 0.25. Hour 24 is refused, not carried
    // into the next day.
    EXPECT_DOUBLE_EQ(EncodeTime(6, 0, 0, 0), 0.25);
    EXPECT_DOUBLE_EQ(EncodeTime(12, 0, 0, 0), 0.5);
    EXPECT_THROW(EncodeTime(24, 0, 0, 0), EConvertError);
    EXPECT_THROW(EncodeTime(1, 60, 0, 0), EConvertError);
    EXPECT_THROW(EncodeTime(1, 0, 0, 1000), EConvertError);
    int h = 0, n = 0, s = 0, z = 0;
    // The last millisecond of a day must survive the trip through a binary fraction; cutting off
    // instead of rounding could turn 999 into 998.
    DecodeTime(EncodeTime(23, 59, 59, 999), h, n, s, z);
    EXPECT_EQ(h * 10000000 + n * 100000 + s * 1000 + z, 235959999);
    // 2000 divides by 400 and is a leap year; 1900 divides by 100 but not by 400 and is not.
    EXPECT_TRUE(IsLeapYear(2000));
    EXPECT_TRUE(IsLeapYear(2024));
    EXPECT_FALSE(IsLeapYear(1900));
    EXPECT_FALSE(IsLeapYear(2023));
    EXPECT_EQ(DaysInAMonth(2023, 2), 28);
    EXPECT_EQ(DaysInAMonth(2024, 2), 29);
    EXPECT_EQ(DaysInAMonth(2024, 4), 30);
}

TEST(SysUtilsDate, NegativeDatesCountTimeForward) {
    // -1.25 is 1899-12-29 06:00: the day is the whole part, the time its magnitude.
    int y = 0, m = 0, d = 0, h = 0, n = 0, s = 0, z = 0;
    // Truncation gives day -1. Rounding down would give -2, which is 28 December, and a time of
    // 18:00.
    DecodeDate(-1.25, y, m, d);
    DecodeTime(-1.25, h, n, s, z);
    EXPECT_EQ(y, 1899);
    EXPECT_EQ(m, 12);
    EXPECT_EQ(d, 29);
    EXPECT_EQ(h, 6);
    EXPECT_EQ(DateOf(-1.25), -1);
    EXPECT_DOUBLE_EQ(TimeOf(-1.25), 0.25);
    EXPECT_DOUBLE_EQ(DateOf(45356.75), 45356);
    EXPECT_DOUBLE_EQ(TimeOf(45356.75), 0.75);
    // A value a hair short of midnight is the next day at 00:00.
    DecodeDate(0.9999999999, y, m, d);
    // The value is 1e-10 of a day, about 9 microseconds, short of midnight. Date and time have to
    // round the same way: if just the time did, the result would be 30 December 00:00, almost a
    // full day early.
    DecodeTime(0.9999999999, h, n, s, z);
    EXPECT_EQ(d, 31);
    EXPECT_EQ(h + n + s + z, 0);

    const QDateTime q(QDate(1899, 12, 29), QTime(6, 0));
    // In the other direction the time is subtracted on negative days: 29 December 06:00 is -1 -
    // 0.25. On day 0 and later it is added.
    EXPECT_DOUBLE_EQ(QDateTimeToDateTime(q), -1.25);
    EXPECT_EQ(DateTimeToQDateTime(-1.25), q);
    EXPECT_DOUBLE_EQ(QDateTimeToDateTime(QDateTime(QDate(1899, 12, 30), QTime(6, 0))), 0.25);
    // NaN turns into an invalid QDateTime, but an invalid QDateTime turns into 0. The two cases
    // are not mirror images, and 0 is also the valid date 1899-12-30.
    EXPECT_FALSE(DateTimeToQDateTime(std::nan("")).isValid());
    EXPECT_EQ(QDateTimeToDateTime(QDateTime()), 0);
}

// The serial carries clock-face time without a zone. The rows take one millisecond after midnight,
// the last millisecond of a day with a negative serial, and 02:30 on 2024-10-27, an hour that
// occurs twice in zones ending summer time that night.
TEST(SysUtilsDate, QDateTimeRoundTripIsWallTime) {
    const QDateTime values[] = {
        QDateTime(QDate(2024, 3, 15), QTime(13, 45, 30, 250)),
        QDateTime(QDate(1950, 6, 1), QTime(0, 0, 0, 1)),
        QDateTime(QDate(1812, 9, 7), QTime(23, 59, 59, 999)),
        QDateTime(QDate(2024, 10, 27), QTime(2, 30)),
    };
    for (const QDateTime& q : values) {
        const TDateTime t = QDateTimeToDateTime(q);
        EXPECT_EQ(DateTimeToQDateTime(t), q) << q.toString(Qt::ISODateWithMs).toStdString();
        // The two pattern languages differ: here mm is the month and nn the minute, while Qt
        // writes MM and mm.
        EXPECT_EQ(FormatDateTime(QStringLiteral("yyyy-mm-dd hh:nn:ss.zzz"), t),
                  q.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")));
    }
    // 15 March 2024 is serial 45366, ten days after 45356 in the encoding table; 13:45:30.250 is
    // 49530.25 of the day's 86400 seconds.
    EXPECT_DOUBLE_EQ(QDateTimeToDateTime(values[0]), 45366 + (13 * 3600 + 45 * 60 + 30.25) / 86400);
}

// A day that the target month lacks becomes that month's last day: 31 January plus one month is 29
// February 2024. Month counts may cross years either way: January 2024 minus 13 is December 2022.
TEST(SysUtilsDate, IncMonthClampsTheDay) {
    struct TCase {
        int Y, M, D, Months, EY, EM, ED;
    } cases[] = {
        {2024, 1, 31, 1, 2024, 2, 29}, {2024, 3, 31, -1, 2024, 2, 29}, {2024, 1, 15, -13, 2022, 12, 15},
        {2023, 12, 31, 2, 2024, 2, 29}, {2024, 5, 10, 12, 2025, 5, 10}, {2024, 5, 10, 0, 2024, 5, 10},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IncMonth(EncodeDate(c.Y, c.M, c.D), c.Months), EncodeDate(c.EY, c.EM, c.ED)) << c.Months;
    // Without a count the step is one month. The clamp touches the day alone, so noon stays noon.
    EXPECT_DOUBLE_EQ(IncMonth(EncodeDate(2024, 1, 31) + 0.5), EncodeDate(2024, 2, 29) + 0.5);
}

// Day, month, minute and second have one digit and the milliseconds start with a zero, so padded
// and unpadded specifiers give different texts. Hour 14 tells the 12-hour clock from the 24-hour
// one.
const TDateTime kSample = 45356 + (14 * 3600 + 7 * 60 + 9 + 0.045) / 86400;  // 2024-03-05 14:07:09.045, Tuesday

// Specifiers ignore case, and '/' prints the profile's date separator while '-' is copied as it
// is. The meaning of some depends on their neighbours: m turns from month to minute after an hour,
// also across a quoted literal, and am/pm switches an hour written before it to the 12-hour clock.
// Quoted text is copied and never read as a specifier. An empty format acts like "c".
TEST(SysUtilsDate, FormatDateTimeRussian) {
    const TFormatSettings fs = TFormatSettings::Russian();
    struct TCase {
        const char* Format;
        const char* Expected;
    } cases[] = {
        {"dd.mm.yyyy", "05.03.2024"},
        {"d/m/yy", "5.3.24"},
        {"DD/MM/YYYY", "05.03.2024"},
        {"yyyy-mm-dd", "2024-03-05"},
        {"hh:nn:ss", "14:07:09"},
        {"h:mm", "14:07"},                  // m after h is the minute
        {"hh 'x' mm", "14 x 07"},
        {"hh:mm:ss.zzz", "14:07:09.045"},
        {"z", "45"},
        {"zz", "45"},
        {"zzz", "045"},
        {"ddd", "Вт"},
        {"dddd", "вторник"},
        {"mmm", "мар"},
        {"mmmm", "Март"},
        {"d mmmm yyyy", "5 марта 2024"},    // after a day number the month is declined
        {"mmmm yyyy 'd'", "Март 2024 d"},
        {"dddddd", "5 марта 2024 г."},
        {"mm", "03"},
        {"hh:nn am/pm", "02:07 pm"},
        {"h AM/PM", "2 PM"},
        {"h a/p", "2 p"},
        {"c", "05.03.2024 14:07:09"},
        {"ddddd", "05.03.2024"},
        {"t", "14:07"},
        {"tt", "14:07:09"},
        {"\"Дата:\" dd", "Дата: 05"},
        {"'m' mm", "m 03"},
        {"", "05.03.2024 14:07:09"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatDateTime(QString::fromUtf8(c.Format), kSample, fs), QString::fromUtf8(c.Expected)) << c.Format;
    EXPECT_EQ(FormatDateTime(QStringLiteral("c"), 45356, fs), QStringLiteral("05.03.2024"));  // midnight: no time
    EXPECT_EQ(FormatDateTime(QStringLiteral("dd.mm.yyyy hh:nn"), -1.25, fs), QStringLiteral("29.12.1899 06:00"));
    // Hour 0 is shown as 12 on the 12-hour clock.
    EXPECT_EQ(FormatDateTime(QStringLiteral("h am/pm"), 0, fs), QStringLiteral("12 am"));
    // These calls take no settings, so the expected texts depend on the global profile being the
    // Russian one.
    EXPECT_EQ(DateToStr(kSample), QStringLiteral("05.03.2024"));
    EXPECT_EQ(TimeToStr(kSample), QStringLiteral("14:07:09"));
    EXPECT_EQ(DateTimeToStr(kSample), QStringLiteral("05.03.2024 14:07:09"));
}

// The same "c" now follows this profile's patterns: no padding in the date, but still a 24-hour
// time. The specifier ampm takes its text from the profile, whereas am/pm and AM/PM print the
// letters as written in the format.
TEST(SysUtilsDate, FormatDateTimePoint) {
    const TFormatSettings fs = TFormatSettings::Point();
    EXPECT_EQ(FormatDateTime(QStringLiteral("c"), kSample, fs), QStringLiteral("3/5/2024 14:07:09"));
    EXPECT_EQ(FormatDateTime(QStringLiteral("dd/mm/yyyy"), kSample, fs), QStringLiteral("05/03/2024"));
    EXPECT_EQ(FormatDateTime(QStringLiteral("mmmm dddd"), kSample, fs), QStringLiteral("March Tuesday"));
    EXPECT_EQ(FormatDateTime(QStringLiteral("dddddd"), kSample, fs), QStringLiteral("Tuesday, March 5, 2024"));
    EXPECT_EQ(FormatDateTime(QStringLiteral("h:nn ampm"), kSample, fs), QStringLiteral("2:07 PM"));
}

// The profile fixes field order and separator, so '/' is refused under the Russian one. Spaces
// around the text are allowed, other trailing characters are not. Two-digit years go to the
// century that lies within 50 years of the pinned 2024: 80 gives 1980, 44 years back, while 73
// gives 2073, because 1973 is 51 years back.
TEST(SysUtilsDate, StrToDateTimeRussian) {
    // The guard needs a name: an unnamed temporary would be destroyed at the end of this statement
    // and drop the pin before the loop runs.
    const TPinnedToday today(EncodeDate(2024, 6, 1) + 0.5);
    const TFormatSettings fs = TFormatSettings::Russian();
    const TDateTime d = EncodeDate(2024, 3, 5);
    struct TCase {
        const char* Text;
        bool Ok;
        TDateTime Value;
    } cases[] = {
        {"05.03.2024", true, d},
        {" 05.03.2024 ", true, d},
        {"5.3.2024 14:07", true, d + EncodeTime(14, 7, 0, 0)},
        {"05.03.2024 14:07:09", true, d + EncodeTime(14, 7, 9, 0)},
        {"05.03.2024 14:07:09,045", true, d + EncodeTime(14, 7, 9, 45)},
        {"05.03.2024 2:07 PM", true, d + EncodeTime(14, 7, 0, 0)},
        {"05.03.2024 12:00 AM", true, d},
        {"05.03.24", true, d},
        {"05.03.80", true, EncodeDate(1980, 3, 5)},
        {"05.03.73", true, EncodeDate(2073, 3, 5)},   // within 50 years of 2024
        {"05.03", true, d},                           // the current year
        {"14:07", true, EncodeTime(14, 7, 0, 0)},     // a time alone
        {"29.12.1899 06:00", true, -1.25},
        {"32.01.2024", false, 0},
        {"29.02.2023", false, 0},
        {"05/03/2024", false, 0},
        {"05.03.2024 25:00", false, 0},
        {"05.03.2024 13:00 PM", false, 0},
        {"05.03.2024x", false, 0},
        {"05.03.20245", false, 0},
        {"005.03.2024", true, d},
        {"abc", false, 0},
        {"", false, 0},
    };
    // A failed parse must leave the marker 777 in place. The tolerance of 1e-9 day is under 0.1
    // ms, so it absorbs rounding in the sum of day and time but still catches a wrong millisecond.
    for (const auto& c : cases) {
        TDateTime v = 777;
        EXPECT_EQ(TryStrToDateTime(QString::fromUtf8(c.Text), v, fs), c.Ok) << c.Text;
        if (c.Ok) EXPECT_NEAR(v, c.Value, 1e-9) << c.Text;
        else EXPECT_EQ(v, 777) << c.Text;
    }
    TDateTime v = 0;
    // The date parser refuses text with a time, and the time parser refuses a date; just
    // TryStrToDateTime takes both.
    EXPECT_TRUE(TryStrToDate(QStringLiteral("05.03.2024"), v));
    EXPECT_EQ(v, d);
    EXPECT_FALSE(TryStrToDate(QStringLiteral("05.03.2024 14:07"), v));
    EXPECT_TRUE(TryStrToTime(QStringLiteral("14:07:09"), v));
    EXPECT_NEAR(v, EncodeTime(14, 7, 9, 0), 1e-12);
    EXPECT_FALSE(TryStrToTime(QStringLiteral("05.03.2024"), v));
}

TEST(SysUtilsDate, StrToDateTimeOtherOrders) {
    TFormatSettings pt = TFormatSettings::Point();
    TDateTime v = 0;
    // Month-first order makes 3/5 the fifth of March, not the third of May.
    EXPECT_TRUE(TryStrToDateTime(QStringLiteral("3/5/2024 2:07 pm"), v, pt));
    EXPECT_NEAR(v, EncodeDate(2024, 3, 5) + EncodeTime(14, 7, 0, 0), 1e-9);
    TFormatSettings ymd = TFormatSettings::Russian();
    // Pattern and separator are separate settings and are changed together here. The pattern gives
    // the order year, month, day, and text in another order is refused, not rearranged.
    ymd.ShortDateFormat = QStringLiteral("yyyy-mm-dd");
    ymd.DateSeparator = u'-';
    EXPECT_TRUE(TryStrToDateTime(QStringLiteral("2024-03-05"), v, ymd));
    EXPECT_EQ(v, EncodeDate(2024, 3, 5));
    EXPECT_FALSE(TryStrToDateTime(QStringLiteral("05-03-2024"), v, ymd));
}

// The cast picks the StrToDateTime overload that takes just the text, because a bare address would
// not say which one is meant. Each parser names its own kind of value in the message.
TEST(SysUtilsDate, ParseErrorsCarryTheText) {
    struct TCase {
        TDateTime (*Parse)(const String&);
        const char* Message;
    } cases[] = {
        {&StrToDate, "'x' не является правильной датой"},
        {&StrToTime, "'x' не является правильным временем"},
        {static_cast<TDateTime (*)(const String&)>(&StrToDateTime), "'x' не является правильными датой и временем"},
    };
    for (const auto& c : cases) {
        try {
            c.Parse(QStringLiteral("x"));
            // ADD_FAILURE records the error and goes on, so the remaining parsers are still
            // checked; FAIL would leave the test.
            ADD_FAILURE() << "no exception for " << c.Message;
        } catch (const EConvertError& e) {
            EXPECT_EQ(e.Message(), QString::fromUtf8(c.Message));
        }
    }
}

TEST(SysUtilsDate, SystemLocaleProfileFormatsAsQtDoes) {
    // Whatever the machine's locale, the converted patterns must print what
    // Qt prints for its own patterns.
    const TFormatSettings fs = TFormatSettings::FromSystemLocale();
    const QLocale loc = QLocale::system();
    if (loc.language() == QLocale::C) {
        // The bare C locale yields the '.' profile.
        EXPECT_EQ(fs.ShortDateFormat, TFormatSettings::Point().ShortDateFormat);
        EXPECT_EQ(fs.DecimalSeparator, u'.');
        return;
    }
    // The single-digit day and month reveal a pattern whose padding was converted wrongly.
    const QDateTime q(QDate(2024, 3, 5), QTime(14, 7, 9));
    const TDateTime t = QDateTimeToDateTime(q);
    EXPECT_EQ(FormatDateTime(fs.ShortDateFormat, t, fs), loc.toString(q.date(), QLocale::ShortFormat));
    EXPECT_EQ(FormatDateTime(fs.ShortTimeFormat, t, fs), loc.toString(q.time(), QLocale::ShortFormat));
    EXPECT_EQ(FloatToStr(1.5, fs), QStringLiteral("1") + loc.decimalPoint() + QStringLiteral("5"));
    if (fs.ShortDateFormat.contains(QStringLiteral("mmm"), Qt::CaseInsensitive)) return;  // names: not parsed
    TDateTime back = 0;
    // Parsing back is limited to numeric patterns. The date text holds no time, so the result is
    // compared with the date part of the original.
    EXPECT_TRUE(TryStrToDate(FormatDateTime(fs.ShortDateFormat, t, fs), back, fs));
    EXPECT_EQ(back, DateOf(t));
}

}  // namespace

// Values beyond every calendar (a damaged file, a typed 1e300) format and
// name a day of the week without a crash or an out-of-range cast.
TEST(DateFormatting, ValuesBeyondTheCalendar) {
    // Besides the infinities, NaN and huge finite values, 9.3e18 lies just above the largest
    // 64-bit integer, about 9.22e18, so converting it to one without a range check is undefined
    // behaviour.
    const double values[] = {1e300, -1.7976931348623157e308, std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN(),
                             9.3e18, -9.3e18};
    for (double v : values) {
        const int dow = DayOfWeek(v);
        EXPECT_GE(dow, 1) << v;
        EXPECT_LE(dow, 7) << v;
        // The text itself is not compared, hence the cast to void; reaching the end of the loop is
        // the test.
        for (const char* format : {"c", "dddd dd.mm.yyyy hh:nn:ss.zzz", "ddd", "ddddd tt"})
            (void)FormatDateTime(QString::fromLatin1(format), v);
    }
}
