// InputGrabProbe: asks the display server who else holds a key combination through a mechanism
// that a plain grab does not notice (a window manager's XInput 2 grabs). Leaves nothing grabbed.
#pragma once

#include "logic/shortcuts/Shortcut.h"

#include <string>
#include <vector>

class InputGrabProbe {
public:
    virtual ~InputGrabProbe() = default;
    // For each shortcut, in order: who holds it ("the window manager Mutter"), empty when it is
    // free or cannot be probed.
    virtual std::vector<std::string> holders(const std::vector<Shortcut>& shortcuts) = 0;
};
