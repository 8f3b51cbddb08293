/*
 * Makes synthetic pictures, writes them as PNM, BMP or TIFF files, and produces the raw rows a
 * test can compare with or store in a TIFF page. Every pixel is a formula of its coordinates, so a
 * picture can be made again instead of being kept. The BMP and TIFF writers assemble the whole
 * file in memory, where offsets can be patched, and then hand it to WriteFile. The last functions
 * go the other way: they load such files into an engine context and copy out the pixels of one
 * area.
 */
#include "tests/support/image_fixtures.h"

#include <tiffio.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>

#include "engine/context.h"
#include "engine/image_input.h"

namespace vistrel {
namespace fixtures {

namespace fs = std::filesystem;

TempDir::TempDir() {
    std::string pattern = (fs::temp_directory_path() / "vistrel-XXXXXX").string();
    // mkdtemp fills in the X characters in place, so the directory name can be taken from pattern
    // only after the call.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temp dir");
    dir_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ec;
    // The error_code overload reports a failed removal through ec instead of throwing, which a
    // destructor must not do.
    fs::remove_all(dir_, ec);
}

bool RunTool(const std::string& command) {
    // The text goes through a shell, so paths with special characters need quoting by the caller.
    // Only a result of 0 counts as success.
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

std::vector<uint8_t> Picture::Channel(int channel, bool reverse) const {
    std::vector<uint8_t> v = Crop(channel, 0, 0, Width - 1, Height - 1);
    if (reverse)
        for (auto& b : v) b = static_cast<uint8_t>(255 - b);
    return v;
}

// Both corners are inclusive: left 2 and right 4 give three samples per row. Nothing is clipped,
// so the corners must lie inside the picture.
std::vector<uint8_t> Picture::Crop(int channel, int left, int top, int right, int bottom) const {
    std::vector<uint8_t> out;
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x)
            out.push_back(Rgb[(static_cast<size_t>(y) * Width + x) * 3 + channel]);
    return out;
}

namespace {

Picture Make(int w, int h, uint8_t (*red)(int, int), uint8_t (*green)(int, int), uint8_t (*blue)(int, int)) {
    Picture p{w, h, {}};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            p.Rgb.push_back(red(x, y));
            p.Rgb.push_back(green(x, y));
            p.Rgb.push_back(blue(x, y));
        }
    return p;
}

// At (0, 0) the remainder is 0, giving 255; at (1, 0) it is 7 % 5 = 2, giving 0.
uint8_t Bilevel(int x, int y) {
    return ((x * 7 + y * 3 + x * y) % 5) < 2 ? 255 : 0;
}
// The three colour formulas step by 8 from 0 to 248, so the low three bits are always clear and a
// 16-bit BMP with 5 bits per channel loses nothing.
uint8_t Red(int x, int y) {
    return static_cast<uint8_t>(((x * 5 + y) % 32) * 8);
}
uint8_t Green(int x, int y) {
    return static_cast<uint8_t>(((x + y * 3 + 11) % 32) * 8);
}
uint8_t Blue(int x, int y) {
    return static_cast<uint8_t>(((x * y + 3 * x + 21) % 32) * 8);
}

// Overwrites bytes that must already exist. 0x1234 in two bytes becomes 34 12, or 12 34 when
// bigEndian is set.
void Put(std::vector<uint8_t>& b, size_t at, uint32_t v, int bytes, bool bigEndian = false) {
    for (int i = 0; i < bytes; ++i)
        b[at + i] = static_cast<uint8_t>(v >> (8 * (bigEndian ? bytes - 1 - i : i)));
}

void Append(std::vector<uint8_t>& b, uint32_t v, int bytes, bool bigEndian = false) {
    b.resize(b.size() + bytes);
    Put(b, b.size() - bytes, v, bytes, bigEndian);
}

// The picture's colours in order of first appearance, and each pixel's index.
std::vector<uint32_t> Palette(const Picture& p, std::vector<int>& index) {
    std::vector<uint32_t> colours;
    std::map<uint32_t, int> seen;
    for (size_t i = 0; i < p.Rgb.size(); i += 3) {
        // Red ends up in bits 16 to 23, green in 8 to 15 and blue in 0 to 7; the writers below
        // unpack the colours by these positions.
        const uint32_t c = p.Rgb[i] << 16 | p.Rgb[i + 1] << 8 | p.Rgb[i + 2];
        auto it = seen.find(c);
        if (it == seen.end()) {
            it = seen.emplace(c, static_cast<int>(colours.size())).first;
            colours.push_back(c);
        }
        // Indexes are appended, so index must come in empty for its positions to match the pixel
        // numbers.
        index.push_back(it->second);
    }
    return colours;
}

}  // namespace

// levels must be 1 to 256. With 2 levels the greys are 0 and 128, with 16 they run from 0 to 240
// in steps of 16; above 256 the step would be 0 and the picture black.
Picture GreyPicture(int w, int h, int levels) {
    Picture p{w, h, {}};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint8_t g =
                static_cast<uint8_t>(((x / 3 + y * y / 5 + x * y / 7) % levels) * (256 / levels));
            p.Rgb.insert(p.Rgb.end(), {g, g, g});
        }
    return p;
}
Picture BilevelPicture(int w, int h) {
    return Make(w, h, Bilevel, Bilevel, Bilevel);
}
Picture ColourPicture(int w, int h) {
    return Make(w, h, Red, Green, Blue);
}

