// BMP image input: uncompressed Windows bitmaps of 1, 4, 8, 16, 24 and 32 bits per pixel.
#pragma once

namespace vistrel {

struct EngineContext;

// Reads the bitmap at path and stores the grey crop of every area below AreaNum (SelectRGB,
// ReverseBW) in a new owned image; 1 when the file was read and at least one area stored,
// 0 on any failure.
int LoadBmpImage(EngineContext& ctx, const char* path);

}  // namespace vistrel
