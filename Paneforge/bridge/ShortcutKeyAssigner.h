// ShortcutKeyAssigner: sets the key of a shortcut the agent registered, where the desktop's
// shortcut service keeps keys of its own (KDE). Desktops whose agent takes the key itself need
// none. Never waits for the desktop: its answer comes later.
#pragma once

#include "logic/ports/ShortcutBinder.h"
#include "logic/shortcuts/Shortcut.h"

#include <functional>
#include <optional>
#include <string>

// What the desktop made of one assignment.
struct KeyAssignment {
    BindingStatus status;
    // The desktop did not answer within the assigner's bound: it may still be busy, and is worth
    // asking again.
    bool unanswered = false;
};

class ShortcutKeyAssigner {
public:
    using Answer = std::function<void(KeyAssignment)>;

    virtual ~ShortcutKeyAssigner() = default;
    // Asks the desktop to give the named shortcut exactly this key (none: no key). answer runs
    // once on the main thread: when the desktop answered or the bound passed, or before assign
    // returns when the key cannot be asked for at all.
    virtual void assign(const std::string& name, const std::string& text,
                        const std::optional<Shortcut>& shortcut, Answer answer) = 0;
};
