/*
 * Opens a file, measures it by seeking to the end and back, and reads exact byte counts.
 */
#include "engine/image_file.h"

#include <climits>

namespace vistrel {

InputFile OpenImageFile(const char* path, uint64_t& size) {
    size = 0;
    InputFile f(std::fopen(path, "rb"));
    if (!f) return nullptr;
    if (std::fseek(f.get(), 0, SEEK_END) != 0) return nullptr;
    const long end = std::ftell(f.get());
    if (end < 0 || std::fseek(f.get(), 0, SEEK_SET) != 0) return nullptr;
    size = static_cast<uint64_t>(end);
    return f;
}

bool ReadExact(std::FILE* f, void* out, size_t n) {
    return std::fread(out, 1, n, f) == n;
}

bool ReadAt(std::FILE* f, uint64_t offset, void* out, size_t n) {
    // fseek takes a long, so a larger offset is refused here before the cast could change it.
    if (offset > static_cast<uint64_t>(LONG_MAX)) return false;
    if (std::fseek(f, static_cast<long>(offset), SEEK_SET) != 0) return false;
    return ReadExact(f, out, n);
}

}  // namespace vistrel
