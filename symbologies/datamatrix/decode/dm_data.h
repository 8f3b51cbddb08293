// ECC200 data decoding: correction with one re-sampling retry, then ASCII with digit pairs and
// upper shift, C40, Text, X12, EDIFACT, Base 256, FNC1, structured append and the two macros.
// The mode decoders read the corrected data codewords, append to the symbol's data buffer and
// return the index of the last codeword they consumed, or -2 when the data cannot be decoded.
#pragma once

namespace vistrel {

struct EngineContext;

// 1 when the symbol was decoded (bytes in the data buffer and the area's output), 0 otherwise.
int DmDecodeData(EngineContext& ctx);

int DmDecodeC40Text(EngineContext& ctx, int mode, int first, int n);
int DmDecodeX12(EngineContext& ctx, int first, int n);
int DmDecodeEdifact(EngineContext& ctx, int first, int n);
int DmDecodeBase256(EngineContext& ctx, int lengthIndex, int n);
int DmStructuredAppend(EngineContext& ctx, int p, int n);
int DmUnrandomize255(int v, int pos);

}  // namespace vistrel
