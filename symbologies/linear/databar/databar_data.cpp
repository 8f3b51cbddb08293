/*
 * Turns the numbers read from a symbol's characters into element strings. The Omnidirectional and
 * Limited paths join left and right into one number and share a routine that spells it as digits
 * and adds the check digit. The Expanded path instead lays its characters out as one bit string
 * and reads it front to back, each field starting where the last ended.
 */
#include "symbologies/linear/databar/databar_data.h"

#include "symbologies/linear/gs1/gs1_bits.h"
#include "symbologies/linear/gs1/gs1_element_string.h"

namespace vistrel {

namespace {

// "01", the 13 digits of value after its leading (14th) digit, and the GTIN check digit.
int GtinData(int64_t value, uint8_t* out, int capacity, int& linkage) {
    // The bound leaves the leading digit only 0 or 1; 17 bytes hold the 16 characters and the
    // closing 0.
    if (value < 0 || value >= 20000000000000LL || capacity < 17) return -1;
    char digits[14];
    int64_t v = value;
    for (int i = 13; i >= 0; --i) {
        digits[i] = static_cast<char>('0' + v % 10);
        v /= 10;
    }
    linkage = digits[0] - '0';
    out[0] = '0';
    out[1] = '1';
    int sum = 0;
    for (int i = 1; i < 14; ++i) {
        out[i + 1] = static_cast<uint8_t>(digits[i]);
        sum += (digits[i] - '0') * ((i % 2 == 1) ? 3 : 1);
    }
    // The outer remainder turns 10 into 0: a sum of 40 gives 0, one of 43 gives 7.
    out[15] = static_cast<uint8_t>('0' + (10 - sum % 10) % 10);
    out[16] = 0;
    return 16;
}

}  // namespace

int DataBarOmniData(int64_t left, int64_t right, uint8_t* out, int capacity, int& linkage) {
    return GtinData(left * 4537077 + right, out, capacity, linkage);
}

int DataBarLimitedData(int64_t left, int64_t right, uint8_t* out, int capacity) {
    int leading = 0;
    // A leading digit of 1 is refused, but out has already been written by then.
    return GtinData(left * 2013571 + right, out, capacity, leading) > 0 && leading == 0 ? 16 : -1;
}

int Gs1DecodeExpanded(const int* values, int dataChars, uint8_t* out, int capacity, int& linkage,
                      int& variableBits) {
    constexpr int kMaxChars = 21;
    variableBits = -1;
    if (dataChars < 1 || dataChars > kMaxChars) return -1;
    uint8_t bits[kMaxChars * 12];
    const int count = dataChars * 12;
    for (int i = 0; i < dataChars; ++i) {
        if (values[i] < 0 || values[i] > 4095) return -1;
        IntToBits(static_cast<uint32_t>(values[i]), bits + 12 * i, 12);
    }
    linkage = bits[0];
    int method = 0;
    const int header = Gs1EncodationMethod(bits + 1, count - 1, method);
    if (header < 0) return -1;
    int pos = 1 + header;
    if (method == 0 || method == 3 || method == 4 || method == 13) {
        if (pos + 2 > count) return -1;
        variableBits = static_cast<int>(BitsToInt(bits + pos, 2));
        pos += 2;
    }
    int length = 0;
    if (method != 0) {
        length = Gs1CompressedFields(method, bits + pos, count - pos, out, capacity);
        if (length < 0) return -1;
        // length counts characters written, not bits read, so the position moves by the method's
        // own bit count.
        pos += Gs1CompressedBits(method);
        if (method != 3 && method != 4 && method != 13) return length;  // no general-purpose part
    }
    // Appends after the compressed fields; for method 0 length is still 0, so it starts at out.
    const int gp = Gs1GeneralPurpose(kGs1Numeric, kImpliedAiNone, bits + pos, count - pos,
                                     out + length, capacity - length);
    if (gp < 0) return -1;
    return length + gp;
}

}  // namespace vistrel
