// TDateTime: conversions, encoding and decoding, FormatDateTime and the
// date/time parsers.

#include "platform/core/Clock.h"
#include "platform/core/SysUtils.h"

#include <cmath>

namespace {

// Scale between the fraction of a TDateTime and whole milliseconds. It is an integer, so code that
// wants a fraction of a day casts the other operand to double first, as Compose does.
constexpr std::int64_t kMsPerDay = 86400000;

QDate Epoch() { return QDate(1899, 12, 30); }

// Splits a TDateTime into signed whole days and the time of day in
// milliseconds. The magnitude is rounded to the millisecond first, so
// 0.99999999999 is the next midnight, and for negative values the
// fraction is the time of day counted forward (-1.25 = day -1, 06:00).
bool Split(TDateTime dt, std::int64_t& days, std::int64_t& ms) {
    // Values that are not finite or lie more than 3,000,000 days from day 0 are refused, with days
    // and ms left untouched. At that bound the product below is about 2.6E14, which a double holds
    // to the whole millisecond and an int64 holds with room to spare.
    if (!std::isfinite(dt) || std::fabs(dt) > 3.0e6) return false;
    const auto total = static_cast<std::int64_t>(std::round(std::fabs(dt) * kMsPerDay));
    // Dividing after the rounding lets a carry reach the day. Rounding the fraction on its own
    // could give ms == kMsPerDay, which is no time of day.
    days = total / kMsPerDay;
    ms = total % kMsPerDay;
    // The day alone takes the sign; ms stays in 0..86399999. So -0.25 splits into day 0 and
    // 21600000 ms, the same as 0.25.
    if (dt < 0) days = -days;
    return true;
}

// The inverse of Split.
TDateTime Compose(std::int64_t days, std::int64_t ms) {
    const double t = static_cast<double>(ms) / kMsPerDay;
    // For a negative day the time is subtracted, as the fraction counts away from zero: day -1
    // with 21600000 ms gives -1.25. Adding would give -0.75, which Split reads as day 0, 18:00.
    return days < 0 ? static_cast<double>(days) - t : static_cast<double>(days) + t;
}

QDate DaysToDate(std::int64_t days) { return Epoch().addDays(days); }

String Pad(int value, int width) { return QStringLiteral("%1").arg(value, width, 10, QChar(u'0')); }

// Appends Pad(value, width) to out without making a string for it: a
// printed or painted column of dates formats every one of them.
void AppendPad(String& out, int value, int width) {
    // DecodeDate can yield a negative year for dates far before day 0, and the digit loop below
    // works on non-negative values.
    if (value < 0) {
        out += Pad(value, width);
        return;
    }
    // The digits come out lowest first and are written back from the end. An int has at most ten
    // digits, so twelve places suffice.
    char16_t digits[12];
    int n = 0;
    do {
        digits[n++] = char16_t(u'0' + value % 10);
        value /= 10;
    } while (value > 0 && n < 12);
    // The width is a minimum: 5 at width 2 gives "05", while 12345 at width 4 keeps its five
    // digits.
    for (int k = n; k < width; ++k) out += u'0';
    while (n > 0) out += QChar(digits[--n]);
}

}  // namespace

TDateTime QDateTimeToDateTime(const QDateTime& dt) {
    // An invalid QDateTime becomes 0, which is also the value of 1899-12-30 00:00, so the result
    // does not tell the two apart.
    if (!dt.isValid()) return 0;
    return Compose(Epoch().daysTo(dt.date()), dt.time().msecsSinceStartOfDay());
}

QDateTime DateTimeToQDateTime(TDateTime dt) {
    std::int64_t days = 0, ms = 0;
    // A value that Split refuses becomes an invalid QDateTime. Otherwise ms is below 86400000, so
    // the cast to int loses nothing.
    if (!Split(dt, days, ms)) return QDateTime();
    return QDateTime(DaysToDate(days), QTime::fromMSecsSinceStartOfDay(static_cast<int>(ms)));
}

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInAMonth(int year, int month) {
    static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // A month outside 1..12 gives 0 instead of an index outside the table.
    if (month < 1 || month > 12) return 0;
    return month == 2 && IsLeapYear(year) ? 29 : days[month - 1];
}

