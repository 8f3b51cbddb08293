// TIFF image input: one page of a TIFF file, uncompressed pages read here, CCITT Group 3 and
// Group 4 and LZW pages decoded through libtiff.
#pragma once
#include <cstdint>
#include <vector>

namespace vistrel {

struct EngineContext;

constexpr int kTiffColorMapValues = 768;  // 3 x 256 values of an 8-bit palette

// The TIFF reader's work area: the fields of the page being read, reset for every load.
struct TiffReaderState {
    bool BigEndian = false;  // "MM" byte order
    uint64_t FileSize = 0;
    int Width = 0;
    int Height = 0;
    int BitsPerSample = 1;
    int Compression = -1;  // -1: no Compression entry
    int Photometric = -1;  // -1: no PhotometricInterpretation entry
    int FillOrder = 1;
    int SamplesPerPixel = 1;
    int PlanarConfig = 1;
    uint32_t RowsPerStrip = 0xFFFFFFFFu;
    std::vector<uint32_t> StripOffsets;           // one per strip the page needs
    uint16_t ColorMap[kTiffColorMapValues] = {};  // red values, then green, then blue
};

// Reads the page named by CurrentPage (1 = first) of the file at path, crops and stores the
// areas; 1 when the page was read and at least one area stored, 0 on any failure.
int LoadTiffImage(EngineContext& ctx, const char* path);

}  // namespace vistrel
