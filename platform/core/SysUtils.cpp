// Exceptions, the regional profile, rounding and arithmetic helpers,
// Currency, files and the program folder.

#include "platform/core/SysUtils.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <cmath>
#include <limits>

// EAbort derives from Exception, so a handler that catches Exception gets it too; one that shows
// messages has to sort EAbort out first.
void Abort() { throw EAbort(); }

// ---------------------------------------------------------------- profile

TFormatSettings TFormatSettings::Russian() {
    // The member defaults are the Russian profile.
    return TFormatSettings();
}

TFormatSettings TFormatSettings::Point() {
    // Starts from the Russian member defaults, so a field that differs has to be set here: one
    // added to the struct and forgotten would keep its Russian value in this profile.
    TFormatSettings fs;
    fs.DecimalSeparator = u'.';
    fs.ThousandSeparator = u',';
    fs.DateSeparator = u'/';
    fs.TimeSeparator = u':';
    fs.ShortDateFormat = QStringLiteral("M/d/yyyy");
    fs.LongDateFormat = QStringLiteral("dddd, MMMM d, yyyy");
    fs.ShortTimeFormat = QStringLiteral("h:mm");
    fs.LongTimeFormat = QStringLiteral("h:mm:ss");
    fs.CurrencyString = QStringLiteral("$");
    fs.CurrencyFormat = 0;
    fs.NegCurrFormat = 0;
    fs.CurrencyDecimals = 2;
    fs.TimeAMString = QStringLiteral("AM");
    fs.TimePMString = QStringLiteral("PM");
    fs.ListSeparator = u',';
    fs.ShortMonthNames = {QStringLiteral("Jan"), QStringLiteral("Feb"), QStringLiteral("Mar"), QStringLiteral("Apr"),
                          QStringLiteral("May"), QStringLiteral("Jun"), QStringLiteral("Jul"), QStringLiteral("Aug"),
                          QStringLiteral("Sep"), QStringLiteral("Oct"), QStringLiteral("Nov"), QStringLiteral("Dec")};
    fs.LongMonthNames = {QStringLiteral("January"), QStringLiteral("February"), QStringLiteral("March"),
                         QStringLiteral("April"), QStringLiteral("May"), QStringLiteral("June"),
                         QStringLiteral("July"), QStringLiteral("August"), QStringLiteral("September"),
                         QStringLiteral("October"), QStringLiteral("November"), QStringLiteral("December")};
    // English does not decline month names; without this line a format with a day number would
    // print the Russian genitive.
    fs.GenitiveMonthNames = fs.LongMonthNames;
    fs.ShortDayNames = {QStringLiteral("Sun"), QStringLiteral("Mon"), QStringLiteral("Tue"), QStringLiteral("Wed"),
                        QStringLiteral("Thu"), QStringLiteral("Fri"), QStringLiteral("Sat")};
    fs.LongDayNames = {QStringLiteral("Sunday"), QStringLiteral("Monday"), QStringLiteral("Tuesday"),
                       QStringLiteral("Wednesday"), QStringLiteral("Thursday"), QStringLiteral("Friday"),
                       QStringLiteral("Saturday")};
    return fs;
}

