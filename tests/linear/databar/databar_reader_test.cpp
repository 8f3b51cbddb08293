#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/context.h"
#include "symbologies/linear/databar/databar_reader.h"
#include "tests/support/row_widths.h"
#include "tests/support/zint_dump.h"

namespace vistrel {
namespace {

using fixtures::ElementWidths;
using fixtures::Reversed;
using fixtures::ZintDumpRows;

// A context reading under CodeKind 16, where a DataBar symbol is reported by itself.
std::unique_ptr<EngineContext> LinearContext() {
    auto ctx = std::make_unique<EngineContext>();
    ctx->Linear.LinearModeBits = 3;
    return ctx;
}

// Printable form: GS shown as '|'.
std::string Show(const uint8_t* p, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += p[i] == 29 ? '|' : static_cast<char>(p[i]);
    return s;
}

// Reads every row of the zint symbol whose dump has dark modules on lines of its own (the
// rows of a stacked symbol; separator rows read nothing), in the given order and direction,
// until the store completes the symbol.
std::string ReadRows(const std::string& options, const std::string& data, bool reversed,
                     bool bottomUp, int spread = 0) {
    auto rows = ZintDumpRows(options, data);
    if (rows.empty()) return "no symbol";
    auto ctx = LinearContext();
    DataBarAreaReset(*ctx);
    if (bottomUp) std::reverse(rows.begin(), rows.end());
    for (const auto& row : rows) {
        auto w = ElementWidths(row, 32, 2, spread);
        if (reversed) w = Reversed(w);
        const int n = static_cast<int>(w.size());
        for (int p = 0; p + 13 <= n; p += 2) {
            ctx->Linear.LineStartElement = p;
            const int r = DataBarReadLine(*ctx, w.data() + p, n - p, 0);
            if (r > 0) return Show(ctx->Symbol.SymbolData, r);
            if (r == 0) break;  // this line's pairs are filed
        }
    }
    return "incomplete";
}

struct Case {
    const char* name;
    const char* options;
    const char* data;
    const char* want;
    // An Expanded symbol of an odd character count: a line from its end meets the half pair's
    // finder before any character, and the symbol is read from the line's other end.
    bool halfPairLast = false;
};

class DataBarSymbols : public ::testing::TestWithParam<Case> {};

TEST_P(DataBarSymbols, ReadFromEitherEndAndInAnyRowOrder) {
    const Case& c = GetParam();
    for (bool reversed : {false, true})
        for (bool bottomUp : {false, true}) {
            if (reversed && c.halfPairLast) continue;
            EXPECT_EQ(ReadRows(c.options, c.data, reversed, bottomUp), c.want)
                << c.name << (reversed ? " reversed" : "") << (bottomUp ? " bottom up" : "");
        }
    EXPECT_EQ(ReadRows(c.options, c.data, false, false, 4), c.want) << c.name << " ink spread";
}

INSTANTIATE_TEST_SUITE_P(
    Zint, DataBarSymbols,
    ::testing::Values(
        Case{"omni", "-b DBAR_OMN", "2001234567890", "0120012345678909"},
        Case{"omni_zero", "-b DBAR_OMN", "0000000000000", "0100000000000000"},
        Case{"omni_stacked", "-b DBAR_STK", "2001234567890", "0120012345678909"},
        Case{"omni_stacked_omni", "-b DBAR_OMNSTK", "9988776655443", "0199887766554435"},
        Case{"expanded_method1", "-b DBAR_EXP", "[01]98898765432106[3103]001750", "0198898765432106310300175"
                                                                                    "0"},
        Case{"expanded_method_dates", "-b DBAR_EXP", "[01]98898765432106[3202]012345[15]991231",
             "0198898765432106320201234515991231"},
        Case{"expanded_general", "-b DBAR_EXP", "[01]98898765432106[10]ABC123[21]xyz",
             "019889876543210610ABC123|21xyz"},
        Case{"expanded_no_gtin", "-b DBAR_EXP", "[10]12A[21]4", "1012A|214", true},
        Case{"expanded_price", "-b DBAR_EXP", "[01]98898765432106[3922]1999", "019889876543210639221999", true},
        Case{"expanded_currency", "-b DBAR_EXP", "[01]98898765432106[3932]9781999",
             "019889876543210639329781999"},
        Case{"limited", "-b DBAR_LTD", "0123456789012", "0101234567890128"},
        Case{"limited_zero", "-b DBAR_LTD", "0000000000000", "0100000000000000"},
        Case{"limited_largest", "-b DBAR_LTD", "1999999999999", "0119999999999991"},
        Case{"expanded_stacked_2", "-b DBAR_EXPSTK --cols=2", "[01]98898765432106[10]ABC123",
             "019889876543210610ABC123"},
        Case{"expanded_stacked_4", "-b DBAR_EXPSTK --cols=4",
             "[01]98898765432106[3202]012345[15]991231[10]LOT42",
             "0198898765432106320201234515991231" "10LOT42"}),
    [](const auto& info) { return std::string(info.param.name); });

// A row read again from its other end, or from inside it (a line that starts after its first
// pair), adds no set to the store: a full store would drop rows the symbol needs.
TEST(DataBarStore, PartsOfAStoredRowAddNothing) {
    auto rows = ZintDumpRows("-b DBAR_EXPSTK --cols=4", "[01]98898765432106[3202]012345[15]991231[10]LOT42");
    ASSERT_GE(rows.size(), 2u);
    const std::vector<int> w = ElementWidths(rows[0], 32, 2);
    auto ctx = LinearContext();
    DataBarAreaReset(*ctx);
    const DataBarSegmentStore& store = ctx->Linear.DataBar.Store;
    // Reads the line's pairs; whether any were read.
    auto file = [&](const std::vector<int>& line) {
        for (int p = 0; p + 13 <= static_cast<int>(line.size()); p += 2)
            if (DataBarReadLine(*ctx, line.data() + p, static_cast<int>(line.size()) - p, 0) == 0) return true;
        return false;
    };
    ASSERT_TRUE(file(w));
    ASSERT_EQ(store.Count, 1);
    ASSERT_GE(store.Sets[0].Count, 2);
    ASSERT_TRUE(file(Reversed(w)));
    EXPECT_EQ(store.Count, 1);
    EXPECT_EQ(store.Sets[0].Repeat, 2);
    // From the second pair's first character on, behind a wide margin.
    std::vector<int> inside(w.begin() + 2 + 21, w.end());
    inside.insert(inside.begin(), 32 * 10);
    ASSERT_TRUE(file(inside));
    ASSERT_TRUE(file(Reversed(inside)));
    EXPECT_EQ(store.Count, 1);
}

// The halves of a stacked Omnidirectional symbol, each row read from its end: the left half
// goes to place 0 and the right one to place 1 of the symbol pair list, whichever comes first.
TEST(DataBarPlaces, HalvesTakePlacesByTheirFirstCharacter) {
    auto rows = ZintDumpRows("-b DBAR_STK", "0361234567890");
    ASSERT_GE(rows.size(), 2u);
    for (bool rightFirst : {false, true}) {
        auto ctx = LinearContext();
        DataBarAreaReset(*ctx);
        const DataBarPair* places = ctx->Linear.DataBar.Store.Places;
        auto read = [&](const std::vector<int>& line) {
            for (int p = 0; p + 13 <= static_cast<int>(line.size()); p += 2) {
                const int r = DataBarReadLine(*ctx, line.data() + p, static_cast<int>(line.size()) - p, 0);
                if (r >= 0) return r;
            }
            return -1;
        };
        const std::vector<int> left = Reversed(ElementWidths(rows.front(), 32, 2));
        const std::vector<int> right = Reversed(ElementWidths(rows.back(), 32, 2));
        ASSERT_EQ(read(rightFirst ? right : left), 0);
        EXPECT_GE(places[rightFirst ? 1 : 0].Finder, 0);
        EXPECT_EQ(places[rightFirst ? 0 : 1].Finder, -1);
        ASSERT_EQ(read(rightFirst ? left : right), 16);
        EXPECT_EQ(Show(ctx->Symbol.SymbolData, 16), "0103612345678904");
    }
}

// A Limited symbol whose check character lost a module to its neighbour of the same colour
// (the total and the data characters unchanged) is not read: its pattern is no check
// character, or not the one the data give.
TEST(DataBarLimited, ChangedCheckCharacterIsNotRead) {
    auto rows = ZintDumpRows("-b DBAR_LTD", "0123456789012");
    ASSERT_EQ(rows.size(), 1u);
    const std::vector<int> clean = ElementWidths(rows[0], 32, 2);
    ASSERT_GE(clean.size(), 47u);
    auto ctx = LinearContext();
    ASSERT_EQ(DataBarLimitedReadLine(*ctx, clean.data(), static_cast<int>(clean.size()), 0), 16);
    int tried = 0;
    for (int i = 16; i + 2 < 30; ++i) {
        std::vector<int> w = clean;
        if (w[i + 2] < 64) continue;
        w[i] += 32;
        w[i + 2] -= 32;
        ++tried;
        for (bool reversed : {false, true}) {
            const std::vector<int> line = reversed ? Reversed(w) : w;
            DataBarAreaReset(*ctx);
            EXPECT_EQ(DataBarLimitedReadLine(*ctx, line.data(), static_cast<int>(line.size()), 1), -1)
                << "element " << i << (reversed ? " reversed" : "");
        }
    }
    EXPECT_GT(tried, 3);
}

// Fewer than the symbol's elements: no try is made (and nothing is read past the list).
TEST(DataBarLimited, ShortListIsNotRead) {
    auto rows = ZintDumpRows("-b DBAR_LTD", "0123456789012");
    ASSERT_EQ(rows.size(), 1u);
    const std::vector<int> w = ElementWidths(rows[0], 32, 2);
    auto ctx = LinearContext();
    EXPECT_EQ(DataBarLimitedReadLine(*ctx, w.data(), 46, 1), -1);
}

// The linkage flag of a symbol read on its own line is the one its data carry: set under a
// composite component (the joining then looks for it), clear without one.
TEST(DataBarLinkage, FlagOfTheReadReachesTheCompositeJoin) {
    struct Case {
        const char* options;
        const char* data;
        bool limited;
        int linked;
    } cases[] = {
        {"-b DBAR_OMN", "1234567890123", false, 0},
        {"-b DBAR_OMN_CC --mode=1 --primary=1234567890123", "[99]1234-abcd", false, 1},
        {"-b DBAR_LTD", "1234567890123", true, 0},
        {"-b DBAR_LTD_CC --mode=1 --primary=1234567890123", "[99]1234-abcd", true, 1},
        {"-b DBAR_LTD_CC --mode=2 --primary=1234567890123", "[99]1234-abcd", true, 1},
        {"-b DBAR_EXP", "[01]12345678901231[3103]001750", false, 0},
        {"-b DBAR_EXP_CC --mode=1 --primary=[01]12345678901231[3103]001750", "[21]ABC", false, 1},
    };
    for (const Case& c : cases) {
        auto rows = ZintDumpRows(c.options, c.data);
        ASSERT_FALSE(rows.empty()) << c.options;
        for (bool reversed : {false, true}) {
            // The linear component is the symbol's last row.
            std::vector<int> w = ElementWidths(rows.back(), 32, 2);
            if (reversed) w = Reversed(w);
            auto ctx = LinearContext();
            DataBarAreaReset(*ctx);
            ctx->Linear.Road.CompositeLinkFlag = -1;
            const int n = static_cast<int>(w.size());
            int r = -1;
            for (int p = 0; p + 13 <= n && r <= 0; p += 2) {
                ctx->Linear.LineStartElement = p;
                r = c.limited ? DataBarLimitedReadLine(*ctx, w.data() + p, n - p, 1)
                              : DataBarReadLine(*ctx, w.data() + p, n - p, 0);
            }
            ASSERT_GT(r, 0) << c.options << (reversed ? " reversed" : "");
            EXPECT_EQ(ctx->Linear.Road.CompositeLinkFlag, c.linked) << c.options << (reversed ? " reversed" : "");
        }
    }
}

}  // namespace
}  // namespace vistrel

