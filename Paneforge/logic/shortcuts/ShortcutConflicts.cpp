// ShortcutConflicts: an input grab of the window manager beats everything (the press goes there).
// Where the desktop's settings bind the combination too, they name the holder: they say which
// action holds it and where the user can change that, the grab only which program.
#include "logic/shortcuts/ShortcutConflicts.h"

#include "logic/shortcuts/ShortcutText.h"

void ShortcutConflicts::setDesktopBindings(std::vector<DesktopBinding> bindings) {
    m_desktopBindings = std::move(bindings);
}

void ShortcutConflicts::setInputGrabHolder(const Shortcut& shortcut, std::string holder) {
    const auto key = std::make_pair(shortcut.keyCode(), shortcut.modifierFlags());
    if (holder.empty())
        m_inputGrabHolders.erase(key);
    else
        m_inputGrabHolders[key] = std::move(holder);
}

std::string ShortcutConflicts::desktopHolder(const Shortcut& shortcut) const {
    for (const DesktopBinding& binding : m_desktopBindings)
        if (binding.shortcut == shortcut)
            return binding.holder;
    return {};
}

BindingStatus ShortcutConflicts::judge(const Shortcut& shortcut, const BindingStatus& grab) const {
    const std::string text = ShortcutText::describe(shortcut);
    if (grab.state == BindingState::taken) {
        BindingStatus status = grab;
        if (std::string named = desktopHolder(shortcut); !named.empty())
            status.holder = std::move(named);
        if (!status.holder.empty())
            status.detail = text + " is taken by " + status.holder;
        return status;
    }
    if (grab.state != BindingState::active)
        return grab;
    const auto it = m_inputGrabHolders.find({shortcut.keyCode(), shortcut.modifierFlags()});
    std::string holder = desktopHolder(shortcut);
    if (holder.empty() && it != m_inputGrabHolders.end())
        holder = it->second;
    if (holder.empty())
        return grab;
    return {BindingState::taken, text + " is taken by " + holder, std::move(holder)};
}
