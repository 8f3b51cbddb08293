/*
 * Feeds hand-made codeword lists straight to Pdf417DecodeData and checks the text, the macro
 * fields or the refusal. Most lists go through the fixture's Decode, which puts a length
 * descriptor in front and reads the result back from the context's Symbol. Tests that need a wrong
 * descriptor, or none, call the decoder directly: its second argument is 0 when the first codeword
 * is a length and 1 when data starts at once. Macro results stay in the context between calls, so
 * they are cleared before each case.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/context.h"
#include "symbologies/stacked/decode/pdf417_data.h"

namespace vistrel {
namespace {

using Words = std::vector<int>;

// Five base-900 codewords of a 48-bit value (byte compaction).
Words Base900(uint64_t v) {
    // Filled from the last codeword back, so the most significant comes first: 901 gives 0, 0, 0,
    // 1, 1. Five codewords reach 900^5 - 1, which is more than 2^48, so a value too large for six
    // bytes can be built as well.
    Words w(5);
    for (int i = 4; i >= 0; --i) {
        w[i] = static_cast<int>(v % 900);
        v /= 900;
    }
    return w;
}

// Lets a case put a mode latch, a computed group and single codewords together in one list.
Words Join(std::initializer_list<Words> parts) {
    Words all;
    for (const Words& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

class Pdf417DataTest : public ::testing::Test {
protected:
    // Every test gets a new context, but the cases inside one test share it.
    void SetUp() override { ctx_ = std::make_unique<EngineContext>(); }
    // Decodes the data codewords behind a length descriptor; "FAIL" when refused.
    std::string Decode(const Words& data) {
        // The descriptor counts itself: three data codewords give a first value of 4, and an empty
        // list gives 1.
        std::vector<int16_t> cw{static_cast<int16_t>(data.size() + 1)};
        cw.insert(cw.end(), data.begin(), data.end());
        // Refusal needs its own word because an accepted symbol may decode to an empty string, as
        // the "empty" case does.
        if (!Pdf417DecodeData(*ctx_, 0, cw.data(), static_cast<int>(cw.size()))) return "FAIL";
        return std::string(reinterpret_cast<const char*>(ctx_->Symbol.SymbolData), ctx_->Symbol.DataLength);
    }
    std::unique_ptr<EngineContext> ctx_;
};

// A text codeword holds two values, high * 30 + low. In the first case 27 is 0 and 27, A and the
// lower-case latch; 58 is 1 and 28, b and the mixed latch; 59 is 1 and 29, the digit 1 and a shift
// that only pads. Some expected strings are split in two because a hex escape would otherwise
// swallow a following hex digit, as in \xc8 before C.
TEST_F(Pdf417DataTest, CompactionModesAndTheirSwitches) {
    // The ASCII bytes of ABCDEF, read as one 48-bit number.
    const uint64_t abcdef = 0x414243444546ull;
    struct Case {
        const char* name;
        Words data;
        std::string expected;
    } cases[] = {
        {"alpha lower mixed latches", {27, 58, 59}, "Ab1"},
        {"punctuation shift", {29, 301}, "A!B"},
        {"alpha shift from lower", {810, 811, 89}, "aBc"},
        {"mixed to punctuation and back to alpha", {865, 29, 89}, ";C"},
        {"byte shift inside text", {1, 913, 200, 89}, "AB\xc8" "C"},
        {"byte shift first", {913, 65}, "A"},
        {"901: six-byte group then single bytes", Join({{901}, Base900(abcdef), {71, 72}}), "ABCDEFGH"},
        {"901: a last group of five is five bytes", {901, 65, 66, 67, 68, 69}, "ABCDE"},
        {"924: a group of five is six bytes", Join({{924}, Base900(abcdef)}), "ABCDEF"},
        {"924: a short group is single bytes", Join({{924}, Base900(abcdef), {71}}), "ABCDEFG"},
        {"byte block then text", Join({{901, 65, 900}, {29}}), "AA"},
        {"numeric", {902, 1, 624, 434, 632, 282, 200}, "000213298174000"},
        {"numeric then text", {902, 112, 900, 29}, "12A"},
        {"903 separator then alpha", {29, 903, 59}, "A\x1d" "B"},
        {"904 separator then mixed", {29, 904, 59}, "A\x1d" "1"},
        {"905 separator then numeric", {29, 905, 112}, "A\x1d" "12"},
        {"916 header, numeric and trailer", {916, 112}, "[)>\x1e" "05\x1d" "12\x1e\x04"},
        {"917 header, mixed text and trailer", {917, 59}, "[)>\x1e" "06\x1d" "1\x1e\x04"},
        {"trailing shift is padding", {29}, "A"},
        {"empty", {}, ""},
        {"903 first", {903, 59}, "FAIL"},
        {"916 later", {29, 916, 112}, "FAIL"},
        {"913 after numeric", {902, 112, 913, 65}, "FAIL"},
        {"913 after bytes", {901, 65, 913, 65}, "FAIL"},
        {"reader initialisation first", {921, 900, 888, 269}, "FAIL"},  // no reader programming
        {"reader initialisation later", {29, 921, 29}, "FAIL"},
        {"ECI", {29, 925, 1}, "FAIL"},
        {"reserved codeword", {29, 906}, "FAIL"},
        {"bad shifted value", {29 * 30 + 29, 27 * 30}, "FAIL"},  // PS then the punctuation latch
        {"six-byte group of 2^48 or more", Join({{901}, Base900(uint64_t{1} << 48), {65}}), "FAIL"},
    };
    for (const Case& c : cases) EXPECT_EQ(Decode(c.data), c.expected) << c.name;
}

TEST_F(Pdf417DataTest, LengthDescriptorMustFitTheDataCodewords) {
    // The length 1 covers only the descriptor itself, so both 900s lie outside the data and the
    // output is empty.
    const int16_t one[] = {1, 900, 900};
    EXPECT_EQ(Pdf417DecodeData(*ctx_, 0, one, 3), 1);
    EXPECT_EQ(ctx_->Symbol.DataLength, 0);
    const int16_t zero[] = {0, 29};
    EXPECT_EQ(Pdf417DecodeData(*ctx_, 0, zero, 2), 0);
    const int16_t beyond[] = {3, 29};  // claims more codewords than the symbol has for data
    EXPECT_EQ(Pdf417DecodeData(*ctx_, 0, beyond, 2), 0);
    // With the argument 1 the leading 1 is text, 0 * 30 + 1, which is A and B. Read as a
    // descriptor it would leave no data at all.
    const int16_t given[] = {1, 29};  // count given by the caller: no descriptor
    EXPECT_EQ(Pdf417DecodeData(*ctx_, 1, given, 2), 1);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(ctx_->Symbol.SymbolData), 2), "AB");
}

// The two codewords after 928 hold the segment index in numeric compaction: 111 * 900 + 102 =
// 100002, and without the leading 1 that is 00002, segment 2. A closing 922 marks the last
// segment. Text before the block, and after a 900 that ends it, is still output.
TEST_F(Pdf417DataTest, MacroBlockGivesSegmentFieldsAndNoOutput) {
    struct Case {
        Words data;
        int index, last;
    } cases[] = {
        {{29, 928, 111, 100, 17, 42}, 0, 0},                            // "A", segment 0, file 17 42
        {{29, 928, 111, 102, 17, 923, 1, 1, 3, 922}, 2, 1},             // count field, last segment
        {{29, 928, 111, 101, 17, 923, 0, 100, 101, 923, 4, 12, 922}, 1, 1},  // file name, size
        {{29, 928, 111, 101, 17, 900, 29}, 1, 0},                       // data after the block
    };
    // Runs parallel to cases and is indexed by i, so a new case needs its entry here at the same
    // position.
    const char* expected[] = {"A", "A", "A", "AA"};
    int i = 0;
    for (const Case& c : cases) {
        // Without this reset, present or lastSegment could still be set from the case before and
        // hide a block that was not recognised.
        ctx_->Stacked.Macro = {};
        EXPECT_EQ(Decode(c.data), expected[i]) << i;
        EXPECT_EQ(ctx_->Stacked.Macro.present, 1) << i;
        EXPECT_EQ(ctx_->Stacked.Macro.segmentIndex, c.index) << i;
        EXPECT_EQ(ctx_->Stacked.Macro.lastSegment, c.last) << i;
        ++i;
    }
}

TEST_F(Pdf417DataTest, OutputBeyondTheBufferFailsTheSymbol) {
    // The call below passes 1, so slot 0 is read as data and can hold the numeric latch instead of
    // a length.
    std::vector<int16_t> cw(3001, 899);
    cw[0] = 902;  // 200 groups of 15 codewords, about 44 digits each
    EXPECT_EQ(Pdf417DecodeData(*ctx_, 1, cw.data(), static_cast<int>(cw.size())), 0);
}

}  // namespace
}  // namespace vistrel
