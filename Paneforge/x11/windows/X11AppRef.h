// X11AppRef: the windows of one process (by _NET_WM_PID, else by WM_CLASS); its main window is
// asked of the window system, which tracks activation. It sends nothing to the server.
#pragma once

#include "logic/ports/WindowSystem.h"

#include <memory>
#include <string>

class X11WindowSystem;

class X11AppRef : public AppRef {
public:
    X11AppRef(std::string key, std::optional<std::string> bundleIdentifier,
              std::weak_ptr<X11WindowSystem*> system)
        : m_key(std::move(key))
        , m_bundleIdentifier(std::move(bundleIdentifier))
        , m_system(std::move(system)) {}

    std::optional<std::string> bundleIdentifier() const override { return m_bundleIdentifier; }
    WindowPtr mainWindow() const override;
    bool sameApp(const AppRef& other) const override;

    // "pid:1234" or "class:XTerm".
    const std::string& key() const { return m_key; }

private:
    std::string m_key;
    std::optional<std::string> m_bundleIdentifier;
    std::weak_ptr<X11WindowSystem*> m_system;
};
