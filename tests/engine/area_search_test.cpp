/*
 * Checks the block-based area search at two levels. Whole runs go through SetStart with recording
 * functions in place of the readers, so the regions offered can be compared with what was drawn in
 * the image. Direct tests build a Grid, whose constructor runs the search on a white image to get
 * allocated block maps, then overwrite those maps and call the orientation, tracing, ranking and
 * sorting steps by themselves. The recorded regions pass through one file-level list that
 * RegionsHanded empties before each run, so a test must use the returned copy and not the list.
 */
#include "engine/area_search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "engine/area_search_orientation.h"
#include "engine/area_search_regions.h"
#include "engine/area_search_sort.h"
#include "engine/context.h"
#include "engine/driver.h"
#include "engine/image_prep.h"
#include "tests/support/prep_fixtures.h"

namespace vistrel {
namespace {

using testing::ArmMemoryImage;
using testing::BeginAreaRun;
using testing::GreyImage;
using testing::PixelBox;

// ---- Regions handed to the readers by a whole area run ----

struct Handed {
    // The box is in pixels of the image named by width and height, which can differ from the
    // source image when a magnified copy is read.
    int x0, x1, y0, y1, region;
    int width, height;  // of the image the reader was given (a small one is also read magnified)
};
// Shared by the recording functions and RegionsHanded, since the reader hooks are given plain
// functions that carry no state of their own.
std::vector<Handed> g_handed;

// Stands in for the QR finder search and reports no finders, so that only the two recording
// readers take part in the run.
int NoFinders(EngineContext&) { return 0; }
// Returning -1 reports a failed read, so the run goes on to the next region and ends with
// kErrNothingFound, which RegionsHanded expects.
int RecordLinear(EngineContext& ctx, int x0, int x1, int y0, int y1, int region) {
    // The whole-area call that follows a search without regions (index -1) hands no region.
    if (region >= 0) g_handed.push_back({x0, x1, y0, y1, region, ctx.Geometry.ImageWidth, ctx.Geometry.ImageHeight});
    return -1;
}
// This hook gets no region index, so the call's place in the list is stored instead. The index
// check in RegionsHanded therefore holds by construction here and tests something only for the
// linear reader. A whole-area call is recorded too, as nothing in the arguments marks it.
int RecordDataMatrix(EngineContext& ctx, int x0, int x1, int y0, int y1) {
    g_handed.push_back({x0, x1, y0, y1, static_cast<int>(g_handed.size()), ctx.Geometry.ImageWidth,
                        ctx.Geometry.ImageHeight});
    return -1;
}

// Tests fill this by position, as in {0, 2, 128}, so reordering the fields would silently change
// their meaning.
struct RunOptions {
    int removeNoise = 0;
    int digitizeMode = 1;
    int digiThreshold = 128;
};

// Runs a complete area read and returns the regions in the order the readers got them. Besides the
// caller's own checks, each run must end with nothing found, number its regions from 0 without
// gaps, keep each box inside the image and stay within kMaxRegions. That is why some tests below
// call it and ignore the result.
std::vector<Handed> RegionsHanded(const GreyImage& image, int codeKind, const RunOptions& o = {}) {
    g_handed.clear();
    auto ctx = std::make_unique<EngineContext>();
    ArmMemoryImage(*ctx, image, codeKind);
    ctx->Settings.RemoveNoise[0] = o.removeNoise;
    ctx->Settings.DigitizeMode[0] = o.digitizeMode;
    ctx->Settings.DigiThreshold[0] = o.digiThreshold;
    ctx->Readers.QrResetAndFindFinders = NoFinders;
    ctx->Readers.ReadLinearStacked = RecordLinear;
    ctx->Readers.ReadDataMatrix = RecordDataMatrix;
    SetStart(*ctx, 0);
    EXPECT_EQ(ctx->Status.ErrorStatusWord[0], kErrNothingFound);
    for (size_t i = 0; i < g_handed.size(); ++i) {
        const Handed& h = g_handed[i];
        EXPECT_EQ(h.region, static_cast<int>(i));
        // The box is compared with the size stored at its own call, not with the source image,
        // because a magnified read has larger coordinates. The upper limits must be valid pixel
        // positions: the whole area of a 640 px wide image ends at 639.
        EXPECT_TRUE(h.x0 >= 0 && h.x0 < h.x1 && h.x1 < h.width && h.y0 >= 0 && h.y0 < h.y1 && h.y1 < h.height)
            << h.x0 << " " << h.x1 << " " << h.y0 << " " << h.y1;
    }
    EXPECT_LE(g_handed.size(), static_cast<size_t>(kMaxRegions));
    return g_handed;
}

// Three flat greys cover light, middle and dark, so a uniform dark area must not count as energy
// either. Kind 16 comes back empty because RecordLinear drops the whole-area call, while kind 4
// shows that call as one entry.
TEST(AreaSearch, BlankImageHandsNoRegion) {
    for (int grey : {255, 128, 0}) {
        const GreyImage blank(640, 480, static_cast<uint8_t>(grey));
        EXPECT_TRUE(RegionsHanded(blank, 16).empty());
        // Without a region the matrix reader is given the whole area once.
        const std::vector<Handed> whole = RegionsHanded(blank, 4);
        ASSERT_EQ(whole.size(), 1u);
        EXPECT_EQ(whole[0].x0, 0);
        EXPECT_EQ(whole[0].x1, 639);
        EXPECT_EQ(whole[0].y0, 0);
        EXPECT_EQ(whole[0].y1, 479);
    }
}

// zint holds the command-line options for the symbol generator. codeKind picks the reader under
// test, 16 for the linear one and 4 for Data Matrix, and rotation is in degrees.
struct SymbolCase {
    const char* name;
    const char* zint;
    int codeKind, rotation;
};
class SymbolInRegionZero : public ::testing::TestWithParam<SymbolCase> {};

// Region boxes are whole blocks of a symbol's energetic part: edge blocks that the sample
// lines barely cross, and the tips of a rotated symbol, can fall out of region 0's box, but
// one block round it holds the whole symbol.
TEST_P(SymbolInRegionZero, FirstRegionCoversTheSymbol) {
    const SymbolCase& c = GetParam();
    const GreyImage image = testing::MakeSymbolImage(c.name, c.zint, 640, 480, c.rotation);
    ASSERT_GT(image.Width, 0) << "zint or ImageMagick failed";
    const std::vector<Handed> handed = RegionsHanded(image, c.codeKind);
    ASSERT_FALSE(handed.empty());
    const Handed& first = handed[0];
    constexpr int kBlock = 32;
    int dark = 0, inside = 0, nearby = 0;
    for (int y = 0; y < image.Height; ++y)
        for (int x = 0; x < image.Width; ++x) {
            if (image.At(x, y) > 128) continue;
            ++dark;
            // The comparison adds 0 or 1 for each dark pixel. The box is taken as half open here,
            // so a pixel at x1 or y1 does not count as inside.
            inside += x >= first.x0 && x < first.x1 && y >= first.y0 && y < first.y1;
            nearby += x >= first.x0 - kBlock && x < first.x1 + kBlock && y >= first.y0 - kBlock &&
                      y < first.y1 + kBlock;
        }
    const PixelBox symbol = testing::DarkBox(image, 128);
    const int cx = (symbol.Left + symbol.Right) / 2, cy = (symbol.Top + symbol.Bottom) / 2;
    EXPECT_TRUE(cx >= first.x0 && cx < first.x1 && cy >= first.y0 && cy < first.y1);
    // Both shares are compared by cross-multiplying, which avoids rounding: of 1000 dark pixels at
    // least 850 must lie in the box and 990 within one block of it. The first limit allows for
    // lost edge blocks, the second catches a box that is in the wrong place.
    EXPECT_GE(100 * inside, 85 * dark) << inside << " of " << dark;
    EXPECT_GE(100 * nearby, 99 * dark) << nearby << " of " << dark;
}

// The last argument turns each case into a test name, so the names must be unique and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Zint, SymbolInRegionZero,
    ::testing::Values(SymbolCase{"code128", "-b 20 --notext -d VISTREL-128-AREA", 16, 0},
                      SymbolCase{"code128_30", "-b 20 --notext -d VISTREL-128-AREA", 16, 30},
                      SymbolCase{"datamatrix", "-b 71 --square --scale=3 -d VISTREL-DATA-MATRIX", 4, 0},
                      SymbolCase{"datamatrix_30", "-b 71 --square --scale=3 -d VISTREL-DATA-MATRIX", 4, 30}),
    [](const ::testing::TestParamInfo<SymbolCase>& info) { return std::string(info.param.name); });

// 25 checkered blobs of 4 x 4 blocks on a grey field, each with its own contrast, placed in a
// shuffled order so that strong blobs are also met after the twentieth. The contrasts keep
// every blob's energetic footprint the same shape, so the scores follow the contrast.
TEST(AreaSearch, TwentyFiveBlobsKeepTheTwentyStrongest) {
    // In blocks: each blob is 4 wide and the pitch is 6, which leaves 2 grey blocks between
    // neighbours so that they cannot merge. The last blob spans blocks 26 to 29 of 33, clear of
    // the image border.
    constexpr int kBlock = 32, kPitch = 6, kFirst = 2;
    GreyImage image(33 * kBlock, 33 * kBlock, 128);
    std::vector<int> contrastOf(25, 240);
    // The contrasts are 240 and 102 to 148 in steps of 2, all different, so the ranking has no
    // ties. The five weakest, 102 to 110, must be the ones dropped. Half of 240 around grey 128
    // gives 8 and 248, which still fits a byte.
    for (int i = 1; i < 25; ++i) contrastOf[i] = 100 + 2 * i;
    std::shuffle(contrastOf.begin(), contrastOf.end(), std::mt19937(5));
    for (int blob = 0; blob < 25; ++blob) {
        const int bx = (kFirst + kPitch * (blob % 5)) * kBlock, by = (kFirst + kPitch * (blob / 5)) * kBlock;
        for (int y = 0; y < 4 * kBlock; ++y)
            for (int x = 0; x < 4 * kBlock; ++x)
                image.At(bx + x, by + y) =
                    static_cast<uint8_t>(128 + (((x / 4 + y / 4) % 2) ? 1 : -1) * contrastOf[blob] / 2);
    }
    const std::vector<Handed> handed = RegionsHanded(image, 4, {0, 2, 128});
    ASSERT_EQ(handed.size(), 20u);
    std::vector<int> seen;
    for (const Handed& h : handed) {
        // Maps the centre of a box back to its blob. A box from 256 to 384 has its centre at 320,
        // block 10, and (10 - 2) / 6 gives column 1. Any centre in blocks 8 to 13 gives the same
        // column, so the box need not fit the blob exactly.
        const int column = ((h.x0 + h.x1) / 2 / kBlock - kFirst) / kPitch;
        const int row = ((h.y0 + h.y1) / 2 / kBlock - kFirst) / kPitch;
        seen.push_back(contrastOf[row * 5 + column]);
    }
    std::vector<int> strongest = contrastOf;
    std::sort(strongest.rbegin(), strongest.rend());
    strongest.resize(20);
    // Compares the order as well as the set: regions must reach the reader strongest first.
    EXPECT_EQ(seen, strongest);
}

// The sizes lie below, at and just beside multiples of 16 and 32, where there are few or no whole
// blocks. Noise gives as many transitions as possible and flat grey gives none; the checks are
// those inside RegionsHanded.
TEST(AreaSearch, SmallAndTinyImagesRunWithoutFault) {
    std::mt19937 rng(3);
    for (auto [w, h] : {std::pair{1, 1}, {2, 2}, {1, 60}, {60, 1}, {16, 16}, {17, 33}, {33, 17}, {64, 64},
                        {100, 40}, {200, 1}, {97, 131}}) {
        GreyImage noise(w, h, 0);
        for (auto& p : noise.Pixels) p = static_cast<uint8_t>(rng() % 2 ? 250 : 10);
        for (int kind : {4, 16})
            for (int mode : {0, 1, 2})
                for (int removeNoise : {0, 1}) {
                    SCOPED_TRACE(::testing::Message() << w << "x" << h << " kind " << kind << " mode " << mode);
                    RegionsHanded(noise, kind, {removeNoise, mode, 128});
                    RegionsHanded(GreyImage(w, h, 200), kind, {removeNoise, mode, 128});
                }
    }
}

// Every image of the shared corpus, with both segmentations, the local threshold and the filter.
TEST(AreaSearch, RunsOverTheCorpus) {
    const std::filesystem::path corpus = std::filesystem::path(VISTREL_SOURCE_DIR) / ".." / "shared" / "corpus";
    std::ifstream manifest(corpus / "manifest.tsv");
    if (!manifest) GTEST_SKIP() << "no corpus at " << corpus;
    // Starting at -1 cancels the header, so a header and three entries give 3. The final
    // comparison then shows images missing from the corpus as well as images not listed.
    int listed = -1;  // the header line
    for (std::string line; std::getline(manifest, line);) listed += !line.empty();
    int images = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(corpus)) {
        if (entry.path().extension() != ".bmp") continue;
        const GreyImage image = testing::ReadGreyBmp(entry.path().string());
        ASSERT_GT(image.Width, 0) << entry.path();
        SCOPED_TRACE(entry.path().string());
        RegionsHanded(image, 4, {0, 0, 128});
        RegionsHanded(image, 16, {1, 1, 128});
        ++images;
    }
    EXPECT_EQ(images, listed);
}

