// The module count of a clock track: two grey profiles just inside the track, their element
// widths, and the more regular of the two.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/context.h"
#include "engine/primitives/grey_profile.h"
#include "engine/primitives/pixel_access.h"
#include "engine/primitives/pixel_walks.h"
#include "engine/primitives/saturate.h"
#include "engine/primitives/scan_line.h"
#include "symbologies/datamatrix/clock/dm_clock.h"
#include "symbologies/datamatrix/finder/dm_lines.h"

namespace vistrel {

namespace {

// Bilinear samples from the pixel (x, y) with the given unit-step parts (x 1024) and senses,
// into the ScanProfile buffer; stops before a column or row would reach the image's last one.
int DmSampleProfileLine(EngineContext& ctx, int partX, int partY, int x, int y, int n, int senseX, int senseY) {
    const ImageGeometry& g = ctx.Geometry;
    uint8_t* out = ctx.Linear.ScanGrey.get();
    const int capacity = static_cast<int>(ctx.Linear.ScanGrey.size);
    if (out == nullptr || x < 1 || y < 1 || x >= g.ImageWidth - 1 || y >= g.ImageHeight - 1) return 0;
    n = std::min(n, capacity);
    int fx = 0, fy = 0, written = 0;
    // x and y stay in [1, size - 2], so the four pixels lie in the image.
    const GreyRows grey = GreyRows::Working(ctx);
    while (written < n) {
        const int64_t G00 = grey.Within(x, y), G10 = grey.Within(x + senseX, y);
        const int64_t G01 = grey.Within(x, y + senseY), G11 = grey.Within(x + senseX, y + senseY);
        const int64_t v = (G00 * (1024 - fx) * (1024 - fy) + G10 * fx * (1024 - fy) + G01 * (1024 - fx) * fy +
                           G11 * fx * fy) >> 20;
        out[written++] = static_cast<uint8_t>(v);
        fx += partX;
        if (fx >= 1024) {
            fx -= 1024;
            x += senseX;
            if (x >= g.ImageWidth - 1 || x < 1) break;
        }
        fy += partY;
        if (fy >= 1024) {
            fy -= 1024;
            y += senseY;
            if (y >= g.ImageHeight - 1 || y < 1) break;
        }
    }
    return written;
}

int DmSampleTrackProfile(EngineContext& ctx, bool yMajor, int g, ImagePoint q, int Lt, int sv) {
    const float s = sv / 1024.0f;
    const float r = std::sqrt(s * s + 1.0f);
    const int major = SaturatingTrunc(1024.0f / r), minor = SaturatingTrunc(1024.0f * std::fabs(s) / r);
    const int minorSense = s > 0 ? g : -g;
    return yMajor ? DmSampleProfileLine(ctx, minor, major, q.x / 32, q.y / 32, Lt / 32, minorSense, g)
                  : DmSampleProfileLine(ctx, major, minor, q.x / 32, q.y / 32, Lt / 32, g, minorSense);
}

// Cuts a record at its first irregular width; returns (good, bad).
void ScanWidths(DmClockProfile& r, int& good, int& bad) {
    const int n = r.count;
    good = 0;
    if (n < 3 || r.e[0] > 2 * r.e[1]) {
        bad = n;
        return;
    }
    int ref = r.e[1];
    for (int j = 2; j < r.count; ++j) {
        const int lo = std::min(r.e[j], ref), hi = std::max(r.e[j], ref);
        if (hi <= (13 * lo + 5) / 10) {
            ++good;
            ref = (r.e[j] + ref + 1) / 2;
        } else if ((hi > (19 * lo + 5) / 10 && j == n - 1) || hi > (32 * lo + 5) / 10) {
            r.count = j;
            break;
        }
    }
    bad = r.count - good;
}

}  // namespace

int DmCheckElementWidths(DmClockProfile* records) {
    int good[2], bad[2];
    for (int i = 0; i < 2; ++i) ScanWidths(records[i], good[i], bad[i]);
    int k;
    if (std::abs(records[0].count - records[1].count) > 10)
        k = records[1].count > records[0].count ? 1 : 0;
    else if (bad[0] == bad[1])
        k = good[1] >= good[0] ? 1 : 0;
    else
        k = bad[1] < bad[0] ? 1 : 0;
    DmClockProfile& r = records[k];
    if (r.count > 0) r.e[0] -= 16;
    for (int i = 0; i < r.count; ++i) r.e[i] *= 2;
    return k;
}

int DmCountClockModules(EngineContext& ctx, int a, int sx, int sy, ImagePoint P, ImagePoint C, int s,
                        DmModulePair pair, const LineEquation& line, DmClockProfile& out) {
    const int sv = a == -1 ? DmSlopeOnY(line) : DmSlopeOnX(line);
    ImagePoint S0;
    const int bx = a == -1 ? sx : -sx, by = a == -1 ? -sy : sy;
    // One module and two pixels back from the start, less where the image ends sooner.
    int back = pair.along + 64;
    while (!StepAlongLine(ctx, a, bx, by, P, S0, back, sv)) {
        if (back <= 32) return 0;
        back /= 2;
    }
    const double dx = C.x - S0.x, dy = C.y - S0.y;
    const int Lt = SaturatingTrunc(std::sqrt(static_cast<float>(dx * dx + dy * dy)));
    const int u = pair.along / 4 >= 48 ? pair.along / 4 : 32;
    DmClockProfile* records = ctx.DataMatrix.CountRecords;
    const int ix = a == -1 ? -sx : sx, iy = a == -1 ? sy : -sy;
    // Edges at the slope extremes of each profile; where that gives no count, at its mid-level
    // crossings, which separate small modules more surely.
    int k = 0;
    for (const bool midLevel : {false, true}) {
        for (int i = 0; i < 2; ++i) {
            ImagePoint q;
            if (!StepAlongLine(ctx, -a, ix, iy, S0, q, (i + 1) * u, s)) {
                out.count = 0;
                return 0;
            }
            const int n = DmSampleTrackProfile(ctx, a == -1, a == -1 ? sy : sx, q, Lt, sv);
            ctx.Profile.Count = n;
            if (n <= 0) {
                out.count = 0;
                return 0;
            }
            records[i].x = q.x, records[i].y = q.y;
            records[i].count = midLevel ? ScanLineEdges(ctx, 1, records[i].e, kDmClockWidths)
                                        : ExtractLineEdges(ctx, kEdgesNoQuietZone, ctx.Linear.ScanGrey.get(), n,
                                                           records[i].e, kDmClockWidths);
        }
        k = DmCheckElementWidths(records);
        if (records[k].count >= 8 && records[k].count <= 145) break;
        if (midLevel) {
            out.count = 0;
            return 0;
        }
    }
    out.x = records[k].x, out.y = records[k].y, out.count = records[k].count;
    std::copy(records[k].e, records[k].e + records[k].count, out.e);
    return 1;
}

}  // namespace vistrel
