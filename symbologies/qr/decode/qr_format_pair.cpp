// Format information of two-finder candidates: each way the pair's boxes can fill the finder
// roles is read in turn; the exact reading beside the corner finder, else the fewest
// corrected bits, else the regularity of the timing pattern decides.
#include "symbologies/qr/decode/qr_format_pair.h"

#include <cmath>

#include "engine/context.h"
#include "engine/primitives/grey_profile.h"
#include "engine/primitives/saturate.h"
#include "symbologies/qr/decode/qr_format.h"
#include "symbologies/qr/qr_tables.h"
#include "symbologies/qr/timing/qr_timing_edges.h"
#include "symbologies/qr/qr_points.h"
#include "symbologies/qr/routes/qr_two_finder.h"

namespace vistrel {

namespace {

constexpr int kRoleCorner = 0, kRoleBottomLeft = 1, kRoleTopRight = 2;
// Line masks of the readings: copy 2 only (lines 2 and 3), and copy 1 with the side
// finder's half of copy 2 (lines 0, 1 and 3, or 0, 1 and 2).
constexpr int kMaskCopy2 = kQrFormatLine2 | kQrFormatLine3;
constexpr int kMaskWithTopRight = kQrFormatLine0 | kQrFormatLine1 | kQrFormatLine3;
constexpr int kMaskWithBottomLeft = kQrFormatLine0 | kQrFormatLine1 | kQrFormatLine2;
constexpr int kTimingWidthCapacity = 512;

// Box `box` into role `role`, its corners taken from corner `first` on; thresholds and
// offsets go with the finder.
void AssignRole(EngineContext& ctx, int role, int box, int first) {
    const QrFinderBox& b = ctx.Qr.QrFinderBoxes[box];
    QrFinderCornerSet& set = ctx.Qr.QrFinderCornerSets.Sets[role];
    // Starting at corner 0, 1 or 3 puts the box's own corner 0 at set index 0, 3 or 1, which is
    // the symbol's outer corner for the corner, bottom-left and top-right role.
    for (int n = 0; n < 4; ++n) set.Corners[n] = b.Corners[(first + n) % 4];
    for (int n = 0; n < 4; ++n) set.Midpoints[n] = PtMid(set.Corners[n], set.Corners[(n + 1) % 4]);
    set.Threshold = b.Threshold;
    set.Offset = b.Offset;
}

// One reading of the format lines with the roles as assigned.
struct FormatTry {
    // The next reading overwrites the shared corner sets and raw words, so a try keeps its own
    // copies for RestoreTry.
    int Word = -1;
    int16_t Out = -1;
    QrFinderCornerSet Sets[3];
    int16_t RawWords[8] = {};
};

void ReadTry(EngineContext& ctx, int lineMask, FormatTry& t) {
    t.Word = QrFinderFormatWords(ctx, lineMask, t.Out);
    // The low four bits of -1 read as 15, so a failed try loses to a real correction count, which
    // is at most 2.
    if (t.Word < 0) t.Out = -1;
    for (int k = 0; k < 3; ++k) t.Sets[k] = ctx.Qr.QrFinderCornerSets.Sets[k];
    for (int k = 0; k < 8; ++k) t.RawWords[k] = ctx.Qr.QrFormatRawWords[k];
}

void RestoreTry(EngineContext& ctx, const FormatTry& t) {
    for (int k = 0; k < 3; ++k) ctx.Qr.QrFinderCornerSets.Sets[k] = t.Sets[k];
    for (int k = 0; k < 8; ++k) ctx.Qr.QrFormatRawWords[k] = t.RawWords[k];
}

int CorrectionBits(int16_t out) { return out & 0xF; }

// Copy 1 beside the corner finder read exactly.
bool ExactBesideCorner(const FormatTry& t) {
    return t.Word >= 0 && (t.Out & 0x8000) != 0 && CorrectionBits(t.Out) == 0;
}

// The far end of the timing line from s, and its regularity, for QrFormatLineProfiles.
int TimingRegularity(EngineContext& ctx, ImagePoint s, ImagePoint q, ImagePoint sweep,
                     ImagePoint step, int modules) {
    ImagePoint end;
    QrEdgeLineByTiming(ctx, s, q, PtAdd(q, sweep), end, modules, 6, 0);
    return QrEdgeWidthsAlongLine(ctx, s.x, s.y, end.x, end.y, step.x, step.y, modules);
}

void SetPresence(EngineContext& ctx, int corner, int bottomLeft, int topRight) {
    ctx.Qr.QrFinderPresence[0] = static_cast<uint8_t>(corner);
    ctx.Qr.QrFinderPresence[1] = static_cast<uint8_t>(bottomLeft);
    ctx.Qr.QrFinderPresence[2] = static_cast<uint8_t>(topRight);
}

int DiagonalPair(EngineContext& ctx, FormatTry& a, FormatTry& b) {
    QrWorkArea& qr = ctx.Qr;
    // A diagonal pair can be read either way round by a half turn, so both assignments are tried;
    // each box's starting corner shifts by two between them.
    AssignRole(ctx, kRoleTopRight, 0, 3);
    AssignRole(ctx, kRoleBottomLeft, 1, 1);
    ReadTry(ctx, kMaskCopy2, a);
    AssignRole(ctx, kRoleTopRight, 1, 3);
    AssignRole(ctx, kRoleBottomLeft, 0, 1);
    ReadTry(ctx, kMaskCopy2, b);
    if (a.Word < 0 && b.Word < 0) return -1;
    // The tie-break sets one Out to -1, which turns its count into 15 for the comparison below. It
    // measures with the corner sets of the second reading, which are still in place here.
    if (CorrectionBits(a.Out) == CorrectionBits(b.Out))
        QrFormatLineProfiles(ctx, qr.QrFinderCornerSets.Sets[kRoleBottomLeft],
                             qr.QrFinderCornerSets.Sets[kRoleTopRight], b.Out, a.Out, 0);
    // The shared state belongs to the second reading by now, so just the first one needs restoring
    // when it wins.
    if (CorrectionBits(a.Out) < CorrectionBits(b.Out)) {
        RestoreTry(ctx, a);
        return a.Word;
    }
    return b.Word;
}

// The side pair's two readings: corner and top-right finder (roles 1), corner and
// bottom-left finder (roles 2).
int SidePair(EngineContext& ctx, FormatTry& one, FormatTry& two) {
    QrWorkArea& qr = ctx.Qr;
    const int f1 = QrCompareDiagonals(ctx) == 1 ? 0 : 1, f2 = 1 - f1;
    const ImagePoint* p1 = qr.QrFinderBoxes[f1].Corners;
    const ImagePoint* p2 = qr.QrFinderBoxes[f2].Corners;
    // Each sum adds one side of either box, and opposite sides cancel. For square boxes six
    // modules wide, one sum is near zero and the other near twelve modules long, which tells in
    // which direction the boxes are a quarter turn apart.
    const ImagePoint u = PtAdd(PtSub(p2[0], p2[3]), PtSub(p1[1], p1[0]));
    const ImagePoint v = PtAdd(PtSub(p2[0], p2[1]), PtSub(p1[3], p1[0]));
    const auto square = [](ImagePoint w) { return int64_t{w.x} * w.x + int64_t{w.y} * w.y; };
    const bool uShorter = square(u) < square(v);
    // The same pair fits two readings: cornerFirst as the corner with the other box at its top
    // right, or cornerSecond as the corner with the other box below it.
    const int cornerFirst = uShorter ? f2 : f1, cornerSecond = uShorter ? f1 : f2;

    AssignRole(ctx, kRoleCorner, cornerFirst, 0);
    AssignRole(ctx, kRoleTopRight, cornerSecond, 3);
    ReadTry(ctx, kMaskWithTopRight, one);
    // An exact word beside the corner finder settles the roles at once; the other assignment is
    // then not read, and the current corner sets are already the right ones.
    if (ExactBesideCorner(one)) {
        qr.QrPairRoles = 1;
        return one.Word;
    }
    AssignRole(ctx, kRoleCorner, cornerSecond, 0);
    AssignRole(ctx, kRoleBottomLeft, cornerFirst, 1);
    ReadTry(ctx, kMaskWithBottomLeft, two);
    if (ExactBesideCorner(two)) {
        qr.QrPairRoles = 2;
        return two.Word;
    }
    if (one.Word < 0 && two.Word < 0) return -1;
    if (CorrectionBits(one.Out) == CorrectionBits(two.Out))
        QrFormatLineProfiles(ctx, qr.QrFinderCornerSets.Sets[kRoleCorner],
                             qr.QrFinderCornerSets.Sets[kRoleBottomLeft], two.Out, one.Out, 1);
    if (CorrectionBits(one.Out) < CorrectionBits(two.Out)) {
        RestoreTry(ctx, one);
        qr.QrPairRoles = 1;
        return one.Word;
    }
    qr.QrPairRoles = 2;
    return two.Word;
}

}  // namespace

int QrFormatMissingCorner(EngineContext& ctx, int pairKind) {
    QrWorkArea& qr = ctx.Qr;
    qr.QrPairRoles = -1;
    FormatTry first, second;
    int word;
    if (pairKind == 1) {
        word = DiagonalPair(ctx, first, second);
        if (word >= 0) qr.QrPairRoles = 0;
    } else {
        word = SidePair(ctx, first, second);
    }
    if (word < 0 || qr.QrPairRoles < 0) {
        qr.QrPairRoles = -1;
        return -1;
    }
    // The role the pair lacks keeps nothing of earlier candidates.
    static constexpr int kAbsentRole[3] = {kRoleCorner, kRoleBottomLeft, kRoleTopRight};
    // After the second side reading, the top-right set still holds the box from the first one, so
    // it has to be emptied as well.
    QrFinderCornerSet& absent = qr.QrFinderCornerSets.Sets[kAbsentRole[qr.QrPairRoles]];
    absent = QrFinderCornerSet{};
    switch (qr.QrPairRoles) {
        case 0: SetPresence(ctx, 0, 1, 1); qr.QrCandidateLayout = 1; break;
        case 1: SetPresence(ctx, 1, 0, 1); qr.QrCandidateLayout = 2; break;
        default: SetPresence(ctx, 1, 1, 0); qr.QrCandidateLayout = 3; break;
    }
    qr.QrFormatWord = static_cast<int16_t>(word);
    return word;
}

int QrFinderFormatTwoFinders(EngineContext& ctx, int pairKind) {
    CurrentSymbol& s = ctx.Symbol;
    s.SymbolModel = 0;
    s.Orientation = 0;
    ctx.Qr.QrFormatWord = 0;
    const int word = QrFormatMissingCorner(ctx, pairKind);
    if (word < 0) {
        ctx.Qr.QrFormatWord = -1;
        return -1;
    }
    s.SymbolModel = QrFinderFormatModel(ctx, word);
    if (s.SymbolModel < 0) return -1;
    s.Orientation = QrFinderFormatOrientation(ctx);
    const int plain = word ^ (s.SymbolModel == 0 ? kQrFormatMaskModel1 : kQrFormatMaskModel2);
    s.EcLevel = QrFormatEcLevel(plain);
    s.MaskPattern = QrFormatMask(plain);
    return 0;
}

void QrFormatLineProfiles(EngineContext& ctx, const QrFinderCornerSet& first,
                          const QrFinderCornerSet& second, int16_t& wordB, int16_t& wordA, int mode) {
    const ImagePoint* p = first.Corners;
    const ImagePoint* q = second.Corners;
    // Six-module units across the symbol: g finder sides, m modules.
    const int a = mode == 0 ? PtDistance(p[3], q[1]) : PtDistance(p[0], q[3]);
    const int b = mode == 0 ? PtDistance(p[3], p[1]) : PtDistance(p[0], p[3]);
    const int c = mode == 0 ? PtDistance(q[3], q[1]) : PtDistance(q[3], q[0]);
    // Finder corners that coincide would make the divisor zero. Returning here marks neither word,
    // and the callers then settle on their second reading.
    if (b + c <= 0) return;
    // g is the outer corner distance over the mean finder size, and m is six times that, rounded
    // once. With 25 modules a side, the outer corner modules are 24 apart and a finder's are 6: g
    // = 2 * 24 / 12 = 4 and m = 12 * 24 / 12 = 24.
    const int g = static_cast<int>(2 * int64_t{a} / (b + c));
    const int m = static_cast<int>(12 * int64_t{a} / (b + c));
    int s1, s2;
    if (mode == 0) {
        const ImagePoint up = PtSub(p[1], p[2]), across = PtSub(p[1], p[0]);
        // s1 follows the timing column of the second reading, up from the bottom-left finder; s2
        // follows the line that is the timing row if the symbol is turned by half, as the first
        // reading has it. The less regular reading is marked, and equal scores mark the second.
        s1 = TimingRegularity(ctx, p[2], PtAdd(p[2], PtScale(up, g)), across, up, m);
        s2 = TimingRegularity(ctx, p[0], PtAdd(p[0], PtScale(across, g)), up, across, m);
        (s2 < s1 ? wordA : wordB) = -1;
        return;
    }
    const ImagePoint right = PtSub(p[2], p[3]), down = PtSub(q[1], q[0]);
    // s1 follows the timing row of the second reading, s2 the line that is the timing column in
    // the first. Equal scores mark the first reading here.
    s1 = TimingRegularity(ctx, p[3], PtAdd(p[3], PtScale(right, g)), PtSub(p[2], p[1]), right, m);
    s2 = TimingRegularity(ctx, q[0], PtAdd(q[0], PtScale(down, g)), PtSub(q[1], q[2]), down, m);
    (s1 < s2 ? wordB : wordA) = -1;
}

int QrEdgeWidthsAlongLine(EngineContext& ctx, int x1, int y1, int x2, int y2, int dx, int dy,
                          int modules) {
    const float length = std::sqrt(static_cast<float>(dx) * dx + static_cast<float>(dy) * dy);
    int r = SaturatingTrunc(length) / 6;
    if (ScanLineSetup(ctx, x1, y1, x2, y2) == 0) return 0;
    int w[kTimingWidthCapacity];
    const int k = ScanLineEdges(ctx, 0, w, kTimingWidthCapacity);
    if (k <= 0) return 0;
    int count = 0;
    // The first run and the end of the line are left out: with k = 10 the pairs use w[1] to w[8].
    for (int i = 1; i <= k / 2 - 1; ++i) {
        const int t = w[2 * i - 1] + w[2 * i];  // a dark and a light module
        // r follows each accepted pair, so a gradual change of pitch along the line is tolerated.
        // With r = 20, sums of 15 to 25 pass; after a sum of 24, 17 to 30 pass.
        if (7 * r / 10 < t && t < 13 * r / 10) {
            count += 2;
            r = t;
        }
    }
    // With 24 modules the divisor is 8, so three accepted pairs score 6 * 100 / 8 = 75. The score
    // is not capped at 100.
    return modules > 16 ? count * 100 / (modules - 16) : 0;
}

}  // namespace vistrel