namespace vistrel {
namespace {

// An Expanded line cut by a blot after its first pairs; a later line finds the last character
// kept a few elements from the resume index and reads the rest of the symbol, also where the
// elements before it no longer read (a smudge over the symbol's start on that line).
TEST(DataBarContinueLine, SynchronisesOnTheLastCharacterAndReadsOn) {
    auto rows = ZintDumpRows("-b DBAR_EXP", "[01]98898765432106[3202]012345[15]991231");
    ASSERT_EQ(rows.size(), 1u);
    const std::vector<int> w = ElementWidths(rows[0], 32, 2);
    const int n = static_cast<int>(w.size());
    std::vector<int> cut(w.begin(), w.begin() + n * 3 / 5);
    cut.push_back(32 * 20);  // the blot
    cut.push_back(32 * 10);
    // A context that read the cut line: its pairs filed, the resume index of its last character.
    int resume = -1;
    auto readCut = [&] {
        auto ctx = LinearContext();
        DataBarAreaReset(*ctx);
        for (int p = 0; p + 13 <= static_cast<int>(cut.size()); p += 2)
            if (DataBarReadLine(*ctx, cut.data() + p, static_cast<int>(cut.size()) - p, 0) == 0) {
                resume = p + ctx->Linear.DataBar.LastCharElement;
                break;
            }
        return ctx;
    };
    ASSERT_GE(readCut()->Linear.DataBar.DataBarPairsRead, 2);
    ASSERT_GT(resume, 10);
    std::vector<int> smudged = w;
    for (int i = 1; i < resume - 4; ++i) smudged[static_cast<size_t>(i)] = 32;
    for (int shift : {0, 2, -2}) {
        auto ctx = readCut();
        const int at = resume + shift;
        const int r = DataBarContinueLine(*ctx, smudged.data() + at, n - at, at, nullptr);
        ASSERT_GT(r, 0) << shift;
        EXPECT_EQ(Show(ctx->Symbol.SymbolData, r), "0198898765432106320201234515991231") << shift;
        EXPECT_EQ(ctx->Symbol.CodeKindLetter, 'R');
    }
    // Too far from the kept character: nothing synchronises.
    auto ctx = readCut();
    EXPECT_EQ(DataBarContinueLine(*ctx, smudged.data() + resume + 9, n - resume - 9, resume + 9, nullptr), -1);
    // The smudged line alone completes no symbol.
    auto fresh = LinearContext();
    DataBarAreaReset(*fresh);
    EXPECT_LE(DataBarReadLine(*fresh, smudged.data(), n, 1), 0);
}

}  // namespace
}  // namespace vistrel