bool TryEncodeDate(int year, int month, int day, TDateTime& out) {
    // The month is checked before the day is compared with the month's length, and out is written
    // only for a real date: 29 February passes for 2024 and fails for 2023.
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInAMonth(year, month)) return false;
    out = static_cast<double>(Epoch().daysTo(QDate(year, month, day)));
    return true;
}

bool TryEncodeTime(int hour, int min, int sec, int msec, TDateTime& out) {
    if (hour < 0 || hour > 23 || min < 0 || min > 59 || sec < 0 || sec > 59 || msec < 0 || msec > 999) return false;
    // The sum is at most 86399999, so it fits an int and the result stays below 1. 06:00 is
    // 21600000 ms, or 0.25.
    out = static_cast<double>(((hour * 60 + min) * 60 + sec) * 1000 + msec) / kMsPerDay;
    return true;
}

TDateTime EncodeDate(int year, int month, int day) {
    TDateTime r = 0;
    if (!TryEncodeDate(year, month, day, r)) throw EConvertError(QStringLiteral("Недопустимые числа для составления даты"));
    return r;
}

TDateTime EncodeTime(int hour, int min, int sec, int msec) {
    TDateTime r = 0;
    if (!TryEncodeTime(hour, min, sec, msec, r)) throw EConvertError(QStringLiteral("Недопустимые числа для составления времени"));
    return r;
}

void DecodeDate(TDateTime dt, int& year, int& month, int& day) {
    std::int64_t days = 0, ms = 0;
    // Zeroed first, so a value that cannot be split gives 0, 0, 0. FormatParts relies on month 0
    // to skip the month names.
    year = month = day = 0;
    if (!Split(dt, days, ms)) return;
    const QDate d = DaysToDate(days);
    if (!d.isValid()) return;
    year = d.year();
    month = d.month();
    day = d.day();
}

void DecodeTime(TDateTime dt, int& hour, int& min, int& sec, int& msec) {
    std::int64_t days = 0, ms = 0;
    hour = min = sec = msec = 0;
    if (!Split(dt, days, ms)) return;
    const int t = static_cast<int>(ms);
    // For 45296789 ms these divisions give 12, 34, 56 and 789.
    hour = t / 3600000;
    min = t / 60000 % 60;
    sec = t / 1000 % 60;
    msec = t % 1000;
}

TDateTime DateOf(TDateTime dt) {
    std::int64_t days = 0, ms = 0;
    // Out of range the whole part is still returned, and NaN stays NaN; DayOfWeek counts on this
    // and tests for it. In range, Split's rounding applies, so 1.9999999999 gives 2 and not 1.
    if (!Split(dt, days, ms)) return std::trunc(dt);
    return static_cast<double>(days);
}

TDateTime TimeOf(TDateTime dt) {
    std::int64_t days = 0, ms = 0;
    if (!Split(dt, days, ms)) return 0;
    return static_cast<double>(ms) / kMsPerDay;
}

int DayOfWeek(TDateTime dt) {
    // A value beyond every calendar (a damaged file, a typed 1e300) still
    // gets a day of the week, and its day count is not cast out of range.
    const double date = DateOf(dt);
    // fmod keeps the sign, so day -8 becomes -1, which the double modulo below folds to 5 and so
    // to 6, a Friday. Results run from 1 for Sunday to 7 for Saturday.
    const std::int64_t days = std::isfinite(date) ? static_cast<std::int64_t>(std::fmod(date, 7.0)) : 0;
    // Day 0 (1899-12-30) was a Saturday.
    return static_cast<int>(((days + 6) % 7 + 7) % 7) + 1;
}

TDateTime IncMonth(TDateTime dt, int months) {
    std::int64_t days = 0, ms = 0;
    if (!Split(dt, days, ms)) return dt;
    const QDate d = DaysToDate(days);
    int y = d.year(), m = d.month() - 1 + months;
    // m counts months from 0 here. Integer division rounds towards zero, so the (m - 11) form is
    // what rounds down for negative m: January less one month has m = -1, which takes one year
    // off, and the next line makes it month 12.
    y += m >= 0 ? m / 12 : (m - 11) / 12;
    m = (m % 12 + 12) % 12 + 1;
    // The day is cut to the length of the new month: 31 January plus one month is 28 or 29
    // February. Going back a month afterwards therefore does not restore the 31st.
    const int day = std::min(d.day(), DaysInAMonth(y, m));
    TDateTime date = 0;
    if (!TryEncodeDate(y, m, day, date)) throw EConvertError(QStringLiteral("Недопустимые числа для составления даты"));
    // The time of day is put back through Compose, as a plain addition would be wrong for days
    // before day 0.
    return Compose(static_cast<std::int64_t>(date), ms);
}

