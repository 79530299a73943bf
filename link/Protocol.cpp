/*
 * Builds the data bytes of requests, checks the answers and turns them into values and display
 * texts. PrepareRequest fills a record for one function code from the settings handed to it; once
 * the answer is back, CheckAnswer decides whether it may be used. The decoders read fixed body
 * positions without testing the length, so they must run only after CheckAnswer has passed the
 * answer for the same code. MinAnswerN ties the two together and has to follow each change in what
 * a decoder reads. Apart from constant tables nothing is kept between calls.
 */
#include "link/Protocol.h"

#include "platform/core/SysUtils.h"

#include <cmath>

namespace {

// FindCommand takes the first entry with a matching code, so codes must not repeat. The last three
// entries have empty names, and whoever shows a name must cope with that.
const std::vector<TCommandInfo> Commands = {
    {cmdReset, "NReset", u"Сброс", ctEither},
    {cmdGetID, "NGetID", u"Запрос идентификатора и номера", ctEither},
    {cmdStatus, "N36", u"Опрос состояния прибора", ctMeter},
    {cmdReadParameters, "N21", u"Чтение параметров", ctMeter},
    {cmdSetParameters, "N22", u"Установка параметров", ctMeter},
    {cmdScreen, "N31", u"Включение/выключение экрана", ctEither},
    {cmdExchangeTest, "N24", u"Тест обмена", ctMeter},
    {cmdCalibratorOutput, "N5", u"Установка напряжения калибратора", ctCalibrator},
    {cmdCalibratorRead, "N8", u"Чтение установленного напряжения калибратора", ctCalibrator},
    {cmdCalibratorZero, "OkC", u"Комплектный нуль калибратора", ctCalibrator},
    {cmdDCVoltage, "N10", u"Включить режим измерения пост. напряжения", ctMeter},
    {cmdReadValue, "NUadcQuery", u"Запрос измеренного значения", ctMeter},
    {cmdMeterZero, "OkV", u"Комплектный нуль вольтметра", ctMeter},
    {cmdMeterControl, "N23", u"Управление вольтметром", ctMeter},
    {cmdCancelOk, "Ok_Reset", u"Отменить Ok и пользовательскую калибровку", ctMeter},
    {cmdCalibrate, "N18", u"Калибровка прибора", ctEither},
    {cmdUserCalibration, "N25", u"Пользовательская калибровка", ctEither},
    {cmdAddressed, "", u"", ctNone},
    {cmdSetZeros, "", u"", ctNone},
    {cmd51, "", u"", ctNone},
};

// The index is the type byte in Body[4] of the identification answer, so the order is fixed by the
// instruments. A longer table also needs the bound in DeviceName raised.
const char16_t* const DeviceNames[12] = {
    u"TZ651К", u"TZ651С", u"TZ651Р", u"TZ651КТ", u"TZ651КН", u"TZ651КНТ",
    u"QX-47К", u"QX-47С", u"QX-47Р", u"QX-47КТ", u"QX-47КН", u"QX-47КНТ",
};

String Text(const char16_t* s) {
    return String::fromUtf16(s);
}

String Padded(int value, int digits) {
    // Zeros go on the left, so 7 with 3 digits gives "007". A number that is already longer is not
    // cut.
    return QString::number(value).rightJustified(digits, u'0');
}

}  // namespace

const std::vector<TCommandInfo>& CommandSet() {
    return Commands;
}

// The pointer leads into the constant table and stays valid while the program runs; an unknown
// code gives null.
const TCommandInfo* FindCommand(Byte code) {
    for (const TCommandInfo& c : Commands)
        if (c.Code == code) return &c;
    return nullptr;
}

