// ZoneShortcutController: binds the zone and layout shortcuts' keys: a press puts the current
// window on a zone (WindowManager::applyZone) or switches the layout of its monitor
// (LayoutCommands), and a press that does nothing says why in the trace log. Unbinds at the end.
#pragma once

#include <cstddef>

class LayoutCommands;
class ShortcutBinder;
class TraceLog;
class WindowManager;
struct ZoneShortcut;

class ZoneShortcutController {
public:
    struct Dependencies {
        ShortcutBinder& binder;
        WindowManager& windowManager;
        LayoutCommands& layouts;
        const TraceLog& trace;
    };

    explicit ZoneShortcutController(Dependencies dependencies)
        : m_deps(dependencies) {}
    ZoneShortcutController(const ZoneShortcutController&) = delete;
    ZoneShortcutController& operator=(const ZoneShortcutController&) = delete;
    ~ZoneShortcutController();

    // Binds every key of the table, in table order; call once the defaults are registered.
    void bindShortcuts();
    void unbindShortcuts();
    // What a press of the row's key does.
    void pressed(const ZoneShortcut& row);

private:
    Dependencies m_deps;
    bool m_bound = false;
};
