/*
 * Turns the sampled format modules into a version, level, mask and reading direction.
 * MicroQrDecodeFormat drives the rest: it samples the word, reverses it for a mirrored reading,
 * recovers the unmasked codeword and only then splits out the fields. The field helpers expect an
 * unmasked word, whereas the exact lookup works on the masked one.
 */
#include "symbologies/qr/decode/micro_qr_format.h"

#include "engine/context.h"
#include "engine/primitives/pixel_access.h"
#include "symbologies/qr/micro_qr_tables.h"
#include "symbologies/qr/decode/qr_format.h"

namespace vistrel {

namespace {

// The unmasked word of a masked reading: exact first, then the nearest codeword within
// three bits; -1 when neither.
int Unmasked(int word) {
    // The lookup table holds masked words, so it is consulted before the XOR.
    if (MicroQrFormatExact(word) >= 0) return word ^ kMicroQrFormatMask;
    return QrFormatNearest3(word ^ kMicroQrFormatMask);
}

}  // namespace

int MicroQrDecodeFormat(EngineContext& ctx) {
    CurrentSymbol& s = ctx.Symbol;
    int w = MicroQrReadFormatBits(ctx);
    // Stands as the failure result until a codeword is found.
    s.Orientation = 2;
    const bool mirrored = (ctx.Run.MirrorBits & 0x1) != 0;
    if (mirrored) w = MicroQrReverseFormatWord(w);
    const int u = Unmasked(w);
    if (u < 0) return -1;
    s.Orientation = mirrored ? 1 : 0;
    MicroQrSymbolNumber(u, s.SymbolVersion, s.EcLevel);
    s.MaskPattern = MicroQrFormatMask(u);
    return 0;
}

int MicroQrReadFormatBits(EngineContext& ctx) {
    // Line A: row 8 from column 0 to 8; line B: column 8 from row 8 to row 0.
    QrFinderFormatPoints(ctx, 0);
    QrFinderFormatPoints(ctx, 1);
    const int threshold = ctx.Lines.FinderThreshold;
    int word = 0;
    for (int i = 0; i < 15; ++i) {
        // Seven bits come from the first line and eight from the second.
        const int(&line)[2][9] = ctx.Qr.QrFormatSampleLines[i < 7 ? 0 : 1];
        const int p = MicroQrFormatBitOrder[i];
        word = (word << 1) | (GreyAtSubpixel(ctx, line[0][p], line[1][p]) < threshold ? 1 : 0);
    }
    return word;
}

int MicroQrFormatExact(int word) {
    for (uint16_t w : MicroQrFormatWords)
        if (w == word) return word;
    return -1;
}

int MicroQrReverseFormatWord(int word) {
    // Bit 14 goes to bit 0, so 0x4000 becomes 0x0001.
    int r = 0;
    for (int i = 0; i < 15; ++i)
        if (word & (1 << (14 - i))) r |= 1 << i;
    return r;
}

int MicroQrSymbolNumber(int word, int& version, int& level) {
    const int number = (word >> 12) & 7;
    version = MicroQrSymbolVersions[number];
    level = MicroQrSymbolLevels[number];
    return 0;
}

int MicroQrFormatMask(int word) { return (word >> 10) & 3; }

}  // namespace vistrel