void WritePnm(const std::string& path, const Picture& p, bool grey) {
    std::ofstream f(path, std::ios::binary);
    f << (grey ? "P5 " : "P6 ") << p.Width << ' ' << p.Height << " 255\n";
    if (grey) {
        // The grey form stores the red channel alone, which stands for the whole pixel only when
        // the three channels are equal.
        const std::vector<uint8_t> g = p.Channel(0);
        f.write(reinterpret_cast<const char*>(g.data()), static_cast<std::streamsize>(g.size()));
    } else {
        f.write(reinterpret_cast<const char*>(p.Rgb.data()), static_cast<std::streamsize>(p.Rgb.size()));
    }
}

void WriteBmp(const std::string& path, const Picture& p, const BmpOptions& o) {
    std::vector<int> index;
    std::vector<uint32_t> colours;
    if (o.Bits <= 8) {
        colours = Palette(p, index);
        // An index beyond the depth would not fit its bit field: 4 bits allow 16 colours.
        if (colours.size() > (1u << o.Bits)) throw std::runtime_error("picture has too many colours");
    }
    const uint32_t paletteBytes = 4 * static_cast<uint32_t>(colours.size());
    // With a 40-byte header the three masks follow it and need 12 bytes of their own. In a longer
    // header the same file offset, 54, lies inside the header.
    const uint32_t masksBytes = o.Bitfields && o.HeaderSize == 40 ? 12 : 0;
    const uint32_t pixelOffset = 14 + o.HeaderSize + masksBytes + paletteBytes + o.Gap;
    // Rows are padded to a multiple of 4 bytes: 10 pixels of 24 bits are 240 bits, and (240 + 31)
    // / 32 * 4 gives 32 bytes.
    const uint32_t rowBytes = (static_cast<uint32_t>(p.Width) * o.Bits + 31) / 32 * 4;
    // Zero filling supplies the row padding and the header fields not set below, and lets the
    // 1-bit and 4-bit cases OR their pixels in.
    std::vector<uint8_t> b(pixelOffset + static_cast<size_t>(rowBytes) * p.Height, 0);

    b[0] = 'B';
    b[1] = 'M';
    Put(b, 2, static_cast<uint32_t>(b.size()), 4);
    Put(b, 10, pixelOffset, 4);
    Put(b, 14, o.HeaderSize, 4);
    Put(b, 18, static_cast<uint32_t>(p.Width), 4);
    Put(b, 22, static_cast<uint32_t>(p.Height), 4);
    Put(b, 26, 1, 2);
    Put(b, 28, static_cast<uint32_t>(o.Bits), 2);
    Put(b, 30, o.Bitfields ? 3 : 0, 4);
    Put(b, 34, rowBytes * p.Height, 4);
    // ColoursUsed changes only this header field; the table itself keeps one entry for each colour
    // found, so the two can be made to disagree.
    Put(b, 46,
        o.ColoursUsed >= 0 ? static_cast<uint32_t>(o.ColoursUsed) : static_cast<uint32_t>(colours.size()), 4);
    if (o.Bitfields) {
        const bool five = o.Bits == 16;
        Put(b, 54, five ? 0x7C00 : 0xFF0000, 4);
        Put(b, 58, five ? 0x03E0 : 0xFF00, 4);
        Put(b, 62, five ? 0x001F : 0xFF, 4);
    }
    for (size_t i = 0; i < colours.size(); ++i) {
        const size_t at = 14 + o.HeaderSize + 4 * i;
        // A table entry is stored as blue, green, red and a zero byte.
        b[at] = static_cast<uint8_t>(colours[i]);
        b[at + 1] = static_cast<uint8_t>(colours[i] >> 8);
        b[at + 2] = static_cast<uint8_t>(colours[i] >> 16);
    }
    for (int y = 0; y < p.Height; ++y) {
        // A positive height means that the bottom row comes first, so picture row 0 goes to the
        // end of the file.
        uint8_t* row = b.data() + pixelOffset + static_cast<size_t>(p.Height - 1 - y) * rowBytes;
        for (int x = 0; x < p.Width; ++x) {
            const size_t i = static_cast<size_t>(y) * p.Width + x;
            const uint8_t* rgb = &p.Rgb[i * 3];
            switch (o.Bits) {
                // The leftmost pixel takes the highest bit: x = 10 lands in byte 1, bit 5.
                case 1: row[x / 8] |= static_cast<uint8_t>(index[i] << (7 - x % 8)); break;
                case 4: row[x / 2] |= static_cast<uint8_t>(index[i] << (x % 2 ? 0 : 4)); break;
                case 8: row[x] = static_cast<uint8_t>(index[i]); break;
                case 16: {
                    // Five bits per channel, red highest: (248, 0, 8) becomes 31 << 10 | 0 | 1 =
                    // 0x7C01, stored as 01 7C.
                    const uint32_t v = (rgb[0] >> 3) << 10 | (rgb[1] >> 3) << 5 | (rgb[2] >> 3);
                    row[2 * x] = static_cast<uint8_t>(v);
                    row[2 * x + 1] = static_cast<uint8_t>(v >> 8);
                    break;
                }
                default: {
                    const int n = o.Bits / 8;
                    row[n * x] = rgb[2];
                    row[n * x + 1] = rgb[1];
                    row[n * x + 2] = rgb[0];
                    // The fourth byte of a 32-bit pixel lies outside the three colour masks.
                    if (n == 4) row[n * x + 3] = 0xFF;
                }
            }
        }
    }
    WriteFile(path, b);
}

