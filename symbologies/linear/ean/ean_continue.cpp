// An EAN/UPC symbol continued over several lines: a line that ended inside the symbol kept
// its settled digits; a later line, swept along the bar edge of the last of them, finds that
// digit again and reads on to the guards.
#include <algorithm>

#include "engine/context.h"
#include "symbologies/linear/ean/ean_digits.h"
#include "symbologies/linear/ean/ean_guards.h"
#include "symbologies/linear/ean/ean_reader.h"

namespace vistrel {

namespace {

constexpr int kEanDigitsMax = 12;

// The element index after the last known digit on this line (where P starts a few elements
// before it), -1 when no start position decodes to that digit.
int Synchronise(EanTry& t, const int* P, int count, uint8_t last) {
    const int width = t.LastWidth;
    for (int at = 0; at < 5 && count - at >= 8; ++at) {
        t.LastWidth = width;
        if (EanDecodeDigit(t, P + at, 1) == last) return at + 4;
    }
    t.LastWidth = width;
    return -1;
}

}  // namespace

int EanContinueLine(EngineContext& ctx, const int* P, int count, int resumeIndex, uint8_t* keptEnd) {
    LinearWorkArea& lin = ctx.Linear;
    EanState& ean = lin.Ean;
    EanTry& t = ean.Try;
    lin.ElementsConsumed = 0;
    const int known = lin.LinearCharCount;
    if (!ean.PartialRead || known < 3 || known >= kEanDigitsMax || keptEnd <= lin.LinearChars || t.Kind > 2)
        return -1;
    const int back = std::min(2, resumeIndex);
    P -= back;
    count += back;
    int idx = Synchronise(t, P, count, ean.LastRawCode);
    if (idx < 0) return -1;
    int digits = known, added = 0;
    for (;;) {
        if (!t.PastCentre && (digits == 4 || digits == 6)) {
            // After 6 digits a six-element guard ends a UPC-E; a centre guard after 4 digits
            // makes an EAN-8, after 6 an EAN-13.
            if (digits == 6 && EanCheckUpcEGuard(ctx, P + idx, 6, count - idx, t.LastWidth) == 1) {
                if (t.ShortQuietZone) return -1;
                t.Kind = 3;
                lin.ElementsConsumed = idx + 6;
                return added;
            }
            if (count - idx >= 5 && EanCheckCentreGuard(ctx, P + idx, t.LastWidth)) {
                if (digits == 4 && t.ShortQuietZone) return -1;
                t.Kind = digits == 4 ? 2 : 1;
                t.PastCentre = 1;
                idx += 5;
            } else if (digits == 6) {
                break;
            }
        } else if (t.PastCentre && digits == (t.Kind == 2 ? 8 : kEanDigitsMax)) {
            if (!EanCheckEndGuard(ctx, P + idx, count - idx, t.LastWidth)) return -1;
            lin.ElementsConsumed = idx + 3;
            return added;
        }
        if (count - idx < 8 || digits >= kEanDigitsMax || lin.LinearCharCount >= kLinearCharsMax) break;
        const uint8_t code = EanDecodeDigit(t, P + idx, 1);
        if (code == 0) break;
        const uint8_t settled = EanCheckDigitWidths(P + idx, 1, code, t.PastCentre ? -t.InkSpread : t.InkSpread);
        if (settled == 0) break;
        lin.LinearChars[lin.LinearCharCount++] = settled;
        ean.LastRawCode = code;
        ++digits;
        ++added;
        idx += 4;
    }
    // The line ends or fails inside the symbol: the digits read stay for the next line.
    lin.ElementsConsumed = idx;
    return -1;
}

}  // namespace vistrel