namespace {

// Qt's date/time pattern language differs from ours: 'M' is the month and
// 'm' the minute there, 'H' the 24-hour clock, "AP"/"ap" the day half, and
// '/' or ':' are plain characters. Ours: 'm' after an hour is the minute,
// 'n' always is, and '/' ':' stand for the profile's separators.
String ConvertQtPattern(const String& qt) {
    // Takes the pattern one run of equal characters at a time and translates each run. "HH:mm:ss
    // t" becomes hh":"nn":"ss: the hours turn into small letters, the minutes into 'n', the zone
    // goes, and the final trim removes the blank it left.
    String out;
    for (int i = 0; i < qt.size(); ++i) {
        const QChar c = qt[i];
        if (c == u'\'') {
            // Quoted text; "''" is one quote.
            if (i + 1 < qt.size() && qt[i + 1] == u'\'') { out += QStringLiteral("\"'\""); ++i; continue; }
            String lit;
            ++i;
            while (i < qt.size()) {
                // The loop stops on the closing quote and the outer ++i steps past it; a quote
                // left open takes the rest of the pattern as its text.
                if (qt[i] == u'\'') {
                    if (i + 1 < qt.size() && qt[i + 1] == u'\'') { lit += u'\''; i += 2; continue; }
                    break;
                }
                lit += qt[i++];
            }
            if (!lit.isEmpty()) out += u'"' + lit + u'"';
            continue;
        }
        int run = 1;
        while (i + run < qt.size() && qt[i + run] == c) ++run;
        const String seq(run, c);
        switch (c.unicode()) {
        case u'M': out += String(run, u'm'); break;
        case u'm': out += String(run, u'n'); break;
        case u'H': out += String(std::min(run, 2), u'h'); break;
        case u'h': out += String(std::min(run, 2), u'h'); break;
        case u'd': case u'y': case u's': case u'z': out += seq; break;
        case u'A': case u'a':
            // The two letters differ, so the run covers just the 'A' and the 'P' needs its own
            // step: "h:mm AP" gives h":"nn ampm. An 'A' with no 'P' after it is kept as quoted
            // text.
            if (i + run < qt.size() && (qt[i + run] == u'P' || qt[i + run] == u'p')) {
                out += QStringLiteral("ampm");
                ++i;  // skip the 'P'
            } else {
                out += u'"' + seq + u'"';
            }
            break;
        case u't': break;  // time zone: we keep no zones
        case u'/': case u':': out += u'"' + seq + u'"'; break;
        default:
            // Quoted, a letter unknown here cannot be taken for one of our format codes; blanks,
            // dots and dashes pass as they are.
            if (c.isLetter()) out += u'"' + seq + u'"';
            else out += seq;
        }
        // One less than the run, since the loop's own ++i adds the last step.
        i += run - 1;
    }
    return out.trimmed();
}

// "dd.MM.yyyy" gives '.', "M/d/yy" gives '/'. Quoted text is passed over; a doubled quote flips
// the flag twice and so changes nothing.
QChar FirstSeparator(const String& qtPattern, QChar fallback) {
    bool quoted = false;
    for (QChar c : qtPattern) {
        if (c == u'\'') { quoted = !quoted; continue; }
        // Direction marks (format characters) are not separators.
        if (!quoted && !c.isLetterOrNumber() && !c.isSpace() && c.category() != QChar::Other_Format) return c;
    }
    return fallback;
}

}  // namespace

TFormatSettings TFormatSettings::FromSystemLocale() {
    const QLocale loc = QLocale::system();
    // The bare "C" locale writes dates with month names ("5 Mar 2024"),
    // which no date parser of ours reads back: take the '.' profile.
    if (loc.language() == QLocale::C) return Point();
    TFormatSettings fs;
    if (!loc.decimalPoint().isEmpty()) fs.DecimalSeparator = loc.decimalPoint().at(0);
    // A locale without grouping gets a null QChar; leaving the field alone would bring in the
    // default U+00A0.
    fs.ThousandSeparator = loc.groupSeparator().isEmpty() ? QChar() : loc.groupSeparator().at(0);
    const String shortDate = loc.dateFormat(QLocale::ShortFormat);
    const String longDate = loc.dateFormat(QLocale::LongFormat);
    const String shortTime = loc.timeFormat(QLocale::ShortFormat);
    const String longTime = loc.timeFormat(QLocale::LongFormat);
    // Separators are sought in Qt's own patterns, before conversion: ConvertQtPattern turns
    // "M/d/yy" into m"/"d"/"yy, where the first character found would be the double quote.
    fs.DateSeparator = FirstSeparator(shortDate, u'.');
    fs.TimeSeparator = FirstSeparator(shortTime, u':');
    fs.ShortDateFormat = ConvertQtPattern(shortDate);
    fs.LongDateFormat = ConvertQtPattern(longDate);
    fs.ShortTimeFormat = ConvertQtPattern(shortTime);
    // Qt's long time carries the zone ("t"); ConvertQtPattern drops it.
    fs.LongTimeFormat = ConvertQtPattern(longTime);
    fs.TimeAMString = loc.amText();
    fs.TimePMString = loc.pmText();
    fs.CurrencyString = loc.currencySymbol();
    // Where the symbol stands: "1 $" vs "$1".
    const String sample = loc.toCurrencyString(1.0, fs.CurrencyString, 0);
    const bool before = sample.startsWith(fs.CurrencyString);
    // Looks at the character next to the symbol on the number's side. In "1 $" that is index 3 - 1
    // - 1 = 1, a blank, so CurrencyFormat becomes 3; "$1" has a digit there and gives 0.
    const bool spaced = before ? (sample.size() > fs.CurrencyString.size() && sample.at(fs.CurrencyString.size()).isSpace())
                               : (sample.size() > fs.CurrencyString.size() &&
                                  sample.at(sample.size() - fs.CurrencyString.size() - 1).isSpace());
    fs.CurrencyFormat = before ? (spaced ? 2 : 0) : (spaced ? 3 : 1);
    fs.NegCurrFormat = before ? (spaced ? 9 : 1) : (spaced ? 8 : 5);
    fs.CurrencyDecimals = 2;
    // A list of numbers must not be split at the decimal comma, so ',' serves as the list
    // separator only where decimals use something else.
    fs.ListSeparator = fs.DecimalSeparator == u',' ? u';' : u',';
    for (int m = 1; m <= 12; ++m) {
        // The standalone form is the nominative, the plain one the form used beside a day number;
        // in Russian they differ.
        fs.ShortMonthNames[m - 1] = loc.standaloneMonthName(m, QLocale::ShortFormat);
        fs.LongMonthNames[m - 1] = loc.standaloneMonthName(m, QLocale::LongFormat);
        fs.GenitiveMonthNames[m - 1] = loc.monthName(m, QLocale::LongFormat);
    }
    for (int d = 0; d < 7; ++d) {
        const int qtDay = d == 0 ? 7 : d;  // Qt counts Monday = 1 .. Sunday = 7
        fs.ShortDayNames[d] = loc.dayName(qtDay, QLocale::ShortFormat);
        fs.LongDayNames[d] = loc.dayName(qtDay, QLocale::LongFormat);
    }
    return fs;
}