// A file that cannot be opened gives an empty vector, the same as an empty file.
std::vector<uint8_t> ReadFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
}

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Changes a file in place without growing it, so offset + bytes must not pass its end.
void PatchLe(const std::string& path, long offset, uint32_t value, int bytes) {
    std::vector<uint8_t> b = ReadFile(path);
    Put(b, static_cast<size_t>(offset), value, bytes);
    WriteFile(path, b);
}

void Truncate(const std::string& path, long size) {
    // A size above the present one extends the file instead of cutting it.
    fs::resize_file(path, static_cast<uintmax_t>(size));
}

std::vector<uint8_t> GreyRows(const Picture& p) {
    return p.Channel(0);
}

std::vector<uint8_t> BitRows(const Picture& p, bool whiteIsZero, bool lsbFirst) {
    const int rowBytes = (p.Width + 7) / 8;
    std::vector<uint8_t> rows(static_cast<size_t>(rowBytes) * p.Height, 0);
    for (int y = 0; y < p.Height; ++y)
        for (int x = 0; x < p.Width; ++x) {
            const bool white = p.Rgb[(static_cast<size_t>(y) * p.Width + x) * 3] >= 128;
            // Sets the bit for white pixels normally and for black ones when whiteIsZero is set.
            // Unused bits at the end of a row stay 0 in both cases.
            if (white != whiteIsZero)
                rows[static_cast<size_t>(y) * rowBytes + x / 8] |=
                    static_cast<uint8_t>(1 << (lsbFirst ? x % 8 : 7 - x % 8));
        }
    return rows;
}

