// LayoutLibrary: the built-in layouts, the user's own, and which monitor has which. Decides what
// a monitor's layout is; reads and writes no file (LayoutStore does).
#pragma once

#include "logic/support/Expected.h"
#include "logic/zones/LayoutAssignments.h"
#include "logic/zones/LayoutImport.h"
#include "logic/zones/ZoneLayout.h"

#include <string>
#include <string_view>
#include <vector>

class LayoutLibrary {
public:
    // The user's layouts beyond this many are damage, not a collection.
    static constexpr std::size_t kMaxUserLayouts = 1000;

    LayoutLibrary();

    // Built-in layouts first, then the user's in the order they were added: the numbering of the
    // "Layout 1…9" keys and of the lists.
    const std::vector<ZoneLayout>& layouts() const { return m_layouts; }
    std::vector<ZoneLayout> userLayouts() const;
    const ZoneLayout* find(std::string_view name) const;
    const ZoneLayout& classic() const { return m_layouts.front(); }

    // Names must be unique and not empty.
    Expected<Done> add(ZoneLayout layout);
    // A user layout changed in place (the editor), possibly renamed; assignments follow a rename.
    Expected<Done> replace(std::string_view name, ZoneLayout layout);
    // A user layout deleted; the monitors that had it return to Classic. Built-ins stay.
    Expected<Done> remove(std::string_view name);
    // Adds each layout, renaming one whose name is taken ("Name 2", "Name 3", ...) rather than
    // replacing what the user has. Returns the names they were added under.
    std::vector<std::string> addImported(std::vector<ZoneLayout> layouts);

    LayoutAssignments& assignments() { return m_assignments; }
    const LayoutAssignments& assignments() const { return m_assignments; }
    // The layout of present[monitor]: its assignment, or Classic when it has none or the
    // assigned layout no longer exists.
    const ZoneLayout& layoutFor(const std::vector<MonitorIdentity>& present, std::size_t monitor,
                                std::optional<int> workspace = std::nullopt) const;

    bool operator==(const LayoutLibrary&) const = default;

private:
    std::string freeName(const std::string& wanted) const;

    std::vector<ZoneLayout> m_layouts;
    LayoutAssignments m_assignments;
};
