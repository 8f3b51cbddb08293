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
int RecordDataMatrix(EngineContext&, int, int, int, int) {
    g_calls += "dm ";
    return -1;
}

std::string RunWith(int codeKind, int finders, int qrResult) {
    g_calls.clear();
    g_finders = finders;
    g_qrResult = qrResult;
    auto ctx = std::make_unique<EngineContext>();
    std::vector<uint8_t> pixels(40 * 30, 255);
    ctx->Source.Image = pixels.data();
    ctx->Source.ImageBytes = pixels.size();
    ctx->Settings.MemSizeX[0] = 40;
    ctx->Settings.MemSizeY[0] = 30;
    ctx->Status.SourceWord[0] = kSrcComplete;
    ctx->Settings.CodeKind[0] = codeKind;
    ctx->Readers = ReaderEntries{RecordReset, RecordQr, RecordAreaSearch, RecordLinear, RecordDataMatrix};
    SetStart(*ctx, 0);
    return g_calls;
}

TEST(Dispatcher, QrAreasNeverRunTheAreaSearch) {
    EXPECT_EQ(RunWith(1, 0, -1), "reset ");
    EXPECT_EQ(RunWith(1, 2, -1), "reset qr(1,39,1,29) ");
    EXPECT_EQ(RunWith(2, 1, 0), "reset qr(1,39,1,29) ");
}

TEST(Dispatcher, OtherFamiliesRunTheAreaSearch) {
    for (int kind : {4, 8, 16, 32, 64}) EXPECT_EQ(RunWith(kind, 0, -1), "reset search ") << kind;
    // A finder candidate that decodes nothing still leaves the area search to run.
    EXPECT_EQ(RunWith(16, 1, -1), "reset qr(1,39,1,29) search ");
}

}  // namespace
}  // namespace vistrel
