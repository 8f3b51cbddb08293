#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "symbologies/linear/gs1/gs1_bits.h"
#include "symbologies/linear/gs1/gs1_element_string.h"

namespace vistrel {
namespace {

// A bit string built from fields: Bits().Add(value, width)...
struct Bits {
    std::vector<uint8_t> v;
    Bits& Add(uint32_t value, int n) {
        for (int i = n - 1; i >= 0; --i)
            v.push_back(static_cast<uint8_t>((static_cast<uint64_t>(value) >> i) & 1));
        return *this;
    }
    Bits& Text(const char* s) {
        for (; *s; ++s) v.push_back(static_cast<uint8_t>(*s == '1'));
        return *this;
    }
    int Size() const { return static_cast<int>(v.size()); }
};

// Printable form: GS shown as '|'.
std::string Show(const uint8_t* p, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += p[i] == 29 ? '|' : static_cast<char>(p[i]);
    return s;
}

std::string Compressed(int method, const Bits& b, int capacity = 64) {
    std::vector<uint8_t> out(capacity + 1, 0xEE);
    const int n = Gs1CompressedFields(method, b.v.data(), b.Size(), out.data(), capacity);
    if (n < 0) return "fail";
    EXPECT_EQ(out[n], 0) << "closing 0 byte";
    EXPECT_EQ(out[capacity], 0xEE) << "wrote past the capacity";
    return Show(out.data(), n);
}

std::string General(int mode, int implied, const Bits& b, int capacity = 64) {
    std::vector<uint8_t> out(capacity + 1, 0xEE);
    const int n = Gs1GeneralPurpose(mode, implied, b.v.data(), b.Size(), out.data(), capacity);
    if (n < 0) return "fail";
    EXPECT_EQ(out[n], 0);
    EXPECT_EQ(out[capacity], 0xEE) << "wrote past the capacity";
    return Show(out.data(), n);
}

// The GTIN digits after the indicator: 4 groups of 10 bits, "012345678901" here.
Bits& Gtin(Bits& b) { return b.Add(12, 10).Add(345, 10).Add(678, 10).Add(901, 10); }

TEST(Gs1Bits, RoundTripAndNonZeroBytesCountAsOne) {
    uint8_t buf[32];
    EXPECT_EQ(IntToBits(0x2D5, buf, 10), 10);
    EXPECT_EQ(BitsToInt(buf, 10), 0x2D5u);
    const uint8_t loose[3] = {7, 0, 255};
    EXPECT_EQ(BitsToInt(loose, 3), 5u);
    EXPECT_EQ(IntToBits(0xFFFFFFFFu, buf, 32), 32);
    EXPECT_EQ(BitsToInt(buf, 32), 0xFFFFFFFFu);
}

TEST(Gs1Method, EveryHeaderOfTheTable) {
    const struct { const char* bits; int length, code; } cases[] = {
        {"1", 1, 13},       {"00", 2, 0},       {"0100", 4, 1},     {"0101", 4, 2},
        {"01100", 5, 3},    {"01101", 5, 4},    {"0111000", 7, 5},  {"0111001", 7, 6},
        {"0111010", 7, 7},  {"0111011", 7, 8},  {"0111100", 7, 9},  {"0111101", 7, 10},
        {"0111110", 7, 11}, {"0111111", 7, 12}};
    for (const auto& c : cases) {
        Bits b;
        b.Text(c.bits).Text("1010");  // bits after the header must not matter
        int code = -1;
        EXPECT_EQ(Gs1EncodationMethod(b.v.data(), b.Size(), code), c.length) << c.bits;
        EXPECT_EQ(code, c.code) << c.bits;
        Bits cut;
        cut.Text(c.bits);
        cut.v.pop_back();
        if (cut.Size() > 0) {
            EXPECT_EQ(Gs1EncodationMethod(cut.v.data(), cut.Size(), code), -1) << c.bits;
        }
    }
}

TEST(Gs1Compressed, MethodsGiveTheirElementStrings) {
    struct Case { int method; Bits bits; const char* want; };
    std::vector<Case> cases;
    auto add = [&](int method, Bits b, const char* want) { cases.push_back({method, b, want}); };
    Bits b;
    add(13, Gtin(Bits().Add(1, 4)), "0110123456789019");
    add(1, Gtin(b = Bits()).Add(1500, 15), "01901234567890153103001500");
    add(2, Gtin(b = Bits()).Add(9999, 15), "01901234567890153202009999");
    add(2, Gtin(b = Bits()).Add(12345, 15), "01901234567890153203002345");
    add(3, Gtin(b = Bits()).Add(2, 2), "01901234567890153922");
    add(4, Gtin(b = Bits()).Add(3, 2).Add(978, 10), "01901234567890153933978");
    // Weight 312345: AI 3103, data 012345; date 24 Dec 2031 = 31 x 384 + 11 x 32 + 24.
    add(5, Gtin(b = Bits()).Add(312345, 20).Add(31 * 384 + 11 * 32 + 24, 16),
        "0190123456789015310301234511311224");
    add(12, Gtin(b = Bits()).Add(12345, 20).Add(31 * 384 + 11 * 32 + 24, 16),
        "0190123456789015320001234517311224");
    add(8, Gtin(b = Bits()).Add(12345, 20).Add(0, 16), "0190123456789015320001234513000100");
    add(9, Gtin(b = Bits()).Add(12345, 20).Add(38400, 16), "01901234567890153100012345");
    add(10, Gtin(b = Bits()).Add(12345, 20).Add(38399, 16), "0190123456789015320001234515991231");
    // Fields that are no digits of their width fail rather than shift the data.
    add(1, Bits().Add(1000, 10).Add(0, 30).Add(0, 15), "fail");
    add(4, Gtin(b = Bits()).Add(3, 2).Add(1000, 10), "fail");
    add(7, Gtin(b = Bits()).Add(1000000, 20).Add(0, 16), "fail");
    // Too few bits, and codes without compressed fields.
    add(1, Gtin(b = Bits()).Add(0, 14), "fail");
    add(0, Gtin(b = Bits()).Add(0, 40), "fail");
    add(14, Gtin(b = Bits()).Add(0, 40), "fail");
    for (const auto& c : cases) EXPECT_EQ(Compressed(c.method, c.bits), c.want) << c.method;
}

TEST(Gs1Compressed, NoRoomFailsWithoutWritingPast) {
    Bits b;
    Gtin(b).Add(0, 15);
    EXPECT_EQ(Compressed(1, b, 27), "01901234567890153103000000");
    EXPECT_EQ(Compressed(1, b, 26), "fail");
    EXPECT_EQ(Compressed(1, b, 10), "fail");
}

// Numeric pairs: 7 bits, 8 + 11 a + b (10 is FNC1).
Bits& Pair(Bits& b, int a, int d) { return b.Add(8 + 11 * a + d, 7); }

TEST(Gs1General, NumericAlphanumericAndIsoModes) {
    struct Case { int mode, implied; Bits bits; const char* want; };
    std::vector<Case> cases;
    Bits b;
    // Even and odd digit counts; the odd last digit is the 4-bit form with 4 to 6 bits left.
    cases.push_back({0, 0, Pair(Pair(b = Bits(), 1, 0), 1, 2), "1012"});
    cases.push_back({0, 0, Pair(b = Bits(), 4, 2).Add(8, 4), "427"});
    cases.push_back({0, 0, Pair(b = Bits(), 4, 2).Add(8, 4).Add(0, 2), "427"});
    cases.push_back({0, 0, Pair(b = Bits(), 4, 2).Add(0, 3), "42"});
    cases.push_back({0, 0, Pair(b = Bits(), 4, 2).Add(11, 4), "fail"});
    // FNC1 in either place of a pair; the implied AI follows the first one only.
    cases.push_back({0, 1, Pair(Pair(Pair(b = Bits(), 1, 2), 10, 3), 10, 4), "12|213|4"});
    cases.push_back({0, 2, Pair(Pair(b = Bits(), 5, 10), 6, 7), "5|800467"});
    // A trailing FNC1 is dropped; empty data have length 0.
    cases.push_back({0, 0, Pair(b = Bits(), 5, 10), "5"});
    cases.push_back({0, 0, Bits().Add(1, 3), ""});
    // Latch to alphanumeric: a digit, a letter, '*', '/', then FNC1 back to numeric.
    cases.push_back({0, 0,
                     Pair(Pair(b = Bits(), 9, 9).Add(0, 4).Add(8, 5).Add(39, 6).Add(58, 6)
                              .Add(62, 6).Add(15, 5), 1, 2),
                     "993H*/|12"});
    cases.push_back({1, 0, Bits().Add(32, 6).Add(63, 6), "fail"});
    cases.push_back({1, 0, Bits().Add(57, 6).Add(1, 5), "Z"});
    // ISO/IEC 646 through its latch: 7-bit letters, 8-bit marks, back to alphanumeric and
    // numeric.
    cases.push_back({0, 0,
                     Pair(Bits().Add(0, 4).Add(4, 5).Add(65, 7).Add(92, 7).Add(232, 8).Add(252, 8)
                              .Add(251, 8).Add(245, 8).Add(233, 8).Add(244, 8).Add(4, 5).Add(32, 6)
                              .Add(0, 3), 3, 4),
                     "Bc! _:\"/A34"});
    cases.push_back({2, 0, Bits().Add(65, 7).Add(253, 8), "fail"});
    cases.push_back({2, 0, Bits().Add(65, 7).Add(127, 7).Add(65, 7), "B"});
    cases.push_back({2, 0, Bits().Add(14, 5).Add(15, 5).Add(8 + 12, 7), "9|11"});
    for (const auto& c : cases) EXPECT_EQ(General(c.mode, c.implied, c.bits), c.want);
}

// Some encoders stay in alphanumeric mode after an FNC1 there and latch to numeric with 000;
// others continue in numeric mode at once. The reading whose FNC1s are followed by AI digits
// is taken either way.
TEST(Gs1General, Fnc1InAlphanumericModeReadEitherWay) {
    Bits b;
    // "12", latch, 'A', FNC1, then 000 and the pair 42: read as staying alphanumeric.
    Pair(b, 1, 2).Add(0, 4).Add(32, 6).Add(15, 5).Add(0, 3);
    EXPECT_EQ(General(0, 0, Pair(b, 4, 2)), "12A|42");
    // The same with the pair 42 straight after the FNC1: numeric at once.
    Bits c;
    Pair(c, 1, 2).Add(0, 4).Add(32, 6).Add(15, 5);
    EXPECT_EQ(General(0, 0, Pair(c, 4, 2)), "12A|42");
    // 0000 after the FNC1 would latch to alphanumeric before the AI: it is the numeric latch
    // of an encoder that stayed alphanumeric (the AI 15 here, not "79" in letters).
    Bits d;
    Pair(d, 1, 2).Add(0, 4).Add(32, 6).Add(15, 5).Add(0, 3);
    Pair(Pair(d, 1, 5), 9, 9);
    EXPECT_EQ(General(0, 0, d), "12A|1599");
}

TEST(Gs1General, NoRoomFailsWithoutWritingPast) {
    Bits b;
    Pair(Pair(b, 1, 2), 3, 4);
    EXPECT_EQ(General(0, 0, b, 5), "1234");
    EXPECT_EQ(General(0, 0, b, 4), "fail");
    EXPECT_EQ(General(0, 1, Pair(b = Bits(), 5, 10).Add(8 + 11 * 6 + 7, 7), 5), "fail");
}

TEST(Gs1EndsVariable, WalksTheElementStrings) {
    const struct { const char* data; int want; } cases[] = {
        {"0190123456789015", 0},
        {"019012345678901510ABC", 1},
        {"019012345678901510ABC\x1d" "11311224", 0},
        {"10ABC\x1d" "21XYZ", 1},
        {"2361234567890123", 0},  // AI 23 with third digit 6: 16 characters
        {"23612345678901231X", 1},  // ... then "1X" is a variable field
        {"4100000000000000", 0},
        {"90ABC", 1},
        {"", 0},
        {"01901234", 0},  // a fixed field cut short is still fixed
    };
    for (const auto& c : cases) {
        const std::string d = c.data;
        EXPECT_EQ(Gs1EndsVariable(reinterpret_cast<const uint8_t*>(d.data()),
                                  static_cast<int>(d.size())), c.want) << Show(
            reinterpret_cast<const uint8_t*>(d.data()), static_cast<int>(d.size()));
    }
}

TEST(Gs1ImpliedAi, CodesAndRoom) {
    uint8_t out[4] = {};
    EXPECT_EQ(Gs1ImpliedAi(1, out, 4), 2);
    EXPECT_EQ(Show(out, 2), "21");
    EXPECT_EQ(Gs1ImpliedAi(2, out, 4), 4);
    EXPECT_EQ(Show(out, 4), "8004");
    EXPECT_EQ(Gs1ImpliedAi(0, out, 4), 0);
    EXPECT_EQ(Gs1ImpliedAi(3, out, 4), 0);
    EXPECT_EQ(Gs1ImpliedAi(2, out, 3), 0);
}

}  // namespace
}  // namespace vistrel
