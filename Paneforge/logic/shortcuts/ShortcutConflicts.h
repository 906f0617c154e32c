// ShortcutConflicts: what else holds Paneforge's combinations: the window manager's XInput 2
// grabs (found by a probe) and the desktop's own key bindings. Turns a grab's own result into the
// truth the user is told; grabs nothing.
#pragma once

#include "logic/ports/ShortcutBinder.h"
#include "logic/shortcuts/DesktopKeybindings.h"
#include "logic/shortcuts/Shortcut.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

class ShortcutConflicts {
public:
    void setDesktopBindings(std::vector<DesktopBinding> bindings);
    // holder empty: nobody holds the combination through an input grab.
    void setInputGrabHolder(const Shortcut& shortcut, std::string holder);

    // The status of a combination whose grab ended as `grab`: a grab that succeeded is still
    // taken when a press never reaches it; a refused grab learns its holder where one is known.
    BindingStatus judge(const Shortcut& shortcut, const BindingStatus& grab) const;

private:
    std::string desktopHolder(const Shortcut& shortcut) const;

    std::vector<DesktopBinding> m_desktopBindings;
    std::map<std::pair<int, std::uint32_t>, std::string> m_inputGrabHolders;
};