std::vector<uint8_t> RgbRows(const Picture& p) {
    return p.Rgb;
}

std::vector<uint8_t> PaletteRows(const Picture& p, std::vector<uint16_t>& colorMap) {
    std::vector<int> index;
    const std::vector<uint32_t> colours = Palette(p, index);
    if (colours.size() > 256) throw std::runtime_error("picture has too many colours");
    // The low byte differs from the high one, so that reading the wrong byte shows.
    colorMap.assign(768, 0);
    // The map holds 256 reds, then 256 greens, then 256 blues. Colour 0x123456 at index 2 sets
    // entry 2 to 0x125A, entry 258 to 0x345A and entry 514 to 0x565A.
    for (size_t i = 0; i < colours.size(); ++i)
        for (int c = 0; c < 3; ++c)
            colorMap[c * 256 + i] = static_cast<uint16_t>(((colours[i] >> (16 - 8 * c)) & 0xFF) << 8 | 0x5A);
    std::vector<uint8_t> rows;
    for (int i : index) rows.push_back(static_cast<uint8_t>(i));
    return rows;
}

// Writes each page as strips, then the values too long for their entries, then the directory. In
// this order every offset a directory needs is already known, and only the link from the previous
// directory has to be patched.
void WriteTiff(const std::string& path, const std::vector<TiffPage>& pages, const TiffOptions& o) {
    const bool be = o.BigEndian;
    std::vector<uint8_t> b;
    b.push_back(be ? 'M' : 'I');
    b.push_back(be ? 'M' : 'I');
    Append(b, 42, 2, be);
    Append(b, 0, 4, be);  // first directory, patched below
    size_t link = 4;      // where the offset of the next directory goes
    std::vector<uint32_t> directories;

    for (const TiffPage& pg : pages) {
        // With a compression other than 1, Rows is taken as already encoded data and stored whole
        // as a single strip, so no row size is needed.
        const int rowBytes = pg.Compression != 1 ? 0
                             : pg.Bits == 1      ? (pg.Width + 7) / 8
                                                 : pg.Width * pg.Samples * pg.Bits / 8;
        const int rps = pg.RowsPerStrip > 0 ? pg.RowsPerStrip : pg.Height;
        // Rounds up so that a short last strip counts: 10 rows at 4 per strip make 3 strips, the
        // last with 2 rows.
        const int strips = pg.Compression != 1 ? 1 : (pg.Height + rps - 1) / rps;
        std::vector<uint32_t> offsets(strips), counts(strips);
        for (int k = 0; k < strips; ++k) {
            // k is the place in the file and s the strip's number in the picture. Filling the
            // tables by s keeps them in picture order even when the data is stored last strip
            // first.
            const int s = pg.StripsLastFirst ? strips - 1 - k : k;
            if (pg.StripsLastFirst) b.resize(b.size() + 7, 0xEE);  // bytes no strip owns
            const size_t from = pg.Compression != 1 ? 0 : static_cast<size_t>(s) * rps * rowBytes;
            const size_t to = pg.Compression != 1
                                  ? pg.Rows.size()
                                  : std::min(pg.Rows.size(), from + static_cast<size_t>(rps) * rowBytes);
            offsets[s] = static_cast<uint32_t>(b.size());
            counts[s] = static_cast<uint32_t>(to - from);
            b.insert(b.end(), pg.Rows.begin() + static_cast<long>(from),
                     pg.Rows.begin() + static_cast<long>(to));
        }
        // TIFF wants directories and values at even offsets, hence the padding byte here and again
        // before the directory.
        if (b.size() % 2) b.push_back(0);

        struct Entry {
            uint16_t tag, type;
            std::vector<uint32_t> values;
            bool raw = false;  // values[0] is the value field itself
            uint32_t count = 0;
        };
        std::vector<Entry> entries = {
            {256, 4, {static_cast<uint32_t>(pg.Width)}},
            {257, 4, {static_cast<uint32_t>(pg.Height)}},
            {258, 3, std::vector<uint32_t>(pg.Samples, static_cast<uint32_t>(pg.Bits))},
            {259, 3, {static_cast<uint32_t>(pg.Compression)}},
            {262, 3, {static_cast<uint32_t>(pg.Photometric)}},
            {273, static_cast<uint16_t>(pg.ShortStripOffsets ? 3 : 4), offsets},
            {277, 3, {static_cast<uint32_t>(pg.Samples)}},
            {279, 4, counts},
        };
        if (pg.FillOrder) entries.push_back({266, 3, {static_cast<uint32_t>(pg.FillOrder)}});
        if (pg.RowsPerStrip) entries.push_back({278, 4, {static_cast<uint32_t>(pg.RowsPerStrip)}});
        if (pg.Planar) entries.push_back({284, 3, {static_cast<uint32_t>(pg.Planar)}});
        if (!pg.ColorMap.empty())
            entries.push_back({320, 3, std::vector<uint32_t>(pg.ColorMap.begin(), pg.ColorMap.end())});
        // Tags are dropped before the extra entries are added, so a page can omit a standard tag
        // and supply its own raw version.
        entries.erase(std::remove_if(entries.begin(), entries.end(),
                                     [&](const Entry& e) {
                                         return std::find(pg.Omit.begin(), pg.Omit.end(), e.tag) !=
                                                pg.Omit.end();
                                     }),
                      entries.end());
        for (const TiffPage::Raw& r : pg.Extra) entries.push_back({r.Tag, r.Type, {r.Value}, true, r.Count});
        // TIFF requires ascending tags. The stable sort leaves an extra entry behind a built one
        // with the same tag.
        std::stable_sort(entries.begin(), entries.end(),
                         [](const Entry& x, const Entry& y) { return x.tag < y.tag; });

        // Values that do not fit in the 4-byte field go before the directory.
        std::vector<uint32_t> valueAt(entries.size(), 0);
        for (size_t i = 0; i < entries.size(); ++i) {
            // Type 3 values take 2 bytes and the rest are written as 4. Two samples' bit depths
            // fit in the field, while three need 6 bytes and are stored outside.
            const int size = entries[i].type == 3 ? 2 : 4;
            if (entries[i].raw || entries[i].values.size() * size <= 4) continue;
            valueAt[i] = static_cast<uint32_t>(b.size());
            for (uint32_t v : entries[i].values) Append(b, v, size, be);
        }
        if (b.size() % 2) b.push_back(0);

        const uint32_t dir = static_cast<uint32_t>(b.size());
        directories.push_back(dir);
        // For the first page this fills the header's directory offset, for later ones the link
        // that ends the directory before.
        Put(b, link, dir, 4, be);
        Append(b, static_cast<uint32_t>(entries.size()), 2, be);
        for (size_t i = 0; i < entries.size(); ++i) {
            const Entry& e = entries[i];
            const int size = e.type == 3 ? 2 : 4;
            Append(b, e.tag, 2, be);
            Append(b, e.type, 2, be);
            Append(b, e.raw ? e.count : static_cast<uint32_t>(e.values.size()), 4, be);
            const size_t field = b.size();
            Append(b, 0, 4, be);
            auto over = std::find_if(pg.Override.begin(), pg.Override.end(),
                                     [&](const auto& ov) { return ov.first == e.tag; });
            if (over != pg.Override.end()) {
                // An override replaces only the field; type and count stay. It is written as 4
                // bytes even for a 2-byte type, so in a big-endian file a small number lands in
                // the last two bytes.
                Put(b, field, over->second, 4, be);
            } else if (e.raw) {
                // A single 2-byte value belongs in the first half of the field, which matters in
                // big-endian files; otherwise the number fills all 4 bytes.
                Put(b, field, e.values[0], size == 2 && e.count == 1 ? 2 : 4, be);
            } else if (valueAt[i]) {
                // Zero can mark a value kept in the field, because the header occupies offset 0
                // and no stored value can start there.
                Put(b, field, valueAt[i], 4, be);
            } else {
                for (size_t k = 0; k < e.values.size(); ++k) Put(b, field + k * size, e.values[k], size, be);
            }
        }
        // The zero written here ends the chain unless another page or LastLinksTo patches it.
        link = b.size();
        Append(b, 0, 4, be);
    }
    // Pointing the last link at a page already written makes the directory chain a loop. A target
    // outside the pages throws.
    if (o.LastLinksTo) Put(b, link, directories.at(static_cast<size_t>(o.LinkTarget)), 4, be);
    WriteFile(path, b);
}

