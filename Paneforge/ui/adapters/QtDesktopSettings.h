// QtDesktopSettings: reads one boolean setting of the desktop Paneforge runs on (GSettings,
// Xfconf or KConfig), with the desktop's own tools and files. Each tool runs with a fixed
// argument list and no shell, and may take a second at most; a setting that cannot be read is
// none.
#pragma once

#include "logic/x11rules/WindowManagerQuirks.h"

#include <optional>

namespace QtDesktopSettings {

std::optional<bool> readFlag(const DesktopSetting& setting);

} // namespace QtDesktopSettings
