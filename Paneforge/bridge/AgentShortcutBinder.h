// AgentShortcutBinder: the global shortcuts as shortcuts of the desktop, registered by the agent
// (on KDE they show in System Settings, and conflicts are KDE's to report). Follows each bound
// settings key like the X11 binder does; a press arrives as the agent's shortcut event.
#pragma once

#include "logic/ports/ShortcutBinder.h"
#include "logic/settings/SettingsStore.h"

#include <QObject>

#include <functional>
#include <map>
#include <string>

class AgentWindowSystem;
class BridgeService;
class ShortcutKeyAssigner;
class TraceLog;

class AgentShortcutBinder final : public QObject, public ShortcutBinder {
    Q_OBJECT

public:
    struct Dependencies {
        SettingsStore& settings;
        BridgeService& bridge;
        AgentWindowSystem& windowSystem;
        // May be null: the agent then takes the keys itself.
        ShortcutKeyAssigner* assigner;
        // The text shown in the desktop's shortcut settings for a settings key.
        std::function<std::string(const std::string& key)> describe;
        const TraceLog& trace;
    };
    explicit AgentShortcutBinder(Dependencies dependencies);
    ~AgentShortcutBinder() override;

    void bind(std::string_view key, std::function<void()> action) override;
    void unbind(std::string_view key) override;
    BindingStatus status(std::string_view key) const override;

    // The desktop's name of the shortcut of a settings key.
    static std::string shortcutName(std::string_view key) {
        return "paneforge-" + std::string(key);
    }

private:
    struct Binding {
        std::function<void()> action;
        SettingsStore::ObserverId observer = 0;
        BindingStatus status;
    };

    void scheduleRegistration();
    void sendRegistration();
    void assignKeys();
    void assign(const std::string& key, Binding& binding);
    void pressed(const std::string& name);

    Dependencies m_deps;
    std::map<std::string, Binding, std::less<>> m_bindings;
    bool m_registered = false;
    bool m_registrationScheduled = false;
};
