// AgentWindowState: what Paneforge knows of one window an agent reported, in the compositor's
// coordinates. Shared by the window system and every WindowRef to the window.
#pragma once

#include "logic/desktoprules/RootGeometry.h"

#include <string>

struct AgentWindowState {
    std::string id;
    std::string title;
    std::string app;
    long pid = 0;
    RootBox frame;
    bool minimized = false;
    bool valid = true;
    // Requests of our own still waiting for their frameSet: frame changes meanwhile are ours.
    int pendingRequests = 0;
};
