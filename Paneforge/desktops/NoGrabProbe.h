// NoGrabProbe: on Wayland no client can probe the compositor's grabs: KDE's shortcut service
// reports shortcuts held by other KDE programs itself, and on GNOME the shell's keybinding
// settings say it.
#pragma once

#include "logic/ports/InputGrabProbe.h"

class NoGrabProbe final : public InputGrabProbe {
public:
    std::vector<std::string> holders(const std::vector<Shortcut>& shortcuts) override {
        return std::vector<std::string>(shortcuts.size());
    }
};
