/*
 * Turns the raw codewords of a sampled symbol into message bytes. DmDecodeData first has the
 * blocks corrected, then walks the data codewords in ASCII mode. It hands a mode latch to that
 * mode's decoder, which appends to the same buffer through Output and returns the index of its
 * last codeword, so that the walk resumes right after it. The buffer, its length and
 * DmAppendFields are shared through the context. DmReadCodewords has to run beforehand, because
 * the correction works on what it gathered.
 */
#include "symbologies/datamatrix/decode/dm_data.h"

#include <cstring>

#include "engine/context.h"
#include "symbologies/datamatrix/decode/dm_decode_tables.h"
#include "symbologies/datamatrix/decode/dm_placement.h"
#include "symbologies/datamatrix/grid/dm_symbol_tables.h"

namespace vistrel {

namespace {

constexpr int kFailed = -2;  // a mode decoder's result when the data cannot be decoded

// The data buffer of the symbol with its length as the write counter.
struct Output {
    CurrentSymbol& symbol;
    bool Append(int byte) {
        // One byte stays free for the terminating zero, and a full buffer fails the decoding
        // instead of cutting the message short.
        if (symbol.DataLength < 0 || symbol.DataLength >= kDataBufferSize - 1) return false;
        symbol.SymbolData[symbol.DataLength++] = static_cast<uint8_t>(byte);
        return true;
    }
};

bool IsLetter(int c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

}  // namespace

// Undoes the position-dependent offset of Base 256 codewords. pos counts from 1, so callers pass
// index + 1. With v = 100 and pos = 1 the offset is 150, the difference -50 and the result 206.
int DmUnrandomize255(int v, int pos) {
    const int t = v - ((149 * pos) % 255 + 1);
    return t >= 0 ? t : t + 256;
}

int DmDecodeC40Text(EngineContext& ctx, int mode, int p, int n) {
    const uint8_t* cw = ctx.DataMatrix.DmDataCodewords;
    Output out{ctx.Symbol};
    // set and upper outlive a codeword pair: a shift in the last value of one pair applies to the
    // first value of the next.
    int set = 0;
    bool upper = false;
    // Without a full pair to read, p - 1 names the latch itself. A single codeword left after the
    // last pair is likewise not consumed, and the caller reads it as ASCII.
    int last = p - 1;
    while (p <= n - 2) {
        if (cw[p] == 254) return p;
        // A pair packs three values as 1600 a + 40 b + c + 1: codewords 89 and 191 give 22974,
        // hence 14, 14 and 14.
        const int v = cw[p] * 256 + cw[p + 1] - 1;
        const int values[3] = {v / 1600, (v % 1600) / 40, v % 40};
        last = p + 1;
        p += 2;
        for (int value : values) {
            if (value >= 40) return kFailed;
            if (set == 0 && value < 3) {
                set = value + 1;
                continue;
            }
            int c = DmC40TextTable[value][set];
            set = 0;
            if (c == kDmC40Invalid) return kFailed;
            if (c == kDmC40UpperShift) {
                upper = true;
                continue;
            }
            // Both modes share one table, and Text swaps the letter case. This has to precede the
            // addition of 128, after which IsLetter would no longer match.
            if (mode == 1 && IsLetter(c)) c ^= 0x20;
            if (upper) c = (c + 128) % 256, upper = false;
            if (!out.Append(c)) return kFailed;
        }
    }
    return last;
}

int DmDecodeX12(EngineContext& ctx, int p, int n) {
    const uint8_t* cw = ctx.DataMatrix.DmDataCodewords;
    Output out{ctx.Symbol};
    int last = p - 1;
    while (p <= n - 2) {
        if (cw[p] == 254) return p;
        const int v = cw[p] * 256 + cw[p + 1] - 1;
        const int values[3] = {v / 1600, (v % 1600) / 40, v % 40};
        last = p + 1;
        p += 2;
        for (int value : values) {
            if (value >= 40 || !out.Append(DmX12Set[value])) return kFailed;
        }
    }
    return last;
}

int DmDecodeEdifact(EngineContext& ctx, int p, int n) {
    const uint8_t* cw = ctx.DataMatrix.DmDataCodewords;
    Output out{ctx.Symbol};
    while (p + 3 <= n) {
        const int bits = (cw[p] << 16) | (cw[p + 1] << 8) | cw[p + 2];
        for (int k = 0; k < 4; ++k) {
            const int value = (bits >> (18 - 6 * k)) & 0x3F;
            // The six bits of value k end in codeword p + k, except that the fourth also ends in p
            // + 2. The rest of that codeword is dropped.
            if (value == 31) return p + (k < 3 ? k : 2);
            if (!out.Append(value <= 30 ? value + 64 : value)) return kFailed;
        }
        p += 3;
    }
    // Fewer than three codewords remain. An unlatch in the top six bits is consumed; anything else
    // is left to be read as ASCII.
    if (p < n && (cw[p] >> 2) == 31) return p;
    return p - 1;
}

int DmDecodeBase256(EngineContext& ctx, int p, int n) {
    const uint8_t* cw = ctx.DataMatrix.DmDataCodewords;
    Output out{ctx.Symbol};
    if (p >= n) return kFailed;
    const int d1 = DmUnrandomize255(cw[p], p + 1);
    int length, start;
    if (d1 <= 249) {
        length = d1, start = p + 1;
    } else {
        if (p + 1 >= n) return kFailed;
        // Longer fields take two length codewords: 250 followed by 10 gives 260 bytes.
        length = (d1 - 249) * 250 + DmUnrandomize255(cw[p + 1], p + 2);
        start = p + 2;
    }
    // Length 0 means that the field runs to the last data codeword.
    if (length == 0) length = n - start;
    if (start + length > n) return kFailed;
    for (int i = start; i < start + length; ++i)
        if (!out.Append(DmUnrandomize255(cw[i], i + 1))) return kFailed;
    return start + length - 1;
}

int DmStructuredAppend(EngineContext& ctx, int p, int n) {
    if (p + 3 >= n) return kFailed;
    const int s = ctx.DataMatrix.DmDataCodewords[p + 1];
    // The high four bits give the position and the low four the total: s = 30 is symbol 2 of 3.
    if (SymbolInfo* rec = ctx.Source.WorkRecord) {
        (*rec)[8] = s / 16 + 1;
        (*rec)[7] = 17 - s % 16;
        (*rec)[13] = 0;
    }
    // Lies in 2..17 and is never 0, so the FNC1 test in DmDecodeData can tell from it that the
    // header was read.
    ctx.DataMatrix.DmAppendFields = 17 - s % 16;
    return p + 3;
}

int DmDecodeData(EngineContext& ctx) {
    DataMatrixWorkArea& dm = ctx.DataMatrix;
    SymbolInfo* rec = ctx.Source.WorkRecord;
    const int corrected = DmCorrectWithRetry(ctx);
    if (corrected < 0) return 0;
    if (rec) (*rec)[10] = corrected;
    const int n = DmSymbolAttr(kDmAttrData, dm.rows, dm.columns);
    if (n <= 0) return 0;
    CurrentSymbol& symbol = ctx.Symbol;
    symbol.DataLength = 0;
    dm.DmAppendFields = 0;
    if (rec) (*rec)[7] = (*rec)[8] = (*rec)[13] = 0;
    Output out{symbol};
    bool upper = false, macro = false;
    const uint8_t* cw = dm.DmDataCodewords;
    for (int p = 0; p < n; ++p) {
        const int v = cw[p];
        if (upper) {
            upper = false;
            // An ASCII codeword stands for v - 1, and the upper shift adds 128: codeword 66 gives
            // 193.
            if (!out.Append((v + 127) % 256)) return 0;
            continue;
        }
        int last = p;
        if (v >= 1 && v <= 128) {
            if (!out.Append(v - 1)) return 0;
        } else if (v == 129) {
            break;
        } else if (v >= 130 && v <= 229) {
            // Codeword 172 is the pair 42, appended as '4' and '2'.
            if (!out.Append('0' + (v - 130) / 10) || !out.Append('0' + (v - 130) % 10)) return 0;
        } else if (v == 230 || v == 239) {
            last = DmDecodeC40Text(ctx, v == 230 ? 0 : 1, p + 1, n);
        } else if (v == 231) {
            last = DmDecodeBase256(ctx, p + 1, n);
        } else if (v == 232) {
            // FNC1 in the first or second position marks the symbol and adds no byte. A structured
            // append header fills positions 0 to 3, which moves these two places to 4 and 5.
            // Elsewhere FNC1 is the separator 29.
            const bool leading = dm.DmAppendFields == 0 ? p <= 1 : (p == 4 || p == 5);
            if (!leading && !out.Append(29)) return 0;
        } else if (v == 233) {
            last = DmStructuredAppend(ctx, p, n);
        } else if (v == 235) {
            upper = true;
        } else if (v == 236 || v == 237) {
            // A macro codeword counts only as the very first one. It stands for a header written
            // here and a trailer that must wait until the whole message is appended.
            if (p != 0) return 0;
            for (int c : {int{'['}, int{')'}, int{'>'}, 30, int{'0'}, v == 236 ? int{'5'} : int{'6'}, 29})
                if (!out.Append(c)) return 0;
            macro = true;
        } else if (v == 238) {
            last = DmDecodeX12(ctx, p + 1, n);
        } else if (v == 240) {
            last = DmDecodeEdifact(ctx, p + 1, n);
        } else if (v != 254) {
            return 0;
        }
        if (last == kFailed) return 0;
        p = last;
    }
    if (macro && (!out.Append(30) || !out.Append(4))) return 0;
    // The index is within the buffer because Append keeps the last byte free.
    symbol.SymbolData[symbol.DataLength] = 0;
    if (ctx.Source.DataOut) {
        std::memcpy(ctx.Source.DataOut, symbol.SymbolData, symbol.DataLength);
        ctx.Source.DataOut[symbol.DataLength] = 0;
    }
    if (rec) {
        (*rec)[11] = symbol.DataLength;
        (*rec)[2] = 'Z';
    }
    symbol.CodeKindLetter = 'Z';
    return 1;
}

}  // namespace vistrel