namespace vistrel {
namespace {

// The pair walk alone reads a symbol whole on one line from the finder 10 elements in, and
// tells by the side code which way the line met it: the left finder begins on the line's
// 10th element (its space), the right one read backwards on the 11th (its bar).
TEST(DataBarPairWalk, ReadsTheWholeLineAndItsSide) {
    struct Case {
        const char* options;
        const char* data;
        const char* want;
        int forwardSide, backwardSide;
    } cases[] = {
        {"-b DBAR_OMN", "2001234567890", "0120012345678909", 1, 2},
        {"-b DBAR_EXP", "[01]98898765432106[3202]012345[15]991231", "0198898765432106320201234515991231", 1, 0},
    };
    for (const Case& c : cases) {
        auto rows = ZintDumpRows(c.options, c.data);
        ASSERT_EQ(rows.size(), 1u) << c.options;
        for (bool reversed : {false, true}) {
            const int side = reversed ? c.backwardSide : c.forwardSide;
            if (side == 0) continue;
            std::vector<int> w = ElementWidths(rows[0], 32, 12);
            if (reversed) w = Reversed(w);
            auto ctx = LinearContext();
            DataBarAreaReset(*ctx);
            const int r = DataBarWalkRead(*ctx, w.data(), static_cast<int>(w.size()), 0);
            ASSERT_GT(r, 0) << c.options << (reversed ? " reversed" : "");
            EXPECT_EQ(Show(ctx->Symbol.SymbolData, r), c.want);
            EXPECT_EQ(ctx->Linear.DataBar.DataBarSideCode, side) << c.options;
            EXPECT_EQ(ctx->Linear.DataBar.DataBarEndCode, 9);
            EXPECT_EQ(ctx->Linear.DataBar.DataBarReadUnderWay, 0);
        }
    }
}

// A first character whose guard is not there (the line begins inside a symbol) starts no
// read: the walk keeps nothing. Under CodeKind 64 a symbol without linkage is refused (-8).
TEST(DataBarPairWalk, GuardAndModeRule) {
    auto rows = ZintDumpRows("-b DBAR_OMN", "2001234567890");
    ASSERT_EQ(rows.size(), 1u);
    std::vector<int> w = ElementWidths(rows[0], 32, 12);
    auto ctx = LinearContext();
    DataBarAreaReset(*ctx);
    std::vector<int> noGuard = w;
    noGuard[1] = 32 * 3;  // the guard bar three modules wide
    EXPECT_EQ(DataBarWalkRead(*ctx, noGuard.data(), static_cast<int>(noGuard.size()), 0), -2);
    EXPECT_EQ(ctx->Linear.DataBar.DataBarPairsRead, 0);
    auto composite = std::make_unique<EngineContext>();
    composite->Run.SymbologyMask = 0x80;
    composite->Linear.CompositeKinds = 0x733;
    DataBarAreaReset(*composite);
    EXPECT_EQ(DataBarWalkRead(*composite, w.data(), static_cast<int>(w.size()), 0), -8);
}

}  // namespace
}  // namespace vistrel
