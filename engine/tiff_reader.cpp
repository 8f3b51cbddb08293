#include "engine/tiff_reader.h"

#include "engine/context.h"

namespace vistrel {

int LoadTiffImage(EngineContext&, const char*) { return 0; }

}  // namespace vistrel
