// AgentScreen: one screen as an agent reports it, in the compositor's coordinates.
#pragma once

#include "logic/desktoprules/RootGeometry.h"

#include <string>

struct AgentScreen {
    std::string name;
    RootBox frame;
    RootBox workArea;
    // The connector, where the name is not one (GNOME names screens by index); who made the
    // monitor, its model and serial, as the compositor knows them. Empty when it does not say
    // (KWin 5.27, virtual outputs).
    std::string connector = {};
    std::string make = {};
    std::string model = {};
    std::string serial = {};
};
