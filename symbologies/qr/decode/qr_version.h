// QR version: estimated from the finder geometry of a three-finder candidate and, for
// versions 7 and up, read from the two 18-bit version information blocks beside the
// top-right and bottom-left finders.
#pragma once

#include "engine/primitives/lines.h"

namespace vistrel {

struct EngineContext;
struct QrFinderCornerSet;

// Version 1..40 of a three-finder candidate from its finder distances, or -1.
int QrVersionFromFinders(EngineContext& ctx);
// The same on explicit records: the role centres (corner, bottom-left, top-right) and each
// role's corner set (its side midpoints are used).
int QrFinderDistanceModules(EngineContext& ctx, const ImagePoint centres[3],
                            const QrFinderCornerSet& corner, const QrFinderCornerSet& bottomLeft,
                            const QrFinderCornerSet& topRight);

// The size 4v + 17 read from the version blocks, or estimatedSize when neither matches.
int QrReadVersionInfo(EngineContext& ctx, int estimatedSize);
constexpr int kVersionBlockTopRight = 1;    // left of the top-right finder
constexpr int kVersionBlockBottomLeft = 2;  // above the bottom-left finder
// The size 4v + 17 read from one version block (0 when no code matched) and its error count.
int QrReadVersionBlock(EngineContext& ctx, int block, int& errors);
// The 18 sampling points of a block from its frame A, B, C, D (index 3r + k: r along the
// block's long side, k across it).
void QrVersionBlockPoints(const ImagePoint frame[4], int xs[18], int ys[18]);
// The 18-bit word of a block; bit i is 1 when point i is at or below the threshold.
int QrReadVersionBits(EngineContext& ctx, const int xs[18], const int ys[18], int threshold);
// The first version whose code differs from the word in fewer than 4 of 18 bits, or -1;
// `errors` gets the differing bits of the last code compared.
int QrMatchVersionCode(int word, int& errors);

}  // namespace vistrel
