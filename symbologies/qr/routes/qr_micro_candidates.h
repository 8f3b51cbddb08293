// Micro QR candidates: single finder records tried as Micro QR symbols.
#pragma once

namespace vistrel {

struct EngineContext;

// Tries the flagged finder records in index order as Micro QR symbols; 0 when one was
// decoded (DataLength and letter 'Q' set), -1 otherwise.
int MicroQrTryCandidates(EngineContext& ctx, int finderCount);

}  // namespace vistrel
