#pragma once
// Runtime services with the semantics the system's code was written for:
// exceptions, the regional format profile, number and date formatting and
// parsing, rounding, Currency and TDateTime, and 1-based string helpers.

#include "platform/core/Types.h"

#include <QDateTime>
#include <array>
#include <cstdint>
#include <exception>
#include <string>

// ---------------------------------------------------------------- exceptions

class Exception : public std::exception {
public:
    explicit Exception(const String& msg) : FMessage(msg), FUtf8(msg.toStdString()) {}
    ~Exception() override = default;
    const String& Message() const { return FMessage; }
    void SetMessage(const String& m) { FMessage = m; FUtf8 = m.toStdString(); }
    const char* what() const noexcept override { return FUtf8.c_str(); }
    // A formatted message is built with Format: throw EConvertError(Format(...)).
private:
    String FMessage;
    std::string FUtf8;
};

#define COMPARISON_DECLARE_EXCEPTION(Name, Base) \
    class Name : public Base {                   \
    public:                                      \
        using Base::Base;                        \
    };

// The silent abort: ends the current action without a message.
class EAbort : public Exception {
public:
    EAbort() : Exception(QStringLiteral("Operation aborted")) {}
    using Exception::Exception;
};
COMPARISON_DECLARE_EXCEPTION(EConvertError, Exception)
COMPARISON_DECLARE_EXCEPTION(EListError, Exception)
COMPARISON_DECLARE_EXCEPTION(EStringListError, Exception)
COMPARISON_DECLARE_EXCEPTION(EDatabaseError, Exception)
COMPARISON_DECLARE_EXCEPTION(EInvalidOperation, Exception)
COMPARISON_DECLARE_EXCEPTION(EInvalidCast, Exception)
COMPARISON_DECLARE_EXCEPTION(EInvalidPointer, Exception)
COMPARISON_DECLARE_EXCEPTION(EStreamError, Exception)
COMPARISON_DECLARE_EXCEPTION(EReadError, EStreamError)
COMPARISON_DECLARE_EXCEPTION(EWriteError, EStreamError)
COMPARISON_DECLARE_EXCEPTION(EFOpenError, EStreamError)
COMPARISON_DECLARE_EXCEPTION(EFCreateError, EStreamError)
COMPARISON_DECLARE_EXCEPTION(EIniFileException, Exception)
COMPARISON_DECLARE_EXCEPTION(EOutOfResources, Exception)
COMPARISON_DECLARE_EXCEPTION(EVariantError, Exception)
COMPARISON_DECLARE_EXCEPTION(EMathError, Exception)
COMPARISON_DECLARE_EXCEPTION(EZeroDivide, EMathError)
COMPARISON_DECLARE_EXCEPTION(EOverflow, EMathError)
// Round/Trunc of a NaN, an infinity or a value outside 64 bits.
COMPARISON_DECLARE_EXCEPTION(EInvalidOp, EMathError)
COMPARISON_DECLARE_EXCEPTION(EInvalidArgument, Exception)
COMPARISON_DECLARE_EXCEPTION(ERangeError, Exception)
COMPARISON_DECLARE_EXCEPTION(EOSError, Exception)
COMPARISON_DECLARE_EXCEPTION(EInOutError, Exception)

// Raises the silent abort.
[[noreturn]] void Abort();

// --------------------------------------------------------- regional profile

