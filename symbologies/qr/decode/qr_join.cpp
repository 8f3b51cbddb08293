/*
 * Collects the parts of a Structured Append set over successive decodes and joins them once every
 * position has been seen. The state in ctx.Qr.Join lasts between calls: payloads lie in JoinBuffer
 * in arrival order, with their positions and lengths beside them and a result record per position.
 * A part with another count, parity or model drops the set in progress and starts its own. On
 * completion the pieces are ordered and their XOR parity checked before the symbol data and output
 * records are replaced.
 */
#include "symbologies/qr/decode/qr_join.h"

#include <cstring>

#include "engine/context.h"

namespace vistrel {

namespace {

// The part's result record, from the working record of the symbol just decoded.
void StagePartRecord(EngineContext& ctx) {
    QrJoinState& join = ctx.Qr.Join;
    const QrAppendHeader& h = ctx.Qr.AppendHeader;
    const SymbolInfo& work = *ctx.Source.WorkRecord;
    SymbolInfo& rec = join.PartRecords[h.Position];
    rec.Clear();
    rec[0] = 0;
    rec[2] = 'Q';
    for (int f : {3, 4, 5, 6, 9, 10, 12}) rec[f] = work[f];
    // The header counts from zero: a count field of 3 means four parts. Position also indexes
    // PartRecords, so PartFits must have passed before this runs.
    rec[7] = h.CountField + 1;
    rec[8] = h.Position + 1;
    rec[11] = ctx.Symbol.DataLength;
    rec[13] = h.Parity;
    for (int f = 14; f <= 21; ++f) rec[f] = work[f];
    rec[22] = ctx.Run.CurrentPage;
}

bool PartFits(const EngineContext& ctx) {
    const QrAppendHeader& h = ctx.Qr.AppendHeader;
    return ctx.Symbol.DataLength >= 0 && h.CountField >= 0 && h.CountField < kMaxSetParts &&
           h.Position >= 0 && h.Position < kMaxSetParts;
}

}  // namespace

void QrJoinReset(EngineContext& ctx) {
    QrJoinState& join = ctx.Qr.Join;
    join.State = kJoinRepeat;
    join.SetCountField = 0;
    join.SetParity = 0;
    // Differs from both model numbers, 0 and 1, so the first part after a reset opens a new set.
    join.SetModel = -1;
    std::memset(join.Seen, 0, sizeof join.Seen);
    join.PartCount = 0;
    join.Pieces = 0;
    join.Fill = 0;
    for (auto& rec : join.PartRecords) rec.Clear();
    std::memset(join.JoinBuffer, 0, sizeof join.JoinBuffer);
}

int QrJoinParts(EngineContext& ctx) {
    if (!ctx.Qr.AppendHeader.HeaderFlag) return -1;
    if (ctx.Run.RunQRJoinMode == 1) return QrJoinAppend(ctx);
    return 0;
}

int QrJoinAppend(EngineContext& ctx) {
    QrJoinState& join = ctx.Qr.Join;
    const QrAppendHeader& h = ctx.Qr.AppendHeader;
    const int length = ctx.Symbol.DataLength;
    const bool sameSet = h.CountField == join.SetCountField && h.Parity == join.SetParity &&
                         ctx.Symbol.SymbolModel == join.SetModel;
    if (!sameSet) {
        if (QrJoinRestart(ctx) != 0) {
            join.State = kJoinNotStored;
            return -1;
        }
        // Staged after the restart, because the reset inside it clears the part records.
        StagePartRecord(ctx);
        join.State = kJoinStarted;
        return 0;
    }
    if (!PartFits(ctx) || h.Position > join.SetCountField) {
        join.State = kJoinNotStored;
        return -1;
    }
    // Seen is not cleared by a successful join, so rereading a part of the finished set also
    // counts as a repeat.
    if (join.Seen[h.Position]) {
        join.State = kJoinRepeat;
        return 0;
    }
    // A part that does not fit is not counted as seen, so the set cannot complete with a hole.
    if (join.Fill + length > kJoinBufferSize || join.Pieces >= kMaxSetParts) {
        join.State = kJoinNotStored;
        return -1;
    }
    join.Seen[h.Position] = 1;
    join.PartCount += 1;
    std::memcpy(join.JoinBuffer + join.Fill, ctx.Symbol.SymbolData, static_cast<size_t>(length));
    join.PiecePositions[join.Pieces] = h.Position;
    join.PieceLengths[join.Pieces] = length;
    join.Pieces += 1;
    join.Fill += length;
    StagePartRecord(ctx);

    const int parts = join.SetCountField + 1;
    if (join.PartCount < parts) {
        join.State = kJoinWaiting;
        return 0;
    }
    // The length must stay below kDataBufferSize to leave room for the closing zero. SymbolData is
    // untouched until the parity holds, so the restart below can still take this part from it.
    const int n = QrJoinOrderPieces(join);
    if (n >= 0 && n < kDataBufferSize && QrJoinCheckParity(join.JoinBuffer, n, join.SetParity) == 0) {
        std::memcpy(ctx.Symbol.SymbolData, join.JoinBuffer, static_cast<size_t>(n));
        ctx.Symbol.SymbolData[n] = 0;
        ctx.Symbol.DataLength = n;
        if (ctx.Source.DataOut) std::memcpy(ctx.Source.DataOut, ctx.Symbol.SymbolData, static_cast<size_t>(n) + 1);
        for (int p = 0; p < parts; ++p) {
            ctx.Source.InfoRecords[p] = join.PartRecords[p];
            ctx.Source.InfoRecords[p][1] = n;
        }
        ctx.Source.RecordsWritten = 1;
        join.State = kJoinJoined;
        return 0;
    }
    // The parity does not hold: start again from this part, keeping its record for the new set.
    if (QrJoinRestart(ctx) == 0) {
        StagePartRecord(ctx);
        join.State = kJoinStarted;
        return 0;
    }
    join.State = kJoinNotStored;
    return -1;
}

int QrJoinRestart(EngineContext& ctx) {
    QrJoinReset(ctx);
    QrJoinState& join = ctx.Qr.Join;
    const QrAppendHeader& h = ctx.Qr.AppendHeader;
    const int length = ctx.Symbol.DataLength;
    // The old set is already gone here, so a refused part leaves the state empty.
    if (length > kJoinBufferSize || !PartFits(ctx) || h.Position > h.CountField) return -1;
    std::memcpy(join.JoinBuffer, ctx.Symbol.SymbolData, static_cast<size_t>(length));
    join.Fill = length;
    join.Pieces = 1;
    join.PiecePositions[0] = h.Position;
    join.PieceLengths[0] = length;
    join.SetCountField = h.CountField;
    join.SetParity = h.Parity;
    join.SetModel = ctx.Symbol.SymbolModel;
    join.Seen[h.Position] = 1;
    join.PartCount = 1;
    return 0;
}

int QrJoinOrderPieces(QrJoinState& join) {
    int out = 0;
    for (int j = 0; j < join.Pieces; ++j) {
        int offset = 0, piece = -1;
        // Offsets are summed in arrival order. If position 1 came first with 5 bytes and position
        // 0 next with 3, position 0 is found at offset 5 and written at 0, then position 1 is
        // written at 3, 8 bytes in all.
        for (int p = 0, at = 0; p < join.Pieces; at += join.PieceLengths[p], ++p)
            if (join.PiecePositions[p] == j) {
                piece = p;
                offset = at;
                break;
            }
        if (piece < 0) return -1;  // a position without its part: the set cannot be joined
        const int len = join.PieceLengths[piece];
        std::memcpy(join.Scratch + out, join.JoinBuffer + offset, static_cast<size_t>(len));
        out += len;
    }
    join.Scratch[out] = 0;
    // Scratch is needed because moving pieces in place could overwrite bytes not yet copied. The
    // piece lists keep the arrival order, so a second run on the same state would cut the buffer
    // in the wrong places.
    std::memcpy(join.JoinBuffer, join.Scratch, static_cast<size_t>(out));
    return out;
}

int QrJoinCheckParity(const uint8_t* data, int length, int parity) {
    // Bytes 0x41 and 0x42 fold to 0x03; empty data folds to 0.
    int x = 0;
    for (int i = 0; i < length; ++i) x ^= data[i];
    return x == parity ? 0 : -1;
}

}  // namespace vistrel