Byte ParametersByte0(const MeterParameters& p) {
    // Sound is bit 0, brightness less one bits 1 to 3, the time index starts at bit 4. Sound on,
    // brightness 3 and time index 2 give 1 + 4 + 32 = 37. Brightness must be 1 to 8 and the index
    // 0 to 7, or the sum spills into neighbouring bits and DecodeParameters reads other values
    // back.
    return static_cast<Byte>((p.Sound ? 1 : 0) + (p.Brightness - 1) * 2 + p.TimeIndex * 16);
}

Byte ParametersByte1(const MeterParameters& p) {
    // Filter, digits and view mode have two bits each, so each must be 0 to 3. Filter 2, digits 1,
    // view mode 1 and the cursor flag give 2 + 4 + 16 + 64 = 86.
    return static_cast<Byte>(p.Filter + p.Digits * 4 + p.ViewMode * 16 + (p.MoveCursor ? 64 : 0) +
                             (p.Blanking ? 128 : 0));
}

Byte ControlByte(int meterRange, const MeterStatus& s, bool bit5Mode) {
    // Range 3 with input two and relative mode gives 3 + 8 + 64 = 75. The mask keeps a larger
    // range out of the flag bits. The flags sit at other positions than in the status byte, so
    // DecodeStatus cannot read this byte back.
    return static_cast<Byte>((meterRange & 7) + (s.InputTwo ? 8 : 0) + (s.DiffMode ? 16 : 0) + (bit5Mode ? 32 : 0) +
                             (s.RelMode ? 64 : 0));
}

bool PrepareRequest(RequestRecord& record, Byte destination, Byte code, const TRequestSources& s) {
    // The header comes first; if it is refused, no data byte is touched. Codes that reach the
    // default below leave the data bytes as the record had them.
    if (!SetRequestHeader(record, destination, code)) return false;
    Byte* d = record.Data();
    switch (code) {
        case cmdSetParameters:
            d[0] = ParametersByte0(s.Parameters);
            d[1] = ParametersByte1(s.Parameters);
            d[2] = s.NewAddress;
            break;
        case cmdScreen:
            d[0] = s.Status.ScreenOn ? 1 : 0;
            break;
        case cmdCalibratorOutput:
            // Band in the upper four bits, level in the lower: band 2 and level 5 give 37. A level
            // above 15 would change the band.
            d[0] = static_cast<Byte>(s.CalBand * 16 + s.CalLevel);
            break;
        case cmdMeterControl:
            d[0] = ControlByte(s.MeterRange, s.Status, s.Bit5Mode);
            break;
        case cmdCancelOk:
            // The choice arrives as text; anything but "1" or "2" is sent as 0.
            d[0] = s.CancelOkHint == QStringLiteral("1") ? 1 : s.CancelOkHint == QStringLiteral("2") ? 2 : 0;
            break;
        case cmdCalibrate:
            // Without a chosen mode the byte of an earlier request goes out.
            if (s.CalibrationMode != 0) d[0] = static_cast<Byte>(s.CalibrationMode - 1);
            break;
        default:
            break;
    }
    return true;
}

// ------------------------------------------------------------------ checks

int MinAnswerN(Byte code) {
    // Each number is the highest body index the decoding of that code reads. If a decoder starts
    // to read further, raise its number here too, or bytes of an earlier answer could pass as
    // data.
    switch (code) {
        case cmdGetID:
            return 7;  // body[4..7]
        case cmdReadParameters:
            return 6;  // body[4..6]
        case cmdStatus:
            return 4;  // body[4]
        case cmdCalibratorRead:
            return 4;  // body[4]
        case cmdReadValue:
            return 8;  // body[4..8]
        default:
            // Index 3 is the function code, so these answers need not carry data.
            return 3;
    }
}