// ------------------------------------------------------- FormatDateTime

namespace {

// Filled once by Decode and passed unchanged through the nested FormatParts calls. Dow is 1..7 and
// indexes the day names after subtracting 1; Month 0 means the date could not be decoded.
struct TParts {
    int Year = 0, Month = 0, Day = 0, Hour = 0, Min = 0, Sec = 0, MSec = 0, Dow = 1;
    bool HasTime = false;
};

bool StartsWithCI(const String& s, qsizetype at, QLatin1StringView what) {
    // Near the end of s, mid returns a shorter string, which compares unequal, so callers need no
    // length check.
    return s.mid(at, what.size()).compare(what, Qt::CaseInsensitive) == 0;
}

// Whether an "am/pm", "a/p" or "ampm" follows (outside quotes): then hours
// are counted on the 12-hour clock.
bool TwelveHourFollows(const String& f, qsizetype from) {
    for (qsizetype i = from; i < f.size(); ++i) {
        const QChar c = f[i];
        if (c == u'"' || c == u'\'') {
            const qsizetype end = f.indexOf(c, i + 1);
            // An unclosed quote makes the rest of the format literal text, so no marker can
            // follow.
            if (end < 0) return false;
            i = end;
            continue;
        }
        if ((c == u'a' || c == u'A') &&
            (StartsWithCI(f, i, QLatin1StringView("am/pm")) || StartsWithCI(f, i, QLatin1StringView("a/p")) ||
             StartsWithCI(f, i, QLatin1StringView("ampm"))))
            return true;
    }
    return false;
}

// Whether a day number ("d" or "dd", outside quotes) stands in the format:
// then the month's name is written as it follows a number ("5 марта").
bool HasDayNumber(const String& f) {
    for (qsizetype i = 0; i < f.size(); ++i) {
        const QChar c = f[i];
        if (c == u'"' || c == u'\'') {
            const qsizetype end = f.indexOf(c, i + 1);
            if (end < 0) return false;
            i = end;
            continue;
        }
        if (c != u'd' && c != u'D') continue;
        qsizetype n = 1;
        while (i + n < f.size() && (f[i + n] == u'd' || f[i + n] == u'D')) ++n;
        if (n <= 2) return true;
        // Skips the whole run. Otherwise the tail of "dddd" would be looked at again as "dd" and
        // taken for a day number.
        i += n - 1;
    }
    return false;
}

void FormatParts(String& out, const String& f, const TParts& p, const TFormatSettings& fs, int level) {
    // The last letter seen outside quotes. Separators and quoted text leave it alone, so in
    // "hh:mm" the m still follows an h and means minutes, while in "dd.mm" it means the month.
    QChar lastToken = u' ';
    for (qsizetype i = 0; i < f.size();) {
        QChar c = f[i];
        if (c == u'"' || c == u'\'') {
            const qsizetype end = f.indexOf(c, i + 1);
            if (end < 0) { out += f.mid(i + 1); break; }
            out += f.mid(i + 1, end - i - 1);
            i = end + 1;
            continue;
        }
        QChar token = c;
        if (token >= u'a' && token <= u'z') token = QChar(token.unicode() - 32);
        if (token >= u'A' && token <= u'Z') {
            // The changed token is what gets remembered, so in "h:mm mm" the second run is the
            // month again.
            if (token == u'M' && lastToken == u'H') token = u'N';
            lastToken = token;
        }
        // Length of the run of the same letter, in either case.
        auto count = [&]() {
            qsizetype n = 1;
            while (i + n < f.size() && f[i + n].toUpper() == c.toUpper()) ++n;
            return static_cast<int>(n);
        };
        switch (token.unicode()) {
        case u'Y': {
            const int n = count();
            if (n <= 2) AppendPad(out, p.Year % 100, 2);
            else AppendPad(out, p.Year, 4);
            i += n;
            break;
        }
        case u'M': {
            // Names are looked up only for Month >= 1, as an undecodable date would index at -1.
            // HasDayNumber looks at the format at this level, not at one that nests it.
            const int n = count();
            if (n == 1) out += QString::number(p.Month);
            else if (n == 2) AppendPad(out, p.Month, 2);
            else if (p.Month >= 1 && n == 3) out += fs.ShortMonthNames[p.Month - 1];
            else if (p.Month >= 1)
                out += (HasDayNumber(f) ? fs.GenitiveMonthNames : fs.LongMonthNames)[p.Month - 1];
            i += n;
            break;
        }
        case u'D': {
            // Five letters stand for the short date format, six or more for the long one. Nesting
            // stops at level 2, so a settings format that itself contains "ddddd" or "c" cannot
            // recurse without end.
            const int n = count();
            if (n == 1) out += QString::number(p.Day);
            else if (n == 2) AppendPad(out, p.Day, 2);
            else if (n == 3) out += fs.ShortDayNames[p.Dow - 1];
            else if (n == 4) out += fs.LongDayNames[p.Dow - 1];
            else if (level < 2) FormatParts(out, n == 5 ? fs.ShortDateFormat : fs.LongDateFormat, p, fs, level + 1);
            i += n;
            break;
        }
        case u'H': {
            const int n = count();
            int h = p.Hour;
            // The search starts after this run, so a marker counts only when it stands to the
            // right of the hour. Hour 0 then prints as 12 and 15 as 3.
            if (TwelveHourFollows(f, i + n)) {
                h %= 12;
                if (h == 0) h = 12;
            }
            AppendPad(out, h, n == 1 ? 1 : 2);
            i += n;
            break;
        }
        case u'N': {
            const int n = count();
            AppendPad(out, p.Min, n == 1 ? 1 : 2);
            i += n;
            break;
        }
        case u'S': {
            const int n = count();
            AppendPad(out, p.Sec, n == 1 ? 1 : 2);
            i += n;
            break;
        }
        case u'Z': {
            const int n = count();
            AppendPad(out, p.MSec, n <= 2 ? 1 : 3);
            i += n;
            break;
        }
        case u'T': {
            const int n = count();
            if (level < 2) FormatParts(out, n == 1 ? fs.ShortTimeFormat : fs.LongTimeFormat, p, fs, level + 1);
            i += n;
            break;
        }
        case u'C': {
            if (level < 2) {
                FormatParts(out, fs.ShortDateFormat, p, fs, level + 1);
                // At exactly midnight only the date is printed.
                if (p.HasTime) {
                    out += u' ';
                    FormatParts(out, fs.LongTimeFormat, p, fs, level + 1);
                }
            }
            ++i;
            break;
        }
        case u'A': {
            const bool pm = p.Hour >= 12;
            if (StartsWithCI(f, i, QLatin1StringView("am/pm"))) {
                // The letters are copied from the format, so the case is the format's.
                out += f.mid(pm ? i + 3 : i, 2);
                i += 5;
            } else if (StartsWithCI(f, i, QLatin1StringView("a/p"))) {
                out += f.mid(pm ? i + 2 : i, 1);
                i += 3;
            } else if (StartsWithCI(f, i, QLatin1StringView("ampm"))) {
                out += pm ? fs.TimePMString : fs.TimeAMString;
                i += 4;
            } else {
                out += c;
                ++i;
            }
            break;
        }
        case u'/':
            // An unquoted '/' or ':' stands for the separator in the settings; a format that needs
            // the character itself has to quote it.
            out += fs.DateSeparator;
            ++i;
            break;
        case u':':
            out += fs.TimeSeparator;
            ++i;
            break;
        default:
            out += c;
            ++i;
        }
    }
}

TParts Decode(TDateTime dt) {
    TParts p;
    DecodeDate(dt, p.Year, p.Month, p.Day);
    DecodeTime(dt, p.Hour, p.Min, p.Sec, p.MSec);
    p.Dow = DayOfWeek(dt);
    p.HasTime = p.Hour || p.Min || p.Sec || p.MSec;
    return p;
}

}  // namespace

