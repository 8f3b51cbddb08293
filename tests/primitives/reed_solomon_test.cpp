/*
 * Checks Reed-Solomon correction over GF(256) for QR and Data Matrix, from the field tables
 * through the single-block decoder to the loops that split a QR codeword area into blocks. Test
 * blocks are built by an independent encoder, damaged in known places and compared with the
 * original after decoding. The decoder returns the number of corrected codewords or -1. The block
 * loops return 0 or -1 and leave counts and per-block results in the context, which a retry relies
 * on, so it has to follow a first pass on the same context.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

#include "engine/context.h"
#include "engine/primitives/reed_solomon.h"
#include "engine/primitives/reed_solomon_tables.h"
#include "tests/support/rs_encoder.h"

namespace vistrel {
namespace {

using fixtures::RsCheckWords;

// From the QR Code standard's worked example (annex I): version 1-M, "01234567".
const std::vector<int> kQr1MData = {0x10, 0x20, 0x0C, 0x56, 0x61, 0x80, 0xEC, 0x11,
                                    0xEC, 0x11, 0xEC, 0x11, 0xEC, 0x11, 0xEC, 0x11};
const std::vector<int> kQr1MCheck = {0xA5, 0x24, 0xD4, 0xC1, 0xED, 0x36, 0xC7, 0x87, 0x2C, 0x55};
// From the Data Matrix standard's worked example: 10 x 10, "123456".
const std::vector<int> kDm10Data = {142, 164, 186};
const std::vector<int> kDm10Check = {114, 25, 5, 88, 102};

// Data first, then check codewords, as the decoder expects. The elements are 16 bits wide because
// -1 marks an erasure, which a byte could not hold beside the values 0..255.
std::vector<int16_t> Block(const std::vector<int>& data, const std::vector<int>& check) {
    std::vector<int16_t> b(data.begin(), data.end());
    b.insert(b.end(), check.begin(), check.end());
    return b;
}

class ReedSolomon : public ::testing::Test {
protected:
    // The decoder's last argument is inverted relative to this helper: 0 turns erasures on and 1
    // turns them off.
    int Decode(int type, int k, std::vector<int16_t>& b, bool erasures = false) {
        return RsDecodeGf256(*ctx, type, k, static_cast<int>(b.size()), b.data(), erasures ? 0 : 1);
    }
    std::unique_ptr<EngineContext> ctx = std::make_unique<EngineContext>();
};

TEST(Gf256Tables, ExpAndLogAreInverse) {
    for (int i = 0; i < 255; ++i) {
        EXPECT_EQ(QrGf256Log[QrGf256Exp[i]], i);
        // The Data Matrix table stores the logarithm of 1 as 255 instead of 0. Both are valid
        // because the powers repeat after 255, hence the reduction before comparing.
        EXPECT_EQ(DmGf256Log[DmGf256Exp[i]] % 255, i);
    }
    EXPECT_EQ(QrGf256Exp[8], 0x1D);  // x^8 = x^4 + x^3 + x^2 + 1
    EXPECT_EQ(DmGf256Exp[8], 0x2D);  // x^8 = x^5 + x^3 + x^2 + 1
    EXPECT_EQ(QrGf256Exp[255], 1);
    // Zero is no power of the generator and has no logarithm, so its entry is a marker that must
    // be tested for before logarithms are added.
    EXPECT_EQ(QrGf256Log[0], kGfZeroLog);
    EXPECT_EQ(DmGf256Log[1], 255);
}

TEST_F(ReedSolomon, WorkedExamplesAreCodeWords) {
    // Confirms the encoder against published values first, since the later tests build their
    // expected blocks with it.
    EXPECT_EQ(RsCheckWords(kQr1MData, 10, false), kQr1MCheck);
    EXPECT_EQ(RsCheckWords(kDm10Data, 5, true), kDm10Check);
    auto qr = Block(kQr1MData, kQr1MCheck);
    EXPECT_EQ(Decode(kRsTypeQr, 10, qr), 0);
    EXPECT_EQ(qr, Block(kQr1MData, kQr1MCheck));
    auto dm = Block(kDm10Data, kDm10Check);
    EXPECT_EQ(Decode(kRsTypeDataMatrix, 5, dm), 0);
    // Each field's own convention: the blocks are not code words of the other field.
    auto crossed = Block(kDm10Data, kDm10Check);
    // The two codes use different field polynomials, so a block that is valid in one has non-zero
    // syndromes in the other.
    EXPECT_EQ(Decode(kRsTypeQr, 5, crossed), -1);
}

TEST_F(ReedSolomon, WorkedExamplesCorrectUpToHalfTheCheckWords) {
    const auto cleanQr = Block(kQr1MData, kQr1MCheck);
    // Distinct positions in both parts of the block: 16 and 25 are check codewords, the others
    // data. Ten check codewords correct five errors, so the sixth must be refused.
    const int qrPositions[] = {0, 25, 7, 16, 12, 3};
    for (int errors = 1; errors <= 6; ++errors) {
        auto b = cleanQr;
        for (int i = 0; i < errors; ++i) b[qrPositions[i]] ^= 0x5A + i;
        if (errors <= 5) {
            EXPECT_EQ(Decode(kRsTypeQr, 10, b), errors);
            EXPECT_EQ(b, cleanQr);
        } else {
            EXPECT_EQ(Decode(kRsTypeQr, 10, b), -1);
        }
    }
    const auto cleanDm = Block(kDm10Data, kDm10Check);
    // Index 1 is data, 4 and 7 are check codewords. Five check codewords correct 5 / 2 = 2 errors.
    const int dmPositions[] = {1, 7, 4};
    for (int errors = 1; errors <= 3; ++errors) {
        auto b = cleanDm;
        for (int i = 0; i < errors; ++i) b[dmPositions[i]] ^= 0x81;
        if (errors <= 2) {
            EXPECT_EQ(Decode(kRsTypeDataMatrix, 5, b), errors);
            EXPECT_EQ(b, cleanDm);
        } else {
            EXPECT_EQ(Decode(kRsTypeDataMatrix, 5, b), -1);
        }
    }
}

// Erasures cost one check codeword each, errors two, and two stay spare.
TEST_F(ReedSolomon, ErasuresAndErrorsWithinTheBudget) {
    const auto clean = Block(kQr1MData, kQr1MCheck);
    struct Case {
        int erasures, errors, result;
    };
    const Case cases[] = {
        {1, 3, 4}, {2, 3, 5}, {4, 2, 6}, {8, 0, 8},  // 2 errors + erasures <= 10 - 2
        {1, 4, -1}, {3, 3, -1}, {9, 0, -1},          // one over
    };
    for (const Case& c : cases) {
        auto b = clean;
        int at = 0;
        // Erasures land on multiples of 3 and errors on multiples of 3 plus 1, and the largest
        // index reached is 24, so the modulus never wraps and no position is hit twice. For {2,
        // 3}: erasures at 0 and 3, errors at 7, 10 and 13.
        for (int i = 0; i < c.erasures; ++i) b[at++ * 3 % 26] = -1;
        for (int i = 0; i < c.errors; ++i) b[(at++ * 3 + 1) % 26] ^= 0x33;
        const int r = Decode(kRsTypeQr, 10, b, true);
        // Successful results count erasures and errors together: {4, 2} uses 2 * 2 + 4 = 8 of the
        // budget and returns 6.
        EXPECT_EQ(r, c.result) << c.erasures << " erasures, " << c.errors << " errors";
        if (c.result >= 0) {
            EXPECT_EQ(b, clean);
        }
    }
}

TEST_F(ReedSolomon, RefusesWhatTheWorkAreaCannotHold) {
    auto b = Block(kQr1MData, kQr1MCheck);
    EXPECT_EQ(Decode(kRsTypeQr, 0, b), -1);
    // The block holds only 26 words while the length says 100, so the refusal of k = 69 has to
    // come before any codeword is read.
    EXPECT_EQ(RsDecodeGf256(*ctx, kRsTypeQr, 69, 100, b.data(), 1), -1);
    std::vector<int16_t> longBlock(256, 0);
    EXPECT_EQ(Decode(kRsTypeQr, 10, longBlock), -1);
    // k equal to the block length leaves no data codeword.
    EXPECT_EQ(RsDecodeGf256(*ctx, kRsTypeQr, 26, 26, b.data(), 1), -1);
    // Codewords index the field tables, so anything above 255 has to be turned away first.
    b[3] = 256;
    EXPECT_EQ(Decode(kRsTypeQr, 10, b), -1);
    b[3] = -1;  // an erasure mark is no codeword when erasures are off
    EXPECT_EQ(Decode(kRsTypeQr, 10, b), -1);
    // k = 7 with 8 erasures leaves no check codeword to spare.
    std::vector<int> data(19, 0x41);
    auto seven = Block(data, RsCheckWords(data, 7, false));
    for (int i = 0; i < 8; ++i) seven[i] = -1;
    EXPECT_EQ(Decode(kRsTypeQr, 7, seven, true), -1);
    // 69 erasures are more than the work area holds, whatever k.
    std::vector<int16_t> full(255, -1);
    EXPECT_EQ(RsDecodeGf256(*ctx, kRsTypeDataMatrix, 68, 255, full.data(), 0), -1);
}

// Random code words of the block shapes the readers use, with 0..t errors at random places.
TEST_F(ReedSolomon, RandomBlocksOfEveryShape) {
    struct Shape {
        int type, n, k;
    };
    const Shape shapes[] = {
        {kRsTypeQr, 26, 7},            // QR 1-L
        {kRsTypeQr, 153, 30},          // QR Model 2, largest blocks
        {kRsTypeQr, 100, 66},          // QR Model 1 4-H: 66 check codewords
        {kRsTypeDataMatrix, 8, 5},     // 10 x 10
        {kRsTypeDataMatrix, 218, 62},  // 144 x 144
        {kRsTypeDataMatrix, 255, 68},
    };
    // A fixed seed makes each run draw the same generator sequence, so a failing trial can be
    // repeated.
    std::mt19937 rng(7);
    for (const Shape& s : shapes) {
        for (int trial = 0; trial < 20; ++trial) {
            std::vector<int> data(s.n - s.k);
            for (int& d : data) d = static_cast<int>(rng() % 256);
            const auto clean = Block(data, RsCheckWords(data, s.k, s.type == kRsTypeDataMatrix));
            std::vector<int> places(s.n);
            for (int i = 0; i < s.n; ++i) places[i] = i;
            // Shuffling all positions and taking the first few yields distinct places; drawing
            // places independently could hit one twice and make the expected count wrong.
            std::shuffle(places.begin(), places.end(), rng);
            // Cycles through 0..k/2 errors: for k = 7 the counts run 0, 1, 2, 3, 0 and so on. With
            // 20 trials, shapes whose k / 2 is 20 or more get at most 19 errors.
            const int errors = trial % (s.k / 2 + 1);
            auto b = clean;
            // The mask lies in 1..255 and is never 0, so each chosen codeword really changes.
            for (int i = 0; i < errors; ++i) b[places[i]] ^= 1 + static_cast<int>(rng() % 255);
            ASSERT_EQ(Decode(s.type, s.k, b), errors) << s.n << "/" << s.k << " trial " << trial;
            ASSERT_EQ(b, clean);
        }
    }
}

// QR block loops over a codeword area: data of every block first, then every check block.
class QrBlockLoops : public ::testing::Test {
protected:
    void SetUp() override {
        // The block loops write the codeword total into the current work record, so this pointer
        // must be set before any of them runs.
        ctx->Source.WorkRecord = &ctx->WorkRecords[0][0];
        // Keeps the codeword flags from being used as erasures; the erasure test sets it to 0 to
        // turn them on.
        ctx->Qr.SampledWithoutLocalStats = 1;
    }
    // Fills the area with random blocks of the version's Model 2 layout; returns the blocks'
    // (data start, check start) pairs.
    std::vector<std::pair<int, int>> FillModel2(int version, int level, std::vector<uint8_t>& area) {
        // Table rows start at version 1. From the columns for this level come the block counts b1
        // and b2 and the data lengths d1 and d2 of the two groups, while k is the first group's
        // block length less its data and serves both groups.
        const int16_t* row = ctx->Qr.Model2Versions[version - 1];
        const int b1 = row[13 + level], d1 = row[5 + level], b2 = row[29 + level],
                  d2 = row[21 + level], k = row[1 + level] - d1;
        area.assign(kQrMaxCodewords, 0);
        std::vector<std::pair<int, int>> at;
        int data = 0;
        // Check codewords begin after the data of both groups. For 5-Q that is 2 * 15 + 2 * 16 =
        // 62, and with k = 18 the check parts start at 62, 80, 98 and 116, ending at 134.
        const int checkStart = b1 * d1 + b2 * d2;
        std::mt19937 rng(version * 4 + level);
        for (int b = 0; b < b1 + b2; ++b) {
            const int d = b < b1 ? d1 : d2;
            std::vector<int> words(d);
            for (int& w : words) w = static_cast<int>(rng() % 256);
            const auto check = RsCheckWords(words, k, false);
            for (int j = 0; j < d; ++j) area[data + j] = static_cast<uint8_t>(words[j]);
            for (int j = 0; j < k; ++j) area[checkStart + b * k + j] = static_cast<uint8_t>(check[j]);
            at.emplace_back(data, checkStart + b * k);
            data += d;
        }
        return at;
    }
    std::unique_ptr<EngineContext> ctx = std::make_unique<EngineContext>();
    std::vector<uint8_t> flags = std::vector<uint8_t>(kQrMaxCodewords, 0);
};

TEST_F(QrBlockLoops, CorrectsEveryBlockWithinItsLimit) {
    std::vector<uint8_t> area;
    const auto blocks = FillModel2(5, 2, area);  // 5-Q: 2 x (33, 15) + 2 x (34, 16), 9 each
    const auto clean = area;
    // Even e damages data and odd e check codewords, nine different places per block, which is
    // exactly the limit. Four blocks make the 36 corrections expected below.
    for (size_t b = 0; b < blocks.size(); ++b)
        for (int e = 0; e < 9; ++e) area[e % 2 ? blocks[b].second + e : blocks[b].first + e] ^= 0xA5;
    EXPECT_EQ(QrModel2Blocks(*ctx, 5, 2, area.data(), flags.data()), 0);
    EXPECT_EQ(area, clean);
    EXPECT_EQ(ctx->Qr.QrCorrectedCount, 36);
    EXPECT_EQ(ctx->Symbol.TotalCodewords, 134);
    EXPECT_EQ(ctx->WorkRecords[0][0][9], 134);
}

TEST_F(QrBlockLoops, ModelOneLimitIsTheTablesNotTheDecoders) {
    // 1-L: 7 check codewords let the decoder fix 3, the table allows 2.
    std::vector<int> data(19, 0x20);
    const auto check = RsCheckWords(data, 7, false);
    std::vector<uint8_t> area(kQrMaxCodewords, 0);
    std::copy(data.begin(), data.end(), area.begin());
    std::copy(check.begin(), check.end(), area.begin() + 19);
    auto twice = area;
    twice[0] ^= 1, twice[5] ^= 2;
    // Two errors are the most the table accepts for 1-L; the count shows that both were corrected.
    EXPECT_EQ(QrModel1Blocks(*ctx, 1, 0, twice.data(), flags.data()), 0);
    EXPECT_EQ(ctx->Qr.QrCorrectedCount, 2);
    auto thrice = area;
    thrice[0] ^= 1, thrice[5] ^= 2, thrice[20] ^= 3;
    // The decoder runs on a copy, so thrice still carries its three errors when it goes to the
    // block loop. The same block is thus corrected by one and refused by the other.
    std::vector<int16_t> block(thrice.begin(), thrice.begin() + 26);
    EXPECT_EQ(RsDecodeGf256(*ctx, kRsTypeQr, 7, 26, block.data(), 1), 3);
    EXPECT_EQ(QrModel1Blocks(*ctx, 1, 0, thrice.data(), flags.data()), -1);
}

TEST_F(QrBlockLoops, ErasureDecodeIsAcceptedBeyondTheLimit) {
    // Model 1 3-L: 72 codewords, 15 check, 7 correctable. Four flagged wrong codewords and
    // four unflagged errors: 8 corrections, accepted because erasures were used.
    ctx->Qr.SampledWithoutLocalStats = 0;
    std::vector<int> data(57);
    for (int i = 0; i < 57; ++i) data[i] = i * 7 % 256;
    const auto check = RsCheckWords(data, 15, false);
    std::vector<uint8_t> area(kQrMaxCodewords, 0);
    std::copy(data.begin(), data.end(), area.begin());
    std::copy(check.begin(), check.end(), area.begin() + 57);
    const auto clean = area;
    for (int i = 0; i < 4; ++i) area[i * 10] ^= 0xFF, flags[i * 10] = 1;
    for (int i = 0; i < 4; ++i) area[i * 10 + 5] ^= 0x0F;
    EXPECT_EQ(QrModel1Blocks(*ctx, 3, 0, area.data(), flags.data()), 0);
    EXPECT_EQ(ctx->Qr.QrCorrectedCount, 8);
    EXPECT_EQ(area, clean);
}

TEST_F(QrBlockLoops, TwoFailedLeadingBlocksEndTheLoop) {
    std::vector<uint8_t> area;
    const auto blocks = FillModel2(6, 1, area);  // 6-M: 4 blocks of (43, 27), 8 correctable
    for (int b = 0; b < 2; ++b)
        for (int e = 0; e < 12; ++e) area[blocks[b].first + e] ^= 0x11;
    // A single error that decoding would easily repair; finding it still there afterwards proves
    // that the loop stopped before this block.
    area[blocks[2].first] ^= 0x01;
    const uint8_t damaged = area[blocks[2].first];
    EXPECT_EQ(QrModel2Blocks(*ctx, 6, 1, area.data(), flags.data()), -1);
    EXPECT_EQ(ctx->Rs.BlockCorrected[2], 0);
    EXPECT_EQ(area[blocks[2].first], damaged);  // block 2 was not tried
}

TEST_F(QrBlockLoops, RetryDecodesOnlyTheBlocksStillWrong) {
    std::vector<uint8_t> area;
    const auto blocks = FillModel2(6, 1, area);
    const auto clean = area;
    area[blocks[0].first + 3] ^= 0x40;                                  // block 0: one error
    for (int e = 0; e < 12; ++e) area[blocks[1].first + e] ^= 0x22;    // block 1: hopeless
    // One failed block does not end the loop, and the overall result is -1 although block 0 was
    // repaired in place. The retry depends on this mix of finished and failed blocks.
    EXPECT_EQ(QrModel2Blocks(*ctx, 6, 1, area.data(), flags.data()), -1);
    EXPECT_EQ(ctx->Qr.QrCorrectedCount, 1);

    // The re-sampled codewords: block 1 now has two errors, block 0 a new one that the
    // retry must not take over.
    auto again = clean;
    again[blocks[1].second] ^= 0x01, again[blocks[1].first] ^= 0x02;
    again[blocks[0].first] ^= 0x77;
    // Only block 1 is taken from the new sampling. Had block 0 been copied or decoded again, its
    // fresh error would have raised the count; instead the total is the earlier 1 plus the 2
    // corrected now.
    EXPECT_EQ(QrModel2BlocksRetry(*ctx, 6, 1, area.data(), again.data()), 0);
    EXPECT_EQ(area, clean);
    EXPECT_EQ(ctx->Qr.QrCorrectedCount, 3);

    // A retry that still fails a block fails.
    auto bad = clean;
    for (int e = 0; e < 12; ++e) bad[blocks[1].first + e] ^= 0x22;
    area = bad;
    // Running the first pass again records the state of the new area, with block 1 as the failed
    // one, before the retry reads it.
    EXPECT_EQ(QrModel2Blocks(*ctx, 6, 1, area.data(), flags.data()), -1);
    EXPECT_EQ(QrModel2BlocksRetry(*ctx, 6, 1, area.data(), bad.data()), -1);
}

TEST_F(QrBlockLoops, OutOfRangeVersionsAndLevelsFail) {
    std::vector<uint8_t> area(kQrMaxCodewords, 0);
    EXPECT_EQ(QrModel1Blocks(*ctx, 23, 0, area.data(), flags.data()), -1);
    // Rows are looked up at version - 1, so version 0 would index before the table; Model 2 ends
    // at version 40, and the levels run from 0 to 3.
    EXPECT_EQ(QrModel2Blocks(*ctx, 0, 0, area.data(), flags.data()), -1);
    EXPECT_EQ(QrModel2Blocks(*ctx, 41, 0, area.data(), flags.data()), -1);
    EXPECT_EQ(QrModel2Blocks(*ctx, 1, 4, area.data(), flags.data()), -1);
}

}  // namespace
}  // namespace vistrel
