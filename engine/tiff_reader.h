// TIFF image input.
#pragma once
#include <cstdint>

namespace vistrel {

struct EngineContext;

// The TIFF reader's work area, reset for every load.
struct TiffReaderState {
};

// Reads the page named by CurrentPage (1 = first) of the file at path, crops and stores the
// areas; 1 when the page was read and at least one area stored, 0 on any failure.
int LoadTiffImage(EngineContext& ctx, const char* path);

}  // namespace vistrel
