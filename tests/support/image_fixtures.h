// Image fixtures made at test time: pictures with known pixels, BMP and TIFF byte-writers
// (with the knobs needed to write malformed files), external tools, and the engine calls that
// load a file and read back the area crops.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace vistrel {

struct EngineContext;

namespace fixtures {

// A private directory under the system temp folder, removed with everything in it.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    std::string Path(const std::string& name) const { return dir_ + "/" + name; }

private:
    std::string dir_;
};

// Runs a shell command (ImageMagick, zint, tiffcp); true when it exits with 0.
bool RunTool(const std::string& command);

// An RGB picture, rows top to bottom.
struct Picture {
    int Width = 0;
    int Height = 0;
    std::vector<uint8_t> Rgb;  // 3 bytes a pixel: red, green, blue

    // Channel 0 red, 1 green, 2 blue of every pixel, optionally inverted.
    std::vector<uint8_t> Channel(int channel, bool reverse = false) const;
    // The channel of the inclusive rectangle [left, right] x [top, bottom].
    std::vector<uint8_t> Crop(int channel, int left, int top, int right, int bottom) const;
};

// Greys in steps of 256 / levels (16 levels: multiples of 16, exact in every BMP depth), in a
// pattern that is symmetric in neither direction.
Picture GreyPicture(int width, int height, int levels = 16);
// Black and white only.
Picture BilevelPicture(int width, int height);
// Colours whose red, green and blue all differ, every value a multiple of 8 (exact in 5-5-5).
Picture ColourPicture(int width, int height);

void WritePnm(const std::string& path, const Picture& p, bool grey);

struct BmpOptions {
    int Bits = 24;
    uint32_t HeaderSize = 40;  // info header bytes (40, 108, 124)
    uint32_t Gap = 0;          // bytes between palette and pixels, honoured by the data offset
    bool Bitfields = false;    // compression 3 with the plain masks (16 and 32 bits)
    int64_t ColoursUsed = -1;  // -1: the number of palette entries written
};
// Writes p as an uncompressed bottom-up BMP; for palette depths the picture's colours must fit.
void WriteBmp(const std::string& path, const Picture& p, const BmpOptions& o = {});

// Patches little-endian fields and cuts files: bad headers from good ones.
void PatchLe(const std::string& path, long offset, uint32_t value, int bytes);
void Truncate(const std::string& path, long size);
std::vector<uint8_t> ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes);

// One TIFF page as the writer stores it.
struct TiffPage {
    int Width = 0;
    int Height = 0;
    int Bits = 8;
    int Samples = 1;
    int Photometric = 1;
    int Compression = 1;
    int Planar = 0;                  // 0: no PlanarConfiguration entry
    int FillOrder = 0;               // 0: no FillOrder entry
    std::vector<uint8_t> Rows;       // stored rows, top first; for compressed pages the strip bytes
    int RowsPerStrip = 0;            // 0: one strip, no RowsPerStrip entry
    bool StripsLastFirst = false;    // strips stored in reverse order with gaps between them
    bool ShortStripOffsets = false;  // StripOffsets of type SHORT (inline when two fit)
    std::vector<uint16_t> ColorMap;  // written when not empty
    std::vector<uint16_t> Omit;      // tags left out
    struct Raw {
        uint16_t Tag, Type;
        uint32_t Count, Value;
    };
    std::vector<Raw> Extra;                               // further entries, after any of the same tag
    // Value fields written as given, as 4 bytes (for LONG entries and offsets).
    std::vector<std::pair<uint16_t, uint32_t>> Override;
};
struct TiffOptions {
    bool BigEndian = false;
    bool LastLinksTo = false;  // the last directory's next offset points back to directory LinkTarget
    int LinkTarget = 0;
};
void WriteTiff(const std::string& path, const std::vector<TiffPage>& pages, const TiffOptions& o = {});
// The first directory's offset, and the compressed bytes of a one-strip page (through libtiff).
uint32_t FirstDirectory(const std::string& path);
std::vector<uint8_t> CompressedStrip(const std::string& path);

// Stored rows of p for a TIFF page: grey (channel 0), 1-bit (black = 0 bit with BlackIsZero,
// fill order msb first unless lsbFirst), RGB, or palette indices with the map that goes with them.
std::vector<uint8_t> GreyRows(const Picture& p);
std::vector<uint8_t> BitRows(const Picture& p, bool whiteIsZero, bool lsbFirst = false);
std::vector<uint8_t> RgbRows(const Picture& p);
std::vector<uint8_t> PaletteRows(const Picture& p, std::vector<uint16_t>& colorMap);

// Engine side: the loads as the control makes them, and the stored crop of an area.
int LoadBmp(EngineContext& ctx, const std::string& path);
int LoadTiff(EngineContext& ctx, const std::string& path, int pageNo = 1);
std::vector<uint8_t> AreaPixels(const EngineContext& ctx, int area);

}  // namespace fixtures
}  // namespace vistrel
