// Code 128 symbol characters to data: code sets A, B and C, Shift, FNC1 (GS1-128), FNC3 and
// FNC4 (extended ASCII).
#include <cstring>

#include "engine/context.h"
#include "symbologies/linear/code128/code128_reader.h"
#include "symbologies/linear/code128/code128_tables.h"

namespace vistrel {

namespace {

constexpr int kFnc1 = 102, kFnc2 = 97, kFnc3 = 96, kShift = 98, kCodeC = 99;

// What a value means in code set A or B.
enum class Meaning { Data, CodeA, CodeB, CodeC, Shift, Fnc1, Fnc2, Fnc3, Fnc4 };

Meaning MeaningAB(char set, int v) {
    if (v < 96) return Meaning::Data;
    switch (v) {
    case kFnc3: return Meaning::Fnc3;
    case kFnc2: return Meaning::Fnc2;
    case kShift: return Meaning::Shift;
    case kCodeC: return Meaning::CodeC;
    case 100: return set == 'A' ? Meaning::CodeB : Meaning::Fnc4;
    case 101: return set == 'A' ? Meaning::Fnc4 : Meaning::CodeA;
    default: return Meaning::Fnc1;  // 102
    }
}

int CharacterAB(char set, int v) {
    if (set == 'A') return v < 64 ? v + 32 : v - 64;
    return v + 32;
}

}  // namespace

int Code128Interpret(EngineContext& ctx, const uint8_t* values, int n) {
    LinearWorkArea& lin = ctx.Linear;
    Code128State& s = lin.Code128;
    lin.SymbolElementCount = n * 6 + 1;
    s.DataLength = 0;
    if (n < 3 || values[0] < kCode128StartA || values[0] > kCode128StartC) return -1;
    uint8_t* out = ctx.Symbol.SymbolData;
    const int room = kDataBufferSize - 1;
    int length = 0;
    bool enabled = true;
    char set = static_cast<char>('A' + values[0] - kCode128StartA);
    bool shifted = false;       // the next value is read in the other of sets A and B
    bool fnc4Latched = false;   // extended ASCII for every data character
    bool fnc4Single = false;    // the next data character toggles the extended mode
    bool lastWasFnc4 = false;   // the previous value (a Shift in between counts as adjacent)
    auto emit = [&](int byte) {
        if (!enabled) return true;
        if (length >= room) return false;
        out[length++] = static_cast<uint8_t>(byte);
        return true;
    };
    char setBeforeLast = set;
    for (int pos = 1; pos <= n - 2; ++pos) {
        const int v = values[pos];
        if (pos == n - 2) setBeforeLast = shifted ? (set == 'A' ? 'B' : 'A') : set;
        if (v >= kCode128StartA) return -1;
        const char current = shifted ? (set == 'A' ? 'B' : 'A') : set;
        shifted = false;
        if (current == 'C') {
            if (v < 100) {
                if (!emit('0' + v / 10) || !emit('0' + v % 10)) return -1;
            } else if (v == kFnc1) {
                if (pos == 1) s.Gs1Flag = 1;
                else if (pos != 2 && !emit(29)) return -1;
            } else if (v == 100 || v == 101) {
                set = v == 100 ? 'B' : 'A';
            } else {
                return -1;
            }
            lastWasFnc4 = false;
            continue;
        }
        switch (MeaningAB(current, v)) {
        case Meaning::Data: {
            const bool extended = fnc4Latched != fnc4Single;
            fnc4Single = false;
            if (!emit((CharacterAB(current, v) + (extended ? 128 : 0)) & 0xFF)) return -1;
            lastWasFnc4 = false;
            break;
        }
        case Meaning::CodeA: set = 'A'; lastWasFnc4 = false; break;
        case Meaning::CodeB: set = 'B'; lastWasFnc4 = false; break;
        case Meaning::CodeC: set = 'C'; lastWasFnc4 = false; break;
        case Meaning::Shift: shifted = true; break;  // keeps an FNC4 before it adjacent
        case Meaning::Fnc1:
            if (pos == 1) s.Gs1Flag = 1;
            else if (pos != 2 && !emit(29)) return -1;
            lastWasFnc4 = false;
            break;
        case Meaning::Fnc2: lastWasFnc4 = false; break;
        case Meaning::Fnc3:
            length = 0;
            enabled = false;
            lastWasFnc4 = false;
            break;
        case Meaning::Fnc4:
            if (lastWasFnc4) {
                fnc4Latched = !fnc4Latched;  // two in a row latch or unlatch
                fnc4Single = false;
                lastWasFnc4 = false;
            } else {
                fnc4Single = true;
                lastWasFnc4 = true;
            }
            break;
        }
    }
    // A change of code set just before the check character announces a composite component.
    if (s.Gs1Flag && (lin.Road.CompositePending & 0x700) && n >= 3) {
        const int v = values[n - 2];
        const bool change = setBeforeLast == 'C' ? (v == 100 || v == 101)
                                                 : (v == kCodeC || (v == 100 && setBeforeLast == 'A') ||
                                                    (v == 101 && setBeforeLast == 'B'));
        if (change) lin.Road.CompositeLinkFlag = 1;
    }
    out[length] = 0;
    s.DataLength = length;
    ctx.Symbol.DataLength = length;
    return 0;
}

}  // namespace vistrel
