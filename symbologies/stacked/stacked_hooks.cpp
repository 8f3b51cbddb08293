// Not read yet: no stacked candidate is found, so the dispatcher passes the families over.
#include "symbologies/stacked/stacked_hooks.h"

namespace vistrel {

int StackedLineCandidate(EngineContext&, uint16_t, const int*, int, int) { return -1; }

int StackedDecodeCandidate(EngineContext&, int, int, int, const int*, int, int) { return -1; }

}  // namespace vistrel