TFormatSettings& FormatSettings() {
    // Built on the first call and kept: a system locale changed later has no effect on it.
    static TFormatSettings settings = TFormatSettings::FromSystemLocale();
    return settings;
}

// Assigns into the one shared object, so references taken from FormatSettings() earlier see the
// new values.
void SetFormatSettings(const TFormatSettings& fs) { FormatSettings() = fs; }

// ----------------------------------------------------------------- numbers

namespace {
// 2^63: the first double outside int64.
constexpr double kInt64Limit = 9223372036854775808.0;

[[noreturn]] void InvalidOp() { throw EInvalidOp(QStringLiteral("Invalid floating point operation")); }
}  // namespace

std::int64_t Round(double x) {
    // nearbyint follows the current rounding mode, which is to-nearest-even.
    const double r = std::nearbyint(x);
    // Written as a negated range test so that a NaN, for which both comparisons are false, raises
    // as well. The check must come before the cast, which is undefined for a double outside the
    // integer's range.
    if (!(r > -kInt64Limit - 1 && r < kInt64Limit)) InvalidOp();
    return static_cast<std::int64_t>(r);
}

std::int64_t Trunc(double x) {
    const double r = std::trunc(x);
    if (!(r > -kInt64Limit - 1 && r < kInt64Limit)) InvalidOp();
    return static_cast<std::int64_t>(r);
}

// The sign stays with the fraction: Frac(-1.25) is -0.25 and Int(-1.25) is -1.
double Frac(double x) { return x - std::trunc(x); }
double Int(double x) { return std::trunc(x); }

int MulDiv(int a, int b, int c) {
    // -1 is also the answer for a quotient outside int, and it can be a true result too, so a
    // caller cannot tell these cases apart.
    if (c == 0) return -1;
    const std::int64_t p = static_cast<std::int64_t>(a) * b;
    // The division cuts toward zero and the remainder decides the last step: 7 * 1 / 2 gives q =
    // 3, r = 1, and 2 >= 2 moves q to 4; with -7 it goes from -3 to -4.
    std::int64_t q = p / c;
    const std::int64_t r = p % c;
    // Half away from zero: |2r| >= |c| moves one step away from zero.
    const std::int64_t absR2 = (r < 0 ? -r : r) * 2;
    // Widened before the negation, because the smallest int has no positive counterpart in 32
    // bits.
    const std::int64_t absC = c < 0 ? -static_cast<std::int64_t>(c) : c;
    if (absR2 >= absC) q += ((p < 0) != (c < 0)) ? -1 : 1;
    if (q > std::numeric_limits<int>::max() || q < std::numeric_limits<int>::min()) return -1;
    return static_cast<int>(q);
}