// ---- Maps and regions built directly ----

// A context whose block maps are allocated for a w x h white image at block size 32.
struct Grid {
    GreyImage image;
    std::unique_ptr<EngineContext> ctx = std::make_unique<EngineContext>();
    // The calls must come in this order: the image is armed, the run begun, the image prepared,
    // and only then searched. The white image leaves no energy behind, so blocks a test does not
    // set stay excluded from the histogram.
    Grid(int w, int h) : image(w, h, 255) {
        ArmMemoryImage(*ctx, image, 4);
        EXPECT_TRUE(BeginAreaRun(*ctx));
        PrepareImage(*ctx);
        AreaSearch(*ctx);
    }
    int K() const { return ctx->Geometry.BlockColumns; }
    // Row first, then column. Most region functions take x before y, so the arguments swap places
    // at calls such as Cell(y, x).
    size_t Cell(int row, int column) const { return static_cast<size_t>(row) * K() + column; }
    // Sets the horizontal and vertical values of the 2 x 2 blocks the smoothing averages.
    void SetTransitions(int row, int column, int h, int v) {
        // Writes row + 1 and column + 1 too without a bounds check, so neither argument may name
        // the last row or column.
        for (int r = row; r <= row + 1; ++r)
            for (int c = column; c <= column + 1; ++c) {
                ctx->Blocks.HorizontalTransitions[Cell(r, c)] = static_cast<uint16_t>(h);
                ctx->Blocks.VerticalTransitions[Cell(r, c)] = static_cast<uint16_t>(v);
            }
    }
};

