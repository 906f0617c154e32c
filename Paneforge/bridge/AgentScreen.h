// AgentScreen: one screen as an agent reports it, in the compositor's coordinates.
#pragma once

#include "logic/desktoprules/RootGeometry.h"

#include <string>

struct AgentScreen {
    std::string name;
    RootBox frame;
    RootBox workArea;
};
