#include "symbologies/linear/gs1/gs1_element_string.h"

#include "symbologies/linear/gs1/gs1_bits.h"
#include "symbologies/linear/gs1/gs1_tables.h"
#include "symbologies/linear/gs1/gs1_writer.h"

namespace vistrel {

namespace {

bool IsDigit(uint8_t c) { return c >= '0' && c <= '9'; }

// Reads n bits at *pos, advancing it; false when fewer than n are left.
bool Take(const uint8_t* bits, int count, int& pos, int n, uint32_t& value) {
    if (n < 0 || pos > count - n) return false;
    value = BitsToInt(bits + pos, n);
    pos += n;
    return true;
}

// GS1 modulo-10 check digit of the digits just written (weights 3, 1, 3, ... from the
// digit before the check digit leftwards).
uint8_t CheckDigitOf(const uint8_t* digits, int n) {
    int sum = 0;
    for (int i = 0; i < n; ++i) sum += (digits[n - 1 - i] - '0') * ((i % 2 == 0) ? 3 : 1);
    return static_cast<uint8_t>('0' + (10 - sum % 10) % 10);
}

}  // namespace

int Gs1EncodationMethod(const uint8_t* bits, int count, int& code) {
    int pos = 0;
    uint32_t v = 0;
    if (!Take(bits, count, pos, 1, v)) return -1;
    if (v == 1) {
        code = 13;
        return 1;
    }
    if (!Take(bits, count, pos, 1, v)) return -1;
    if (v == 0) {
        code = 0;
        return 2;
    }
    if (!Take(bits, count, pos, 1, v)) return -1;
    if (v == 0) {  // 010x
        if (!Take(bits, count, pos, 1, v)) return -1;
        code = 1 + static_cast<int>(v);
        return 4;
    }
    if (!Take(bits, count, pos, 1, v)) return -1;
    if (v == 0) {  // 0110x
        if (!Take(bits, count, pos, 1, v)) return -1;
        code = 3 + static_cast<int>(v);
        return 5;
    }
    if (!Take(bits, count, pos, 3, v)) return -1;  // 0111xxx
    code = 5 + static_cast<int>(v);
    return 7;
}

int Gs1ImpliedAi(int code, uint8_t* out, int capacity) {
    const char* ai = code == kImpliedAi21 ? "21" : code == kImpliedAi8004 ? "8004" : nullptr;
    if (ai == nullptr) return 0;
    int n = 0;
    while (ai[n]) ++n;
    if (out == nullptr || n > capacity) return 0;
    for (int i = 0; i < n; ++i) out[i] = static_cast<uint8_t>(ai[i]);
    return n;
}

int Gs1CompressedBits(int method) {
    switch (method) {
        case 1: case 2: return 55;
        case 3: return 42;
        case 4: return 52;
        case 13: return 44;
        default: return (method >= 5 && method <= 12) ? 76 : -1;
    }
}

int Gs1CompressedFields(int method, const uint8_t* bits, int count, uint8_t* out, int capacity) {
    if (Gs1CompressedBits(method) < 0 || count < Gs1CompressedBits(method)) return -1;
    Gs1Writer w(out, capacity);
    int pos = 0;
    uint32_t v = 0;
    // The GTIN: 13 digits, then its check digit. A 10-bit group above 999 is no group of
    // three digits and fails the field.
    if (method == 13) {
        Take(bits, count, pos, 4, v);
        w.PutText("01");
        w.PutNumber(v, 1);
    } else {
        w.PutText("019");
    }
    for (int g = 0; g < 4; ++g) {
        Take(bits, count, pos, 10, v);
        w.PutNumber(v, 3);
    }
    if (w.Failed) return -1;
    w.Put(CheckDigitOf(w.Data + 2, 13));
    if (method == 1) {
        Take(bits, count, pos, 15, v);
        w.PutText("3103");
        w.PutNumber(v, 6);
    } else if (method == 2) {
        Take(bits, count, pos, 15, v);
        w.PutText(v < 10000 ? "3202" : "3203");
        w.PutNumber(v < 10000 ? v : v - 10000, 6);
    } else if (method == 3) {
        Take(bits, count, pos, 2, v);
        w.PutText("392");
        w.PutNumber(v, 1);
    } else if (method == 4) {
        Take(bits, count, pos, 2, v);
        w.PutText("393");
        w.PutNumber(v, 1);
        Take(bits, count, pos, 10, v);
        w.PutNumber(v, 3);
    } else if (method >= 5 && method <= 12) {
        // The 20-bit weight: its first digit completes the AI, the data are "0" and the rest.
        Take(bits, count, pos, 20, v);
        if (v > 999999) return -1;
        w.PutText(method % 2 == 1 ? "310" : "320");
        w.PutNumber(v / 100000, 1);
        w.Put('0');
        w.PutNumber(v % 100000, 5);
        Take(bits, count, pos, 16, v);
        if (v <= 38399) {
            static const char* const kDateAi[4] = {"11", "13", "15", "17"};
            w.PutText(kDateAi[(method - 5) / 2]);
            w.PutNumber(v / 384, 2);
            w.PutNumber((v % 384) / 32 + 1, 2);
            w.PutNumber(v % 32, 2);
        }
    }
    return w.Close();
}

namespace {

// True when the bits are the padding pattern 00100 repeated (the last one may be cut short).
bool IsPadding(const uint8_t* bits, int count) {
    static const uint8_t kPad[5] = {0, 0, 1, 0, 0};
    for (int i = 0; i < count; ++i)
        if (bits[i] != kPad[i % 5]) return false;
    return true;
}

// One general-purpose decoding; `fnc1Numeric` says whether an FNC1 in the alphanumeric and
// ISO/IEC 646 modes returns to numeric mode (unless a latch follows it).
int GeneralPurposeWith(int mode, int impliedAi, const uint8_t* bits, int count, uint8_t* out,
                       int capacity, bool fnc1Numeric) {
    Gs1Writer w(out, capacity);
    bool impliedWritten = false;
    int pos = 0;
    // Writes the separator, and the implied AI at the first one; true when an AI was written
    // (what follows is its value).
    auto fnc1 = [&]() {
        w.Put(kGroupSeparator);
        if (impliedWritten) return false;
        impliedWritten = true;
        uint8_t ai[4];
        const int n = Gs1ImpliedAi(impliedAi, ai, 4);
        for (int i = 0; i < n; ++i) w.Put(ai[i]);
        return n > 0;
    };
    auto left = [&]() { return count - pos; };
    auto peek = [&](int n) { return BitsToInt(bits + pos, n); };
    while (!w.Failed) {
        if (mode == kGs1Numeric) {
            if (left() >= 4 && peek(4) == 0) {
                pos += 4;
                mode = kGs1Alphanumeric;
            } else if (left() >= 7) {
                const uint32_t v = peek(7) - 8;  // the latch above took every v below 8
                pos += 7;
                const uint32_t a = v / 11, b = v % 11;
                if (a == 10) fnc1(); else w.Put(static_cast<uint8_t>('0' + a));
                if (b == 10) fnc1(); else w.Put(static_cast<uint8_t>('0' + b));
            } else if (left() >= 4) {
                const uint32_t v = peek(4);
                if (v > 10) return -1;  // no digit
                w.Put(static_cast<uint8_t>('0' + v - 1));
                break;
            } else {
                break;
            }
        } else {
            if (left() >= 3 && peek(3) == 0) {
                pos += 3;
                mode = kGs1Numeric;
                continue;
            }
            if (left() > 4 && peek(1) == 0) {
                const uint32_t v = peek(5);
                pos += 5;
                if (v == 4) {
                    mode = mode == kGs1Alphanumeric ? kGs1Iso646 : kGs1Alphanumeric;
                } else if (v == 15) {
                    const bool valueFollows = fnc1();
                    // 0000 straight after it would latch back to alphanumeric before an AI,
                    // which no encoder does: there it is the stay-encoders' numeric latch.
                    // Before an implied AI's value or the padding it is the latch itself.
                    const bool latchFollows = !valueFollows && left() >= 4 && peek(4) == 0 &&
                                              !IsPadding(bits + pos + 4, count - pos - 4);
                    if (fnc1Numeric && !latchFollows) mode = kGs1Numeric;
                } else if (v >= 5 && v <= 14) {
                    w.Put(static_cast<uint8_t>('0' + v - 5));
                } else {
                    return -1;
                }
                continue;
            }
            if (mode == kGs1Alphanumeric) {
                if (left() < 6) break;
                const uint32_t v = peek(6);
                pos += 6;
                static const char kPunct[] = ",-./";
                if (v >= 32 && v <= 57) w.Put(static_cast<uint8_t>('A' + v - 32));
                else if (v == 58) w.Put('*');
                else if (v >= 59 && v <= 62) w.Put(static_cast<uint8_t>(kPunct[v - 59]));
                else return -1;
            } else {
                if (left() < 7) break;
                const uint32_t v = peek(7);
                if (v == 127) break;
                if (v >= 64 && v <= 89) {
                    w.Put(static_cast<uint8_t>('A' + v - 64));
                    pos += 7;
                } else if (v >= 90 && v <= 115) {
                    w.Put(static_cast<uint8_t>('a' + v - 90));
                    pos += 7;
                } else {
                    if (left() < 8) break;
                    const uint32_t x = peek(8);
                    pos += 8;
                    static const char kMarks[] = "%&'()*+,-./:;<=>?";
                    if (x == 232) w.Put('!');
                    else if (x == 233) w.Put('"');
                    else if (x >= 234 && x <= 250) w.Put(static_cast<uint8_t>(kMarks[x - 234]));
                    else if (x == 251) w.Put('_');
                    else if (x == 252) w.Put(' ');
                    else return -1;
                }
            }
        }
    }
    w.DropTrailingSeparator();
    return w.Close();
}

// 1 when every GS of the data is followed by the two digits that begin an AI.
bool SeparatorsStartAis(const uint8_t* data, int length) {
    for (int i = 0; i < length; ++i)
        if (data[i] == kGroupSeparator && (i + 2 >= length || !IsDigit(data[i + 1]) || !IsDigit(data[i + 2])))
            return false;
    return true;
}

}  // namespace

int Gs1GeneralPurpose(int mode, int impliedAi, const uint8_t* bits, int count, uint8_t* out,
                      int capacity) {
    // Encoders differ on whether an FNC1 in the alphanumeric and ISO/IEC 646 modes returns to
    // numeric mode: the reading in which every FNC1 is followed by an AI is the symbol's.
    const int n = GeneralPurposeWith(mode, impliedAi, bits, count, out, capacity, true);
    if (n >= 0 && SeparatorsStartAis(out, n)) return n;
    const int other = GeneralPurposeWith(mode, impliedAi, bits, count, out, capacity, false);
    if (other >= 0 && SeparatorsStartAis(out, other)) return other;
    return GeneralPurposeWith(mode, impliedAi, bits, count, out, capacity, true);
}

int Gs1EndsVariable(const uint8_t* data, int length) {
    if (data == nullptr) return 0;
    int i = 0;
    while (i < length) {
        int ai = 100;  // not a predefined-length AI unless both digits are there
        if (i + 1 < length && IsDigit(data[i]) && IsDigit(data[i + 1]))
            ai = (data[i] - '0') * 10 + (data[i + 1] - '0');
        int fixed = ai < 42 ? Gs1AiLengths[ai] : 0;
        if (fixed < 0) {  // the length follows from the third AI digit
            fixed = (i + 2 < length && IsDigit(data[i + 2])) ? 2 * (data[i + 2] - '0') + 4 : 0;
        }
        if (fixed > 0) {
            i += fixed;
            continue;
        }
        i += 2;
        while (i < length && data[i] != kGroupSeparator) ++i;
        if (i >= length) return 1;  // ran out inside a variable-length field
        ++i;                          // past the GS
    }
    return 0;
}

}  // namespace vistrel
