// Format information of two-finder candidates: the roles the pair can play are tried in turn
// (the finders' boxes rotated into corner sets, the format lines beside them read) and the
// better reading wins, with the timing pattern as tie-break.
#pragma once
#include <cstdint>

namespace vistrel {

struct EngineContext;
struct QrFinderCornerSet;

// pairKind 1 diagonal pair, 0 side pair. 0 with SymbolModel, Orientation, EcLevel,
// MaskPattern, QrFormatWord, QrPairRoles, QrFinderPresence, QrCandidateLayout and the corner
// sets written; -1 when no role assignment reads a format word.
int QrFinderFormatTwoFinders(EngineContext& ctx, int pairKind);
// Assigns QrFinderBoxes [0..1] to roles in QrFinderCornerSets and reads the format word of
// the winning assignment; the masked word, or -1 (QrPairRoles -1).
int QrFormatMissingCorner(EngineContext& ctx, int pairKind);
// Timing tie-break between two readings with equal correction counts: marks the loser's
// output word -1. Mode 0 (diagonal): `first` is the bottom-left role; mode 1 (side): the
// corner role and the bottom-left role.
void QrFormatLineProfiles(EngineContext& ctx, const QrFinderCornerSet& first,
                          const QrFinderCornerSet& second, int16_t& wordB, int16_t& wordA, int mode);
// Share of the timing modules along (x1, y1) -> (x2, y2) found regular, in percent of
// modules - 16; (dx, dy) is a six-module vector. 0 for 16 modules or fewer.
int QrEdgeWidthsAlongLine(EngineContext& ctx, int x1, int y1, int x2, int y2, int dx, int dy,
                          int modules);

}  // namespace vistrel
