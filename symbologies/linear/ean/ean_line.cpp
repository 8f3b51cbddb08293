#include <algorithm>
#include <cstring>

#include "engine/context.h"
#include "symbologies/linear/ean/ean_digits.h"
#include "symbologies/linear/ean/ean_guards.h"
#include "symbologies/linear/ean/ean_reader.h"
#include "symbologies/linear/ean/ean_tables.h"

namespace vistrel {

namespace {

// Element positions inside a symbol whose quiet zone is element 0.
constexpr int kEan13Centre = 28, kEan13End = 57, kEan8Centre = 20, kEan8End = 41;
constexpr int kUpcEEnd = 28, kUpcEReversedDigits = 7, kUpcEReversedGuard = 31;

// Start index of digit i (0-based) of a symbol of the kind.
int DigitIndex(int kind, int i) {
    switch (kind) {
        case 1: return i < 6 ? 4 + 4 * i : 33 + 4 * (i - 6);
        case 2: return i < 4 ? 4 + 4 * i : 25 + 4 * (i - 4);
        case 4: return kUpcEReversedDigits + 4 * i;
        default: return 4 + 4 * i;
    }
}

int Width4(const int* e) { return e[0] + e[1] + e[2] + e[3]; }

// Reads up to `count` digits from element index idx on, each with at least 8 elements left;
// appends their codes to LinearChars. Returns the number read.
int ReadDigits(EngineContext& ctx, const int* P, int n, int idx, int count) {
    LinearWorkArea& lin = ctx.Linear;
    int read = 0;
    while (read < count && n - idx >= 8 && lin.LinearCharCount < kLinearCharsMax) {
        const uint8_t code = EanDecodeDigit(lin.Ean.Try, P + idx, 1);
        if (code == 0) break;
        lin.LinearChars[lin.LinearCharCount++] = code;
        ++lin.CharsThisTry;
        ++read;
        idx += 4;
    }
    return read;
}

// Orders n code bytes the other way round.
void Reverse(uint8_t* c, int n) {
    for (int i = 0, j = n - 1; i < j; ++i, --j) {
        const uint8_t x = c[i];
        c[i] = c[j];
        c[j] = x;
    }
}

// The 6-bit parity pattern of six codes, read forwards (even counts) or reversed (the order
// reversed and odd counting).
int ParityPattern(const uint8_t* c, bool reversed) {
    int p = 0;
    for (int i = 0; i < 6; ++i) {
        const uint8_t code = reversed ? c[5 - i] : c[i];
        if (EanEven(code) != reversed) p |= 1 << i;
    }
    return p;
}

// Writes the digit values as the current symbol's data, keeping `keep` of them.
int WriteData(EngineContext& ctx, const uint8_t* values, int n, int keep, char letter, int elements) {
    LinearWorkArea& lin = ctx.Linear;
    for (int i = 0; i < n; ++i) lin.LinearChars[i] = static_cast<uint8_t>('0' + values[i]);
    lin.LinearCharCount = keep;
    for (int i = 0; i < keep; ++i) ctx.Symbol.SymbolData[i] = lin.LinearChars[i];
    ctx.Symbol.SymbolData[keep] = 0;
    ctx.Symbol.DataLength = keep;
    ctx.Symbol.CodeKindLetter = letter;
    lin.SymbolElementCount = elements;
    return keep;
}

// The second pass over the digits of the symbol (codes in LinearChars from `first`), the
// sign of the correction switching after `centre` digits.
bool SecondPass(EngineContext& ctx, const int* P, int kind, int first, int digits, int centre,
                int s, int sign) {
    uint8_t* c = ctx.Linear.LinearChars + first;
    for (int i = 0; i < digits; ++i) {
        const int si = (i < centre ? s : -s) * sign;
        const uint8_t code = EanCheckDigitWidths(P + DigitIndex(kind, i), 1, c[i], si);
        if (code == 0) return false;
        c[i] = code;
    }
    ctx.Linear.Ean.Try.InkSpread = s * sign;
    return true;
}

// A failed end guard or quiet zone: the last digit is dropped and the line may be read again.
int EndGuardFailed(EngineContext& ctx) {
    LinearWorkArea& lin = ctx.Linear;
    if (lin.LinearCharCount > 0) --lin.LinearCharCount;
    lin.Ean.Try.EndReached = 0;
    return 0;
}

// The leading digit, orientation and check digit of the 12 settled codes of an EAN-13 /
// UPC-A in LinearChars, then its data.
int FinishEan13(EngineContext& ctx) {
    LinearWorkArea& lin = ctx.Linear;
    EanTry& t = lin.Ean.Try;
    uint8_t* codes = lin.LinearChars;
    int lead = EanParityTable[ParityPattern(codes, false)];
    bool rightOdd = true;
    for (int i = 6; i < 12; ++i) rightOdd = rightOdd && !EanEven(codes[i]);
    if (lead == 0xFF) {  // the left half all even: the symbol was read right to left
        lead = EanParityTable[ParityPattern(codes + 6, true)];
        if (lead < 0x10 || lead > 0x19) {
            lin.LinearCharCount = 0;
            return -1;
        }
        Reverse(codes, 12);
        t.Direction = -1;
    } else if (lead < 0x10 || lead > 0x19 || !rightOdd) {
        lin.LinearCharCount = (lead >= 0x10 && lead <= 0x19) ? 6 : 0;
        return -1;
    }
    uint8_t v[13];
    v[0] = static_cast<uint8_t>(lead - 0x10);
    for (int i = 0; i < 12; ++i) v[i + 1] = codes[i] & 0x0F;
    if (!EanCheckDigit(v, 13)) {
        lin.LinearCharCount = 0;
        return -1;
    }
    const uint16_t keepBit = v[0] == 0 ? 0x04 : 0x10;
    return WriteData(ctx, v, 13, (lin.BarOptionBits & keepBit) ? 13 : 12, 'A', 59);
}

int CompleteEan13(EngineContext& ctx, const int* P, int n) {
    LinearWorkArea& lin = ctx.Linear;
    const int d = Width4(P + DigitIndex(1, 11));
    if (!EanCheckEndGuard(ctx, P + kEan13End, n - kEan13End, d)) return EndGuardFailed(ctx);
    const int* c = P + kEan13Centre;
    const int* e = P + kEan13End;
    const int s = (P[3] + c[1] + c[3] + e[0]) / 8 - (P[2] + c[0] + c[4] + e[1]) / 8;
    if (!SecondPass(ctx, P, 1, 0, 12, 6, s, 1)) {
        lin.LinearCharCount = 0;
        return -1;
    }
    return FinishEan13(ctx);
}

// The orientation and check digit of the 8 settled codes of an EAN-8, then its data.
int FinishEan8(EngineContext& ctx) {
    LinearWorkArea& lin = ctx.Linear;
    EanTry& t = lin.Ean.Try;
    uint8_t* codes = lin.LinearChars;
    int even = 0;
    for (int i = 0; i < 8; ++i) even += EanEven(codes[i]) ? 1 : 0;
    if (even == 8) {
        Reverse(codes, 8);
        t.Direction = -1;
    } else if (even != 0) {
        int validHalves = 0;
        for (int h = 0; h < 2; ++h) {
            int e4 = 0;
            for (int i = 0; i < 4; ++i) e4 += EanEven(codes[4 * h + i]) ? 1 : 0;
            validHalves += (e4 == 0 || e4 == 4) ? 1 : 0;
        }
        lin.LinearCharCount = validHalves > 0 ? 4 : 0;
        return -1;
    }
    uint8_t v[8];
    for (int i = 0; i < 8; ++i) v[i] = codes[i] & 0x0F;
    if (!EanCheckDigit(v, 8)) {
        lin.LinearCharCount = 0;
        return -1;
    }
    return WriteData(ctx, v, 8, (lin.BarOptionBits & 0x08) ? 8 : 7, 'B', 43);
}

int CompleteEan8(EngineContext& ctx, const int* P, int n) {
    LinearWorkArea& lin = ctx.Linear;
    const int d = Width4(P + DigitIndex(2, 7));
    if (!EanCheckEndGuard(ctx, P + kEan8End, n - kEan8End, d)) return EndGuardFailed(ctx);
    const int* c = P + kEan8Centre;
    const int* e = P + kEan8End;
    const int s = (P[3] + c[1] + c[3] + e[0]) / 8 - (P[2] + c[0] + c[4] + e[1]) / 8;
    if (!SecondPass(ctx, P, 2, 0, 8, 4, s, 1)) {
        lin.LinearCharCount = 0;
        return -1;
    }
    return FinishEan8(ctx);
}

// The number system, check digit and orientation (kind 4: read from its end) of the 6
// settled codes of a UPC-E, then its data.
int FinishUpcE(EngineContext& ctx, int kind) {
    LinearWorkArea& lin = ctx.Linear;
    EanTry& t = lin.Ean.Try;
    uint8_t* codes = lin.LinearChars;
    const int parity = EanParityTable[ParityPattern(codes, kind == 4)];
    if (parity < 0x80 || parity > 0x89) {
        lin.LinearCharCount = 0;
        return -1;
    }
    if (kind == 4) {
        Reverse(codes, 6);
        t.Direction = -1;
    }
    uint8_t v[7];
    for (int i = 0; i < 6; ++i) v[i] = codes[i] & 0x0F;
    v[6] = static_cast<uint8_t>(parity - 0x80);
    uint8_t* upcA = lin.Ean.Expansion;
    EanExpandUpcE(v, v[6], upcA);
    if (!EanCheckDigit(upcA, 12)) {
        lin.LinearCharCount = 0;
        return -1;
    }
    return WriteData(ctx, v, 7, (lin.BarOptionBits & 0x02) ? 7 : 6, 'C', 33);
}

int CompleteUpcE(EngineContext& ctx, const int* P, int n, int kind) {
    LinearWorkArea& lin = ctx.Linear;
    if (kind == 4) {  // the normal guard and its quiet zone after the digits
        const int d = Width4(P + kUpcEReversedGuard - 4);
        if (!EanCheckEndGuard(ctx, P + kUpcEReversedGuard, n - kUpcEReversedGuard, d))
            return EndGuardFailed(ctx);
    }
    int s;
    if (kind == 3) {
        const int* e = P + kUpcEEnd;
        s = (2 * P[3] + e[1] + e[3]) / 8 - (2 * P[2] + e[0] + e[4]) / 8;
    } else {
        // Mirrored: the normal guard lies after the digits, the end guard before them.
        const int* g = P + kUpcEReversedGuard;
        s = (2 * g[0] + P[5] + P[3]) / 8 - (2 * g[1] + P[6] + P[2]) / 8;
    }
    // Read from the end, the digits run bar first: bars and spaces change places.
    if (!SecondPass(ctx, P, kind, 0, 6, 6, s, kind == 3 ? 1 : -1)) {
        lin.LinearCharCount = 0;
        return -1;
    }
    return FinishUpcE(ctx, kind);
}

// Settles the digits of a line that ended inside the symbol with the ink-spread correction
// (its sign switched past the centre guard) and keeps those before the first that fails:
// a symbol continued on other lines starts from them. The number kept.
int EanPartialLine(EngineContext& ctx, const int* P) {
    LinearWorkArea& lin = ctx.Linear;
    EanState& ean = lin.Ean;
    const EanTry& t = ean.Try;
    const int centre = t.Kind == 2 ? 4 : 6;
    const int n = std::min(lin.LinearCharCount, 12);
    int kept = 0;
    for (; kept < n; ++kept) {
        uint8_t& code = lin.LinearChars[kept];
        const int s = kept < centre ? t.InkSpread : -t.InkSpread;
        const uint8_t settled = EanCheckDigitWidths(P + DigitIndex(t.Kind, kept), 1, code, s);
        if (settled == 0) break;
        ean.LastRawCode = code;
        code = settled;
    }
    lin.LinearCharCount = kept;
    lin.ElementsConsumed = kept > 0 ? DigitIndex(t.Kind, kept - 1) + 4 : 0;
    return kept;
}

// Completion of a symbol read on one line.
int EanCompleteSymbol(EngineContext& ctx, const int* P, int n) {
    EanTry& t = ctx.Linear.Ean.Try;
    t.EndReached = 1;
    int r;
    switch (t.Kind) {
        case 1: r = CompleteEan13(ctx, P, n); break;
        case 2: r = CompleteEan8(ctx, P, n); break;
        default: r = CompleteUpcE(ctx, P, n, t.Kind); break;
    }
    return r > 0 ? r : -1;
}

}  // namespace

int EanCheckDigit(const uint8_t* digits, int n) {
    if (n < 2) return 0;
    int sum = 0;
    for (int i = n - 2, w = 3; i >= 0; --i, w = 4 - w) sum += digits[i] * w;
    return digits[n - 1] == (10 - sum % 10) % 10 ? 1 : 0;
}

void EanExpandUpcE(const uint8_t* d, int k, uint8_t* a) {
    const uint8_t z = 0;
    const uint8_t* pick[10];
    int n = 0;
    switch (d[5]) {
        case 0: case 1: case 2:
            for (const uint8_t* p : {&d[0], &d[1], &d[5], &z, &z, &z, &z, &d[2], &d[3], &d[4]}) pick[n++] = p;
            break;
        case 3:
            for (const uint8_t* p : {&d[0], &d[1], &d[2], &z, &z, &z, &z, &z, &d[3], &d[4]}) pick[n++] = p;
            break;
        case 4:
            for (const uint8_t* p : {&d[0], &d[1], &d[2], &d[3], &z, &z, &z, &z, &z, &d[4]}) pick[n++] = p;
            break;
        default:
            for (const uint8_t* p : {&d[0], &d[1], &d[2], &d[3], &d[4], &z, &z, &z, &z, &d[5]}) pick[n++] = p;
            break;
    }
    a[0] = 0;
    for (int i = 0; i < 10; ++i) a[i + 1] = *pick[i];
    a[11] = static_cast<uint8_t>(k);
}

int EanBuildResult(EngineContext& ctx) {
    const int kind = ctx.Linear.Ean.Try.Kind;
    const int digits = kind == 1 ? 12 : kind == 2 ? 8 : kind == 3 ? 6 : 0;
    if (digits == 0 || ctx.Linear.LinearCharCount != digits) return -1;
    const int r = kind == 1 ? FinishEan13(ctx) : kind == 2 ? FinishEan8(ctx) : FinishUpcE(ctx, 3);
    return r > 0 ? r : -1;
}

int EanDecodeLine(EngineContext& ctx, const int* P, int n) {
    LinearWorkArea& lin = ctx.Linear;
    EanTry& t = lin.Ean.Try;
    const int offset = t.StartOffset;
    t = EanTry{};
    t.StartOffset = offset;
    lin.LinearCharCount = 0;
    lin.CharsThisTry = 0;
    lin.RunListRemaining = n;
    const bool firstTry = offset == 0;

    // A UPC-E read from its end guard.
    if (n > kUpcEReversedDigits + 8 &&
        EanCheckUpcEGuard(ctx, P + 1, -1, n - 1, Width4(P + kUpcEReversedDigits)) == 1) {
        if (ReadDigits(ctx, P, n, kUpcEReversedDigits, 6) == 6) {
            t.Kind = 4;
            return EanCompleteSymbol(ctx, P, n);
        }
        t = EanTry{};
        t.StartOffset = offset;
        lin.LinearCharCount = 0;
        lin.CharsThisTry = 0;
    }

    if (n < 12 || !EanCheckStartGuard(ctx, P, Width4(P + 4), firstTry)) return -1;
    if (ReadDigits(ctx, P, n, 4, 4) < 4) return -1;

    // EAN-8: a centre guard after 4 digits.
    const int kindSaved = t.Kind, pastSaved = t.PastCentre, inkSaved = t.InkSpread;
    if (n - kEan8Centre >= 5 && EanCheckCentreGuard(ctx, P + kEan8Centre, t.LastWidth)) {
        if (t.ShortQuietZone) return -1;
        t.PastCentre = 1;
        t.Kind = 2;
        const int right = ReadDigits(ctx, P, n, 25, 4);
        if (right == 4) return EanCompleteSymbol(ctx, P, n);
        if (right == 0) {
            t.Kind = kindSaved;
            t.PastCentre = pastSaved;
            t.InkSpread = inkSaved;
        }
        return -2;
    }
    if (ReadDigits(ctx, P, n, 20, 2) < 2) return -2;

    // UPC-E: its 6-element end guard after 6 digits.
    if (n - kUpcEEnd >= 6) {
        const int guard = EanCheckUpcEGuard(ctx, P + kUpcEEnd, 6, n - kUpcEEnd, t.LastWidth);
        if (guard == 1) {
            if (t.ShortQuietZone) return -1;
            const int count = lin.LinearCharCount, inkNow = t.InkSpread;
            t.Kind = 3;
            const int r = EanCompleteSymbol(ctx, P, n);
            if (r > 0) return r;
            lin.LinearCharCount = count;
            t.Kind = 0;
            t.EndReached = 0;
            t.InkSpread = inkNow;
        }
    }

    // EAN-13: the centre guard after 6 digits.
    if (n - kEan13Centre < 5 || !EanCheckCentreGuard(ctx, P + kEan13Centre, t.LastWidth)) return -2;
    const int inkBefore = t.InkSpread;
    t.PastCentre = 1;
    t.Kind = 1;
    const int right = ReadDigits(ctx, P, n, 33, 6);
    if (right == 6) return EanCompleteSymbol(ctx, P, n);
    if (right == 0) {
        t.Kind = 0;
        t.PastCentre = 0;
        t.InkSpread = inkBefore;
        if (lin.LinearCharCount > 0) --lin.LinearCharCount;
    }
    return -2;
}

int EanReadLine(EngineContext& ctx, const int* P, int remaining, int attempts) {
    LinearWorkArea& lin = ctx.Linear;
    lin.Ean.PartialRead = 0;
    lin.ElementsConsumed = 0;
    if (remaining <= 10) return -1;
    for (int k = 0; k < 10; ++k) {
        const int skip = 2 * k;
        if (remaining - skip <= 10) break;
        lin.Ean.Try.StartOffset = skip;
        const int r = EanDecodeLine(ctx, P + skip, remaining - skip);
        if (r > 0) {
            lin.LineStartElement += skip;
            lin.Road.LineDirection = lin.Ean.Try.Direction;
            return r;
        }
        if (r == -2 && lin.LinearCharCount >= 3) {
            // On a swept line the digits are settled for the symbol's continuation.
            if (!attempts || EanPartialLine(ctx, P + skip) >= 3) lin.Ean.PartialRead = 1;
            lin.LineStartElement += skip;
            // The margin, the start guard, 4 elements a digit and the centre guard once past it.
            lin.ElementsConsumed = 4 + 4 * lin.LinearCharCount + (lin.Ean.Try.PastCentre ? 5 : 0);
        }
        if (r != -1 || !attempts || lin.Ean.Try.EndReached) break;
    }
    return -1;
}

}  // namespace vistrel
