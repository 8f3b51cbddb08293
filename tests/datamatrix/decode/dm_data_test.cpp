// ECC200 data decoding from codewords: every encodation's rules and the reads that must fail
// instead of running past the data codewords.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/context.h"
#include "symbologies/datamatrix/decode/dm_data.h"
#include "tests/support/rs_encoder.h"

namespace vistrel {
namespace {

constexpr int kData = 62, kCheck = 36;  // 32 x 32: one block

// A context holding a 32 x 32 symbol's corrected-to-be codewords: data padded with 129, its check
// codewords, and the area's output buffers.
struct Symbol {
    std::unique_ptr<EngineContext> ctx = std::make_unique<EngineContext>();
    SymbolInfo record{};
    uint8_t out[kDataBufferSize] = {};

    // Short data are filled up to 62 codewords before the check codewords are computed, so the
    // block starts free of errors. A test that wants errors changes DmRawCodewords after
    // construction. Each spare position gets a plain 129, without the position-dependent
    // randomising the standard applies to pads after the first.
    explicit Symbol(std::vector<int> data) {
        data.resize(kData, 129);
        const std::vector<int> check = fixtures::RsCheckWords(data, kCheck, true);
        DataMatrixWorkArea& dm = ctx->DataMatrix;
        dm.rows = dm.columns = 32;
        dm.DmSampleRetry = 1;  // no re-sampling
        for (int i = 0; i < kData; ++i) dm.DmRawCodewords[i] = static_cast<uint8_t>(data[i]);
        // The check codewords follow the data directly, at indexes 62 to 97.
        for (int i = 0; i < kCheck; ++i) dm.DmRawCodewords[kData + i] = static_cast<uint8_t>(check[i]);
        // The context points into this object, so a Symbol must stay where it was built while its
        // context is in use.
        ctx->Source.WorkRecord = &record;
        ctx->Source.DataOut = out;
    }
    // The decoded bytes, or "FAIL".
    std::string Decode() {
        if (DmDecodeData(*ctx) != 1) return "FAIL";
        // The length comes from the decoder, so zero bytes inside the data are kept.
        return std::string(reinterpret_cast<const char*>(out), ctx->Symbol.DataLength);
    }
};

// C40 / Text / X12 pair of three values.
std::vector<int> Pair(int a, int b, int c) {
    // Packs three values of 0 to 39 into 16 bits, high byte first. Pair(14, 15, 16), which is
    // "ABC" in C40, gives 22400 + 600 + 16 + 1 = 23017, hence {89, 233}.
    const int v = 1600 * a + 40 * b + c + 1;
    return {v / 256, v % 256};
}

std::vector<int> Join(std::initializer_list<std::vector<int>> parts) {
    std::vector<int> all;
    for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

// The lead codewords, a group repeated, and one last codeword: exactly the 62 data codewords.
std::vector<int> Repeated(std::vector<int> lead, const std::vector<int>& group, int times, int last) {
    for (int i = 0; i < times; ++i) lead.insert(lead.end(), group.begin(), group.end());
    lead.push_back(last);
    // One latch, 30 pairs and one last codeword make 62, as do one latch, 20 EDIFACT triples and
    // one last codeword. The mode is thus still open when a single codeword is left, which must be
    // read as ASCII.
    EXPECT_EQ(lead.size(), static_cast<size_t>(kData));
    return lead;
}

std::string Times(const std::string& s, int n) {
    std::string all;
    for (int i = 0; i < n; ++i) all += s;
    return all;
}

// The position-dependent masking of Base 256 codewords. pos counts from 1, so after a latch in the
// first codeword the length has position 2: Randomised(3, 2) = 3 + 298 % 255 + 1 = 47.
int Randomised(int v, int pos) { return (v + (149 * pos) % 255 + 1) % 256; }

TEST(DmDecodeData, AsciiAndTheModes) {
    // ASCII codewords are the character plus 1, and digit pairs are 130 plus the number, so 142 is
    // "12". Upper shift adds 128: 66 - 1 + 128 = 0xC1. In the text case the shift is the last
    // value of one pair and its character the first of the next, so a shift must survive the pair
    // boundary. EDIFACT packs four 6-bit values into three codewords: 4, 32, 195 hold 1, 2, 3, 3,
    // which is "ABCC", and the value 31 unlatches.
    struct Case {
        const char* name;
        std::vector<int> codewords;
        std::string expected;
    } cases[] = {
        {"ascii and digit pairs", {'A' + 1, 142, 164, 186, 'z' + 1}, "A123456z"},
        {"upper shift", {235, 66}, "\xC1"},
        {"fnc1 first, then as GS", {232, 'A' + 1, 232, 'B' + 1}, "A\x1d" "B"},
        {"c40 with shifts", Join({{230}, Pair(14, 15, 3), Pair(1, 0, 4), {254}, {'x' + 1}}), "AB !0x"},
        {"c40 ends on one codeword in ascii", Repeated({230}, Pair(14, 15, 16), 30, 'q' + 1), Times("ABC", 30) + "q"},
        {"text swaps case", Join({{239}, Pair(14, 15, 2), Pair(1, 3, 3), {254}}), "abA  "},
        {"c40 upper shift", Join({{230}, Pair(1, 30, 14), {254}}), "\xC1"},
        {"x12", Join({{238}, Pair(0, 1, 2), Pair(3, 4, 39), {254}}), "\r*> 0Z"},
        {"edifact unlatch", {240, (1 << 2) | 0, (2 << 4) | (31 >> 2), (31 & 3) << 6, 'k' + 1}, "ABk"},
        {"edifact tail in ascii", Repeated({240}, {4, 32, 195}, 20, 'a' + 1), Times("ABCC", 20) + "a"},
        {"base 256", {231, Randomised(3, 2), Randomised(0xE4, 3), Randomised(0x00, 4), Randomised(0xFF, 5)},
         std::string("\xE4\x00\xFF", 3)},
        {"macro 05", {236, 'A' + 1}, "[)>\x1e" "05\x1d" "A\x1e\x04"},
        {"structured append then fnc1", {233, 0x21, 1, 1, 232, 'A' + 1}, "A"},
        {"padding only", {129}, ""},
    };
    for (auto& c : cases) {
        Symbol s(c.codewords);
        EXPECT_EQ(s.Decode(), c.expected) << c.name;
    }
}

TEST(DmDecodeData, StructuredAppendFields) {
    Symbol s({233, 0x21, 7, 9, 'A' + 1});
    EXPECT_EQ(s.Decode(), "A");
    // In 0x21 the low nibble gives the total, 17 - 1 = 16, and the high nibble the position, 2 + 1
    // = 3.
    EXPECT_EQ(s.record[7], 16);
    EXPECT_EQ(s.record[8], 3);
    EXPECT_EQ(s.record[13], 0);
    Symbol t({233, 0x10, 7, 9});  // a low nibble of 0 reads as 17
    EXPECT_EQ(t.Decode(), "");
    EXPECT_EQ(t.record[7], 17);
    EXPECT_EQ(t.record[8], 2);
}

TEST(DmDecodeData, ReadsPastTheDataCodewordsFail) {
    std::vector<int> longField(kData, 0);
    longField[0] = 231;
    // 249 is the largest length that a single length codeword can express.
    longField[1] = Randomised(249, 2);  // a 249-byte field in 62 codewords
    // Filling all 62 positions with 'A' leaves no padding, so the decoder really arrives at the
    // codeword placed at the end.
    std::vector<int> tailAppend(kData, 'A' + 1);
    tailAppend[kData - 2] = 233;  // its id bytes lie past the end
    std::vector<int> openBase256(kData, 'A' + 1);
    openBase256[kData - 1] = 231;  // a length codeword with nothing after it
    // Unlike the Base 256 latch, this one needs nothing after it: the data simply end, and the 61
    // letters before it are returned.
    std::vector<int> lastEdifact(kData, 'A' + 1);
    lastEdifact[kData - 1] = 240;  // a latch on the last codeword
    // The pair 253, 200 is 64968; less 1 it is 40 x 1600 + 967, so its first value is 40, one past
    // the highest value of the set.
    struct Case {
        const char* name;
        std::vector<int> codewords;
        std::string expected;
    } cases[] = {
        {"base 256 length past the end", longField, "FAIL"},
        {"structured append cut off", tailAppend, "FAIL"},
        {"base 256 latch on the last codeword", openBase256, "FAIL"},
        {"edifact latch on the last codeword", lastEdifact, std::string(kData - 1, 'A')},
        {"c40 value of 40", Join({{230}, {253, 200}}), "FAIL"},
        {"x12 value of 40", Join({{238}, {253, 200}}), "FAIL"},
        {"c40 unassigned shift 2 value", Join({{230}, Pair(1, 28, 3)}), "FAIL"},
        {"macro after the first position", {'A' + 1, 236}, "FAIL"},
        {"reader programming", {234, 'A' + 1}, "FAIL"},
        {"reader programming after data", {'A' + 1, 234}, "FAIL"},
        {"reserved codeword", {'A' + 1, 241}, "FAIL"},
        {"unassigned codeword 255", {'A' + 1, 255}, "FAIL"},
        {"zero codeword", {0}, "FAIL"},
    };
    for (auto& c : cases) {
        Symbol s(c.codewords);
        EXPECT_EQ(s.Decode(), c.expected) << c.name;
    }
}

TEST(DmDecodeData, CorrectsTheBlockAndCountsTheCodewords) {
    Symbol s({'H' + 1, 'i' + 1});
    // Both errors lie among the data codewords, one in the text and one in the padding, and
    // record[10] counts the two.
    s.ctx->DataMatrix.DmRawCodewords[0] ^= 0x55;
    s.ctx->DataMatrix.DmRawCodewords[40] ^= 0x0F;
    EXPECT_EQ(s.Decode(), "Hi");
    EXPECT_EQ(s.record[10], 2);
    Symbol broken({'H' + 1});
    // 36 check codewords can correct at most 18 errors, so 20 changed codewords are beyond repair.
    for (int i = 0; i < 20; ++i) broken.ctx->DataMatrix.DmRawCodewords[i] ^= 0xA5;
    EXPECT_EQ(broken.Decode(), "FAIL");
}

}  // namespace
}  // namespace vistrel
