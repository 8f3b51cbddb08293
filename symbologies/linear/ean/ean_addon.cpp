/*
 * Reads the 2- or 5-digit add-on beside an EAN/UPC symbol and counts agreeing reads of it and of
 * the main symbol. EanReadAddOn needs a main symbol decoded first: it takes the kind and ink
 * spread from ctx.Linear.Ean.Try and scales its limits by that symbol's last digit. EanVoteAddOn
 * counts equal digit strings until one has enough reads to be selected, and EanAppendAddOn writes
 * the selected one behind the main data. The votes stay in ctx.Linear.Ean.Votes until
 * EanClearAddOnVotes empties the add-on table.
 */
#include <cstring>

#include "engine/context.h"
#include "symbologies/linear/ean/ean_digits.h"
#include "symbologies/linear/ean/ean_reader.h"
#include "symbologies/linear/ean/ean_tables.h"

namespace vistrel {

namespace {

// Element k steps from the gap: into the main symbol (k < 0) or into the add-on (k > 0);
// -1 outside the list.
struct AddOnWalk {
    const int* e;
    int count, start, step;
    bool Has(int k) const {
        const int i = start + step * k;
        return i >= 0 && i < count;
    }
    int At(int k) const { return Has(k) ? e[start + step * k] : -1; }
    // Has no bounds check; EanReadAddOn first confirms with Has that the digit's last element
    // exists.
    const int* Ptr(int k) const { return e + start + step * k; }
};

bool Between(int v, int lo, int hi) { return v >= lo && v <= hi; }

}  // namespace

// startIndex is the gap element and step leads away from the main symbol. Returns 2 or 5, or -1 on
// failure; out needs room for five digits and a terminating zero.
int EanReadAddOn(EngineContext& ctx, const int* elements, int count, int startIndex, int step,
                 uint8_t* out) {
    EanState& ean = ctx.Linear.Ean;
    const AddOnWalk w{elements, count, startIndex, step};
    if (step != 1 && step != -1) return -1;
    // Reference: the last digit and end guard of the main symbol, 11 modules.
    const bool upcE = ean.Try.Kind == 3 || ean.Try.Kind == 4;
    const int guard = upcE ? 6 : 3;
    for (int k = 1; k <= guard + 4; ++k)
        if (!w.Has(-k)) return -1;
    int r = 0;
    if (upcE) {
        for (int k = 3; k <= 10; ++k) r += w.At(-k);
    } else {
        // The guard has only 3 modules, so its middle element counts twice: 4 and the digit's 7
        // make 11. A UPC-E gets its 4 from the guard elements nearest the digit.
        r = w.At(-1) + 2 * w.At(-2) + w.At(-3);
        for (int k = 4; k <= 7; ++k) r += w.At(-k);
    }
    // The gap, then the add-on guard and first digit.
    if ((step > 0 ? count - startIndex : startIndex + 1) < 10 || !w.Has(9)) return -1;
    // At r = 110 a module is 10 wide, so the gap may measure 40 to 150.
    if (!Between(w.At(0), r * 4 / 11, r * 15 / 11)) return -1;
    int sum = 0;
    // The add-on guard (1, 1 and 2 modules) and first digit (7) also make 11 modules, so at r =
    // 110 their sum must be 90 to 130.
    for (int k = 1; k <= 7; ++k) {
        const int v = w.At(k);
        if (!Between(v, r * 7 / 110, r * 5 / 11)) return -1;
        sum += v;
    }
    if (!Between(sum, r * 9 / 11, r * 13 / 11)) return -1;
    if (!Between(w.At(2) + w.At(3), r * 25 / 110, r * 35 / 110)) return -1;
    // Records a guard whose digits may still fail; the test keeps an earlier 2.
    if (ean.AddOnSeen < 1) ean.AddOnSeen = 1;

    // Digits with their separators.
    EanTry t;  // the add-on's own width reference
    uint8_t codes[5];
    int n = 0;
    for (;;) {
        // Four digit elements and a two-element separator give starts at 4, 10, 16, 22 and 28.
        const int at = 4 + 6 * n;
        if (!w.Has(at + 3)) return -1;
        const uint8_t code = EanDecodeDigit(t, w.Ptr(at), step);
        if (code == 0) return -1;
        codes[n++] = code;
        const int digitWidth = t.CharWidth;
        const int next = at + 4;
        // Only after two or five digits can a space of at least 4 modules end the add-on;
        // otherwise a separator of 1.5 to 2.5 modules must follow.
        if ((n == 2 || n == 5) && w.Has(next) && w.At(next) >= digitWidth * 4 / 7) break;
        if (n == 5 || !w.Has(next + 1)) return -1;
        if (!Between(w.At(next) + w.At(next + 1), digitWidth * 15 / 70, digitWidth * 25 / 70)) return -1;
    }
    if ((n == 2 && !(ctx.Linear.AddOnSearch & 0x10)) || (n == 5 && !(ctx.Linear.AddOnSearch & 0x20))) return -1;
    uint8_t v[5];
    int pattern = 0;
    for (int i = 0; i < n; ++i) {
        const uint8_t code = EanCheckDigitWidths(w.Ptr(4 + 6 * i), step, codes[i], ean.Try.InkSpread);
        if (code == 0) return -1;
        v[i] = code & 0x0F;
        // The first digit gets the highest bit.
        if (code & 0x80) pattern |= 1 << (n - 1 - i);
    }
    if (n == 2) {
        // For 34 the remainder is 2, binary 10: first digit even, second odd.
        if (pattern != (10 * v[0] + v[1]) % 4) return -1;
    } else {
        // For 51234 the sum is 3 * 11 + 9 * 4 = 69, so entry 9 holds the required parity.
        if (pattern != EanAddOnParity[(3 * (v[0] + v[2] + v[4]) + 9 * (v[1] + v[3])) % 10]) return -1;
    }
    for (int i = 0; i < n; ++i) out[i] = static_cast<uint8_t>('0' + v[i]);
    out[n] = 0;
    ean.AddOnSeen = 2;
    ean.Votes.AddOnDirection = step;
    return n;
}

// Three modules of the digit, divided by 16: a digit 1120 wide gives 480, then 30.
int EanAddOnQuietWidth(const int* digit, int step) {
    int64_t width = 0;
    for (int k = 0; k < 4; ++k) width += digit[k * step];
    return static_cast<int>(width * 3 / 7 / 16);
}

// The entry that most recently reached RequiredReads, or was read again beyond it, is the selected
// one. A new string is refused with -1 once the table is full.
int EanVoteAddOn(EngineContext& ctx, const uint8_t* digits, int length) {
    EanVotes& votes = ctx.Linear.Ean.Votes;
    if (length < 1 || length > 5) return -1;
    for (int i = 0; i < votes.AddOnEntries; ++i) {
        EanAddOnEntry& a = votes.AddOns[i];
        if (a.Length != length || std::memcmp(a.Digits, digits, length) != 0) continue;
        ++a.Count;
        votes.AddOnLast = i;
        if (a.Count >= ctx.Linear.RequiredReads) votes.AddOnSelected = i;
        return 0;
    }
    if (votes.AddOnEntries >= kEanAddOnEntries) return -1;
    EanAddOnEntry& a = votes.AddOns[votes.AddOnEntries];
    std::memcpy(a.Digits, digits, length);
    a.Digits[length] = 0;
    a.Length = length;
    a.Count = 1;
    votes.AddOnLast = votes.AddOnEntries++;
    if (a.Count >= ctx.Linear.RequiredReads) votes.AddOnSelected = votes.AddOnLast;
    return 0;
}

// Only consecutive equal reads count, as a differing one restarts at 1. Returns 0 until
// MainRequired is reached, then the length.
int EanVoteMain(EngineContext& ctx, const uint8_t* digits) {
    EanVotes& votes = ctx.Linear.Ean.Votes;
    int n = 0;
    while (n < 13 && digits[n] != 0) ++n;
    if (n == 0) return 0;
    // Comparing the terminator too keeps a 12-digit read from matching the start of a 13-digit
    // one.
    if (votes.MainCount > 0 && std::memcmp(votes.Main, digits, static_cast<size_t>(n) + 1) == 0) {
        ++votes.MainCount;
    } else {
        std::memcpy(votes.Main, digits, static_cast<size_t>(n));
        votes.Main[n] = 0;
        votes.MainCount = 1;
    }
    if (votes.MainCount < votes.MainRequired) return 0;
    std::memcpy(ctx.Symbol.SymbolData, votes.Main, static_cast<size_t>(n) + 1);
    ctx.Symbol.DataLength = n;
    return n;
}

void EanClearAddOnVotes(EngineContext& ctx) {
    EanVotes& votes = ctx.Linear.Ean.Votes;
    votes.AddOnEntries = 0;
    // -1 makes EanAppendAddOn leave the data as it is.
    votes.AddOnSelected = -1;
    votes.AddOnLast = -1;
}

// Returns the new end of the data, or position unchanged when nothing is appended; DataLength is
// not touched here.
int EanAppendAddOn(EngineContext& ctx, int position) {
    EanVotes& votes = ctx.Linear.Ean.Votes;
    if (votes.AddOnSelected < 0 || votes.AddOnSelected >= votes.AddOnEntries) return position;
    const EanAddOnEntry& a = votes.AddOns[votes.AddOnSelected];
    if (position < 0 || position + a.Length + 1 > kDataBufferSize) return position;
    std::memcpy(ctx.Symbol.SymbolData + position, a.Digits, a.Length);
    ctx.Symbol.SymbolData[position + a.Length] = 0;
    votes.AppendedLength = a.Length;
    if (votes.AddOnEndsKnown && ctx.Source.WorkRecord != nullptr) {
        // The add-on's ends become the top-right and bottom-right corners (x, y).
        SymbolInfo& info = *ctx.Source.WorkRecord;
        info[18] = votes.AddOnEnds[1];
        info[19] = votes.AddOnEnds[0];
        info[20] = votes.AddOnEnds[3];
        info[21] = votes.AddOnEnds[2];
    }
    return position + a.Length;
}

}  // namespace vistrel
