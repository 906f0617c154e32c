// QtDesktopSettings: reads one boolean setting of the desktop Paneforge runs on (GSettings,
// Xfconf or KConfig), with the desktop's own tools and files. Each tool runs through the runner
// with a fixed argument list and no shell, and nothing waits for it; a setting that cannot be
// read is none.
#pragma once

#include "logic/desktoprules/WindowManagerQuirks.h"

#include <optional>

class ProgramRunner;

namespace QtDesktopSettings {

// Hands the value over when the tool answers (a KConfig file is read at once).
void readFlag(ProgramRunner& runner, const DesktopSetting& setting,
              WindowManagerQuirksTable::SettingRead done);

} // namespace QtDesktopSettings
