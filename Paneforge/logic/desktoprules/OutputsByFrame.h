// OutputsByFrame: which of the compositor's outputs each frame of an agent's list is, where the
// agent knows outputs only by their index and their frames (KWin 5.27's scripts). Frames are
// matched exactly: outputs never overlap on these desktops, so a frame names one output.
#pragma once

#include "logic/desktoprules/RootGeometry.h"
#include "logic/zones/MonitorIdentity.h"

#include <optional>
#include <vector>

struct FramedOutput {
    RootBox frame;
    MonitorIdentity identity;
};

// Each frame's identity, in the frames' order; none unless both lists are the same outputs (as
// many of each, every frame exactly one output's): while one side has not heard of a change
// yet, any guess could hand one monitor's layout to another.
std::optional<std::vector<MonitorIdentity>>
identitiesByFrame(const std::vector<RootBox>& frames, const std::vector<FramedOutput>& outputs);
