// Number formatting and parsing: FloatToStrF, FormatFloat, CurrToStrF,
// StrToFloat, the integer conversions and Format.
//
// All float output goes through one decimal form (digits and the position
// of the decimal point, as the original runtime's float record). The
// digits are first rounded correctly from the binary value to at most the
// requested significant digits, then, for a number of decimals, rounded
// half away from zero on the decimal digits, as the original does.
//
// The original ran on 80-bit values and rounded their 18-digit decimal
// form; our values are doubles, whose 16th and 17th digits are binary
// noise. FormatFloat therefore works on 15 significant digits (values of
// 1E15 and more, which are whole, on their shortest exact form), so that
// FormatFloat("0.00", 2.675) is "2,68" as the decimal text the user typed
// says, and 0.09*10 prints as 0,9.

#include "platform/core/SysUtils.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

// The text of a 32-bit value when it fits one (as the original's Integer
// arguments), else of the full 64 bits.
std::uint64_t UnsignedOf(std::int64_t v) {
    // The step through int32 keeps the low 32 bits: -2147483648 gives 80000000 in hex, while
    // -2147483649 no longer fits and gives FFFFFFFF7FFFFFFF.
    if (v >= std::numeric_limits<std::int32_t>::min() && v <= std::numeric_limits<std::int32_t>::max())
        return static_cast<std::uint32_t>(static_cast<std::int32_t>(v));
    return static_cast<std::uint64_t>(v);
}

// value = 0.D1D2D3... x 10^Exponent; no trailing zeros; empty digits = zero.
struct TDecimal {
    // Negative may be set on a zero, from -0.0 or after rounding, so code that prints a sign also
    // tests IsZero. As examples, 123.45 is "12345" with Exponent 3, and 0.05 is "5" with Exponent
    // -1.
    bool Negative = false;
    std::string Digits;
    int Exponent = 0;
    bool IsZero() const { return Digits.empty(); }
};

void StripZeros(TDecimal& d) {
    while (!d.Digits.empty() && d.Digits.back() == '0') d.Digits.pop_back();
    // Zero has a single form, with Exponent 0, whatever the value was before rounding.
    if (d.Digits.empty()) d.Exponent = 0;
}

// Keeps `keep` leading digits, rounding half away from zero.
void RoundDigits(TDecimal& d, int keep) {
    // A negative keep means that the first digit lies at least two places below the last one kept,
    // so the value is under a tenth of that unit and rounds to zero.
    if (keep < 0) { d.Digits.clear(); d.Exponent = 0; return; }
    if (static_cast<int>(d.Digits.size()) <= keep) return;
    // keep may be 0, and then the first digit decides alone. To two decimals, 0.004 (Exponent -2)
    // becomes zero, and 0.006 goes through the carry below to "1" with Exponent -1, that is 0.01.
    const bool up = d.Digits[keep] >= '5';
    d.Digits.resize(keep);
    if (up) {
        int i = keep - 1;
        while (i >= 0 && d.Digits[i] == '9') d.Digits[i--] = '0';
        if (i >= 0) {
            ++d.Digits[i];
        } else {
            // The carry ran past the first digit, so a new leading 1 moves the point by one. 9.99
            // kept to two digits goes from "99" to "00", then "10" with Exponent 2, which strips
            // to "1", the value 10.
            d.Digits.insert(d.Digits.begin(), '1');
            d.Digits.resize(std::max(keep, 1));
            ++d.Exponent;
        }
    }
    StripZeros(d);
}

// Correctly rounded to `precision` significant digits (1..18).
TDecimal ToDecimal(double v, int precision) {
    TDecimal d;
    // signbit also sees the sign of -0.0, which a comparison with 0 would miss.
    d.Negative = std::signbit(v);
    const double a = std::fabs(v);
    if (a == 0) return d;
    // to_chars, unlike printf, ignores the C locale (Qt sets it from the
    // environment, and a ',' there would corrupt the digits).
    char buf[64];
    // The last argument counts digits after the point, and one digit stands before it, hence
    // precision - 1.
    const auto res = std::to_chars(buf, buf + sizeof buf, a, std::chars_format::scientific, precision - 1);
    // "d.ddde+xx"
    std::string s(buf, res.ptr);
    const auto e = s.find('e');
    for (std::size_t i = 0; i < e; ++i)
        if (s[i] != '.') d.Digits += s[i];
    // atoi needs a terminated string, which the copy in s provides; to_chars does not terminate
    // buf. The added 1 turns d.ddd into 0.dddd: 123.45 is written 1.2345e+02 and gets Exponent 3.
    d.Exponent = std::atoi(s.c_str() + e + 1) + 1;
    StripZeros(d);
    return d;
}

// The decimal form FormatFloat works on (see the head of the file).
TDecimal ToDecimalForFormat(double v) {
    // Fifteen digits turn 2.675, stored slightly below that value, into exactly "2675", so the
    // later rounding on decimal digits sees a true half and goes up.
    if (std::fabs(v) < 1e15) return ToDecimal(v, 15);
    TDecimal d;
    d.Negative = std::signbit(v);
    char buf[64];
    // Without a precision argument, to_chars writes the shortest text that reads back as the same
    // double.
    const auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(v), std::chars_format::scientific);
    std::string s(buf, res.ptr);
    const auto e = s.find('e');
    for (std::size_t i = 0; i < e; ++i)
        if (s[i] != '.') d.Digits += s[i];
    d.Exponent = std::atoi(s.c_str() + e + 1) + 1;
    StripZeros(d);
    return d;
}

