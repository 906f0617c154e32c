// A title-bar drag by xdotool on the rig, as the zone tests make it: the press held until the
// window manager moves the window, the held pointer moved in small steps as a hand does, and
// Paneforge's preview read back from the X server.
#pragma once

#include "RigDesktop.h"
#include "TitleBarPress.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace XdotoolDrag {

// Presses on the window's title bar until the window manager moves it, the button held.
[[nodiscard]] inline bool start(RigDesktop& rig, xcb_window_t window) {
    using namespace std::chrono_literals;
    const auto frame = rig.outerFrame(window);
    if (!frame)
        return false;
    const int x = frame->x + frame->width / 2, y = frame->y + 10;
    const TitleBarPress::Steps steps{
        .pressAndMove =
            [&] {
                return rig.run({"xdotool", "mousemove", std::to_string(x), std::to_string(y),
                                "mousedown", "1", "mousemove", std::to_string(x + 20),
                                std::to_string(y + 10), "sleep", "0.02", "mousemove",
                                std::to_string(x + 40), std::to_string(y + 20)}) == 0;
            },
        .release =
            [&] {
                rig.run({"xdotool", "mouseup", "1"});
            },
        .frame = [&] { return rig.outerFrame(window); },
        .waitUntil = [&](const std::function<bool()>& condition,
                         std::chrono::milliseconds time) { return rig.waitUntil(condition, time); },
    };
    return TitleBarPress::untilTheWindowMoves(steps, 15s) == TitleBarPress::Outcome::dragging;
}

// Moves the held pointer to a point in six small steps; false when xdotool fails.
[[nodiscard]] inline bool moveTo(RigDesktop& rig, int x, int y) {
    std::vector<std::string> command{"xdotool"};
    for (int step = 1; step <= 6; ++step)
        command.insert(command.end(),
                       {"mousemove", std::to_string(std::max(0, x - (6 - step) * 15)),
                        std::to_string(y), "sleep", "0.03"});
    return rig.run(command) == 0;
}

// Paneforge's preview as the X server shows it: the geometry of its mapped window, if any.
inline std::optional<RootRect> preview(RigDesktop& rig) {
    const std::string ids =
        rig.capture({"xdotool", "search", "--onlyvisible", "--name", "^Paneforge preview$"});
    if (ids.empty())
        return std::nullopt;
    const auto id = static_cast<xcb_window_t>(std::stoul(ids.substr(0, ids.find('\n'))));
    return rig.outerFrame(id);
}

} // namespace XdotoolDrag
