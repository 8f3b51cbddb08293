#include "engine/bmp_reader.h"

#include <algorithm>
#include <vector>

#include "engine/context.h"
#include "engine/image_crop.h"
#include "engine/image_file.h"

namespace vistrel {

namespace {

constexpr uint32_t kFileHeaderBytes = 14;
constexpr uint32_t kInfoHeaderBytes = 40;
constexpr uint32_t kHeadersBytes = kFileHeaderBytes + kInfoHeaderBytes;
constexpr uint32_t kCompressionNone = 0;
constexpr uint32_t kCompressionBitfields = 3;

uint32_t Le16(const uint8_t* p) {
    return p[0] | (p[1] << 8);
}
uint32_t Le32(const uint8_t* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// What the headers say about where and how the pixels are stored.
struct BmpLayout {
    int Width = 0;
    int Height = 0;
    int Bits = 0;
    uint32_t PaletteEntries = 0;  // entries the file holds (1 to 8 bits)
    uint64_t PaletteOffset = 0;   // right after the info header, whatever its size
    uint64_t PixelOffset = 0;
    uint64_t RowBytes = 0;  // padded to a multiple of 4 bytes
};

// Bitfields are read only with the masks that give the plain layout: 5-5-5 for 16 bits and
// one byte a channel for 32 bits. The masks sit at byte 54, after a 40-byte header or inside
// a larger one.
bool DefaultBitfields(std::FILE* f, int bits) {
    uint8_t m[12];
    if (!ReadAt(f, kHeadersBytes, m, sizeof m)) return false;
    if (bits == 16) return Le32(m) == 0x7C00 && Le32(m + 4) == 0x03E0 && Le32(m + 8) == 0x001F;
    if (bits == 32) return Le32(m) == 0xFF0000 && Le32(m + 4) == 0xFF00 && Le32(m + 8) == 0xFF;
    return false;
}

// Reads and checks the headers. Refuses what the reader would not read exactly: another
// header layout, a size out of range, top-down rows, compressed rows, a palette larger than
// the bit depth allows or overlapping the pixels, and pixel rows the file does not hold.
bool ReadBmpLayout(std::FILE* f, uint64_t fileSize, BmpLayout& out) {
    uint8_t h[kHeadersBytes];
    if (!ReadExact(f, h, sizeof h) || Le16(h) != 0x4D42) return false;
    const uint32_t pixelOffset = Le32(h + 10);
    const uint32_t headerSize = Le32(h + 14);
    const int32_t width = static_cast<int32_t>(Le32(h + 18));
    const int32_t height = static_cast<int32_t>(Le32(h + 22));
    const int bits = static_cast<int>(Le16(h + 28));
    const uint32_t compression = Le32(h + 30);
    const uint32_t coloursUsed = Le32(h + 46);

    if (headerSize < kInfoHeaderBytes) return false;  // the 12-byte OS/2 header is laid out otherwise
    if (width < 1 || width > kMaxImageWidth || height < 1 || height > kMaxImageHeight) return false;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) return false;
    uint64_t firstPixel = kFileHeaderBytes + static_cast<uint64_t>(headerSize);
    if (compression == kCompressionBitfields) {
        if (!DefaultBitfields(f, bits)) return false;
        firstPixel = std::max<uint64_t>(firstPixel, kHeadersBytes + 12);
    } else if (compression != kCompressionNone) {
        return false;
    }

    out.Width = width;
    out.Height = height;
    out.Bits = bits;
    out.PaletteOffset = kFileHeaderBytes + static_cast<uint64_t>(headerSize);
    if (bits <= 8) {
        const uint32_t entries = 1u << bits;
        if (coloursUsed > entries) return false;
        out.PaletteEntries = coloursUsed ? coloursUsed : entries;
        firstPixel = out.PaletteOffset + 4ull * out.PaletteEntries;
    }
    if (pixelOffset < firstPixel) return false;
    out.PixelOffset = pixelOffset;
    out.RowBytes = (static_cast<uint64_t>(width) * bits + 31) / 32 * 4;
    return out.PixelOffset + out.RowBytes * height <= fileSize;
}

// Stores pixels left..right of one file row as grey bytes; lut maps palette indices.
void StoreBmpRow(const BmpLayout& bmp, const uint8_t* lut, const uint8_t* row, const AreaCrop& c, int channel,
                 int reverse, uint8_t* out) {
    for (int x = c.Left; x <= c.Right; ++x) {
        const size_t i = static_cast<size_t>(x);
        uint8_t v = 0;
        switch (bmp.Bits) {
            case 1: v = lut[(row[i >> 3] >> (7 - (i & 7))) & 1]; break;
            case 4: v = lut[(row[i >> 1] >> ((i & 1) ? 0 : 4)) & 15]; break;
            case 8: v = lut[row[i]]; break;
            case 16: {
                const uint32_t p = row[2 * i] | (row[2 * i + 1] << 8);
                const int shift = channel == 0 ? 10 : channel == 1 ? 5 : 0;
                v = StoredGrey(((p >> shift) & 31) << 3, reverse);
                break;
            }
            case 24: v = StoredGrey(row[3 * i + 2 - channel], reverse); break;
            default: v = StoredGrey(row[4 * i + 2 - channel], reverse); break;
        }
        out[x - c.Left] = v;
    }
}

}  // namespace

int LoadBmpImage(EngineContext& ctx, const char* path) {
    ctx.Run.GreyLevelFlag = 1;
    uint64_t fileSize = 0;
    InputFile file = OpenImageFile(path, fileSize);
    if (!file) return 0;
    BmpLayout bmp;
    if (!ReadBmpLayout(file.get(), fileSize, bmp)) return 0;

    // Palette entries as stored (blue, green, red, reserved); a table of the full 2^bits
    // entries, zero-filled, so that every index of the pixel data lies inside it.
    uint8_t palette[256][4] = {};
    if (bmp.PaletteEntries && !ReadAt(file.get(), bmp.PaletteOffset, palette, 4 * bmp.PaletteEntries))
        return 0;

    CropPlan plan;
    if (!PlanAreaCrops(ctx, bmp.Width, bmp.Height, plan)) return 0;
    uint8_t* image = AllocateAreaImages(ctx, plan);
    if (!image) return 0;

    std::vector<uint8_t> row(bmp.RowBytes);
    for (int a = 0; a < ctx.Settings.AreaNum && a < kAreaCount; ++a) {
        const AreaCrop& c = plan.Areas[a];
        if (!c.Stored) continue;
        const int channel = TakeAreaColourSettings(ctx, a);
        uint8_t lut[256];
        for (int i = 0; i < 256; ++i) lut[i] = StoredGrey(palette[i][2 - channel], ctx.Run.RunReverseBW);

        // Rows are stored bottom-up: the crop's bottom row comes first in the file.
        uint8_t* out = image + plan.Offset[a];
        const uint64_t first = bmp.PixelOffset + bmp.RowBytes * (bmp.Height - 1 - c.Bottom);
        bool ok = ReadAt(file.get(), first, row.data(), row.size());
        for (int y = c.Bottom; ok && y >= c.Top; --y) {
            StoreBmpRow(bmp, lut, row.data(), c, channel, ctx.Run.RunReverseBW,
                        out + static_cast<size_t>(y - c.Top) * c.Width());
            if (y > c.Top) ok = ReadExact(file.get(), row.data(), row.size());
        }
        if (!ok) {
            DiscardAreaImages(ctx);
            return 0;
        }
        if (bmp.Bits == 1) ctx.Run.GreyLevelFlag = 0;
    }
    return 1;
}

}  // namespace vistrel