struct TFormatSettings {
    QChar DecimalSeparator = u',';
    QChar ThousandSeparator = QChar(0x00A0);
    QChar DateSeparator = u'.';
    QChar TimeSeparator = u':';
    String ShortDateFormat = QStringLiteral("dd.MM.yyyy");
    String LongDateFormat = QStringLiteral("d MMMM yyyy 'г.'");
    String ShortTimeFormat = QStringLiteral("h:mm");
    String LongTimeFormat = QStringLiteral("h:mm:ss");
    String CurrencyString = QStringLiteral("₽");
    int CurrencyFormat = 3;      // 0 "$1", 1 "1$", 2 "$ 1", 3 "1 $"
    int NegCurrFormat = 8;
    int CurrencyDecimals = 2;
    String TimeAMString;
    String TimePMString;
    QChar ListSeparator = u';';
    // Names for "mmm", "mmmm", "ddd", "dddd"; days start with Sunday. A
    // format with a day number takes "mmmm" from GenitiveMonthNames.
    // The defaults are the Russian ones (nominative month names).
    std::array<String, 12> ShortMonthNames = {
        QStringLiteral("янв"), QStringLiteral("фев"), QStringLiteral("мар"), QStringLiteral("апр"),
        QStringLiteral("май"), QStringLiteral("июн"), QStringLiteral("июл"), QStringLiteral("авг"),
        QStringLiteral("сен"), QStringLiteral("окт"), QStringLiteral("ноя"), QStringLiteral("дек")};
    std::array<String, 12> LongMonthNames = {
        QStringLiteral("Январь"), QStringLiteral("Февраль"), QStringLiteral("Март"), QStringLiteral("Апрель"),
        QStringLiteral("Май"), QStringLiteral("Июнь"), QStringLiteral("Июль"), QStringLiteral("Август"),
        QStringLiteral("Сентябрь"), QStringLiteral("Октябрь"), QStringLiteral("Ноябрь"), QStringLiteral("Декабрь")};
    // The month as it is written after a day number ("5 марта"): Russian
    // declines it, other languages write the plain name.
    std::array<String, 12> GenitiveMonthNames = {
        QStringLiteral("января"), QStringLiteral("февраля"), QStringLiteral("марта"), QStringLiteral("апреля"),
        QStringLiteral("мая"), QStringLiteral("июня"), QStringLiteral("июля"), QStringLiteral("августа"),
        QStringLiteral("сентября"), QStringLiteral("октября"), QStringLiteral("ноября"), QStringLiteral("декабря")};
    std::array<String, 7> ShortDayNames = {
        QStringLiteral("Вс"), QStringLiteral("Пн"), QStringLiteral("Вт"), QStringLiteral("Ср"),
        QStringLiteral("Чт"), QStringLiteral("Пт"), QStringLiteral("Сб")};
    std::array<String, 7> LongDayNames = {
        QStringLiteral("воскресенье"), QStringLiteral("понедельник"), QStringLiteral("вторник"), QStringLiteral("среда"),
        QStringLiteral("четверг"), QStringLiteral("пятница"), QStringLiteral("суббота")};

    // The Russian profile tests pin: ',' decimal, U+00A0 thousands,
    // "dd.MM.yyyy", '.' and ':'.
    static TFormatSettings Russian();
    // A '.' decimal profile ("en" style): '.' decimal, ',' thousands,
    // "M/d/yyyy", '/' and ':'.
    static TFormatSettings Point();
    // Built from the system locale.
    static TFormatSettings FromSystemLocale();
};

// The process-wide settings (from the system locale at start; tests replace
// them through SetFormatSettings).
TFormatSettings& FormatSettings();
void SetFormatSettings(const TFormatSettings& fs);

// ----------------------------------------------------------------- numbers

// Ties to even, as the original runtime rounds.
std::int64_t Round(double x);
std::int64_t Trunc(double x);
double Frac(double x);
double Int(double x);
// (a * b) / c with the intermediate in 64 bits, rounded half away from zero.
// A zero divisor answers -1: callers that could divide by zero must not rely on it.
int MulDiv(int a, int b, int c);
// Rounds x to 10^digits (RoundTo(1.234, -2) = 1.23), ties to even on the scaled value.
double RoundTo(double x, int digits);
double SimpleRoundTo(double x, int digits = -2);
double Power(double base, double exponent);
double IntPower(double base, int exponent);
bool IsNan(double x);
bool IsInfinite(double x);
bool SameValue(double a, double b, double epsilon = 0);

// Currency: a signed 64-bit integer of value x 10000.
struct Currency {
    std::int64_t Raw = 0;  // value x 10000
    constexpr Currency() = default;
    static Currency FromRaw(std::int64_t raw) { Currency c; c.Raw = raw; return c; }
    static Currency FromDouble(double v);  // rounded to 4 decimals, ties to even
    static Currency FromInt(std::int64_t v) { return FromRaw(v * 10000); }
    double ToDouble() const { return static_cast<double>(Raw) / 10000.0; }
    Currency operator+(Currency o) const { return FromRaw(Raw + o.Raw); }
    Currency operator-(Currency o) const { return FromRaw(Raw - o.Raw); }
    Currency operator-() const { return FromRaw(-Raw); }
    bool operator==(Currency o) const { return Raw == o.Raw; }
    bool operator!=(Currency o) const { return Raw != o.Raw; }
    bool operator<(Currency o) const { return Raw < o.Raw; }
    bool operator<=(Currency o) const { return Raw <= o.Raw; }
    bool operator>(Currency o) const { return Raw > o.Raw; }
    bool operator>=(Currency o) const { return Raw >= o.Raw; }
};

// ------------------------------------------------------------------ dates

