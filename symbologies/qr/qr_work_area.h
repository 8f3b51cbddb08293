// State of the QR Code and Micro QR reader held in the engine context.
#pragma once
#include <cstdint>

#include "engine/primitives/lines.h"
#include "engine/primitives/quad_curve.h"
#include "engine/primitives/module_sampling.h"
#include "symbologies/qr/decode/qr_join.h"
#include "symbologies/qr/qr_tables.h"

namespace vistrel {

// Finder search limits.
constexpr int kQrMaxFinderRecords = 192;
constexpr int kQrMaxFinderHits = 8192;
constexpr int kQrMaxHitGroups = 4095;      // groups kept over all passes
constexpr int kQrMaxGroupNumbers = 4096;   // groups one pass may open, plus one
constexpr int kQrMaxListedMembers = 4096;  // members listed per group
constexpr int kQrRunListSize = 4096;       // runs of one scanned row
constexpr int kQrRingPointSlots = 15;      // FinderRingPoints entries cleared (12 used)

// One verified finder pattern; centre and size in 1/32 pixel.
struct QrFinderRecord {
    int X = 0, Y = 0;
    int Size = 0;
    int Threshold = 0;  // grey threshold 0..255
    int Offset = 0;     // threshold offset the finder was verified with
    int Light = 0, Dark = 0;  // grey levels across the finder
};

// A group of hits in consecutive scanned rows; pixels. Verification fills the grey fields.
struct QrFinderHitGroup {
    int X = 0, Y = 0;
    int Threshold = 0;
    int Offset = 0;
    int Light = 0, Dark = 0;
};

// A candidate finder's box of corner-module centres, oriented with its outer corner first.
struct QrFinderBox {
    ImagePoint Corners[4];
    uint8_t Threshold = 0;
    int Offset = 0;
};

// One finder role of a candidate: corners in upright order top-left, top-right,
// bottom-right, bottom-left; side midpoints k between corners k and k + 1.
struct QrFinderCornerSet {
    ImagePoint Corners[4];
    ImagePoint Midpoints[4];
    int Threshold = 0;
    int Offset = 0;
};

// Sets 0, 1, 2: the corner finder (top-left), the bottom-left and the top-right finder.
struct QrFinderCornerSetList {
    QrFinderCornerSet Sets[3];
    ImagePoint FourthCorner;
    ImagePoint FinderLineCorner;  // meeting point of the last QrIntersectFinderLines
    ImagePoint SavedFourthCorner;  // the fourth corner before its refinement
    ImagePoint TracedCorner;       // the fourth corner from the traced edge lines
};

// One point of the finder box search's ring table; Status 0 found, -1 not found.
struct FinderRingPoint {
    int x = 0, y = 0;
    int Status = -1;
};

// One point of the alignment grid: Status 0 located (or a finder corner), -1 not located,
// -2 no alignment threshold (its sample area left the image).
struct QrGridPoint {
    int x = 0, y = 0;
    int Status = -1;
};
constexpr int kQrGridLines = 9;  // grid lines per side at most (version 40)

struct QrWorkArea {
    int QrFinderCount = 0;
    int AlignmentLineCount = 0;
    // Copies of the constant tables, made at construction.
    uint16_t FormatWordsModel1[32] = {};
    uint16_t FormatWordsModel2[32] = {};
    int16_t Model1Versions[kQrModel1VersionCount][17] = {};
    int16_t Model2Versions[kQrModel2VersionCount][33] = {};
    int16_t MicroVersions[kMicroQrVersionRows][13] = {};
    int AlignmentTable[41][9] = {};
    int MicroQrMaskMap[4] = {1, 4, 6, 7};  // Micro QR mask reference -> QR mask pattern
    QrAppendHeader AppendHeader;
    QrJoinState Join;

    // Finder search (per area run).
    int QrFinderHitX[kQrMaxFinderHits] = {};
    int QrFinderHitY[kQrMaxFinderHits] = {};
    uint16_t QrHitCount = 0;
    int QrScanResumeRow = 0;
    int QrScanComplete = 0;
    int QrRunList[kQrRunListSize] = {};
    int16_t QrHitGroupOf[kQrMaxFinderHits] = {};     // grouping: group number of each hit
    int QrGroupReference[kQrMaxGroupNumbers] = {};   // grouping: latest hit of each group
    int QrGroupMembers[kQrMaxGroupNumbers] = {};     // grouping: members listed per group
    int QrGroupSeen[kQrMaxGroupNumbers] = {};        // grouping: members passed per group
    QrFinderHitGroup QrFinderHitGroups[kQrMaxHitGroups];
    int QrGroupHalfCounts[kQrMaxHitGroups] = {};
    int QrGroupCount = 0;
    QrFinderRecord QrFinderRecords[kQrMaxFinderRecords];

