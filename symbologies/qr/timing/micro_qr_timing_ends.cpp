/*
 * Finds the far ends of the two timing patterns from grey profiles instead of module by module.
 * MicroQrModulePitch measures the row and then the column: a fan of seven lines leaves box corner
 * 0, the line at the sharpest change of contrast is chosen, and its samples are turned into light
 * and dark runs whose count leads to the last module. Directions are vectors of length 128
 * pointing from the end back to the finder, so sampling steps carry the opposite sign. The runs
 * are counted against ctx.Symbol.SymbolSize while the fan uses n, so both must describe the same
 * symbol.
 */
#include "symbologies/qr/timing/micro_qr_timing_ends.h"

#include <cmath>

#include "engine/context.h"
#include "engine/primitives/pixel_access.h"
#include "symbologies/qr/qr_points.h"

namespace vistrel {

namespace {

// A line sampled five times per module from F0: the step between samples and their count.
struct SampleWalk {
    ImagePoint Step;
    int Count = 0;
};

// r := m d / 128; the step is -(r / 5) and the count covers L plus two modules.
bool SetupWalk(int m, int l, ImagePoint d, SampleWalk& walk) {
    // With m = 160 and d.x = -128, rx is -160 and the step +32. For a length of 2560 the count is
    // (320 + 2560) / 160 * 5 = 90 samples, 18 modules.
    const float rx = static_cast<float>((int64_t{m} * d.x) / 128);
    const float ry = static_cast<float>((int64_t{m} * d.y) / 128);
    // A zero pitch or direction would divide by zero below and never advance.
    if (rx == 0.0f && ry == 0.0f) return false;
    const float r = std::sqrt(rx * rx + ry * ry);
    walk.Count = SaturatingTrunc(static_cast<float>(SaturatingTrunc(r + r + static_cast<float>(l))) / r * 5);
    walk.Step = {-SaturatingTrunc(rx / 5), -SaturatingTrunc(ry / 5)};
    return true;
}

// Walks the fan line with its two companions (a third of a module and one module beside
// it) and sums the contrast to the third line and the greys of the one-module line.
bool FanSums(const EngineContext& ctx, ImagePoint f0, int m, int q, int l, ImagePoint d,
             int side, int& contrast, int& beside) {
    // The sign puts both companions outside the symbol: above the row for side 0, left of the
    // column for side 1.
    const int sign = side == 0 ? 1 : -1;
    const int64_t ax = -int64_t{d.y} * q * sign, ay = int64_t{d.x} * q * sign;
    ImagePoint main = f0;
    ImagePoint third = PtAdd(f0, {ClampToInt(ax / 384), ClampToInt(ay / 384)});
    ImagePoint one = PtAdd(f0, {ClampToInt(ax / 128), ClampToInt(ay / 128)});
    SampleWalk walk;
    if (!SetupWalk(m, l, d, walk) || walk.Count > kFanMaxSamples) return false;
    contrast = beside = 0;
    for (int i = 0; i < walk.Count; ++i) {
        // One point of the three outside the image voids the whole line, since sums over fewer
        // samples could not be compared with the other lines.
        if (!Inside1024(ctx, main) || !Inside1024(ctx, third) || !Inside1024(ctx, one)) return false;
        contrast += std::abs(Grey1024(ctx, main) - Grey1024(ctx, third));
        beside += Grey1024(ctx, one);
        main = PtAdd(main, walk.Step);
        third = PtAdd(third, walk.Step);
        one = PtAdd(one, walk.Step);
    }
    return true;
}

// The fan end beside `from` a quarter module across the row, by the direction of `from`.
ImagePoint FanOffset(ImagePoint d, int q) {
    return {ClampToInt(((int64_t{d.y} * q) / 128) / 4), ClampToInt((-((int64_t{d.x} * q) / 128)) / 4)};
}

ImagePoint Direction(ImagePoint from, ImagePoint to, int l) {
    return {ClampToInt((int64_t{to.x - from.x} * 128) / l), ClampToInt((int64_t{to.y - from.y} * 128) / l)};
}

// Measures one timing pattern from F0 past its finder corner F (F2 the inner corner).
int MeasureSide(EngineContext& ctx, const ImagePoint box[4], int corner, int side, int n,
                ImagePoint& end) {
    const ImagePoint f0 = box[0], f = box[corner], f2 = box[2];
    // m is the pitch along the pattern and q the pitch across it; they differ when the symbol is
    // tilted.
    const int m = SaturatingTrunc(DistanceBy32(f0, f) / 6);
    const int q = SaturatingTrunc(DistanceBy32(f, f2) / 6);
    const ImagePoint t3 = PtAdd(f0, PtMulDiv(PtSub(f, f0), n - 1, 6));
    const int l = SaturatingTrunc(DistanceBy32(f0, t3));
    // Direction divides by l, so a zero length has to stop here.
    if (l == 0) return -1;

    ImagePoint t[kFanLines], d[kFanLines];
    int a[kFanLines], b[kFanLines];
    // Ends 3, 2, 1, 0 a quarter module apart one way, then 4, 5, 6 the other way.
    static constexpr int kOrder[kFanLines] = {3, 2, 1, 0, 4, 5, 6};
    ImagePoint previous{};
    for (int s = 0; s < kFanLines; ++s) {
        // The order matters, because an end is placed from a neighbour already computed, starting
        // with the extrapolated end 3.
        const int k = kOrder[s];
        if (k == 3) t[k] = t3;
        else if (k < 3) t[k] = PtAdd(t[k + 1], FanOffset(previous, q));
        else t[k] = PtSub(t[k - 1], FanOffset(previous, q));
        if (!Inside1024(ctx, t[k])) return -1;
        d[k] = Direction(t[k], f0, l);
        previous = d[k];
        a[k] = FanLineContrast(ctx, f0, m, q, l, d[k], side);
        b[k] = FanLineBesideGrey(ctx, f0, m, q, l, d[k], side);
        if (a[k] < 0 || b[k] < 0) return -1;
    }
    int steps[kFanLines - 1];
    AbsDifferences(a, kFanLines, steps);
    int k = LargestValueIndex(steps, kFanLines - 1);
    // The largest jump lies between lines k and k + 1, and the one with the smaller grey sum
    // beside it, the darker side, is taken. Equal sums take k + 1, which stays in range because k
    // is at most 5.
    if (b[k] >= b[k + 1]) ++k;
    const int length = SaturatingTrunc(DistanceBy32(f0, t[k]));
    if (length == 0) return -1;
    return MicroQrTimingEnd(ctx, f0, end, m, length, Direction(t[k], f0, length));
}

}  // namespace

float DistanceBy32(ImagePoint p, ImagePoint q) {
    // Differences are cut to whole pixels first, so 100 counts as 3 pixels and comes back as 96.
    // Points less than a pixel apart on both axes give 0, which callers test for.
    const float dx = static_cast<float>((p.x - q.x) / 32), dy = static_cast<float>((p.y - q.y) / 32);
    return std::sqrt(dx * dx + dy * dy) * 32;
}

int MicroQrModulePitch(EngineContext& ctx, const ImagePoint box[4], int n) {
    ImagePoint* outline = ctx.Qr.MicroQrOutline;
    ctx.Lines.FinderSideExtent = PtMaxAbs(PtSub(box[0], box[1])) / 32;
    // A failed row returns before the column is measured. Outline corner 0 is not written here.
    if (MeasureSide(ctx, box, 1, 0, n, outline[1]) != 0) return -1;
    return MeasureSide(ctx, box, 3, 1, n, outline[3]);
}

int FanLineContrast(const EngineContext& ctx, ImagePoint f0, int m, int q, int l, ImagePoint d,
                    int side) {
    int contrast, beside;
    // Both sums are built from absolute differences or greys, so -1 stands apart as the failure
    // value.
    return FanSums(ctx, f0, m, q, l, d, side, contrast, beside) ? contrast : -1;
}

int FanLineBesideGrey(const EngineContext& ctx, ImagePoint f0, int m, int q, int l,
                      ImagePoint d, int side) {
    int contrast, beside;
    return FanSums(ctx, f0, m, q, l, d, side, contrast, beside) ? beside : -1;
}

void AbsDifferences(const int* a, int n, int* out) {
    for (int j = 0; j + 1 < n; ++j) out[j] = std::abs(a[j] - a[j + 1]);
}

int LargestValueIndex(const int* s, int n) {
    int best = 0;
    for (int i = 1; i < n; ++i)
        if (s[i] > s[best]) best = i;
    return best;
}

int MicroQrTimingEnd(const EngineContext& ctx, ImagePoint f0, ImagePoint& end, int m, int l,
                     ImagePoint d) {
    int samples[kTimingProfileSize];
    const int f = SampleGreyProfile(ctx, f0, samples, m, l, d);
    if (f < 0) return -1;
    BinariseByBlocks(samples, f, 16);
    int centre, last;
    TimingRunsEnd(ctx, samples, f, centre, last);
    if (centre >= kTimingProfileSize) return -1;
    // The division and truncation match those of SetupWalk, so the end falls exactly on the sample
    // numbered centre.
    const ImagePoint step{SaturatingTrunc(static_cast<float>((int64_t{m} * d.x) / 128) / 5),
                          SaturatingTrunc(static_cast<float>((int64_t{m} * d.y) / 128) / 5)};
    end = PtSub(f0, PtScale(step, centre));
    return 0;
}

int SampleGreyProfile(const EngineContext& ctx, ImagePoint start, int* out, int m, int l,
                      ImagePoint d) {
    SampleWalk walk;
    if (!SetupWalk(m, l, d, walk) || walk.Count >= kTimingProfileSize) return -1;
    ImagePoint p = start;
    for (int i = 0; i < walk.Count; ++i) {
        if (!Inside1024(ctx, p)) return -1;
        out[i] = Grey1024(ctx, p);
        p = PtAdd(p, walk.Step);
    }
    return walk.Count;
}

void BinariseByBlocks(int* s, int n, int block) {
    constexpr int kMaxBlocks = kTimingProfileSize / 16;
    // An unsupported block size or length leaves the samples as raw greys.
    if (n <= 0 || block != 16 || n > kTimingProfileSize) return;
    int threshold[kMaxBlocks];
    // 90 samples make 5 full blocks and a sixth of 10 samples.
    const int full = n / block, blocks = (n + block - 1) / block;
    for (int b = 0; b < full; ++b) {
        int sum = 0;
        for (int j = 0; j < block; ++j) sum += s[b * block + j];
        threshold[b] = sum / block;
    }
    if (blocks > full) {
        // The partial last block takes the previous block's threshold (its own average when
        // it is the only block).
        int sum = 0;
        for (int j = full * block; j < n; ++j) sum += s[j];
        threshold[full] = full > 0 ? threshold[full - 1] : sum / (n - full * block);
    }
    // The first two blocks lie along the finder's dark side, where a block's own average would
    // split plain dark into noise. The third block lifts them: 30, 34, 110 become 58 and 72 for
    // the first two. q1 is saved because both results need the old value.
    if (blocks >= 3) {
        const int q1 = threshold[1], q2 = threshold[2];
        threshold[0] = (threshold[0] + q1 + q2) / 3;
        threshold[1] = (q1 + q2) / 2;
    }
    for (int j = 0; j < n; ++j) s[j] = s[j] > threshold[j / block] ? 1 : 0;
}

int TimingRunsEnd(const EngineContext& ctx, int* s, int n, int& centre, int& end) {
    // From the middle of module 0 the finder's dark side covers 6.5 modules, about 32 samples at
    // five each. Forcing them dark keeps run 0 whole and makes the first colour 0.
    for (int j = 0; j < 32 && j < n; ++j) s[j] = 0;
    int runs[kTimingMaxRuns];
    int count = 0;
    for (int pos = 0, colour = 0; pos < n && count < kTimingMaxRuns; colour ^= 1) {
        // A single sample of the other colour stays inside the run.
        int length = 0;
        // Looking one sample ahead bridges a lone outlier: 0 0 1 0 0 is one run of five, while two
        // in a row end it.
        while (pos < n && (s[pos] == colour || (pos + 1 < n && s[pos + 1] == colour))) {
            ++length;
            ++pos;
        }
        if (length == 0) break;
        runs[count++] = length;
    }
    const int size = ctx.Symbol.SymbolSize;
    // Run 0 is the finder, run 1 the light module 7, and run k module k + 6, so the last module is
    // run size - 7. For size 11, runs 33, 5, 5, 5, 6 give a sum of 48, centre 51 and end 54.
    if (size >= 9 && count > size - 7) {
        int sum = 0;
        for (int k = 0; k <= size - 8; ++k) sum += runs[k];
        const int last = runs[size - 7];
        centre = sum + last / 2;
        end = sum + last;
    } else {
        // With too few runs the end is placed by the nominal five samples per module: size 11
        // gives centre 52 and end 55.
        centre = 5 * (size - 1) + 2;
        end = centre + 3;
    }
    return centre;
}

}  // namespace vistrel
