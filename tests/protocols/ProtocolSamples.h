/*
 * Builds two fully filled records by value, so each caller gets its own copy and may change it
 * freely. The expected texts in the protocol tests are these same literals with labels, units and
 * formatting added, so a value changed here has to be changed there as well. Only the temperature
 * flag varies between calls.
 */
#pragma once
// A comparison and a protocol header of known values, for the protocol
// tests and the protocol benchmark.

#include "archive/Reports.h"
#include "platform/core/SysUtils.h"

// The temperature coefficients are bare numbers here and gain their unit in the report: "1,5" is
// expected as "1,5ppm/°C". Rx, by contrast, already includes its unit.
inline TProtocolMeasures Measures(bool thermal) {
    TProtocolMeasures m;
    m.RrefType = QStringLiteral("Р331");
    m.RrefNumber = QStringLiteral("1234");
    m.RxType = QStringLiteral("МСР-60");
    m.RxNumber = QStringLiteral("77");
    m.PowerRx = QStringLiteral("0,1 Вт");
    m.Current = QStringLiteral("1 мА");
    m.R20 = QStringLiteral("10,0002");
    m.R20Unit = QStringLiteral("кОм");
    m.Error = QStringLiteral("0,0005%");
    m.ErrorN = QStringLiteral("0,000125%");
    m.NumMeas = QStringLiteral("16");
    m.TempRref = QStringLiteral("20,5");
    m.AlphaRref = QStringLiteral("1,5");
    m.BetaRref = QStringLiteral("-0,5");
    m.TempRx = QStringLiteral("21");
    m.AlphaRx = QStringLiteral("2");
    m.BetaRx = QStringLiteral("0");
    m.SigmaX = QStringLiteral("0,0123%");
    m.SigmaCompare = QStringLiteral("0,000042%");
    m.Rx = QStringLiteral("10,00143 кОм");
    m.Thermal = thermal;
    return m;
}

// The date and the conditions are typed Variants, so their formatting is tested too: 21.5 is
// expected as "21,5 °C".
inline TProtocolHeader Header() {
    TProtocolHeader h;
    h.NameCSM = QStringLiteral("ФБУ «Ростест-Москва»");
    h.dep = QStringLiteral("Отдел электрических измерений");
    h.numb = QStringLiteral("12");
    h.data_protocol = Variant::FromDate(EncodeDate(2023, 5, 12));
    h.description = QStringLiteral("Поверка меры электрического сопротивления");
    h.means = QStringLiteral("компаратор-вольтметр TZ651К №20240017, калибратор TZ651С №20240042, мера Р331 №1234");
    h.temp = Variant(21.5);
    h.humidity = Variant(55.0);
    h.pressure = Variant(101.3);
    h.Uac = Variant(220.0);
    h.metodika = QStringLiteral("МИ 1695-87 «Меры электрического сопротивления однозначные. Методика поверки»");
    h.qualification = QStringLiteral("инженер");
    h.name = QStringLiteral("Иванов И.И.");
    return h;
}
