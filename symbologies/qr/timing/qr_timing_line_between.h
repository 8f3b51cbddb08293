// Module count along a line between two points of a QR symbol: the runs of its grey profile
// rounded to whole modules, the module width re-measured every eight modules.
#pragma once

#include "engine/primitives/lines.h"

namespace vistrel {

struct EngineContext;

// Counts the modules from one finder side (|v|) beyond a towards b, at most n - 6. Returns
// the count minus one (0 when nothing was read) and the centre of the last module counted.
int QrTimingLineBetween(EngineContext& ctx, ImagePoint a, ImagePoint b, ImagePoint v, int n, ImagePoint& out);
// The count over the edge widths (1/16 sample) of the profile that starts |v| beyond a.
int QrReadTimingLine(ImagePoint a, ImagePoint b, ImagePoint v, int n, int edgeCount, const int* widths,
                     ImagePoint& out);

}  // namespace vistrel
