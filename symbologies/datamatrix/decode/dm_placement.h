// ECC200 module placement and the Reed-Solomon correction of the interleaved blocks.
#pragma once

namespace vistrel {

struct EngineContext;

// Fills the placement map for the mapping matrix's size (codeword x 10 + bit, 1 for the fixed
// pattern, 0 for no codeword).
void DmPlaceModules(EngineContext& ctx);
// Places the modules and gathers the raw codewords from the mapping matrix.
void DmReadCodewords(EngineContext& ctx);
// Corrects every block not yet corrected into DmDataCodewords: the total number of corrected
// codewords, or -1 when a block cannot be corrected (on the last pass, where no later pass keeps
// the blocks corrected here, at the first such block). rotatedChecks reads the check codewords of
// block b where block (b + 2) mod blocks keeps them in the standard layout.
int DmCorrectBlocks(EngineContext& ctx, bool rotatedChecks);
// Correction with one re-sampling retry (classification only); the corrected count or -1.
int DmCorrectWithRetry(EngineContext& ctx);
// True when the last correction left a block uncorrected (not a failure of the data decoding).
bool DmBlocksFailed(const EngineContext& ctx);

}  // namespace vistrel