    // Candidate state.
    uint8_t QrCandidateFlags[kQrMaxFinderRecords] = {};
    ImagePoint QrCandidateCentres[3];
    int QrCandidateSizes[3] = {};
    int QrFinderUsable[3] = {};
    int QrCandidateRoute = 0;
    uint8_t QrFinderPresence[3] = {};
    uint8_t QrCandidateLayout = 0;
    int QrFormatLineMask = 15;
    int QrModelCopy = 0;
    uint8_t QrRefineUnsettled = 0;  // refinement-unsettled flag of the corner refinement
    int QrFinderLookupSwitch = 0;   // 0: finder argument is a record index; 1: a QrRefindCentres entry
    ImagePoint QrRefindCentres[3];
    QrFinderBox QrFinderBoxes[3];
    ImagePoint QrOrderedCentres[3];
    QrFinderCornerSetList QrFinderCornerSets;
    FinderRingPoint FinderRingPoints[kQrRingPointSlots];

    // Two-finder candidates: the roles the pair plays (-1 undecided, 0 bottom-left and
    // top-right, 1 corner and top-right, 2 corner and bottom-left).
    int QrPairRoles = -1;

    // Alignment grid (AlignmentLineCount lines per side) and the area being gridded.
    QrGridPoint QrAlignmentPoints[kQrGridLines][kQrGridLines];
    int AlignmentIntervalCount = 0;
    int AlignmentSpacing = 0;
    int AlignmentFirstSpacing = 0;
    int AlignmentSpacings[kQrGridLines] = {};  // modules between consecutive alignment lines
    uint8_t AreaColumnIndex = 0, AreaRowIndex = 0;
    // Curves through the alignment-grid rows and columns; slot k holds grid line k + 1.
    QuadCurve QrGridRowCurves[kQrGridLines], QrGridColumnCurves[kQrGridLines];
    // Ring offsets (1/32 px) of the last alignment-pattern search and its grey threshold.
    int AlignmentRingX[8] = {}, AlignmentRingY[8] = {};
    uint8_t AlignmentThreshold = 0;
    // The sampled module matrix: modules per side and bytes per row; 1 when the last
    // sampling decided by the block map rather than the local statistics.
    int QrMatrixSide = 0, QrMatrixRowBytes = 0;
    int SampledWithoutLocalStats = 0;

    // Format information read beside the finders: four sampling lines of 9 points (x and y
    // in 1/32 px, 0 where a coordinate left the image), the words of the eight reading
    // plans and the four vote slots (-1 none), and the chosen masked word (-1 none).
    int QrFormatSampleLines[4][2][9] = {};
    int16_t QrFormatRawWords[8] = {};
    int16_t QrFormatVoteSlots[4] = {};
    int16_t QrFormatWord = 0;

    // Codewords of the symbol being read: function-module map, codewords and erasure flags
    // in the block layout, their number, the corrected count, the mirrored-reading state of
    // Model 1 (3: both readings to try) and the structured-append broken-sequence flag.
    uint8_t QrFunctionMap[kGridSide][kMatrixRowBytes] = {};
    uint8_t QrCodewords[kQrMaxCodewords] = {};
    uint8_t QrErasureFlags[kQrMaxCodewords] = {};
    int QrCodewordCount = 0;
    uint16_t QrCorrectedCount = 0;
    int QrMirrorState = 0;
    int QrAppendBrokenSequence = 0;

    // Micro QR outline and the constructed fourth corners of Micro QR and QR Model 1.
    ImagePoint MicroQrOutline[4];   // C0..C3: modules (0, 0), (N-1, 0), (N-1, N-1), (0, N-1)
    int StoredLineSelector = 0;     // the type LineMidGrey reads the stored line steps by
    uint8_t QrRefineThreshold = 0;  // grey threshold of the corner-point refinement
    uint8_t QrTwoFinderPreset = 0;  // non-zero when the two-finder route fixed the corners
};

}  // namespace vistrel