double RoundTo(double x, int digits) {
    if (digits == 0) {
        const double r = std::nearbyint(x);
        return std::isfinite(r) ? r : x;
    }
    // Scale by dividing for negative digits (1/100 is not exact, 100 is).
    const double f = IntPower(10.0, digits < 0 ? -digits : digits);
    // RoundTo(0.125, -2) scales to 12.5, a tie that goes to the even 12, and returns 0.12. With
    // positive digits, RoundTo(1250, 2) divides to 12.5 and returns 1200.
    const double scaled = digits < 0 ? x * f : x / f;
    // Beyond 2^53 the double has no digits to round away.
    if (!std::isfinite(scaled) || std::fabs(scaled) >= 9007199254740992.0) return x;
    const double r = std::nearbyint(scaled);
    return digits < 0 ? r / f : r * f;
}

double SimpleRoundTo(double x, int digits) {
    const double f = IntPower(10.0, digits < 0 ? -digits : digits);
    const double scaled = digits < 0 ? x * f : x / f;
    // The same guard as in RoundTo: a NaN, an infinity or a scaling that overflows also hands x
    // back unchanged.
    if (!std::isfinite(scaled) || std::fabs(scaled) >= 9007199254740992.0) return x;
    // Ties go away from zero here, unlike RoundTo: 0.125 at -2 scales to 12.5, becomes 13 and
    // returns 0.13, and -0.125 returns -0.13.
    const double r = x < 0 ? std::trunc(scaled - 0.5) : std::trunc(scaled + 0.5);
    return digits < 0 ? r / f : r * f;
}

double Power(double base, double exponent) { return std::pow(base, exponent); }

double IntPower(double base, int exponent) {
    double result = 1.0;
    // Negated as unsigned, so that the smallest int does not overflow.
    unsigned n = exponent < 0 ? 0u - static_cast<unsigned>(exponent) : static_cast<unsigned>(exponent);
    double b = base;
    // Squares the base once per bit of the exponent and multiplies in the bits that are set: for
    // 10^5 (binary 101) the result takes 10, then 10^4. An exponent of 0 skips the loop and gives
    // 1.
    while (n) {
        if (n & 1u) result *= b;
        b *= b;
        n >>= 1;
    }
    return exponent < 0 ? 1.0 / result : result;
}

bool IsNan(double x) { return std::isnan(x); }
bool IsInfinite(double x) { return std::isinf(x); }

bool SameValue(double a, double b, double epsilon) {
    // As the original: a relative tolerance of 1E-12 when none is given.
    constexpr double resolution = 1e-12;
    // The tolerance grows with the smaller magnitude but does not fall below 1E-12, so values near
    // zero are compared absolutely. For two values near 1000000 it is about 1E-6.
    if (epsilon == 0) epsilon = std::max(std::min(std::fabs(a), std::fabs(b)) * resolution, resolution);
    // With a NaN on either side the last comparison is false, so a NaN equals nothing, itself
    // included.
    return a > b ? (a - b) <= epsilon : (b - a) <= epsilon;
}

// 1.23456 becomes 12345.6 and is stored as 12346, that is 1.2346. Round raises EInvalidOp for a
// NaN or an amount too large for Raw.
Currency Currency::FromDouble(double v) { return FromRaw(Round(v * 10000.0)); }

// ------------------------------------------------------------------- files

bool FileExists(const String& fileName) {
    const QFileInfo fi(fileName);
    return fi.exists() && !fi.isDir();
}

bool DirectoryExists(const String& dir) { return !dir.isEmpty() && QFileInfo(dir).isDir(); }

// A folder answers false without reaching remove. So does a symbolic link whose target is gone,
// since FileExists looks through the link; the link then stays.
bool DeleteFile(const String& fileName) { return FileExists(fileName) && QFile::remove(fileName); }

String ProgramFolder() {
    // Read anew on each call, so a change of the variable takes effect at once, for
    // SettingsFileName too.
    String dir = qEnvironmentVariable("COMPARISON_HOME");
    if (dir.isEmpty()) {
        if (QCoreApplication::instance()) {
            dir = QCoreApplication::applicationDirPath();
        } else {
            // With no application object yet, the kernel's link to the running executable gives
            // the folder.
            dir = QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).absolutePath();
        }
    }
    return IncludeTrailingPathDelimiter(dir);
}

String SettingsFileName() { return ProgramFolder() + QStringLiteral("Comparison.ini"); }

bool QueryPlatformVersion(TPlatformVersion& Version) {
    // The answer is fixed and asks the system nothing, so the result is always true.
    Version.Family = TPlatformVersion::pfNT;
    Version.Major = 10;
    Version.Minor = 0;
    return true;
}
