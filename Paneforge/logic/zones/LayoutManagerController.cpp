// LayoutManagerController: names are trimmed of surrounding blanks before they are judged, so
// "  " counts as empty and " Wide" as "Wide".
#include "logic/zones/LayoutManagerController.h"

#include "logic/zones/BuiltInLayouts.h"

namespace {

// Turns clicks and names from the window into changes of the layout store. The selected monitor is
// an index into m_monitors and the selected layout a name, so setMonitors() and followLibrary()
// must drop whichever no longer exists. m_awaitsLayout carries a click on a monitor over to the
// next click on a layout, which then goes through assignSelection() and assign(). Changes run
// inside LayoutStore::change(), where the layout is looked up again in the copy being edited.
// `trimmed` returns a view into its argument, so the argument must outlive it.
std::string_view trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    // A non-blank character exists by now, so this finds one. For " Wide " first is 1 and last is
    // 4, and four characters are kept.
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

// Keeps the order, so an index into `monitors` also fits the result.
std::vector<MonitorIdentity> identities(const std::vector<PresentMonitor>& monitors) {
    std::vector<MonitorIdentity> present;
    for (const PresentMonitor& monitor : monitors)
        present.push_back(monitor.identity);
    return present;
}

} // namespace

const std::vector<LayoutManagerController::Template>& LayoutManagerController::templates() {
    static const std::vector<Template> table = {
        {"LayoutManager.TemplateColumns", "Columns 3"},
        {"LayoutManager.TemplateRows", "Rows 3"},
        {"LayoutManager.TemplateGrid", "Grid 2x2"},
        {"LayoutManager.TemplatePriorityGrid", "Priority grid"},
        {"LayoutManager.TemplateFocus", "Focus"},
    };
    return table;
}

LayoutManagerController::LayoutManagerController(LayoutStore& store)
    : m_store(store) {}

// Present monitors come first and in their given order, so a present row's number is also its
// index in `present`; assign() relies on that.
std::vector<LayoutMonitorRow>
LayoutManagerController::monitorRows(const LayoutLibrary& library,
                                     const std::vector<MonitorIdentity>& present) {
    std::vector<LayoutMonitorRow> rows;
    for (const MonitorIdentity& identity : present)
        rows.push_back({identity, true});
    for (const LayoutAssignments::Entry& entry : library.assignments().absentMonitors(present))
        rows.push_back({entry.monitor, false});
    return rows;
}

Expected<Done> LayoutManagerController::assign(LayoutStore& store,
                                               const std::vector<LayoutMonitorRow>& rows,
                                               std::size_t row, const std::string& layout) {
    if (row >= rows.size())
        return Error{"no monitor " + std::to_string(row + 1) + " is listed"};
    std::vector<MonitorIdentity> monitors;
    std::size_t index = 0;
    // A present row's number serves as its index in `monitors` only because no absent row stands
    // before it. An absent monitor becomes a list of one, with index 0.
    if (rows[row].present) {
        for (const LayoutMonitorRow& each : rows)
            if (each.present)
                monitors.push_back(each.identity);
        index = row;
    } else {
        monitors.push_back(rows[row].identity);
    }
    return store.change([&](LayoutLibrary& library) -> Expected<Done> {
        // Checked in the copy being changed: an error here means nothing is written and no
        // observer runs.
        if (!library.find(layout))
            return Error{"no layout is named \"" + layout + "\""};
        library.assignments().assign(monitors, index, layout);
        return Done{};
    });
}

void LayoutManagerController::setMonitors(std::vector<PresentMonitor> monitors) {
    m_monitors = std::move(monitors);
    // The selection is a position: with index 2 selected, a new list of two monitors drops it, and
    // the wait for a layout with it.
    if (m_selectedMonitor && *m_selectedMonitor >= m_monitors.size()) {
        m_selectedMonitor.reset();
        m_awaitsLayout = false;
    }
}

std::string LayoutManagerController::layoutOf(std::size_t index) const {
    if (index >= m_monitors.size())
        return std::string(BuiltInLayouts::kClassicName);
    return m_store.library().layoutFor(identities(m_monitors), index).name();
}

void LayoutManagerController::selectMonitor(std::size_t index) {
    if (index >= m_monitors.size())
        return;
    m_selectedMonitor = index;
    m_awaitsLayout = false;
}

void LayoutManagerController::clickMonitor(std::size_t index) {
    if (index >= m_monitors.size())
        return;
    m_selectedMonitor = index;
    m_awaitsLayout = true;
}

// An unknown name clears the selection in selectLayout(), so right after a click on a monitor it
// ends in the error "no layout is selected".
Expected<bool> LayoutManagerController::clickLayout(const std::string& name) {
    selectLayout(name);
    if (!m_awaitsLayout)
        return false;
    m_awaitsLayout = false;
    const Expected<Done> assigned = assignSelection();
    if (!assigned)
        return assigned.error();
    return true;
}

