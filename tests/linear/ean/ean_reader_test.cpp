/*
 * Checks the EAN and UPC line reader on symbols encoded by zint, from single scan lines up to the
 * add-on vote and the final step that reports a length. Widths turns the first zint row into
 * element widths beginning with the quiet zone, and ReadList or AddOn runs the reader over them
 * and gathers what it left in the EngineContext. That context carries state between calls, so
 * fields such as LineStartElement are set again before a new read. The vote and finish tests use
 * no widths and fill the context by hand.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/context.h"
#include "symbologies/linear/ean/ean_reader.h"
#include "symbologies/linear/ean/ean_road.h"
#include "tests/support/row_widths.h"
#include "tests/support/zint_dump.h"

namespace vistrel {
namespace {

using fixtures::ElementWidths;
using fixtures::Reversed;
using fixtures::ZintDumpRows;

// One module is 32 units by default, so a spread of 8 is a quarter module. An encoding without
// rows gives an empty list, not a failure.
std::vector<int> Widths(const std::string& options, const std::string& data, int unit = 32,
                        int quiet = 12, int spread = 0) {
    const auto rows = ZintDumpRows(options, data);
    if (rows.empty()) return {};
    return ElementWidths(rows[0], unit, quiet, spread);
}

struct Read {
    int result;
    std::string data;
    char letter;
    int direction;
};

Read ReadList(EngineContext& ctx, const std::vector<int>& w, int border = 0) {
    ctx.Linear.LineStartsAtBorder = border;
    // A read moves this field (the sliding test finds 2 in it), so it is cleared before the next
    // list.
    ctx.Linear.LineStartElement = 0;
    // The last argument 1 lets the reader slide on to a symbol further along the list; with 0 it
    // must start at the first element.
    const int r = EanReadLine(ctx, w.data(), static_cast<int>(w.size()), 1);
    Read out{r, "", ' ', ctx.Linear.Ean.Try.Direction};
    if (r > 0) {
        out.data.assign(reinterpret_cast<const char*>(ctx.Symbol.SymbolData), r);
        out.letter = ctx.Symbol.CodeKindLetter;
    }
    return out;
}

// The data go to zint without a check digit, while want includes it. UPC-A also gains a leading 0,
// and UPC-E loses its leading 0: 0123456 becomes 1234565.
struct MainCase {
    const char* name;
    const char* options;
    const char* data;
    const char* want;
    char letter;
    // Bars and spaces without the quiet zones: 3 + 24 + 5 + 24 + 3 = 59 for EAN-13, 3 + 16 + 5 +
    // 16 + 3 = 43 for EAN-8, 3 + 24 + 6 = 33 for UPC-E.
    int elements;
};

class EanMainCodes : public ::testing::TestWithParam<MainCase> {};

// Each symbol reads the same forwards and backwards, and through an ink spread of a quarter
// module either way.
TEST_P(EanMainCodes, ReadInBothDirectionsAndThroughInkSpread) {
    const MainCase& c = GetParam();
    auto ctx = std::make_unique<EngineContext>();
    for (int spread : {0, 8, -8}) {
        const auto w = Widths(c.options, c.data, 32, 12, spread);
        ASSERT_FALSE(w.empty());
        const Read fwd = ReadList(*ctx, w);
        EXPECT_EQ(fwd.data, c.want) << c.name << " spread " << spread;
        EXPECT_EQ(fwd.letter, c.letter) << c.name;
        EXPECT_EQ(fwd.direction, 1) << c.name;
        EXPECT_EQ(ctx->Linear.SymbolElementCount, c.elements) << c.name;
        const Read back = ReadList(*ctx, Reversed(w));
        EXPECT_EQ(back.data, c.want) << c.name << " reversed, spread " << spread;
        EXPECT_EQ(back.direction, -1) << c.name;
    }
}

// Digits 1 and 7 have widths 2,2,2,1 and 1,3,1,2: the first two and the middle two elements sum to
// 4 in both, so edge distances cannot separate them. The same holds for 2 and 8. Single bar widths
// decide, and ink spread alters those, hence the last two symbols.
INSTANTIATE_TEST_SUITE_P(
    Zint, EanMainCodes,
    ::testing::Values(MainCase{"ean13", "-b EANX", "590123412345", "5901234123457", 'A', 59},
                      MainCase{"upca", "-b UPCA", "72527273070", "0725272730706", 'A', 59},
                      MainCase{"ean8", "-b EANX", "9638507", "96385074", 'B', 43},
                      MainCase{"upce", "-b UPCE", "0123456", "1234565", 'C', 33},
                      MainCase{"upce_d6_0", "-b UPCE", "0654320", "6543208", 'C', 33},
                      MainCase{"ean13_1s7s", "-b EANX", "171717171717", "1717171717178", 'A', 59},
                      MainCase{"ean13_2s8s", "-b EANX", "282828282828", "2828282828284", 'A', 59}),
    [](const auto& info) { return std::string(info.param.name); });

// Without the border flag all three are refused; with it, the short quiet zone is accepted for
// EAN-13 but still not for EAN-8 or UPC-E.
TEST(EanReadLine, QuietZoneOfThreeModulesNeedsTheImageBorder) {
    auto ctx = std::make_unique<EngineContext>();
    const struct { const char* options; const char* data; bool borderReads; } cases[] = {
        {"-b EANX", "590123412345", true},
        {"-b EANX", "9638507", false},
        {"-b UPCE", "0123456", false},
    };
    for (const auto& c : cases) {
        const auto w = Widths(c.options, c.data, 32, 3);
        EXPECT_LT(ReadList(*ctx, w).result, 0) << c.data;
        EXPECT_EQ(ReadList(*ctx, w, 1).result > 0, c.borderReads) << c.data;
    }
}

TEST(EanReadLine, SlidesOverElementsBeforeTheSymbolAndCountsThem) {
    auto ctx = std::make_unique<EngineContext>();
    auto w = Widths("-b EANX", "590123412345");
    // Two narrow elements of a neighbouring mark before the quiet zone.
    w.insert(w.begin(), {32, 32});
    EXPECT_EQ(ReadList(*ctx, w).data, "5901234123457");
    EXPECT_EQ(ctx->Linear.LineStartElement, 2);
    // Cleared so that the second read starts afresh; it then fails because the symbol is two
    // elements away from where it must begin.
    ctx->Linear.LineStartElement = 0;
    EXPECT_LT(EanReadLine(*ctx, w.data(), static_cast<int>(w.size()), 0), 0);
}

TEST(EanReadLine, TornSymbolKeepsItsLeftDigits) {
    auto ctx = std::make_unique<EngineContext>();
    auto w = Widths("-b EANX", "590123412345");
    // Index 0 is the quiet zone, 1 to 3 the guard, 4 to 27 the left digits and 28 to 32 the
    // centre, which leaves 12 of the right half's 24 digit elements.
    w.resize(45);  // the line ends inside the right half
    EXPECT_LT(ReadList(*ctx, w).result, 0);
    EXPECT_EQ(ctx->Linear.LinearCharCount, 8);
    EXPECT_EQ(ctx->Linear.Ean.PartialRead, 1);
    // A wrong check digit is never reported.
    auto bad = Widths("-b EANX", "590123412345");
    std::swap(bad[36], bad[40]);  // two right-half digits' first elements trade places
    EXPECT_LT(ReadList(*ctx, bad).result, 0);
}

TEST(EanReadLine, CheckDigitKeptOrDroppedByTheOptionBits) {
    auto ctx = std::make_unique<EngineContext>();
    // The four bits are cleared together, so the test does not tell which bit governs which code.
    ctx->Linear.BarOptionBits = 0x51FE & ~(0x02 | 0x04 | 0x08 | 0x10);
    EXPECT_EQ(ReadList(*ctx, Widths("-b EANX", "590123412345")).data, "590123412345");
    EXPECT_EQ(ReadList(*ctx, Widths("-b UPCA", "72527273070")).data, "072527273070");
    EXPECT_EQ(ReadList(*ctx, Widths("-b EANX", "9638507")).data, "9638507");
    EXPECT_EQ(ReadList(*ctx, Widths("-b UPCE", "0123456")).data, "123456");
}

TEST(EanCheck, DigitAndUpcEExpansion) {
    const uint8_t ok[13] = {5, 9, 0, 1, 2, 3, 4, 1, 2, 3, 4, 5, 7};
    // Weighted 1 and 3 in turn, the digits sum to 90, a multiple of 10; a final 8 gives 91.
    EXPECT_EQ(EanCheckDigit(ok, 13), 1);
    const uint8_t bad[13] = {5, 9, 0, 1, 2, 3, 4, 1, 2, 3, 4, 5, 8};
    EXPECT_EQ(EanCheckDigit(bad, 13), 0);
    // The sixth digit places the zeros: 0 puts them after two digits, 3 after three, 4 after four,
    // and 6 after five and is itself kept as the last digit.
    const struct { uint8_t d[6]; const char* upcA; } cases[] = {
        {{1, 2, 3, 4, 5, 0}, "01200000345"}, {{1, 2, 3, 4, 5, 3}, "01230000045"},
        {{1, 2, 3, 4, 5, 4}, "01234000005"}, {{1, 2, 3, 4, 5, 6}, "01234500006"}};
    for (const auto& c : cases) {
        uint8_t a[12];
        EanExpandUpcE(c.d, 7, a);
        std::string s;
        for (int i = 0; i < 11; ++i) s += static_cast<char>('0' + a[i]);
        EXPECT_EQ(s, c.upcA);
        // The check digit is copied as given, not computed: 01234500006 would need 5.
        EXPECT_EQ(a[11], 7);
    }
}

// The add-on beside a main symbol found, as the scan-line walk finds it, at the first even
// position with a quiet zone where it reads.
std::string AddOn(EngineContext& ctx, const std::vector<int>& w) {
    const int n = static_cast<int>(w.size());
    int start = -1;
    // The list begins with a space, so steps of two land on spaces only.
    for (int p = 0; p + 11 < n && start < 0; p += 2) {
        // A quiet zone must exceed the next three elements together: a guard sums to 3 x 32 = 96
        // against 12 x 32 = 384 before it.
        if (w[p] <= w[p + 1] + w[p + 2] + w[p + 3]) continue;
        ctx.Linear.LineStartElement = p;
        if (EanReadLine(ctx, w.data() + p, n - p, 0) > 0) start = p;
    }
    if (start < 0) return "no main";
    const Read main{1, "", ' ', ctx.Linear.Ean.Try.Direction};
    uint8_t out[6] = {};
    // Forwards, the gap before the add-on follows the symbol: 0 + 59 + 1 = index 60. Reversed, the
    // add-on precedes the symbol, so the gap is the space at start and the walk runs backwards.
    const int r = main.direction > 0
                      ? EanReadAddOn(ctx, w.data(), n, start + ctx.Linear.SymbolElementCount + 1, 1, out)
                      : EanReadAddOn(ctx, w.data(), n, start, -1, out);
    return r > 0 ? std::string(reinterpret_cast<char*>(out), r) : "none";
}

TEST(EanAddOn, TwoAndFiveDigitsOnlyWhenEnabled) {
    auto ctx = std::make_unique<EngineContext>();
    // Bit 0x10 admits two digits and 0x20 five; an add-on of the length not enabled gives none.
    const struct { const char* options; const char* data; int enable; const char* want; } cases[] = {
        {"-b EANX", "590123412345+12", 0x30, "12"},
        {"-b EANX", "590123412345+12345", 0x30, "12345"},
        {"-b EANX", "590123412345+86104", 0x30, "86104"},
        {"-b UPCA", "72527273070+12", 0x30, "12"},
        {"-b UPCE", "0123456+12345", 0x30, "12345"},
        {"-b EANX", "9638507+99", 0x30, "99"},
        {"-b EANX", "590123412345+12", 0x20, "none"},
        {"-b EANX", "590123412345+12345", 0x10, "none"},
        {"-b EANX", "590123412345+12345", 0, "none"},
        {"-b EANX", "590123412345", 0x30, "none"},
    };
    for (const auto& c : cases) {
        ctx->Linear.AddOnSearch = c.enable;
        const auto w = Widths(c.options, c.data);
        EXPECT_EQ(AddOn(*ctx, w), c.want) << c.data;
        EXPECT_EQ(AddOn(*ctx, Reversed(w)), c.want) << c.data << " reversed";
    }
}

TEST(EanAddOn, WrongParityIsRefused) {
    auto ctx = std::make_unique<EngineContext>();
    ctx->Linear.AddOnSearch = 0x30;
    auto w = Widths("-b EANX", "590123412345+12345");
    // The add-on's first digit (after gap and guard) read in the other parity.
    const int first = 60 + 4;
    // Reversing a digit's four widths moves it to the other parity set. The parities of five
    // digits encode their checksum with two digits in the even set, so a single flip matches no
    // valid pattern.
    std::reverse(w.begin() + first, w.begin() + first + 4);
    EXPECT_EQ(AddOn(*ctx, w), "none");
}

TEST(EanVotes, AddOnTableHoldsTwelveReadingsAndSelectsAtTwo) {
    auto ctx = std::make_unique<EngineContext>();
    for (int i = 0; i < 12; ++i) {
        const uint8_t d[3] = {static_cast<uint8_t>('0' + i / 10), static_cast<uint8_t>('0' + i % 10), 0};
        EXPECT_EQ(EanVoteAddOn(*ctx, d, 2), 0);
    }
    EXPECT_EQ(ctx->Linear.Ean.Votes.AddOnSelected, -1);
    // Twelve different readings, 00 to 11, fill the table, so a thirteenth is turned away, while a
    // repeat of a stored one still counts and selects its index.
    const uint8_t extra[] = "99";
    EXPECT_EQ(EanVoteAddOn(*ctx, extra, 2), -1);
    const uint8_t again[] = "07";
    EXPECT_EQ(EanVoteAddOn(*ctx, again, 2), 0);
    EXPECT_EQ(ctx->Linear.Ean.Votes.AddOnSelected, 7);
    const uint8_t main[] = "5901234123457";
    // Copies 14 bytes, the closing 0 included; the append then relies on the selection made by the
    // vote above.
    std::memcpy(ctx->Symbol.SymbolData, main, 14);
    EXPECT_EQ(EanAppendAddOn(*ctx, 13), 15);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(ctx->Symbol.SymbolData)), "590123412345707");
}

}  // namespace
}  // namespace vistrel

namespace vistrel {
namespace {

// The final step of a voted main code with add-ons enabled: a symbol whose add-on was seen
// for one candidate is not reported alone by a later candidate over the same bars that did
// not see it; a symbol elsewhere is.
TEST(EanFinishRead, AddOnSeenForAnEarlierCandidateHoldsForTheSameBars) {
    auto ctx = std::make_unique<EngineContext>();
    EanImageReset(*ctx);
    LinearWorkArea& lin = ctx->Linear;
    // 50 is 0x32, so both add-on bits, 0x10 and 0x20, are set.
    lin.AddOnSearch = 50;
    ctx->Symbol.DataLength = 13;
    auto candidate = [&](int x, int seen) {
        EanLineReset(*ctx);
        // Set after the line reset, so that the reset cannot overwrite it.
        lin.Ean.AddOnSeen = seen;
        const int edge[4] = {40, x, 120, x + 4};  // a bar edge down the rows, slightly tilted
        for (int i = 0; i < 4; ++i) lin.Road.BarEdgeEnds[i] = edge[i];
        // Row 80 is halfway between rows 40 and 120, so x + 2 puts the start exactly on the tilted
        // edge.
        lin.Road.SymbolStartEdge[0] = 80;
        lin.Road.SymbolStartEdge[1] = x + 2;
        lin.Road.SymbolEndEdge[0] = 81;
        lin.Road.SymbolEndEdge[1] = x + 300;
        return EanFinishRead(*ctx);
    };
    EXPECT_EQ(candidate(100, 1), 0);   // gap and guard of an add-on seen: not reported
    EXPECT_EQ(candidate(103, 0), 0);   // the same bars, add-on not seen this time
    EXPECT_EQ(candidate(500, 0), 13);  // other bars: reported
    EanImageReset(*ctx);
    EXPECT_EQ(candidate(103, 0), 13);  // a new image forgets
}

}  // namespace
}  // namespace vistrel
