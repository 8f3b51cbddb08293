/*
 * Feeds structured-append parts one at a time to QrJoinParts and checks when a set is joined, what
 * is written out and which parts are turned away. JoinHarness plays the reader: its constructor
 * points the source at the first work, info and output slots and resets the join, then each Part
 * call loads one symbol and runs the join. The join state stays in the context between calls, so
 * the calls on one harness build on each other and their order matters.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/context.h"
#include "symbologies/qr/decode/qr_join.h"

namespace vistrel {
namespace {

// An engine context set up as the QR reader leaves it after decoding one structured-append part.
struct JoinHarness {
    std::unique_ptr<EngineContext> ctx = std::make_unique<EngineContext>();

    explicit JoinHarness(int joinMode) {
        ctx->Run.RunQRJoinMode = joinMode;
        ctx->Source.WorkRecord = &ctx->WorkRecords[0][0];
        ctx->Source.InfoRecords = ctx->InfData[0];
        ctx->Source.DataOut = ctx->DecData[0];
        ctx->Symbol.SymbolModel = 1;
        QrJoinReset(*ctx);
    }
    // XOR does not depend on the order of the bytes, so one value serves a set however its parts
    // are read. For "ab" and "cd" it is 3 ^ 7 = 4.
    static int Parity(const std::vector<std::string>& parts) {
        int p = 0;
        for (const auto& s : parts)
            for (unsigned char c : s) p ^= c;
        return p;
    }
    int Part(const std::string& data, int position, int count, int parity) {
        std::memcpy(ctx->Symbol.SymbolData, data.data(), data.size());
        ctx->Symbol.DataLength = static_cast<int>(data.size());
        // The count field holds the number of parts less one, so a set of three is sent as 2.
        // Positions count from zero.
        ctx->Qr.AppendHeader = QrAppendHeader{1, position, count - 1, parity};
        (*ctx->Source.WorkRecord)[4] = 2;
        (*ctx->Source.WorkRecord)[12] = 90;
        return QrJoinParts(*ctx);
    }
    // Reads up to the first zero byte, so the joined text must be zero-terminated, and a buffer
    // that starts with zero reads as no output.
    std::string Output() const { return reinterpret_cast<const char*>(ctx->DecData[0]); }
};

TEST(StructuredAppend, PartsReadInAnyOrderJoinInPositionOrder) {
    const std::vector<std::string> parts = {"alpha-", "beta-", "gamma"};
    const int parity = JoinHarness::Parity(parts);
    // Each list gives the part numbers in reading order. With {2, 0, 1} "gamma" arrives first and
    // must still end up last.
    for (const std::vector<int>& order : {std::vector<int>{0, 1, 2}, {2, 0, 1}, {1, 2, 0}}) {
        JoinHarness h(1);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(h.Part(parts[order[i]], order[i], 3, parity), 0);
            // Until the last part no record reads as a decoded result.
            if (i < 2) {
                EXPECT_EQ(h.ctx->Qr.Join.State, i == 0 ? kJoinStarted : kJoinWaiting);
                EXPECT_EQ(h.ctx->InfData[0][0][2], 0);
            }
        }
        EXPECT_EQ(h.ctx->Qr.Join.State, kJoinJoined);
        EXPECT_EQ(h.Output(), "alpha-beta-gamma");
        EXPECT_EQ(h.ctx->Symbol.DataLength, 16);
        // One result is reported although an info record is filled for each part. Field 1 repeats
        // the joined length, 6 + 5 + 5 = 16, while field 11 keeps the length of the part itself.
        EXPECT_EQ(h.ctx->Source.RecordsWritten, 1);
        for (int p = 0; p < 3; ++p) {
            const SymbolInfo& rec = h.ctx->InfData[0][p];
            EXPECT_EQ(rec[1], 16);
            EXPECT_EQ(rec[2], 'Q');
            EXPECT_EQ(rec[7], 3);
            EXPECT_EQ(rec[8], p + 1);
            EXPECT_EQ(rec[11], static_cast<int>(parts[p].size()));
            EXPECT_EQ(rec[13], parity);
            EXPECT_EQ(rec[12], 90);
        }
    }
}

TEST(StructuredAppend, RepeatedPartIsIgnored) {
    JoinHarness h(1);
    const int parity = JoinHarness::Parity({"ab", "cd"});
    h.Part("ab", 0, 2, parity);
    // A repeat returns 0 just as a stored part does, so only State and the unchanged Pieces tell
    // the two apart.
    EXPECT_EQ(h.Part("ab", 0, 2, parity), 0);
    EXPECT_EQ(h.ctx->Qr.Join.State, kJoinRepeat);
    EXPECT_EQ(h.ctx->Qr.Join.Pieces, 1);
    h.Part("cd", 1, 2, parity);
    EXPECT_EQ(h.Output(), "abcd");
}

TEST(StructuredAppend, WrongParityNeverJoins) {
    JoinHarness h(1);
    // The true parity is 4, so both headers carry 0x51. They agree with each other, and only the
    // comparison with the data itself can fail.
    const int parity = JoinHarness::Parity({"ab", "cd"}) ^ 0x55;
    h.Part("ab", 0, 2, parity);
    h.Part("cd", 1, 2, parity);
    EXPECT_EQ(h.ctx->Qr.Join.State, kJoinStarted);  // started over from the last part
    EXPECT_EQ(h.ctx->Source.RecordsWritten, 0);
    EXPECT_EQ(h.ctx->InfData[0][0][2], 0);
    EXPECT_EQ(h.Output(), "");
}

TEST(StructuredAppend, PartsOfAnotherSetRestartTheJoin) {
    JoinHarness h(1);
    const int p1 = JoinHarness::Parity({"ab", "cd"});
    const int p2 = JoinHarness::Parity({"xy", "zw"}) ;
    ASSERT_NE(p1, p2);
    h.Part("ab", 0, 2, p1);
    // Position and count equal those of the part before, so among the header fields only the
    // parity, 12 against 4, shows that a new set has begun.
    h.Part("xy", 0, 2, p2);
    EXPECT_EQ(h.ctx->Qr.Join.State, kJoinStarted);
    h.Part("zw", 1, 2, p2);
    EXPECT_EQ(h.ctx->Qr.Join.State, kJoinJoined);
    EXPECT_EQ(h.Output(), "xyzw");
}

TEST(StructuredAppend, SetOfOneIsNeverJoined) {
    JoinHarness h(1);
    h.Part("solo", 0, 1, JoinHarness::Parity({"solo"}));
    EXPECT_EQ(h.ctx->Qr.Join.State, kJoinStarted);
    EXPECT_EQ(h.ctx->Source.RecordsWritten, 0);
}

TEST(StructuredAppend, PartThatDoesNotFitLeavesTheSetUnjoinable) {
    JoinHarness h(1);
    const std::string big(5000, 'A');
    const int parity = JoinHarness::Parity({big, big});
    EXPECT_EQ(h.Part(big, 0, 2, parity), 0);
    EXPECT_EQ(h.Part(big, 1, 2, parity), -1);  // 10000 bytes do not fit the join buffer
    EXPECT_EQ(h.ctx->Qr.Join.State, kJoinNotStored);
    EXPECT_EQ(h.ctx->Qr.Join.PartCount, 1);
    EXPECT_EQ(h.ctx->Source.RecordsWritten, 0);
}

TEST(StructuredAppend, PositionOutsideItsSetIsNotStored) {
    JoinHarness h(1);
    EXPECT_EQ(h.Part("ab", 3, 2, 0), -1);
    h.Part("ab", 0, 2, 0);
    // Position 2 is the first one outside a set of two, and the part stored before it must survive
    // the refusal.
    EXPECT_EQ(h.Part("cd", 2, 2, 0), -1);
    EXPECT_EQ(h.ctx->Qr.Join.PartCount, 1);
}

TEST(StructuredAppend, JoinModeZeroReportsEachPartItself) {
    JoinHarness h(0);
    EXPECT_EQ(h.Part("ab", 0, 2, 0), 0);
    EXPECT_EQ(h.ctx->Qr.Join.Pieces, 0);
    h.ctx->Qr.AppendHeader.HeaderFlag = 0;
    EXPECT_EQ(QrJoinParts(*h.ctx), -1);  // an ordinary symbol
}

}  // namespace
}  // namespace vistrel
