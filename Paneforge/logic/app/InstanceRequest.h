// InstanceRequest: the requests a Paneforge command line sends to the running Paneforge over its
// single-instance socket, and the answer's last line. A closed set of words: anything else is
// refused, never interpreted.
#pragma once

#include <optional>
#include <string>
#include <string_view>

struct InstanceRequest {
    enum class Kind {
        // A second start: show the preferences window.
        openPreferences,
        // `paneforge --place TARGET`: place the current window, answer once it is done.
        place,
        // `paneforge --shortcuts`: one line per placement shortcut.
        shortcuts,
        // `paneforge --layouts`: the zone layouts and each monitor's.
        listLayouts,
        // `paneforge --layout NAME`: the layout for the monitor of the active window.
        assignLayout,
        // `paneforge --import-layouts FILE` and `--export-layouts FILE`: an absolute path.
        importLayouts,
        exportLayouts,
        // A layout opened in the zone editor on a monitor, by its connector: "edit-layout
        // CONNECTOR NAME". No command-line option sends it; the layout manager opens the editor
        // itself, and tests on Wayland desktops drive the editor through it.
        editLayout,
        // `paneforge --edit-layouts`: the layout manager window, raised.
        editLayouts,
    };
    Kind kind = Kind::openPreferences;
    // For place: the target's name, one of PlacementCommands or a zone's; for assignLayout a
    // layout's name; for importLayouts and exportLayouts the file. One line of text: no control
    // characters.
    std::string target;
    // For exportLayouts: the format's name (LayoutFiles).
    std::string format = {};
    // For editLayout: the monitor's connector.
    std::string monitor = {};

    // The request as one line, without its newline.
    std::string line() const;
    // None for anything outside the closed set (an unknown word, a place without a known target,
    // extra words, control characters).
    static std::optional<InstanceRequest> parse(std::string_view line);

    bool operator==(const InstanceRequest&) const = default;
};

namespace InstanceAnswer {
// The answer is zero or more lines of text, then one of these as its last line.
inline constexpr std::string_view kOk = "ok";
inline constexpr std::string_view kFailedPrefix = "failed: ";
// What the request names does not exist (a layout): the command line exits with status 2.
inline constexpr std::string_view kUnknownPrefix = "unknown: ";
} // namespace InstanceAnswer
