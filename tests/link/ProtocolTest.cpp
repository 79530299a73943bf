// The command set, the checks of an answer and its decoding.
#include "link/Protocol.h"

#include "platform/core/SysUtils.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Bytes = std::vector<Byte>;

// An answer from the meter (address 1) with correct check bytes.
AnswerRecord Answer(Byte flags, Byte responder, Byte fc, const Bytes& data) {
    // Answers share the block layout of requests, so BuildFrame does the splitting and the check
    // bytes. Bytes[0] stays unset because the address is not part of a block.
    RequestRecord r;
    // N counts the flags, the responder, the function code and the data: four data bytes give N =
    // 7 and a body of 9 with its check byte.
    r.Bytes[1] = static_cast<Byte>(3 + data.size());
    r.Bytes[2] = flags;
    r.Bytes[3] = responder;
    r.Bytes[4] = fc;
    for (std::size_t i = 0; i < data.size(); ++i) r.Bytes[5 + i] = data[i];
    TransmitFrame f;
    BuildFrame(r, f);
    AnswerRecord a;
    a.AddressCount = 1;
    // The address byte names the receiver of the answer, here 0. The instrument that answers is
    // named inside the body, by responder.
    a.Address = 0;
    a.BodyCount = f.Length;
    for (int i = 0; i < f.Length; ++i) a.Body[i] = f.Block[i];
    return a;
}

// Flags 0x04 with responder 1 pass CheckAnswer for a request to address 1. The cases in
// FirstFailingCheckDecides vary these flags: 0x44 reads as a request, 0x84 as a transmission error
// and 0x05 as a wrong instrument type.
AnswerRecord MeterAnswer(Byte fc, const Bytes& data = {}) {
    return Answer(0x04, 1, fc, data);
}

TEST(CommandSet, EveryCommandHasItsLength) {
    const auto& set = CommandSet();
    EXPECT_EQ(set.size(), 20u);
    for (const TCommandInfo& c : set) {
        EXPECT_NE(RequestLength(c.Code), 0) << int(c.Code);
        // Compares addresses, not contents: FindCommand must return the element of this very set.
        // A second entry with the same code would fail, since one lookup cannot return both.
        EXPECT_EQ(FindCommand(c.Code), &c);
    }
    EXPECT_EQ(FindCommand(3), nullptr);
    EXPECT_EQ(String::fromUtf16(FindCommand(cmdReadValue)->Caption), QStringLiteral("Запрос измеренного значения"));
    EXPECT_STREQ(FindCommand(cmdCancelOk)->Item, "Ok_Reset");
}

