// State of the Codabar decoder held in the linear work area.
#pragma once

namespace vistrel {

struct CodabarState {
    int Placeholder = 0;  // the decoder's words go here
};

}  // namespace vistrel