// The first failed check decides the result, and the order matters: length and block 0 checksum
// come before the flags, the address and the function code, so those are not interpreted from
// damaged bytes.
TAnswerCheck CheckAnswer(const AnswerRecord& a, Byte code, Byte destination, Byte host, int portStatus) {
    auto bad = [](TAnswerErrorKind k, const String& t) { return TAnswerCheck{k, t}; };
    if (portStatus != 0)
        return bad(akInvalid, QStringLiteral("Ошибка порта - ") + IntToHex(portStatus, 2) + QStringLiteral("h."));
    if (a.AddressCount == 0) return bad(akNoAnswer, QStringLiteral("Нет ответа!"));
    if (a.Address != host) return bad(akInvalid, QStringLiteral("Неверный адрес ответа!"));
    // Only the address byte came. This counts as no answer, not as a damaged one.
    if (a.BodyCount == 0) return bad(akNoAnswer, QStringLiteral("Нет 0-го блока!"));
    if (a.BodyCount != ExpectedBodyCount(a)) return bad(akInvalid, QStringLiteral("Неверная длина посылки."));
    if (!Block0CheckOk(a)) return bad(akInvalid, QStringLiteral("Ошибка CRC 0-го блока!"));
    const Byte flags = a.Body[1];
    // With these three tests 0x04 passes, 0x44 is a request and 0x84 a transmission error. Bits 4
    // and 5 are not looked at.
    if (flags & 0x40) return bad(akInvalid, QStringLiteral("Посылка, а не ответ!"));
    if (flags & 0x80) return bad(akTransmission, QStringLiteral("Ошибка передачи!"));
    if ((flags & 0x0F) != 4) return bad(akInvalid, QStringLiteral("Неверный тип прибора!"));
    // For cmdAddressed the device address in the answer may differ from the destination; other
    // codes demand a match.
    if (a.Body[2] != destination && code != cmdAddressed)
        return bad(akInvalid, QStringLiteral("Неверный адрес прибора!"));
    const Byte fc = a.Body[3];
    // The error code is let through as well, because the device's refusal is turned into a text
    // further down.
    if (fc != code && fc != ErrorFunctionCode) return bad(akInvalid, QStringLiteral("Неверный код функции!"));
    // An answer too short for what its decoding reads is refused, so that no
    // byte of an earlier answer is taken for this one's data.
    const int minN = fc == code ? MinAnswerN(code) : 4;
    if (a.N() < minN) return bad(akInvalid, QStringLiteral("Неверная длина посылки."));
    if (fc != code) {
        const String text = DeviceErrorText(a.Body[4]);
        // A number without a text of its own shows the received line instead, so the user never
        // gets an empty message.
        return bad(akDevice, text.isEmpty() ? ReceiveLine(a) : text);
    }
    if (!Block1CheckOk(a)) return bad(akInvalid, QStringLiteral("Ошибка CRC 1-го блока."));
    if (!Block2CheckOk(a)) return bad(akInvalid, QStringLiteral("Ошибка CRC 2-го блока."));
    return {};
}

// ---------------------------------------------------------------- decoding

String DeviceErrorText(Byte code) {
    switch (code) {
        case 1:
            return QStringLiteral("Допустимый адрес от 0 до 240");
        case 16:
            return QStringLiteral("Прибор находится в другом режиме!");
        case 17:
            return QStringLiteral("Недопустимое значение в устанавливаемом I");
        case 18:
            return QStringLiteral("Неверное значение частоты");
        case 32:
            return QStringLiteral("Ошибка преобразователя напряжения в ток");
        case 33:
            return QStringLiteral("Ошибка усилителя до 1000В");
        case 34:
            return QStringLiteral("Предел не установлен");
        default:
            // Empty means unknown; CheckAnswer relies on this for its fallback.
            return String();
    }
}

String DeviceName(int index) {
    if (index >= 0 && index < 12) return Text(DeviceNames[index]);
    // No entry in the table: name the unknown type by its number.
    return QStringLiteral("Прибор ") + QString::number(index);
}

