// Fixtures of the QR decoding tests: an engine context ready for the data readers, zint
// module matrices loaded as the sampled ModuleMatrix, and codeword streams built bit by bit.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/context.h"
#include "symbologies/qr/decode/qr_codewords.h"
#include "tests/support/rs_encoder.h"
#include "tests/support/zint_dump.h"

namespace vistrel::fixtures {

inline std::unique_ptr<EngineContext> DecodeContext() {
    auto ctx = std::make_unique<EngineContext>();
    ctx->Source.WorkRecord = &ctx->WorkRecords[0][0];
    ctx->Qr.SampledWithoutLocalStats = 1;  // no erasures, no re-sampling unless a test asks
    return ctx;
}

inline void LoadMatrix(QrBitMatrix& m, const ModuleRows& rows) {
    for (auto& row : m)
        for (auto& byte : row) byte = 0;
    for (size_t r = 0; r < rows.size(); ++r)
        for (size_t c = 0; c < rows.size(); ++c)
            if (rows[r][c]) m[r][c >> 3] |= static_cast<uint8_t>(0x80 >> (c & 7));
}

// zint options of a QR Model 2 symbol: level 0..3 = L, M, Q, H.
inline std::string QrOptions(int version, int level, int mask, const std::string& extra = "") {
    return "-b QRCODE --vers=" + std::to_string(version) + " --secure=" + std::to_string(level + 1) +
           " --mask=" + std::to_string(mask) + " " + extra;
}

// A Model 2 symbol as the format reading leaves it, its modules as sampled.
inline void SetModel2Symbol(EngineContext& ctx, int version, int level, int mask,
                            const ModuleRows& rows) {
    ctx.Symbol.SymbolModel = 1;
    ctx.Symbol.SymbolVersion = version;
    ctx.Symbol.SymbolSize = 4 * version + 17;
    ctx.Symbol.EcLevel = level;
    ctx.Symbol.MaskPattern = mask;
    ctx.Symbol.Orientation = 0;
    LoadMatrix(ctx.Sampling.ModuleMatrix, rows);
}

inline std::string Decoded(const EngineContext& ctx, int length) {
    return length < 0 ? std::string("<failed>")
                      : std::string(reinterpret_cast<const char*>(ctx.Symbol.SymbolData), length);
}

// For every bit of every codeword an extraction yields, the module (row x 177 + column) it
// was read from (-1 for a padding bit): fifteen extractions of matrices that spell out each
// module's number plus one.
template <typename Extract>
std::vector<int> ReadSources(Extract extract, int n, int& count) {
    std::vector<int> source;
    QrBitMatrix m{};
    std::vector<uint8_t> out(kQrMaxCodewords);
    for (int j = 0; j < 15; ++j) {
        for (int r = 0; r < n; ++r) {
            for (auto& byte : m[r]) byte = 0;
            for (int c = 0; c < n; ++c)
                if (((r * kGridSide + c + 1) >> j) & 1) m[r][c >> 3] |= static_cast<uint8_t>(0x80 >> (c & 7));
        }
        count = extract(m, out.data());
        source.resize(8 * count, 0);
        for (int q = 0; q < count; ++q)
            for (int i = 0; i < 8; ++i) source[8 * q + i] |= ((out[q] >> (7 - i)) & 1) << j;
    }
    for (int& s : source) --s;
    return source;
}

// A grey image wired into a fresh context the way the format and version readers use it:
// the row table and the image size.
class ImageContext {
public:
    ImageContext(int width, int height, std::vector<uint8_t> pixels)
        : ctx_(std::make_unique<EngineContext>()), pixels_(std::move(pixels)) {
        ImageGeometry& g = ctx_->Geometry;
        g.ImageWidth = width;
        g.ImageHeight = height;
        g.LastColumn = width - 1;
        g.LastRow = height - 1;
        g.LastColumn32 = (width - 1) * 32;
        g.LastRow32 = (height - 1) * 32;
        g.ImageRows.Allocate(height + 1);
        for (int y = 0; y < height; ++y) g.ImageRows[y] = pixels_.data() + static_cast<size_t>(y) * width;
        g.ImageRows[height] = nullptr;
        ctx_->Source.WorkRecord = &ctx_->WorkRecords[0][0];
    }
    EngineContext& Ctx() { return *ctx_; }

private:
    std::unique_ptr<EngineContext> ctx_;
    std::vector<uint8_t> pixels_;
};

// The symbol's modules drawn `scale` pixels a module with a quiet zone of 4, and the finder
// corner sets, ordered centres and presence a three-finder candidate of it would have.
struct DrawnSymbol {
    ModuleImage Image;
    std::unique_ptr<ImageContext> Scene;

    DrawnSymbol(const ModuleRows& rows, int scale = 6) : Image(DrawModules(rows, scale, 4)) {
        Scene = std::make_unique<ImageContext>(Image.Width, Image.Height, Image.Pixels);
        EngineContext& ctx = Scene->Ctx();
        const int n = static_cast<int>(rows.size());
        const int origin[3][2] = {{0, 0}, {n - 7, 0}, {0, n - 7}};  // corner, bottom-left, top-right
        for (int s = 0; s < 3; ++s) {
            QrFinderCornerSet& set = ctx.Qr.QrFinderCornerSets.Sets[s];
            const int r = origin[s][0], c = origin[s][1];
            set.Corners[0] = At(r, c);
            set.Corners[1] = At(r, c + 6);
            set.Corners[2] = At(r + 6, c + 6);
            set.Corners[3] = At(r + 6, c);
            for (int k = 0; k < 4; ++k) {
                const ImagePoint a = set.Corners[k], b = set.Corners[(k + 1) % 4];
                set.Midpoints[k] = {(a.x + b.x) / 2, (a.y + b.y) / 2};
            }
            set.Threshold = 128;
            ctx.Qr.QrOrderedCentres[s] = At(r + 3, c + 3);
            ctx.Qr.QrFinderPresence[s] = 1;
        }
        ctx.Qr.QrCandidateLayout = 0;
        ctx.Qr.QrFormatLineMask = 15;
        ctx.Run.SymbologyMask = 0xC001;
    }
    ImagePoint At(int row, int column) const { return {Image.X32(column), Image.Y32(row)}; }
    EngineContext& Ctx() { return Scene->Ctx(); }
};

// A bit stream written most significant bit first.
struct BitWriter {
    std::vector<int> bits;
    BitWriter& Put(int value, int n) {
        for (int i = n - 1; i >= 0; --i) bits.push_back((value >> i) & 1);
        return *this;
    }
    // Terminator (as far as it fits), zero bits to a byte boundary and the pad codewords
    // 0xEC 0x11 up to `capacity` data codewords.
    std::vector<int> Codewords(int capacity) const {
        std::vector<int> b = bits;
        for (int i = 0; i < 4 && static_cast<int>(b.size()) < 8 * capacity; ++i) b.push_back(0);
        while (b.size() % 8) b.push_back(0);
        std::vector<int> out;
        for (size_t i = 0; i < b.size(); i += 8) {
            int v = 0;
            for (int j = 0; j < 8; ++j) v = (v << 1) | b[i + j];
            out.push_back(v);
        }
        for (int pad = 0xEC; static_cast<int>(out.size()) < capacity; pad ^= 0xEC ^ 0x11)
            out.push_back(pad);
        out.resize(capacity);  // a stream too long for the symbol is cut
        return out;
    }
};

}  // namespace vistrel::fixtures
