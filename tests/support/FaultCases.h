#pragma once
// The simulator's answer faults and what the answer checks make of them. The
// same table serves every transport: a fault must come out alike on a COM
// port and over USB.

#include "link/Protocol.h"
#include "tools/instrument-sim/InstrumentSim.h"

struct TFaultCase {
    TSimFaultKind Kind;
    Byte Code;
    int Param;
    TAnswerErrorKind Outcome;
    const char* Text;
};

inline const TFaultCase FaultCases[] = {
    {sfSilent, cmdExchangeTest, 0, akNoAnswer, "Нет ответа!"},
    {sfCut, cmdExchangeTest, 0, akInvalid, "Неверная длина посылки."},
    {sfWrongLength, cmdExchangeTest, 0, akInvalid, "Неверная длина посылки."},
    {sfBadCheck, cmdExchangeTest, 0, akInvalid, "Ошибка CRC 0-го блока!"},
    {sfWrongHost, cmdExchangeTest, 0, akInvalid, "Неверный адрес ответа!"},
    {sfWrongResponder, cmdExchangeTest, 0, akInvalid, "Неверный адрес прибора!"},
    {sfDeviceError, cmdMeterControl, 34, akDevice, "Предел не установлен"},
    {sfDeviceError, cmdExchangeTest, 16, akDevice, "Прибор находится в другом режиме!"},
    {sfShort, cmdReadValue, 0, akInvalid, "Неверная длина посылки."},
    {sfShort, cmdGetID, 0, akInvalid, "Неверная длина посылки."},
    {sfLate, cmdExchangeTest, 600, akNoAnswer, "Нет ответа!"},
};