TEST(Requests, DataBytes) {
    // One source object serves the whole test, and each step changes only some of its fields, so
    // later expectations build on earlier settings.
    TRequestSources s;
    s.Parameters.Sound = true;
    s.Parameters.Brightness = 8;
    s.Parameters.TimeIndex = 1;
    s.NewAddress = 5;
    RequestRecord r;
    ASSERT_TRUE(PrepareRequest(r, 1, cmdSetParameters, s));
    EXPECT_EQ(r.N(), 6);
    // Brightness travels as its value less one: 8 becomes 7, three 1-bits. Sound and time index 1
    // add one bit each, which makes the five ones of 0x1F.
    EXPECT_EQ(r.Data()[0], 0x1F);
    EXPECT_EQ(r.Data()[1], ParametersByte1(s.Parameters));
    EXPECT_EQ(r.Data()[2], 5);

    s.MeterRange = 2;
    s.Status.InputTwo = true;
    s.Status.RelMode = true;
    ASSERT_TRUE(PrepareRequest(r, 1, cmdMeterControl, s));
    // Range 2 fills the low bits (0x02), the second input adds 0x08 and the relative mode 0x40.
    // The difference mode then adds 0x10 and turns 0x4A into 0x5A.
    EXPECT_EQ(r.Data()[0], 0x4A);
    s.Status.DiffMode = true;
    ASSERT_TRUE(PrepareRequest(r, 1, cmdMeterControl, s));
    EXPECT_EQ(r.Data()[0], 0x5A);

    s.CalBand = 2;
    s.CalLevel = 1;
    ASSERT_TRUE(PrepareRequest(r, CalibratorAddress, cmdCalibratorOutput, s));
    EXPECT_EQ(r.Address(), CalibratorAddress);
    // The band goes into the high half of the byte and the level into the low half: 2 and 1 give
    // 0x21.
    EXPECT_EQ(r.Data()[0], 0x21);

    // Only the hints "1" and "2" carry over as numbers; an empty or other text sends 0.
    const struct {
        const char* Hint;
        Byte Data;
    } hints[] = {{"1", 1}, {"2", 2}, {"", 0}, {"3", 0}};
    for (const auto& h : hints) {
        s.CancelOkHint = QString::fromLatin1(h.Hint);
        ASSERT_TRUE(PrepareRequest(r, 1, cmdCancelOk, s));
        EXPECT_EQ(r.Data()[0], h.Data) << h.Hint;
    }

    s.Status.ScreenOn = false;
    ASSERT_TRUE(PrepareRequest(r, 1, cmdScreen, s));
    EXPECT_EQ(r.Data()[0], 0);

    // Command 50 without a chosen mode keeps the byte an earlier request left.
    r.Data()[0] = 0x77;
    // This has to run before CalibrationMode is set, while the sources still hold no chosen mode.
    // The request is accepted all the same.
    ASSERT_TRUE(PrepareRequest(r, 1, cmdCalibrate, s));
    EXPECT_EQ(r.Data()[0], 0x77);
    s.CalibrationMode = 3;
    ASSERT_TRUE(PrepareRequest(r, 1, cmdCalibrate, s));
    // Modes count from 1 in the sources, where 0 means none chosen, but from 0 in the request:
    // mode 3 is sent as 2.
    EXPECT_EQ(r.Data()[0], 2);

    EXPECT_FALSE(PrepareRequest(r, 1, 3, s));
}

TEST(AnswerChecks, FirstFailingCheckDecides) {
    // Most cases below are copies of this answer with one thing changed. Its body is five bytes
    // long, N = 3 with the check byte at Body[4].
    const AnswerRecord good = MeterAnswer(cmdReset);
    struct Case {
        const char* Name;
        AnswerRecord A;
        int PortStatus;
        TAnswerErrorKind Kind;
        const char* Text;
    };
    std::vector<Case> cases;
    cases.push_back({"good", good, 0, akNone, ""});
    // The answer itself is sound, so the result shows that the port status is judged before the
    // contents. It is printed as two hex digits.
    cases.push_back({"port error", good, 0x1C, akInvalid, "Ошибка порта - 1Ch."});
    AnswerRecord a = good;
    a.AddressCount = 0;
    a.BodyCount = 0;
    cases.push_back({"nothing", a, 0, akNoAnswer, "Нет ответа!"});
    a = good;
    a.Address = 1;
    cases.push_back({"answer address", a, 0, akInvalid, "Неверный адрес ответа!"});
    a = good;
    // The address byte arrived but no body did. This has its own text, apart from the case above
    // where nothing came at all.
    a.BodyCount = 0;
    cases.push_back({"no body", a, 0, akNoAnswer, "Нет 0-го блока!"});
    a = good;
    a.BodyCount = 4;
    cases.push_back({"one short", a, 0, akInvalid, "Неверная длина посылки."});
    a = good;
    a.BodyCount = 6;
    cases.push_back({"one long", a, 0, akInvalid, "Неверная длина посылки."});
    a = good;
    a.Body[4] ^= 1;
    cases.push_back({"check byte", a, 0, akInvalid, "Ошибка CRC 0-го блока!"});
    // From here on the answers are built afresh rather than altered, so their check bytes are
    // right and the check under test is reached instead of the block check.
    cases.push_back({"request", Answer(0x44, 1, cmdReset, {}), 0, akInvalid, "Посылка, а не ответ!"});
    cases.push_back({"transmission", Answer(0x84, 1, cmdReset, {}), 0, akTransmission, "Ошибка передачи!"});
    cases.push_back({"type", Answer(0x05, 1, cmdReset, {}), 0, akInvalid, "Неверный тип прибора!"});
    cases.push_back({"responder", Answer(0x04, 2, cmdReset, {}), 0, akInvalid, "Неверный адрес прибора!"});
    // A well-formed answer to another command: the function code must match the command that was
    // asked.
    cases.push_back({"function", MeterAnswer(cmdStatus, {0}), 0, akInvalid, "Неверный код функции!"});
    // Function code 0xAA marks an error report, and the data byte after it is the error number. It
    // is accepted in place of the requested code, but must bring that byte, as the last case
    // shows.
    cases.push_back({"device error", MeterAnswer(0xAA, {34}), 0, akDevice, "Предел не установлен"});
    cases.push_back({"unknown error", MeterAnswer(0xAA, {2}), 0, akDevice, "00 04 04 01 AA 02 "});
    cases.push_back({"error without code", MeterAnswer(0xAA), 0, akInvalid, "Неверная длина посылки."});
    for (Case& c : cases) {
        if (std::string(c.Name) == "unknown error") {
            // The hex line carries the real check byte.
            const AnswerRecord& e = c.A;
            c.Text = nullptr;
            const TAnswerCheck r = CheckAnswer(e, cmdReset, 1);
            EXPECT_EQ(r.Kind, akDevice);
            // Error 2 has no text in DeviceErrorText, so CheckAnswer falls back to the whole
            // answer in hex.
            EXPECT_EQ(r.Text, ReceiveLine(e));
            EXPECT_TRUE(r.Text.startsWith(QStringLiteral("00 04 04 01 AA 02 ")));
            continue;
        }
        const TAnswerCheck r = CheckAnswer(c.A, cmdReset, 1, 0, c.PortStatus);
        EXPECT_EQ(r.Kind, c.Kind) << c.Name;
        EXPECT_EQ(r.Text, QString::fromUtf8(c.Text)) << c.Name;
    }
    // Command 2 takes an answer from any responder.
    EXPECT_EQ(CheckAnswer(Answer(0x04, 9, cmdAddressed, {}), cmdAddressed, 1).Kind, akNone);
}

