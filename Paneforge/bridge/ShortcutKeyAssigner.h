// ShortcutKeyAssigner: sets the key of a shortcut the agent registered, where the desktop's
// shortcut service keeps keys of its own (KDE). Desktops whose agent takes the key itself need
// none.
#pragma once

#include "logic/ports/ShortcutBinder.h"
#include "logic/shortcuts/Shortcut.h"

#include <optional>
#include <string>

class ShortcutKeyAssigner {
public:
    virtual ~ShortcutKeyAssigner() = default;
    // Gives the named shortcut exactly this key (none: no key); the status says whether the
    // desktop accepted it.
    virtual BindingStatus assign(const std::string& name, const std::string& text,
                                 const std::optional<Shortcut>& shortcut) = 0;
};
