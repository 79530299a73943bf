// The instrument's answer as it arrives, for both instruments: the checks
// an answer passes before it is believed, then the decoding of the kind the
// command asks for. Half the inputs are raw bytes off the line; the other
// half are well-formed frames (right check bytes) around fuzzed contents, so
// that the decoders see what only a correct frame reaches.
#include "fuzz/FuzzInput.h"
#include "link/Protocol.h"
#include "tools/instrument-sim/InstrumentSim.h"

#include <algorithm>
#include <cmath>

namespace {

AnswerRecord FromBytes(const std::vector<Byte>& bytes) {
    AnswerRecord a;
    if (bytes.empty()) return a;
    a.AddressCount = 1;
    a.Address = bytes[0];
    // The receive keeps at most the body's size; bytes past it are dropped.
    const std::size_t body = std::min<std::size_t>(bytes.size() - 1, AnswerRecord::BodySize);
    a.BodyCount = static_cast<Byte>(body);
    std::copy(bytes.begin() + 1, bytes.begin() + 1 + static_cast<std::ptrdiff_t>(body), a.Body);
    return a;
}

void Decode(const AnswerRecord& a, Byte code, bool onUsb) {
    switch (code) {
    case cmdGetID: {
        const String id = IdentificationText(a);
        (void)IdentificationPanelText(id, onUsb, a.Body[5]);
        break;
    }
    case cmdReadParameters: {
        MeterParameters p;
        std::vector<String> errors;
        DecodeParameters(a, p, errors);
        FUZZ_CHECK(!errors.empty(), "the parameters answer lists its errors or says there are none");
        break;
    }
    case cmdStatus: {
        MeterStatus s;
        DecodeStatus(a, s);
        break;
    }
    case cmdReadValue: {
        const TReading r = DecodeReading(a);
        FUZZ_CHECK(std::isfinite(r.Value()), "a reading is a finite number");
        (void)ReadingText(r, onUsb);
        break;
    }
    default:
        break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    const auto& commands = CommandSet();
    const Byte code = commands[in.ConsumeIntegralInRange<std::size_t>(0, commands.size() - 1)].Code;
    const bool calibrator = in.ConsumeBool();
    const Byte meterAddress = in.ConsumeIntegral<Byte>();
    const Byte destination = calibrator ? CalibratorAddress : meterAddress;
    const bool onUsb = in.ConsumeBool();
    const int portStatus = in.ConsumeBool() ? in.ConsumeIntegral<Byte>() : 0;
    std::vector<Byte> bytes;
    if (in.ConsumeBool()) {
        const Byte flags = in.ConsumeBool() ? Byte(4) : in.ConsumeIntegral<Byte>();
        const Byte responder = in.ConsumeBool() ? destination : in.ConsumeIntegral<Byte>();
        const Byte fc = in.ConsumeBool() ? code : (in.ConsumeBool() ? ErrorFunctionCode : in.ConsumeIntegral<Byte>());
        bytes = SimAnswerBytes(flags, responder, fc, in.ConsumeBytes<Byte>(MaxRequestN - 3));
    } else {
        bytes = in.ConsumeRemainingBytes<Byte>();
    }
    const AnswerRecord a = FromBytes(bytes);
    (void)ReceiveLine(a);
    (void)ExpectedBodyCount(a);
    const TAnswerCheck check = CheckAnswer(a, code, destination, HostAddressValue, portStatus);
    FUZZ_CHECK((check.Kind == akNone) == check.Text.isEmpty(), "a refused answer says why");
    if (check.Kind == akNone) {
        FUZZ_CHECK(a.N() >= MinAnswerN(code), "a believed answer carries its data");
        Decode(a, code, onUsb);
    }
    (void)DeviceErrorText(a.Body[4]);
    (void)DeviceName(a.Body[5]);
    return 0;
}
