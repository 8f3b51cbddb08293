// State of the EAN/UPC decoder (main codes, add-ons and their votes) held in the linear
// work area.
#pragma once

namespace vistrel {

struct EanState {
    int AddOnEnable = 0;  // the add-on enable word of the votes: non-zero when add-ons are read
};

}  // namespace vistrel
