#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/context.h"
#include "engine/driver.h"
#include "tests/support/test_names.h"

namespace vistrel {
namespace {

// A control-free harness: an engine context with a blank memory image as area 0.
struct Harness {
    std::unique_ptr<EngineContext> ctx = std::make_unique<EngineContext>();
    // The context keeps a raw pointer into this vector, so resizing it other than through
    // MemoryImage would leave Source.Image dangling.
    std::vector<uint8_t> pixels;

    // Arms area 0 only. It has to run before SetStart, and a second call may move the pixels,
    // which is why pointer, byte count and size are set together.
    void MemoryImage(int w, int h, uint8_t grey = 255) {
        pixels.assign(static_cast<size_t>(w) * h, grey);
        ctx->Source.Image = pixels.data();
        ctx->Source.ImageBytes = pixels.size();
        ctx->Settings.MemSizeX[0] = w;
        ctx->Settings.MemSizeY[0] = h;
        // OR keeps any other source bits the area already has.
        ctx->Status.SourceWord[0] |= kSrcComplete;
    }
    // With these two operators *h and h-> reach the context, while h.pixels reaches the harness
    // itself.
    EngineContext& operator*() { return *ctx; }
    EngineContext* operator->() { return ctx.get(); }
};

// Readers for the driver tests: one that decodes a fixed text, one that throws midway.
int DecodeFixedText(EngineContext& ctx, int, int, int, int) {
    // sizeof counts the terminating zero, so 6 bytes are copied and the result can be compared as
    // a C string. Field 11 gets 5, the length without the terminator. Fields 0 and 1 are left for
    // the driver to fill.
    static const char text[] = "HELLO";
    std::memcpy(ctx.Source.DataOut, text, sizeof text);
    SymbolInfo& rec = *ctx.Source.WorkRecord;
    rec[2] = 'Q';
    rec[11] = 5;
    return 0;
}
// The candidate reader is called only when at least one finder is reported, so tests that want it
// to run install this too.
int OneFinder(EngineContext&) { return 1; }
// Writes a field before throwing, so that a record kept after the fault would show it.
int ThrowAfterWriting(EngineContext& ctx, int, int, int, int) {
    (*ctx.Source.WorkRecord)[11] = 7;
    throw std::runtime_error("reader fault");
}

// Field 0 stays 0 here because the area did not run. An area that ran and found nothing has -1
// there instead.
TEST(Driver, NoImageReportsNoImageWithAllZeroRecord) {
    Harness h;
    SetStart(*h, 0);
    EXPECT_EQ(h->Status.ErrorStatusWord[0], kErrNoImage);
    EXPECT_EQ(h->Status.StatusWord[0], 0);
    for (int f = 0; f < kSymbolInfoFields; ++f) EXPECT_EQ(h->InfData[0][0][f], 0);
    // The live word drops the no-image bit at the end so a later Start is not blocked by it.
    EXPECT_EQ(h->Status.AreaErrorWord[0], 0u);
}

// The image is copied before the Start so that any write into the caller's pixels shows up in the
// comparison.
TEST(Driver, BlankMemoryImageFindsNothing) {
    Harness h;
    h.MemoryImage(64, 48);
    const std::vector<uint8_t> before = h.pixels;
    SetStart(*h, 0);
    EXPECT_EQ(h->Status.ErrorStatusWord[0], kErrNothingFound);
    EXPECT_EQ(h->InfData[0][0][0], -1);
    EXPECT_EQ(h->Status.StatusWord[0], 0);
    EXPECT_EQ(h->Status.AreaErrorWord[0], 0u);
    EXPECT_EQ(h.pixels, before);  // the caller's memory image is never changed
    // Nothing found does not block the next Start: it runs again.
    SetStart(*h, 0);
    EXPECT_EQ(h->Status.ErrorStatusWord[0], kErrNothingFound);
}

TEST(Driver, RejectedValueBlocksOnlyUntilMended) {
    Harness h;
    h.MemoryImage(64, 48);
    h->Status.AreaErrorWord[0] |= kErrCodeKind;  // as a refused CodeKind write leaves it
    SetStart(*h, 0);
    // The word equals the single bit, so nothing-found is not added for an area that was skipped.
    EXPECT_EQ(h->Status.ErrorStatusWord[0], kErrCodeKind);
    EXPECT_EQ(h->InfData[0][0][0], 0);  // the area did not run
    h->Status.AreaErrorWord[0] &= ~kErrCodeKind;
    SetStart(*h, 0);
    EXPECT_EQ(h->Status.ErrorStatusWord[0], kErrNothingFound);
}

TEST(Driver, EmptyRectangleIsWorkedOutAgainAtEveryStart) {
    Harness h;
    h.MemoryImage(64, 48);
    h->Settings.DcdEndLinPos[0] = 0;  // first row not above the last
    SetStart(*h, 0);
    EXPECT_EQ(h->Status.ErrorStatusWord[0], kErrRectangle);
    // The live error bit is not cleared by hand, so the Start itself must drop it once the
    // rectangle is valid. A last row of 10240 is accepted although the image has only 48 rows.
    h->Settings.DcdEndLinPos[0] = 10240;
    SetStart(*h, 0);
    EXPECT_EQ(h->Status.ErrorStatusWord[0], kErrNothingFound);
    // While a rectangle write stands refused the bit stays.
    h->Status.AreaErrorWord[0] |= kErrRectangle;
    // The rectangle is valid by now, so only this mark of a refused write keeps the error
    // standing.
    h->Settings.DcdStrColPosRejected = 1;
    SetStart(*h, 0);
    EXPECT_EQ(h->Status.ErrorStatusWord[0], kErrRectangle);
}

TEST(Driver, StartOtherThanZeroOnlyClearsStatusWords) {
    Harness h;
    h.MemoryImage(32, 32);
    h->Readers.QrResetAndFindFinders = OneFinder;
    h->Readers.QrTryCandidates = DecodeFixedText;
    SetStart(*h, 0);
    // Without a decoded symbol here, the zero expected after the second call would prove nothing.
    ASSERT_EQ(h->Status.StatusWord[0], 1);
    SetStart(*h, 1);
    EXPECT_EQ(h->Status.StatusWord[0], 0);
    EXPECT_EQ(h->Status.ErrorStatusWord[0], 0u);
    EXPECT_EQ(h->InfData[0][0][11], 5);  // results stay until the next Start of 0
    EXPECT_STREQ(reinterpret_cast<const char*>(h->DecData[0]), "HELLO");
}

TEST(Driver, DecodedAreaFillsRecordZero) {
    Harness h;
    h.MemoryImage(32, 32);
    h->Readers.QrResetAndFindFinders = OneFinder;
    h->Readers.QrTryCandidates = DecodeFixedText;
    SetStart(*h, 0);
    EXPECT_EQ(h->Status.StatusWord[0], 1);
    EXPECT_EQ(h->Status.ErrorStatusWord[0], 0u);
    const SymbolInfo& rec = h->InfData[0][0];
    EXPECT_EQ(rec[0], 0);
    // The reader did not write field 1; the driver sets it, here to the same 5 the reader put in
    // field 11.
    EXPECT_EQ(rec[1], 5);
    EXPECT_EQ(rec[2], 'Q');
    EXPECT_EQ(rec[22], 0);
}

// The exception must not leave SetStart, and the area ends as if nothing had been found. After a
// good read field 1 repeats the length, so its 0 shows that the 7 written before the throw was not
// carried over.
TEST(Driver, ReaderExceptionLeavesNoHalfWrittenRecord) {
    Harness h;
    h.MemoryImage(32, 32);
    h->Readers.QrResetAndFindFinders = OneFinder;
    h->Readers.QrTryCandidates = ThrowAfterWriting;
    SetStart(*h, 0);
    EXPECT_EQ(h->Status.StatusWord[0], 0);
    EXPECT_EQ(h->Status.ErrorStatusWord[0], kErrNothingFound);
    EXPECT_EQ(h->InfData[0][0][0], -1);
    EXPECT_EQ(h->InfData[0][0][1], 0);
}

TEST(Driver, OutOfMemoryGivesWorkBufferError) {
    Harness h;
    h.MemoryImage(32, 32);
    // Returning false refuses the allocation whatever its size.
    h->AllocationHook = [](size_t) { return false; };
    SetStart(*h, 0);
    EXPECT_EQ(h->Status.ErrorStatusWord[0], kErrWorkBuffers);
    EXPECT_TRUE(h->Status.SummaryWord[0] & kSumNoBuffers);
    // The failure is reported but not kept in the live word, so the next Start can succeed once
    // memory is available.
    EXPECT_EQ(h->Status.AreaErrorWord[0], 0u);
    h->AllocationHook = nullptr;
    SetStart(*h, 0);
    EXPECT_EQ(h->Status.ErrorStatusWord[0], kErrNothingFound);
}

TEST(Driver, MemoryImageDecodesOnlyAreaZero) {
    Harness h;
    h.MemoryImage(32, 32);
    h->Settings.AreaNum = 3;
    SetStart(*h, 0);
    EXPECT_EQ(h->Status.ErrorStatusWord[0], kErrNothingFound);
    // Areas 1 and 2 report no error at all, not even a missing image, because a memory image
    // leaves them out of the run.
    EXPECT_EQ(h->Status.ErrorStatusWord[1], 0u);
    EXPECT_EQ(h->Status.ErrorStatusWord[2], 0u);
}

TEST(Driver, FileAreasOutsideTheBufferAreNotDecoded) {
    // Three areas armed over a buffer that holds only area 0 (a later, smaller load):
    // the areas past the buffer are disarmed instead of read.
    Harness h;
    // The buffer is 16 x 16 = 256 bytes, all taken by area 0, so the other two areas would begin
    // past its end.
    h.MemoryImage(16, 16);
    // Marks the image as the context's own, as after a file load; otherwise areas past 0 would not
    // be considered.
    h->Settings.ImageOwned = 1;
    h->Settings.AreaNum = 3;
    for (int a = 1; a < 3; ++a) {
        h->Settings.MemSizeX[a] = 16;
        h->Settings.MemSizeY[a] = 16;
        h->Status.SourceWord[a] = kSrcComplete;
    }
    SetStart(*h, 0);
    EXPECT_EQ(h->Status.ErrorStatusWord[0], kErrNothingFound);
    EXPECT_EQ(h->Status.ErrorStatusWord[1], kErrNoImage);
    EXPECT_EQ(h->Status.ErrorStatusWord[2], kErrNoImage);
    h->Settings.ImageOwned = 0;  // the buffer is the test's, not the context's
}

// The first three fields are area settings to apply, the others the run words expected from them.
struct TranslationCase {
    int codeKind, barProperty, removeNoise;
    uint16_t mask, linearEnable, composite;
    int modeBits;
    uint16_t barOptions;
    int addOn, filterWindow;
};

class Translation : public ::testing::TestWithParam<TranslationCase> {};

TEST_P(Translation, RunWordsFollowTheAreaSettings) {
    const TranslationCase& c = GetParam();
    Harness h;
    h.MemoryImage(16, 16);
    h->Settings.CodeKind[0] = c.codeKind;
    h->Settings.BarProperty[0] = c.barProperty;
    h->Settings.RemoveNoise[0] = c.removeNoise;
    SetStart(*h, 0);
    EXPECT_EQ(h->Run.SymbologyMask, c.mask);
    EXPECT_EQ(h->Linear.LinearEnableMask, c.linearEnable);
    EXPECT_EQ(h->Linear.LinearEnableMaskCopy, c.linearEnable);
    EXPECT_EQ(h->Linear.CompositeKinds, c.composite);
    EXPECT_EQ(h->Linear.LinearModeBits, c.modeBits);
    EXPECT_EQ(h->Linear.BarOptionBits, c.barOptions);
    EXPECT_EQ(h->Linear.AddOnSearch, c.addOn);
    // The window is twice RemoveNoise plus 1, so it is always odd: 0 gives 1, 2 gives 5 and 50
    // gives 101.
    EXPECT_EQ(h->Run.FilterWindow, c.filterWindow);
}

// BarProperty adds bits to the base 0x51FE: 0x6 adds 0x2800 and gives 0x79FE, while 0x1001 adds
// 0x8000 and gives 0xD1FE, along with mode bits 3 and an add-on search of 50.
INSTANTIATE_TEST_SUITE_P(
    CodeKinds, Translation,
    ::testing::Values(TranslationCase{1, 0, 0, 0xC001, 0, 0, 0, 0x51FE, 0, 1},
                      TranslationCase{2, 0, 0, 0x2001, 0, 0, 0, 0x51FE, 0, 1},
                      TranslationCase{4, 0, 50, 0x0010, 0, 0, 0, 0x51FE, 0, 101},
                      TranslationCase{8, 0, 0, 0x0004, 0, 0, 0, 0x51FE, 0, 1},
                      TranslationCase{16, 0x1001, 0, 0x0002, 0xFF80, 0, 3, 0xD1FE, 50, 1},
                      TranslationCase{32, 0x6, 0, 0x0040, 0, 0, 0, 0x79FE, 0, 1},
                      TranslationCase{64, 0, 2, 0x0080, 0, 0x733, 0, 0x51FE, 0, 5}),
    [](const auto& info) { return "CodeKind" + std::to_string(info.param.codeKind); });

TEST(Driver, FirstStartFixesSegmentationForLife) {
    Harness h;
    h.MemoryImage(16, 16);
    h->Settings.CodeKind[0] = 1;
    SetStart(*h, 0);
    EXPECT_EQ(h->Run.SegmentationChoice, 0);
    h->Settings.CodeKind[0] = 16;
    SetStart(*h, 0);
    EXPECT_EQ(h->Run.SegmentationChoice, 0);

    // The choice sticks to a context, so seeing the value 1 takes a fresh one whose first Start
    // already has CodeKind 16.
    Harness linear;
    linear.MemoryImage(16, 16);
    linear->Settings.CodeKind[0] = 16;
    SetStart(*linear, 0);
    EXPECT_EQ(linear->Run.SegmentationChoice, 1);
}

TEST(Driver, MirrorModeSetsMirrorBits) {
    Harness h;
    h.MemoryImage(16, 16);
    // A stale bit is planted so that the exact 0x1 below shows the word is replaced and not merely
    // added to.
    h->Run.MirrorBits = 0x2;
    h->Settings.MirrorMode[0] = 1;
    SetStart(*h, 0);
    EXPECT_EQ(h->Run.MirrorBits, 0x1);
    h->Settings.MirrorMode[0] = 0;
    SetStart(*h, 0);
    EXPECT_EQ(h->Run.MirrorBits, 0);
}

}  // namespace
}  // namespace vistrel