// Rounded to `precision` significant digits, then to `decimals` decimals.
TDecimal ToDecimal(double v, int precision, int decimals) {
    TDecimal d = ToDecimal(v, precision);
    // The digits to keep are those before the point plus the decimals: 123.456 has Exponent 3, so
    // two decimals keep five digits and give 123.46.
    if (!d.IsZero()) RoundDigits(d, d.Exponent + decimals);
    return d;
}

String Ascii(const std::string& s) { return QString::fromLatin1(s.data(), static_cast<qsizetype>(s.size())); }

// Positions outside the stored digits read as '0'. Callers rely on this for the zeros that
// StripZeros removed and for those between the point and the first digit of a small number.
char DigitAt(const TDecimal& d, int i) {
    return i >= 0 && i < static_cast<int>(d.Digits.size()) ? d.Digits[i] : '0';
}

String Group(const std::string& intDigits, QChar sep) {
    String r;
    const int n = static_cast<int>(intDigits.size());
    for (int i = 0; i < n; ++i) {
        r += QChar(intDigits[i]);
        // A separator follows a digit when the count of digits still to come is a multiple of
        // three: in 1234567 the first one comes after the 1, with six left. A null separator turns
        // grouping off.
        const int left = n - 1 - i;
        if (left > 0 && left % 3 == 0 && !sep.isNull()) r += sep;
    }
    return r;
}

// The integer digits of a decimal form ("0" for less than one).
std::string IntDigits(const TDecimal& d) {
    if (d.Exponent <= 0) return "0";
    std::string r;
    // Runs past the stored digits where needed: "12" with Exponent 4 gives "1200".
    for (int i = 0; i < d.Exponent; ++i) r += DigitAt(d, i);
    return r;
}

std::string FracDigits(const TDecimal& d, int count) {
    std::string r;
    // For 0.05, Exponent is -1, so the first index is -1 and reads '0', and the second reads '5',
    // giving "05".
    for (int i = 0; i < count; ++i) r += DigitAt(d, d.Exponent + i);
    return r;
}

String ExponentText(int e, bool plus, int minDigits) {
    // plus affects just exponents of zero and above; a negative one has its '-' either way. An
    // exponent of 7 with plus and three digits gives "+007".
    String r = e < 0 ? QStringLiteral("-") : (plus ? QStringLiteral("+") : String());
    String n = QString::number(e < 0 ? -e : e);
    while (n.size() < minDigits) n.prepend(u'0');
    return r + n;
}

String SpecialText(double v) {
    // NaN is tested first, because v < 0 is false for it and it would come out as "INF".
    if (std::isnan(v)) return QStringLiteral("NAN");
    return v < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
}

String FormatGeneral(const TDecimal& d, int precision, const TFormatSettings& fs) {
    if (d.IsZero()) return QStringLiteral("0");
    String r = d.Negative ? QStringLiteral("-") : String();
    // Fixed notation from 1E-5 up to the precision's count of integer digits.
    if (d.Exponent > precision || d.Exponent < -4) {
        // At precision 15, 1E15 has Exponent 16 and comes here, while 1E14 has 15 and is written
        // out in full. At the small end 0.00001 has Exponent -4 and stays fixed, and 0.000001
        // becomes "1E-6".
        r += QChar(d.Digits[0]);
        if (d.Digits.size() > 1) r += fs.DecimalSeparator + Ascii(d.Digits.substr(1));
        r += u'E' + ExponentText(d.Exponent - 1, false, 0);
        return r;
    }
    if (d.Exponent <= 0) {
        r += u'0';
        r += fs.DecimalSeparator;
        // Zeros between the point and the first digit: 0.05 has Exponent -1 and needs one.
        r += String(-d.Exponent, u'0');
        r += Ascii(d.Digits);
        return r;
    }
    r += Ascii(IntDigits(d));
    // A whole number has no digits past Exponent and gets no separator.
    if (static_cast<int>(d.Digits.size()) > d.Exponent) r += fs.DecimalSeparator + Ascii(d.Digits.substr(d.Exponent));
    return r;
}

// precision counts the digit before the point too, and DigitAt fills missing ones with zeros: 1500
// with precision 4 and three exponent digits gives 1, the separator, then "500E+003".
String FormatExponent(const TDecimal& d, int precision, int digits, const TFormatSettings& fs) {
    String r = d.Negative && !d.IsZero() ? QStringLiteral("-") : String();
    r += QChar(DigitAt(d, 0));
    r += fs.DecimalSeparator;
    for (int i = 1; i < precision; ++i) r += QChar(DigitAt(d, i));
    r += u'E' + ExponentText(d.IsZero() ? 0 : d.Exponent - 1, true, digits);
    return r;
}

// The amount with the currency symbol placed as the profile says.
String PlaceCurrency(const String& amount, bool negative, const TFormatSettings& fs) {
    // The amount must come without a sign, since the layout adds the minus or the brackets itself.
    const String& c = fs.CurrencyString;
    if (!negative) {
        // For an amount of 5 and the symbol $, the codes 0 to 2 give "$5", "5$" and "$ 5"; other
        // values give "5 $".
        switch (fs.CurrencyFormat) {
        case 0: return c + amount;
        case 1: return amount + c;
        case 2: return c + u' ' + amount;
        default: return amount + u' ' + c;
        }
    }
    // Codes 0, 4, 14 and the default use brackets instead of a minus. For 5 and $, code 1 gives
    // "-$5", 8 gives "-5 $" and the default "(5 $)".
    switch (fs.NegCurrFormat) {
    case 0: return u'(' + c + amount + u')';
    case 1: return u'-' + c + amount;
    case 2: return c + u'-' + amount;
    case 3: return c + amount + u'-';
    case 4: return u'(' + amount + c + u')';
    case 5: return u'-' + amount + c;
    case 6: return amount + u'-' + c;
    case 7: return amount + c + u'-';
    case 8: return u'-' + amount + u' ' + c;
    case 9: return u'-' + c + u' ' + amount;
    case 10: return amount + u' ' + c + u'-';
    case 11: return c + u' ' + amount + u'-';
    case 12: return c + u' ' + u'-' + amount;
    case 13: return amount + u'-' + u' ' + c;
    case 14: return u'(' + c + u' ' + amount + u')';
    default: return u'(' + amount + u' ' + c + u')';
    }
}

