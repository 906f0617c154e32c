// LayoutAssignments: a short list (a few monitors, a few workspaces) matched on every change of
// the monitors, never per pointer motion.
#include "logic/zones/LayoutAssignments.h"

#include "logic/zones/MonitorMatch.h"

#include <algorithm>

// Keeps a flat list of entries, each keyed by monitor identity and optional workspace. A query
// reduces the entries to their distinct identities, has MonitorMatch pair those with the monitors
// present, and then searches the entries by the remembered identity, which may differ from the
// present one. assign goes the same way but first moves the monitor's entries to its present
// identity.
std::vector<MonitorIdentity> LayoutAssignments::rememberedMonitors() const {
    std::vector<MonitorIdentity> monitors;
    for (const Entry& entry : m_entries)
        if (std::find(monitors.begin(), monitors.end(), entry.monitor) == monitors.end())
            monitors.push_back(entry.monitor);
    return monitors;
}

std::optional<MonitorIdentity>
LayoutAssignments::rememberedAs(const std::vector<MonitorIdentity>& present,
                                std::size_t monitor) const {
    if (monitor >= present.size())
        return std::nullopt;
    const std::vector<MonitorIdentity> remembered = rememberedMonitors();
    // The result has a slot for each present monitor, holding an index into remembered. That is
    // why the whole present list goes in and the bounds check comes first.
    const auto matched = MonitorMatch::match(remembered, present)[monitor];
    if (!matched)
        return std::nullopt;
    return remembered[*matched];
}

std::optional<std::string> LayoutAssignments::layoutFor(const std::vector<MonitorIdentity>& present,
                                                        std::size_t monitor,
                                                        std::optional<int> workspace) const {
    const std::optional<MonitorIdentity> identity = rememberedAs(present, monitor);
    if (!identity)
        return std::nullopt;
    // An entry for the workspace wins at once; the whole-monitor entry is only held, as a better
    // one may follow. With "A" for the whole monitor and "B" for workspace 2, workspace 2 gives
    // "B" and workspace 3 gives "A".
    const Entry* whole = nullptr;
    for (const Entry& entry : m_entries) {
        if (entry.monitor != *identity)
            continue;
        if (m_perWorkspace && workspace && entry.workspace == workspace)
            return entry.layout;
        if (!entry.workspace)
            whole = &entry;
    }
    if (whole)
        return whole->layout;
    return std::nullopt;
}

std::vector<LayoutAssignments::Entry>
LayoutAssignments::absentMonitors(const std::vector<MonitorIdentity>& present) const {
    const std::vector<MonitorIdentity> remembered = rememberedMonitors();
    std::vector<bool> isPresent(remembered.size(), false);
    for (const std::optional<std::size_t>& matched : MonitorMatch::match(remembered, present))
        if (matched)
            isPresent[*matched] = true;
    std::vector<Entry> absent;
    for (const Entry& entry : m_entries) {
        // The search cannot miss, as remembered was built from these same entries.
        const auto index = static_cast<std::size_t>(
            std::find(remembered.begin(), remembered.end(), entry.monitor) - remembered.begin());
        if (!entry.workspace && !isPresent[index])
            absent.push_back(entry);
    }
    return absent;
}

void LayoutAssignments::assign(const std::vector<MonitorIdentity>& present, std::size_t monitor,
                               std::string layout, std::optional<int> workspace) {
    if (monitor >= present.size())
        return;
    const MonitorIdentity& now = present[monitor];
    // Moves all entries of the monitor, those of other workspaces included; any left under the old
    // identity would be split from the one written below.
    if (const std::optional<MonitorIdentity> identity = rememberedAs(present, monitor))
        for (Entry& entry : m_entries)
            if (entry.monitor == *identity)
                entry.monitor = now;
    // With per-workspace assignments off the workspace is dropped, so the layout goes to the
    // whole-monitor entry.
    const std::optional<int> key = m_perWorkspace ? workspace : std::nullopt;
    for (Entry& entry : m_entries) {
        if (entry.monitor == now && entry.workspace == key) {
            entry.layout = std::move(layout);
            return;
        }
    }
    m_entries.push_back({now, key, std::move(layout)});
}

void LayoutAssignments::layoutRemoved(std::string_view name) {
    // When only a workspace entry goes, layoutFor falls back to the monitor's whole entry, if it
    // has one.
    std::erase_if(m_entries, [&](const Entry& entry) { return entry.layout == name; });
}

void LayoutAssignments::layoutRenamed(std::string_view from, const std::string& to) {
    for (Entry& entry : m_entries)
        if (entry.layout == from)
            entry.layout = to;
}
