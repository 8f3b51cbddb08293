// Block decoding: the codeword area of a QR Code, QR Model 1 or Micro QR symbol straight from
// the input, with erasure flags, through the block loops and the Reed-Solomon decoder over
// GF(256), then the bit stream of whatever corrected; and single blocks of the Data Matrix
// field with any number of check codewords.
#include <algorithm>

#include "engine/primitives/reed_solomon.h"
#include "fuzz/qr_decode_support.h"
#include "symbologies/qr/decode/qr_block_correction.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Bytes in(data, size);
    const uint8_t what = in.Byte();
    const fuzz::QrSymbolChoice c = fuzz::ChooseQrSymbol(in);
    vistrel::EngineContext* ctx = fuzz::QrDecodeContext(c);
    if (what & 1) {
        // One block of n codewords, k of them check codewords, -1 (erased) where a flag byte
        // says so; the field of Data Matrix or of QR.
        const int k = in.Byte(), n = in.Byte();
        const bool erasures = what & 2;
        int16_t* block = ctx->Rs.Block;
        for (int j = 0; j < std::min(n, vistrel::kRsMaxBlockLength); ++j) {
            const uint8_t v = in.Byte();
            block[j] = erasures && v == 0xFF && in.Byte() & 1 ? int16_t{-1} : int16_t{v};
        }
        vistrel::RsDecodeGf256(*ctx, what & 4 ? 16 : 0, k, n, block, erasures ? 0 : 1);
        return 0;
    }
    // The whole area, and erasure flags for one codeword in eight of it.
    uint8_t* area = ctx->Qr.QrCodewords;
    uint8_t* flags = ctx->Qr.QrErasureFlags;
    for (int j = 0; j < vistrel::kQrMaxCodewords && in.Left(); ++j) area[j] = in.Byte();
    ctx->Qr.SampledWithoutLocalStats = what & 2 ? 0 : 1;
    for (int j = 0; j + 8 <= vistrel::kQrMaxCodewords && in.Left(); j += 8) flags[j + in.Byte() % 8] = 1;
    int r;
    if (c.Model == vistrel::kQrMicro)
        r = vistrel::MicroQrCorrectBlocks(*ctx, c.Version, c.Level, area);
    else if (c.Model == vistrel::kQrModel1)
        r = vistrel::QrModel1Blocks(*ctx, c.Version, c.Level, area, flags);
    else
        r = vistrel::QrModel2Blocks(*ctx, c.Version, c.Level, area, flags);
    if (r == 0) {
        ctx->Qr.SampledWithoutLocalStats = 1;
        vistrel::QrDecodeBitStream(*ctx, c.Model, area, ctx->Symbol.SymbolData);
    }
    return 0;
}