String IdentificationText(const AnswerRecord& a) {
    // The number is a fixed 2, three digits from Body[5] and four from Body[6] and Body[7], high
    // byte first. Bytes 7, 1 and 44 give "007" and 256 + 44 = "0300", together "№20070300".
    return DeviceName(a.Body[4]) + QStringLiteral(" №2") + Padded(a.Body[5], 3) +
           Padded(a.Body[6] * 256 + a.Body[7], 4);
}

String IdentificationPanelText(const String& identification, bool onUsb, int comPort) {
    if (onUsb) return identification + QStringLiteral(" (USB)");
    return identification + QStringLiteral(" (COM") + QString::number(comPort) + u')';
}

void DecodeParameters(const AnswerRecord& a, MeterParameters& p, std::vector<String>& errors) {
    const Byte d0 = a.Body[4], d1 = a.Body[5], d2 = a.Body[6];
    // The reverse of ParametersByte0: 37 gives sound on, brightness 3 and time index 2.
    p.Sound = (d0 & 1) != 0;
    p.Brightness = ((d0 >> 1) & 7) + 1;
    p.TimeIndex = (d0 >> 4) & 7;
    p.Filter = d1 & 3;
    // Not a bit of its own in the answer; it follows from a filter other than 0.
    p.FilterOn = p.Filter != 0;
    p.Digits = (d1 >> 2) & 3;
    p.ViewMode = (d1 >> 4) & 3;
    p.MoveCursor = (d1 & 0x40) != 0;
    p.Blanking = (d1 & 0x80) != 0;
    // Each flag stands for four bits, and one set bit among them is enough: 0x10 sets CoefCalibr
    // only.
    p.CoefCalibr = (d2 >> 4) != 0;
    p.CoefComp = (d2 & 15) != 0;
    errors.clear();
    const int n = a.N();
    // Bytes from index 7 on are error numbers. When there are none, one line says so, so the list
    // is not left empty.
    if (n > 6) {
        // The checked length keeps body[n] inside the body.
        const int last = n < AnswerRecord::BodySize ? n : AnswerRecord::BodySize - 1;
        for (int i = 7; i <= last; ++i) errors.push_back(QString::number(a.Body[i]));
    } else {
        errors.push_back(QStringLiteral("отсутствуют"));
    }
}

void DecodeStatus(const AnswerRecord& a, MeterStatus& s) {
    // Bits 1 and 5 are ignored, and the other fields of s keep their values. 0x51 means screen on,
    // input two and difference mode.
    const Byte b = a.Body[4];
    s.ScreenOn = (b & 0x01) != 0;
    s.OkSet[0] = (b & 0x04) != 0;
    s.OkSet[1] = (b & 0x08) != 0;
    s.InputTwo = (b & 0x10) != 0;
    s.DiffMode = (b & 0x40) != 0;
    s.RelMode = (b & 0x80) != 0;
}

TReading DecodeReading(const AnswerRecord& a) {
    TReading r;
    // High byte first. Each byte is widened to unsigned before the shift; as a plain int, a first
    // byte of 128 or more would be shifted into the sign bit.
    const std::uint32_t u = (std::uint32_t(a.Body[4]) << 24) | (std::uint32_t(a.Body[5]) << 16) |
                            (std::uint32_t(a.Body[6]) << 8) | std::uint32_t(a.Body[7]);
    // The 32 bits are a signed count: FF FF FF FE becomes -2.
    r.X = static_cast<std::int32_t>(u);
    r.Status = a.Body[8];
    return r;
}

double TReading::Value() const {
    // Relative mode is tested first, because the range divisor does not apply to it: a count of
    // 2500000 is 2.5 percent.
    if (Relative()) return X / 1e6;
    switch (RangeCode()) {
        case 0:
            // A count of 12345678 reads as 1.2345678 here, 0.012345678 with code 1 and 0.12345678
            // with code 2.
            return X / 1e7;
        case 1:
            return X / 1e9;
        case 2:
            return X / 1e8;
        default:
            return X;  // range codes without a divisor: the raw count
    }
}

