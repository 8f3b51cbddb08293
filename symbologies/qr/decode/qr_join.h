// Structured-append joining: the parts of a QR set are collected and joined in position order.
#pragma once
#include <cstdint>

#include "engine/results.h"

namespace vistrel {

struct EngineContext;

constexpr int kJoinBufferSize = 8192;
constexpr int kMaxSetParts = 16;

// The structured-append header of the symbol just decoded.
struct QrAppendHeader {
    int HeaderFlag = 0;  // 1 when the data began with a structured-append header
    int Position = 0;    // 0-based position in the set
    int CountField = 0;  // number of symbols in the set minus 1
    int Parity = 0;      // the set's parity byte
};

enum QrJoinStateValue {
    kJoinRepeat = 0,    // a position already seen; also the value after a reset
    kJoinWaiting = 1,   // waiting for more parts
    kJoinStarted = 2,   // a new set was started with this part
    kJoinJoined = 3,
    kJoinNotStored = 4, // the part found no room
};

struct QrJoinState {
    int State = kJoinRepeat;
    int SetCountField = 0;
    int SetParity = 0;
    int SetModel = -1;  // -1 after a reset, so the first part always starts a new set
    int Seen[kMaxSetParts] = {};
    int PartCount = 0;
    int Pieces = 0;
    int PiecePositions[kMaxSetParts] = {};
    int PieceLengths[kMaxSetParts] = {};
    int Fill = 0;
    // The parts' result records, held back until the set is joined so that no record of an
    // incomplete set reads as a decoded result.
    SymbolInfo PartRecords[kMaxSetParts] = {};
    uint8_t JoinBuffer[kJoinBufferSize] = {};
    uint8_t Scratch[kJoinBufferSize + 1] = {};
};

// Clears the join buffer and state.
void QrJoinReset(EngineContext& ctx);
// Called after every decoded QR symbol: -1 when it has no header or its part was not stored.
int QrJoinParts(EngineContext& ctx);
int QrJoinAppend(EngineContext& ctx);
int QrJoinRestart(EngineContext& ctx);
// Orders the stored pieces by position into the buffer; returns the joined length.
int QrJoinOrderPieces(QrJoinState& join);
// 0 when the XOR of the data bytes equals the parity, else -1.
int QrJoinCheckParity(const uint8_t* data, int length, int parity);

}  // namespace vistrel
