#include "symbologies/datamatrix/dm_reader.h"

#include "engine/context.h"

namespace vistrel {

int ReadDataMatrix(EngineContext&, int, int, int, int) { return -1; }

}  // namespace vistrel
