// Which of the compositor's outputs each frame of an index-named list is: only an exact, one to
// one match names them.
#include "logic/desktoprules/OutputsByFrame.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

// Each case hands a list of frames and a list of outputs to identitiesByFrame and compares the
// connector names it returns, in the order of the frames. If any frame or output fails to pair up,
// or an output has no name, the whole result is empty rather than partly filled.
TEST(OutputsByFrame, MatchesOnlyWhenBothListsAreTheSameOutputs) {
    const FramedOutput left{{0, 0, 1920, 1080}, {"DP-1", "", "", ""}};
    const FramedOutput right{{1920, 0, 1280, 1024}, {"DP-2", "", "", ""}};
    const FramedOutput unnamed{{1920, 0, 1280, 1024}, {"", "", "", ""}};
    struct Case {
        const char* what;
        std::vector<RootBox> frames;
        std::vector<FramedOutput> outputs;
        std::optional<std::vector<std::string>> connectors;
    };
    // The mirrored case has two entries on both sides, so comparing counts alone would not refuse
    // it: left's frame has no output.
    const Case cases[] = {
        {"in another order", {right.frame, left.frame}, {left, right}, {{"DP-2", "DP-1"}}},
        {"one output more", {left.frame}, {left, right}, std::nullopt},
        {"a frame no output has", {{0, 0, 1920, 1200}, right.frame}, {left, right}, std::nullopt},
        {"two outputs on one frame (mirrored)",
         {right.frame, left.frame},
         {right, right},
         std::nullopt},
        {"an output without a name", {left.frame, right.frame}, {left, unnamed}, std::nullopt},
        {"nothing at all", {}, {}, {{}}},
    };
    for (const Case& c : cases) {
        const auto found = identitiesByFrame(c.frames, c.outputs);
        std::optional<std::vector<std::string>> connectors;
        if (found) {
            // Emplaced before the loop, so a match of two empty lists stays an empty list and is
            // not mistaken for no match.
            connectors.emplace();
            for (const MonitorIdentity& identity : *found)
                connectors->push_back(identity.connector);
        }
        EXPECT_EQ(connectors, c.connectors) << c.what;
    }
}

} // namespace