TEST(AnswerChecks, AnswerTooShortForItsCommandIsAWrongLength) {
    const struct {
        Byte Code;
        int MinN;
    } cases[] = {{cmdGetID, 7}, {cmdReadParameters, 6}, {cmdStatus, 4}, {cmdCalibratorRead, 4}, {cmdReadValue, 8}};
    for (const auto& c : cases) {
        EXPECT_EQ(MinAnswerN(c.Code), c.MinN);
        // MinN includes the three bytes before the data, so the identification with MinN = 7 needs
        // four data bytes. The filler value does not matter, as CheckAnswer does not judge the
        // data of these commands.
        const Bytes full(static_cast<std::size_t>(c.MinN - 3), 0x11);
        // MeterAnswer gives the cut data its own N and check byte, so the frame is consistent and
        // only the minimum for the command can reject it.
        const Bytes cut(full.begin(), full.end() - 1);
        EXPECT_EQ(CheckAnswer(MeterAnswer(c.Code, full), c.Code, 1).Kind, akNone) << int(c.Code);
        const TAnswerCheck r = CheckAnswer(MeterAnswer(c.Code, cut), c.Code, 1);
        EXPECT_EQ(r.Kind, akInvalid) << int(c.Code);
        EXPECT_EQ(r.Text, QStringLiteral("Неверная длина посылки.")) << int(c.Code);
    }
}

TEST(Decoding, DeviceErrorTexts) {
    // An unknown code gives an empty text rather than a placeholder; CheckAnswer relies on that to
    // choose its hex line.
    const struct {
        Byte Code;
        const char* Text;
    } cases[] = {{1, "Допустимый адрес от 0 до 240"},
                 {16, "Прибор находится в другом режиме!"},
                 {17, "Недопустимое значение в устанавливаемом I"},
                 {18, "Неверное значение частоты"},
                 {32, "Ошибка преобразователя напряжения в ток"},
                 {33, "Ошибка усилителя до 1000В"},
                 {34, "Предел не установлен"},
                 {2, ""},
                 {0, ""},
                 {255, ""}};
    for (const auto& c : cases) EXPECT_EQ(DeviceErrorText(c.Code), QString::fromUtf8(c.Text)) << int(c.Code);
}

