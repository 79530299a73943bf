// The frame half of the link: request headers, check bytes, frame building
// and the block checks of an answer.
#include "link/comm.h"

#include <array>

namespace {

// MSB-first CRC over an 8-bit register with the CRC-7 polynomial aligned to
// the top seven bits (0xCA).
constexpr std::array<Byte, 256> MakeCrcTable() {
    std::array<Byte, 256> t{};
    for (int i = 0; i < 256; ++i) {
        unsigned r = static_cast<unsigned>(i);
        // Each entry is its index pushed through eight shifts. Index 1 needs seven to reach 0x80,
        // and the eighth carries the bit out and leaves 0xCA.
        for (int b = 0; b < 8; ++b) r = (r & 0x80) ? ((r << 1) ^ 0xCA) & 0xFF : (r << 1) & 0xFF;
        t[static_cast<std::size_t>(i)] = static_cast<Byte>(r);
    }
    return t;
}
constexpr std::array<Byte, 256> CrcTable = MakeCrcTable();
static_assert(CrcTable[1] == 0xCA && CrcTable[2] == 0x5E && CrcTable[3] == 0x94);
static_assert(CrcTable[128] == 0x06 && CrcTable[255] == 0x42);

// Block k (0..2) of a body or record cut by the 15-byte rule: where it
// starts and how many bytes it holds before its check byte.
struct TBlock {
    int Start;
    int Count;
};

// There is no bounds test here, so callers must keep start + c within Body.
bool BlockCheckAt(const AnswerRecord& a, int start, int c) {
    // c counts the block with its check byte.
    if (c < 2) return false;
    return BlockCheckByte(a.Body + start, c - 1) == a.Body[start + c - 1];
}

QString HexBytes(const Byte* data, int count) {
    QString s;
    s.reserve(count * 3);
    for (int i = 0; i < count; ++i) {
        s += QString::number(data[i], 16).toUpper().rightJustified(2, u'0');
        s += u' ';
    }
    return s;
}

}  // namespace

// N counts the type, source and code bytes too, so 3 means no data, and command 6 with N = 6
// carries three data bytes.
Byte RequestLength(Byte code) {
    switch (code) {
        case 1:
        case 4:
        case 5:
        case 8:
        case 10:
        case 17:
        case 32:
        case 33:
        case 34:
        case 48:
            return 3;
        case 2:
        case 9:
        case 16:
        case 36:
        case 49:
        case 50:
        case 51:
            return 4;
        case 18:
            return 5;
        case 6:
            return 6;
        case 52:
            return 8;
        default:
            return 0;
    }
}

bool SetRequestHeader(RequestRecord& record, Byte destination, Byte code) {
    const Byte n = RequestLength(code);
    if (n == 0) return false;
    record.Bytes[0] = destination;
    record.Bytes[1] = n;
    record.Bytes[2] = RequestTypeByte;
    record.Bytes[3] = HostAddressValue;
    record.Bytes[4] = code;
    return true;
}

// The CRC sits in the top seven bits of r, so it moves down one to free bit 7 for the parity of
// the whole block. For the single byte 0x01, r = 0xCA and p = 1 give 0x65 | 0x80 = 0xE5, inverted
// to 0x1A.
Byte BlockCheckByte(const Byte* block, int k) {
    unsigned r = 0;
    unsigned p = 0;
    for (int i = 0; i < k; ++i) {
        const Byte b = block[i];
        r = CrcTable[(b ^ r) & 0xFF];
        p ^= static_cast<unsigned>(__builtin_parity(b));
    }
    return static_cast<Byte>(~((r >> 1) | (p << 7)) & 0xFF);
}

void BuildFrame(const RequestRecord& record, TransmitFrame& frame) {
    frame.Ready = false;
    frame.Length = 0;
    const int n = record.N();
    // N beyond the record would read past it; such a record is never sent.
    if (n < 1 || n > MaxRequestN) return;
    frame.Address = record.Bytes[0];
    // The address travels outside the blocks, so they cut the n + 1 bytes that start at N. For n =
    // 20 that is 15 and 6 bytes; for n = 14 one full block.
    const TBlock blocks[3] = {
        {1, n + 1 < 15 ? n + 1 : 15},
        {16, n > 14 ? (n <= 29 ? n - 14 : 15) : 0},
        {31, n > 29 ? n - 29 : 0},
    };
    int length = 0;
    for (int k = 0; k < 3; ++k) {
        const TBlock& b = blocks[k];
        if (b.Count == 0) break;
        // Only the last block can be short, so the used slots adjoin and go out as one run: 16 + 7
        // = 23 bytes for n = 20.
        Byte* slot = frame.Block + 16 * k;
        for (int i = 0; i < b.Count; ++i) slot[i] = record.Bytes[b.Start + i];
        slot[b.Count] = BlockCheckByte(slot, b.Count);
        length += b.Count + 1;
    }
    frame.Length = static_cast<Byte>(length);
    frame.Ready = true;
}

int ExpectedBodyCount(const AnswerRecord& answer) {
    const int n = answer.N();
    // N itself and the first check byte make the 2. Body[0] means something only when BodyCount is
    // above 0, because ReceiveAnswer resets the counts but not the bytes.
    return n + 2 + (n > 14 ? 1 : 0) + (n > 29 ? 1 : 0);
}

bool Block0CheckOk(const AnswerRecord& answer) {
    const int count = answer.BodyCount;
    if (count == 0) return false;
    return BlockCheckAt(answer, 0, count < 16 ? count : 16);
}

bool Block1CheckOk(const AnswerRecord& answer) {
    const int count = answer.BodyCount;
    if (count <= 16) return true;
    // A count of 17 leaves a lone byte, which BlockCheckAt refuses.
    const int c = count - 16 <= 16 ? count - 16 : 16;
    return BlockCheckAt(answer, 16, c);
}

bool Block2CheckOk(const AnswerRecord& answer) {
    // The clamp keeps the read inside Body. At most one byte is then left for this block, so any
    // count above 32 fails.
    const int count = answer.BodyCount > AnswerRecord::BodySize ? AnswerRecord::BodySize : answer.BodyCount;
    if (count <= 32) return true;
    return BlockCheckAt(answer, 32, count - 32);
}

String SendLine(const TransmitFrame& frame) {
    String s = HexBytes(&frame.Address, 1);
    return s + HexBytes(frame.Block, frame.Length < 16 ? frame.Length : 16);
}

String ReceiveLine(const AnswerRecord& answer) {
    String s;
    // Without this test an address left from an earlier answer would be shown.
    if (answer.AddressCount > 0) s = HexBytes(&answer.Address, 1);
    const int count = answer.BodyCount > AnswerRecord::BodySize ? AnswerRecord::BodySize : answer.BodyCount;
    return s + HexBytes(answer.Body, count);
}