TEST(Orientation, BinsOfABlockAndItsHistogramWeight) {
    Grid grid(640, 480);  // block size 32: smoothed values are halved
    EngineContext& ctx = *grid.ctx;
    grid.SetTransitions(2, 2, 200, 80);  // smoothed 100 and 40
    grid.SetTransitions(6, 6, 80, 200);
    EXPECT_EQ(SmoothedBlockValue(ctx, 2, 2, 1), 100);
    EXPECT_EQ(SmoothedBlockValue(ctx, 2, 2, 3), 140);
    // The bin index comes from 25 v / h, here 25 x 40 / 100 = 10. Swapping the two directions
    // mirrors bin 4 to bin 12.
    EXPECT_EQ(BlockOrientation(ctx, 2, 2), 4);
    EXPECT_EQ(BlockOrientation(ctx, 6, 6), 12);
    EXPECT_EQ(BlockOrientation(ctx, 10, 10), kExcludedLabel);

    OrientationHistogram(ctx, kHistogramClear, 0);
    EXPECT_EQ(OrientationHistogram(ctx, 2, 2), 4);
    EXPECT_EQ(OrientationHistogram(ctx, 6, 6), 12);
    // An excluded block returns 0, which is also a valid bin, so the return value alone does not
    // tell them apart. The sum of 200 below proves that it added no weight.
    EXPECT_EQ(OrientationHistogram(ctx, 10, 10), 0);
    const int32_t* bins = ctx.Blocks.OrientationHistogramBins;
    // The weight is the larger smoothed value, 100 for both blocks, and not the sum of 140.
    EXPECT_EQ(bins[4], 100);
    EXPECT_EQ(bins[12], 100);
    EXPECT_EQ(std::accumulate(bins, bins + kOrientationBinCount, 0), 200);

    // Smoothed 100 and 30: 25 v / h = 7.5, rounded to 8 by BlockOrientation, truncated to 7
    // by the histogram.
    grid.SetTransitions(10, 10, 200, 61);
    EXPECT_EQ(BlockOrientation(ctx, 10, 10), OrientationBins[8]);
    EXPECT_EQ(OrientationHistogram(ctx, 10, 10), OrientationBins[7]);
}