// Fixed, number and currency layouts of a decimal form already rounded to
// `digits` decimals.
String FormatFixedLike(const TDecimal& d, TFloatFormat format, int digits, const TFormatSettings& fs) {
    // A value that was rounded to zero loses its sign, so -0.004 with two decimals prints as a
    // plain zero.
    const bool negative = d.Negative && !d.IsZero();
    const std::string intPart = IntDigits(d);
    String amount = format == ffFixed ? Ascii(intPart) : Group(intPart, fs.ThousandSeparator);
    if (digits > 0) amount += fs.DecimalSeparator + Ascii(FracDigits(d, digits));
    if (format == ffCurrency) return PlaceCurrency(amount, negative, fs);
    return negative ? u'-' + amount : amount;
}

}  // namespace

String FloatToStrF(double v, TFloatFormat format, int precision, int digits, const TFormatSettings& fs) {
    // Infinities and NaN have no digits to lay out, so they leave before the conversion.
    if (!std::isfinite(v)) return SpecialText(v);
    // ToDecimal takes 1 to 18 digits; the lower bound of 2 also means that FormatExponent has at
    // least one digit to put after its separator.
    precision = std::clamp(precision, 2, 18);
    switch (format) {
    case ffGeneral:
        return FormatGeneral(ToDecimal(v, precision), precision, fs);
    case ffExponent:
        return FormatExponent(ToDecimal(v, precision), precision, std::clamp(digits, 0, 4), fs);
    case ffFixed:
    case ffNumber:
    case ffCurrency: {
        digits = std::clamp(digits, 0, 18);
        // The test below uses the rounded value, so a carry that adds an integer digit is counted.
        // The fallback starts again from v, as d has already been rounded to the decimals.
        const TDecimal d = ToDecimal(v, precision, digits);
        // More integer digits than the precision holds: general notation.
        if (d.Exponent > precision) return FormatGeneral(ToDecimal(v, precision), precision, fs);
        return FormatFixedLike(d, format, digits, fs);
    }
    }
    return String();
}

String FloatToStrF(double v, TFloatFormat format, int precision, int digits) {
    return FloatToStrF(v, format, precision, digits, FormatSettings());
}

// Fifteen digits hide the binary noise of sums: 0.1 + 0.2 prints as 0.3, with the separator of the
// settings.
String FloatToStr(double v, const TFormatSettings& fs) { return FloatToStrF(v, ffGeneral, 15, 0, fs); }
String FloatToStr(double v) { return FloatToStr(v, FormatSettings()); }

// ------------------------------------------------------------ FormatFloat

