// An engine context set up as the QR data readers leave it before the codewords are
// corrected: the symbol's model, version and level chosen by the input.
#pragma once
#include <cstring>

#include "engine/context.h"
#include "fuzz/fuzz_support.h"
#include "symbologies/qr/decode/qr_bitstream.h"
#include "symbologies/qr/qr_tables.h"

namespace fuzz {

struct QrSymbolChoice {
    int Model;    // kQrModel1, kQrModel2 or kQrMicro
    int Version;  // 1..22, 1..40 or 1..4
    int Level;    // 0..3
};

inline QrSymbolChoice ChooseQrSymbol(Bytes& in) {
    QrSymbolChoice c;
    c.Model = in.Byte() % 3;
    const int versions = c.Model == vistrel::kQrModel1   ? vistrel::kQrModel1VersionCount
                         : c.Model == vistrel::kQrModel2 ? vistrel::kQrModel2VersionCount
                                                         : 4;
    c.Version = 1 + in.Byte() % versions;
    c.Level = in.Byte() % 4;
    return c;
}

// One context for every run (it is large): the fields the decoders read are set afresh.
inline vistrel::EngineContext* QrDecodeContext(const QrSymbolChoice& c) {
    static vistrel::EngineContext* const context = new vistrel::EngineContext();
    vistrel::EngineContext* ctx = context;
    ctx->Source.WorkRecord = &ctx->WorkRecords[0][0];
    std::memset(ctx->Qr.QrCodewords, 0, sizeof ctx->Qr.QrCodewords);
    std::memset(ctx->Qr.QrErasureFlags, 0, sizeof ctx->Qr.QrErasureFlags);
    ctx->Qr.SampledWithoutLocalStats = 1;  // no image to sample again
    ctx->Symbol.SymbolModel = c.Model;
    ctx->Symbol.SymbolVersion = c.Version;
    ctx->Symbol.SymbolSize = c.Model == vistrel::kQrMicro ? 2 * c.Version + 9 : 4 * c.Version + 17;
    ctx->Symbol.EcLevel = c.Level;
    return ctx;
}

}  // namespace fuzz