Expected<Done> LayoutManagerController::assignSelection() {
    // Cleared before the checks, so a failed attempt also ends the wait and the next click on a
    // layout only selects.
    m_awaitsLayout = false;
    if (!m_selectedMonitor || *m_selectedMonitor >= m_monitors.size())
        return Error{"no monitor is selected"};
    if (!m_selectedLayout)
        return Error{"no layout is selected"};
    // The rows are all present ones in the order of m_monitors, so the selected monitor's index is
    // its row.
    std::vector<LayoutMonitorRow> rows;
    for (const PresentMonitor& monitor : m_monitors)
        rows.push_back({monitor.identity, true});
    return assign(m_store, rows, *m_selectedMonitor, *m_selectedLayout);
}

void LayoutManagerController::selectLayout(std::optional<std::string> name) {
    if (name && !m_store.library().find(*name))
        name.reset();
    m_selectedLayout = std::move(name);
}

void LayoutManagerController::followLibrary() {
    if (m_selectedLayout && !m_store.library().find(*m_selectedLayout))
        m_selectedLayout.reset();
}

LayoutManagerController::Buttons LayoutManagerController::buttons(bool editorAvailable) const {
    Buttons buttons;
    if (!m_selectedLayout)
        return buttons;
    const ZoneLayout* layout = m_store.library().find(*m_selectedLayout);
    if (!layout)
        return buttons;
    // A built-in with zones can be duplicated, and edited given an editor and a selected monitor,
    // but not renamed or removed. A built-in without zones gets no button at all.
    const bool hasZones = !layout->usesTargets();
    const bool builtIn = isBuiltIn(layout->name());
    buttons.edit = editorAvailable && hasZones && m_selectedMonitor.has_value();
    buttons.duplicate = hasZones;
    buttons.rename = !builtIn;
    buttons.remove = !builtIn;
    return buttons;
}

bool LayoutManagerController::isBuiltIn(std::string_view name) const {
    return BuiltInLayouts::isBuiltIn(name);
}

bool LayoutManagerController::isAssigned(std::string_view name) const {
    for (const LayoutAssignments::Entry& entry : m_store.library().assignments().entries())
        if (entry.layout == name)
            return true;
    return false;
}

std::optional<LayoutManagerController::NameProblem>
LayoutManagerController::nameProblem(std::string_view name, std::string_view renaming) const {
    const std::string_view wanted = trimmed(name);
    if (wanted.empty())
        return NameProblem::empty;
    // When "Wide" is being renamed, " Wide " trims to its own name and passes, though the library
    // has it.
    if (wanted != renaming && m_store.library().find(wanted))
        return NameProblem::taken;
    return std::nullopt;
}

// The result is only a proposal: nothing reserves it, and LayoutLibrary::add() checks the name
// again when the layout is stored.
std::string LayoutManagerController::freeName(const std::string& base) const {
    const std::string wanted(trimmed(base));
    if (!wanted.empty() && !m_store.library().find(wanted))
        return wanted;
    const std::string stem = wanted.empty() ? std::string("Layout") : wanted;
    for (std::size_t n = 2;; ++n) {
        std::string candidate = stem + " " + std::to_string(n);
        if (!m_store.library().find(candidate))
            return candidate;
    }
}

Expected<Done> LayoutManagerController::storeUnderName(std::string_view from,
                                                       const std::string& name, bool replace) {
    const std::string wanted(trimmed(name));
    const Expected<Done> changed = m_store.change([&](LayoutLibrary& library) -> Expected<Done> {
        const ZoneLayout* source = library.find(from);
        if (!source)
            return Error{"there is no layout named \"" + std::string(from) + "\""};
        // A copy, as create() has to leave the source in place under its own name.
        ZoneLayout named = *source;
        named.setName(wanted);
        return replace ? library.replace(from, std::move(named)) : library.add(std::move(named));
    });
    // A new layout becomes the selection; a renamed one stays it.
    if (changed && (!replace || m_selectedLayout == from))
        m_selectedLayout = wanted;
    return changed;
}

Expected<Done> LayoutManagerController::create(std::string_view from, const std::string& name) {
    return storeUnderName(from, name, false);
}

Expected<Done> LayoutManagerController::rename(std::string_view from, const std::string& to) {
    return storeUnderName(from, to, true);
}

Expected<Done> LayoutManagerController::remove(std::string_view name) {
    const Expected<Done> changed =
        m_store.change([&](LayoutLibrary& library) { return library.remove(name); });
    // After a failed removal the layout is still in the library, so the selection still holds.
    if (changed)
        followLibrary();
    return changed;
}
