#include "engine/image_input.h"

#include "engine/context.h"

namespace vistrel {

int OnLoadBMPFileChanged(EngineContext&) { return 0; }
int OnLoadTIFFFileChanged(EngineContext&) { return 0; }

}  // namespace vistrel
