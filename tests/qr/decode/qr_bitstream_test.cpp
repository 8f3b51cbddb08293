/*
 * Builds QR bit streams field by field, turns them into codewords with valid check words, and
 * decodes them to compare the text, the failure bits and the correction counts. BitStream::Decode
 * does this for one symbol, and the StreamCases table runs it once for each listed stream. The
 * append header and its broken-sequence flag outlast a single decode, which one test uses by
 * decoding several symbols in a row on the same context. The last test calls the rules for mode
 * indicators, count lengths and segment sizes directly, without a symbol.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "symbologies/qr/decode/qr_bitstream.h"
#include "tests/qr/qr_decode_fixtures.h"

namespace vistrel {
namespace {

using fixtures::BitWriter;

// Streams written bit by bit into a version 1 symbol (level M: 16 data and 10 check
// codewords, one block) and decoded through the block correction.
class BitStream : public ::testing::Test {
protected:
    // Takes the block's data and total sizes from the version 1 row and appends total minus data
    // check words, 26 - 16 = 10 at level M. All codewords are written anew on each call, so damage
    // from an earlier call does not carry over. Returns the decoded length, or -1 on failure.
    int Decode(const BitWriter& w, int level = 1, int flipCodeword = -1) {
        ctx->Symbol.SymbolVersion = 1;
        ctx->Symbol.EcLevel = level;
        const int16_t* row = ctx->Qr.Model2Versions[0];
        const int data = row[5 + level], check = row[1 + level] - data;
        auto words = w.Codewords(data);
        const auto ec = fixtures::RsCheckWords(words, check, false);
        words.insert(words.end(), ec.begin(), ec.end());
        for (size_t i = 0; i < words.size(); ++i) ctx->Qr.QrCodewords[i] = static_cast<uint8_t>(words[i]);
        // Flips two bits inside one codeword, which Reed-Solomon correction counts as a single
        // error. It comes after the check words are computed, so they still describe the undamaged
        // data.
        if (flipCodeword >= 0) ctx->Qr.QrCodewords[flipCodeword] ^= 0x24;
        return QrDecodeBitStream(*ctx, kQrModel2, ctx->Qr.QrCodewords, ctx->Symbol.SymbolData);
    }
    std::string Text(int length) { return fixtures::Decoded(*ctx, length); }
    std::unique_ptr<EngineContext> ctx = fixtures::DecodeContext();
};

// One table row. The name becomes part of the test name, so it must be unique and use only
// letters, digits and underscores.
struct StreamCase {
    const char* name;
    std::function<void(BitWriter&)> write;
    std::string expected;  // empty: the stream fails
};

class StreamCases : public BitStream, public ::testing::WithParamInterface<StreamCase> {};

TEST_P(StreamCases, DecodeAsWritten) {
    const StreamCase& c = GetParam();
    BitWriter w;
    c.write(w);
    // Cleared first so that bit 0x100 can only come from this decode.
    ctx->Symbol.FailBits = 0;
    const int r = Decode(w);
    if (c.expected.empty()) {
        EXPECT_EQ(r, -1) << Text(r);
        EXPECT_TRUE(ctx->Symbol.FailBits & 0x100);
    } else {
        EXPECT_EQ(Text(r), c.expected);
        // The output must be zero-terminated right after the returned length.
        EXPECT_EQ(ctx->Symbol.SymbolData[r], 0);
    }
}

// The limits behind the cases: "AC" packs as 10 * 45 + 12 = 462, and 2025 = 45 * 45 is the first
// pair value too large. Kanji 5952 = 31 * 192 gives 0x1F00 + 0xC140 = 0xE040. GB2312 959 = 9 * 96
// + 95 would need a second byte of 0xA1 + 95, past 0xFF, while 960 starts row 0xB0. The data area
// is 128 bits: 16 bytes need 4 + 8 + 128 and fail, 34 digits take 4 + 10 + 110 + 4 and fit without
// a terminator, and 14 bytes take 124 and leave four bits for it.
INSTANTIATE_TEST_SUITE_P(
    Segments, StreamCases,
    ::testing::Values(
        // The QR Code standard's examples: "01234567" numeric and "AC-42" alphanumeric.
        StreamCase{"numeric", [](BitWriter& w) { w.Put(1, 4).Put(8, 10).Put(12, 10).Put(345, 10).Put(67, 7); }, "01234567"},
        StreamCase{"numeric_over_999", [](BitWriter& w) { w.Put(1, 4).Put(3, 10).Put(1000, 10); }, ""},
        StreamCase{"numeric_one_over_9", [](BitWriter& w) { w.Put(1, 4).Put(1, 10).Put(10, 4); }, ""},
        StreamCase{"numeric_two_over_99", [](BitWriter& w) { w.Put(1, 4).Put(2, 10).Put(100, 7); }, ""},
        StreamCase{"alphanumeric", [](BitWriter& w) { w.Put(2, 4).Put(5, 9).Put(462, 11).Put(1849, 11).Put(2, 6); }, "AC-42"},
        StreamCase{"alphanumeric_pair_over", [](BitWriter& w) { w.Put(2, 4).Put(2, 9).Put(2025, 11); }, ""},
        StreamCase{"alphanumeric_single_over", [](BitWriter& w) { w.Put(2, 4).Put(1, 9).Put(45, 6); }, ""},
        StreamCase{"bytes", [](BitWriter& w) { w.Put(4, 4).Put(3, 8).Put(0x41, 8).Put(0xFF, 8).Put(0x01, 8); }, "A\xFF\x01"},
        StreamCase{"kanji_first_and_upper_range", [](BitWriter& w) { w.Put(8, 4).Put(2, 8).Put(0, 13).Put(5952, 13); }, "\x81\x40\xE0\x40"},
        StreamCase{"gb2312", [](BitWriter& w) { w.Put(13, 4).Put(1, 4).Put(2, 8).Put(0, 13).Put(960, 13); }, "\xA1\xA1\xB0\xA1"},
        StreamCase{"gb2312_gap", [](BitWriter& w) { w.Put(0xD1, 8).Put(1, 8).Put(959, 13); }, ""},
        StreamCase{"big5", [](BitWriter& w) { w.Put(0xD2, 8).Put(2, 8).Put(0, 13).Put(471, 13); }, "\xA1\x40\xA4\x40"},
        StreamCase{"ks_x_1001", [](BitWriter& w) { w.Put(0xD3, 8).Put(2, 8).Put(0, 13).Put(954, 13); }, "\xA1\xA1\xB0\xA1"},
        StreamCase{"unknown_subset", [](BitWriter& w) { w.Put(0xD4, 8).Put(1, 8).Put(0, 13); }, ""},
        StreamCase{"mixed", [](BitWriter& w) { w.Put(1, 4).Put(2, 10).Put(42, 7).Put(4, 4).Put(1, 8).Put('x', 8).Put(2, 4).Put(1, 9).Put(36, 6); }, "42x "},
        StreamCase{"terminator_first", [](BitWriter& w) { w.Put(0, 4).Put(1, 4).Put(1, 10).Put(5, 4); }, ""},
        StreamCase{"eci", [](BitWriter& w) { w.Put(7, 4).Put(26, 8).Put(4, 4).Put(1, 8).Put('a', 8); }, ""},
        StreamCase{"fnc1_first", [](BitWriter& w) { w.Put(5, 4).Put(1, 4).Put(1, 10).Put(5, 4); }, ""},
        StreamCase{"fnc1_second", [](BitWriter& w) { w.Put(9, 4).Put(0x41, 8).Put(1, 4).Put(1, 10).Put(5, 4); }, ""},
        StreamCase{"eci_after_data", [](BitWriter& w) { w.Put(1, 4).Put(1, 10).Put(5, 4).Put(7, 4).Put(3, 8); }, ""},
        StreamCase{"append_after_data", [](BitWriter& w) { w.Put(1, 4).Put(1, 10).Put(5, 4).Put(3, 4).Put(0x12, 8).Put(0, 8); }, ""},
        StreamCase{"append_position_beyond_set", [](BitWriter& w) { w.Put(3, 4).Put(2, 4).Put(1, 4).Put(0, 8).Put(1, 4).Put(1, 10).Put(5, 4); }, ""},
        StreamCase{"append_zero_of_one", [](BitWriter& w) { w.Put(3, 4).Put(0, 4).Put(0, 4).Put(0, 8).Put(1, 4).Put(1, 10).Put(5, 4); }, ""},
        StreamCase{"append_without_data", [](BitWriter& w) { w.Put(3, 4).Put(0, 4).Put(1, 4).Put(0, 8).Put(0, 4); }, ""},
        StreamCase{"segment_beyond_capacity", [](BitWriter& w) { w.Put(4, 4).Put(16, 8); for (int i = 0; i < 16; ++i) w.Put('z', 8); }, ""},
        StreamCase{"fills_the_data_exactly", [](BitWriter& w) { w.Put(1, 4).Put(34, 10); for (int i = 0; i < 11; ++i) w.Put(123, 10); w.Put(4, 4); },
                   std::string("123123123123123123123123123123123") + "4"},
        StreamCase{"terminator_in_last_codeword", [](BitWriter& w) { w.Put(4, 4).Put(14, 8); for (int i = 0; i < 14; ++i) w.Put('a' + i, 8); }, "abcdefghijklmn"}),
    [](const ::testing::TestParamInfo<StreamCase>& info) { return std::string(info.param.name); });

TEST_F(BitStream, ReportsCorrectedCodewords) {
    BitWriter w;
    w.Put(1, 4).Put(8, 10).Put(12, 10).Put(345, 10).Put(67, 7);
    EXPECT_EQ(Text(Decode(w, 1, 5)), "01234567");
    EXPECT_EQ(ctx->WorkRecords[0][0][10], 1);
    EXPECT_EQ(ctx->Qr.QrCorrectedCount, 1);
    // The second decode is undamaged and must bring the record's count back to 0 rather than keep
    // the earlier 1.
    EXPECT_EQ(Text(Decode(w)), "01234567");
    EXPECT_EQ(ctx->WorkRecords[0][0][10], 0);
}

TEST_F(BitStream, CorrectionFailureMarksTheRecord) {
    BitWriter w;
    w.Put(1, 4).Put(8, 10).Put(12, 10).Put(345, 10).Put(67, 7);
    ctx->Symbol.SymbolVersion = 1;
    ctx->Symbol.EcLevel = 1;
    // These 26 bytes are far from any valid block, so the correction has to give up. Field 10 then
    // holds -1, which keeps a failure distinct from 0 corrected codewords.
    for (int i = 0; i < 26; ++i) ctx->Qr.QrCodewords[i] = static_cast<uint8_t>(i * 37);
    ctx->Symbol.FailBits = 0;
    EXPECT_EQ(QrDecodeBitStream(*ctx, kQrModel2, ctx->Qr.QrCodewords, ctx->Symbol.SymbolData), -1);
    EXPECT_EQ(ctx->WorkRecords[0][0][10], -1);
    EXPECT_TRUE(ctx->Symbol.FailBits & 0x800);
    // Version 40 is the largest, so 41 must be refused with a failure bit of its own. FailBits is
    // not cleared in between, hence the test of a single bit.
    ctx->Symbol.SymbolVersion = 41;
    EXPECT_EQ(QrDecodeBitStream(*ctx, kQrModel2, ctx->Qr.QrCodewords, ctx->Symbol.SymbolData), -1);
    EXPECT_TRUE(ctx->Symbol.FailBits & 0x80000);
}

TEST_F(BitStream, AppendHeaderFieldsAndTheirEnd) {
    BitWriter header;
    header.Put(3, 4).Put(1, 4).Put(2, 4).Put(0x5A, 8).Put(1, 4).Put(1, 10).Put(7, 4);
    EXPECT_EQ(Text(Decode(header)), "7");
    // A reference, not a copy, so the checks after the later decodes see the header as those
    // decodes leave it.
    const QrAppendHeader& h = ctx->Qr.AppendHeader;
    EXPECT_EQ(h.HeaderFlag, 1);
    EXPECT_EQ(h.Position, 1);
    EXPECT_EQ(h.CountField, 2);
    EXPECT_EQ(h.Parity, 0x5A);
    EXPECT_EQ(ctx->Qr.QrAppendBrokenSequence, 0);
    // The next symbol without a header ends the sequence.
    BitWriter plain;
    plain.Put(1, 4).Put(1, 10).Put(8, 4);
    EXPECT_EQ(Text(Decode(plain)), "8");
    EXPECT_EQ(h.HeaderFlag, 0);
    // The flag marks the change only: the first symbol without a header after one with it sets 1,
    // and the next plain symbol brings it back to 0.
    EXPECT_EQ(ctx->Qr.QrAppendBrokenSequence, 1);
    EXPECT_EQ(Text(Decode(plain)), "8");
    EXPECT_EQ(ctx->Qr.QrAppendBrokenSequence, 0);
}

TEST(BitStreamRules, IndicatorsCountsAndSegmentLengths) {
    // The last argument separates the first segment from later ones. An append header is accepted
    // only at the start, and a terminator only after something has been read.
    EXPECT_EQ(QrCheckMode(kQrModel2, 3, 4, 1), kQrModeAppend);
    EXPECT_EQ(QrCheckMode(kQrModel2, 3, 4, 2), -1);
    EXPECT_EQ(QrCheckMode(kQrModel2, 0, 4, 1), -1);
    EXPECT_EQ(QrCheckMode(kQrModel2, 0, 4, 2), kQrModeEnd);
    EXPECT_EQ(QrCheckMode(kQrMicro, 5, 0, 2), kQrModeNumeric);  // M1 has no indicator
    EXPECT_EQ(QrCheckMode(kQrMicro, 3, 3, 1), kQrModeKanji);
    EXPECT_EQ(QrCheckMode(kQrMicro, 4, 3, 1), -1);
    // Each row is symbol type, version, mode and expected bits. Numeric counts show the steps at
    // versions 10 and 27, and -1 stands for a mode the symbol lacks or one without a count.
    const int cases[][4] = {{kQrModel2, 9, kQrModeNumeric, 10},  {kQrModel2, 10, kQrModeNumeric, 12},
                            {kQrModel2, 27, kQrModeNumeric, 14}, {kQrModel2, 26, kQrModeByte, 16},
                            {kQrModel2, 40, kQrModeKanji, 12},   {kQrModel1, 9, kQrModeAlphanumeric, 9},
                            {kQrModel2, 20, kQrModeBig5, 10},    {kQrMicro, 1, kQrModeNumeric, 3},
                            {kQrMicro, 1, kQrModeAlphanumeric, -1}, {kQrMicro, 2, kQrModeByte, -1},
                            {kQrMicro, 4, kQrModeKanji, 4},      {kQrModel2, 1, kQrModeAppend, -1}};
    for (const auto& c : cases) EXPECT_EQ(QrCountIndicatorLength(c[0], c[1], c[2]), c[3]);
    uint8_t bytes[4] = {};
    // Bit 7 is the first bit of a byte, so this cursor has all 32 bits ahead of it. Four byte
    // characters fill them exactly and fail once the limit is 3 bytes.
    const QrBitCursor at{bytes, 4, 0, 7};
    EXPECT_EQ(QrSegmentBits(7, kQrModeNumeric, at, 4), 24);   // 10 + 10 + 4
    // Two pairs and a single character: 11 + 11 + 6 = 28.
    EXPECT_EQ(QrSegmentBits(5, kQrModeAlphanumeric, at, 4), 28);
    EXPECT_EQ(QrSegmentBits(4, kQrModeByte, at, 4), 32);
    EXPECT_EQ(QrSegmentBits(4, kQrModeByte, at, 3), -1);
    // Starting at bit 1 leaves 2 bits in byte 0, so 2 * 13 = 26 bits use those and the 24 bits of
    // the next three bytes, with none to spare.
    EXPECT_EQ(QrSegmentBits(2, kQrModeKanji, QrBitCursor{bytes, 4, 0, 1}, 4), 26);  // ends in byte 3
    EXPECT_EQ(QrSegmentBits(0, kQrModeByte, at, 0), -1);
}

}  // namespace
}  // namespace vistrel