namespace {

// What Scan learns about one section before ApplySection lays it out. "#,##0.0#" gives IntCount 4,
// FirstIntZero 3, DecCount 2, LastDecZero 1 and Thousands set.
struct TSectionInfo {
    int IntCount = 0;         // placeholders before the decimal point
    int DecCount = 0;         // placeholders after it
    int FirstIntZero = -1;    // index of the first '0' among the integer ones
    int LastDecZero = 0;      // decimals that must show (up to the last '0')
    bool Thousands = false;
    bool Scientific = false;
    bool ExpPlus = false;
    int ExpDigits = 0;
};

// Splits a FormatFloat format into its sections (';' outside quotes).
std::vector<String> Sections(const String& f) {
    // Starts with one empty section, so the result has at least one element even for an empty
    // format, and FormatDecimal may read the first without a check.
    std::vector<String> out(1);
    for (qsizetype i = 0; i < f.size(); ++i) {
        const QChar c = f[i];
        if (c == u'"' || c == u'\'') {
            qsizetype end = f.indexOf(c, i + 1);
            if (end < 0) end = f.size() - 1;
            // The quotes stay in the section, because Scan and ApplySection have to skip the
            // quoted text themselves. An unclosed quote takes the rest of the format, semicolons
            // included.
            out.back() += f.mid(i, end - i + 1);
            i = end;
            continue;
        }
        if (c == u';') { out.emplace_back(); continue; }
        out.back() += c;
    }
    return out;
}

bool IsExponentAt(const String& f, qsizetype i) {
    // An E counts as an exponent only with a sign right after it; otherwise it is copied as a
    // letter.
    return (f[i] == u'E' || f[i] == u'e') && i + 1 < f.size() && (f[i + 1] == u'+' || f[i + 1] == u'-');
}

TSectionInfo Scan(const String& f) {
    TSectionInfo s;
    bool point = false;
    for (qsizetype i = 0; i < f.size(); ++i) {
        const QChar c = f[i];
        if (c == u'"' || c == u'\'') {
            const qsizetype end = f.indexOf(c, i + 1);
            i = end < 0 ? f.size() : end;
            continue;
        }
        if (c == u'0' || c == u'#') {
            if (point) {
                ++s.DecCount;
                if (c == u'0') s.LastDecZero = s.DecCount;
            } else {
                // Placeholders to the right of the first '0' must show a digit, even if they are
                // '#', so the index of the first one is enough to remember.
                if (c == u'0' && s.FirstIntZero < 0) s.FirstIntZero = s.IntCount;
                ++s.IntCount;
            }
        } else if (c == u'.') {
            point = true;
        } else if (c == u',') {
            // A comma turns on grouping wherever it stands before the point; its exact place does
            // not matter, and ApplySection prints no commas from the format.
            if (!point) s.Thousands = true;
        } else if (IsExponentAt(f, i)) {
            s.Scientific = true;
            s.ExpPlus = f[i + 1] == u'+';
            i += 2;
            while (i < f.size() && f[i] == u'0') { ++s.ExpDigits; ++i; }
            // At most four exponent digits are padded; longer runs of zeros are still skipped when
            // the section is laid out.
            s.ExpDigits = std::min(s.ExpDigits, 4);
            break;  // placeholders after the exponent are not digits of the number
        }
    }
    return s;
}

String ApplySection(const String& f, const TSectionInfo& s, const TDecimal& src, bool withMinus,
                    const TFormatSettings& fs) {
    TDecimal d = src;
    std::string intDigits;
    std::string fracDigits;
    int exponent = 0;
    if (s.Scientific) {
        // The placeholders together set the significant digits, with at least one kept.
        const int total = std::clamp(s.IntCount + s.DecCount, 1, 18);
        RoundDigits(d, total);
        if (!d.IsZero()) {
            // The integer placeholders take the leading digits and the exponent makes up the
            // difference. With "0.00E+00", 12345 is rounded to "123" with Exponent 5, so the
            // exponent is 4 and the digits split into "1" and "23".
            exponent = d.Exponent - s.IntCount;
            for (int i = 0; i < s.IntCount; ++i) intDigits += DigitAt(d, i);
            for (int i = 0; i < s.DecCount; ++i) fracDigits += DigitAt(d, s.IntCount + i);
        } else {
            fracDigits.assign(s.DecCount, '0');
        }
    } else {
        if (!d.IsZero()) RoundDigits(d, d.Exponent + s.DecCount);
        // Below one, intDigits stays empty instead of taking the "0" of IntDigits, so "#.##"
        // prints 0.5 without a leading zero.
        if (d.Exponent > 0) intDigits = IntDigits(d);
        fracDigits = FracDigits(d, s.DecCount);
    }
    // Leading zeros only where '0' placeholders ask for them.
    const std::size_t required = s.FirstIntZero >= 0 ? static_cast<std::size_t>(s.IntCount - s.FirstIntZero) : 0;
    // "0##" has its first '0' at index 0, so three digits are required and 5 prints as "005".
    if (intDigits.size() < required) intDigits.insert(0, required - intDigits.size(), '0');
    // Trailing zeros go until the last '0' placeholder is reached: with "0.0##", 1.5 has "500"
    // here and keeps "5", and 2 has "000" and keeps one "0".
    while (static_cast<int>(fracDigits.size()) > s.LastDecZero && !fracDigits.empty() && fracDigits.back() == '0')
        fracDigits.pop_back();

    const bool thousands = s.Thousands && !s.Scientific;
    const int len = static_cast<int>(intDigits.size());
    String out;
    // Tested after the rounding above, so a value that became zero prints without a minus.
    if (withMinus && !d.IsZero()) out += u'-';
    auto emitInt = [&](int idx) {  // idx: index in intDigits
        out += QChar(intDigits[idx]);
        const int fromRight = len - 1 - idx;
        if (thousands && fromRight > 0 && fromRight % 3 == 0 && !fs.ThousandSeparator.isNull())
            out += fs.ThousandSeparator;
    };
    int intSeen = 0, decSeen = 0;
    bool point = false, intDone = false;
    auto flushExcess = [&]() {  // digits beyond the integer placeholders
        // Runs its body once, at whichever comes first: an integer placeholder, the point, the
        // exponent or the end. With "0", 1234 prints "123" ahead of the first placeholder, which
        // then prints the 4, and literal text before it stays in front of the number.
        if (intDone) return;
        intDone = true;
        for (int i = 0; i < len - s.IntCount; ++i) emitInt(i);
    };
    for (qsizetype i = 0; i < f.size(); ++i) {
        const QChar c = f[i];
        if (c == u'"' || c == u'\'') {
            qsizetype end = f.indexOf(c, i + 1);
            if (end < 0) end = f.size();
            out += f.mid(i + 1, end - i - 1);
            i = end;
            continue;
        }
        if ((c == u'0' || c == u'#') && !point) {
            flushExcess();
            // Digits are matched to placeholders from the right. For 12 in "#,##0" the indexes run
            // -2, -1, 0, 1, so the first two placeholders print nothing and the last two print 1
            // and 2.
            const int idx = len - (s.IntCount - intSeen);
            // Placeholders after the exponent are not digits of the number
            // (Scan stops there): they show nothing.
            if (idx >= 0 && idx < len) emitInt(idx);
            ++intSeen;
        } else if ((c == u'0' || c == u'#') && point) {
            if (decSeen < static_cast<int>(fracDigits.size())) out += QChar(fracDigits[decSeen]);
            ++decSeen;
        } else if (c == u'.') {
            if (point) continue;
            // A section such as ".00" has no integer placeholder, so the integer part has to come
            // out here: 12.5 gives 12, the separator and "50".
            flushExcess();
            point = true;
            // With no decimals left the separator goes too: "0.##" prints 2 as "2".
            if (!fracDigits.empty()) out += fs.DecimalSeparator;
        } else if (c == u',') {
            continue;
        } else if (IsExponentAt(f, i)) {
            flushExcess();
            out += c;
            out += ExponentText(exponent, s.ExpPlus, s.ExpDigits);
            i += 2;
            while (i < f.size() && f[i] == u'0') ++i;
            // The loop adds one itself, so this step back keeps the character after the exponent
            // from being skipped.
            --i;
        } else {
            out += c;
        }
    }
    flushExcess();
    return out;
}

// Picks the section for the value and lays the value out by it; `general`
// gives the text where no section applies.
template <typename General>
String FormatDecimal(const String& format, const TDecimal& d, const TFormatSettings& fs, General general) {
    const std::vector<String> sections = Sections(format);
    int index = 0;
    // The third section is for zero and the second for negative values. An empty or absent one
    // leaves index at 0, the first section.
    if (d.IsZero() && sections.size() > 2 && !sections[2].isEmpty()) index = 2;
    else if (d.Negative && !d.IsZero() && sections.size() > 1 && !sections[1].isEmpty()) index = 1;
    const String& section = sections[index];
    if (section.isEmpty()) return general();
    const TSectionInfo info = Scan(section);
    // Beyond 18 integer digits a plain layout means nothing: general form.
    if (!info.Scientific && d.Exponent > 18) return general();
    TDecimal magnitude = d;
    magnitude.Negative = false;
    // The minus is added only in the first section. A section of its own for negative values
    // supplies its own sign: "0;(0)" prints -5 as "(5)".
    return ApplySection(section, info, magnitude, index == 0 && d.Negative, fs);
}

}  // namespace

