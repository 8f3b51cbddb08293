// Per-decode set-up of the PDF417-family readers' tables.
#pragma once

namespace vistrel {

struct EngineContext;

// Builds the GF(929) tables and the codeword and row address pattern key tables; called
// from LinearEngineInit.
void StackedEngineInit(EngineContext& ctx);

}  // namespace vistrel