TEST(Decoding, Identification) {
    // The data are the type, the year since 2000 and a number with its high byte first, padded to
    // four digits. {1, 24, 0x12, 0x34} gives 2024 and 4660; year byte 255 gives 2255, and 65535
    // simply takes five digits.
    const struct {
        Bytes Data;
        const char* Text;
    } cases[] = {
        {{0, 5, 0, 123}, "TZ651К №20050123"},          {{1, 24, 0x12, 0x34}, "TZ651С №20244660"},
        {{5, 255, 0xFF, 0xFF}, "TZ651КНТ №225565535"}, {{11, 0, 0, 0}, "QX-47КНТ №20000000"},
        {{12, 1, 0, 1}, "Прибор 12 №20010001"},  // outside the name table
    };
    for (const auto& c : cases) {
        const AnswerRecord a = MeterAnswer(cmdGetID, c.Data);
        EXPECT_EQ(IdentificationText(a), QString::fromUtf8(c.Text));
        EXPECT_EQ(AnswerText(cmdGetID, a, {}), QString::fromUtf8(c.Text));
    }
}

TEST(Decoding, IdentificationPanel) {
    // With OnUsb set the port number is ignored, so ports 0 and 3 give the same text.
    const struct {
        bool OnUsb;
        int Port;
        const char* Text;
    } cases[] = {{true, 0, "TZ651К №20050123 (USB)"},
                 {true, 3, "TZ651К №20050123 (USB)"},
                 {false, 2, "TZ651К №20050123 (COM2)"},
                 {false, 12, "TZ651К №20050123 (COM12)"}};
    const String text = IdentificationText(MeterAnswer(cmdGetID, {0, 5, 0, 123}));
    for (const auto& c : cases)
        EXPECT_EQ(IdentificationPanelText(text, c.OnUsb, c.Port), QString::fromUtf8(c.Text)) << c.Port;
}

TEST(Decoding, Parameters) {
    MeterParameters p;
    std::vector<String> errors;
    // d0: sound, brightness 8, time index 1; d1: filter 2, digits 3, view 2,
    // move cursor, blanking; d2: both coefficient flags.
    DecodeParameters(MeterAnswer(cmdReadParameters, {0x1F, 0xEE, 0x21}), p, errors);
    EXPECT_TRUE(p.Sound);
    EXPECT_EQ(p.Brightness, 8);
    EXPECT_EQ(p.TimeIndex, 1);
    EXPECT_EQ(p.Filter, 2);
    EXPECT_TRUE(p.FilterOn);
    EXPECT_EQ(p.Digits, 3);
    EXPECT_EQ(p.ViewMode, 2);
    EXPECT_TRUE(p.MoveCursor);
    EXPECT_TRUE(p.Blanking);
    EXPECT_TRUE(p.CoefCalibr);
    EXPECT_TRUE(p.CoefComp);
    // An answer without bytes after the first three still yields one entry, the word for "none",
    // so the list is not empty.
    EXPECT_EQ(errors, std::vector<String>{QStringLiteral("отсутствуют")});
    // Encoding the decoded values must give back the received bytes; this ties the decoder to the
    // functions that build the request.
    EXPECT_EQ(ParametersByte0(p), 0x1F);
    EXPECT_EQ(ParametersByte1(p), 0xEE);

    // The same objects are used again on purpose: the decoder must clear flags set by the first
    // answer and replace the error list, not add to it. Bytes from the fourth on are error
    // numbers, and a zero brightness field means 1.
    DecodeParameters(MeterAnswer(cmdReadParameters, {0x00, 0x00, 0x00, 7, 200}), p, errors);
    EXPECT_FALSE(p.Sound);
    EXPECT_EQ(p.Brightness, 1);
    EXPECT_FALSE(p.FilterOn);
    EXPECT_FALSE(p.CoefCalibr);
    EXPECT_EQ(errors, (std::vector<String>{QStringLiteral("7"), QStringLiteral("200")}));
}

