/*
 * Turns the data part of a GS1 composite component into an element string. Codewords go through
 * base-928 conversion into packed words and bytes are taken as they are; both are then spread to
 * one byte per bit and meet in CompositeDecodeData. The leading bits select plain general-purpose
 * data, a date and lot, or AI 90 data. The decoders share one Gs1Writer, whose Length marks where
 * the next characters go, so each prefix must be written before the general-purpose data is
 * appended.
 */
#include "symbologies/stacked/composite/composite_data.h"

#include <cstring>

#include "symbologies/linear/gs1/gs1_bits.h"
#include "symbologies/linear/gs1/gs1_element_string.h"
#include "symbologies/linear/gs1/gs1_writer.h"
#include "symbologies/stacked/composite/composite_tables.h"

namespace vistrel {

// Bits are cleared as well as set, so the words need no zeroing between symbols. Position 17, for
// example, is mask 0x4000 of word 1.
bool PutBits(uint16_t* words, int capacityBits, int pos, int n, uint32_t value) {
    if (n < 0 || n > 16 || pos < 0 || pos > capacityBits - n) return false;
    for (int i = n - 1; i >= 0; --i, ++pos) {
        const uint16_t mask = static_cast<uint16_t>(0x8000u >> (pos & 15));
        if ((value >> i) & 1u) words[pos >> 4] |= mask;
        else words[pos >> 4] &= static_cast<uint16_t>(~mask);
    }
    return true;
}

int Base928ToBits(uint16_t* words, int capacityBits, const int16_t* codewords, int count) {
    int bitPos = 0;
    for (int g = 0; g < count; g += 7) {
        const int n = count - g < 7 ? count - g : 7;
        // The group's value in five 16-bit parts, least significant first (928^7 < 2^70).
        uint32_t part[5] = {};
        for (int i = 0; i < n; ++i) {
            const int c = codewords[g + i];
            if (c < 0 || c > 927) return -1;
            uint32_t carry = static_cast<uint32_t>(c);
            for (uint32_t& p : part) {
                // This cannot overflow: 65535 * 928 plus a carry of at most 927 is far below 2^32,
                // and the next carry is again at most 927.
                const uint32_t v = p * 928u + carry;
                p = v & 0xFFFFu;
                carry = v >> 16;
            }
        }
        // 10 n - 1 bits, most significant first: the odd top bits, then whole parts. A value
        // that needs more bits is no valid component data.
        const int bits = 10 * n - 1;
        // Seven codewords give 69 bits: 5 from part[4], then four whole parts. Two give 19: 3 from
        // part[1], then part[0]; the pair 927, 927 makes 861183, which is above 2^19 and is
        // rejected.
        int top = bits % 16;
        int index = bits / 16;
        for (int i = index + 1; i < 5; ++i)
            if (part[i] != 0) return -1;
        if ((part[index] >> top) != 0) return -1;
        if (top > 0 && !PutBits(words, capacityBits, bitPos, top, part[index])) return -1;
        bitPos += top;
        while (--index >= 0) {
            if (!PutBits(words, capacityBits, bitPos, 16, part[index])) return -1;
            bitPos += 16;
        }
    }
    return bitPos;
}

namespace {

// General-purpose data after a prefix already in w; false when they were invalid or did not
// fit. length: the characters they added.
bool AppendGeneralPurpose(Gs1Writer& w, int mode, int implied, const uint8_t* bits, int count,
                          int& length) {
    length = 0;
    // No bits left after a prefix is a success with length 0; the caller decides whether the
    // prefix may stand alone.
    if (count <= 0) return true;
    const int n = Gs1GeneralPurpose(mode, implied, bits, count, w.Data + w.Length,
                                    w.Capacity - w.Length);
    if (n < 0) return false;
    length = n;
    w.Length += n;
    return true;
}

// Date and lot: bits 2..17 a date (unless both bits 2 and 3 are 1), then the lot number
// (AI 10) and further data as general-purpose data.
int DecodeDateAndLot(const uint8_t* bits, int count, Gs1Writer& w) {
    if (count < 4) return 0;
    // No two-digit year is lost to this marker: with both bits set the date value would be at
    // least 49152, which is year 128.
    if (bits[2] && bits[3]) {
        w.PutText("10");
        int n = 0;
        if (!AppendGeneralPurpose(w, kGs1Numeric, kImpliedAiNone, bits + 4, count - 4, n)) return 0;
        return n > 0 ? w.Close() : 0;
    }
    if (count < 19) return 0;
    // The value is year * 384 + (month - 1) * 32 + day: 9359 gives 24, 05 and 15, written as
    // 240515.
    const uint32_t d = BitsToInt(bits + 2, 16);
    w.PutText(bits[18] ? "17" : "11");
    w.PutNumber(d / 384, 2);
    w.PutNumber((d % 384) / 32 + 1, 2);
    w.PutNumber(d % 32, 2);
    const int dateEnd = w.Length;
    // The lot AI is written before it is known whether a lot follows; the branches below take it
    // back if not.
    w.PutText("10");
    int n = 0;
    if (!AppendGeneralPurpose(w, kGs1Numeric, kImpliedAiNone, bits + 19, count - 19, n)) return 0;
    if (w.Failed) return 0;
    if (n == 0) {
        w.Length = dateEnd;
    } else if (w.Data[dateEnd + 2] == kGroupSeparator) {
        // An empty lot number: the date is followed directly by the further data.
        std::memmove(w.Data + dateEnd, w.Data + dateEnd + 3, static_cast<size_t>(n - 1));
        // Three characters go, the two of "10" and the separator; n counts the separator, so n - 1
        // were moved down.
        w.Length -= 3;
    }
    return w.Close();
}

// Data beginning with AI 90: mode, implied AI, the AI 90 number and letter, then the rest.
int DecodeAi90(const uint8_t* bits, int count, Gs1Writer& w) {
    int pos = 2;
    // A read past the end fails and leaves pos where it was.
    auto take = [&](int n, uint32_t& v) {
        if (pos + n > count) return false;
        v = BitsToInt(bits + pos, n);
        pos += n;
        return true;
    };
    uint32_t b = 0;
    int mode;
    if (!take(1, b)) return 0;
    // Mode prefix: 0 is alphanumeric, 10 numeric, 11 the letter mode.
    if (b == 0) {
        mode = kGs1Alphanumeric;
    } else {
        if (!take(1, b)) return 0;
        mode = b ? -1 : kGs1Numeric;  // -1: the AI 90 letter mode
    }
    int implied = kImpliedAiNone;
    if (!take(1, b)) return 0;
    if (b) {
        if (!take(1, b)) return 0;
        implied = b ? kImpliedAi8004 : kImpliedAi21;
    }
    w.PutText("90");
    uint32_t number = 0, letter = 0;
    // Five 1 bits announce the long form, a number up to 1023 and any letter; otherwise the number
    // is 0 to 30 and the letter comes from a table of 16.
    if (pos + 5 <= count && BitsToInt(bits + pos, 5) == 31) {
        pos += 5;
        if (!take(10, number) || !take(5, letter) || letter > 25) return 0;
        letter += 'A';
    } else {
        if (!take(5, number) || !take(4, letter)) return 0;
        letter = static_cast<uint8_t>(Cc90Letters[letter]);
    }
    // A zero number is left out, so the letter directly follows "90"; others get no leading zeros.
    if (number != 0) {
        int digits = 1;
        for (uint32_t v = number; v >= 10; v /= 10) ++digits;
        w.PutNumber(number, digits);
    }
    w.Put(static_cast<uint8_t>(letter));
    if (w.Failed) return 0;
    int n = 0;
    if (mode >= 0) {
        if (!AppendGeneralPurpose(w, mode, implied, bits + pos, count - pos, n)) return 0;
        return w.Close();
    }
    uint32_t v = 0;
    // Five-bit values up to 25 are letters and 31 switches to general-purpose data. Values 26 to
    // 30 begin a six-bit digit and are read again: 11010 followed by 0 is 52, the digit 0.
    while (take(5, v)) {
        if (v == 31) {
            w.Put(kGroupSeparator);
            uint8_t ai[4];
            const int k = Gs1ImpliedAi(implied, ai, 4);
            for (int i = 0; i < k; ++i) w.Put(ai[i]);
            if (w.Failed) return 0;
            if (!AppendGeneralPurpose(w, kGs1Numeric, kImpliedAiNone, bits + pos, count - pos, n))
                return 0;
            // Without an implied AI or further data, the separator just written would end the
            // string.
            w.DropTrailingSeparator();
            break;
        }
        if (v <= 25) {
            w.Put(static_cast<uint8_t>('A' + v));
            continue;
        }
        pos -= 5;
        if (!take(6, v)) break;
        if (v < 52 || v > 61) return 0;
        w.Put(static_cast<uint8_t>('0' + v - 52));
    }
    return w.Close();
}

}  // namespace

int CompositeDecodeData(const uint8_t* bits, int count, uint8_t* out, int capacity) {
    if (bits == nullptr || out == nullptr || count < 1 || capacity < 1) return 0;
    Gs1Writer w(out, capacity);
    int length = 0;
    if (bits[0] == 0) {
        int n = 0;
        if (!AppendGeneralPurpose(w, kGs1Numeric, kImpliedAiNone, bits + 1, count - 1, n)) return 0;
        length = w.Close();
    } else if (count < 2) {
        return 0;
    } else if (bits[1] == 0) {
        length = DecodeDateAndLot(bits, count, w);
    } else {
        length = DecodeAi90(bits, count, w);
    }
    // A failed decoder may already have written a prefix, so the output is reset to an empty
    // string.
    if (length <= 0) {
        out[0] = 0;
        return 0;
    }
    return length;
}

int CompositeDecodeCodewords(CompositeBitBuffers& buf, const int16_t* codewords, int count,
                             uint8_t* out, int capacity) {
    const int bits = Base928ToBits(buf.Words, kCompositeBitCapacity, codewords, count);
    if (bits <= 0) return 0;
    // Whole words are expanded, which stays inside Bits because the capacity is a multiple of 16;
    // surplus bits of the last word are excluded by the count passed on.
    for (int i = 0; i < bits; i += 16)
        IntToBits(buf.Words[i / 16], buf.Bits + i, 16);
    return CompositeDecodeData(buf.Bits, bits, out, capacity);
}

int CompositeDecodeBytes(CompositeBitBuffers& buf, const uint8_t* bytes, int count,
                         uint8_t* out, int capacity) {
    if (count <= 0 || count > kCompositeBitCapacity / 8) return 0;
    for (int i = 0; i < count; ++i)
        IntToBits(bytes[i], buf.Bits + 8 * i, 8);
    return CompositeDecodeData(buf.Bits, 8 * count, out, capacity);
}

}  // namespace vistrel