TEST(Orientation, HistogramWindowShareAndDominantBin) {
    Grid grid(320, 320);
    EngineContext& ctx = *grid.ctx;
    int32_t* bins = ctx.Blocks.OrientationHistogramBins;
    OrientationHistogram(ctx, kHistogramClear, 0);
    // An empty histogram must give a share of 0 and not divide by its zero total.
    EXPECT_EQ(OrientationHistogram(ctx, kHistogramEvaluate, 0), 0);
    bins[0] = 10;
    bins[16] = 10;
    // Bins 0 and 16 are not neighbours: the window does not wrap round, so it holds 10 of 20, or
    // 50 %. On a tie the lower bin wins.
    EXPECT_EQ(OrientationHistogram(ctx, kHistogramEvaluate, 0), 50);
    EXPECT_EQ(ctx.Blocks.DominantOrientationBin, 0);

    // Without this the two entries of 10 would remain and the share would fall from 80 of 100 to
    // 80 of 120.
    OrientationHistogram(ctx, kHistogramClear, 0);
    bins[5] = 30;
    bins[6] = 10;
    bins[7] = 40;
    bins[12] = 20;
    // The window round bin 7 reaches back to bin 5 and holds 30 + 10 + 40 of 100. Bin 12 lies
    // outside it. The dominant bin is the peak itself, not the first bin whose surroundings add up
    // to 80.
    EXPECT_EQ(OrientationHistogram(ctx, kHistogramEvaluate, 0), 80);
    EXPECT_EQ(ctx.Blocks.DominantOrientationBin, 7);
}

