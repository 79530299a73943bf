// Request frames, check bytes and the block checks of answers.
#include "link/comm.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Bytes = std::vector<Byte>;

// Wraps a literal body as a received answer with one address byte. The check bytes are taken as
// given, so a test can hand over a spoiled or cut body; the caller keeps it within
// AnswerRecord::Body.
AnswerRecord AnswerOf(const Bytes& body, Byte address = 0) {
    AnswerRecord a;
    a.AddressCount = 1;
    a.Address = address;
    a.BodyCount = static_cast<Byte>(body.size());
    for (std::size_t i = 0; i < body.size(); ++i) a.Body[i] = body[i];
    return a;
}

TEST(CheckByte, WorkedBlocks) {
    // Each block starts at N and leaves out the address and the check byte. Bit 7 of the result
    // follows parity: 03 44 00 04 has five 1-bits and gives 4F, while 03 44 00 21 has six and
    // gives BF.
    const struct {
        Bytes Block;
        Byte Check;
    } cases[] = {
        {{0x03, 0x44, 0x00, 0x04}, 0x4F},
        {{0x03, 0x44, 0x00, 0x01}, 0x74},
        {{0x03, 0x44, 0x00, 0x08}, 0x48},
        {{0x03, 0x44, 0x00, 0x21}, 0xBF},
        {{0x04, 0x44, 0x00, 0x10, 0x21}, 0x88},
        {{0x00}, 0xFF},
        // Answers: reset from the meter, poll ready / not ready, a reading,
        // error 16, reset from the calibrator.
        {{0x03, 0x04, 0x01, 0x01}, 0x78},
        {{0x03, 0x14, 0x01, 0x08}, 0xB4},
        {{0x03, 0x04, 0x01, 0x08}, 0x44},
        {{0x08, 0x04, 0x01, 0x21, 0x00, 0x00, 0x27, 0x10, 0x59}, 0x9D},
        {{0x04, 0x04, 0x01, 0xAA, 0x10}, 0xF7},
        {{0x03, 0x04, 0xFB, 0x01}, 0x3A},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BlockCheckByte(c.Block.data(), static_cast<int>(c.Block.size())), c.Check)
            << "block of " << c.Block.size() << " bytes starting " << int(c.Block[0]);
}

TEST(CheckByte, TopBitIsEvenParityOfTheBlock) {
    // A block with an odd number of 1-bits has bit 7 clear, an even one set.
    const Byte odd[] = {0x01};
    const Byte even[] = {0x03};
    EXPECT_EQ(BlockCheckByte(odd, 1) & 0x80, 0);
    EXPECT_EQ(BlockCheckByte(even, 1) & 0x80, 0x80);
}

TEST(RequestLength, Table) {
    const struct {
        Byte N;
        std::vector<Byte> Codes;
    } rows[] = {
        {3, {1, 4, 5, 8, 10, 17, 32, 33, 34, 48}}, {4, {2, 9, 16, 36, 49, 50, 51}}, {5, {18}}, {6, {6}}, {8, {52}},
    };
    int withN = 0;
    for (const auto& r : rows)
        for (Byte code : r.Codes) {
            EXPECT_EQ(RequestLength(code), r.N) << "code " << int(code);
            ++withN;
        }
    // Counts over all byte values, so a code that gains a length without a row above fails here. A
    // code listed twice fails too, as withN would exceed count.
    int count = 0;
    // The counter is an int because a Byte would wrap from 255 to 0 and the loop would not end.
    for (int code = 0; code < 256; ++code)
        if (RequestLength(static_cast<Byte>(code)) != 0) ++count;
    EXPECT_EQ(count, withN);
}

TEST(BuildFrame, TransmitLengthsAndBlocks) {
    const struct {
        int N;
        int Length;
        int Blocks;
    } cases[] = {{3, 5, 1}, {8, 10, 1}, {14, 16, 1}, {15, 18, 2}, {29, 32, 2}, {30, 34, 3}, {44, 48, 3}};
    // A frame holds N + 1 record bytes, N itself included, plus one check byte per 15 of them or
    // part of 15. N = 14 gives 15 + 1 = 16; N = 15 spills one byte into a second block and gives
    // 16 + 2 = 18.
    for (const auto& c : cases) {
        RequestRecord r;
        r.Bytes[0] = 7;
        r.Bytes[1] = static_cast<Byte>(c.N);
        // The values differ at each index, so a byte copied from the wrong place shows. Index 45
        // is the last one that N = 44 sends.
        for (int i = 2; i < 46; ++i) r.Bytes[i] = static_cast<Byte>(i * 3);
        TransmitFrame f;
        BuildFrame(r, f);
        ASSERT_TRUE(f.Ready) << "N " << c.N;
        EXPECT_EQ(f.Address, 7);
        EXPECT_EQ(f.Length, c.Length) << "N " << c.N;
        // Every block carries record bytes in order and its own check byte.
        const int starts[3] = {1, 16, 31};
        int left = c.N + 1;
        for (int k = 0; k < c.Blocks; ++k) {
            const int count = left < 15 ? left : 15;
            // Blocks lie 16 bytes apart, 15 for data and one for the check. In a short last block
            // the check follows the data directly, at slot[count].
            const Byte* slot = f.Block + 16 * k;
            for (int i = 0; i < count; ++i) EXPECT_EQ(slot[i], r.Bytes[starts[k] + i]) << "N " << c.N << " block " << k;
            EXPECT_EQ(slot[count], BlockCheckByte(slot, count)) << "N " << c.N << " block " << k;
            left -= count;
        }
        // Too few blocks in the row would leave bytes over. For N = 30 the remainder runs 31, 16,
        // 1, 0.
        EXPECT_EQ(left, 0);
    }
}

