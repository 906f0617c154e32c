// AgentShortcutBinder: registration goes out in one command for all keys; keys are assigned
// when the agent confirms and again whenever a settings key changes. Only the answer to a key's
// newest assignment counts: a quick second change may be answered before the first.
#include "bridge/AgentShortcutBinder.h"

#include "bridge/AgentWindowSystem.h"
#include "bridge/BridgeService.h"
#include "bridge/ShortcutKeyAssigner.h"
#include "bridge/ShortcutKeyText.h"
#include "logic/shortcuts/Shortcut.h"
#include "logic/support/TraceLog.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTimer>

#include <algorithm>
#include <vector>

namespace {

std::optional<Shortcut> shortcutOf(const SettingsStore& settings, const std::string& key) {
    const auto data = settings.dataForKey(key);
    return data ? Shortcut::fromArchive(*data) : std::nullopt;
}

} // namespace

AgentShortcutBinder::AgentShortcutBinder(Dependencies dependencies)
    : m_deps(std::move(dependencies))
    , m_retryDelay(m_deps.firstRetryDelay) {
    m_deps.windowSystem.onAgentReady([this] {
        m_registered = false;
        scheduleRegistration();
    });
    m_deps.windowSystem.onShortcutsRegistered([this] {
        m_registered = true;
        assignKeys();
    });
    m_deps.windowSystem.onShortcut([this](const std::string& name) { pressed(name); });
    m_retryTimer.setSingleShot(true);
    connect(&m_retryTimer, &QTimer::timeout, this, [this] { retryUnanswered(); });
}

AgentShortcutBinder::~AgentShortcutBinder() {
    for (auto& [key, binding] : m_bindings)
        m_deps.settings.removeObserver(binding.observer);
}

void AgentShortcutBinder::bind(std::string_view key, std::function<void()> action) {
    unbind(key);
    Binding binding;
    binding.action = std::move(action);
    const std::string name(key);
    binding.observer = m_deps.settings.observe(key, [this, name] {
        auto it = m_bindings.find(name);
        if (it == m_bindings.end())
            return;
        // The agent hears of the new key too (an agent that takes keys itself needs it).
        scheduleRegistration();
        if (m_registered)
            assign(name, it->second);
    });
    auto& stored = m_bindings[name] = std::move(binding);
    stored.status = shortcutOf(m_deps.settings, name)
                        ? BindingStatus{BindingState::unavailable, "not registered yet"}
                        : BindingStatus{BindingState::noShortcut, {}};
    scheduleRegistration();
    if (m_registered)
        assign(name, stored);
}

void AgentShortcutBinder::unbind(std::string_view key) {
    auto it = m_bindings.find(key);
    if (it == m_bindings.end())
        return;
    m_deps.settings.removeObserver(it->second.observer);
    // The desktop's shortcut stays registered (a script cannot take one back) but loses its key.
    // The assigner traces a refusal; nothing here shows the answer.
    if (m_registered && m_deps.assigner)
        m_deps.assigner->assign(shortcutName(key), m_deps.describe(std::string(key)), std::nullopt,
                                [](KeyAssignment) {});
    m_bindings.erase(it);
}

BindingStatus AgentShortcutBinder::status(std::string_view key) const {
    auto it = m_bindings.find(key);
    return it == m_bindings.end() ? BindingStatus{} : it->second.status;
}

ShortcutBinder::StatusObserverId
AgentShortcutBinder::observeStatus(std::function<void(std::string_view key)> changed) const {
    m_statusObservers.emplace(++m_lastStatusObserver, std::move(changed));
    return m_lastStatusObserver;
}

void AgentShortcutBinder::removeStatusObserver(StatusObserverId id) const {
    m_statusObservers.erase(id);
}

void AgentShortcutBinder::scheduleRegistration() {
    if (m_registrationScheduled)
        return;
    m_registrationScheduled = true;
    // Fourteen binds at start-up make one command.
    QTimer::singleShot(0, this, [this] {
        m_registrationScheduled = false;
        sendRegistration();
    });
}

void AgentShortcutBinder::sendRegistration() {
    if (!m_deps.bridge.hasSession() || m_bindings.empty())
        return;
    QJsonArray shortcuts;
    for (const auto& [key, binding] : m_bindings) {
        const auto shortcut = shortcutOf(m_deps.settings, key);
        const auto keys = shortcut ? ShortcutKeyText::portableText(*shortcut) : std::nullopt;
        shortcuts.append(
            QJsonObject{{QStringLiteral("name"), QString::fromStdString(shortcutName(key))},
                        {QStringLiteral("text"), QString::fromStdString(m_deps.describe(key))},
                        {QStringLiteral("keys"), QString::fromStdString(keys.value_or(""))}});
    }
    m_deps.bridge.send(QJsonObject{{QStringLiteral("command"), QStringLiteral("registerShortcuts")},
                                   {QStringLiteral("shortcuts"), shortcuts}});
}

