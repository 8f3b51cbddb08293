#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/context.h"
#include "engine/driver.h"

namespace vistrel {
namespace {

// Test readers that record the order in which the dispatcher calls them.
std::string g_calls;
int g_finders;
int g_qrResult;

int RecordReset(EngineContext&) {
    g_calls += "reset ";
    return g_finders;
}
int RecordQr(EngineContext&, int x0, int x1, int y0, int y1) {
    g_calls += "qr(" + std::to_string(x0) + "," + std::to_string(x1) + "," + std::to_string(y0) + "," +
               std::to_string(y1) + ") ";
    return g_qrResult;
}
void RecordAreaSearch(EngineContext& ctx) {
    g_calls += "search ";
    ctx.Blocks.RegionCount = 0;
}
int RecordLinear(EngineContext&, int, int, int, int, int) {
    g_calls += "linear ";
    return -1;
}
int RecordDataMatrix(EngineContext&, int x0, int x1, int y0, int y1) {
    g_calls += "dm(" + std::to_string(x0) + "," + std::to_string(x1) + "," + std::to_string(y0) + "," +
               std::to_string(y1) + ") ";
    return -1;
}

// Runs Start over a blank w x h memory image with the given readers; returns the calls.
std::string RunDispatch(int codeKind, int w, int h, const ReaderEntries& readers) {
    g_calls.clear();
    auto ctx = std::make_unique<EngineContext>();
    std::vector<uint8_t> pixels(static_cast<size_t>(w) * h, 255);
    ctx->Source.Image = pixels.data();
    ctx->Source.ImageBytes = pixels.size();
    ctx->Settings.MemSizeX[0] = w;
    ctx->Settings.MemSizeY[0] = h;
    ctx->Status.SourceWord[0] = kSrcComplete;
    ctx->Settings.CodeKind[0] = codeKind;
    ctx->Readers = readers;
    SetStart(*ctx, 0);
    return g_calls;
}

std::string RunWith(int codeKind, int finders, int qrResult) {
    g_finders = finders;
    g_qrResult = qrResult;
    return RunDispatch(codeKind, 40, 30,
                       ReaderEntries{RecordReset, RecordQr, RecordAreaSearch, RecordLinear, RecordDataMatrix});
}

TEST(Dispatcher, QrAreasNeverRunTheAreaSearch) {
    EXPECT_EQ(RunWith(1, 0, -1), "reset ");
    EXPECT_EQ(RunWith(1, 2, -1), "reset qr(1,39,1,29) ");
    EXPECT_EQ(RunWith(2, 1, 0), "reset qr(1,39,1,29) ");
}

TEST(Dispatcher, OtherFamiliesRunTheAreaSearch) {
    // No region at all: the matrix reader and the linear and stacked readers search the whole
    // area once; finding nothing in so small an image, the matrix reader searches it once more
    // magnified twice inside a margin of 16 px.
    for (int kind : {8, 16, 32, 64}) EXPECT_EQ(RunWith(kind, 0, -1), "reset search linear ") << kind;
    EXPECT_EQ(RunWith(4, 0, -1), "reset search dm(0,39,0,29) reset search dm(0,143,0,123) ");
    // A finder candidate that decodes nothing still leaves the area search to run.
    EXPECT_EQ(RunWith(16, 1, -1), "reset qr(1,39,1,29) search linear ");
}

// Three regions on a 200 x 200 image of 32-pixel blocks: two inside, one on the last block column.
void ThreeRegions(EngineContext& ctx) {
    g_calls += "search ";
    BlockMaps& b = ctx.Blocks;
    const int boxes[3][4] = {{1, 1, 2, 2}, {3, 3, 4, 4}, {5, 1, 6, 2}};  // x0, y0, x1, y1 in blocks
    for (int r = 0; r < 3; ++r) {
        b.SortedRegions[r][0] = r;
        int16_t* xs = b.BoundaryXList[r];
        int16_t* ys = b.BoundaryYList[r];
        xs[0] = static_cast<int16_t>(boxes[r][0]);
        ys[0] = static_cast<int16_t>(boxes[r][1]);
        xs[1] = static_cast<int16_t>(boxes[r][2]);
        ys[1] = static_cast<int16_t>(boxes[r][3]);
        xs[2] = ys[2] = -1;
    }
    b.RegionCount = 3;
}
int g_linearSuccessAt;
bool g_stopAtFirst;
int RegionLinear(EngineContext& ctx, int x0, int x1, int y0, int y1, int region) {
    g_calls += "linear" + std::to_string(region) + "(" + std::to_string(x0) + "," + std::to_string(x1) + "," +
               std::to_string(y0) + "," + std::to_string(y1) + ") ";
    if (g_stopAtFirst) ctx.Trace.StopWord = 1;
    return region == g_linearSuccessAt ? 0 : -1;
}
int RegionDataMatrix(EngineContext&, int x0, int, int, int) {
    g_calls += "dm(" + std::to_string(x0) + ") ";
    return -1;
}

std::string RunRegions(int codeKind, int successAt, bool stop) {
    g_finders = 0;
    g_linearSuccessAt = successAt;
    g_stopAtFirst = stop;
    return RunDispatch(codeKind, 200, 200,
                       ReaderEntries{RecordReset, RecordQr, ThreeRegions, RegionLinear, RegionDataMatrix});
}

TEST(Dispatcher, RegionsInOrderSkippingThoseOnTheLastBlock) {
    // Nothing read: the image (at most 256 px a side) is searched again magnified, where the
    // third region no longer touches the last block column.
    EXPECT_EQ(RunRegions(4, -1, false), "reset search dm(32) dm(96) reset search dm(32) dm(96) dm(160) ");
    EXPECT_EQ(RunRegions(16, -1, false), "reset search linear0(32,96,32,96) linear1(96,160,96,160) ");
}

TEST(Dispatcher, FirstSuccessAndStopWordEndTheRegionLoop) {
    EXPECT_EQ(RunRegions(16, 0, false), "reset search linear0(32,96,32,96) ");
    EXPECT_EQ(RunRegions(8, -1, true), "reset search linear0(32,96,32,96) ");
}

}  // namespace
}  // namespace vistrel
