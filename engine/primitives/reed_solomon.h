// Reed-Solomon decoding over GF(256).
#pragma once
#include <cstdint>

namespace vistrel {

// Work area of the GF(256) decoder, held in the engine context.
struct RsWorkArea {
};

}  // namespace vistrel