String FormatFloat(const String& format, double v, const TFormatSettings& fs) {
    if (!std::isfinite(v)) return SpecialText(v);
    return FormatDecimal(format, ToDecimalForFormat(v), fs, [&] { return FloatToStrF(v, ffGeneral, 15, 0, fs); });
}

String FormatFloat(const String& format, double v) { return FormatFloat(format, v, FormatSettings()); }

// --------------------------------------------------------------- Currency

namespace {

TDecimal CurrencyDecimal(Currency v) {
    TDecimal d;
    d.Negative = v.Raw < 0;
    // The magnitude as an unsigned value: -2^63 has no positive int64.
    const std::uint64_t mag = v.Raw < 0 ? 0 - static_cast<std::uint64_t>(v.Raw) : static_cast<std::uint64_t>(v.Raw);
    if (mag == 0) return d;
    // Raw counts ten-thousandths, so the point stands four digits from the right: 123456700 has
    // nine digits, giving Exponent 5 and the value 12345.67. No double is involved, so the digits
    // are exact.
    d.Digits = std::to_string(mag);
    d.Exponent = static_cast<int>(d.Digits.size()) - 4;
    StripZeros(d);
    return d;
}

}  // namespace

String CurrToStrF(Currency v, TFloatFormat format, int digits, const TFormatSettings& fs) {
    TDecimal d = CurrencyDecimal(v);
    switch (format) {
    case ffGeneral:
        if (d.IsZero()) return QStringLiteral("0");
        // Shows just the decimals that are there: 12.5 is "125" with Exponent 2 and gets one,
        // while 1200 is "12" with Exponent 4 and gets none.
        return FormatFixedLike(d, ffFixed, std::max(0, static_cast<int>(d.Digits.size()) - d.Exponent), fs);
    case ffExponent:
        // This layout goes through a double with 15 digits, unlike the others here, which work on
        // the exact decimal.
        return FloatToStrF(v.ToDouble(), ffExponent, 15, digits, fs);
    default:
        digits = std::clamp(digits, 0, 18);
        if (!d.IsZero()) RoundDigits(d, d.Exponent + digits);
        return FormatFixedLike(d, format, digits, fs);
    }
}

String CurrToStrF(Currency v, TFloatFormat format, int digits) { return CurrToStrF(v, format, digits, FormatSettings()); }

String FormatCurr(const String& format, Currency v, const TFormatSettings& fs) {
    return FormatDecimal(format, CurrencyDecimal(v), fs, [&] { return CurrToStrF(v, ffGeneral, 0, fs); });
}

String FormatCurr(const String& format, Currency v) { return FormatCurr(format, v, FormatSettings()); }
String CurrToStr(Currency v) { return CurrToStrF(v, ffGeneral, 0); }

// ---------------------------------------------------------------- parsing

