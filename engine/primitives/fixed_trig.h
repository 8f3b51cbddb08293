// Fixed-point trigonometry and angle tables.
#pragma once
#include <cstdint>

namespace vistrel {

struct FixedTrigTable {
};

}  // namespace vistrel
