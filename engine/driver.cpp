#include "engine/driver.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/context.h"
#include "engine/dispatcher.h"
#include "engine/image_input.h"
#include "symbologies/linear/multibar.h"

namespace vistrel {

namespace {

// The page scan never runs further than the last page PageNo could name.
constexpr int kMaxScannedPages = 99;

// Images of at most this many pixels a side are read again magnified when Data Matrix alone was
// asked for and nothing was found: the matrix reader measures modules of 2 px and more with a
// light margin of at least two, which small images (2 px modules at the image border, blurred
// modules of 2 to 3 px) lack.
constexpr int kMagnifyLimit = 256;
constexpr int kMagnifyFactor = 2;
constexpr int kMagnifyPad = 16;  // light pixels added on each side, before magnifying

// The area's image inside a margin of its lightest grey, magnified kMagnifyFactor times by
// bilinear interpolation between pixel centres (fixed point, 1/256 px); the decode runs on it as
// on the area, then the corners are mapped back.
void DecodeMagnified(EngineContext& ctx, int a) {
    AreaSettings& s = ctx.Settings;
    ImageSource& src = ctx.Source;
    const int w = s.MemSizeX[a], h = s.MemSizeY[a];
    const uint8_t* in = src.AreaImage;
    if (in == nullptr || w < 1 || h < 1 || w > kMagnifyLimit || h > kMagnifyLimit) return;
    uint8_t light = 0;
    for (size_t i = 0; i < static_cast<size_t>(w) * h; ++i) light = std::max(light, in[i]);
    const int k = kMagnifyFactor, pw = w + 2 * kMagnifyPad, ph = h + 2 * kMagnifyPad;
    const int W = pw * k, H = ph * k;
    std::vector<uint8_t> padded(static_cast<size_t>(pw) * ph, light);
    for (int y = 0; y < h; ++y)
        std::memcpy(&padded[static_cast<size_t>(y + kMagnifyPad) * pw + kMagnifyPad], in + static_cast<size_t>(y) * w, w);
    // Source pixel and weight (of the next pixel, in 1/256) of each output column and row: the
    // output pixel's centre in the padded image's pixel centres, held on the image.
    struct Tap {
        int first, next, weight;
    };
    auto taps = [](int n, int last) {
        std::vector<Tap> t(static_cast<size_t>(n) * k);
        for (int X = 0; X < n * k; ++X) {
            const int p = std::clamp(((2 * X + 1) * 256) / (2 * k) - 128, 0, last * 256);
            t[X] = Tap{p >> 8, std::min((p >> 8) + 1, last), p & 255};
        }
        return t;
    };
    const std::vector<Tap> columns = taps(pw, pw - 1), rows = taps(ph, ph - 1);
    // An output pixel whose two row taps or two column taps both fall in the margin blends
    // margin pixels alone: it is `light` (light x 65536 plus the rounding, shifted back). Those
    // columns are a leading and a trailing run; only the columns [X0, X1) are interpolated.
    auto inMargin = [](const Tap& t, int size) {
        auto margin = [size](int p) { return p < kMagnifyPad || p >= kMagnifyPad + size; };
        return margin(t.first) && margin(t.next);
    };
    int X0 = 0, X1 = W;
    while (X0 < W && inMargin(columns[X0], w)) ++X0;
    while (X1 > X0 && inMargin(columns[X1 - 1], w)) --X1;
    std::vector<uint8_t> big(static_cast<size_t>(W) * H, light);
    // The across-interpolated padded rows, each worked out once: two slots, by the row's parity
    // (the two rows an output row blends are neighbours, or the same last row).
    std::vector<int> across(static_cast<size_t>(2) * W);
    int cached[2] = {-1, -1};
    auto acrossRow = [&](int row) {
        int* line = &across[static_cast<size_t>(row & 1) * W];
        if (cached[row & 1] != row) {
            const uint8_t* in = &padded[static_cast<size_t>(row) * pw];
            for (int X = X0; X < X1; ++X) {
                const Tap& c = columns[X];
                line[X] = in[c.first] * 256 + (in[c.next] - in[c.first]) * c.weight;
            }
            cached[row & 1] = row;
        }
        return line;
    };
    for (int Y = 0; Y < H; ++Y) {
        const Tap& r = rows[Y];
        if (inMargin(r, h)) continue;
        const int* top = acrossRow(r.first);
        const int* bottom = acrossRow(r.next);
        uint8_t* out = &big[static_cast<size_t>(Y) * W];
        for (int X = X0; X < X1; ++X)
            out[X] = static_cast<uint8_t>((top[X] * 256 + (bottom[X] - top[X]) * r.weight + 32768) >> 16);
    }
    src.AreaImage = big.data();
    s.MemSizeX[a] = W, s.MemSizeY[a] = H;
    ctx.Status.SourceWord[a] &= ~kSrcBuffers;
    SetupDecodeGeometry(ctx);
    AllocateWorkBuffers(ctx);
    if (ctx.Status.SourceWord[a] == (kSrcBuffers | kSrcComplete)) {
        try {
            DecodeArea(ctx);
        } catch (...) {
            src.WorkRecord->Clear();
        }
    }
    FreeWorkBuffers(ctx);
    s.MemSizeX[a] = w, s.MemSizeY[a] = h;
    src.AreaImage = in;
    SetupDecodeGeometry(ctx);
    SymbolInfo& work = *src.WorkRecord;
    if (work[11] > 0)
        for (int f = 14; f <= 21; ++f) work[f] = std::clamp(work[f] / k - kMagnifyPad, 0, (f % 2 == 0 ? w : h) - 1);
}

// Steps 2.1 to 2.11 of an area: the run words from the area's property values.
void TranslateAreaSettings(EngineContext& ctx, int a) {
    AreaSettings& s = ctx.Settings;
    RunSettings& run = ctx.Run;
    LinearWorkArea& lin = ctx.Linear;

    run.SymbologyMask = 0;
    lin.LinearEnableMask = lin.LinearEnableMaskCopy = 0;
    lin.CompositeKinds = 0;
    lin.LinearModeBits = 0;
    switch (s.CodeKind[a]) {
        case 1: run.SymbologyMask = 0xC001; break;
        case 2: run.SymbologyMask = 0x2001; break;
        case 4: run.SymbologyMask = 0x0010; break;
        case 8: run.SymbologyMask = 0x0004; break;
        case 16:
            run.SymbologyMask = 0x0002;
            lin.LinearEnableMask = lin.LinearEnableMaskCopy = 0xFF80;
            lin.LinearModeBits = 3;
            break;
        case 32: run.SymbologyMask = 0x0040; break;
        case 64:
            run.SymbologyMask = 0x0080;
            lin.CompositeKinds = 0x733;
            break;
        default: break;
    }
    run.RunCodeKind = s.CodeKind[a];

    char text[kMultiBarMaxChars + 1] = {};
    std::strncpy(text, s.MultiBar[a].c_str(), kMultiBarMaxChars);
    ParseMultiBar(ctx, text);

    run.RunQRJoinMode = s.QRJoinMode[a];
    run.RunReverseBW = s.ReverseBW[a];
    run.MirrorModeCopy = s.MirrorMode[a];
    run.MirrorBits &= ~0x3;
    if (s.MirrorMode[a] == 1) run.MirrorBits |= 0x1;
    run.RunSelectRGB = s.SelectRGB[a];
    run.RunModSize = s.ModSize[a];
    run.RunDigitizeMode = s.DigitizeMode[a];
    run.RunDigiThreshold = s.DigiThreshold[a];
    run.FilterWindow = 2 * s.RemoveNoise[a] + 1;

    const int bar = s.BarProperty[a];
    uint16_t opts = lin.BarOptionBits & ~(0x8000 | 0x2000 | 0x800);
    if (bar & 0x1) opts |= 0x8000;
    if (bar & 0x2) opts |= 0x2000;
    if (bar & 0x4) opts |= 0x800;
    lin.BarOptionBits = opts;
    lin.AddOnSearch = (bar & 0x1000) ? 50 : 0;
}

// The rectangle check, worked out again at every Start from the current rectangle and the
// rejected flags, so that an empty rectangle that was since mended no longer blocks the area.
void CheckRectangle(EngineContext& ctx, int a) {
    AreaSettings& s = ctx.Settings;
    uint32_t& err = ctx.Status.AreaErrorWord[a];
    if (s.DcdStrLinPos[a] >= s.DcdEndLinPos[a] || s.DcdStrColPos[a] >= s.DcdEndColPos[a]) {
        ctx.Status.SummaryWord[a] |= kSumParameter;
        err |= kErrRectangle;
    } else if (!s.DcdStrLinPosRejected && !s.DcdEndLinPosRejected && !s.DcdStrColPosRejected &&
               !s.DcdEndColPosRejected &&
               !(s.ImageOwned && ctx.Status.SourceWord[a] != kSrcComplete)) {
        // A file area left unarmed because its rectangle missed the image keeps its 0x40
        // until the next load.
        err &= ~kErrRectangle;
    }
}

// True when the area's image lies inside the current image buffer.
bool AreaImageInside(const EngineContext& ctx, int a, size_t offset) {
    const AreaSettings& s = ctx.Settings;
    if (!ctx.Source.Image) return false;
    if (s.MemSizeX[a] < 1 || s.MemSizeY[a] < 1) return false;
    if (!s.ImageOwned && a != 0) return false;  // a memory image is area 0's alone
    if (ctx.Source.ImageBytes == 0) return !s.ImageOwned;  // a raw address: its sizes are trusted
    const size_t bytes = static_cast<size_t>(s.MemSizeX[a]) * s.MemSizeY[a];
    return offset + bytes <= ctx.Source.ImageBytes;
}

void RunArea(EngineContext& ctx, int a, size_t& offset) {
    AreaStatus& st = ctx.Status;
    ImageSource& src = ctx.Source;

    TranslateAreaSettings(ctx, a);
    CheckRectangle(ctx, a);
    if (ctx.Run.SegmentationChoice == -1)
        ctx.Run.SegmentationChoice = (ctx.Run.SymbologyMask & 0xFF39) == 0 ? 1 : 0;
    ctx.Qr.AlignmentLineCount = 0;

    if (a > 0) offset += static_cast<size_t>(ctx.Settings.MemSizeX[a - 1]) * ctx.Settings.MemSizeY[a - 1];
    // An area whose crop does not lie inside the image is not armed (and gets no pointer).
    const bool inside = AreaImageInside(ctx, a, offset);
    src.AreaImage = inside ? src.Image + offset : nullptr;
    ctx.Geometry.ImageWidth = ctx.Settings.MemSizeX[a];
    ctx.Geometry.ImageHeight = ctx.Settings.MemSizeY[a];
    for (auto& area : ctx.WorkRecords)
        for (auto& rec : area) rec.Clear();

    if (st.SourceWord[a] == kSrcComplete && !inside) st.SourceWord[a] &= ~kSrcComplete;

    if (st.SourceWord[a] == kSrcComplete) {
        src.DataOut = ctx.DecData[a];
        src.WorkRecord = &ctx.WorkRecords[a][0];
        src.InfoRecords = ctx.InfData[a];
        (*src.WorkRecord)[22] = 0;
        if (st.AreaErrorWord[a] == 0) {
            SetupDecodeGeometry(ctx);
            AllocateWorkBuffers(ctx);
            if (st.SourceWord[a] == (kSrcBuffers | kSrcComplete)) {
                src.RecordsWritten = 0;
                try {
                    DecodeArea(ctx);
                } catch (...) {
                    // A reader that failed midway leaves no half-written result.
                    src.WorkRecord->Clear();
                    src.RecordsWritten = 0;
                }
                FreeWorkBuffers(ctx);
                if ((*src.WorkRecord)[11] <= 0 && ctx.Run.SymbologyMask == 0x0010 && src.RecordsWritten == 0)
                    DecodeMagnified(ctx, a);
            } else {
                st.SummaryWord[a] |= kSumNoBuffers;
                st.AreaErrorWord[a] |= kErrWorkBuffers;
                FreeWorkBuffers(ctx);
            }
        }
    } else if ((st.AreaErrorWord[a] & (kErrMemSize | kErrRectangle | kErrImageFile)) == 0) {
        st.SummaryWord[a] |= kSumParameter;
        st.AreaErrorWord[a] |= kErrNoImage;
    }

    if (st.AreaErrorWord[a] == 0) {
        SymbolInfo& work = ctx.WorkRecords[a][0];
        int r;
        if (work[11] > 0) {
            work[22] = ctx.Run.CurrentPage;
            st.StatusWord[a] = 1;
            r = 0;
        } else {
            st.AreaErrorWord[a] |= kErrNothingFound;
            r = -1;
        }
        if (src.RecordsWritten == 0) {
            ctx.InfData[a][0] = work;
            ctx.InfData[a][0][1] = work[11];
        }
        ctx.InfData[a][0][0] = r;
    }
    st.ErrorStatusWord[a] = st.AreaErrorWord[a];
}

// Runs the area loop once; returns true when any area decoded.
bool RunAreas(EngineContext& ctx, int n) {
    size_t offset = 0;
    bool decoded = false;
    for (ctx.Run.CurrentArea = 0; ctx.Run.CurrentArea < n; ++ctx.Run.CurrentArea) {
        RunArea(ctx, ctx.Run.CurrentArea, offset);
        decoded = decoded || ctx.Status.StatusWord[ctx.Run.CurrentArea] == 1;
    }
    return decoded;
}

}  // namespace

void SetStart(EngineContext& ctx, int value) {
    AreaStatus& st = ctx.Status;
    for (int a = 0; a < kAreaCount; ++a) {
        st.ErrorStatusWord[a] = 0;
        st.StatusWord[a] = 0;
    }
    if (value != 0) return;

    const int n = ctx.Settings.ImageOwned ? ctx.Settings.AreaNum : 1;
    for (auto& area : ctx.InfData)
        for (auto& rec : area) rec.Clear();
    bool decoded = RunAreas(ctx, n);

    // With PageNo 0 a TIFF file is scanned page by page until a symbol is found.
    int scanned = 0;
    while (!decoded && ctx.Settings.PageNo == 0 && ctx.Run.CurrentPage != 0 &&
           scanned < kMaxScannedPages) {
        ++scanned;
        for (int a = 0; a < n; ++a) st.SourceWord[a] &= ~kSrcComplete;
        ++ctx.Run.CurrentPage;
        if (!LoadScannedTiffPage(ctx)) break;
        for (int a = 0; a < n; ++a) st.AreaErrorWord[a] &= ~(kErrWorkBuffers | kErrNothingFound);
        decoded = RunAreas(ctx, n);
    }

    for (int a = 0; a < kAreaCount; ++a)
        st.AreaErrorWord[a] &= ~(kErrNoImage | kErrWorkBuffers | kErrNothingFound);
}

}  // namespace vistrel
