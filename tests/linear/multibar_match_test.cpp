#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "engine/context.h"
#include "symbologies/linear/multibar.h"

namespace vistrel {
namespace {

// A context with a parsed list, every linear symbology enabled and an area's result buffers.
std::unique_ptr<EngineContext> ListContext(const char* list) {
    auto ctx = std::make_unique<EngineContext>();
    EXPECT_EQ(ParseMultiBar(*ctx, list), 1) << list;
    ctx->Linear.LinearEnableMask = ctx->Linear.LinearEnableMaskCopy = 0xFF80;
    ctx->Run.RunCodeKind = 16;
    ctx->Source.InfoRecords = ctx->InfData[0];
    ctx->Source.DataOut = ctx->DecData[0];
    ctx->Source.WorkRecord = &ctx->WorkRecords[0][0];
    return ctx;
}

// Hands one decoded symbol to the matching: its data, and its read line across row y.
int Match(EngineContext& ctx, char letter, const std::string& data, int y, int x = 100) {
    std::memcpy(ctx.Symbol.SymbolData, data.data(), data.size());
    ctx.Symbol.SymbolData[data.size()] = 0;
    ctx.Symbol.DataLength = static_cast<int>(data.size());
    (*ctx.Source.WorkRecord)[12] = y;  // the angle field carries a tag to follow the symbol
    const int line[4] = {y, x, y, x + 200};
    return MultiBarMatch(ctx, letter, static_cast<int>(data.size()), 0, 1, line);
}

std::string Joined(const EngineContext& ctx) { return reinterpret_cast<const char*>(ctx.DecData[0]); }

TEST(MultiBarMatch, TwoEntriesJoinInListOrderWithOneRecordEach) {
    auto ctx = ListContext("I,M");
    EXPECT_EQ(Match(*ctx, 'M', "*AB*", 50), 1);  // kept, the Interleaved 2 of 5 entry still open
    EXPECT_EQ(Match(*ctx, 'I', "1234", 150), 0);
    EXPECT_EQ(JoinMultiBarResults(*ctx), 2);
    EXPECT_EQ(Joined(*ctx), "1234*AB*");
    const SymbolInfo& r0 = ctx->InfData[0][0];
    const SymbolInfo& r1 = ctx->InfData[0][1];
    EXPECT_EQ(r0[2], 'I');
    EXPECT_EQ(r1[2], 'M');
    EXPECT_EQ(r0[11], 4);
    EXPECT_EQ(r1[11], 4);
    EXPECT_EQ(r0[12], 150);
    EXPECT_EQ(r1[12], 50);
    EXPECT_EQ(r0[1], 8);
    EXPECT_EQ(r0[7], 2);
    EXPECT_EQ(r1[8], 2);
    EXPECT_EQ(ctx->InfData[0][2][2], 0);
}

TEST(MultiBarMatch, SameKindEntriesTakeTheirSymbolsInReadingOrder) {
    auto ctx = ListContext("M,M");
    EXPECT_EQ(Match(*ctx, 'M', "*LOWER*", 300), 1);
    EXPECT_EQ(Match(*ctx, 'M', "*UPPER*", 40), 0);
    JoinMultiBarResults(*ctx);
    EXPECT_EQ(Joined(*ctx), "*UPPER**LOWER*");
}

TEST(MultiBarMatch, TheSameSymbolIsKeptOnce) {
    auto ctx = ListContext("M,M");
    EXPECT_EQ(Match(*ctx, 'M', "*AB*", 50), 1);
    EXPECT_EQ(Match(*ctx, 'M', "*AB*", 60), 1);   // within 20 pixels: the same line centre
    EXPECT_EQ(Match(*ctx, 'M', "*AB*", 200), 1);  // same letter, length and data
    EXPECT_EQ(ctx->Linear.Found.Count, 1);
    EXPECT_EQ(Match(*ctx, 'M', "*CD*", 200), 0);
}

TEST(MultiBarMatch, LengthsAndLeadingCharactersFilter) {
    struct Step {
        const char* list;
        char letter;
        const char* data;
        int result;
    };
    const Step steps[] = {
        {"M:4", 'M', "*AB*", 0},          // the length counts the '*' kept in the data
        {"M:2", 'M', "*AB*", -1},
        {"M::AB", 'M', "*AB*", 0},        // leading characters after the '*'
        {"M::A?", 'M', "*AX*", 0},
        {"M::B", 'M', "*AB*", -1},
        {"I:4-6", 'I', "123456", 0},
        {"I:4-6", 'I', "12345678", -1},
        {"I", 'K', "X", -1},              // another enabled symbology: not wanted
        {"N::AB", 'N', "a12b", 0},        // Codabar start and stop in either case
        {"N::ab", 'N', "c12b", -1},
    };
    for (const Step& s : steps) {
        auto ctx = ListContext(s.list);
        if (s.letter == 'N') {
            ctx->Linear.Codabar.StartChar = static_cast<uint8_t>(s.data[0]);
            ctx->Linear.Codabar.StopChar = static_cast<uint8_t>(s.data[std::strlen(s.data) - 1]);
        }
        ctx->Linear.Code39.StartStopKept = 1;
        EXPECT_EQ(Match(*ctx, s.letter, s.data, 50), s.result) << s.list << " " << s.data;
    }
}

TEST(MultiBarMatch, AnIncompleteListJoinsNothing) {
    // The list names a Codabar symbol the image does not hold.
    auto ctx = ListContext("M,N");
    EXPECT_EQ(Match(*ctx, 'M', "*AB*", 50), 1);
    EXPECT_EQ(JoinMultiBarResults(*ctx), 0);
    EXPECT_EQ(Joined(*ctx), "");
    EXPECT_EQ(ctx->InfData[0][0][2], 0);
    EXPECT_EQ(ctx->Source.RecordsWritten, 0);
}

TEST(MultiBarMatch, SymbolsLongerThanASlotAreNotKept) {
    auto ctx = ListContext("M,M");
    EXPECT_EQ(Match(*ctx, 'M', std::string(300, 'A'), 50), -1);
    EXPECT_EQ(ctx->Linear.Found.Count, 0);
    EXPECT_EQ(Match(*ctx, 'M', std::string(255, 'A'), 50), 1);
    EXPECT_EQ(ctx->Linear.Found.Count, 1);
}

TEST(MultiBarMatch, FullStoreOfUnassignableSymbolsGivesUp) {
    // Four Code 39 symbols none of which has the Codabar entry's letter.
    auto ctx = ListContext("M,N");
    ctx->Linear.LinearEnableMaskCopy = 0x2000;
    EXPECT_EQ(Match(*ctx, 'M', "*A*", 50), 1);
    EXPECT_EQ(Match(*ctx, 'M', "*B*", 100), 1);
    EXPECT_EQ(Match(*ctx, 'M', "*C*", 150), 1);
    EXPECT_EQ(Match(*ctx, 'M', "*D*", 200), -2);  // four kept, no assignment
    EXPECT_EQ(Match(*ctx, 'M', "*E*", 250), -2);  // and no room for a fifth
    EXPECT_EQ(ctx->Linear.Found.Count, 4);
}

TEST(MultiBarMatch, InsideFoundTestsTheKeptReadLines) {
    auto ctx = ListContext("M,M");
    Match(*ctx, 'M', "*AB*", 50, 100);  // read line (50, 100) - (50, 300)
    EXPECT_EQ(MultiBarInsideFound(*ctx, 0, 20, 97, 80, 97), 1);   // an edge 3 pixels before its start
    EXPECT_EQ(MultiBarInsideFound(*ctx, 0, 20, 90, 80, 90), 0);
    EXPECT_EQ(MultiBarInsideFound(*ctx, 1, 20, 99, 80, 99), 1);
    EXPECT_EQ(MultiBarInsideFound(*ctx, 1, 20, 97, 80, 97), 0);
}

}  // namespace
}  // namespace vistrel