TEST(AreaSearch, BlockEnergySaturatesInLargeBlocks) {
    GreyImage image(2048, 2048, 0);
    for (int y = 0; y < 2048; ++y)
        for (int x = 0; x < 2048; ++x) image.At(x, y) = (x + y) % 2 ? 192 : 64;
    auto ctx = std::make_unique<EngineContext>();
    ArmMemoryImage(*ctx, image, 4);
    ctx->Run.RunDigitizeMode = 2;
    ctx->Run.RunDigiThreshold = 128;
    ASSERT_TRUE(BeginAreaRun(*ctx, 4800, 2));
    // The expected values below rest on this block size, so another size must stop the test here.
    // The map is then 4 blocks wide, and 1 * 4 + 1 is an inner block.
    ASSERT_EQ(ctx->Geometry.BlockSize, 512);
    PrepareImage(*ctx);
    AreaSearch(*ctx);
    // 1024 changes x contrast 128 / 2 = 65536: one more than the map holds.
    EXPECT_EQ(ctx->Blocks.HorizontalTransitions[1 * 4 + 1], 65535);
    EXPECT_EQ(ctx->Blocks.VerticalTransitions[1 * 4 + 1], 65535);
    // Unlike the energy, the change count is cut to its low byte and does not saturate: 1024 is
    // stored as 0.
    EXPECT_EQ(ctx->Linear.TransitionBytesH[1 * 4 + 1], 1024 & 0xFF);
}