TEST(Decoding, Status) {
    // The expected states are filled by position, so reordering the bool members of MeterStatus
    // would still compile but shift what these rows expect.
    const struct {
        Byte B;
        MeterStatus S;
    } cases[] = {
        {0x01, {true, {false, false}, false, false, false}},  {0x04, {false, {true, false}, false, false, false}},
        {0x08, {false, {false, true}, false, false, false}},  {0x10, {false, {false, false}, true, false, false}},
        {0x40, {false, {false, false}, false, true, false}},  {0x80, {false, {false, false}, false, false, true}},
        {0x22, {false, {false, false}, false, false, false}},  // bits 1 and 5 mean nothing
    };
    for (const auto& c : cases) {
        MeterStatus s;
        DecodeStatus(MeterAnswer(cmdStatus, {c.B}), s);
        EXPECT_EQ(s.ScreenOn, c.S.ScreenOn) << int(c.B);
        EXPECT_EQ(s.OkSet[0], c.S.OkSet[0]) << int(c.B);
        EXPECT_EQ(s.OkSet[1], c.S.OkSet[1]) << int(c.B);
        EXPECT_EQ(s.InputTwo, c.S.InputTwo) << int(c.B);
        EXPECT_EQ(s.DiffMode, c.S.DiffMode) << int(c.B);
        EXPECT_EQ(s.RelMode, c.S.RelMode) << int(c.B);
    }
}

TEST(Decoding, Readings) {
    // The expected texts have a decimal comma, and ReadingText follows the format settings in
    // force.
    TRussianProfile russian;
    // X is a signed 32-bit number, high byte first: 00 00 27 10 is 10000. With status bit 0x40 it
    // is shown in percent as X / 1e6 whatever the range, so 10000 gives 0,01%. Otherwise the low
    // bits choose the divisor: range 1 uses 1e9, so 1500000000 gives 1,5.
    const struct {
        Bytes Data;  // X then status
        std::int32_t X;
        bool InputTwoSelected;
        const char* Text;
    } cases[] = {
        {{0xFF, 0xFF, 0xFF, 0xFF, 0x40}, -1, false, "Uизм(1)=-0,000001%"},
        {{0x59, 0x68, 0x2F, 0x00, 0x01}, 1500000000, false, "Uизм(1)=1,5"},
        {{0x00, 0x00, 0x27, 0x10, 0x59}, 10000, true, "Uизм(2)=0,01%"},
        {{0x00, 0x00, 0x00, 0x00, 0x40}, 0, false, "Uизм(1)=0%"},
        {{0x00, 0x98, 0x96, 0x80, 0x00}, 10000000, false, "Uизм(1)=1"},   // range 0: 1e7
        {{0x05, 0xF5, 0xE1, 0x00, 0x02}, 100000000, false, "Uизм(1)=1"},  // range 2: 1e8
        {{0x00, 0x00, 0x30, 0x39, 0x03}, 12345, false, "Uизм(1)=12345"},  // range 3: raw count
        {{0x80, 0x00, 0x00, 0x00, 0xC0}, INT32_MIN, false, "Uизм(1)=-2147,483648%"},
    };
    for (const auto& c : cases) {
        const AnswerRecord a = MeterAnswer(cmdReadValue, c.Data);
        const TReading r = DecodeReading(a);
        EXPECT_EQ(r.X, c.X);
        EXPECT_EQ(r.Status, c.Data[4]);
        EXPECT_EQ(ReadingText(r, c.InputTwoSelected), QString::fromUtf8(c.Text));
    }
    // 0xDB is range code 3 plus the bits 0x08, 0x10, 0x40 and 0x80, so all four flags are checked
    // together with the range.
    const TReading r = DecodeReading(MeterAnswer(cmdReadValue, {0, 0, 0, 1, 0xDB}));
    EXPECT_EQ(r.RangeCode(), 3);
    EXPECT_TRUE(r.InputTwo());
    EXPECT_TRUE(r.DiffMode());
    EXPECT_TRUE(r.Relative());
    EXPECT_TRUE(r.Overload());
}

