// Per-decode set-up of the PDF417-family readers' tables.
#pragma once

namespace vistrel {

struct EngineContext;

// Builds the GF(929) tables and the row address pattern key tables (the codeword key tables
// are constants); called from LinearEngineInit.
void StackedEngineInit(EngineContext& ctx);
// Per-image reset: the next PDF417 candidate starts from a fresh symbol state.
void StackedImageReset(EngineContext& ctx);
// Per-region reset: PDF417 candidates are tried again.
void StackedAreaReset(EngineContext& ctx);

}  // namespace vistrel
