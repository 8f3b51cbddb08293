/*
 * Works out which size a stacked symbol has from the row address patterns on its scan lines, and
 * turns pattern numbers into matrix rows. Each line's records are reduced to up to three pattern
 * numbers, a codeword count and an offset class, which together select rows of the size tables.
 * The surviving rows give a code that runs from an exact size down to nothing usable, and a merge
 * step keeps the strongest such code for the symbol. Row lookup then depends on that merged code
 * for centre and right patterns, while left patterns need no vote.
 */
#include "symbologies/stacked/micropdf417/patterns/variant.h"

#include <utility>

#include "engine/context.h"
#include "symbologies/stacked/codewords/codeword_reader.h"
#include "symbologies/stacked/micropdf417/patterns/rap_reader.h"

namespace vistrel {

namespace {

enum RecordKind { kOther = -1, kCodeword, kLeft, kCentre, kRight };

// Values between the ranges, such as 929 or 2053, are kOther and end the walk over a line.
RecordKind KindOf(int code) {
    if (code >= 0 && code <= 928) return kCodeword;
    if (code >= 2001 && code <= 2052) return kLeft;
    if (code >= 2501 && code <= 2552) return kCentre;
    if (code >= 2901 && code <= 2952) return kRight;
    return kOther;
}

bool IsFullVariant(int code) {
    return (code >= 0 && code < kMicroPdf417VersionCount) ||
           (code >= kVariantCcaBase && code < kVariantCcaBase + kCcaVersionCount);
}

// The code must be a full variant: a partial one such as 81 would index past the end of the table.
const MicroPdf417Version& VersionOf(int code) {
    return code >= kVariantCcaBase ? CcaVersions[code - kVariantCcaBase] : MicroPdf417Versions[code];
}

// Whether number n lies in first..last, which wraps after 52 when first exceeds last.
bool InRange(int n, int first, int last) {
    // A pattern that was not read is -1; without this test it would pass n <= last in a wrapped
    // range such as 50..3.
    if (n < 1) return false;
    return first <= last ? n >= first && n <= last : n >= first || n <= last;
}

// The row of a size-only MicroPDF417 code (34..73), or null.
const MicroPdf417Version* SizeRow(int code) {
    // Code 40 is row 0 and 73 is row 33; 34..39 give a negative row and so null.
    const int row = code - 40;
    return row >= 0 && row < kMicroPdf417VersionCount ? &MicroPdf417Versions[row] : nullptr;
}

// Whether a column (81..84) or class (90..93) code agrees with a size-only code's row.
bool Agrees(int partial, const MicroPdf417Version* row) {
    if (row == nullptr) return false;
    if (partial >= 81 && partial <= 84) return row->columns == partial - 80;
    // Code 91 asks for offset 8 and 93 for offset 24.
    if (partial >= 85 && partial <= 93) return row->offset == (partial - 90) * 8;
    return false;
}

void Take(int code, int confidence, const int8_t* support, VariantVote& vote) {
    vote.code = code;
    vote.confidence = confidence;
    for (int i = 0; i < kVariantSupportCount; ++i)
        vote.support[i] = support[i] < 0 ? 0 : support[i];
}

}  // namespace

// Counts the codewords beside the patterns to find the columns, takes the offset class from the
// differences of the pattern numbers, and then scores the sizes that fit both. A unique best size
// gives a full code, a tie a partial one, and no match leaves the columns-only or unknown code.
int MicroPdf417IdentifyVariant(EngineContext& ctx, const Pdf417LineCodeword* rec, int count,
                               VariantVote& line) {
    // Reset first, so that an early return leaves code -1 and no support from an earlier line.
    line = VariantVote{};
    if (rec == nullptr || count < 1) return kVariantNone;
    const RecordKind first = KindOf(rec[0].code);
    if (first != kLeft && first != kRight) return kVariantNone;
    const bool fromRight = first == kRight;

    // Walk the records: pattern numbers, codewords per segment (read and missing).
    int left = -1, centre = -1, right = -1;
    int segment[2] = {0, 0}, s = 0;
    bool joined = false;
    for (int i = 0; i < count; ++i) {
        const RecordKind k = KindOf(rec[i].code);
        if (k == kOther) break;
        if (i > 0) {
            const Pdf417LineCodeword& prev = rec[i - 1];
            const RecordKind pk = KindOf(prev.code);
            // Elements taken up by the previous record: 8 for a codeword, 7 for a right pattern
            // with its end bar, 6 for the other patterns.
            const int step = pk == kCodeword ? 8 : pk == kRight ? 7 : 6;
            if (rec[i].elementIndex != prev.elementIndex + step) {
                // The width of one codeword, 17 modules, estimated from the previous record: a
                // right pattern covers 11 modules, a left or centre one 10.
                const int64_t cw = pk == kCodeword ? prev.width
                                   : pk == kRight  ? prev.width * 17 / 11
                                                   : prev.width * 17 / 10;
                if (cw <= 0) break;
                // The space between the records in 1/128 codeword. With a codeword 272 wide at
                // 1000 and the next record at 1544, it is 272 * 128 / 272 = 128, one missing
                // codeword; about 256 means two. Other gaps end the walk, keeping what was
                // gathered so far.
                const int64_t gap =
                    (static_cast<int64_t>(rec[i].position) - prev.position - prev.width) * 128 / cw;
                // Missing codewords are added before the record itself is handled, so those ahead
                // of a centre pattern count in the first segment.
                if (gap >= 121 && gap <= 135) segment[s] += 1;
                else if (gap >= 246 && gap <= 266) segment[s] += 2;
                else break;
            }
            joined = true;
        }
        switch (k) {
            case kCodeword: ++segment[s]; break;
            case kLeft: left = rec[i].code - 2000; break;
            case kRight: right = rec[i].code - 2900; break;
            case kCentre:
                if (s == 1) return kVariantNone;  // a third segment
                s = 1;
                centre = rec[i].code - 2500;
                break;
            default: break;
        }
    }
    if (!joined && centre < 0) return kVariantNone;
    if (segment[0] > 2 || segment[1] > 2) return kVariantNone;
    // A line read from the right meets the right segment first. After the swap segment[0] is the
    // left one, whose length tells 3 columns (one codeword) from 4 (two).
    if (fromRight && centre >= 0) std::swap(segment[0], segment[1]);
    const int k = segment[0];

    // The candidate rows, the column code and the offset class(es) the numbers show.
    int lo = 0, hi = -1, columnCode = kVariantNone;
    bool cca = false, conflict = false, anyOffset = false;
    int cls = -1, cls2 = -1;
    // Class 32 selects the CC-A table, other classes the MicroPDF417 one. The lambda reads cls
    // when called, so the class must be settled before.
    auto pick = [&](int mpLo, int mpHi, int mpCode, int ccLo, int ccHi, int ccCode) {
        if (cls == 32) {
            cca = true;
            lo = ccLo, hi = ccHi, columnCode = ccCode;
        } else {
            lo = mpLo, hi = mpHi, columnCode = mpCode;
        }
    };
    if (left >= 0 && right >= 0 && centre < 0) {
        cls = MicroPdf417RapOffsetClass(ctx, right - left);
        if (k == 1) lo = 0, hi = 5, columnCode = 81;
        else if (k == 2) pick(6, 12, 82, 0, 6, 142);
        else return kVariantNone;
    } else if (centre >= 0 && (left >= 0 || right >= 0)) {
        if (left >= 0) {
            cls = MicroPdf417RapOffsetClass(ctx, centre - left);
            if (right < 0) {
                conflict = cls < 0;
            } else {
                cls2 = MicroPdf417RapOffsetClass(ctx, right - centre);
                // The left number does not fit the centre one but the right number does, so the
                // left is dropped and the other pair supplies the class.
                if (cls < 0 && cls2 >= 0) {
                    left = -1;
                    cls = cls2;
                    cls2 = -1;
                } else if (cls >= 0 && cls2 >= 0 && cls != cls2) {
                    conflict = true;
                }
                // Two valid but different classes: unless two codewords back the right segment,
                // the right number is discarded and the left and centre pair decides. Otherwise
                // both classes stay open for scoring.
                if (conflict && segment[1] != 2) {
                    right = -1;
                    cls2 = -1;
                    conflict = false;
                    ctx.Stacked.Reader.LinePatternFlags &= static_cast<uint8_t>(~kLineSawStop);
                }
            }
        } else {
            cls = MicroPdf417RapOffsetClass(ctx, right - centre);
        }
        if (k == 1) pick(13, 22, 83, 7, 11, 143);
        else if (k == 2) pick(23, 33, 84, 12, 16, 144);
        else return kVariantNone;
    } else if (left >= 0 || right >= 0) {
        // A lone outer number shows neither columns nor class, so the MicroPDF417 sizes are scored
        // on that number alone.
        lo = 0, hi = kMicroPdf417VersionCount - 1, columnCode = kVariantUnknown;
        anyOffset = true;
    } else {
        return kVariantNone;
    }

    // Score the candidate rows: one bit per pattern number that lies in the row's range.
    const VariantVote& vote = ctx.Stacked.Micro.Vote;
    const MicroPdf417Version* table = cca ? CcaVersions : MicroPdf417Versions;
    int best = 0, bestCount = 0, bestRow = -1, bestScore = 0;
    for (int r = lo; r <= hi; ++r) {
        const MicroPdf417Version& v = table[r];
        if (vote.support[r] < 0) continue;
        // With no class found (-1) no row passes, and the columns-only code is the result.
        if (!anyOffset && v.offset != cls && !(conflict && v.offset == cls2)) continue;
        int score = 0;
        if (InRange(left, v.leftFirst, v.leftLast)) score |= 1;
        if (v.centreFirst != kNoCentreColumn && InRange(centre, v.centreFirst, v.centreLast)) score |= 2;
        if (InRange(right, v.rightFirst, v.rightLast)) score |= 4;
        const int matched = (score & 1) + ((score >> 1) & 1) + ((score >> 2) & 1);
        // A size that was compared but holds none of the numbers gets -1; a size skipped before
        // this point stays 0.
        line.support[r] = static_cast<int8_t>(matched > 0 ? matched : -1);
        if (matched == 0) continue;
        if (matched > best) best = matched, bestCount = 1, bestRow = r, bestScore = score;
        else if (matched == best) ++bestCount;
    }

    int code = columnCode;
    if (bestCount == 1) {
        const MicroPdf417Version& v = table[bestRow];
        code = cca ? kVariantCcaBase + bestRow : bestRow;
        if (cca) ctx.Stacked.Micro.VariantType = 2;
        // A size without a centre column is given the centre point, so left and right alone reach
        // the full confidence of 3. A size with one, matched by left and centre only, gets 2.
        line.confidence = (bestScore & 1) + ((bestScore & 2) || v.centreFirst == kNoCentreColumn) +
                          ((bestScore >> 2) & 1);
    } else if (bestCount > 1) {
        // Without a conflict the tied rows share columns and offset, so bestRow, the first of
        // them, stands for both although the exact size stays open.
        const bool usable = !conflict && cls >= 0;
        if (columnCode >= 81 && columnCode <= 84) {
            code = usable ? 40 + bestRow : columnCode;
        } else if (columnCode >= 142) {
            ctx.Stacked.Micro.VariantType = 2;
            code = usable ? 120 + bestRow : columnCode;
        } else {
            code = !conflict && !cca && !anyOffset && cls >= 0 ? 90 + table[bestRow].offset / 8
                                                                : kVariantUnknown;
        }
    }
    line.code = code;
    return code;
}

// Codes rank from full to size-only to columns or class. A full code replaces a partial vote
// without a check against it, and a full vote yields only to higher confidence.
int MicroPdf417VoteVariant(int a, int c, const int8_t* support, VariantVote& vote) {
    const int p = vote.code;
    const bool aFull = IsFullVariant(a);
    if (p < 0 || (aFull && !IsFullVariant(p))) {
        Take(a, c, support, vote);
        return 1;
    }
    if (IsFullVariant(p)) {
        const int index = p >= kVariantCcaBase ? p - kVariantCcaBase : p;
        if (c > vote.confidence) {
            Take(a, c, support, vote);
            return 1;
        }
        if (c < vote.confidence && ((a > kVariantCcaBase && p < kVariantCcaBase) ||
                                    (a < kVariantCcaBase && p >= kVariantCcaBase)))
            return 0;
        // The voted size must have positive support from this line; 0, a size the line did not
        // score, counts as a conflict too.
        return support[index] > 0 ? 1 : 0;
    }
    if (p >= 34 && p <= 73) {
        if (a >= 34 && a <= 73) {
            bool replace = false;
            for (int i = 0; i < kVariantSupportCount; ++i) {
                if (support[i] > 0 && vote.support[i] < 0) return 0;
                // The line rules out a size the vote still supports, so its narrower support takes
                // over.
                if (vote.support[i] > 0 && support[i] < 0) replace = true;
            }
            if (replace) Take(a, c, support, vote);
            return 1;
        }
        if ((a >= 81 && a <= 84) || (a >= 90 && a <= 93)) {
            if (!Agrees(a, SizeRow(p))) return 0;
            Take(a, c, support, vote);
        }
        return 1;
    }
    if (p >= 74 && p <= 99) {
        if (a >= 74 || p > 93) return 1;
        if (a >= 34 && a <= 73) {
            // A size-only code refines a coarser vote only if it agrees: 50 is row 10, which must
            // have 2 columns under a vote of 82.
            if (!Agrees(p, SizeRow(a))) return 0;
            Take(a, c, support, vote);
        }
        return 1;
    }
    // A partial CC-A vote: full codes have been taken above, so codes below 100 conflict and other
    // CC-A ones leave the vote as it is.
    if (p >= 117) return a < kVariantCcaBase ? 0 : 1;
    return 1;
}

// Undoes the offset between a pattern's column and the left one, giving the row counted from left
// number 1, not from the symbol's first row.
int MicroPdf417RapRow(int recordCode, int columns, int voteCode) {
    int offset = -1, certainty = 0;
    if (IsFullVariant(voteCode)) {
        offset = VersionOf(voteCode).offset, certainty = 3;
    } else if (voteCode >= 40 && voteCode <= 73) {
        offset = MicroPdf417Versions[voteCode - 40].offset, certainty = 2;
    } else if (voteCode >= 120 && voteCode <= 136) {
        offset = CcaVersions[voteCode - 120].offset, certainty = 2;
    } else if (voteCode == 93 || voteCode == 94) {
        offset = voteCode * 8 - 720, certainty = 1;
    } else if (voteCode >= 137) {
        offset = 32, certainty = 1;
    }
    // The double remainder keeps negative values in 0..51: centre number 3 at offset 8 gives -6,
    // hence row 46, whose left number is 47.
    auto wrap = [](int r) { return ((r % kRapCount) + kRapCount) % kRapCount; };
    switch (KindOf(recordCode)) {
        case kLeft: return recordCode - 2000 - 1;
        case kRight:
            if (certainty < 2) return -1;
            // With 3 or more columns the right number lies two offsets from the left. At offset 8,
            // number 17 gives 17 - 8 - 1 - 8 = row 0.
            return wrap(recordCode - 2900 - offset - 1 - (columns >= 3 ? offset : 0));
        case kCentre:
            // The offset class alone is enough here: under code 143 the offset is 32, so centre
            // number 35 is row 2.
            if (certainty < 1) return -1;
            return wrap(recordCode - 2500 - offset - 1);
        default: return -1;
    }
}

}  // namespace vistrel
