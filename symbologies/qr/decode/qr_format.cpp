/*
 * Turns grey samples beside the finders into a format word, and that word into model, orientation,
 * level and mask pattern. Sampling lines are laid out from QrFinderCornerSets first; each reading
 * plan then joins two lines into a 15-bit word kept in QrFormatRawWords. The plan family picked by
 * the mirror setting votes after an exact table lookup, and if that vote chooses nothing, a
 * nearest-word pass refills the slots and votes again. The corner sets and their thresholds must
 * be filled beforehand.
 */
#include "symbologies/qr/decode/qr_format.h"

#include "engine/context.h"
#include "engine/primitives/module_grid.h"
#include "engine/primitives/pixel_access.h"
#include "symbologies/qr/qr_tables.h"

namespace vistrel {

namespace {

constexpr int kLineBits[4] = {kQrFormatLine0, kQrFormatLine1, kQrFormatLine2, kQrFormatLine3};
constexpr int kLineOwner[4] = {0, 0, 1, 2};  // corner-set role that owns each line

int DifferingBits(int a, int b) {
    // Each pass of the loop clears the lowest set bit, so it runs once per differing bit.
    int d = (a ^ b) & 0x7FFF, count = 0;
    for (; d; d &= d - 1) ++count;
    return count;
}

bool MirroredFamily(const EngineContext& ctx) { return (ctx.Run.MirrorBits & 0x1) != 0; }

// A point two module pitches beyond corner P, away from the reference corner R.
ImagePoint Beyond(ImagePoint p, ImagePoint r) {
    return ImagePoint{p.x + (p.x - r.x) / 3, p.y + (p.y - r.y) / 3};
}

bool PlanReadable(int plan, int lineMask) {
    return (lineMask & kLineBits[QrFormatReadPlans[plan][0]]) &&
           (lineMask & kLineBits[QrFormatReadPlans[plan][1]]);
}

}  // namespace

void QrFinderFormatPoints(EngineContext& ctx, int line) {
    if (line < 0 || line > 3) return;
    const ImagePoint* c = ctx.Qr.QrFinderCornerSets.Sets[kLineOwner[line]].Corners;
    // {from, to, reference} corner indices of each line.
    static constexpr int kEnds[4][3] = {{3, 2, 0}, {2, 1, 0}, {2, 1, 3}, {3, 2, 1}};
    const ImagePoint from = Beyond(c[kEnds[line][0]], c[kEnds[line][2]]);
    const ImagePoint to = Beyond(c[kEnds[line][1]], c[kEnds[line][2]]);
    int(&xy)[2][9] = ctx.Qr.QrFormatSampleLines[line];
    LineSamplePoints(ctx, from.x, to.x, 8, xy[0], 0);
    LineSamplePoints(ctx, from.y, to.y, 8, xy[1], 1);
}

int QrFinderFormatBits(EngineContext& ctx, int plan, int threshold1, int threshold2) {
    if (plan < 0 || plan > 7) return -1;
    int word = 0;
    // Seven bits come from the plan's first line and eight from its second, each with its own
    // threshold; the first bit read ends up as bit 14.
    for (int i = 0; i < 15; ++i) {
        const int(&xy)[2][9] = ctx.Qr.QrFormatSampleLines[QrFormatReadPlans[plan][i < 7 ? 0 : 1]];
        const int p = QrFormatBitOrder[plan][i];
        const int dark = GreyAtSubpixel(ctx, xy[0][p], xy[1][p]) <= (i < 7 ? threshold1 : threshold2);
        word = (word << 1) | dark;
    }
    return word;
}

// A match returns the given word itself, not its table position; the callers here use just the
// sign.
int QrFormatWordIndex(const uint16_t* table, int word) {
    for (int i = 0; i < 32; ++i)
        if (((table[i] ^ word) & 0x7FFF) == 0) return word;
    return -1;
}

int QrFinderFormatExact(EngineContext& ctx, int word) {
    const uint16_t mask = ctx.Run.SymbologyMask;
    if ((mask & 0x8000) && QrFormatWordIndex(ctx.Qr.FormatWordsModel1, word) >= 0) return word;
    if ((mask & 0x4000) && QrFormatWordIndex(ctx.Qr.FormatWordsModel2, word) >= 0) return word;
    return -1;
}

// Returns the first entry within the limit without looking for a closer one. QR format words
// differ from each other in at least 7 bits, so a limit of up to 3 leaves one candidate at most.
int QrFinderFormatNearest(const uint16_t* table, int word, int limit, int& bits) {
    for (int i = 0; i < 32; ++i) {
        bits = DifferingBits(table[i], word);
        if (bits <= limit) return table[i];
    }
    return -1;
}

int QrFinderFormatNearestWord(EngineContext& ctx, int word, int& bits) {
    const uint16_t mask = ctx.Run.SymbologyMask;
    int found = -1;
    // A Model 1 word within 2 bits ends the search, even if a Model 2 word would be closer.
    if (mask & 0x8000) found = QrFinderFormatNearest(ctx.Qr.FormatWordsModel1, word, 2, bits);
    if (found < 0 && (mask & 0x4000))
        found = QrFinderFormatNearest(ctx.Qr.FormatWordsModel2, word, 2, bits);
    return found;
}

int QrFinderFormatVote(EngineContext& ctx, int16_t& out) {
    const int16_t* slots = ctx.Qr.QrFormatVoteSlots;
    int present = 0;
    for (int k = 0; k < 4; ++k)
        if (slots[k] >= 0) {
            // OR-ing keeps the correction count that the nearest pass passes in the low bits:
            // slots 0 and 2 with one corrected bit give 0xA001. Slot 0 sets the sign bit, so test
            // the returned word for failure, not the sign of out.
            out = static_cast<int16_t>(out | (0x8000 >> k));
            ++present;
        }
    if (present == 0) return -1;
    int best = -1, bestVotes = 0;
    bool tie = false;
    for (int k = 0; k < 4; ++k) {
        if (slots[k] < 0) continue;
        int votes = 0;
        for (int j = 0; j < 4; ++j) votes += slots[j] == slots[k];
        // A higher count clears an earlier tie: A, B, C, C ends with C at two votes, while A, A,
        // B, B stays tied and chooses nothing.
        if (votes > bestVotes) {
            best = slots[k];
            bestVotes = votes;
            tie = false;
        } else if (votes == bestVotes && slots[k] != best) {
            tie = true;
        }
    }
    if (tie) {
        out = -1;
        return -1;
    }
    return best;
}

int QrFinderFormatWords(EngineContext& ctx, int lineMask, int16_t& out) {
    QrWorkArea& qr = ctx.Qr;
    for (int16_t& w : qr.QrFormatRawWords) w = -1;
    for (int16_t& s : qr.QrFormatVoteSlots) s = -1;
    out = 0;

    for (int line = 0; line < 4; ++line)
        if (lineMask & kLineBits[line]) QrFinderFormatPoints(ctx, line);
    const QrFinderCornerSet* sets = qr.QrFinderCornerSets.Sets;
    for (int plan = 0; plan < 8; ++plan) {
        if (!PlanReadable(plan, lineMask)) continue;
        const int t1 = sets[kLineOwner[QrFormatReadPlans[plan][0]]].Threshold;
        const int t2 = sets[kLineOwner[QrFormatReadPlans[plan][1]]].Threshold;
        qr.QrFormatRawWords[plan] = static_cast<int16_t>(QrFinderFormatBits(ctx, plan, t1, t2));
    }

    // The family of plans the mirror setting reads: 0..3 normal, 4..7 mirrored.
    const int first = MirroredFamily(ctx) ? 4 : 0;
    for (int k = 0; k < 4; ++k)
        if (qr.QrFormatRawWords[first + k] >= 0)
            qr.QrFormatVoteSlots[k] =
                static_cast<int16_t>(QrFinderFormatExact(ctx, qr.QrFormatRawWords[first + k]));
    const int exact = QrFinderFormatVote(ctx, out);
    if (exact != -1) return exact;

    // Starts above the limit of 2, so a corrected word lowers it. The minimum is taken over the
    // whole family, including a word that loses the vote.
    int counter = 3;
    for (int k = 0; k < 4; ++k) {
        int16_t& raw = qr.QrFormatRawWords[first + k];
        if (raw < 0) continue;
        int bits = 0;
        raw = static_cast<int16_t>(QrFinderFormatNearestWord(ctx, raw, bits));
        qr.QrFormatVoteSlots[k] = raw;
        if (raw >= 0 && bits < counter) counter = bits;
    }
    int16_t votes = static_cast<int16_t>(counter);
    const int nearest = QrFinderFormatVote(ctx, votes);
    out = nearest < 0 ? int16_t{-1} : votes;
    return nearest;
}

int QrFinderFormatModel(EngineContext& ctx, int word) {
    if (QrFormatWordIndex(ctx.Qr.FormatWordsModel1, word) >= 0) return 0;
    if (QrFormatWordIndex(ctx.Qr.FormatWordsModel2, word) >= 0) return 1;
    return -1;
}

int QrFinderFormatOrientation(EngineContext& ctx) { return MirroredFamily(ctx) ? 1 : 0; }

int QrFormatEcLevel(int word) {
    static constexpr int kLevelOfBits[4] = {1, 0, 3, 2};  // 00 M, 01 L, 10 H, 11 Q
    return kLevelOfBits[(word >> 13) & 3];
}

int QrFormatMask(int word) { return (word >> 10) & 7; }

int QrFinderFormatInfo(EngineContext& ctx) {
    CurrentSymbol& s = ctx.Symbol;
    s.SymbolModel = 0;
    s.Orientation = 0;
    ctx.Qr.QrFormatWord = 0;
    int16_t out = 0;
    const int word = QrFinderFormatWords(ctx, ctx.Qr.QrFormatLineMask, out);
    ctx.Qr.QrFormatWord = static_cast<int16_t>(word);
    if (word < 0) return -1;
    s.SymbolModel = QrFinderFormatModel(ctx, word);
    s.Orientation = QrFinderFormatOrientation(ctx);
    // The tables hold masked words, so the model must be known before its mask can be removed and
    // the level and pattern bits read.
    const int plain = word ^ (s.SymbolModel == 0 ? kQrFormatMaskModel1 : kQrFormatMaskModel2);
    s.EcLevel = QrFormatEcLevel(plain);
    s.MaskPattern = QrFormatMask(plain);
    return out & 0xF;
}

int QrFormatNearest1(int word) {
    int bits;
    return QrFinderFormatNearest(QrFormatWords, word, 1, bits);
}

int QrFormatNearest3(int word) {
    int bits;
    return QrFinderFormatNearest(QrFormatWords, word, 3, bits);
}

}  // namespace vistrel
