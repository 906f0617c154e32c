// LayoutManagerController: what the layout manager window decides that is not drawing: the
// monitors it lists, which layout a click gives which monitor (a monitor, then a layout), which
// buttons a selection allows, the names new layouts may take, and every change, made at once
// through the layout store.
#pragma once

#include "logic/placement/Rect.h"
#include "logic/support/Expected.h"
#include "logic/zones/LayoutMonitorRow.h"
#include "logic/zones/LayoutStore.h"
#include "logic/zones/PresentMonitor.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

class LayoutManagerController {
public:
    // The layouts New starts from, by the key of their label, and the built-in each copies.
    struct Template {
        const char* labelKey;
        std::string_view layout;
    };
    static const std::vector<Template>& templates();

    enum class NameProblem { empty, taken };

    // What the buttons may do for the selection.
    struct Buttons {
        bool edit = false;
        bool duplicate = false;
        bool rename = false;
        bool remove = false;
        bool operator==(const Buttons&) const = default;
    };

    explicit LayoutManagerController(LayoutStore& store);

    static std::vector<LayoutMonitorRow> monitorRows(const LayoutLibrary& library,
                                                     const std::vector<MonitorIdentity>& present);
    // Gives rows[row] the layout: a present monitor among the present ones, an absent one
    // matched against itself alone.
    static Expected<Done> assign(LayoutStore& store, const std::vector<LayoutMonitorRow>& rows,
                                 std::size_t row, const std::string& layout);

    // The monitors present now; a selection beyond them is dropped.
    void setMonitors(std::vector<PresentMonitor> monitors);
    const std::vector<PresentMonitor>& monitors() const { return m_monitors; }
    // The name of the layout monitors()[index] has.
    std::string layoutOf(std::size_t index) const;

    // Selects a monitor without a click: the next click on a layout only selects the layout.
    void selectMonitor(std::size_t index);
    // A click on a monitor selects it and makes the next click on a layout assign that layout.
    void clickMonitor(std::size_t index);
    // A click on a layout selects it; right after a click on a monitor it is also assigned to
    // that monitor. Returns whether it assigned; an error when the assignment failed.
    Expected<bool> clickLayout(const std::string& name);
    // Enter on a layout: assigns the selected layout to the selected monitor (and ends what a
    // click on the monitor began).
    Expected<Done> assignSelection();
    std::optional<std::size_t> selectedMonitor() const { return m_selectedMonitor; }
    const std::optional<std::string>& selectedLayout() const { return m_selectedLayout; }
    bool awaitsLayout() const { return m_awaitsLayout; }
    void selectLayout(std::optional<std::string> name);
    // After the library changed: a selected layout that is gone is no longer selected.
    void followLibrary();

    // Edit needs an editor to open; built-ins are edited as a copy, Classic (no zones) not at all.
    Buttons buttons(bool editorAvailable) const;
    bool isBuiltIn(std::string_view name) const;
    bool isAssigned(std::string_view name) const;

    // Why a name cannot be given to a new or renamed layout; none when it can. `renaming` is the
    // layout's own name, which it may keep.
    std::optional<NameProblem> nameProblem(std::string_view name,
                                           std::string_view renaming = {}) const;
    // `base`, or "base 2", "base 3", ... whichever no layout has yet.
    std::string freeName(const std::string& base) const;

    // A new layout, a copy of `from` (a template or any layout with zones) under `name`; it
    // becomes the selection.
    Expected<Done> create(std::string_view from, const std::string& name);
    Expected<Done> rename(std::string_view from, const std::string& to);
    // Monitors that had it return to Classic.
    Expected<Done> remove(std::string_view name);

private:
    // A copy of `from` under the name, added as a new layout or replacing `from`.
    Expected<Done> storeUnderName(std::string_view from, const std::string& name, bool replace);

    LayoutStore& m_store;
    std::vector<PresentMonitor> m_monitors;
    std::optional<std::size_t> m_selectedMonitor;
    std::optional<std::string> m_selectedLayout;
    bool m_awaitsLayout = false;
};
