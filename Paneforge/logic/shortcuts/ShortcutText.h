// ShortcutText: a shortcut as people write it in text ("Ctrl+Alt+Left"), for the command line,
// notices and the trace. Not the menu's form (that is KeyEquivalentText).
#pragma once

#include "logic/shortcuts/Shortcut.h"

#include <string>

namespace ShortcutText {

std::string describe(const Shortcut& shortcut);

} // namespace ShortcutText
