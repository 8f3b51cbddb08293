/*
 * Gives a new engine context its starting state and releases what it holds at the end. The
 * constructor copies the QR tables into the context and sets defaults, many of which the driver
 * overwrites from the area settings at each area run. The destructor frees the work buffers, then
 * drops the image through ReleaseOwnedImage, which acts only while ImageOwned is set.
 */
#include "engine/context.h"

#include <cstring>

#include "symbologies/qr/qr_tables.h"

namespace vistrel {

EngineContext::EngineContext() : Readers(DefaultReaderEntries()) {
    for (int a = 0; a < kAreaCount; ++a) {
        Status.SummaryWord[a] = 0;
        Status.AreaErrorWord[a] = 0;
        Status.StatusWord[a] = 0;
        Status.ErrorStatusWord[a] = 0;
    }
    Source.Image = nullptr;
    Symbol.DataLength = 0;
    Symbol.SymbolVersion = 1;
    Symbol.SymbolModel = 0;
    Symbol.EcLevel = 1;
    Symbol.MaskPattern = 0;
    Run.GreyLevelFlag = 1;

    // The destination's size sets the byte count of each copy, so a source table must be at least
    // as large as its member.
    std::memcpy(Qr.FormatWordsModel1, QrFinderFormatWordsModel1, sizeof Qr.FormatWordsModel1);
    std::memcpy(Qr.FormatWordsModel2, QrFinderFormatWordsModel2, sizeof Qr.FormatWordsModel2);
    std::memcpy(Qr.Model1Versions, QrModel1Versions, sizeof Qr.Model1Versions);
    std::memcpy(Qr.Model2Versions, QrModel2Versions, sizeof Qr.Model2Versions);
    std::memcpy(Qr.MicroVersions, MicroQrVersions, sizeof Qr.MicroVersions);
    std::memcpy(Qr.AlignmentTable, QrAlignmentTable, sizeof Qr.AlignmentTable);

    Run.SymbologyMask = 0xC001;
    Linear.LinearEnableMask = Linear.LinearEnableMaskCopy = 0;
    // TranslateAreaSettings rewrites only bits 0x8000, 0x2000 and 0x800, all clear here, and
    // carries the other bits over from this value.
    Linear.BarOptionBits = 0x51FE;
    Linear.CompositeKinds = 0;
    Run.MirrorBits = 0;

    for (auto& e : Linear.MultiBar) e = MultiBarEntry{};
    Linear.MultiBarCount = 0;

    for (int a = 0; a < kAreaCount; ++a) {
        Settings.MultiBar[a].clear();
        Settings.DcdStrLinPos[a] = 0;
        Settings.DcdStrColPos[a] = 0;
        // The default rectangle spans the largest image, so start lies below end on both axes, as
        // CheckRectangle requires.
        Settings.DcdEndLinPos[a] = kMaxImageHeight;
        Settings.DcdEndColPos[a] = kMaxImageWidth;
        Status.SourceWord[a] = 0;
        Settings.CodeKind[a] = 1;
        Settings.BarProperty[a] = 0;
        Settings.QRJoinMode[a] = 0;
        Settings.ReverseBW[a] = 0;
        Settings.MirrorMode[a] = 0;
        Settings.SelectRGB[a] = 0;
        Settings.ModSize[a] = 2;
        Settings.DigitizeMode[a] = 1;
        Settings.DigiThreshold[a] = 128;
        Settings.RemoveNoise[a] = 0;
        Settings.MemSizeX[a] = 0;
        Settings.MemSizeY[a] = 0;
    }

    Run.CurrentArea = 0;
    Settings.AreaNum = 1;
    Settings.Resolution = 200;
    Run.RunDigitizeMode = 1;
    Run.RunDigiThreshold = 128;
    // -1 means not chosen yet: RunArea then sets 1 if the mask has no bit of 0xFF39, else 0. The
    // default mask 0xC001 gives 0, while 0x0004 gives 1.
    Run.SegmentationChoice = -1;
    MemAddr = 0;
    LoadBMPFile.clear();
    LoadTIFFFile.clear();

    Blocks.BestRegionLimit = 20;
    Linear.RequiredReads = 2;
    Linear.ScanLinesPerRegion = 10;
    Linear.EanAttemptSwitch = 1;
    Run.FilterWindow = 0;
    Run.MirrorModeCopy = 0;
    Linear.AddOnSearch = 0;

    Settings.PageNo = 1;
    Settings.SelectArea = 0;
    Settings.ImageOwned = 0;
    Settings.MemSizeXRejected = Settings.MemSizeYRejected = 0;
    Settings.DcdStrLinPosRejected = Settings.DcdEndLinPosRejected = 0;
    Settings.DcdStrColPosRejected = Settings.DcdEndColPosRejected = 0;
}

EngineContext::~EngineContext() {
    FreeWorkBuffers(*this);
    ReleaseOwnedImage(*this);
}

// The MemAddr member held the buffer's address; it reads 0 once the buffer is gone, and the
// buffer's place is remembered so that a write of its old address arms nothing.
void ReleaseOwnedImage(EngineContext& ctx) {
    // The flag is cleared at the end, so a second call does nothing.
    if (ctx.Settings.ImageOwned) {
        // The address must be taken before the reset below, which leaves the pointer null.
        const uintptr_t start = reinterpret_cast<uintptr_t>(ctx.Source.OwnedImage.get());
        // A MemAddr that holds some other address is kept.
        if (ctx.Source.OwnedImage && static_cast<uintptr_t>(ctx.MemAddr) == start) ctx.MemAddr = 0;
        ctx.Source.ReleasedImage = start;
        ctx.Source.ReleasedBytes = ctx.Source.ImageBytes;
        ctx.Source.Image = nullptr;
        ctx.Source.OwnedImage.reset();
        ctx.Source.ImageBytes = 0;
        ctx.Settings.ImageOwned = 0;
    }
}

}  // namespace vistrel
