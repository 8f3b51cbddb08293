// What a TIFF page decoded through libtiff may claim: the layouts the RGBA reader turns into
// pixels this engine keeps, strips and tiles that the file's data can fill, and the cap on a
// single libtiff allocation for the page. All of it is judged from the directory, before any
// decoding, so that neither memory nor time is sized from numbers the file does not back.
#pragma once
#include <cstdint>
#include <vector>

namespace vistrel {

// PhotometricInterpretation values.
constexpr int kWhiteIsZero = 0;
constexpr int kBlackIsZero = 1;
constexpr int kRgb = 2;
constexpr int kPalette = 3;
constexpr int kSeparated = 5;
constexpr int kYCbCr = 6;
constexpr int kCieLab = 8;

// A page as its directory describes it (the values the reader parsed).
struct LibTiffPageLayout {
    int Width = 0;
    int Height = 0;
    int Photometric = -1;  // -1: no PhotometricInterpretation entry
    int Samples = 1;
    int ExtraSamples = 0;
    int Bits = 1;
    int Planar = 1;
    bool Tiled = false;
    uint32_t RowsPerStrip = 0xFFFFFFFFu;
    uint32_t TileWidth = 0;
    uint32_t TileLength = 0;
    uint64_t FileSize = 0;
};

// The strips (or tiles) of one page: where their data starts and how many bytes it takes.
struct LibTiffChunks {
    std::vector<uint32_t> Offsets;
    std::vector<uint32_t> ByteCounts;  // empty: the page stores none
};

// Strips or tiles the page's layout needs; 0 when its strip or tile sizes are not a layout.
uint32_t LibTiffChunkCount(const LibTiffPageLayout& p);

// True when an LZW page's samples, bits and photometric are a layout of the RGBA reader.
bool LzwLayoutKept(const LibTiffPageLayout& p);

// True when every strip or tile of an LZW page holds data that can decode to its rows, and
// no more data than an encoder writes for them.
bool LzwChunksFitTheirRows(const LibTiffPageLayout& p, const LibTiffChunks& c);

// The largest single allocation libtiff needs to read the page.
uint64_t LibTiffAllocationCap(const LibTiffPageLayout& p);

}  // namespace vistrel
