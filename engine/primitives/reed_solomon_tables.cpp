/*
 * Builds the exponent, logarithm and exponent-of-sum tables of both fields at compile time, the
 * last two derived from their field's exponent table, which must therefore be defined first.
 */
#include "engine/primitives/reed_solomon_tables.h"

namespace vistrel {

namespace {

// Field polynomials of the QR Code standard (ISO/IEC 18004) and the Data Matrix standard
// (ISO/IEC 16022).
constexpr std::array<uint8_t, 256> MakeExp(unsigned poly) {
    std::array<uint8_t, 256> exp{};
    unsigned v = 1;
    for (int i = 0; i < 255; ++i) {
        exp[i] = static_cast<uint8_t>(v);
        v <<= 1;
        // The polynomial's own bit 8 clears the overflow: with 0x11D, 128 doubles to 256 and
        // becomes 29.
        if (v & 0x100) v ^= poly;
    }
    exp[255] = 1;
    return exp;
}

constexpr std::array<int16_t, 256> MakeLog(const std::array<uint8_t, 256>& exp, int logOfOne) {
    std::array<int16_t, 256> log{};
    log[0] = kGfZeroLog;
    for (int i = 1; i < 255; ++i) log[exp[i]] = static_cast<int16_t>(i);
    // The loop skips exp[0], since alpha^0 = alpha^255 = 1 lets the caller choose 0 or 255 here.
    log[1] = static_cast<int16_t>(logOfOne);
    return log;
}

constexpr std::array<uint8_t, kGfExpOfSumSize> MakeExpOfSum(const std::array<uint8_t, 256>& exp) {
    std::array<uint8_t, kGfExpOfSumSize> table{};
    // Entries from 511 on stay 0; the largest sum of two logarithms, 255 + 255 = 510, still reads
    // exp[0] = 1.
    for (int i = 0; i < kGfZeroLogMark; ++i) table[i] = exp[i % 255];
    return table;
}

}  // namespace

constexpr std::array<uint8_t, 256> QrGf256Exp = MakeExp(0x11D);
constexpr std::array<int16_t, 256> QrGf256Log = MakeLog(QrGf256Exp, 0);
constexpr std::array<uint8_t, 256> DmGf256Exp = MakeExp(0x12D);
constexpr std::array<int16_t, 256> DmGf256Log = MakeLog(DmGf256Exp, 255);

constexpr std::array<uint8_t, kGfExpOfSumSize> QrGf256ExpOfSum = MakeExpOfSum(QrGf256Exp);
constexpr std::array<uint8_t, kGfExpOfSumSize> DmGf256ExpOfSum = MakeExpOfSum(DmGf256Exp);

}  // namespace vistrel
