// TrayWindows: Paneforge's tray icon and menu as a test sees them on a rig's display: the icon's
// window inside trayer's panel, and the menu's popup, read with xwininfo and xdotool.
#pragma once

#include "RigDesktop.h"

#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace TrayWindows {

struct TreeWindow {
    int depth = 0;
    std::string line;
    RootRect absolute;
};

// `xwininfo -root -tree` as (indentation, line, absolute geometry) rows.
inline std::vector<TreeWindow> windowTree(RigDesktop& rig) {
    std::vector<TreeWindow> rows;
    std::istringstream text(rig.capture({"xwininfo", "-root", "-tree"}));
    static const std::regex geometry(R"((\d+)x(\d+)[+-]-?\d+[+-]-?\d+\s+\+(-?\d+)\+(-?\d+)\s*$)");
    for (std::string line; std::getline(text, line);) {
        std::smatch match;
        if (line.find("0x") == std::string::npos || !std::regex_search(line, match, geometry))
            continue;
        TreeWindow row;
        row.depth = static_cast<int>(line.find_first_not_of(' '));
        row.line = line;
        row.absolute = {std::stoi(match[3]), std::stoi(match[4]), std::stoi(match[1]),
                        std::stoi(match[2])};
        rows.push_back(row);
    }
    return rows;
}

// Paneforge's icon window inside trayer's panel, in root coordinates.
inline std::optional<RootRect> embeddedIcon(RigDesktop& rig) {
    const auto rows = windowTree(rig);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].line.find("(\"panel\" \"trayer\")") == std::string::npos)
            continue;
        for (std::size_t j = i + 1; j < rows.size() && rows[j].depth > rows[i].depth; ++j)
            if (rows[j].line.find("(\"paneforge\" \"Paneforge\")") != std::string::npos)
                return rows[j].absolute;
    }
    return std::nullopt;
}

// A mapped Paneforge popup at least this tall: the tray menu with its twenty items.
inline bool menuIsOpen(RigDesktop& rig) {
    const std::string visible =
        rig.capture({"xdotool", "search", "--onlyvisible", "--class", "paneforge"});
    std::istringstream ids(visible);
    for (std::string id; ids >> id;) {
        const std::string info = rig.capture({"xwininfo", "-id", id});
        std::smatch match;
        static const std::regex height(R"(Height:\s+(\d+))");
        if (std::regex_search(info, match, height) && std::stoi(match[1]) > 300 &&
            info.find("Override Redirect State: yes") != std::string::npos)
            return true;
    }
    return false;
}

} // namespace TrayWindows
