// PlacementCommands: the one table of what can be placed by name (the command line's targets):
// a name and the window manager's operation behind it. A new kind of placement is a new row.
#pragma once

#include "logic/placement/WindowManager.h"

#include <span>
#include <string>
#include <string_view>

struct PlacementCommand {
    std::string_view name;
    void (*perform)(WindowManager& windowManager, WindowManager::PlacementDone done);
};

namespace PlacementCommands {

std::span<const PlacementCommand> all();
// None for a name not in the table (exact, case-sensitive).
const PlacementCommand* find(std::string_view name);
// The names, one per line, for a message that lists them.
std::string namesText();

} // namespace PlacementCommands
