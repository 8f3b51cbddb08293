// The element widths counted along one clock track, from beyond its start to the far corner.
#pragma once

namespace vistrel {

constexpr int kDmClockWidths = 4096;

struct DmClockProfile {
    int x = 0, y = 0;  // start point, 1/32 px
    int count = 0;     // element widths
    int e[kDmClockWidths] = {};  // widths in 1/32 px (later running positions), leading margin first
    int vx = 0, vy = 0;          // unit direction x 1024, written by the grid stage
};

}  // namespace vistrel
