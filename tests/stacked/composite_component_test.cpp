/*
 * Checks the 2D component of composites drawn by zint on exact module rows, with no image or scan
 * line in between. Each row becomes run widths, which the engine's decoders read as row address
 * patterns and codewords until a row of another shape ends the component. The row numbers then
 * confirm its size, and the data codewords alone are decoded to text. A failed step returns a
 * short message instead of text, so the test's comparison prints it.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/context.h"
#include "symbologies/stacked/codewords/codeword_reader.h"
#include "symbologies/stacked/composite/composite_data.h"
#include "symbologies/stacked/micropdf417/rap_reader.h"
#include "symbologies/stacked/stacked_reader.h"
#include "tests/support/zint_dump.h"

namespace vistrel {
namespace {

constexpr int kUnit = 48;

// Runs of a module row from its first dark module to its last, kUnit each module.
std::vector<int> DarkRuns(const std::vector<bool>& row) {
    // A row with no dark module leaves first above last and gives no runs; otherwise the runs
    // start and end dark, so their count is odd.
    int first = 0, last = static_cast<int>(row.size()) - 1;
    while (first <= last && !row[first]) ++first;
    while (last >= first && !row[last]) --last;
    std::vector<int> runs;
    for (int i = first; i <= last;) {
        int j = i;
        while (j <= last && row[j] == row[i]) ++j;
        runs.push_back((j - i) * kUnit);
        i = j;
    }
    return runs;
}

// The CC-A component of a zint composite read row by row with the row address pattern and
// codeword decoders: its size is checked against the table and its data codewords decoded.
std::string ReadCcA(EngineContext& ctx, const fixtures::ModuleRows& m) {
    std::vector<int16_t> codewords;
    std::vector<int> lefts, centres, rights;
    int columns = 0;
    for (const auto& row : m) {
        const std::vector<int> runs = DarkRuns(row);
        // A pattern takes 6 runs, a codeword 8, and the right pattern with its end bar 7: 6 + 2 *
        // 8 + 7 = 29, 3 * 8 + 6 + 7 = 37, 6 + 4 * 8 + 6 + 7 = 51.
        const int n = static_cast<int>(runs.size());
        // 2 and 4 columns: left, codewords (centre), right; 3 columns: no left pattern.
        const int c = n == 29 ? 2 : n == 37 ? 3 : n == 51 ? 4 : 0;
        if (c == 0) break;  // the separator rows below the component
        if (columns != 0 && c != columns) return "row widths differ";
        columns = c;
        int dir = 1, e = 0;
        if (c != 3) {
            const int left = MicroPdf417DecodeRap(ctx, 0, runs.data(), n, dir);
            if (left < 1 || left > 52) return "no left pattern";
            lefts.push_back(left);
            e = 6;
        }
        bool centreSeen = false;
        for (int col = 0; col < c; ++col) {
            // The centre pattern stands before the third codeword of four or the second of three,
            // and e must pass its 6 runs before that codeword is read.
            if (col == (c == 4 ? 2 : 1) && c >= 3) {
                const int centre = MicroPdf417DecodeRap(ctx, 3, runs.data() + e, n - e, dir);
                if (centre < 501 || centre > 552) return "no centre pattern";
                centres.push_back(centre - 500);
                centreSeen = true;
                e += 6;
            }
            int cluster = -1;
            const int v = Pdf417DecodeCodeword(ctx, 1, runs.data() + e, cluster);
            if (v < 0) return "codeword";
            codewords.push_back(static_cast<int16_t>(v));
            e += 8;
        }
        std::vector<int> tail(runs.begin() + e, runs.end());
        tail.push_back(10 * kUnit);  // the quiet zone after the end bar
        const int right = MicroPdf417DecodeRap(ctx, centreSeen ? 1 : 3, tail.data(), static_cast<int>(tail.size()), dir);
        if (right < 901 || right > 952) return "no right pattern";
        rights.push_back(right - 900);
    }
    const int rows = static_cast<int>(rights.size());
    if (rows == 0) return "no rows";
    const MicroPdf417Version* v = nullptr;
    for (const MicroPdf417Version& x : CcaVersions)
        if (x.columns == columns && x.rows == rows && x.rightFirst == rights.front()) v = &x;
    if (v == nullptr) return "no CC-A size";
    for (int r = 0; r < rows; ++r) {
        // Row numbers rise by one a row and wrap from 52 to 1: from 50, rows 0 to 3 give 50, 51,
        // 52, 1.
        auto number = [&](int first) { return (first - 1 + r) % 52 + 1; };
        if (!lefts.empty() && lefts[r] != number(v->leftFirst)) return "left number";
        if (rights[r] != number(v->rightFirst)) return "right number";
        if (!centres.empty() && centres[r] != number(v->centreFirst)) return "centre number";
    }
    uint8_t out[200];
    // No error correction runs here: the check codewords are left off the end, and a misread data
    // codeword goes straight into the result.
    const int len = CompositeDecodeCodewords(ctx.Stacked.CompositeBits, codewords.data(), v->total - v->check,
                                             out, sizeof out);
    return std::string(reinterpret_cast<const char*>(out), len);
}

// Only the component's data is expected, not the primary's. A 0x1D ends an open-ended element such
// as [10]ABC123 when another follows, but not the fixed-length date in [11]260517. Literals are
// split after \x1d because the escape would take in the hex digits that follow.
TEST(CompositeComponentTest, CcAOfZintCompositesDecodesToItsElementStrings) {
    struct Case {
        std::string symbology, primary, data, expected;
    } cases[] = {
        {"EANX_CC", "331234567890", "[99]1234-abcd", "991234-abcd"},
        {"UPCA_CC", "12345678901", "[10]ABC123", "10ABC123"},
        {"UPCE_CC", "1234567", "[11]260517[10]ABC", "11260517" "10ABC"},
        {"GS1_128_CC", "[01]12345678901231", "[17]260517", "17260517"},
        {"DBAR_OMN_CC", "1234567890123", "[10]ABC123[21]X9", "10ABC123\x1d" "21X9"},
        {"DBAR_LTD_CC", "1234567890123", "[90]3A[21]XY", "903A\x1d" "21XY"},
        {"DBAR_STK_CC", "1234567890123", "[90]99K", "9099K"},
        {"DBAR_EXP_CC", "[01]12345678901231[3103]001750", "[21]ABC", "21ABC"},
    };
    auto ctx = std::make_unique<EngineContext>();
    StackedEngineInit(*ctx);
    for (const Case& c : cases) {
        const auto m = fixtures::ZintDump("-b " + c.symbology + " --mode=1 --primary=" + c.primary, c.data, 200);
        ASSERT_FALSE(m.empty()) << c.symbology;
        EXPECT_EQ(ReadCcA(*ctx, m), c.expected) << c.symbology << " " << c.data;
    }
}

}  // namespace
}  // namespace vistrel
