/*
 * Checks the MicroPDF417 row address pattern, codeword and data decoders on symbols drawn by zint,
 * without any image search. A module dump is turned row by row into run widths, which ReadRows
 * walks from left to right, collecting codewords and pattern numbers. The size is then looked up
 * from the column count, row count and first right number, and every row number is compared with
 * that table entry. Only then are the data codewords, without the check codewords, passed on to
 * the composite or text decoder and the result compared with the input.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/context.h"
#include "symbologies/stacked/codewords/codeword_reader.h"
#include "symbologies/stacked/composite/composite_data.h"
#include "symbologies/stacked/decode/pdf417_data.h"
#include "symbologies/stacked/micropdf417/patterns/rap_reader.h"
#include "symbologies/stacked/stacked_reader.h"
#include "tests/support/zint_dump.h"

namespace vistrel {
namespace {

// The quiet zone appended in ReadRows is measured in the same unit, so both scale together; a bar
// of three modules becomes 144.
constexpr int kUnit = 48;

// Runs of a module row from its first dark module to its last, kUnit each module.
std::vector<int> DarkRuns(const std::vector<bool>& row) {
    // A row without dark modules leaves first beyond last and gives an empty list. Any other row
    // starts and ends dark, so its run count is odd and the even indexes are bars.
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

// A MicroPDF417 symbol or the CC-A component of a zint composite read row by row with the
// row address pattern and codeword decoders; its size is checked against the tables. Returns
// a complaint, or "" with the size and the codewords in row order.
std::string ReadRows(EngineContext& ctx, const fixtures::ModuleRows& m, bool cca,
                     const MicroPdf417Version*& v, std::vector<int16_t>& codewords) {
    std::vector<int> lefts, centres, rights;
    int columns = 0;
    for (const auto& row : m) {
        const std::vector<int> runs = DarkRuns(row);
        // A row address pattern has 6 runs, a codeword 8 and the end bar 1. Two columns therefore
        // give 6 + 16 + 6 + 1 = 29 runs, and four columns with a centre pattern 6 + 32 + 6 + 6 + 1
        // = 51.
        const int n = static_cast<int>(runs.size());
        // Left, codewords (and a centre pattern), right; a 3-column CC-A has no left pattern.
        const int c = n == 21 && !cca ? 1 : n == 29 ? 2 : n == 37 && cca ? 3 : n == 43 && !cca ? 3 : n == 51 ? 4 : 0;
        if (c == 0) break;  // the separator rows below the component
        if (columns != 0 && c != columns) return "row widths differ";
        columns = c;
        // e is the index of the next unread run; it moves on by 6 for a pattern and by 8 for a
        // codeword.
        int dir = 1, e = 0;
        if (!(cca && c == 3)) {
            const int left = MicroPdf417DecodeRap(ctx, 0, runs.data(), n, dir);
            if (left < 1 || left > 52) return "no left pattern";
            lefts.push_back(left);
            e = 6;
        }
        bool centreSeen = false;
        for (int col = 0; col < c; ++col) {
            // The centre pattern stands before the second codeword of three columns, but before
            // the third of four.
            if (col == (c == 4 ? 2 : 1) && c >= 3) {
                const int centre = MicroPdf417DecodeRap(ctx, 3, runs.data() + e, n - e, dir);
                if (centre < 501 || centre > 552) return "no centre pattern";
                centres.push_back(centre - 500);
                centreSeen = true;
                e += 6;
            }
            int cluster = -1;
            // Inside this loop v is the codeword value and hides the version pointer of the same
            // name.
            const int v = Pdf417DecodeCodeword(ctx, 1, runs.data() + e, cluster);
            if (v < 0) return "codeword";
            codewords.push_back(static_cast<int16_t>(v));
            e += 8;
        }
        // Seven runs are left here, the six of the right pattern and the end bar; with the quiet
        // zone the decoder gets eight.
        std::vector<int> tail(runs.begin() + e, runs.end());
        tail.push_back(10 * kUnit);  // the quiet zone after the end bar
        const int right = MicroPdf417DecodeRap(ctx, centreSeen ? 1 : 3, tail.data(), static_cast<int>(tail.size()), dir);
        if (right < 901 || right > 952) return "no right pattern";
        rights.push_back(right - 900);
    }
    // Each accepted row adds exactly one right number, while lefts and centres stay empty in some
    // layouts, so only rights can count the rows.
    const int rows = static_cast<int>(rights.size());
    if (rows == 0) return "no rows";
    v = nullptr;
    const MicroPdf417Version* table = cca ? CcaVersions : MicroPdf417Versions;
    const int sizes = cca ? kCcaVersionCount : kMicroPdf417VersionCount;
    for (int i = 0; i < sizes; ++i) {
        const MicroPdf417Version& x = table[i];
        // The first right number has to match as well as the shape; the loop below then holds the
        // remaining rows to the entry chosen here.
        if (x.columns == columns && x.rows == rows && x.rightFirst == rights.front()) v = &x;
    }
    if (v == nullptr) return "no size";
    for (int r = 0; r < rows; ++r) {
        // Row numbers run from 1 to 52 and wrap: with first = 51, rows 0, 1 and 2 must carry 51,
        // 52 and 1.
        auto number = [&](int first) { return (first - 1 + r) % 52 + 1; };
        if (!lefts.empty() && lefts[r] != number(v->leftFirst)) return "left number";
        if (rights[r] != number(v->rightFirst)) return "right number";
        if (!centres.empty() && centres[r] != number(v->centreFirst)) return "centre number";
    }
    if (static_cast<int>(codewords.size()) != v->total) return "codeword count";
    return "";
}

// Drops the check codewords uncorrected, so a single misread codeword is not repaired on the way
// and shows up in the returned string. A complaint from ReadRows is returned in place of the text
// and fails the caller's comparison.
std::string ReadCcA(EngineContext& ctx, const fixtures::ModuleRows& m) {
    const MicroPdf417Version* v = nullptr;
    std::vector<int16_t> codewords;
    const std::string complaint = ReadRows(ctx, m, true, v, codewords);
    if (!complaint.empty()) return complaint;
    uint8_t out[200];
    const int len = CompositeDecodeCodewords(ctx.Stacked.CompositeBits, codewords.data(), v->total - v->check,
                                             out, sizeof out);
    return std::string(reinterpret_cast<const char*>(out), len);
}

// Expected strings hold the element strings without brackets. A \x1d stands after a
// variable-length element that another follows, as after 10ABC123, but not after the fixed-length
// date 11260517.
TEST(MicroPdf417RowsTest, CcAOfZintCompositesDecodesToItsElementStrings) {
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
    // All cases share one context that is initialised once, so each also runs on the state the
    // previous ones left behind.
    auto ctx = std::make_unique<EngineContext>();
    StackedEngineInit(*ctx);
    for (const Case& c : cases) {
        const auto m = fixtures::ZintDump("-b " + c.symbology + " --mode=1 --primary=" + c.primary, c.data, 200);
        ASSERT_FALSE(m.empty()) << c.symbology;
        EXPECT_EQ(ReadCcA(*ctx, m), c.expected) << c.symbology << " " << c.data;
    }
}

// MicroPDF417 symbols of every column count read the same way decode to their text.
TEST(MicroPdf417RowsTest, MicroPdf417OfEveryColumnCountDecodesToItsText) {
    const std::string texts[] = {"MicroPDF417", "12345678901234567890", std::string(60, 'w') + "!",
                                 "Mixed text 0123456789 and bytes \xC3\xA9"};
    auto ctx = std::make_unique<EngineContext>();
    StackedEngineInit(*ctx);
    // Indexed directly by column count, 1 to 4; slot 0 stays unused.
    int seen[5] = {};
    for (int columns = 1; columns <= 4; ++columns) {
        for (const std::string& text : texts) {
            const auto m = fixtures::ZintDump("-b MICROPDF417 --binary --cols=" + std::to_string(columns), text, 200);
            ASSERT_FALSE(m.empty()) << columns << " " << text;
            const MicroPdf417Version* v = nullptr;
            std::vector<int16_t> codewords;
            ASSERT_EQ(ReadRows(*ctx, m, false, v, codewords), "") << columns << " " << text;
            if (v->columns != columns) continue;  // zint widened a symbol too long for one column
            // The argument 1 says that the count comes from the caller: these codewords start with
            // data, not with a length descriptor.
            ASSERT_EQ(Pdf417DecodeData(*ctx, 1, codewords.data(), v->total - v->check), 1) << columns << " " << text;
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(ctx->Symbol.SymbolData), ctx->Symbol.DataLength), text)
                << columns;
            ++seen[columns];
        }
    }
    // Guards the skip above: at least two texts must really have been read at each width, or a
    // column count could go untested.
    for (int columns = 1; columns <= 4; ++columns) EXPECT_GE(seen[columns], 2) << columns;
}

}  // namespace
}  // namespace vistrel