TEST(Regions, SortOrderOfTheRecords) {
    Grid grid(320, 320);
    BlockMaps& b = grid.ctx->Blocks;
    // The equal scores show that ties keep their original order, region 1 before region 2. The
    // score 70000 does not fit 16 bits, so sorting by a shortened score would put it in the wrong
    // order among larger values.
    const int scores[] = {5, 9, 9, 1, 70000};
    for (int i = 0; i < 5; ++i) b.Regions[i] = RegionRecord{scores[i], i + 1, 0, -1};
    b.RegionCount = 5;
    SortRegions(*grid.ctx);
    const int expectedNumbers[] = {4, 1, 2, 0, 3};
    const int expectedScores[] = {70000, 9, 9, 5, 1};
    for (int p = 0; p < 5; ++p) {
        EXPECT_EQ(b.Regions[p].RegionNumber, expectedNumbers[p]) << p;
        EXPECT_EQ(b.Regions[p].Score, expectedScores[p]) << p;
        // Orientation was set to the original index plus one, so this shows that the whole record
        // moves with its score.
        EXPECT_EQ(b.Regions[p].Orientation, expectedNumbers[p] + 1) << p;
        EXPECT_EQ(b.SortedRegions[p][0], expectedNumbers[p]) << p;
    }
    // The 16-bit copy keeps only the low bits, 70000 - 65536 = 4464, so it cannot be used to rank
    // regions.
    EXPECT_EQ(b.SortedRegions[0][1], static_cast<int16_t>(70000 & 0xFFFF));
}

TEST(Regions, NewRegionReplacesTheWeakestOnlyWhenStronger) {
    Grid grid(320, 320);
    BlockMaps& b = grid.ctx->Blocks;
    for (int i = 0; i < kMaxRegions; ++i) b.Regions[i].Score = 100 + i;
    b.Regions[3].Score = b.Regions[15].Score = 50;  // two weakest: the later one goes first
    // Slot kMaxRegions is one past the kept regions and holds the newcomer while it is judged.
    int16_t* newX = b.BoundaryXList[kMaxRegions];
    b.Regions[kMaxRegions] = RegionRecord{50, 7, 0, 0};
    KeepBestRegion(*grid.ctx, kMaxRegions);
    EXPECT_EQ(b.Regions[15].Orientation, 0);  // equal to the weakest: dropped
    b.Regions[kMaxRegions] = RegionRecord{51, 7, 0, 0};
    KeepBestRegion(*grid.ctx, kMaxRegions);
    EXPECT_EQ(b.Regions[15].Score, 51);
    EXPECT_EQ(b.Regions[15].Orientation, 7);
    // The list changes slots by pointer and its points are not copied, so a pointer taken from a
    // slot earlier may belong to another region after this call.
    EXPECT_EQ(b.BoundaryXList[15], newX);
    EXPECT_EQ(b.Regions[3].Score, 50);
}

TEST(Regions, BoundingBoxOfASortedRegion) {
    Grid grid(320, 320);
    BlockMaps& b = grid.ctx->Blocks;
    // Each point list ends with -1, which is why no length is passed.
    const int16_t xs[] = {3, 4, 5, 4, -1}, ys[] = {2, 2, 3, 6, -1};
    std::copy(xs, xs + 5, b.BoundaryXList[1]);
    std::copy(ys, ys + 5, b.BoundaryYList[1]);
    b.Regions[0] = RegionRecord{1, 0, 0, 0};
    b.Regions[1] = RegionRecord{9, 0, 0, 0};
    b.RegionCount = 2;
    SortRegions(*grid.ctx);
    // Region 1 has the higher score and is now sorted first, while its points stay in list 1. The
    // box must therefore go through the region number and not use the sorted position as list
    // index.
    EXPECT_EQ(RegionBoundingBox(*grid.ctx, 0), 7);
    // Four corners as x, y pairs, clockwise from the top left. The far sides are one past the last
    // block: columns 3 to 5 give 3 and 6, rows 2 to 6 give 2 and 7.
    const int expected[8] = {3, 2, 6, 2, 6, 7, 3, 7};
    EXPECT_TRUE(std::equal(expected, expected + 8, b.RegionBox));
    EXPECT_EQ(RegionBoundingBox(*grid.ctx, 2), 0);  // no such region
    EXPECT_TRUE(std::all_of(b.RegionBox, b.RegionBox + 8, [](int v) { return v == 0; }));
}

// A 6 x 6 grid (inside cells x, y < 5) with the given cells energetic.
struct TraceGrid : Grid {
    TraceGrid() : Grid(192, 192) { std::fill(ctx->Blocks.BinaryBlockMap.get(), ctx->Blocks.BinaryBlockMap.get() + 36, 0); }
    void Set(int x, int y) { ctx->Blocks.BinaryBlockMap[Cell(y, x)] = 1; }
};

