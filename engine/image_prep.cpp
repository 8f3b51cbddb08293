#include "engine/image_prep.h"

#include "engine/context.h"

namespace vistrel {

int PrepareImage(EngineContext& ctx) {
    ctx.Qr.QrFinderCount = 0;
    return 1;
}

}  // namespace vistrel
