/*
 * Corrects extracted codewords in place and tells the bit reader where the data begins. The Model
 * 1 and Model 2 paths run a block pass with erasure flags and, when it fails, may sample the
 * modules again and retry; the flag array then becomes the buffer for the new codewords. Micro QR
 * takes a shorter path with one block and no second sampling. The outer functions turn a failure
 * into FailBits.
 */
#include "symbologies/qr/decode/qr_block_correction.h"

#include "engine/context.h"
#include "engine/primitives/module_sampling.h"
#include "engine/primitives/reed_solomon.h"
#include "symbologies/qr/routes/qr_candidates.h"
#include "symbologies/qr/decode/qr_codewords.h"

namespace vistrel {

namespace {

// Steps after a failed first pass: nothing to gain from sampling again when the symbol was
// already decided by the block map.
int Resample(EngineContext& ctx, int model, uint8_t* codewords, uint8_t* area) {
    if (ctx.Qr.SampledWithoutLocalStats == 1) return -1;
    if (SampleModules(ctx, ctx.Symbol.SymbolSize, 1) < 0) return -1;
    return QrRetryResampledBlocks(ctx, model, codewords, area);
}

}  // namespace

int QrCorrectBlocksModel1(EngineContext& ctx, uint8_t* codewords, uint8_t* flags) {
    const CurrentSymbol& s = ctx.Symbol;
    if (QrModel1Blocks(ctx, s.SymbolVersion, s.EcLevel, codewords, flags) == 0) return 0;
    return Resample(ctx, 0, codewords, flags);
}

int QrCorrectBlocksModel2(EngineContext& ctx, uint8_t* codewords, uint8_t* flags) {
    const CurrentSymbol& s = ctx.Symbol;
    if (QrModel2Blocks(ctx, s.SymbolVersion, s.EcLevel, codewords, flags) == 0) return 0;
    return Resample(ctx, 1, codewords, flags);
}

int QrRetryResampledBlocks(EngineContext& ctx, int model, uint8_t* codewords, uint8_t* area) {
    const CurrentSymbol& s = ctx.Symbol;
    const int n = s.SymbolSize;
    const int state = ctx.Qr.QrMirrorState;
    // Transposed exactly when the data reader's current attempt read a transposed matrix.
    const bool transposed = model == 1 ? s.Orientation == 1
                                       : (s.Orientation == 1 && state != 3) ||
                                             (s.Orientation == 2 && state == 3);
    // The new sample lies in the original direction, so the turn made for the first extraction has
    // to be repeated, and before unmasking.
    if (transposed) QrTransposeMatrix(ctx.Sampling.ModuleMatrix, n);
    QrUnmask(s.MaskPattern, n, ctx.Sampling.MappingMatrix, ctx.Sampling.ModuleMatrix);
    if (model == 1) {
        // No function map is built here; the one from the first extraction still fits, as type and
        // version are the same.
        QrExtractCodewordsPlain(ctx, kQrTypeModel2, s.SymbolVersion, s.EcLevel,
                                ctx.Sampling.MappingMatrix, area);
        return QrModel2BlocksRetry(ctx, s.SymbolVersion, s.EcLevel, codewords, area);
    }
    QrExtractModel1CodewordsPlain(ctx, n, ctx.Sampling.MappingMatrix, area);
    return QrModel1BlocksRetry(ctx, s.SymbolVersion, s.EcLevel, codewords, area);
}

int QrCorrectModel1(EngineContext& ctx, uint8_t* codewords, int& firstByte, int& firstBit) {
    if (ctx.Symbol.SymbolVersion < 1 || ctx.Symbol.SymbolVersion > kQrModel1VersionCount) {
        ctx.Symbol.FailBits |= kQrFailVersionRange;
        return -1;
    }
    if (QrCorrectBlocksModel1(ctx, codewords, ctx.Qr.QrErasureFlags) < 0) {
        ctx.Symbol.FailBits |= kQrFailCorrection;
        return -1;
    }
    // The four high bits of the first codeword are not data.
    firstByte = 0;
    // Bit 3 is the first of the low four bits, so the stream starts at position 4.
    firstBit = 3;
    return 0;
}

int QrCorrectModel2(EngineContext& ctx, uint8_t* codewords, int& firstByte, int& firstBit) {
    if (ctx.Symbol.SymbolVersion < 1 || ctx.Symbol.SymbolVersion > kQrModel2VersionCount) {
        ctx.Symbol.FailBits |= kQrFailVersionRange;
        return -1;
    }
    if (QrCorrectBlocksModel2(ctx, codewords, ctx.Qr.QrErasureFlags) < 0) {
        ctx.Symbol.FailBits |= kQrFailCorrection;
        return -1;
    }
    firstByte = 0;
    firstBit = 7;
    return 0;
}

int MicroQrCorrect(EngineContext& ctx, uint8_t* codewords, int& firstByte, int& firstBit) {
    const int version = ctx.Symbol.SymbolVersion;
    if (version < 1 || version > 4) {
        ctx.Symbol.FailBits |= kQrFailVersionRange;
        return -1;
    }
    if (MicroQrCorrectBlocks(ctx, version, ctx.Symbol.EcLevel, codewords) < 0) {
        ctx.Symbol.FailBits |= kQrFailCorrection;
        return -1;
    }
    firstByte = 0;
    firstBit = 7;
    return 0;
}

int MicroQrCorrectBlocks(EngineContext& ctx, int version, int level, uint8_t* codewords) {
    if (version < 1 || version > 4 || level < 0 || level > 3) return -1;
    const int16_t* row = ctx.Qr.MicroVersions[version - 1];
    const int length = row[1 + level], data = row[5 + level], correctable = row[9 + level];
    // Refuses version and level pairs without a usable block before any shared state changes.
    if (data < 1 || length <= data || length > kRsMaxBlockLength) return -1;
    ctx.Symbol.TotalCodewords = row[0];
    (*ctx.Source.WorkRecord)[9] = row[0];
    ctx.Qr.QrCorrectedCount = 0;

    // In M1 and M3 the last data codeword holds four bits and the check codewords follow
    // at once, four bits out of step with the bytes as extracted.
    const bool half = version == 1 || version == 3;
    // The decoder works on a copy, so a refused result leaves the extracted codewords as they
    // were.
    int16_t* block = ctx.Rs.Block;
    for (int j = 0; j < length; ++j) block[j] = codewords[j];
    if (half) {
        // With three data codewords of five and extracted bytes 0xA7, 0x35, 0xC0 at the end, the
        // block gets 0xA0, 0x73 and 0x5C. The low half of the final byte is only padding from the
        // extraction.
        block[data - 1] = static_cast<int16_t>(codewords[data - 1] & 0xF0);
        for (int i = 0; data + i < length; ++i)
            block[data + i] = static_cast<int16_t>(((codewords[data - 1 + i] & 0x0F) << 4) |
                                                   (codewords[data + i] >> 4));
    }
    const int r = RsDecodeGf256(ctx, kRsTypeQr, length - data, length, block, 1);
    // The decoder may report more corrections than the table allows for this version and level;
    // accepting them would raise the risk of a wrong result. With a limit of 0 the check codewords
    // only detect errors.
    if (r < 0 || r > correctable) return -1;
    // In M1 and M3 the check codewords return in their realigned form, not as extracted; the bit
    // reader uses only the data part.
    for (int j = 0; j < length; ++j) codewords[j] = static_cast<uint8_t>(block[j]);
    ctx.Qr.QrCorrectedCount = static_cast<uint16_t>(ctx.Qr.QrCorrectedCount + r);
    return 0;
}

}  // namespace vistrel
