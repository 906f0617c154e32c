// AgentWindowReport: one window as an agent describes it in an event, already read and checked;
// the window system merges it into what it knows of the window.
#pragma once

#include "logic/desktoprules/RootGeometry.h"

#include <optional>
#include <string>

struct AgentWindowReport {
    std::string id; // never empty
    std::string title;
    std::string app;
    long pid = 0;
    std::optional<RootBox> frame; // none when the agent sent none
    bool minimized = false;
};