String FormatDateTime(const String& format, TDateTime dt, const TFormatSettings& fs) {
    String out;
    out.reserve(32);
    // Decoding happens once here; an empty format means "c".
    FormatParts(out, format.isEmpty() ? QStringLiteral("c") : format, Decode(dt), fs, 0);
    return out;
}

String FormatDateTime(const String& format, TDateTime dt) { return FormatDateTime(format, dt, FormatSettings()); }
void DateTimeToString(String& result, const String& format, TDateTime dt, const TFormatSettings& fs) {
    result = FormatDateTime(format, dt, fs);
}
void DateTimeToString(String& result, const String& format, TDateTime dt) {
    result = FormatDateTime(format, dt, FormatSettings());
}
// The date and time texts follow the settings through the format letters: "ddddd" expands to
// ShortDateFormat and "tt" to LongTimeFormat.
String DateToStr(TDateTime dt) { return FormatDateTime(QStringLiteral("ddddd"), dt); }
String TimeToStr(TDateTime dt) { return FormatDateTime(QStringLiteral("tt"), dt); }
String DateTimeToStr(TDateTime dt) { return FormatDateTime(QStringLiteral("c"), dt); }

// ---------------------------------------------------------------- parsing

namespace {

// Years given with one or two digits fall within 50 years of this year.
constexpr int kTwoDigitYearWindow = 50;

// S is a reference, so the string must outlive the scanner. A failed read may leave Pos moved, so
// a second attempt needs a new scanner, as in TryStrToDateTime.
struct TScanner {
    const String& S;
    qsizetype Pos = 0;