// Days since 1899-12-30; the fraction is the time of day. For negative
// values the fraction is still the time of day counted forward (-1.25 is
// 1899-12-29 06:00), as the original runtime has it.
using TDateTime = double;

TDateTime QDateTimeToDateTime(const QDateTime& dt);  // local wall time, no zone shift
QDateTime DateTimeToQDateTime(TDateTime dt);
TDateTime EncodeDate(int year, int month, int day);          // EConvertError on a bad date
TDateTime EncodeTime(int hour, int min, int sec, int msec);  // EConvertError on a bad time
bool TryEncodeDate(int year, int month, int day, TDateTime& out);
bool TryEncodeTime(int hour, int min, int sec, int msec, TDateTime& out);
void DecodeDate(TDateTime dt, int& year, int& month, int& day);
void DecodeTime(TDateTime dt, int& hour, int& min, int& sec, int& msec);
TDateTime DateOf(TDateTime dt);
TDateTime TimeOf(TDateTime dt);
int DayOfWeek(TDateTime dt);  // 1 = Sunday .. 7 = Saturday
bool IsLeapYear(int year);
int DaysInAMonth(int year, int month);
TDateTime IncMonth(TDateTime dt, int months = 1);

// "Now", "Date" and "Time" go through the replaceable clock (Clock.h).
TDateTime Now();
TDateTime Date();
TDateTime Time();

// ------------------------------------------------------ formatting, parsing

enum TFloatFormat { ffGeneral, ffExponent, ffFixed, ffNumber, ffCurrency };

String IntToStr(std::int64_t v);
String IntToHex(std::int64_t v, int digits);
// The integer readers accept leading (not trailing) blanks, a sign, and hex
// after '$' or "0x". StrToInt, StrToIntDef and TryStrToInt take the 32-bit
// range as the original's Integer does; TryStrToInt64 the 64-bit one.
std::int64_t StrToInt(const String& s);  // EConvertError "'%s' is not a valid integer value"
std::int64_t StrToIntDef(const String& s, std::int64_t def);
bool TryStrToInt(const String& s, int& out);
bool TryStrToInt64(const String& s, std::int64_t& out);

// General format with 15 significant digits: fixed notation from 1E-5 up to
// 15 integer digits, else "1,5E-7" / "1E15"; "NAN", "INF", "-INF".
String FloatToStr(double v);
String FloatToStr(double v, const TFormatSettings& fs);
// Precision is clamped to 2..18 significant digits. Digits: decimals for
// ffFixed/ffNumber/ffCurrency (0..18), minimum exponent digits for
// ffExponent (0..4), unused by ffGeneral. Rounding to the decimals is half
// away from zero.
String FloatToStrF(double v, TFloatFormat format, int precision, int digits);
String FloatToStrF(double v, TFloatFormat format, int precision, int digits, const TFormatSettings& fs);
// Sections "positive;negative;zero" with 0 # . , E+ E- e+ e- and quoted
// literals; an empty format is FloatToStr.
String FormatFloat(const String& format, double v);
String FormatFloat(const String& format, double v, const TFormatSettings& fs);
// FormatFloat's layout applied to the exact decimal value of a Currency
// (no binary rounding on the way: 1,005 with "0.00" is "1,01").
String FormatCurr(const String& format, Currency v);
String FormatCurr(const String& format, Currency v, const TFormatSettings& fs);
String CurrToStr(Currency v);
String CurrToStrF(Currency v, TFloatFormat format, int digits);
String CurrToStrF(Currency v, TFloatFormat format, int digits, const TFormatSettings& fs);
double StrToFloat(const String& s);  // EConvertError "'%s' is not a valid floating point value"
double StrToFloat(const String& s, const TFormatSettings& fs);
double StrToFloatDef(const String& s, double def);
bool TryStrToFloat(const String& s, double& out);
bool TryStrToFloat(const String& s, double& out, const TFormatSettings& fs);
Currency StrToCurr(const String& s);
bool TryStrToCurr(const String& s, Currency& out);

String FormatDateTime(const String& format, TDateTime dt);
String FormatDateTime(const String& format, TDateTime dt, const TFormatSettings& fs);
// FormatDateTime in the form of a procedure with a result parameter.
void DateTimeToString(String& result, const String& format, TDateTime dt);
void DateTimeToString(String& result, const String& format, TDateTime dt, const TFormatSettings& fs);
String DateToStr(TDateTime dt);
String TimeToStr(TDateTime dt);
String DateTimeToStr(TDateTime dt);
TDateTime StrToDate(const String& s);
TDateTime StrToTime(const String& s);
TDateTime StrToDateTime(const String& s);  // EConvertError "'%s' is not a valid date and time"
TDateTime StrToDateTime(const String& s, const TFormatSettings& fs);
bool TryStrToDate(const String& s, TDateTime& out);
bool TryStrToDate(const String& s, TDateTime& out, const TFormatSettings& fs);
bool TryStrToTime(const String& s, TDateTime& out);
bool TryStrToTime(const String& s, TDateTime& out, const TFormatSettings& fs);
bool TryStrToDateTime(const String& s, TDateTime& out);
bool TryStrToDateTime(const String& s, TDateTime& out, const TFormatSettings& fs);

