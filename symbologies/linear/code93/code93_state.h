// State of the Code93 decoder held in the linear work area.
#pragma once

namespace vistrel {

struct Code93State {
    int Placeholder = 0;  // the decoder's words go here
};

}  // namespace vistrel