TEST(BuildFrame, IdentificationRequestBytes) {
    RequestRecord r;
    ASSERT_TRUE(SetRequestHeader(r, 1, 4));
    TransmitFrame f;
    BuildFrame(r, f);
    ASSERT_TRUE(f.Ready);
    // The address goes first and is outside the check byte: 4F covers only 03 44 00 04.
    EXPECT_EQ(SendLine(f), QStringLiteral("01 03 44 00 04 4F "));
}

TEST(BuildFrame, CodeOutsideTheTableBuildsNothing) {
    for (Byte code : {Byte(0), Byte(3), Byte(7), Byte(35), Byte(53), Byte(255)}) {
        RequestRecord r;
        r.Bytes[4] = 0x99;
        EXPECT_FALSE(SetRequestHeader(r, 1, code));
        EXPECT_EQ(r.Bytes[1], 0);
        EXPECT_EQ(r.Bytes[4], 0x99);  // untouched
        TransmitFrame f;
        // Stale values stand in the frame beforehand, so the test shows that BuildFrame clears
        // both when N is 0.
        f.Ready = true;
        f.Length = 9;
        BuildFrame(r, f);
        EXPECT_FALSE(f.Ready);
        EXPECT_EQ(f.Length, 0);
    }
}

TEST(BuildFrame, LengthBeyondTheRecordBuildsNothing) {
    RequestRecord r;
    // Written directly, because SetRequestHeader takes N from the command table and would not
    // produce such a length.
    r.Bytes[1] = MaxRequestN + 1;
    TransmitFrame f;
    BuildFrame(r, f);
    EXPECT_FALSE(f.Ready);
    EXPECT_EQ(f.Length, 0);
}

TEST(BuildFrame, RecordKeepsDataBytesBetweenRequests) {
    RequestRecord r;
    ASSERT_TRUE(SetRequestHeader(r, 1, 16));
    r.Data()[0] = 0x21;
    ASSERT_TRUE(SetRequestHeader(r, 1, 9));
    EXPECT_EQ(r.Data()[0], 0x21);  // command 9 did not set it yet
    TransmitFrame f;
    BuildFrame(r, f);
    // Block 0 starts at Bytes[1], so the first data byte, Bytes[5], lands at index 4.
    EXPECT_EQ(f.Block[4], 0x21);
}

TEST(AnswerBlocks, LengthAndCheckOfBlockZero) {
    // The meter's answer with N = 4: exactly 6 body bytes.
    const Bytes good = {0x04, 0x04, 0x01, 0xAA, 0x10, 0xF7};
    struct Case {
        const char* Name;
        Bytes Body;
        bool LengthOk;
        bool Block0Ok;
    };
    // Drops the check byte: five bytes remain where N = 4 calls for six.
    Bytes shortBody(good.begin(), good.end() - 1);
    Bytes longBody = good;
    longBody.push_back(0x00);
    Bytes badCheck = good;
    badCheck.back() ^= 0x40;
    Bytes badData = good;
    badData[4] = 0x11;
    const Case cases[] = {
        {"right", good, true, true},
        {"one byte short", shortBody, false, false},
        {"one byte long", longBody, false, false},
        {"bad check byte", badCheck, true, false},
        {"bad data byte", badData, true, false},
    };
    for (const Case& c : cases) {
        const AnswerRecord a = AnswerOf(c.Body);
        EXPECT_EQ(ExpectedBodyCount(a) == a.BodyCount, c.LengthOk) << c.Name;
        // Block0CheckOk depends on the count as well: the body that is one byte long fails, though
        // its first six bytes are intact.
        EXPECT_EQ(Block0CheckOk(a), c.Block0Ok) << c.Name;
    }
}

TEST(AnswerBlocks, ExpectedCountsAndLaterBlocks) {
    for (const auto& [n, expected] : std::vector<std::pair<int, int>>{{3, 5}, {14, 16}, {15, 18}, {29, 32}, {30, 34}}) {
        AnswerRecord a;
        a.Body[0] = static_cast<Byte>(n);
        EXPECT_EQ(ExpectedBodyCount(a), expected) << "N " << n;
    }
    // A two-block answer (N = 20): both blocks checked separately.
    RequestRecord r;
    // N = 20 makes 21 record bytes: 15 and a check in block 0, 6 and a check in block 1, 23 in
    // all.
    r.Bytes[1] = 20;
    for (int i = 2; i <= 21; ++i) r.Bytes[i] = static_cast<Byte>(0x10 + i);
    TransmitFrame f;
    BuildFrame(r, f);
    AnswerRecord a = AnswerOf(Bytes(f.Block, f.Block + f.Length));
    EXPECT_EQ(a.BodyCount, ExpectedBodyCount(a));
    EXPECT_TRUE(Block0CheckOk(a));
    EXPECT_TRUE(Block1CheckOk(a));
    // There is no third block at this length, and an absent block counts as passed.
    EXPECT_TRUE(Block2CheckOk(a));
    // Block 1 starts at Body[16], after the check byte of block 0 at 15, so this damage must leave
    // block 0 valid.
    a.Body[18] ^= 1;
    EXPECT_TRUE(Block0CheckOk(a));
    EXPECT_FALSE(Block1CheckOk(a));
}

TEST(MonitorLines, ReceiveLineShowsAddressAndBody) {
    AnswerRecord a = AnswerOf({0x03, 0x04, 0x01, 0x01, 0x78});
    EXPECT_EQ(ReceiveLine(a), QStringLiteral("00 03 04 01 01 78 "));
    a.AddressCount = 0;
    a.BodyCount = 0;
    EXPECT_EQ(ReceiveLine(a), QString());
}

}  // namespace
