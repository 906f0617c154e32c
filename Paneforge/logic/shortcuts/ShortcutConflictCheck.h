// ShortcutConflictCheck: finds out, at start and after each keyboard mapping change, which of
// Paneforge's shortcuts never reach it, and tells the user once per change of that set, offering
// the alternatives or the preferences. Never polls; grabs nothing itself.
#pragma once

#include "logic/placement/WindowTargetPosition.h"
#include "logic/ports/ShortcutBinder.h"
#include "logic/settings/SettingsStore.h"
#include "logic/shortcuts/DesktopKeybindings.h"
#include "logic/shortcuts/Shortcut.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class Alerts;
class InputGrabProbe;
class ShortcutConflicts;
class TraceLog;

// One placement's or action's shortcut as the command line and the notice show it.
struct ShortcutReportLine {
    // The raw value: the target's or the action's (restore, nextScreen, previousScreen), or the
    // zone shortcut's key.
    std::string_view name;
    // None for an action.
    std::optional<WindowTargetPosition> target;
    std::optional<Shortcut> shortcut;
    BindingStatus status;
};

class ShortcutConflictCheck {
public:
    struct Dependencies {
        SettingsStore& settings;
        // The binder whose status already counts the conflicts.
        const ShortcutBinder& binder;
        ShortcutConflicts& conflicts;
        InputGrabProbe& probe;
        // Starts a read of the desktop's own bindings and hands them over when it ends (perhaps
        // at once); may be empty.
        std::function<void(DesktopKeybindings::BindingsRead)> readDesktopBindings;
        Alerts& alerts;
        std::function<std::string(const std::string&)> localize;
        std::function<void()> openPreferences;
        const TraceLog& trace;
    };

    explicit ShortcutConflictCheck(Dependencies dependencies);
    ShortcutConflictCheck(const ShortcutConflictCheck&) = delete;
    ShortcutConflictCheck& operator=(const ShortcutConflictCheck&) = delete;
    ~ShortcutConflictCheck();

    // Follows the shortcut keys (a new combination is probed at once), then runs check().
    void start();
    // Reads the desktop's bindings; once they are in, probes every shortcut and shows the notice
    // when the set of taken shortcuts is not the one the user was last told about. A check that
    // comes while an earlier one still waits for the desktop supersedes it: only the newest
    // answer counts.
    void check();

    // Every placement with a shortcut key, in the order of the default table, then the zone
    // shortcuts in the order of theirs.
    std::vector<ShortcutReportLine> report() const;
    // The placements, the actions (whose shortcuts have no default), then the zone shortcuts:
    // what the command line lists.
    std::vector<ShortcutReportLine> listing() const;
    // The command line's listing: one line per placement or action, tab-separated: target,
    // combination or "none", state ("active", "taken", "none", "unavailable"), then the holder
    // where known.
    static std::string reportText(const std::vector<ShortcutReportLine>& lines);
    // The notice's text for these taken shortcuts (localized).
    std::string noticeText(const std::vector<ShortcutReportLine>& taken) const;

private:
    void probe(const std::vector<std::string_view>& keys);
    void judge();
    std::optional<Shortcut> shortcutOf(std::string_view key) const;
    static std::string fingerprint(const std::vector<ShortcutReportLine>& taken);
    void notify(const std::vector<ShortcutReportLine>& taken);

    Dependencies m_deps;
    std::vector<SettingsStore::ObserverId> m_observers;
    bool m_noticeShowing = false;
    std::uint64_t m_newestCheck = 0;
    // Reads that answer after this check is gone find the token expired.
    std::shared_ptr<int> m_lifetime = std::make_shared<int>(0);
};