int TReading::Decimals() const {
    if (Relative()) return 6;
    // Codes 0, 1 and 2 give 5, 6 and 7 places. Other codes give 0, which suits the raw count that
    // Value returns for them.
    return RangeCode() <= 2 ? RangeCode() + 5 : 0;
}

String FixedTrimmed(double v, int decimals) {
    String s = FloatToStrF(v, ffFixed, 15, decimals);
    // Taken from the settings instead of a fixed point, so that it matches the separator
    // FloatToStrF writes.
    const QChar sep = FormatSettings().DecimalSeparator;
    // Only digits after the separator are trailing zeros; "100" stays "100".
    if (!s.contains(sep)) return s;
    while (s.endsWith(u'0')) s.chop(1);
    // After the zeros are gone "2.00000" has become "2.", and the separator must go too; "1.50000"
    // ends as "1.5".
    if (s.endsWith(sep)) s.chop(1);
    return s;
}

String ReadingText(const TReading& r, bool inputTwoSelected) {
    String s = QStringLiteral("Uизм(") + QString::number(inputTwoSelected ? 2 : 1) + QStringLiteral(")=") +
               FixedTrimmed(r.Value(), r.Decimals());
    // With a point as separator, a relative count of 1500000 on input two gives "Uизм(2)=1.5%".
    if (r.Relative()) s += u'%';
    return s;
}

// Mostly the code alone picks the text. The context supplies what the answer does not carry: the
// screen state, what was cancelled and the calibration mode.
String AnswerText(Byte code, const AnswerRecord& a, const TAnswerTextContext& c) {
    switch (code) {
        case cmdReset:
            return QStringLiteral("Прибор в режиме сброса");
        case cmdGetID:
            return IdentificationText(a);
        case cmdReadParameters:
            return QStringLiteral("Считаны параметры прибора");
        case cmdSetParameters:
            return QStringLiteral("Параметры прибора установлены");
        case cmdExchangeTest:
            return QStringLiteral("Тест обмена - ОК");
        case cmdScreen:
            return c.ScreenOn ? QStringLiteral("Экран подключен") : QStringLiteral("Экран не подключен");
        case cmdStatus:
            return QStringLiteral("Состояние прибора считано");
        case cmdCalibratorOutput:
            return QStringLiteral("Выходное напряжение калибратора установлено");
        case cmdCalibratorRead:
            return a.Body[4] == 255 ? QStringLiteral("Считано состояние TZ651C")
                                    : QStringLiteral("Прибор в режиме сброса");
        case cmdCalibratorZero:
            return QStringLiteral("Комплектный нуль калибратора установлен");
        case cmdDCVoltage:
            return QStringLiteral("Режим измерение постоянного напряжения");
        case cmdReadValue:
            return QStringLiteral("Считано измеренное значение");
        case cmdMeterZero:
            return QStringLiteral("Комплектный нуль вольтметра установлен");
        case cmdMeterControl:
            return QStringLiteral("Параметры вольтметра установлены");
        case cmdSetZeros:
            return QStringLiteral("Установка нулей прибора");
        case cmdCancelOk:
            switch (c.CancelOkData) {
                case 1:
                    return QStringLiteral("Комплектный нуль отменен");
                case 2:
                    return QStringLiteral("Пользовательская калибровка отменена");
                case 3:
                    return QStringLiteral("Комплектный нуль и пользовательская калибровка отменены");
                default:
                    return String();
            }
        case cmdCalibrate:
            // Modes count from 1 here, while PrepareRequest sends the mode less one, so mode 1
            // goes out as 0. Mode 0 means none was chosen and gives an empty text.
            switch (c.CalibrationMode) {
                case 1:
                    return QStringLiteral("Автокалибровка прибора");
                case 2:
                    return QStringLiteral("Установка нулей по текущему пределу");
                case 3:
                    return QStringLiteral("Установка всех нулей");
                default:
                    return String();
            }
        default:
            return String();
    }
}
