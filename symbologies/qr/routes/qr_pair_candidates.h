// Two-finder candidates of the QR reader: every flagged pair of finder records tried as two
// of a QR symbol's three finder patterns, and the Model 2 route of such a pair.
#pragma once

namespace vistrel {

struct EngineContext;

// Every pair i < j of flagged records whose centres lie 10 pixels or more apart in x or y;
// 0 when one was decoded and reported, -1 otherwise. The loop ends when its work is
// exhausted (QrCandidateWork).
int QrTryFinderPairs(EngineContext& ctx, int finderCount);
// QrTwoFinderFallback with both models allowed; 0, or -1 with FailBits 0x4000000.
int QrTwoFinderCandidate(EngineContext& ctx);
// Size, version, sampling grid and data of a two-finder Model 2 candidate: the data length,
// or -1 with the reason in FailBits.
int QrDecodePairModel2(EngineContext& ctx);

}  // namespace vistrel
