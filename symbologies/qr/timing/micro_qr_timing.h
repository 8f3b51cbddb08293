// Micro QR timing lines: the two timing patterns followed module by module from the finder
// box (corner set 0 of QrFinderCornerSets) to the symbol's far corners C1 and C3, and the
// fourth corner C2 from the parallelogram completion corrected by tracing the two far edges.
// Points in 1/32 px; the outline is QrWorkArea::MicroQrOutline.
#pragma once

#include "engine/primitives/lines.h"

namespace vistrel {

struct EngineContext;

constexpr int kMicroQrMaxSide = 17;  // M4

// Sets C0 (the finder's corner), C1 and C3 of an N-module symbol; 0, or -1.
int MicroQrTraceTiming(EngineContext& ctx, const ImagePoint box[4], int n);
// Follows one timing pattern from C0 past the finder corner F to its far end `far`. Line
// steps are numbers of LineTraceState::StoredLineSteps: along out and back (reset to the
// last good module), across out and in. side 0: row 0, side 1: column 0. 0, or -1.
int MicroQrTimingSteps(EngineContext& ctx, ImagePoint c0, ImagePoint& far, ImagePoint f,
                       int alongOut, int alongBack, int acrossOut, int acrossIn, int side, int n);
// Centres P on the light module ahead along the line step; 0, or -1.
int MicroQrCentreLightModule(EngineContext& ctx, ImagePoint& p, int step, int length);
// Centres P on its timing module (along, then the outermost module across); 0 when the
// centred point is dark, else -1.
int MicroQrCentreTimingModule(EngineContext& ctx, ImagePoint& p, int alongOut, int alongBack,
                              int acrossOut, int acrossIn, ImagePoint v);
// The point 1.25 modules outside the timing line beside P into `test`; 0 when it is light,
// -1 when dark (or, for column 0, outside the image).
int MicroQrBesideTest(const EngineContext& ctx, ImagePoint p, ImagePoint v, int side,
                      ImagePoint& test);
// out := C0 + (F - C0)(N - 1) / 6.
void MicroQrExtrapolateCorner(ImagePoint& out, ImagePoint c0, ImagePoint f, int n);
// Sets C2 from C0, C1 and C3 and the traced right and bottom edges; 0, or -1 when it lies
// outside the image.
int MicroQrFourthCorner(EngineContext& ctx, int n);

}  // namespace vistrel
