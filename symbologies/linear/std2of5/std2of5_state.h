// State of the Std2of5 decoder held in the linear work area.
#pragma once

namespace vistrel {

struct Std2of5State {
    int Placeholder = 0;  // the decoder's words go here
};

}  // namespace vistrel