void AgentShortcutBinder::assignKeys() {
    for (auto& [key, binding] : m_bindings)
        assign(key, binding);
}

void AgentShortcutBinder::assign(const std::string& key, Binding& binding) {
    const auto shortcut = shortcutOf(m_deps.settings, key);
    if (!m_deps.assigner) {
        if (!shortcut)
            setStatus(key, binding, {BindingState::noShortcut, {}});
        else
            setStatus(
                key, binding,
                ShortcutKeyText::portableText(*shortcut)
                    ? BindingStatus{BindingState::active, {}}
                    : BindingStatus{BindingState::unavailable, "the desktop cannot take this key"});
        return;
    }
    const std::uint64_t assignment = ++m_lastAssignment;
    binding.assignment = assignment;
    binding.unanswered = false;
    // The last answer still holds for the same combination (KWin restarted, a retry); for another
    // one it says nothing yet.
    if (binding.answeredFor != shortcut) {
        binding.status = shortcut ? BindingStatus{BindingState::unavailable,
                                                  "waiting for the desktop's shortcut service"}
                                  : BindingStatus{BindingState::noShortcut, {}};
        tellStatusChanged(key);
    }
    m_deps.assigner->assign(shortcutName(key), m_deps.describe(key), shortcut,
                            [this, alive = std::weak_ptr<int>(m_alive), key, assignment,
                             shortcut](KeyAssignment answer) {
                                if (!alive.expired())
                                    answered(key, assignment, shortcut, std::move(answer));
                            });
}

void AgentShortcutBinder::answered(const std::string& key, std::uint64_t assignment,
                                   const std::optional<Shortcut>& shortcut, KeyAssignment answer) {
    auto it = m_bindings.find(key);
    if (it == m_bindings.end() || it->second.assignment != assignment) {
        if (m_deps.trace.enabled())
            m_deps.trace.write("shortcut \"" + key +
                               "\": an answer to an earlier assignment, left unused");
        return;
    }
    Binding& binding = it->second;
    binding.answeredFor = shortcut;
    binding.unanswered = answer.unanswered;
    setStatus(key, binding, std::move(answer.status));
    if (!binding.unanswered) {
        m_retryDelay = m_deps.firstRetryDelay;
        return;
    }
    if (m_retryTimer.isActive())
        return;
    m_deps.trace.write("shortcut \"" + key + "\": asking the desktop again in " +
                       std::to_string(m_retryDelay.count()) + " ms");
    m_retryTimer.start(m_retryDelay);
    m_retryDelay = std::min(m_retryDelay * 2, kLongestRetryDelay);
}

void AgentShortcutBinder::retryUnanswered() {
    // A new KWin gets every key anew once the agent registered them again.
    if (!m_registered)
        return;
    for (auto& [key, binding] : m_bindings)
        if (binding.unanswered)
            assign(key, binding);
}

void AgentShortcutBinder::setStatus(const std::string& key, Binding& binding,
                                    BindingStatus status) {
    binding.status = std::move(status);
    if (m_deps.trace.enabled())
        m_deps.trace.write("shortcut \"" + key + "\": " +
                           (binding.status.state == BindingState::active
                                ? std::string("registered with the desktop")
                            : binding.status.state == BindingState::noShortcut
                                ? std::string("no key")
                                : "not registered: " + binding.status.detail));
    tellStatusChanged(key);
}

void AgentShortcutBinder::tellStatusChanged(const std::string& key) const {
    // By id, from a list taken first: an observer may remove itself or another.
    std::vector<StatusObserverId> ids;
    for (const auto& [id, changed] : m_statusObservers)
        ids.push_back(id);
    for (StatusObserverId id : ids)
        if (auto it = m_statusObservers.find(id); it != m_statusObservers.end()) {
            const auto changed = it->second;
            changed(key);
        }
}

void AgentShortcutBinder::pressed(const std::string& name) {
    for (auto& [key, binding] : m_bindings)
        if (shortcutName(key) == name) {
            // A copy: the action may unbind its own key.
            if (auto action = binding.action)
                action();
            return;
        }
    m_deps.trace.write("shortcut " + name + " pressed, but nothing is bound to it");
}
