/*
 * Reads bar and space widths made from zint symbols through Std2of5ReadLine and checks the digits,
 * direction and element count. Further tests cover the tolerance for uneven spaces, the length
 * remembered from an earlier read, and a symbol joined from two partial lines. The context carries
 * state from one read to the next, so tests that need independent reads make a new one, and the
 * length and continuation tests reuse theirs on purpose.
 */
#include <gtest/gtest.h>

#include "symbologies/linear/std2of5/std2of5_reader.h"
#include "tests/support/decoder_fixtures.h"
#include "tests/support/bar_runs.h"
#include "tests/support/test_names.h"

namespace vistrel {
namespace {

using fixtures::LinearContext;
using fixtures::ReadRunList;
using fixtures::ReversedList;
using fixtures::RunList;
using fixtures::ZintBarRuns;

struct Case {
    std::string symbology;  // C25IND: three-bar start and stop; C25IATA: two-bar
    std::string data;
    int elements;           // SymbolElementCount
};

class Std2of5Table : public ::testing::TestWithParam<Case> {};

TEST_P(Std2of5Table, ReadsBothFormsBothDirections) {
    const Case& c = GetParam();
    const auto list = RunList(ZintBarRuns("-b " + c.symbology, c.data), 48, 12);
    for (bool reversed : {false, true}) {
        auto ctx = LinearContext();
        const auto r = ReadRunList(*ctx, Std2of5ReadLine, Std2of5CopyResult, reversed ? ReversedList(list) : list);
        EXPECT_EQ(r.Result, static_cast<int>(c.data.size())) << c.data << " reversed " << reversed;
        EXPECT_EQ(r.Data, c.data);
        EXPECT_EQ(r.Direction, reversed ? -1 : 1);
        EXPECT_EQ(r.Letter, 'H');
        EXPECT_EQ(r.Elements, c.elements);
    }
}

// A digit takes 10 elements. C25IND adds 6 for the start and 5 for the stop, so ten digits give
// 111; C25IATA adds 4 and 3, so two digits give 27.
INSTANTIATE_TEST_SUITE_P(Symbols, Std2of5Table,
                         ::testing::Values(Case{"C25IND", "0123456789", 111}, Case{"C25IND", "7", 21},
                                           Case{"C25IATA", "0123456789", 107}, Case{"C25IATA", "42", 27}),
    [](const auto& info) { return fixtures::TestName(info.param.symbology + "_" + info.param.data); });

TEST(Std2of5, UnevenInnerSpacesRefused) {
    auto list = RunList(ZintBarRuns("-b C25IND", "1234"), 48, 12);
    // The first inner space of '2' (elements 17 to 25) 70 % wider than the others.
    list[18] = 48 * 17 / 10;
    auto ctx = LinearContext();
    EXPECT_EQ(ReadRunList(*ctx, Std2of5ReadLine, Std2of5CopyResult, list).Result, -1);
    // Integer division gives 76 here and 81 above, so the limit for this space lies between the
    // two.
    list[18] = 48 * 16 / 10;
    auto fresh = LinearContext();
    EXPECT_EQ(ReadRunList(*fresh, Std2of5ReadLine, Std2of5CopyResult, list).Data, "1234");
}

TEST(Std2of5, ShorterReadAfterAFullReadSetsTheMismatch) {
    auto ctx = LinearContext();
    EXPECT_EQ(ReadRunList(*ctx, Std2of5ReadLine, Std2of5CopyResult, RunList(ZintBarRuns("-b C25IND", "123456"), 48, 12))
                  .Result,
              6);
    // An odd number of digits is no obstacle, as the single 7 in the table shows; it is the six
    // digits read before in this context that make five fail.
    EXPECT_EQ(ReadRunList(*ctx, Std2of5ReadLine, Std2of5CopyResult, RunList(ZintBarRuns("-b C25IND", "12345"), 48, 12))
                  .Result,
              -1);
    EXPECT_EQ(ctx->Linear.Itf.Length.Mismatch, 1);
}

}  // namespace
}  // namespace vistrel

namespace vistrel {
namespace {

TEST(Std2of5, ContinuedLineEndsAtTheStop) {
    const auto full = RunList(ZintBarRuns("-b C25IND", "123456"), 48, 12);
    // One leading space, 6 start elements and two digits of 10 make 27. The lone bar added next
    // begins a third digit that cannot be completed, so the read fails but keeps two digits.
    std::vector<int32_t> cut(full.begin(), full.begin() + 27);  // start and two digits
    cut.push_back(48);
    auto ctx = LinearContext();
    EXPECT_EQ(Std2of5ReadLine(*ctx, cut.data(), static_cast<int>(cut.size()), 0), -1);
    ASSERT_EQ(ctx->Linear.LinearCharCount, 2);
    // This line begins with the space before the second digit (element 16).
    std::vector<int32_t> line(full.begin() + 16, full.end());
    uint8_t* keptEnd = ctx->Linear.LinearChars + 2;
    // The digit 2 lies in both lines yet appears once in the result; the 4 returned matches the
    // digits added after the two kept.
    EXPECT_EQ(Std2of5ContinueLine(*ctx, line.data() + 2, static_cast<int>(line.size()) - 2, 2, keptEnd), 4);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(ctx->Linear.LinearChars), ctx->Linear.LinearCharCount),
              "123456");
}

}  // namespace
}  // namespace vistrel
