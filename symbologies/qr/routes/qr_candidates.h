// Candidate loops of the QR reader: finder records tried as QR symbols.
#pragma once

namespace vistrel {

struct EngineContext;

// QR FailBits.
constexpr unsigned kQrFailNoFinderGroup = 0x80000000u;  // also: one record only, nothing decoded
constexpr unsigned kQrFailNoFinderHit = 0x20000000u;
constexpr unsigned kQrFailCandidateRejected = 0x4000000u;
constexpr unsigned kQrFailNoFormat = 0x2000000u;
constexpr unsigned kQrFailVersionRange = 0x80000u;
constexpr unsigned kQrFailSamplingSetup = 0x10000u;
constexpr unsigned kQrFailDataRead = 0x8000u;
constexpr unsigned kQrFailBitStream = 0x100u;

// Work bounds of one candidate loop. An image full of finder-like patterns (a sheet of
// finder patterns, a printed texture) holds hundreds of thousands of plausible triangles and
// hundreds of triples and pairs that pass every check and build a full grid; without a
// bound a single Start takes seconds. A real symbol's candidate comes long before either
// bound (a few dozen checked candidates and a handful of grid builds in every image read).
struct QrCandidateWork {
    static constexpr int kMaxChecks = 8192;    // candidates whose finder boxes were searched
    static constexpr int kMaxGridBuilds = 64;  // candidates that reached a model route
    int Checks = 0;
    int GridBuilds = 0;
    bool Exhausted() const { return Checks >= kMaxChecks || GridBuilds >= kMaxGridBuilds; }
};

// Every triple i < j < k of flagged records as a three-finder QR symbol; 0 when one was
// decoded and reported, -1 otherwise. A triple with a cleared flag is skipped; the loop
// ends when its work is exhausted.
int QrTryFinderTriples(EngineContext& ctx, int finderCount);
// QrCheckFinderTriple, then the format information beside the finders (both models
// allowed); 0 or -1 with the reason in FailBits.
int QrCheckTripleAndFormat(EngineContext& ctx);
// The model routes of a three-finder candidate: the data length, or -1.
int QrDecodeModel1(EngineContext& ctx);
int QrDecodeModel2(EngineContext& ctx);
// Writes the symbol's model, version, size and level into the working record before its
// data are read, so that they describe the last candidate that got this far.
void QrRecordSymbolLayout(EngineContext& ctx);
// Clears the flags of the finder records inside the failed symbol's corner box.
void QrDropFindersInsideSymbol(EngineContext& ctx);

}  // namespace vistrel