uint32_t FirstDirectory(const std::string& path) {
    const std::vector<uint8_t> b = ReadFile(path);
    const bool be = b.at(0) == 'M';
    uint32_t v = 0;
    // The offset follows the two order bytes and the 2-byte 42. A file shorter than 8 bytes makes
    // at() throw.
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(b.at(4 + i)) << 8 * (be ? 3 - i : i);
    return v;
}

// Returns the encoded bytes as they stand in the file, ready for a page's Rows. The result is
// empty if the file does not open, has more than one strip or cannot be read.
std::vector<uint8_t> CompressedStrip(const std::string& path) {
    std::vector<uint8_t> strip;
    TIFF* tif = TIFFOpen(path.c_str(), "r");
    if (!tif) return strip;
    if (TIFFNumberOfStrips(tif) == 1) {
        // The library owns the array this is set to, so it must be used before TIFFClose and not
        // freed.
        uint64_t* counts = nullptr;
        if (TIFFGetField(tif, TIFFTAG_STRIPBYTECOUNTS, &counts) && counts) {
            strip.resize(static_cast<size_t>(counts[0]));
            if (TIFFReadRawStrip(tif, 0, strip.data(), static_cast<tmsize_t>(strip.size())) < 0)
                strip.clear();
        }
    }
    TIFFClose(tif);
    return strip;
}

