// QtDesktopSettings: reads one boolean setting of the desktop Paneforge runs on (GSettings,
// Xfconf or KConfig), with the desktop's own tools and files. Each tool runs through the runner
// with a fixed argument list and no shell, and nothing waits for it; a setting that cannot be
// read is none.
#pragma once

#include "logic/desktoprules/WindowManagerQuirks.h"

#include <optional>
#include <string_view>

class ProgramRunner;

namespace QtDesktopSettings {

// Hands the value over when the tool answers (a KConfig file is read at once).
void readFlag(ProgramRunner& runner, const DesktopSetting& setting,
              WindowManagerQuirksTable::SettingRead done);

// The desktop whose window manager (by its name) tiles dragged windows itself, as its settings
// say; none when it does not or they cannot be read.
void findDoubleSnappingDesktop(ProgramRunner& runner, std::string_view windowManagerName,
                               WindowManagerQuirksTable::DesktopFound done);

} // namespace QtDesktopSettings