namespace {

// The parts of a float text: sign, digits (without the decimal point) and
// the power of ten to apply to them.
struct TParsed {
    // ParseFloatText adds to these fields and does not clear them, so each call needs a fresh
    // object. "12.5" is stored as "125" with Exp10 -1.
    bool Negative = false;
    std::string Digits;
    long long Exp10 = 0;
};

// Blanks around the text; sign; digits with the settings' decimal
// separator; an optional exponent. No thousands separators.
bool ParseFloatText(const String& s, QChar decSep, TParsed& p) {
    qsizetype i = 0, n = s.size();
    while (i < n && s[i] == u' ') ++i;
    while (n > i && s[n - 1] == u' ') --n;
    if (i < n && (s[i] == u'+' || s[i] == u'-')) p.Negative = s[i++] == u'-';
    int digits = 0;
    while (i < n && s[i] >= u'0' && s[i] <= u'9') { p.Digits += static_cast<char>(s[i++].unicode()); ++digits; }
    if (i < n && s[i] == decSep) {
        ++i;
        while (i < n && s[i] >= u'0' && s[i] <= u'9') {
            p.Digits += static_cast<char>(s[i++].unicode());
            --p.Exp10;
            ++digits;
        }
    }
    // One digit on either side of the separator is enough, so ".5" and "5." pass where the
    // separator is a point, and the separator alone does not.
    if (digits == 0) return false;
    if (i < n && (s[i] == u'e' || s[i] == u'E')) {
        ++i;
        bool negExp = false;
        if (i < n && (s[i] == u'+' || s[i] == u'-')) negExp = s[i++] == u'-';
        long long e = 0;
        int expDigits = 0;
        while (i < n && s[i] >= u'0' && s[i] <= u'9') {
            // Stops growing once it reaches 100000, so a long run of exponent digits cannot
            // overflow. The remaining digits are still consumed and count as valid.
            if (e < 100000) e = e * 10 + (s[i].unicode() - u'0');
            ++i;
            ++expDigits;
        }
        // An E with no digits after it makes the text invalid, instead of being read as exponent
        // 0.
        if (expDigits == 0) return false;
        p.Exp10 += negExp ? -e : e;
    }
    return i == n;
}

bool ParsedToDouble(const TParsed& p, double& out) {
    // Leading zeros do not count towards the magnitude.
    std::size_t first = p.Digits.find_first_not_of('0');
    // Zero is settled here with its sign kept, so "-0" gives -0.0. Without a non-zero digit there
    // is nothing for substr to start from.
    if (first == std::string::npos) { out = p.Negative ? -0.0 : 0.0; return true; }
    const std::string text = p.Digits.substr(first) + "e" + std::to_string(p.Exp10);
    double v = 0;
    // from_chars always expects '.' and ignores the locale; the text built here has no separator
    // at all, only digits and a power of ten.
    const auto res = std::from_chars(text.data(), text.data() + text.size(), v);
    if (res.ec == std::errc::result_out_of_range) {
        // The error code does not tell too large from too small, so the position of the first
        // digit does: "1e400" gives 401 and fails, "1e-400" gives -399 and becomes zero.
        const long long magnitude = static_cast<long long>(p.Digits.size() - first) + p.Exp10;
        if (magnitude > 0) return false;  // too large
        v = 0;                            // too small: zero
    } else if (res.ec != std::errc() || !std::isfinite(v)) {
        return false;
    }
    out = p.Negative ? -v : v;
    return true;
}

// Exact: digits beyond the fourth decimal round half to even.
bool ParsedToCurrency(const TParsed& p, Currency& out) {
    std::string digits = p.Digits;
    long long exp = p.Exp10 + 4;  // raw = digits x 10^exp
    const std::size_t first = digits.find_first_not_of('0');
    if (first == std::string::npos) { out = Currency(); return true; }
    digits = digits.substr(first);
    // The sum is the number of integer digits of raw, and an int64 holds at most 19. Checking
    // first also bounds the zeros appended on the next line for a huge exponent.
    if (exp + static_cast<long long>(digits.size()) > 19) return false;
    if (exp > 0) { digits.append(static_cast<std::size_t>(exp), '0'); exp = 0; }
    std::string kept = digits, dropped;
    if (exp < 0) {
        // The number of digits that stay. 1.00015 is "100015" with exp -1, so "10001" is kept and
        // "5" dropped.
        const long long cut = static_cast<long long>(digits.size()) + exp;
        kept = cut > 0 ? digits.substr(0, static_cast<std::size_t>(cut)) : std::string();
        // When nothing is kept, zeros are put in front so that dropped starts at the first place
        // below the last decimal. 0.000006 drops "06" and rounds down, where a bare "6" would have
        // rounded up.
        dropped = cut > 0 ? digits.substr(static_cast<std::size_t>(cut))
                          : std::string(static_cast<std::size_t>(-cut), '0') + digits;
    }
    unsigned __int128 raw = 0;
    for (char c : kept) raw = raw * 10 + static_cast<unsigned>(c - '0');
    if (!dropped.empty()) {
        const bool half = dropped[0] == '5' && dropped.find_first_not_of('0', 1) == std::string::npos;
        const bool above = dropped[0] > '5' || (dropped[0] == '5' && !half);
        // An exact half goes up only from an odd raw: 1.00015 becomes 10002 and 1.00005 stays
        // 10000.
        if (above || (half && (raw & 1))) ++raw;
    }
    // The negative side reaches one further, to 2^63. The comparison is made in 128 bits, before
    // raw is narrowed.
    const unsigned __int128 limit = static_cast<unsigned __int128>(std::numeric_limits<std::int64_t>::max()) + (p.Negative ? 1 : 0);
    if (raw > limit) return false;
    // Negated as an unsigned value, since 2^63 has no positive int64 to negate.
    out = Currency::FromRaw(p.Negative ? static_cast<std::int64_t>(0 - static_cast<std::uint64_t>(raw))
                                       : static_cast<std::int64_t>(raw));
    return true;
}

[[noreturn]] void InvalidFloat(const String& s) {
    throw EConvertError(QStringLiteral("'%1' не является правильным числом").arg(s));
}

}  // namespace

bool TryStrToFloat(const String& s, double& out, const TFormatSettings& fs) {
    TParsed p;
    double v = 0;
    if (!ParseFloatText(s, fs.DecimalSeparator, p) || !ParsedToDouble(p, v)) return false;
    // The caller's variable changes only on success, which lets StrToFloatDef and others hold
    // their own default.
    out = v;
    return true;
}

bool TryStrToFloat(const String& s, double& out) { return TryStrToFloat(s, out, FormatSettings()); }