int LoadBmp(EngineContext& ctx, const std::string& path) {
    // The handler receives only the context, so the path has to be stored before it is called.
    ctx.LoadBMPFile = path;
    return OnLoadBMPFileChanged(ctx);
}

int LoadTiff(EngineContext& ctx, const std::string& path, int pageNo) {
    // The page number is likewise set before the handler runs.
    ctx.Settings.PageNo = pageNo;
    ctx.LoadTIFFFile = path;
    return OnLoadTIFFFileChanged(ctx);
}

std::vector<uint8_t> AreaPixels(const EngineContext& ctx, int area) {
    size_t offset = 0;
    // Areas lie one after another in a single buffer: with a 640 by 480 area 0, area 1 starts at
    // byte 307200.
    for (int a = 0; a < area; ++a)
        offset += static_cast<size_t>(ctx.Settings.MemSizeX[a]) * ctx.Settings.MemSizeY[a];
    const size_t bytes = static_cast<size_t>(ctx.Settings.MemSizeX[area]) * ctx.Settings.MemSizeY[area];
    // An area that reaches past the buffer, or a context with no image, gives an empty result
    // instead of a partial one.
    if (!ctx.Source.Image || offset + bytes > ctx.Source.ImageBytes) return {};
    return std::vector<uint8_t>(ctx.Source.Image + offset, ctx.Source.Image + offset + bytes);
}

}  // namespace fixtures
}  // namespace vistrel