TEST(Decoding, FixedTrimmedOnlyTrimsAfterTheSeparator) {
    TRussianProfile russian;
    // With no decimals there is no separator, and the zeros of 100 must stay. With two, 100,00
    // loses both its zeros and the separator.
    EXPECT_EQ(FixedTrimmed(100, 0), QStringLiteral("100"));
    EXPECT_EQ(FixedTrimmed(100, 2), QStringLiteral("100"));
    EXPECT_EQ(FixedTrimmed(100.0123, 6), QStringLiteral("100,0123"));
    TFormatSettings point = TFormatSettings::Point();
    // Switches to a decimal point, to show that the trimming looks for the separator in force and
    // not for a fixed comma.
    SetFormatSettings(point);
    EXPECT_EQ(FixedTrimmed(20, 2), QStringLiteral("20"));
    EXPECT_EQ(FixedTrimmed(1.5, 6), QStringLiteral("1.5"));
}

TEST(Decoding, AnswerTexts) {
    // One reset answer serves for all rows, because the texts listed there come from the command
    // and the context, not from the body.
    const AnswerRecord plain = MeterAnswer(cmdReset);
    const struct {
        Byte Code;
        // Filled by position: the screen state, the cancelled item and the calibration mode. Item
        // 3 stands for items 1 and 2 together, and 0 in either number gives an empty text.
        TAnswerTextContext C;
        const char* Text;
    } cases[] = {
        {cmdReset, {}, "Прибор в режиме сброса"},
        {cmdReadParameters, {}, "Считаны параметры прибора"},
        {cmdSetParameters, {}, "Параметры прибора установлены"},
        {cmdExchangeTest, {}, "Тест обмена - ОК"},
        {cmdScreen, {true, 0, 0}, "Экран подключен"},
        {cmdScreen, {false, 0, 0}, "Экран не подключен"},
        {cmdStatus, {}, "Состояние прибора считано"},
        {cmdCalibratorOutput, {}, "Выходное напряжение калибратора установлено"},
        {cmdCalibratorZero, {}, "Комплектный нуль калибратора установлен"},
        {cmdDCVoltage, {}, "Режим измерение постоянного напряжения"},
        {cmdReadValue, {}, "Считано измеренное значение"},
        {cmdMeterZero, {}, "Комплектный нуль вольтметра установлен"},
        {cmdMeterControl, {}, "Параметры вольтметра установлены"},
        {cmdSetZeros, {}, "Установка нулей прибора"},
        {cmdCancelOk, {true, 1, 0}, "Комплектный нуль отменен"},
        {cmdCancelOk, {true, 2, 0}, "Пользовательская калибровка отменена"},
        {cmdCancelOk, {true, 3, 0}, "Комплектный нуль и пользовательская калибровка отменены"},
        {cmdCancelOk, {true, 0, 0}, ""},
        {cmdCalibrate, {true, 0, 1}, "Автокалибровка прибора"},
        {cmdCalibrate, {true, 0, 2}, "Установка нулей по текущему пределу"},
        {cmdCalibrate, {true, 0, 3}, "Установка всех нулей"},
        {cmdCalibrate, {true, 0, 0}, ""},
        {cmdAddressed, {}, ""},
        {cmd51, {}, ""},
        {cmdUserCalibration, {}, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(AnswerText(c.Code, plain, c.C), QString::fromUtf8(c.Text)) << int(c.Code);
    // Here the text does depend on the body: a data byte of 0 reports the reset state, in the same
    // words as cmdReset, and 255 reports that the state was read.
    EXPECT_EQ(AnswerText(cmdCalibratorRead, MeterAnswer(cmdCalibratorRead, {255}), {}),
              QStringLiteral("Считано состояние TZ651C"));
    EXPECT_EQ(AnswerText(cmdCalibratorRead, MeterAnswer(cmdCalibratorRead, {0}), {}),
              QStringLiteral("Прибор в режиме сброса"));
}

}  // namespace