TEST(Regions, TraceWalksTheBoundaryLeftHanded) {
    TraceGrid grid;
    grid.Set(0, 4);
    std::vector<int16_t> xs(36), ys(36);
    EXPECT_EQ(TraceRegionBoundary(*grid.ctx, 0, 4, xs.data(), ys.data(), 36), 1);
    EXPECT_EQ(xs[1], -1);
    for (int y = 1; y <= 3; ++y)
        for (int x = 1; x <= 3; ++x) grid.Set(x, y);
    // The walk is asked to start at (3, 1), yet the list begins at (1, 1). It then runs clockwise
    // with y pointing down, leaves out the inner cell (2, 2) and does not repeat the first point.
    ASSERT_EQ(TraceRegionBoundary(*grid.ctx, 3, 1, xs.data(), ys.data(), 36), 8);
    const int16_t ex[] = {1, 2, 3, 3, 3, 2, 1, 1, -1}, ey[] = {1, 1, 1, 2, 3, 3, 3, 2, -1};
    EXPECT_TRUE(std::equal(ex, ex + 9, xs.begin()));
    EXPECT_TRUE(std::equal(ey, ey + 9, ys.begin()));
    // A list of five entries takes four points and the end mark, nothing more.
    std::vector<int16_t> shortX(5), shortY(5);
    EXPECT_EQ(TraceRegionBoundary(*grid.ctx, 1, 1, shortX.data(), shortY.data(), 5), 4);
    EXPECT_EQ(shortX[4], -1);
}

// Random block maps on small grids: a trace never needs more than its list of R x K entries.
TEST(Regions, TracesStayInsideListsOfTheGridSize) {
    std::mt19937 rng(9);
    for (int trial = 0; trial < 300; ++trial) {
        Grid grid(32 * (3 + rng() % 6), 32 * (3 + rng() % 6));
        BlockMaps& b = grid.ctx->Blocks;
        const int cells = b.BlockCount;
        for (int c = 0; c < cells; ++c) b.BinaryBlockMap[c] = rng() % 3 != 0;
        std::vector<int16_t> xs(cells), ys(cells);
        // The last row and column are left out because a trace may start only on an inside cell.
        for (int y = 0; y + 1 < grid.ctx->Geometry.BlockRows; ++y)
            for (int x = 0; x + 1 < grid.K(); ++x) {
                if (!b.BinaryBlockMap[grid.Cell(y, x)]) continue;
                const int n = TraceRegionBoundary(*grid.ctx, x, y, xs.data(), ys.data(), cells);
                // Strictly less, since the end mark needs an entry of its own after the n points.
                ASSERT_LT(n, cells);
                ASSERT_EQ(xs[n], -1);
            }
        SegmentBlockMap(*grid.ctx);
        ASSERT_LE(b.RegionCount, kMaxRegions);
    }
}

