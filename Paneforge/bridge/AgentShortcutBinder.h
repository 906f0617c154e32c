// AgentShortcutBinder: the global shortcuts as shortcuts of the desktop, registered by the agent
// (on KDE they show in System Settings, and conflicts are KDE's to report). Follows each bound
// settings key like the X11 binder does; a press arrives as the agent's shortcut event. Where the
// desktop's shortcut service sets the keys (KDE), its answers come later: until then a key keeps
// its last known status (or says it waits, for a new combination), and a service that did not
// answer in time is asked again.
#pragma once

#include "bridge/ShortcutKeyAssigner.h"
#include "logic/ports/ShortcutBinder.h"
#include "logic/settings/SettingsStore.h"

#include <QObject>
#include <QTimer>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

class AgentWindowSystem;
class BridgeService;
class TraceLog;

class AgentShortcutBinder final : public QObject, public ShortcutBinder {
    Q_OBJECT

public:
    // After a service that did not answer in time: the first wait before asking again, doubled
    // after each further silence up to the longest.
    static constexpr std::chrono::milliseconds kFirstRetryDelay{2000};
    static constexpr std::chrono::milliseconds kLongestRetryDelay{60000};

    struct Dependencies {
        SettingsStore& settings;
        BridgeService& bridge;
        AgentWindowSystem& windowSystem;
        // May be null: the agent then takes the keys itself.
        ShortcutKeyAssigner* assigner;
        // The text shown in the desktop's shortcut settings for a settings key.
        std::function<std::string(const std::string& key)> describe;
        const TraceLog& trace;
        // The first wait before a silent service is asked again.
        std::chrono::milliseconds firstRetryDelay = kFirstRetryDelay;
    };
    explicit AgentShortcutBinder(Dependencies dependencies);
    ~AgentShortcutBinder() override;

    void bind(std::string_view key, std::function<void()> action) override;
    void unbind(std::string_view key) override;
    BindingStatus status(std::string_view key) const override;
    StatusObserverId
    observeStatus(std::function<void(std::string_view key)> changed) const override;
    void removeStatusObserver(StatusObserverId id) const override;

    // The desktop's name of the shortcut of a settings key.
    static std::string shortcutName(std::string_view key) {
        return "paneforge-" + std::string(key);
    }

private:
    struct Binding {
        std::function<void()> action;
        SettingsStore::ObserverId observer = 0;
        BindingStatus status;
        // The combination the status is the desktop's answer for.
        std::optional<Shortcut> answeredFor;
        // The number of the newest assignment asked for: an answer to an older one is stale.
        std::uint64_t assignment = 0;
        // The newest assignment met no answer in time: the retry asks again.
        bool unanswered = false;
    };

    void scheduleRegistration();
    void sendRegistration();
    void assignKeys();
    void assign(const std::string& key, Binding& binding);
    void answered(const std::string& key, std::uint64_t assignment,
                  const std::optional<Shortcut>& shortcut, KeyAssignment answer);
    void setStatus(const std::string& key, Binding& binding, BindingStatus status);
    void tellStatusChanged(const std::string& key) const;
    void retryUnanswered();
    void pressed(const std::string& name);

    Dependencies m_deps;
    std::map<std::string, Binding, std::less<>> m_bindings;
    bool m_registered = false;
    bool m_registrationScheduled = false;
    // Numbers every assignment of every key, so a key bound again never takes an answer meant
    // for its earlier binding.
    std::uint64_t m_lastAssignment = 0;
    QTimer m_retryTimer;
    std::chrono::milliseconds m_retryDelay;
    mutable std::map<StatusObserverId, std::function<void(std::string_view)>> m_statusObservers;
    mutable StatusObserverId m_lastStatusObserver = 0;
    // Answers that arrive after the binder is gone find this expired.
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};