double StrToFloat(const String& s, const TFormatSettings& fs) {
    double v = 0;
    if (!TryStrToFloat(s, v, fs)) InvalidFloat(s);
    return v;
}

double StrToFloat(const String& s) { return StrToFloat(s, FormatSettings()); }

double StrToFloatDef(const String& s, double def) {
    double v = 0;
    return TryStrToFloat(s, v) ? v : def;
}

bool TryStrToCurr(const String& s, Currency& out) {
    TParsed p;
    Currency c;
    if (!ParseFloatText(s, FormatSettings().DecimalSeparator, p) || !ParsedToCurrency(p, c)) return false;
    out = c;
    return true;
}

Currency StrToCurr(const String& s) {
    Currency c;
    if (!TryStrToCurr(s, c)) InvalidFloat(s);
    return c;
}

// ---------------------------------------------------------------- integers

String IntToStr(std::int64_t v) { return QString::number(v); }

// A negative value that fits 32 bits prints as the original's Integer
// overload does (-1 is "FFFFFFFF"); wider ones print all 64 bits.
String IntToHex(std::int64_t v, int digits) {
    String r = QString::number(UnsignedOf(v), 16).toUpper();
    // digits is a minimum: 255 with 4 gives "00FF", and a longer number is not cut.
    if (r.size() < digits) r.prepend(String(digits - r.size(), u'0'));
    return r;
}

namespace {

// As the original's Val: leading blanks, a sign, decimal digits or a hex
// number after '$', "0x" or "0X"; nothing may follow. Hex wraps into the
// width (so "$FFFFFFFF" is -1 as a 32-bit value).
bool ParseInteger(const String& s, int bits, std::int64_t& out) {
    qsizetype i = 0;
    const qsizetype n = s.size();
    while (i < n && s[i] == u' ') ++i;
    bool negative = false;
    if (i < n && (s[i] == u'+' || s[i] == u'-')) negative = s[i++] == u'-';
    bool hex = false;
    if (i < n && s[i] == u'$') { hex = true; ++i; }
    else if (i + 1 < n && s[i] == u'0' && (s[i + 1] == u'x' || s[i + 1] == u'X')) { hex = true; i += 2; }
    // A sign or a hex prefix with no digit after it is refused, as are empty and blank texts.
    if (i >= n) return false;
    // Shifting by 64 is undefined in C++, so the full width has its own case.
    const std::uint64_t widthMask = bits == 64 ? ~0ULL : ((1ULL << bits) - 1);
    std::uint64_t value = 0;
    for (; i < n; ++i) {
        const char16_t c = s[i].unicode();
        int digit;
        if (c >= u'0' && c <= u'9') digit = c - u'0';
        else if (hex && c >= u'a' && c <= u'f') digit = c - u'a' + 10;
        else if (hex && c >= u'A' && c <= u'F') digit = c - u'A' + 10;
        else return false;
        if (hex) {
            // Refuses the digit if the multiplication would push bits out of the width. Leading
            // zeros do not count, so "$0000000001" is accepted for 32 bits.
            if (value > (widthMask >> 4)) return false;
            value = value * 16 + static_cast<unsigned>(digit);
        } else {
            // Magnitude up to 2^(bits-1) (the negative end).
            const std::uint64_t limit = 1ULL << (bits - 1);
            // Tested before multiplying. For 32 bits, 214748364 may still take an 8, reaching
            // 2147483648, but not a 9.
            if (value > (limit - static_cast<unsigned>(digit)) / 10) return false;
            value = value * 10 + static_cast<unsigned>(digit);
        }
    }
    std::int64_t result;
    if (hex) {
        // Reinterpret within the width.
        if (bits == 64) result = static_cast<std::int64_t>(value);
        else result = static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
        if (negative) result = static_cast<std::int64_t>(0 - static_cast<std::uint64_t>(result));
        // Negating can leave the 32-bit range: "-$80000000" gives 2147483648 before this line and
        // wraps back to -2147483648.
        if (bits == 32) result = static_cast<std::int32_t>(static_cast<std::uint32_t>(result));
    } else {
        const std::uint64_t limit = 1ULL << (bits - 1);
        // The digit loop lets the magnitude of the lowest negative value through for both signs,
        // so its positive form is refused here.
        if (!negative && value >= limit) return false;
        // The subtraction is unsigned, so the lowest int64 comes out without signed overflow.
        result = negative ? static_cast<std::int64_t>(0 - value) : static_cast<std::int64_t>(value);
    }
    out = result;
    return true;
}

}  // namespace

bool TryStrToInt(const String& s, int& out) {
    std::int64_t v = 0;
    if (!ParseInteger(s, 32, v)) return false;
    out = static_cast<int>(v);
    return true;
}

bool TryStrToInt64(const String& s, std::int64_t& out) { return ParseInteger(s, 64, out); }

std::int64_t StrToInt(const String& s) {
    int v = 0;
    // The return type is 64 bits wide, but the accepted range is that of TryStrToInt, 32 bits.
    if (!TryStrToInt(s, v)) throw EConvertError(QStringLiteral("'%1' не является правильным целым числом").arg(s));
    return v;
}

std::int64_t StrToIntDef(const String& s, std::int64_t def) {
    int v = 0;
    return TryStrToInt(s, v) ? v : def;
}

// ------------------------------------------------------------------ Format

namespace {

[[noreturn]] void FormatError(const String& format) {
    throw EConvertError(QStringLiteral("Format '%1' invalid or incompatible with argument").arg(format));
}


}  // namespace

