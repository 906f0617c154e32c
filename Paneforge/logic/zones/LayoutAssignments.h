// LayoutAssignments: which layout each monitor has, by the monitor's identity, and optionally
// one per workspace (off unless turned on). Monitors that are absent keep their entries for when
// they return. Layouts are named; a name no layout has reads as Classic.
#pragma once

#include "logic/zones/MonitorIdentity.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

class LayoutAssignments {
public:
    struct Entry {
        MonitorIdentity monitor;
        // None: the monitor's layout on every workspace without one of its own.
        std::optional<int> workspace;
        std::string layout;
        bool operator==(const Entry&) const = default;
    };

    // The name of the layout of present[monitor] on the workspace (ignored unless per-workspace
    // assignments are on); none when nothing is assigned, which means the default.
    std::optional<std::string> layoutFor(const std::vector<MonitorIdentity>& present,
                                         std::size_t monitor,
                                         std::optional<int> workspace = std::nullopt) const;
    // Gives present[monitor] the layout (on the workspace, when per-workspace assignments are on).
    // The entries of the monitor take its identity as it is now (a new connector, a serial the
    // backend reads now), so the next match is exact.
    void assign(const std::vector<MonitorIdentity>& present, std::size_t monitor,
                std::string layout, std::optional<int> workspace = std::nullopt);

    // The whole-monitor entries of the remembered monitors no present monitor is: what they will
    // have when they return.
    std::vector<Entry> absentMonitors(const std::vector<MonitorIdentity>& present) const;

    // A deleted layout: its monitors return to the default.
    void layoutRemoved(std::string_view name);
    void layoutRenamed(std::string_view from, const std::string& to);

    bool perWorkspace() const { return m_perWorkspace; }
    void setPerWorkspace(bool on) { m_perWorkspace = on; }
    const std::vector<Entry>& entries() const { return m_entries; }
    void setEntries(std::vector<Entry> entries) { m_entries = std::move(entries); }

    bool operator==(const LayoutAssignments&) const = default;

private:
    // The distinct identities of the entries, and for each present monitor the one it is.
    std::vector<MonitorIdentity> rememberedMonitors() const;
    std::optional<MonitorIdentity> rememberedAs(const std::vector<MonitorIdentity>& present,
                                                std::size_t monitor) const;

    std::vector<Entry> m_entries;
    bool m_perWorkspace = false;
};
