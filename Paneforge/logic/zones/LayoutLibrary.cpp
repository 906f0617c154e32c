// LayoutLibrary: a short vector searched by name; a user has tens of layouts at most.
#include "logic/zones/LayoutLibrary.h"

#include "logic/zones/BuiltInLayouts.h"

#include <algorithm>

// Keeps built-in and user layouts in one vector and pairs them with the monitor assignments. The
// constructor puts the built-ins at the front; additions go to the back and built-ins can be
// neither replaced nor removed, so the length of that prefix tells the two kinds apart. A refused
// change leaves both members as they were. A rename or removal is passed on to the assignments,
// which refer to layouts by name.
LayoutLibrary::LayoutLibrary()
    : m_layouts(BuiltInLayouts::all()) {}

std::vector<ZoneLayout> LayoutLibrary::userLayouts() const {
    return {m_layouts.begin() + static_cast<std::ptrdiff_t>(BuiltInLayouts::all().size()),
            m_layouts.end()};
}

// The pointer leads into m_layouts, so a later add, replace or remove can invalidate it.
const ZoneLayout* LayoutLibrary::find(std::string_view name) const {
    for (const ZoneLayout& layout : m_layouts)
        if (layout.name() == name)
            return &layout;
    return nullptr;
}

Expected<Done> LayoutLibrary::add(ZoneLayout layout) {
    if (layout.name().empty())
        return Error{"a layout needs a name"};
    if (find(layout.name()))
        return Error{"there is already a layout named \"" + layout.name() + "\""};
    if (layout.usesTargets())
        return Error{"\"" + layout.name() + "\" has no zones"};
    // Counts user layouts only: the built-ins do not use up the limit.
    if (m_layouts.size() - BuiltInLayouts::all().size() >= kMaxUserLayouts)
        return Error{"there are already " + std::to_string(kMaxUserLayouts) + " layouts"};
    m_layouts.push_back(std::move(layout));
    return Done{};
}

Expected<Done> LayoutLibrary::replace(std::string_view name, ZoneLayout layout) {
    if (BuiltInLayouts::isBuiltIn(name))
        return Error{"\"" + std::string(name) + "\" is built in and cannot be changed"};
    auto it = std::find_if(m_layouts.begin(), m_layouts.end(),
                           [&](const ZoneLayout& l) { return l.name() == name; });
    if (it == m_layouts.end())
        return Error{"there is no layout named \"" + std::string(name) + "\""};
    if (layout.name().empty())
        return Error{"a layout needs a name"};
    if (layout.usesTargets())
        return Error{"\"" + layout.name() + "\" has no zones"};
    // A layout that keeps its name would find itself here, so only a new name is looked up.
    if (layout.name() != name && find(layout.name()))
        return Error{"there is already a layout named \"" + layout.name() + "\""};
    // Must come before the move below, which takes the new name out of `layout`.
    if (layout.name() != name)
        m_assignments.layoutRenamed(name, layout.name());
    *it = std::move(layout);
    return Done{};
}

Expected<Done> LayoutLibrary::remove(std::string_view name) {
    if (BuiltInLayouts::isBuiltIn(name))
        return Error{"\"" + std::string(name) + "\" is built in and cannot be deleted"};
    const auto removed =
        std::erase_if(m_layouts, [&](const ZoneLayout& l) { return l.name() == name; });
    if (removed == 0)
        return Error{"there is no layout named \"" + std::string(name) + "\""};
    m_assignments.layoutRemoved(name);
    return Done{};
}

std::string LayoutLibrary::freeName(const std::string& wanted) const {
    const std::string base = wanted.empty() ? std::string("Layout") : wanted;
    if (!find(base))
        return base;
    // Ends because the library is finite: with "Wide" and "Wide 2" taken, n = 2 fails and n = 3
    // gives "Wide 3".
    for (std::size_t n = 2;; ++n) {
        std::string candidate = base + " " + std::to_string(n);
        if (!find(candidate))
            return candidate;
    }
}

std::vector<std::string> LayoutLibrary::addImported(std::vector<ZoneLayout> layouts) {
    std::vector<std::string> names;
    // Each layout is added before the next is named, so two imported "Wide" become "Wide" and
    // "Wide 2". One that add() refuses, for want of zones or room, is left out of the returned
    // names.
    for (ZoneLayout& layout : layouts) {
        layout.setName(freeName(layout.name()));
        std::string name = layout.name();
        if (add(std::move(layout)))
            names.push_back(std::move(name));
    }
    return names;
}

const ZoneLayout& LayoutLibrary::layoutFor(const std::vector<MonitorIdentity>& present,
                                           std::size_t monitor,
                                           std::optional<int> workspace) const {
    if (const auto name = m_assignments.layoutFor(present, monitor, workspace))
        if (const ZoneLayout* layout = find(*name))
            return *layout;
    return classic();
}
