// Module sampling of a Data Matrix candidate: the grey at every module centre, the local
// dark / light decision, the data modules of every region into the mapping matrix, and the
// symbol's corners and rotation in the working result record.
#pragma once

namespace vistrel {

struct EngineContext;

// false when a module centre lies outside the image (nothing is then classified or copied).
bool DmSampleModules(EngineContext& ctx);

}  // namespace vistrel