    void Blanks() {
        while (Pos < S.size() && S[Pos] == u' ') ++Pos;
    }
    // One to four digits; answers the count of digits read in `len`. A
    // longer run is no date or time part (and must not spill into the next).
    bool Number(int& value, int& len) {
        Blanks();
        value = 0;
        len = 0;
        while (Pos < S.size() && S[Pos] >= u'0' && S[Pos] <= u'9') {
            if (++len > 4) return false;
            value = value * 10 + (S[Pos].unicode() - u'0');
            ++Pos;
        }
        return len > 0;
    }
    bool Char(QChar c) {
        Blanks();
        if (Pos < S.size() && S[Pos] == c) { ++Pos; return true; }
        return false;
    }
    bool Text(const String& t) {
        Blanks();
        // An empty marker is refused; it would otherwise match anywhere, and an empty TimeAMString
        // would mark each time as a morning one.
        if (t.isEmpty() || S.mid(Pos, t.size()).compare(t, Qt::CaseInsensitive) != 0) return false;
        Pos += t.size();
        return true;
    }
    bool AtEnd() {
        Blanks();
        return Pos >= S.size();
    }
};

enum TDateOrder { doMDY, doDMY, doYMD };

// The first d, m or y outside quotes decides the order, so "dd.mm.yyyy" gives doDMY. With none of
// them the order is doMDY.
TDateOrder OrderOf(const String& shortDate) {
    bool quoted = false;
    QChar quote;
    for (QChar c : shortDate) {
        if (quoted) { if (c == quote) quoted = false; continue; }
        if (c == u'"' || c == u'\'') { quoted = true; quote = c; continue; }
        const QChar u = c.toUpper();
        if (u == u'D') return doDMY;
        if (u == u'M') return doMDY;
        if (u == u'Y') return doYMD;
    }
    return doMDY;
}

bool ScanDate(TScanner& sc, TDateTime& out, const TFormatSettings& fs) {
    const TDateOrder order = OrderOf(fs.ShortDateFormat);
    int n1 = 0, n2 = 0, n3 = 0, l1 = 0, l2 = 0, l3 = 0;
    if (!sc.Number(n1, l1) || !sc.Char(fs.DateSeparator) || !sc.Number(n2, l2)) return false;
    int y = 0, m = 0, d = 0, yearLen = 0;
    if (sc.Char(fs.DateSeparator)) {
        if (!sc.Number(n3, l3)) return false;
        switch (order) {
        case doMDY: m = n1; d = n2; y = n3; yearLen = l3; break;
        case doDMY: d = n1; m = n2; y = n3; yearLen = l3; break;
        case doYMD: y = n1; m = n2; d = n3; yearLen = l1; break;
        }
    } else {
        // Two numbers: day and month of the current year.
        int cy = 0, cm = 0, cd = 0;
        DecodeDate(Date(), cy, cm, cd);
        y = cy;
        yearLen = 4;
        // With two numbers, doYMD reads month then day, the same as doMDY.
        if (order == doDMY) { d = n1; m = n2; } else { m = n1; d = n2; }
    }
    // The count of typed digits matters as well as the value: "0005" is the year 5, while "05"
    // goes through the window.
    if (yearLen <= 2 && y <= 99) {
        int cy = 0, cm = 0, cd = 0;
        DecodeDate(Date(), cy, cm, cd);
        // If the current year is 2030, pivot is 1980 and the century 1900 is added first: 80 gives
        // 1980, while 79 gives 1979, which is before the pivot and becomes 2079.
        const int pivot = cy - kTwoDigitYearWindow;
        y += pivot / 100 * 100;
        if (y < pivot) y += 100;
    }
    return TryEncodeDate(y, m, d, out);
}

bool ScanTime(TScanner& sc, TDateTime& out, const TFormatSettings& fs) {
    int hour = 0, min = 0, sec = 0, msec = 0, len = 0;
    if (!sc.Number(hour, len)) return false;
    if (sc.Char(fs.TimeSeparator)) {
        if (!sc.Number(min, len)) return false;
        if (sc.Char(fs.TimeSeparator)) {
            if (!sc.Number(sec, len)) return false;
            // The last part is a whole count of milliseconds, not a decimal fraction: 5 after the
            // separator is 5 ms.
            if (sc.Char(fs.DecimalSeparator) && !sc.Number(msec, len)) return false;
        }
    }
    int baseHour = -1;
    if (sc.Text(fs.TimeAMString) || sc.Text(QStringLiteral("AM"))) baseHour = 0;
    else if (sc.Text(fs.TimePMString) || sc.Text(QStringLiteral("PM"))) baseHour = 12;
    if (baseHour >= 0) {
        // With a marker the hour must be 1..12. 12 counts as 0 before the base is added, so 12 AM
        // is hour 0 and 12 PM is hour 12.
        if (hour == 0 || hour > 12) return false;
        if (hour == 12) hour = 0;
        hour += baseHour;
    }
    return TryEncodeTime(hour, min, sec, msec, out);
}

[[noreturn]] void ConvertError(const char* pattern, const String& s) {
    throw EConvertError(QString::fromUtf8(pattern).arg(s));
}

}  // namespace