// One argument of Format: an integer, a float, a string or a pointer-sized value.
struct TVarRec {
    enum Kind { vtInt, vtFloat, vtString } kind = vtInt;
    std::int64_t i = 0;
    double f = 0;
    String s;
    TVarRec(int v) : kind(vtInt), i(v) {}
    TVarRec(unsigned v) : kind(vtInt), i(v) {}
    TVarRec(long v) : kind(vtInt), i(v) {}
    TVarRec(long long v) : kind(vtInt), i(v) {}
    TVarRec(unsigned long v) : kind(vtInt), i(static_cast<std::int64_t>(v)) {}
    TVarRec(unsigned long long v) : kind(vtInt), i(static_cast<std::int64_t>(v)) {}
    TVarRec(double v) : kind(vtFloat), f(v) {}
    TVarRec(const String& v) : kind(vtString), s(v) {}
    TVarRec(const char* v) : kind(vtString), s(QString::fromUtf8(v)) {}
    TVarRec(const char16_t* v) : kind(vtString), s(QString::fromUtf16(v)) {}
};
// %d %u %s %g %f %e %n %m %x %p with width, precision, '-' and '*', "%%";
// the decimal separator of the settings. A mismatched argument raises
// EConvertError ("Format '%s' invalid or incompatible with argument").
String Format(const String& format, std::initializer_list<TVarRec> args);
String Format(const String& format, std::initializer_list<TVarRec> args, const TFormatSettings& fs);

// ------------------------------------------------------- 1-based strings

int Length(const String& s);
// 1-based position of sub in s, 0 when absent.
int Pos(const String& sub, const String& s, int offset = 1);
// Copy(s, index, count): index is 1-based; out-of-range parts are clipped.
String Copy(const String& s, int index, int count);
void Delete(String& s, int index, int count);
void Insert(const String& sub, String& s, int index);
String StringOfChar(QChar c, int count);
String Trim(const String& s);       // removes chars <= ' ' at both ends
String TrimLeft(const String& s);
String TrimRight(const String& s);
String UpperCase(const String& s);  // ASCII only
String LowerCase(const String& s);  // ASCII only
String AnsiUpperCase(const String& s);
String AnsiLowerCase(const String& s);
int CompareStr(const String& a, const String& b);
int CompareText(const String& a, const String& b);      // ASCII case-insensitive
int AnsiCompareStr(const String& a, const String& b);   // locale-aware
int AnsiCompareText(const String& a, const String& b);  // locale-aware, case-insensitive
bool SameText(const String& a, const String& b);
bool AnsiSameText(const String& a, const String& b);
String StringReplace(const String& s, const String& from, const String& to, bool all = true, bool ignoreCase = false);
String QuotedStr(const String& s);
String AnsiQuotedStr(const String& s, QChar quote);
String AnsiDequotedStr(const String& s, QChar quote);
bool StartsText(const String& sub, const String& s);
bool EndsText(const String& sub, const String& s);
String IncludeTrailingPathDelimiter(const String& path);
String ExtractFilePath(const String& fileName);
String ExtractFileName(const String& fileName);
String ExtractFileExt(const String& fileName);
String ChangeFileExt(const String& fileName, const String& ext);
bool FileExists(const String& fileName);
bool DirectoryExists(const String& dir);
bool DeleteFile(const String& fileName);

// What the platform's version query tells (family and version numbers).
struct TPlatformVersion {
    enum TFamily { pfWin9x, pfNT, pfOther };
    TFamily Family = pfOther;
    int Major = 0;
    int Minor = 0;
};
// The version of the platform the program runs on; false when the query
// fails. This platform answers as a current system of the NT family, since
// it offers everything that family's answer promises (aligned single-line
// edits, Unicode window texts).
bool QueryPlatformVersion(TPlatformVersion& Version);

// The program's folder: COMPARISON_HOME when set, otherwise the folder of
// the executable; always with a trailing '/'.
String ProgramFolder();

// "Comparison.ini", the settings file in the program's folder.
String SettingsFileName();
