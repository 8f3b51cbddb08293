// Constant tables of the composite component data.
#pragma once

namespace vistrel {

// From the GS1 composite symbology standard: the letters of the short form of AI 90.
constexpr char Cc90Letters[17] = "BDHIJKLNPQRSTVWZ";

}  // namespace vistrel
