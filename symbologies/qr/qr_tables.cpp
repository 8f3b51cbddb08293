#include "symbologies/qr/qr_tables.h"

namespace vistrel {

namespace {
// BCH(15,5) code word of a 5-bit value: the value followed by the remainder of
// value x^10 divided by the generator 0x537 (from the QR Code standard, annex C).
constexpr uint16_t Bch15_5(unsigned value) {
    unsigned code = value << 10;
    for (int bit = 14; bit >= 10; --bit)
        if (code & (1u << bit)) code ^= 0x537u << (bit - 10);
    return static_cast<uint16_t>((value << 10) | code);
}
}  // namespace

#define FORMAT_ROW(m)                                                                     \
    Bch15_5(0) ^ m, Bch15_5(1) ^ m, Bch15_5(2) ^ m, Bch15_5(3) ^ m, Bch15_5(4) ^ m,       \
        Bch15_5(5) ^ m, Bch15_5(6) ^ m, Bch15_5(7) ^ m, Bch15_5(8) ^ m, Bch15_5(9) ^ m,   \
        Bch15_5(10) ^ m, Bch15_5(11) ^ m, Bch15_5(12) ^ m, Bch15_5(13) ^ m,               \
        Bch15_5(14) ^ m, Bch15_5(15) ^ m, Bch15_5(16) ^ m, Bch15_5(17) ^ m,               \
        Bch15_5(18) ^ m, Bch15_5(19) ^ m, Bch15_5(20) ^ m, Bch15_5(21) ^ m,               \
        Bch15_5(22) ^ m, Bch15_5(23) ^ m, Bch15_5(24) ^ m, Bch15_5(25) ^ m,               \
        Bch15_5(26) ^ m, Bch15_5(27) ^ m, Bch15_5(28) ^ m, Bch15_5(29) ^ m,               \
        Bch15_5(30) ^ m, Bch15_5(31) ^ m

const uint16_t QrFinderFormatWordsModel1[32] = {FORMAT_ROW(0x2825)};
const uint16_t QrFinderFormatWordsModel2[32] = {FORMAT_ROW(0x5412)};
#undef FORMAT_ROW

const int16_t QrModel1Versions[kQrModel1VersionCount][17] = {};
const int16_t QrModel2Versions[kQrModel2VersionCount][33] = {};
const int16_t MicroQrVersions[kMicroQrVersionRows][13] = {};
const int QrAlignmentTable[41][9] = {};

}  // namespace vistrel
