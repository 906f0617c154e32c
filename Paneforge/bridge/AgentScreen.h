// AgentScreen: one screen as an agent reports it, in the compositor's coordinates.
#pragma once

#include "logic/x11rules/RootGeometry.h"

#include <string>

struct AgentScreen {
    std::string name;
    RootBox frame;
    RootBox workArea;
};
