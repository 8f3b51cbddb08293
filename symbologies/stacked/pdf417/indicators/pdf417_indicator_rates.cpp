#include "symbologies/stacked/pdf417/indicators/pdf417_indicator_rates.h"

#include <cstdlib>

namespace vistrel {
namespace {

constexpr int kRateWindow = 35;     // a first rate may lie within -35..35 rows per ten steps
constexpr int kRateTolerance = 15;  // a later one within 15 of the side's rate

int Sign(int v) { return v > 0 ? 1 : v < 0 ? -1 : 0; }

// Rows per ten steps between two readings of different steps.
int PairRate(const Pdf417IndicatorReading& a, const Pdf417IndicatorReading& b) {
    return (a.row - b.row) * 10 / (a.step - b.step);
}

// A rate that runs the same way as the side's (0 runs either way) and lies within 15 of it.
bool Agrees(int rate, int sideRate, int sideSign, bool window) {
    if (rate != 0 && sideSign != 0 && Sign(rate) != sideSign) return false;
    return !window || std::abs(rate - sideRate) <= kRateTolerance;
}

// The rate bins of the consensus: -35 and below, -34..-25, -24..-15, -14..-1, 0, 1..14,
// 15..24, 25..34, 35 and above; the rate each bin settles (0: none).
int RateBin(int rate) {
    if (rate <= -35) return 0;
    if (rate <= -25) return 1;
    if (rate <= -15) return 2;
    if (rate < 0) return 3;
    if (rate == 0) return 4;
    if (rate < 15) return 5;
    if (rate < 25) return 6;
    if (rate < 35) return 7;
    return 8;
}
constexpr int kBinRate[9] = {0, -30, -20, -10, 0, 10, 20, 30, 0};

// A smaller step when the rows pass too fast, a larger one when they hardly move.
void AdaptStep(int rate, int& step) {
    const int r = std::abs(rate);
    if (r > 15) {
        if (step > 7) step -= step / 4;
        else if (step > 1) step -= 1;
    } else if (r <= 4) {
        if (step < 8) step += 1;
        else step += step / 4;
    }
}

}  // namespace

int Pdf417RowRateConsensus(int side, Pdf417IndicatorReading* readings, int from, int count, int& rate) {
    int bins[9] = {};
    int f = 0;
    for (int i = from; i < count; ++i) {
        if (readings[i].side != side) continue;
        ++f;
        for (int j = from; j < count; ++j)
            if (j != i && readings[j].side == side && readings[j].step != readings[i].step)
                ++bins[RateBin(PairRate(readings[i], readings[j]))];
    }
    if (f < 2) return 0;
    const int needed = f * (f - 1) / 2;
    int settled = 0;
    for (int b = 0; b + 1 < 9 && !settled; ++b) {
        if (bins[b] + bins[b + 1] < needed) continue;
        settled = kBinRate[bins[b + 1] > bins[b] ? b + 1 : b];
        if (!settled) return 0;
    }
    if (!settled) return 0;
    rate = settled;
    // A reading stands when three quarters of its pairs run with the settled rate.
    const int agreeing = (3 * f - 3) / 4;
    for (int i = from; i < count; ++i) {
        if (readings[i].side != side) continue;
        int n = 0;
        for (int j = from; j < count; ++j)
            if (j != i && readings[j].side == side && readings[j].step != readings[i].step &&
                Agrees(PairRate(readings[i], readings[j]), rate, Sign(rate), true))
                ++n;
        if (n >= agreeing) readings[i].confirmed = 1;
    }
    return 1;
}

void Pdf417CheckReadingRates(Pdf417State& st, Pdf417RateCheck& check, int from, int to, int& step) {
    Pdf417IndicatorReading* rd = st.Readings;
    for (int i = from; i < to; ++i) {
        Pdf417IndicatorReading& r = rd[i];
        const int side = r.side == 5 ? kSideRight : kSideLeft;
        Pdf417SideRate& s = check.side[side];
        const int p = r.step > 0 ? 1 : 0;
        int& ref = s.reference[p];
        int& older = s.older[p];
        if (ref < 0) {
            ref = i;
            // The first line's readings start both stepping sides.
            if (r.step == 0 && s.reference[1] < 0) s.reference[1] = i;
            continue;
        }
        if (rd[ref].step == r.step) break;
        const int rate = PairRate(r, rd[ref]);
        int accepted = -1, acceptedRate = rate;
        if (!s.hasRate) {
            if (std::abs(rate) <= kRateWindow) {
                accepted = ref;
            } else if (older >= 0 && rd[older].step != r.step) {
                const int r2 = PairRate(r, rd[older]);
                if (std::abs(r2) <= kRateWindow) accepted = older, acceptedRate = r2;
            }
        } else if (Agrees(rate, s.rate, s.sign, !check.voteSettled)) {
            accepted = ref;
            s.fixed = true;
        }
        if (accepted >= 0) {
            r.confirmed = rd[accepted].confirmed = 1;
            s.rate = acceptedRate;
            if (acceptedRate != 0) s.sign = Sign(acceptedRate);
            s.hasRate = true;
            older = ref;
            ref = i;
            if (!check.voteSettled) AdaptStep(acceptedRate, step);
            continue;
        }
        s.inconsistent = true;
        if (s.fixed) {
            // Off a fixed rate: a misread, or a line that left its row.
            st.RowIndicators[side][r.row].value = -1;
        } else {
            older = ref;
            ref = i;
        }
    }
    for (int side = kSideLeft; side <= kSideRight; ++side) {
        Pdf417SideRate& s = check.side[side];
        const int code = side == kSideRight ? 5 : 4;
        int f = 0;
        for (int i = check.first; i < to; ++i) f += rd[i].side == code;
        int rate = 0;
        if (!s.inconsistent || f <= 4 || !Pdf417RowRateConsensus(code, rd, check.first, to, rate)) continue;
        s.rate = rate;
        s.sign = Sign(rate);
        s.hasRate = s.fixed = true;
        s.inconsistent = false;
        // The latest confirmed reading of each stepping side is the reference from now on.
        for (int p = 0; p < 2; ++p) {
            s.reference[p] = s.older[p] = -1;
            for (int i = check.first; i < to; ++i)
                if (rd[i].side == code && rd[i].confirmed && (rd[i].step > 0) == (p == 1)) s.reference[p] = i;
        }
    }
}

}  // namespace vistrel