bool TryStrToDate(const String& s, TDateTime& out, const TFormatSettings& fs) {
    TScanner sc{s};
    TDateTime d = 0;
    // Text left over after the date makes the call fail, and out is written only on success.
    if (!ScanDate(sc, d, fs) || !sc.AtEnd()) return false;
    out = d;
    return true;
}

bool TryStrToTime(const String& s, TDateTime& out, const TFormatSettings& fs) {
    TScanner sc{s};
    TDateTime t = 0;
    if (!ScanTime(sc, t, fs) || !sc.AtEnd()) return false;
    out = t;
    return true;
}

bool TryStrToDateTime(const String& s, TDateTime& out, const TFormatSettings& fs) {
    TScanner sc{s};
    TDateTime d = 0, t = 0;
    if (ScanDate(sc, d, fs) && (sc.AtEnd() || (ScanTime(sc, t, fs) && sc.AtEnd()))) {
        std::int64_t days = static_cast<std::int64_t>(d);
        // Multiplying back and rounding recovers the whole milliseconds that ScanTime encoded.
        // Compose then joins the parts, since a date before day 0 needs its time subtracted.
        out = Compose(days, static_cast<std::int64_t>(std::llround(t * kMsPerDay)));
        return true;
    }
    // A time alone is a time on day 0.
    return TryStrToTime(s, out, fs);
}

bool TryStrToDate(const String& s, TDateTime& out) { return TryStrToDate(s, out, FormatSettings()); }
bool TryStrToTime(const String& s, TDateTime& out) { return TryStrToTime(s, out, FormatSettings()); }
bool TryStrToDateTime(const String& s, TDateTime& out) { return TryStrToDateTime(s, out, FormatSettings()); }

TDateTime StrToDate(const String& s) {
    TDateTime r = 0;
    if (!TryStrToDate(s, r)) ConvertError("'%1' не является правильной датой", s);
    return r;
}

TDateTime StrToTime(const String& s) {
    TDateTime r = 0;
    if (!TryStrToTime(s, r)) ConvertError("'%1' не является правильным временем", s);
    return r;
}

TDateTime StrToDateTime(const String& s, const TFormatSettings& fs) {
    TDateTime r = 0;
    if (!TryStrToDateTime(s, r, fs)) ConvertError("'%1' не является правильными датой и временем", s);
    return r;
}

TDateTime StrToDateTime(const String& s) { return StrToDateTime(s, FormatSettings()); }
