// The image file both readers read: opened for binary reading with its size, read exactly
// at the current position or at an offset.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>

namespace vistrel {

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
// A file opened for binary reading; closed on every path.
using InputFile = std::unique_ptr<std::FILE, FileCloser>;

// Opens path for binary reading and takes its size; null when either fails.
InputFile OpenImageFile(const char* path, uint64_t& size);
// Reads n bytes at the current position; false on a short read.
bool ReadExact(std::FILE* f, void* out, size_t n);
// Reads n bytes at offset; false when the seek or the read fails.
bool ReadAt(std::FILE* f, uint64_t offset, void* out, size_t n);

}  // namespace vistrel
