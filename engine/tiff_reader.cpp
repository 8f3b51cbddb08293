#include "engine/tiff_reader.h"

#include <tiffio.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <new>

#include "engine/context.h"
#include "engine/image_crop.h"
#include "engine/image_file.h"
#include "engine/tiff_page_bounds.h"

namespace vistrel {

namespace {

constexpr uint16_t kTagImageWidth = 256;
constexpr uint16_t kTagImageLength = 257;
constexpr uint16_t kTagBitsPerSample = 258;
constexpr uint16_t kTagCompression = 259;
constexpr uint16_t kTagPhotometric = 262;
constexpr uint16_t kTagFillOrder = 266;
constexpr uint16_t kTagStripOffsets = 273;
constexpr uint16_t kTagSamplesPerPixel = 277;
constexpr uint16_t kTagRowsPerStrip = 278;
constexpr uint16_t kTagStripByteCounts = 279;
constexpr uint16_t kTagPlanarConfig = 284;
constexpr uint16_t kTagColorMap = 320;
constexpr uint16_t kTagTileWidth = 322;
constexpr uint16_t kTagTileLength = 323;
constexpr uint16_t kTagTileOffsets = 324;
constexpr uint16_t kTagTileByteCounts = 325;
constexpr uint16_t kTagExtraSamples = 338;

constexpr uint16_t kTypeByte = 1;
constexpr uint16_t kTypeAscii = 2;
constexpr uint16_t kTypeShort = 3;
constexpr uint16_t kTypeLong = 4;

constexpr int kCompressionNone = 1;
constexpr int kCompressionGroup3 = 3;
constexpr int kCompressionGroup4 = 4;
constexpr int kCompressionLzw = 5;

constexpr uint32_t kEntryBytes = 12;
constexpr uint32_t kMaxBitsValues = 4;  // one BitsPerSample value a sample; RGBA is refused later

// A directory entry as stored: the value field is kept raw, to be read by type.
struct TiffEntry {
    uint16_t Tag = 0;
    uint16_t Type = 0;
    uint32_t Count = 0;  // 0: the page has no such entry
    uint8_t Value[4] = {};
};

// The entries whose values may lie outside the directory, read once the page is known.
struct TiffPageEntries {
    TiffEntry BitsPerSample;
    TiffEntry StripOffsets;
    TiffEntry ColorMap;
    // Read for the pages libtiff decodes, to bound what their decode costs.
    TiffEntry StripByteCounts;
    TiffEntry TileWidth;
    TiffEntry TileLength;
    TiffEntry TileOffsets;
    TiffEntry TileByteCounts;
    TiffEntry ExtraSamples;
};

// The page layouts stored: bilevel (1 bit), grey (8 bits), chunky RGB (3 x 8 bits), 8-bit palette.
enum class TiffLayout { Bilevel, Grey, Rgb, Palette };

uint32_t TiffReadValue(bool bigEndian, int size, const uint8_t* bytes) {
    uint32_t v = 0;
    for (int i = 0; i < size; ++i) v = (v << 8) | bytes[bigEndian ? i : size - 1 - i];
    return v;
}

int TypeSize(uint16_t type) {
    switch (type) {
        case kTypeByte:
        case kTypeAscii: return 1;
        case kTypeShort: return 2;
        case kTypeLong: return 4;
        default: return 0;
    }
}

// A single-valued field: the first bytes of the value field by type, 0 for other types.
int EntryScalar(const TiffReaderState& t, const TiffEntry& e) {
    const int size = TypeSize(e.Type);
    const uint32_t v = size ? TiffReadValue(t.BigEndian, size, e.Value) : 0;
    return static_cast<int>(std::min<uint32_t>(v, INT_MAX));
}

// Reads the first count values of a SHORT or LONG entry: in the value field itself when all
// the entry's values fit in its 4 bytes, else at the offset it holds. All the entry's values
// must lie inside the file: a count the file cannot hold (2^31 strips) is a damaged entry.
bool TiffReadOffsets(const TiffReaderState& t, std::FILE* f, const TiffEntry& e, uint32_t count,
                     uint32_t* out) {
    if ((e.Type != kTypeShort && e.Type != kTypeLong) || count > e.Count) return false;
    const int size = TypeSize(e.Type);
    const uint8_t* bytes = e.Value;
    std::vector<uint8_t> stored;
    if (static_cast<uint64_t>(e.Count) * size > 4) {
        const uint64_t at = TiffReadValue(t.BigEndian, 4, e.Value);
        const uint64_t length = static_cast<uint64_t>(count) * size;
        if (at + static_cast<uint64_t>(e.Count) * size > t.FileSize) return false;
        stored.resize(length);
        if (!ReadAt(f, at, stored.data(), stored.size())) return false;
        bytes = stored.data();
    }
    for (uint32_t i = 0; i < count; ++i) out[i] = TiffReadValue(t.BigEndian, size, bytes + i * size);
    return true;
}

// Reads the byte order and version and returns the first directory's offset.
bool ReadTiffHeader(TiffReaderState& t, std::FILE* f, uint32_t& first) {
    uint8_t h[8];
    if (!ReadAt(f, 0, h, sizeof h)) return false;
    if (h[0] == 'I' && h[1] == 'I')
        t.BigEndian = false;
    else if (h[0] == 'M' && h[1] == 'M')
        t.BigEndian = true;
    else
        return false;
    if (TiffReadValue(t.BigEndian, 2, h + 2) != 42) return false;
    first = TiffReadValue(t.BigEndian, 4, h + 4);
    return true;
}

// Walks the directory chain to page (1 = first). A chain that ends, leaves the file or comes
// back to a directory already passed has no such page; the walk never loops.
bool FindTiffDirectory(TiffReaderState& t, std::FILE* f, uint32_t first, int page, uint32_t& ifd,
                       uint32_t& entries) {
    std::vector<uint32_t> passed;
    ifd = first;
    for (int p = 1;; ++p) {
        if (ifd == 0 || std::find(passed.begin(), passed.end(), ifd) != passed.end()) return false;
        passed.push_back(ifd);
        uint8_t n[2];
        if (static_cast<uint64_t>(ifd) + 2 > t.FileSize || !ReadAt(f, ifd, n, 2)) return false;
        entries = TiffReadValue(t.BigEndian, 2, n);
        const uint64_t next = static_cast<uint64_t>(ifd) + 2 + kEntryBytes * entries;
        if (p == page) return next <= t.FileSize;
        uint8_t link[4];
        if (next + 4 > t.FileSize || !ReadAt(f, next, link, 4)) return false;
        ifd = TiffReadValue(t.BigEndian, 4, link);
    }
}

// Reads the page's entries into the reader state; the fields start from their defaults.
bool ReadTiffDirectory(TiffReaderState& t, std::FILE* f, uint32_t ifd, uint32_t entries,
                       TiffPageEntries& pe) {
    std::vector<uint8_t> dir(static_cast<size_t>(entries) * kEntryBytes);
    if (!ReadAt(f, static_cast<uint64_t>(ifd) + 2, dir.data(), dir.size())) return false;
    for (uint32_t i = 0; i < entries; ++i) {
        const uint8_t* p = dir.data() + i * kEntryBytes;
        TiffEntry e;
        e.Tag = static_cast<uint16_t>(TiffReadValue(t.BigEndian, 2, p));
        e.Type = static_cast<uint16_t>(TiffReadValue(t.BigEndian, 2, p + 2));
        e.Count = TiffReadValue(t.BigEndian, 4, p + 4);
        std::copy(p + 8, p + 12, e.Value);
        if (e.Count == 0) continue;
        switch (e.Tag) {
            case kTagImageWidth: t.Width = EntryScalar(t, e); break;
            case kTagImageLength: t.Height = EntryScalar(t, e); break;
            case kTagBitsPerSample: pe.BitsPerSample = e; break;
            case kTagCompression: t.Compression = EntryScalar(t, e); break;
            case kTagPhotometric: t.Photometric = EntryScalar(t, e); break;
            case kTagFillOrder: t.FillOrder = EntryScalar(t, e); break;
            case kTagStripOffsets: pe.StripOffsets = e; break;
            case kTagSamplesPerPixel: t.SamplesPerPixel = EntryScalar(t, e); break;
            case kTagRowsPerStrip: t.RowsPerStrip = static_cast<uint32_t>(EntryScalar(t, e)); break;
            case kTagPlanarConfig: t.PlanarConfig = EntryScalar(t, e); break;
            case kTagColorMap: pe.ColorMap = e; break;
            case kTagStripByteCounts: pe.StripByteCounts = e; break;
            case kTagTileWidth: pe.TileWidth = e; break;
            case kTagTileLength: pe.TileLength = e; break;
            case kTagTileOffsets: pe.TileOffsets = e; break;
            case kTagTileByteCounts: pe.TileByteCounts = e; break;
            case kTagExtraSamples: pe.ExtraSamples = e; break;
            default: break;
        }
    }
    return true;
}

// Checks the page's size and compression and takes its BitsPerSample. Of an LZW page, which
// libtiff's RGBA reader decodes, only the first sample's bits are taken.
bool CheckTiffPage(TiffReaderState& t, std::FILE* f, const TiffPageEntries& pe) {
    if (t.Width < 1 || t.Width > kMaxImageWidth || t.Height < 1 || t.Height > kMaxImageHeight) return false;
    if (t.Compression != kCompressionNone && t.Compression != kCompressionGroup3 &&
        t.Compression != kCompressionGroup4 && t.Compression != kCompressionLzw)
        return false;
    if (pe.BitsPerSample.Count == 0) return true;
    uint32_t bits[kMaxBitsValues];
    const uint32_t n = t.Compression == kCompressionLzw ? 1 : pe.BitsPerSample.Count;
    if (n > kMaxBitsValues || !TiffReadOffsets(t, f, pe.BitsPerSample, n, bits)) return false;
    if (!std::all_of(bits, bits + n, [&](uint32_t b) { return b == bits[0]; })) return false;
    t.BitsPerSample = static_cast<int>(bits[0]);
    return true;
}

// Decides the layout of a page this reader or the CCITT path reads, refusing a page that
// lacks a tag it needs or whose layout would not be stored exactly (16-bit samples, alpha,
// separate planes, CCITT of more than one bit).
bool ChooseTiffLayout(const TiffReaderState& t, const TiffPageEntries& pe, TiffLayout& layout) {
    if (t.Photometric < 0 || pe.StripOffsets.Count == 0) return false;

    const bool ccitt = t.Compression == kCompressionGroup3 || t.Compression == kCompressionGroup4;
    const int bits = t.BitsPerSample;
    switch (t.Photometric) {
        case kWhiteIsZero:
        case kBlackIsZero:
            if (t.SamplesPerPixel != 1 || (bits != 1 && bits != 8) || (ccitt && bits != 1)) return false;
            layout = bits == 1 ? TiffLayout::Bilevel : TiffLayout::Grey;
            return true;
        case kRgb:
            if (ccitt || t.SamplesPerPixel != 3 || bits != 8 || t.PlanarConfig != 1) return false;
            layout = TiffLayout::Rgb;
            return true;
        case kPalette:
            if (ccitt || t.SamplesPerPixel != 1 || bits != 8) return false;
            if (pe.ColorMap.Type != kTypeShort || pe.ColorMap.Count != kTiffColorMapValues) return false;
            layout = TiffLayout::Palette;
            return true;
        default: return false;
    }
}

uint64_t TiffRowBytes(const TiffReaderState& t, TiffLayout layout) {
    switch (layout) {
        case TiffLayout::Bilevel: return (static_cast<uint64_t>(t.Width) + 7) / 8;
        case TiffLayout::Rgb: return 3ull * t.Width;
        default: return static_cast<uint64_t>(t.Width);
    }
}

// Reads one offset per strip (RowsPerStrip rows each, the last one shorter). Uncompressed
// strips must hold all their rows inside the file; compressed ones must start inside it.
bool ReadStripOffsets(TiffReaderState& t, std::FILE* f, const TiffEntry& e, TiffLayout layout) {
    if (t.RowsPerStrip == 0) return false;
    const uint32_t rows = std::min<uint32_t>(t.RowsPerStrip, t.Height);
    const uint32_t strips = (t.Height + rows - 1) / rows;
    t.StripOffsets.resize(strips);
    if (!TiffReadOffsets(t, f, e, strips, t.StripOffsets.data())) return false;
    t.RowsPerStrip = rows;
    const uint64_t rowBytes = TiffRowBytes(t, layout);
    for (uint32_t s = 0; s < strips; ++s) {
        const uint64_t stripRows = std::min<uint64_t>(rows, t.Height - static_cast<uint64_t>(s) * rows);
        const uint64_t length = t.Compression == kCompressionNone ? stripRows * rowBytes : 1;
        if (t.StripOffsets[s] + length > t.FileSize) return false;
    }
    return true;
}

// The page as libtiff will see it, for the bounds of its decode.
LibTiffPageLayout LibTiffLayoutOf(const TiffReaderState& t, const TiffPageEntries& pe) {
    LibTiffPageLayout p;
    p.Width = t.Width;
    p.Height = t.Height;
    p.Photometric = t.Photometric;
    p.Samples = t.SamplesPerPixel;
    p.ExtraSamples = static_cast<int>(std::min<uint32_t>(pe.ExtraSamples.Count, INT_MAX));
    p.Bits = t.BitsPerSample;
    p.Planar = t.PlanarConfig;
    p.Tiled = pe.TileWidth.Count || pe.TileLength.Count;
    p.RowsPerStrip = t.RowsPerStrip;
    p.TileWidth = pe.TileWidth.Count ? static_cast<uint32_t>(EntryScalar(t, pe.TileWidth)) : 0;
    p.TileLength = pe.TileLength.Count ? static_cast<uint32_t>(EntryScalar(t, pe.TileLength)) : 0;
    p.FileSize = t.FileSize;
    return p;
}

// Checks an LZW page's layout and that each of its strips or tiles holds data for its rows.
bool CheckLzwPage(const TiffReaderState& t, std::FILE* f, const TiffPageEntries& pe) {
    const LibTiffPageLayout p = LibTiffLayoutOf(t, pe);
    const uint32_t n = LibTiffChunkCount(p);
    if (!LzwLayoutKept(p) || n == 0) return false;
    const TiffEntry& offsets = p.Tiled ? pe.TileOffsets : pe.StripOffsets;
    const TiffEntry& counts = p.Tiled ? pe.TileByteCounts : pe.StripByteCounts;
    LibTiffChunks c;
    c.Offsets.resize(n);
    if (!TiffReadOffsets(t, f, offsets, n, c.Offsets.data())) return false;
    if (counts.Count) {
        c.ByteCounts.resize(n);
        if (!TiffReadOffsets(t, f, counts, n, c.ByteCounts.data())) return false;
    }
    return LzwChunksFitTheirRows(p, c);
}

// Reads the 768 colour-map values (red, green, blue, 256 each, 16 bits a value).
bool ReadColorMap(TiffReaderState& t, std::FILE* f, const TiffEntry& e) {
    uint32_t values[kTiffColorMapValues];
    if (!TiffReadOffsets(t, f, e, kTiffColorMapValues, values)) return false;
    for (int i = 0; i < kTiffColorMapValues; ++i) t.ColorMap[i] = static_cast<uint16_t>(values[i]);
    return true;
}

// Stores pixels left..right of one page row, as stored, as grey bytes. A bilevel pixel is
// white where its bit is 1 on a BlackIsZero page and where it is 0 on a WhiteIsZero page.
void StoreTiffRow(const TiffReaderState& t, TiffLayout layout, bool msbFirst, const uint8_t* row,
                  const AreaCrop& c, int channel, int reverse, uint8_t* out) {
    const bool whiteIsZero = t.Photometric == kWhiteIsZero;
    for (int x = c.Left; x <= c.Right; ++x) {
        const size_t i = static_cast<size_t>(x);
        uint8_t v = 0;
        switch (layout) {
            case TiffLayout::Bilevel: {
                const int shift = msbFirst ? 7 - static_cast<int>(i & 7) : static_cast<int>(i & 7);
                const bool bit = (row[i >> 3] >> shift) & 1;
                v = StoredGrey(bit != whiteIsZero ? 255 : 0, reverse);
                break;
            }
            case TiffLayout::Grey: v = StoredGrey(row[i], whiteIsZero != (reverse != 0)); break;
            case TiffLayout::Rgb: v = StoredGrey(row[3 * i + channel], reverse); break;
            case TiffLayout::Palette: v = StoredGrey(t.ColorMap[channel * 256 + row[i]] >> 8, reverse); break;
        }
        out[x - c.Left] = v;
    }
}

struct LibTiffCloser {
    void operator()(TIFF* tif) const { TIFFClose(tif); }
};
using LibTiffFile = std::unique_ptr<TIFF, LibTiffCloser>;

struct LibTiffOptionsFree {
    void operator()(TIFFOpenOptions* o) const { TIFFOpenOptionsFree(o); }
};

// Opens path through libtiff with its current directory on page, and makes sure libtiff sees
// the page this reader parsed: a directory that cannot be read fails, never yields another page.
// No single allocation of libtiff's may pass the page's cap; one that would fails the read.
LibTiffFile OpenLibTiffPage(const TiffReaderState& t, const char* path, int page, const TiffPageEntries& pe) {
    std::unique_ptr<TIFFOpenOptions, LibTiffOptionsFree> options(TIFFOpenOptionsAlloc());
    if (!options) return nullptr;
    const uint64_t cap = LibTiffAllocationCap(LibTiffLayoutOf(t, pe));
    TIFFOpenOptionsSetMaxSingleMemAlloc(options.get(), static_cast<tmsize_t>(std::min<uint64_t>(cap, PTRDIFF_MAX)));
    LibTiffFile tif(TIFFOpenExt(path, "r", options.get()));
    if (!tif) return nullptr;
    for (int p = 1; p < page; ++p)
        if (!TIFFReadDirectory(tif.get())) return nullptr;
    uint32_t width = 0, height = 0;
    if (!TIFFGetField(tif.get(), TIFFTAG_IMAGEWIDTH, &width) ||
        !TIFFGetField(tif.get(), TIFFTAG_IMAGELENGTH, &height) || width != static_cast<uint32_t>(t.Width) ||
        height != static_cast<uint32_t>(t.Height))
        return nullptr;
    return tif;
}

// Decodes a CCITT page into packed rows of (width + 7) / 8 bytes, most significant bit first,
// strip after strip; every row of the page must be decoded.
std::unique_ptr<uint8_t[]> TiffReadBilevel(const TiffReaderState& t, const char* path, int page,
                                           const TiffPageEntries& pe) {
    LibTiffFile tif = OpenLibTiffPage(t, path, page, pe);
    if (!tif) return nullptr;
    uint16_t bits = 0, samples = 0;
    TIFFGetFieldDefaulted(tif.get(), TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(tif.get(), TIFFTAG_SAMPLESPERPIXEL, &samples);
    if (bits != 1 || samples != 1) return nullptr;
    const tmsize_t stripSize = TIFFStripSize(tif.get());
    const uint32_t strips = TIFFNumberOfStrips(tif.get());
    if (stripSize <= 0 || strips == 0) return nullptr;

    const size_t need = static_cast<size_t>(TiffRowBytes(t, TiffLayout::Bilevel)) * t.Height;
    std::unique_ptr<uint8_t[]> rows(new (std::nothrow) uint8_t[need]);
    if (!rows) return nullptr;
    size_t done = 0;
    for (uint32_t s = 0; s < strips && done < need; ++s) {
        const tmsize_t room = std::min<tmsize_t>(stripSize, static_cast<tmsize_t>(need - done));
        const tmsize_t got = TIFFReadEncodedStrip(tif.get(), s, rows.get() + done, room);
        if (got < 0) return nullptr;
        done += static_cast<size_t>(got);
    }
    if (done != need) return nullptr;
    return rows;
}

// Decodes an LZW page through libtiff's RGBA reader, in the page's own orientation so that
// raster row j is stored row j.
std::unique_ptr<uint32_t[]> TiffReadRgba(const TiffReaderState& t, const char* path, int page,
                                         const TiffPageEntries& pe) {
    LibTiffFile tif = OpenLibTiffPage(t, path, page, pe);
    if (!tif) return nullptr;
    uint16_t orientation = ORIENTATION_TOPLEFT;
    TIFFGetField(tif.get(), TIFFTAG_ORIENTATION, &orientation);
    const size_t pixels = static_cast<size_t>(t.Width) * t.Height + 1;
    std::unique_ptr<uint32_t[]> raster(new (std::nothrow) uint32_t[pixels]);
    if (!raster) return nullptr;
    if (!TIFFReadRGBAImageOriented(tif.get(), static_cast<uint32_t>(t.Width), static_cast<uint32_t>(t.Height),
                                   raster.get(), orientation, 0))
        return nullptr;
    return raster;
}

uint8_t RgbaChannel(uint32_t pixel, int channel) {
    switch (channel) {
        case 0: return static_cast<uint8_t>(TIFFGetR(pixel));
        case 1: return static_cast<uint8_t>(TIFFGetG(pixel));
        default: return static_cast<uint8_t>(TIFFGetB(pixel));
    }
}

// Reads an uncompressed page's crops row by row from its strips.
bool StoreUncompressedAreas(EngineContext& ctx, std::FILE* f, TiffLayout layout, const CropPlan& plan,
                            uint8_t* image) {
    const TiffReaderState& t = ctx.Tiff;
    const uint64_t rowBytes = TiffRowBytes(t, layout);
    std::vector<uint8_t> row(rowBytes);
    for (int a = 0; a < ctx.Settings.AreaNum && a < kAreaCount; ++a) {
        const AreaCrop& c = plan.Areas[a];
        if (!c.Stored) continue;
        const int channel = TakeAreaColourSettings(ctx, a);
        uint8_t* out = image + plan.Offset[a];
        for (int y = c.Top; y <= c.Bottom; ++y) {
            const uint32_t strip = static_cast<uint32_t>(y) / t.RowsPerStrip;
            const uint64_t at = t.StripOffsets[strip] + (y % t.RowsPerStrip) * rowBytes;
            if (!ReadAt(f, at, row.data(), row.size())) return false;
            StoreTiffRow(t, layout, t.FillOrder == 1, row.data(), c, channel, ctx.Run.RunReverseBW,
                         out + static_cast<size_t>(y - c.Top) * c.Width());
        }
    }
    return true;
}

// Stores the crops of a page decoded into memory: packed bilevel rows or an RGBA raster.
void StoreDecodedAreas(EngineContext& ctx, const uint8_t* bilevel, const uint32_t* raster,
                       const CropPlan& plan, uint8_t* image) {
    const TiffReaderState& t = ctx.Tiff;
    const size_t rowBytes = static_cast<size_t>(TiffRowBytes(t, TiffLayout::Bilevel));
    for (int a = 0; a < ctx.Settings.AreaNum && a < kAreaCount; ++a) {
        const AreaCrop& c = plan.Areas[a];
        if (!c.Stored) continue;
        const int channel = TakeAreaColourSettings(ctx, a);
        uint8_t* out = image + plan.Offset[a];
        for (int y = c.Top; y <= c.Bottom; ++y, out += c.Width()) {
            if (bilevel) {
                StoreTiffRow(t, TiffLayout::Bilevel, true, bilevel + y * rowBytes, c, channel,
                             ctx.Run.RunReverseBW, out);
                continue;
            }
            const uint32_t* px = raster + static_cast<size_t>(y) * t.Width;
            for (int x = c.Left; x <= c.Right; ++x)
                out[x - c.Left] = StoredGrey(RgbaChannel(px[x], channel), ctx.Run.RunReverseBW);
        }
    }
}

}  // namespace

int LoadTiffImage(EngineContext& ctx, const char* path) {
    ctx.Run.GreyLevelFlag = 1;
    ctx.Tiff = TiffReaderState{};
    TiffReaderState& t = ctx.Tiff;
    const int page = ctx.Run.CurrentPage;
    if (page < 1) return 0;
    InputFile file = OpenImageFile(path, t.FileSize);
    if (!file) return 0;

    uint32_t first = 0, ifd = 0, entries = 0;
    TiffPageEntries pe;
    TiffLayout layout = TiffLayout::Grey;
    if (!ReadTiffHeader(t, file.get(), first) ||
        !FindTiffDirectory(t, file.get(), first, page, ifd, entries) ||
        !ReadTiffDirectory(t, file.get(), ifd, entries, pe) || !CheckTiffPage(t, file.get(), pe))
        return 0;
    if (t.Compression == kCompressionLzw ? !CheckLzwPage(t, file.get(), pe)
                                         : !ChooseTiffLayout(t, pe, layout) ||
                                               !ReadStripOffsets(t, file.get(), pe.StripOffsets, layout) ||
                                               (layout == TiffLayout::Palette && !ReadColorMap(t, file.get(), pe.ColorMap)))
        return 0;

    CropPlan plan;
    if (!PlanAreaCrops(ctx, t.Width, t.Height, plan)) return 0;

    if (t.Compression == kCompressionNone) {
        uint8_t* image = AllocateAreaImages(ctx, plan);
        if (!image) return 0;
        if (!StoreUncompressedAreas(ctx, file.get(), layout, plan, image)) {
            DiscardAreaImages(ctx);
            return 0;
        }
        if (layout == TiffLayout::Bilevel) ctx.Run.GreyLevelFlag = 0;
        return 1;
    }

    // Compressed pages are decoded whole before the previous image is given up.
    std::unique_ptr<uint8_t[]> bilevel;
    std::unique_ptr<uint32_t[]> raster;
    if (t.Compression == kCompressionLzw)
        raster = TiffReadRgba(t, path, page, pe);
    else
        bilevel = TiffReadBilevel(t, path, page, pe);
    if (!bilevel && !raster) return 0;
    uint8_t* image = AllocateAreaImages(ctx, plan);
    if (!image) return 0;
    StoreDecodedAreas(ctx, bilevel.get(), raster.get(), plan, image);
    if (t.BitsPerSample == 1) ctx.Run.GreyLevelFlag = 0;
    return 1;
}

}  // namespace vistrel
