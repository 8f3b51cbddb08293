// State of the Code39 decoder held in the linear work area.
#pragma once

namespace vistrel {

struct Code39State {
    int Placeholder = 0;  // the decoder's words go here
};

}  // namespace vistrel
