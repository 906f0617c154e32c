// OutputsByFrame: see the header.
#include "logic/desktoprules/OutputsByFrame.h"

#include <algorithm>

std::optional<std::vector<MonitorIdentity>>
identitiesByFrame(const std::vector<RootBox>& frames, const std::vector<FramedOutput>& outputs) {
    if (frames.size() != outputs.size())
        return std::nullopt;
    std::vector<MonitorIdentity> identities;
    for (const RootBox& frame : frames) {
        const auto sameFrame = [&](const FramedOutput& output) { return output.frame == frame; };
        const auto match = std::find_if(outputs.begin(), outputs.end(), sameFrame);
        if (match == outputs.end() || match->identity.connector.empty() ||
            std::count_if(outputs.begin(), outputs.end(), sameFrame) != 1)
            return std::nullopt;
        identities.push_back(match->identity);
    }
    return identities;
}
