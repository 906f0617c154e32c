// SettingsKeys: every settings key Paneforge reads or writes, declared once with its kind and
// its value when absent. Call sites use these constants, never a string literal.
#pragma once

#include "logic/placement/WindowAction.h"
#include "logic/placement/WindowTargetPosition.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

enum class SettingKind { boolean, integer, string, data };

struct SettingKey {
    std::string_view name;
    SettingKind kind;
};

// name in code, key text, kind. Values when absent: Booleans false (the two display flags, the
// restore after a drag away and the snap back into zones are read through flagDefaultOn, which
// makes them true), the gap 0, everything else absent.
#define PANEFORGE_SETTINGS_KEYS(X)                                                                 \
    X(firstLaunch, "PFFirstLaunch", boolean)                                                       \
    X(autoLaunchAtLogin, "PFAutoLaunchAtLogin", boolean)                                           \
    X(displayOverlayWindow, "PFDisplayOverlayWindow", boolean)                                     \
    X(autoCenterWindow, "PFAutoCenterWindow", boolean)                                             \
    X(installationId, "UUID", string)                                                              \
    X(hasSentFirstInstallReport, "HasSendFirstInstallGAEvent", boolean)                            \
    X(ignoreVersion, "ignoreVersion", string)                                                      \
    X(statusItemPreferredPosition, "NSStatusItem Preferred Position Item-0", integer)              \
    X(restoreSizeOnDragAway, "PFRestoreSizeOnDragAway", boolean)                                   \
    X(cycleSizesOnRepeat, "PFCycleSizesOnRepeat", boolean)                                         \
    X(windowGap, "PFWindowGap", integer)                                                           \
    X(excludedApplications, "PFExcludedApplications", string)                                      \
    X(takenShortcutsNoticed, "PFTakenShortcutsNoticed", string)                                   \
    X(showZonesOnEveryDrag, "PFShowZonesOnEveryDrag", boolean)                                     \
    X(snapBackIntoZones, "PFSnapBackIntoZones", boolean)

namespace SettingsKeys {

#define PANEFORGE_DECLARE_KEY(identifier, text, kind)                                              \
    inline constexpr SettingKey identifier{text, SettingKind::kind};
PANEFORGE_SETTINGS_KEYS(PANEFORGE_DECLARE_KEY)
#undef PANEFORGE_DECLARE_KEY

#define PANEFORGE_LIST_KEY(identifier, text, kind) identifier,
inline constexpr std::array kFixedKeys = {PANEFORGE_SETTINGS_KEYS(PANEFORGE_LIST_KEY)};
#undef PANEFORGE_LIST_KEY

// The fourteen shortcut keys are the raw values of the targets other than unknown; each holds
// one shortcut in its stored form.
SettingKey shortcutKey(WindowTargetPosition target);
// The actions' shortcut keys are their raw values too; they have no default combination.
SettingKey shortcutKey(WindowAction action);

// The declared kind of a key, or none for a key Paneforge does not know.
std::optional<SettingKind> kindOf(std::string_view keyName);

} // namespace SettingsKeys
