// TitleBarPress: a press on a window repeated until the window manager takes it as the start of
// a drag. mutter and muffin let a press pass without a move in the first tenth of a second after
// they map or place a window (for seconds on a loaded machine), and muffin for a few seconds
// after it has animated a window it maximized; nothing on the display tells when they are ready.
#pragma once

#include "RigDesktop.h"

#include <chrono>
#include <functional>
#include <optional>

namespace TitleBarPress {

struct Steps {
    // Presses and makes the first moves, leaving the button held; false when it could not.
    std::function<bool()> pressAndMove;
    // Lets the button go.
    std::function<void()> release;
    // The window's frame as the display has it now.
    std::function<std::optional<RootRect>()> frame;
    // Handles events until the condition holds or the time is up; whether it held.
    std::function<bool(const std::function<bool()>&, std::chrono::milliseconds)> waitUntil;
};

enum class Outcome { dragging, couldNotPress, neverTaken };

// Presses until the frame changes, within giveUpAfter. Between tries the button is let go and
// more than a double click's time (400 ms on the desktops) passes, since a second press sooner
// on the title bar would toggle maximization.
inline Outcome untilTheWindowMoves(const Steps& steps, std::chrono::milliseconds giveUpAfter) {
    using namespace std::chrono_literals;
    const std::optional<RootRect> before = steps.frame();
    const auto giveUp = std::chrono::steady_clock::now() + giveUpAfter;
    while (true) {
        if (!steps.pressAndMove())
            return Outcome::couldNotPress;
        if (steps.waitUntil([&] { return steps.frame() != before; }, 500ms))
            return Outcome::dragging;
        if (std::chrono::steady_clock::now() >= giveUp)
            return Outcome::neverTaken;
        steps.release();
        steps.waitUntil([] { return false; }, 600ms);
    }
}

} // namespace TitleBarPress
