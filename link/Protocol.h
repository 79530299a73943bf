#pragma once
// The vocabulary of the instrument protocol: the command set with the data
// bytes of each request, the checks an answer passes before it is believed,
// and the decoding of answers into values and texts.

#include "link/comm.h"

#include <cstdint>
#include <vector>

// Command codes.
enum : Byte {
    cmdReset = 1,
    cmdAddressed = 2,
    cmdGetID = 4,
    cmdReadParameters = 5,
    cmdSetParameters = 6,
    cmdExchangeTest = 8,
    cmdScreen = 9,
    cmdStatus = 10,
    cmdCalibratorOutput = 16,
    cmdCalibratorRead = 17,
    cmdCalibratorZero = 18,
    cmdDCVoltage = 32,
    cmdReadValue = 33,
    cmdMeterZero = 34,
    cmdMeterControl = 36,
    cmdSetZeros = 48,
    cmdCancelOk = 49,
    cmdCalibrate = 50,
    cmd51 = 51,
    cmdUserCalibration = 52,
};

constexpr Byte ErrorFunctionCode = 0xAA;

enum TCommandTarget { ctEither, ctMeter, ctCalibrator, ctNone };

struct TCommandInfo {
    Byte Code;
    const char* Item;         // the command's item in the hidden command menu
    const char16_t* Caption;  // empty for the codes no item selects
    TCommandTarget Target;
};

// Every command of the command set, in menu order, then 2, 48 and 51.
const std::vector<TCommandInfo>& CommandSet();
const TCommandInfo* FindCommand(Byte code);

// The meter's user settings (commands 5 and 6), with the start-up defaults.
struct MeterParameters {
    bool Sound = false;
    int Brightness = 8;  // 1..8
    int TimeIndex = 1;   // 0..7
    int Filter = 0;      // 0..3
    bool FilterOn = false;
    int Digits = 0;    // 0..3
    int ViewMode = 1;  // 0..3
    bool MoveCursor = true;
    bool Blanking = false;
    bool CoefCalibr = false;
    bool CoefComp = false;
};

// The meter's state (command 10).
struct MeterStatus {
    bool ScreenOn = true;
    bool OkSet[2] = {false, false};
    bool InputTwo = false;
    bool DiffMode = false;
    bool RelMode = false;
};

Byte ParametersByte0(const MeterParameters& p);
Byte ParametersByte1(const MeterParameters& p);
Byte ControlByte(int meterRange, const MeterStatus& s, bool bit5Mode);

// Where the data bytes of a request come from.
struct TRequestSources {
    MeterParameters Parameters;
    Byte NewAddress = 1;  // d2 of command 6
    MeterStatus Status;
    int MeterRange = 0;
    bool Bit5Mode = false;
    int CalBand = 0;
    int CalLevel = 0;
    String CancelOkHint;      // hint of the cancel-Ok item: "1", "2" or other
    int CalibrationMode = 0;  // 0 none, 1..3
};

// Header and data bytes of the command; data bytes the command does not set
// keep their earlier values. False (nothing changed) for a code without N.
bool PrepareRequest(RequestRecord& record, Byte destination, Byte code, const TRequestSources& s);

// ------------------------------------------------------------------ checks

// Error kind of an exchange attempt.
enum TAnswerErrorKind { akNone = 0, akNoAnswer = 1, akTransmission = 2, akInvalid = 3, akDevice = 4 };

struct TAnswerCheck {
    TAnswerErrorKind Kind = akNone;
    String Text;  // for the answer label; empty when the answer is good
};

// Least N an answer to the command must carry for its decoding: the data it
// reads must be in the answer, not left over from an earlier one.
int MinAnswerN(Byte code);

// The checks of an answer in their order; the first that fails decides.
// portStatus: a transport's own failure code (0 for none).
TAnswerCheck CheckAnswer(const AnswerRecord& answer, Byte code, Byte destination, Byte host = HostAddressValue,
                         int portStatus = 0);

// ---------------------------------------------------------------- decoding

// Text of an instrument error code; empty for a code without one.
String DeviceErrorText(Byte code);
// Name of a device-name table entry; index 12 and more have no entry.
String DeviceName(int index);
// "<name> №2<3 digits><4 digits>" of an identification answer.
String IdentificationText(const AnswerRecord& answer);
// The instrument's panel of the upper status bar after an identification
// answer: the text, then " (USB)" on USB or " (COM<n>)" on COM port n.
String IdentificationPanelText(const String& identification, bool onUsb, int comPort);

// Parameters answer: fills p; errors get "отсутствуют" or one decimal entry
// per error byte.
void DecodeParameters(const AnswerRecord& answer, MeterParameters& p, std::vector<String>& errors);
// Status answer.
void DecodeStatus(const AnswerRecord& answer, MeterStatus& s);

struct TReading {
    std::int32_t X = 0;
    Byte Status = 0;
    int RangeCode() const { return Status & 7; }
    bool InputTwo() const { return (Status & 0x08) != 0; }
    bool DiffMode() const { return (Status & 0x10) != 0; }
    bool Relative() const { return (Status & 0x40) != 0; }
    bool Overload() const { return (Status & 0x80) != 0; }
    // Per cent for a relative reading, volts otherwise.
    double Value() const;
    int Decimals() const;
};
TReading DecodeReading(const AnswerRecord& answer);
// "Uизм(<input>)=<value>[%]": input is the one selected for the request.
String ReadingText(const TReading& r, bool inputTwoSelected);
// Fixed notation with the given decimals and the regional separator, trailing
// zeros and then a trailing separator removed.
String FixedTrimmed(double v, int decimals);

// What the answer label shows for a decoded answer to the command.
struct TAnswerTextContext {
    bool ScreenOn = true;     // command 9
    Byte CancelOkData = 0;    // data byte sent with command 49
    int CalibrationMode = 0;  // selector of command 50
};
String AnswerText(Byte code, const AnswerRecord& answer, const TAnswerTextContext& c);