TEST(Regions, FillRegionHistogramFillsGapsOnceAndStopsAtCapacity) {
    Grid grid(320, 192);  // 10 x 6 blocks of 32
    BlockMaps& b = grid.ctx->Blocks;
    std::fill(b.BinaryBlockMap.get(), b.BinaryBlockMap.get() + b.BlockCount, 0);
    b.BinaryBlockMap[grid.Cell(2, 4)] = 1;
    for (int c = 0; c < b.BlockCount; ++c) {
        b.HorizontalTransitions[c] = 50;  // every block: bin 0, weight 25 at block size 32
        b.VerticalTransitions[c] = 0;
    }
    auto run = [&](int capacity, std::vector<int16_t>& outX, std::vector<int16_t>& outY) {
        // Unsorted on purpose. By row the points are 5 on row 1, 2 and 6 on row 2, and 1 and 3 on
        // row 3. Row 2 has an energetic block at 4 between its ends, so 3, 4 and 5 are filled in,
        // giving 1 + 5 + 2 = 8 blocks.
        int16_t xs[] = {6, 2, 3, 1, 5, 2, -1}, ys[] = {2, 2, 3, 3, 1, 2, -1};  // (2, 2) twice
        OrientationHistogram(*grid.ctx, kHistogramClear, 0);
        outX.assign(capacity, 0);
        outY.assign(capacity, 0);
        return FillRegionHistogram(*grid.ctx, xs, ys, 6, outX.data(), outY.data(), capacity);
    };
    std::vector<int16_t> outX, outY;
    ASSERT_EQ(run(20, outX, outY), 8);
    const int16_t ex[] = {5, 2, 3, 4, 5, 6, 1, 3}, ey[] = {1, 2, 2, 2, 2, 2, 3, 3};
    EXPECT_TRUE(std::equal(ex, ex + 8, outX.begin()));
    EXPECT_TRUE(std::equal(ey, ey + 8, outY.begin()));
    // A filled block that was not energetic is marked 3, while an energetic one keeps its 1.
    EXPECT_EQ(b.BinaryBlockMap[grid.Cell(2, 3)], 3);
    EXPECT_EQ(b.BinaryBlockMap[grid.Cell(2, 4)], 1);
    EXPECT_EQ(b.BinaryBlockMap[grid.Cell(3, 2)], 0);  // nothing energetic between on row 3
    // Each block counts once, the doubled point included. With room for only four, the histogram
    // below must stop at the same four blocks as the list.
    EXPECT_EQ(b.OrientationHistogramBins[0], 8 * 25);

    ASSERT_EQ(run(4, outX, outY), 4);
    EXPECT_EQ(b.OrientationHistogramBins[0], 4 * 25);
}

TEST(PointSort, SortsKeysAndCarriesCompanions) {
    std::mt19937 rng(1);
    for (int n : {1, 2, 3, 17, 1000}) {
        std::vector<int16_t> keys(n), companions(n);
        for (int i = 0; i < n; ++i) {
            keys[i] = static_cast<int16_t>(rng() % 40);
            // The key can be read back from the companion, since key 23 at index 9 gives 2302 and
            // 2302 / 100 = 23. A pair torn apart by the sort is thus noticed. The largest value,
            // 3906, fits 16 bits.
            companions[i] = static_cast<int16_t>(keys[i] * 100 + i % 7);
        }
        std::vector<std::pair<int16_t, int16_t>> before;
        for (int i = 0; i < n; ++i) before.emplace_back(keys[i], companions[i]);
        SortPointPairs(keys.data(), companions.data(), 0, n - 1);
        EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));
        std::vector<std::pair<int16_t, int16_t>> after;
        for (int i = 0; i < n; ++i) {
            EXPECT_EQ(companions[i] / 100, keys[i]);
            after.emplace_back(keys[i], companions[i]);
        }
        // Pairs with equal keys may come out in any order, so both lists are fully sorted before
        // they are compared.
        std::sort(before.begin(), before.end());
        std::sort(after.begin(), after.end());
        EXPECT_EQ(before, after);
    }
    // Long ordered and constant lists must not exhaust the stack.
    std::vector<int16_t> descending(200000), constant(200000, 5), companions(200000);
    // Falls in runs of eight equal keys from 30000 to 5001, which stays within 16 bits.
    for (int i = 0; i < 200000; ++i) descending[i] = static_cast<int16_t>(30000 - i / 8);
    SortPointPairs(descending.data(), companions.data(), 0, 199999);
    SortPointPairs(constant.data(), companions.data(), 0, 199999);
    EXPECT_TRUE(std::is_sorted(descending.begin(), descending.end()));
}

TEST(PointSort, EqualKeyRunsAndDuplicates) {
    // The rows are already in order; only the columns within a row are not. Sorting them brings
    // the two (1, 5) pairs together before duplicates are removed. The seventh entry is spare room
    // for the end mark, needed if no pair is dropped.
    int16_t rows[] = {1, 1, 1, 2, 2, 3, 0}, columns[] = {5, 2, 5, 9, 9, 4, 0};
    SortEqualKeyRuns(rows, columns, 6);
    const int n = RemoveDuplicatePairs(rows, columns, 6);
    ASSERT_EQ(n, 4);
    const int16_t er[] = {1, 1, 2, 3, -1}, ec[] = {2, 5, 9, 4, -1};
    EXPECT_TRUE(std::equal(er, er + 5, rows));
    EXPECT_TRUE(std::equal(ec, ec + 5, columns));
}

}  // namespace
}  // namespace vistrel
