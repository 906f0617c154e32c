// DesktopKeybindings: the key bindings a desktop keeps in its own settings (GSettings on GNOME,
// MATE and Cinnamon; xfconf on Xfce), read through the desktop's command-line tools. Parses and
// reports; grabs nothing.
#pragma once

#include "logic/shortcuts/Shortcut.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

class ProgramRunner;
class TraceLog;

struct DesktopBinding {
    Shortcut shortcut;
    // Who holds it, for people: "GNOME: switch-to-workspace-left".
    std::string holder;
};

namespace DesktopKeybindings {

// The desktop named by $XDG_CURRENT_DESKTOP whose settings can be read ("GNOME", "MATE",
// "Cinnamon", "Xfce"), or empty.
std::string desktopOf(std::string_view xdgCurrentDesktop);

// "<Control><Alt>Left" and the like; none for anything Paneforge could not grab anyway.
std::optional<Shortcut> parseAccelerator(std::string_view accelerator);

// The output of `gsettings list-recursively SCHEMA`.
std::vector<DesktopBinding> parseGsettings(std::string_view output, std::string_view desktop);
// The output of `xfconf-query -c xfce4-keyboard-shortcuts -l -v`. The custom layer is what Xfce
// uses; the default layer stands in for a group that has no custom entries yet.
std::vector<DesktopBinding> parseXfconf(std::string_view output);

using BindingsRead = std::function<void(std::vector<DesktopBinding>)>;
// Every binding the desktop's settings hold, for the desktop named, handed to `done` once every
// tool has answered (they run at once); empty for another desktop (then at once, before read
// returns) or when its tools are missing (traced). The runner and the trace must outlive the
// read; `done` is not called when the runner goes first.
void read(std::string_view desktop, ProgramRunner& runner, const TraceLog& trace,
          BindingsRead done);

} // namespace DesktopKeybindings
