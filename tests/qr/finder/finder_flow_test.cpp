/*
 * Drives the QR reader from a whole-image start down to its finder search and triple loop, and
 * checks the counts, flags and fail bits left in the engine context. Some tests go through
 * RunStart; others prepare an area and call QrResetAndFindFinders and QrTryFinderTriples
 * themselves, so that the record table can be rewritten between the two. That order matters,
 * because the loop works on the records, count and candidate flags the search leaves. The last
 * test runs the same start over a folder of bitmaps.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/context.h"
#include "engine/driver.h"
#include "symbologies/qr/routes/qr_candidates.h"
#include "symbologies/qr/qr_reader.h"
#include "tests/support/qr_fixtures.h"

namespace vistrel {
namespace {

using testing::GreyImage;
using testing::PixelPoint;
using testing::PreparedQrArea;
using testing::RecordNear;

// Runs Start on a memory image with the given CodeKind; the context keeps the run's state.
void RunStart(EngineContext& ctx, const GreyImage& image, int codeKind) {
    testing::ArmMemoryImage(ctx, image, codeKind);
    SetStart(ctx, 0);
}

TEST(FinderFlow, BlankImageGivesNoCandidateAndNothingFound) {
    const GreyImage image = testing::Blank(300, 200, 255);
    auto ctx = std::make_unique<EngineContext>();
    RunStart(*ctx, image, 1);
    // A search that ran and found nothing leaves -1 here, which tells it apart from the 0 seen
    // when no finder search runs.
    EXPECT_EQ(ctx->Qr.QrFinderCount, -1);
    EXPECT_TRUE(ctx->Symbol.FailBits & kQrFailNoFinderHit);
    EXPECT_EQ(ctx->InfData[0][0][0], -1);
    EXPECT_EQ(ctx->Status.StatusWord[0], 0);
    EXPECT_EQ(ctx->Status.ErrorStatusWord[0], 0x80000000u);
}

// A single finder gives a count of 1 and a different fail bit from the blank image: a record
// exists, but there are too few for a group of three.
TEST(FinderFlow, OneFinderRecordIsNoCandidate) {
    GreyImage image = testing::Blank(200, 200, 255);
    // One finder pattern of 4-pixel modules.
    for (int r = 0; r < 28; ++r)
        for (int c = 0; c < 28; ++c) {
            // Integer division turns a pixel into its module: on a middle row, c = 9 falls in
            // module 2, the first column of the dark core, while c = 7 is in module 1, the light
            // ring.
            const int mr = r / 4, mc = c / 4;
            const bool dark = mr == 0 || mr == 6 || mc == 0 || mc == 6 || (mr >= 2 && mr <= 4 && mc >= 2 && mc <= 4);
            image.At(80 + c, 80 + r) = dark ? 0 : 255;
        }
    auto ctx = std::make_unique<EngineContext>();
    RunStart(*ctx, image, 1);
    EXPECT_EQ(ctx->Qr.QrFinderCount, 1);
    EXPECT_TRUE(ctx->Symbol.FailBits & kQrFailNoFinderGroup);
    EXPECT_EQ(ctx->InfData[0][0][0], -1);
}

TEST(FinderFlow, OtherCodeKindsDoNotSearchFinders) {
    const GreyImage image = testing::ZintQrImage("kind", 1, "KIND");
    ASSERT_GT(image.Width, 0);
    auto ctx = std::make_unique<EngineContext>();
    // Kind 4 runs first on the shared context, so its 0 is read before the kind 2 run writes a
    // count there.
    RunStart(*ctx, image, 4);
    EXPECT_EQ(ctx->Qr.QrFinderCount, 0);
    RunStart(*ctx, image, 2);
    EXPECT_GE(ctx->Qr.QrFinderCount, 3) << "Micro QR areas run the finder search too";
}

TEST(FinderFlow, ResetFlagsEveryRecordAsCandidate) {
    const GreyImage image = testing::ZintQrImage("flags", 2, "FLAGS");
    ASSERT_GT(image.Width, 0);
    PreparedQrArea area(image);
    ASSERT_TRUE(area.Ready());
    EngineContext& ctx = area.Ctx();
    // The odd value 7 makes stale flags visible: the reset must write 1 for the n records found
    // and 0 for the rest of the table.
    std::fill(ctx.Qr.QrCandidateFlags, ctx.Qr.QrCandidateFlags + kQrMaxFinderRecords, 7);
    const int n = QrResetAndFindFinders(ctx);
    ASSERT_GE(n, 3);
    for (int i = 0; i < kQrMaxFinderRecords; ++i) EXPECT_EQ(ctx.Qr.QrCandidateFlags[i], i < n ? 1 : 0) << i;
}

// A triple with a cleared flag is skipped and the loop goes on: with the first symbol's
// records taken (as after decoding it), the second symbol's triple is still checked.
TEST(FinderFlow, TripleLoopSkipsTakenRecordsAndGoesOn) {
    const GreyImage a = testing::ZintQrImage("loop-a", 2, "FIRST");
    const GreyImage b = testing::ZintQrImage("loop-b", 2, "SECOND");
    ASSERT_GT(a.Width, 0);
    ASSERT_GT(b.Width, 0);
    const int gap = 16;
    PreparedQrArea area(testing::SideBySide(a, b, gap));
    ASSERT_TRUE(area.Ready());
    EngineContext& ctx = area.Ctx();
    ASSERT_GE(QrResetAndFindFinders(ctx), 6);

    // Records in the order a's three, then b's three.
    const testing::QrRole roles[3] = {testing::kRoleTopLeft, testing::kRoleBottomLeft, testing::kRoleTopRight};
    QrFinderRecord ordered[6];
    // A version 2 symbol is 4 x 2 + 17 = 25 modules wide; the second symbol's points are moved
    // right by the first one's width plus the gap.
    for (int s = 0; s < 3; ++s) {
        const int ia = RecordNear(ctx, testing::QrFinderCentre(25, roles[s]));
        const int ib = RecordNear(ctx, testing::QrFinderCentre(25, roles[s], a.Width + gap, 0));
        ASSERT_GE(ia, 0);
        ASSERT_GE(ib, 0);
        // The records are gathered in a local array first, because writing them straight back
        // could overwrite table entries that a later RecordNear still has to find.
        ordered[s] = ctx.Qr.QrFinderRecords[ia];
        ordered[3 + s] = ctx.Qr.QrFinderRecords[ib];
    }
    std::copy(ordered, ordered + 6, ctx.Qr.QrFinderRecords);
    // Further records the search may have found are cut off here, so the loop sees the two
    // symbols' finders and nothing else.
    ctx.Qr.QrFinderCount = 6;
    std::fill(ctx.Qr.QrCandidateFlags, ctx.Qr.QrCandidateFlags + 6, 1);
    ctx.Qr.QrCandidateFlags[0] = ctx.Qr.QrCandidateFlags[1] = ctx.Qr.QrCandidateFlags[2] = 0;

    // The taken triple is skipped and the second symbol is the one decoded.
    ctx.Source.WorkRecord = &ctx.WorkRecords[0][0];
    ASSERT_EQ(QrTryFinderTriples(ctx, 6), 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(ctx.Symbol.SymbolData), ctx.Symbol.DataLength), "SECOND");
    for (int s = 0; s < 3; ++s) {
        const PixelPoint expected = testing::QrFinderCentre(25, roles[s], a.Width + gap, 0);
        EXPECT_NEAR(ctx.Qr.QrOrderedCentres[s].x / 32.0, expected.x, 1.0) << "role " << s;
        EXPECT_NEAR(ctx.Qr.QrOrderedCentres[s].y / 32.0, expected.y, 1.0) << "role " << s;
    }
}

TEST(FinderFlow, FindersWhoseBoxIsLostAreDroppedUnlessJoining) {
    for (const int joinMode : {0, 1}) {
        const GreyImage image = testing::ZintQrImage("drop", 2, "DROP");
        ASSERT_GT(image.Width, 0);
        PreparedQrArea area(image);
        ASSERT_TRUE(area.Ready());
        EngineContext& ctx = area.Ctx();
        ctx.Run.RunQRJoinMode = joinMode;
        const int n = QrResetAndFindFinders(ctx);
        ASSERT_GE(n, 3);
        // A fourth record in the light quiet zone, where no box can be found, forming a
        // plausible triangle with two of the finders.
        const int tl = RecordNear(ctx, testing::QrFinderCentre(25, testing::kRoleTopLeft));
        const int tr = RecordNear(ctx, testing::QrFinderCentre(25, testing::kRoleTopRight));
        ASSERT_GE(tl, 0);
        ASSERT_GE(tr, 0);
        QrFinderRecord records[4] = {ctx.Qr.QrFinderRecords[tl], ctx.Qr.QrFinderRecords[tr], {}, {}};
        // The copy keeps the finder's size and changes only the centre, to a point hypot(40, 26) =
        // 47.7 pixels from the top-left finder.
        records[2] = records[0];
        records[2].Y = records[0].Y - 32 * 26;  // above the top-left finder, off the symbol
        records[2].X = records[0].X + 32 * 40;
        std::copy(records, records + 3, ctx.Qr.QrFinderRecords);
        ctx.Qr.QrFinderCount = 3;
        std::fill(ctx.Qr.QrCandidateFlags, ctx.Qr.QrCandidateFlags + 3, 1);
        EXPECT_EQ(QrTryFinderTriples(ctx, 3), -1);
        EXPECT_TRUE(ctx.Symbol.FailBits & kQrFailCandidateRejected);
        // The lost finder is marked unusable in both modes; only its candidate flag depends on the
        // join mode. Mode 1 keeps it as a candidate, while mode 0 clears the flag, so later
        // triples that contain it are skipped.
        EXPECT_EQ(ctx.Qr.QrFinderUsable[2], 0);
        EXPECT_EQ(ctx.Qr.QrCandidateFlags[2], joinMode == 1 ? 1 : 0) << "join mode " << joinMode;
        EXPECT_EQ(ctx.Qr.QrCandidateFlags[0], 1);
    }
}

// The finder search and the triple loop over every real QR and Micro QR image of the corpus,
// under the sanitizers in that build: no fault, and finders where symbols are.
TEST(FinderFlow, CorpusImagesRunWithoutFault) {
    namespace fs = std::filesystem;
    const fs::path corpus = fs::path(VISTREL_SOURCE_DIR) / ".." / "shared" / "corpus";
    if (!fs::exists(corpus)) GTEST_SKIP() << "no corpus at " << corpus;
    int images = 0, withTriple = 0, qrImages = 0;
    for (const auto& folder : fs::directory_iterator(corpus)) {
        const std::string name = folder.path().filename().string();
        if (name.rfind("qrcode-", 0) != 0 && name != "microqrcode-1") continue;
        for (const auto& file : fs::directory_iterator(folder.path())) {
            if (file.path().extension() != ".bmp") continue;
            const GreyImage image = testing::ReadGreyBmp(file.path().string());
            ASSERT_GT(image.Width, 0) << file.path();
            for (const int codeKind : {1, 2}) {
                auto ctx = std::make_unique<EngineContext>();
                RunStart(*ctx, image, codeKind);
                const int n = ctx->Qr.QrFinderCount;
                EXPECT_TRUE(n == -1 || (n >= 1 && n <= kQrMaxFinderRecords)) << file.path();
                for (int i = 0; i < std::max(n, 0); ++i) {
                    const QrFinderRecord& r = ctx->Qr.QrFinderRecords[i];
                    EXPECT_TRUE(r.X > 0 && r.X < 32 * image.Width && r.Y > 0 && r.Y < 32 * image.Height)
                        << file.path();
                }
                // Only kind 1 runs on the QR folders count towards the share, so Micro QR files,
                // whose symbols have a single finder, cannot pull it down.
                if (codeKind == 1 && name != "microqrcode-1") {
                    ++qrImages;
                    withTriple += n >= 3;
                }
            }
            ++images;
        }
    }
    // Guards against a corpus folder that exists but is nearly empty, where the loops above would
    // check little and still pass.
    EXPECT_GT(images, 50);
    // Most photographs of QR symbols show their three finders.
    EXPECT_GT(withTriple * 10, qrImages * 7) << withTriple << " of " << qrImages;
}

}  // namespace
}  // namespace vistrel
