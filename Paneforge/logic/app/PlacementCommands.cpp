// PlacementCommands: the region targets by their raw values, tile-all, then the window actions.
#include "logic/app/PlacementCommands.h"

#include <array>

namespace {

template <WindowTargetPosition target>
void place(WindowManager& windowManager, WindowManager::PlacementDone done) {
    windowManager.applyPlacement(target, std::move(done));
}

void tileAll(WindowManager& windowManager, WindowManager::PlacementDone done) {
    windowManager.tileAllWindows(std::move(done));
}

template <WindowAction action>
void act(WindowManager& windowManager, WindowManager::PlacementDone done) {
    windowManager.applyAction(action, std::move(done));
}

using T = WindowTargetPosition;
using A = WindowAction;
constexpr std::array kCommands = std::to_array<PlacementCommand>({
    {"left", &place<T::left>},
    {"right", &place<T::right>},
    {"top", &place<T::top>},
    {"bottom", &place<T::bottom>},
    {"topLeft", &place<T::topLeft>},
    {"topRight", &place<T::topRight>},
    {"bottomLeft", &place<T::bottomLeft>},
    {"bottomRight", &place<T::bottomRight>},
    {"left1_3", &place<T::left1_3>},
    {"middle1_3", &place<T::middle1_3>},
    {"right1_3", &place<T::right1_3>},
    {"center", &place<T::center>},
    {"fullScreen", &place<T::fullScreen>},
    {"tileAll", &tileAll},
    {WindowActions::rawValue(A::restore), &act<A::restore>},
    {WindowActions::rawValue(A::nextScreen), &act<A::nextScreen>},
    {WindowActions::rawValue(A::previousScreen), &act<A::previousScreen>},
});

} // namespace

namespace PlacementCommands {

std::span<const PlacementCommand> all() {
    return kCommands;
}

const PlacementCommand* find(std::string_view name) {
    for (const PlacementCommand& command : kCommands)
        if (command.name == name)
            return &command;
    return nullptr;
}

std::string namesText() {
    std::string text;
    for (const PlacementCommand& command : kCommands)
        text += "  " + std::string(command.name) + "\n";
    return text;
}

} // namespace PlacementCommands
