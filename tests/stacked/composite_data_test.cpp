/*
 * Tests separately the steps that turn a composite component's codewords into text: base 928 to
 * packed bits, bounded bit writes, and decoding by encodation method. Decoder cases are written as
 * bit strings, which helpers build and unpack to one byte a bit. The base conversion is compared
 * with a slow bit-by-bit calculation. On failure the conversion returns -1, a bit write false and
 * the decoders a length of 0.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/context.h"
#include "symbologies/stacked/composite/composite_data.h"

namespace vistrel {
namespace {

// A bit string from groups of '0'/'1' characters (spaces ignored).
std::vector<uint8_t> Bits(const std::string& text) {
    std::vector<uint8_t> b;
    for (char c : text)
        if (c == '0' || c == '1') b.push_back(c == '1');
    return b;
}

// n bits of v as text.
std::string B(unsigned v, int n) {
    std::string s;
    for (int i = n - 1; i >= 0; --i) s += ((v >> i) & 1) ? '1' : '0';
    return s;
}

// A numeric pair of general-purpose data (10 stands for FNC1).
std::string Pair(int a, int b) { return B(11 * a + b + 8, 7); }

// The string is built from the returned length, so refused input has to give 0; a negative length
// would make the constructor throw.
std::string Decode(const std::string& bits) {
    std::vector<uint8_t> b = Bits(bits);
    uint8_t out[200];
    const int n = CompositeDecodeData(b.data(), static_cast<int>(b.size()), out, sizeof out);
    return std::string(reinterpret_cast<const char*>(out), n);
}

TEST(CompositeDataTest, EncodationMethods) {
    // Year * 384 + (month - 1) * 32 + day = 10129. The largest date, 99 * 384 + 11 * 32 + 31 =
    // 38399, is below 49152, so its 16 bits never start with 11, which can therefore mark a lot
    // without date.
    const int date = 26 * 384 + 4 * 32 + 17;  // 26-05-17
    // Pair(1, 2) is 11 + 2 + 8 = 21, or 0010101. A lone last digit takes 4 bits holding the digit
    // plus one, so B(3, 4) ends the further data with 2. FNC1 straight after the date means no
    // lot: neither it nor AI 10 is output.
    struct Case {
        const char* what;
        std::string bits;
        std::string expected;
    } cases[] = {
        {"general-purpose data", "0" + Pair(1, 2) + Pair(3, 4), "1234"},
        {"lot without date", "10 11" + Pair(1, 2), "1012"},
        {"lot without date, no data", "10 11", ""},
        {"date and lot", "10" + B(date, 16) + "0" + Pair(1, 2), "11260517" "1012"},
        {"best-before date, no lot", "10" + B(date, 16) + "1", "17260517"},
        {"date, empty lot, further data",
         "10" + B(date, 16) + "0" + Pair(10, 2) + Pair(1, 1) + B(3, 4), "11260517" "2112"},
        {"AI 90 short form, number 0", "11 0 0" + B(0, 5) + B(3, 4), "90I"},
        {"AI 90 long form", "11 0 0 11111" + B(123, 10) + B(2, 5), "90123C"},
        {"AI 90 numeric mode, implied 8004 after the first FNC1",
         "11 10 11" + B(1, 5) + B(1, 4) + Pair(10, 1), "901D\x1d" "80041"},
        {"AI 90 letter mode, implied 21 after FNC1",
         "11 11 10" + B(7, 5) + B(0, 4) + B(0, 5) + B(53, 6) + "11111" + Pair(1, 2),
         "907BA1\x1d" "2112"},
        {"AI 90 letter mode, digits at both ends of the range",
         "11 11 0" + B(7, 5) + B(0, 4) + B(52, 6) + B(61, 6) + B(25, 5), "907B09Z"},
        {"AI 90 long form, letter past Z", "11 0 0 11111" + B(5, 10) + B(26, 5), ""},
        {"bits run out in the header", "11 0", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(Decode(c.bits), c.expected) << c.what;
}

// The bits of base-928 codewords in groups of seven, computed bit by bit.
std::vector<uint8_t> Reference(const std::vector<int16_t>& cw) {
    std::vector<uint8_t> all;
    for (size_t g = 0; g < cw.size(); g += 7) {
        const size_t n = std::min<size_t>(7, cw.size() - g);
        // A group of n codewords fills 10n - 1 bits. A carry out of the top bit is dropped, so the
        // result holds only for values that fit, as the leading codewords 300 and 321 ensure in
        // the test below.
        std::vector<int> v(10 * n - 1, 0);  // least significant first
        for (size_t i = 0; i < n; ++i) {
            int carry = cw[g + i];
            for (int& bit : v) {
                // Multiplies the number by 928 and adds the codeword in one pass; the low bit
                // stays and the rest moves up, so the carry never passes 927.
                const int x = bit * 928 + carry;
                bit = x & 1;
                carry = x >> 1;
            }
        }
        for (auto it = v.rbegin(); it != v.rend(); ++it) all.push_back(static_cast<uint8_t>(*it));
    }
    return all;
}

TEST(CompositeDataTest, Base928ToBitsMatchesGroupValues) {
    const std::vector<int16_t> cw = {300, 1, 99, 0, 12, 500, 7, 321, 111, 2, 255};
    // Covers partial groups, one full group, and a full group with a rest: 8 codewords give 69 + 9
    // = 78 bits.
    for (int count : {1, 2, 7, 8, 11}) {
        uint16_t words[16] = {};
        const std::vector<int16_t> part(cw.begin(), cw.begin() + count);
        const int n = Base928ToBits(words, 256, part.data(), count);
        const std::vector<uint8_t> ref = Reference(part);
        ASSERT_EQ(n, static_cast<int>(ref.size())) << count;
        for (int i = 0; i < n; ++i)
            ASSERT_EQ((words[i / 16] >> (15 - i % 16)) & 1, ref[i]) << count << " bit " << i;
    }
    const int16_t lengths[] = {1, 2, 7, 8};
    const int16_t expected[] = {9, 19, 69, 78};
    for (int i = 0; i < 4; ++i) {
        uint16_t words[16] = {};
        EXPECT_EQ(Base928ToBits(words, 256, cw.data(), lengths[i]), expected[i]);
    }
}

TEST(CompositeDataTest, BitWritesStayInsideTheirBuffer) {
    uint16_t words[2] = {};
    EXPECT_TRUE(PutBits(words, 32, 16, 16, 0xABCD));
    EXPECT_EQ(words[1], 0xABCD);
    EXPECT_FALSE(PutBits(words, 32, 17, 16, 0xFFFF));  // one bit past the end
    EXPECT_FALSE(PutBits(words, 32, 0, 17, 1));
    // The refused 17-bit write started at bit 0, so a partial write could show here.
    EXPECT_EQ(words[0], 0);
    // Codewords whose bits pass the capacity, a codeword above 927, a group value too large
    // for its bits.
    const int16_t many[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_EQ(Base928ToBits(words, 32, many, 8), -1);
    const int16_t bad[1] = {928};
    EXPECT_EQ(Base928ToBits(words, 32, bad, 1), -1);
    const int16_t big[1] = {512};  // needs 10 bits of 9
    EXPECT_EQ(Base928ToBits(words, 32, big, 1), -1);
}

TEST(CompositeDataTest, ByteDataBeyondTheBitCapacityFails) {
    auto ctx = std::make_unique<EngineContext>();
    // Rounding down and adding one byte gives more bits than the capacity, whatever its value.
    std::vector<uint8_t> bytes(kCompositeBitCapacity / 8 + 1, 0x55);
    uint8_t out[64];
    EXPECT_EQ(CompositeDecodeBytes(ctx->Stacked.CompositeBits, bytes.data(),
                                   static_cast<int>(bytes.size()), out, sizeof out), 0);
    const uint8_t data[2] = {0x15, 0x5A};  // "0", the pairs 12 and 34, one spare bit
    EXPECT_EQ(CompositeDecodeBytes(ctx->Stacked.CompositeBits, data, 2, out, sizeof out), 4);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(out), 4), "1234");
}

}  // namespace
}  // namespace vistrel
