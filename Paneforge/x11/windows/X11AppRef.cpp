// X11AppRef: forwards to the window system while it exists.
#include "x11/windows/X11AppRef.h"

#include "x11/windows/X11WindowSystem.h"

WindowPtr X11AppRef::mainWindow() const {
    if (auto system = m_system.lock())
        return (*system)->mainWindowOf(m_key);
    return nullptr;
}

bool X11AppRef::sameApp(const AppRef& other) const {
    const auto* x11 = dynamic_cast<const X11AppRef*>(&other);
    return x11 != nullptr && x11->m_key == m_key;
}
