#include "symbologies/linear/linear_chars.h"

#include <algorithm>

#include "engine/context.h"

namespace vistrel {

bool AppendLinearChar(EngineContext& ctx, uint8_t c) {
    LinearWorkArea& lin = ctx.Linear;
    if (lin.LinearCharCount < 0 || lin.LinearCharCount >= kLinearCharsMax) return false;
    lin.LinearChars[lin.LinearCharCount++] = c;
    ++lin.CharsThisTry;
    return true;
}

void ReverseChars(EngineContext& ctx) {
    LinearWorkArea& lin = ctx.Linear;
    const int n = std::clamp(lin.LinearCharCount, 0, kLinearCharsMax);
    std::reverse(lin.LinearChars, lin.LinearChars + n);
}

int64_t SumWidths(const int32_t* widths, int n) {
    int64_t s = 0;
    for (int i = 0; i < n; ++i) s += widths[i];
    return s;
}

}  // namespace vistrel

namespace vistrel {
int QuietZoneCheck(const int32_t* widths, int n, int reference) {
    if (reference <= 0 || n < 0) return 0;
    return SumWidths(widths, n) * 10 < static_cast<int64_t>(reference) * 16 ? 1 : 0;
}
}  // namespace vistrel