String Format(const String& format, std::initializer_list<TVarRec> args, const TFormatSettings& fs) {
    const TVarRec* argv = args.begin();
    const int argc = static_cast<int>(args.size());
    int next = 0;
    String out;
    const qsizetype n = format.size();
    auto takeArg = [&]() -> const TVarRec& {
        // Reached when the arguments run out; arguments that are left over raise no error.
        if (next >= argc) throw EConvertError(QStringLiteral("No argument for format '%1'").arg(format));
        return argv[next++];
    };
    auto takeInt = [&]() -> int {
        const TVarRec& a = takeArg();
        if (a.kind != TVarRec::vtInt) FormatError(format);
        return static_cast<int>(a.i);
    };
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = format[i];
        if (c != u'%') { out += c; continue; }
        if (++i >= n) FormatError(format);
        if (format[i] == u'%') { out += u'%'; continue; }
        // [index ":"] ["-"] [width] ["." prec] type
        auto readNumber = [&](int& value) -> bool {
            if (i < n && format[i] == u'*') { value = takeInt(); ++i; return true; }
            bool any = false;
            value = 0;
            // isDigit also accepts digits of other scripts, for which subtracting '0' would give
            // nonsense, hence the limit to ASCII.
            while (i < n && format[i].isDigit() && format[i].unicode() < 128) {
                // Capping at each step keeps value * 10 well inside an int, however many digits
                // the format has.
                value = std::min(value * 10 + (format[i].unicode() - u'0'), 1 << 20);
                ++i;
                any = true;
            }
            return any;
        };
        int width = 0, prec = -1, number = 0;
        bool left = false;
        // The first number may be an argument index or a width; only a ':' after it tells which.
        bool have = readNumber(number);
        if (have && i < n && format[i] == u':') {
            if (number < 0 || number >= argc) FormatError(format);
            // An index also moves the position for later specifiers: in "%1:d %d" the second one
            // takes argument 2.
            next = number;
            ++i;
            have = false;
        }
        if (!have) {
            if (i < n && format[i] == u'-') { left = true; ++i; }
            have = readNumber(number);
        }
        if (have) width = number;
        // A negative width can come from '*' and means left alignment. INT_MIN has no positive
        // counterpart, so it becomes 0.
        if (width < 0) { left = true; width = width == INT_MIN ? 0 : -width; }
        // A width or precision taken from an argument is bounded, so a wild
        // value cannot ask for gigabytes of padding.
        constexpr int kMaxPad = 1 << 20;
        width = std::min(width, kMaxPad);
        if (i < n && format[i] == u'.') {
            ++i;
            // A point with no number means precision 0, whereas no point leaves -1, which selects
            // the default of each type. A negative precision taken from '*' has the same effect as
            // none.
            if (!readNumber(prec)) prec = 0;
            prec = std::min(prec, kMaxPad);
        }
        if (i >= n) FormatError(format);
        const QChar type = format[i].toLower();
        String text;
        switch (type.unicode()) {
        case u'd': case u'u': case u'x': case u'p': {
            const TVarRec& a = takeArg();
            if (a.kind != TVarRec::vtInt) FormatError(format);
            bool negative = false;
            if (type == u'd') {
                negative = a.i < 0;
                // Works on the unsigned magnitude, since negating the lowest int64 would overflow.
                text = QString::number(negative ? 0 - static_cast<std::uint64_t>(a.i) : static_cast<std::uint64_t>(a.i));
            } else if (type == u'u') {
                text = QString::number(UnsignedOf(a.i));
            } else {
                text = QString::number(UnsignedOf(a.i), 16).toUpper();
                if (type == u'p') prec = 8;
            }
            if (prec > text.size()) text.prepend(String(prec - text.size(), u'0'));
            // The sign goes on after the zeros, so "%.5d" prints -42 as "-00042".
            if (negative) text.prepend(u'-');
            break;
        }
        case u's': {
            const TVarRec& a = takeArg();
            if (a.kind != TVarRec::vtString) FormatError(format);
            // For strings the precision is the largest number of characters to take.
            text = prec >= 0 ? a.s.left(prec) : a.s;
            break;
        }
        case u'e': case u'f': case u'g': case u'n': case u'm': {
            const TVarRec& a = takeArg();
            // Integers are not converted here: a vtInt argument for a float specifier is an error.
            if (a.kind != TVarRec::vtFloat) FormatError(format);
            switch (type.unicode()) {
            // For e and g the precision counts significant digits, and FloatToStrF raises values
            // below 2. For f, n and m it counts decimals, with 15 significant digits fixed.
            case u'e': text = FloatToStrF(a.f, ffExponent, prec < 0 ? 15 : prec, 3, fs); break;
            case u'g': text = FloatToStrF(a.f, ffGeneral, prec < 0 ? 15 : prec, 0, fs); break;
            case u'f': text = FloatToStrF(a.f, ffFixed, 15, prec < 0 ? 2 : prec, fs); break;
            case u'n': text = FloatToStrF(a.f, ffNumber, 15, prec < 0 ? 2 : prec, fs); break;
            default: text = FloatToStrF(a.f, ffCurrency, 15, prec < 0 ? fs.CurrencyDecimals : prec, fs); break;
            }
            break;
        }
        default:
            FormatError(format);
        }
        // The width is a minimum, so longer text is kept whole. Padding is with spaces even for
        // numbers; zeros come from the precision.
        if (text.size() < width) {
            const String pad(width - text.size(), u' ');
            text = left ? text + pad : pad + text;
        }
        out += text;
    }
    return out;
}

String Format(const String& format, std::initializer_list<TVarRec> args) {
    return Format(format, args, FormatSettings());
}
