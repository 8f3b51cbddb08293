// Writes the bitmaps and the icon of the DLL's resource script from the pictures the control
// module carries (control/vistrel_resources.cpp), so that both builds show the same pixels.
// A program for the build machine, built and run while the DLL is built:
//   resource_images DIR   writes DIR/toolbox.bmp, DIR/picture.bmp and DIR/about.ico
#include <cstdio>
#include <string>
#include <vector>

#include "control/vistrel_resources.h"
#include "control/vistrel_typelib.h"

// The resource table names the type library; this program writes pictures only.
const TypeLibDescriptor kVistrelTypeLib = {};

namespace {

void Put16(std::vector<uint8_t>* out, uint32_t v) {
    out->push_back(static_cast<uint8_t>(v));
    out->push_back(static_cast<uint8_t>(v >> 8));
}

void Put32(std::vector<uint8_t>* out, uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

size_t RowBytes(int width, int bits) { return (static_cast<size_t>(width) * bits + 31) / 32 * 4; }

// A 24-bit BITMAPINFOHEADER and the pixels bottom-up, '#' black and '.' white; an icon
// image doubles the height and adds its AND mask (all 0: every pixel opaque).
std::vector<uint8_t> Dib(const BitmapResource& b, bool icon) {
    std::vector<uint8_t> out;
    const size_t pixelBytes = RowBytes(b.Width, 24) * b.Height;
    const size_t maskBytes = icon ? RowBytes(b.Width, 1) * b.Height : 0;
    Put32(&out, 40);
    Put32(&out, static_cast<uint32_t>(b.Width));
    Put32(&out, static_cast<uint32_t>(icon ? 2 * b.Height : b.Height));
    Put16(&out, 1);
    Put16(&out, 24);
    Put32(&out, 0);  // BI_RGB
    Put32(&out, static_cast<uint32_t>(pixelBytes + maskBytes));
    for (int i = 0; i < 4; ++i) Put32(&out, 0);
    for (int y = b.Height - 1; y >= 0; --y) {
        const size_t start = out.size();
        for (int x = 0; x < b.Width; ++x) {
            const uint8_t v = b.Rows[y][x] == '#' ? 0 : 255;
            out.insert(out.end(), {v, v, v});
        }
        out.resize(start + RowBytes(b.Width, 24), 0);
    }
    out.resize(out.size() + maskBytes, 0);
    return out;
}

std::vector<uint8_t> BmpFile(const BitmapResource& b) {
    const std::vector<uint8_t> dib = Dib(b, false);
    std::vector<uint8_t> out = {'B', 'M'};
    Put32(&out, static_cast<uint32_t>(14 + dib.size()));
    Put32(&out, 0);
    Put32(&out, 14 + 40);
    out.insert(out.end(), dib.begin(), dib.end());
    return out;
}

std::vector<uint8_t> IcoFile(const BitmapResource& b) {
    const std::vector<uint8_t> dib = Dib(b, true);
    std::vector<uint8_t> out;
    Put16(&out, 0);
    Put16(&out, 1);  // an icon
    Put16(&out, 1);  // one image
    out.push_back(static_cast<uint8_t>(b.Width));
    out.push_back(static_cast<uint8_t>(b.Height));
    out.push_back(0);  // no palette
    out.push_back(0);
    Put16(&out, 1);
    Put16(&out, 24);
    Put32(&out, static_cast<uint32_t>(dib.size()));
    Put32(&out, 6 + 16);
    out.insert(out.end(), dib.begin(), dib.end());
    return out;
}

bool Write(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: resource_images DIR\n");
        return 2;
    }
    const std::string dir = argv[1];
    const ModuleInstance module = {&kVistrelResources};
    const BitmapResource* toolbox = FindBitmapResource(&module, IDB_VISTREL);
    const BitmapResource* picture = FindBitmapResource(&module, IDB_VISTREL_PICTURE);
    const BitmapResource* icon = FindIconResource(&module, IDI_ABOUTDLL);
    if (!toolbox || !picture || !icon || icon->Width > 255 || icon->Height > 255) {
        std::fprintf(stderr, "resource_images: the module lacks a picture\n");
        return 1;
    }
    if (!Write(dir + "/toolbox.bmp", BmpFile(*toolbox)) || !Write(dir + "/picture.bmp", BmpFile(*picture)) ||
        !Write(dir + "/about.ico", IcoFile(*icon))) {
        std::fprintf(stderr, "resource_images: cannot write into %s\n", dir.c_str());
        return 1;
    }
    return 0;
}
