// LayoutCommands: what the command line and the menus ask of the zone layouts of the running
// Paneforge: the list with each monitor's layout, a layout for the monitor of the active window,
// and import and export of layout files. Each answer is lines to show and, when it failed, why.
#pragma once

#include "logic/placement/WindowManager.h"
#include "logic/ports/StatusMenuView.h"
#include "logic/ports/WindowSystem.h"
#include "logic/zones/LayoutStore.h"
#include "logic/zones/PresentMonitor.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

class LayoutCommands {
public:
    struct Dependencies {
        LayoutStore& store;
        WindowSystem& windowSystem;
        WindowManager& windowManager;
    };
    struct Answer {
        std::vector<std::string> lines;
        // None when it succeeded.
        std::optional<std::string> failure;
        // The failure is that the layout named does not exist.
        bool unknown = false;
    };

    explicit LayoutCommands(Dependencies dependencies)
        : m_deps(dependencies) {}

    // "layout\tN\tNAME\tbuilt-in|own\tZONES" per layout, then "monitor\tCONNECTOR\tMAKE
    // MODEL\tLAYOUT" per monitor present, tab-separated.
    Answer list() const;
    Answer assign(const std::string& layoutName);
    // The keys' switches, for the monitor of the active window: the layout after (steps 1) or
    // before (-1) its own in the list, wrapping around; or the layout of that number in the list
    // (from 1). Hand edits of the file count. The windows stay where they are.
    Answer step(int steps);
    Answer assignNumber(std::size_t number);
    // The layouts in list order, the one of the active window's monitor checked; empty when
    // there is no active window to tell the monitor. Takes in hand edits of the file first.
    std::vector<LayoutChoice> choicesForActiveMonitor();
    Answer importFile(const std::filesystem::path& file);
    Answer exportFile(const std::filesystem::path& file, const std::string& formatName);

    // The identities of the monitors present now, in the window system's order.
    std::vector<MonitorIdentity> presentMonitors() const;
    // The same, with where each is (screen space).
    std::vector<PresentMonitor> presentMonitorFrames() const;

private:
    // The active window's monitor among presentMonitors().
    Expected<std::size_t> monitorOfActiveWindow() const;
    Answer assignTo(const std::vector<MonitorIdentity>& present, std::size_t monitor,
                    std::string layoutName);
    std::vector<std::string> layoutLines() const;
    // A monitor's line of the list: connector, make and model, layout.
    static std::string monitorLine(const MonitorIdentity& monitor, const std::string& layout);

    Dependencies m_deps;
};
