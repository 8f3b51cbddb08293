#include "engine/tiff_page_bounds.h"

#include <algorithm>

namespace vistrel {

namespace {

// TIFF tiles are multiples of 16 pixels a side. libtiff's own writer makes 256 x 256 tiles
// whatever the page's size, so a tile may reach past a small page up to that size.
constexpr uint32_t kTileStep = 16;
constexpr uint32_t kLargestSmallPageTile = 256;

// An LZW code takes at least 9 bits and stands for one entry of the 4,096-entry code table,
// a string of at most 4,096 bytes: no strip decodes to more than 4,096 bytes a stored byte.
constexpr uint64_t kLzwMostBytesPerByte = 4096;
// An LZW writer spends at most 12 bits a decoded byte, with a Clear code now and then and an
// end code: twice the decoded bytes, and a sector's padding, are more than any writer stores.
constexpr uint64_t kLzwMostStoredPerByte = 2;
constexpr uint64_t kLzwMostStoredSlack = 1024;

// libtiff's fixed allocations for a page (code tables, the RGBA reader's colour maps, its
// 16-bit to 8-bit table, the directory's arrays of a small file) stay below this.
constexpr uint64_t kLibTiffFixedBytes = 1u << 20;
// The arrays libtiff builds from a directory take at most this many bytes a file byte (8-byte
// offsets from 2-byte SHORT values).
constexpr uint64_t kLibTiffBytesPerFileByte = 4;

uint64_t DivUp(uint64_t a, uint64_t b) {
    return (a + b - 1) / b;
}

// Samples of one pixel in one strip or tile: all of them, or one with separate planes.
int ChunkSamples(const LibTiffPageLayout& p) {
    return p.Planar == 2 ? 1 : p.Samples;
}
int Planes(const LibTiffPageLayout& p) {
    return p.Planar == 2 ? p.Samples : 1;
}

uint64_t RowBytes(const LibTiffPageLayout& p, uint64_t width) {
    return DivUp(width * static_cast<uint64_t>(ChunkSamples(p)) * static_cast<uint64_t>(p.Bits), 8);
}

bool TileSideFits(uint32_t side, int pageSide) {
    const uint32_t page = static_cast<uint32_t>(DivUp(static_cast<uint64_t>(pageSide), kTileStep) * kTileStep);
    return side >= kTileStep && side % kTileStep == 0 && side <= std::max(page, kLargestSmallPageTile);
}

// The rows' bytes chunk i decodes to (a tile is decoded whole, past the page's edges too).
uint64_t ChunkBytes(const LibTiffPageLayout& p, uint32_t i) {
    if (p.Tiled) return static_cast<uint64_t>(p.TileLength) * RowBytes(p, p.TileWidth);
    const uint32_t rows = std::min<uint32_t>(p.RowsPerStrip, static_cast<uint32_t>(p.Height));
    const uint32_t perPlane = static_cast<uint32_t>(DivUp(static_cast<uint64_t>(p.Height), rows));
    const uint64_t first = static_cast<uint64_t>(i % perPlane) * rows;
    return std::min<uint64_t>(rows, static_cast<uint64_t>(p.Height) - first) * RowBytes(p, p.Width);
}

uint64_t LargestChunkBytes(const LibTiffPageLayout& p) {
    return LibTiffChunkCount(p) ? ChunkBytes(p, 0) : 0;
}

}  // namespace

uint32_t LibTiffChunkCount(const LibTiffPageLayout& p) {
    if (p.Width < 1 || p.Height < 1 || p.Samples < 1 || (p.Planar != 1 && p.Planar != 2)) return 0;
    uint64_t perPlane = 0;
    if (p.Tiled) {
        if (!TileSideFits(p.TileWidth, p.Width) || !TileSideFits(p.TileLength, p.Height)) return 0;
        perPlane = DivUp(static_cast<uint64_t>(p.Width), p.TileWidth) * DivUp(static_cast<uint64_t>(p.Height), p.TileLength);
    } else {
        if (p.RowsPerStrip == 0) return 0;
        perPlane = DivUp(static_cast<uint64_t>(p.Height), std::min<uint32_t>(p.RowsPerStrip, static_cast<uint32_t>(p.Height)));
    }
    return static_cast<uint32_t>(perPlane * static_cast<uint64_t>(Planes(p)));
}

// The layouts libtiff's RGBA reader converts, by photometric interpretation: grey (1 to 16
// bits) and 8-bit-or-less palette indices of one colour sample; RGB, YCbCr and CIELab of three
// and CMYK of four colour samples, 8 or 16 bits each; at most one extra sample, which the
// reader takes for alpha. A page without the tag is grey or RGB by its sample count, as the
// reader guesses it. The engine keeps one 8-bit channel of the result. Any other header (no
// samples, colour samples the interpretation has none of, 3 or 64 bits) is no picture, and a
// decode sized from it would be sized from noise: 65,025 samples of a 180 x 180 page are 2 GB.
bool LzwLayoutKept(const LibTiffPageLayout& p) {
    if (p.ExtraSamples < 0 || p.ExtraSamples > 1 || p.Samples <= p.ExtraSamples) return false;
    const int colour = p.Samples - p.ExtraSamples;
    const int b = p.Bits;
    switch (p.Photometric) {
        case kWhiteIsZero:
        case kBlackIsZero: return colour == 1 && (b == 1 || b == 2 || b == 4 || b == 8 || b == 16);
        case kPalette: return colour == 1 && (b == 1 || b == 2 || b == 4 || b == 8);
        case kRgb:
        case kYCbCr:
        case kCieLab: return colour == 3 && (b == 8 || b == 16);
        case kSeparated: return colour == 4 && (b == 8 || b == 16);
        case -1:
            return (colour == 1 && (b == 1 || b == 2 || b == 4 || b == 8 || b == 16)) ||
                   (colour == 3 && (b == 8 || b == 16));
        default: return false;
    }
}

// The data a strip holds is what lies inside the file from its offset, up to its byte count.
// A page that claims 8192 x 10240 pixels from a 3-byte strip is found out here, before a
// raster of the page is allocated and its decode run to the last row, and fails as a page
// whose strip cannot be decoded does. A strip that holds enough data for its rows and is
// damaged all the same is still left to the RGBA reader, which goes on past it.
bool LzwChunksFitTheirRows(const LibTiffPageLayout& p, const LibTiffChunks& c) {
    const uint32_t n = LibTiffChunkCount(p);
    if (n == 0 || c.Offsets.size() != n || (!c.ByteCounts.empty() && c.ByteCounts.size() != n)) return false;
    for (uint32_t i = 0; i < n; ++i) {
        const uint64_t at = c.Offsets[i];
        const uint64_t inFile = at < p.FileSize ? p.FileSize - at : 0;
        const uint64_t held = c.ByteCounts.empty() ? inFile : std::min<uint64_t>(c.ByteCounts[i], inFile);
        const uint64_t rows = ChunkBytes(p, i);
        if (held * kLzwMostBytesPerByte < rows) return false;
        if (!c.ByteCounts.empty() && c.ByteCounts[i] > rows * kLzwMostStoredPerByte + kLzwMostStoredSlack)
            return false;
    }
    return true;
}

// A strip or tile buffer (the RGBA reader takes the planes of separate-plane strips in one),
// the arrays of the directories on the way to the page, or libtiff's fixed tables, whichever
// is largest. What a damaged header still makes libtiff ask beyond this is refused by libtiff.
uint64_t LibTiffAllocationCap(const LibTiffPageLayout& p) {
    return std::max({LargestChunkBytes(p) * static_cast<uint64_t>(Planes(p)), p.FileSize * kLibTiffBytesPerFileByte,
                     kLibTiffFixedBytes});
}

}  // namespace vistrel
