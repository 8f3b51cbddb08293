// State of the Itf decoder held in the linear work area.
#pragma once

namespace vistrel {

struct ItfState {
    int Placeholder = 0;  // the decoder's words go here
};

}  // namespace vistrel
