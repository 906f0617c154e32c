// SettingsShortcutBinder: one observer and at most one grab per bound key.
#include "logic/shortcuts/SettingsShortcutBinder.h"

#include "logic/shortcuts/Shortcut.h"
#include "logic/support/TraceLog.h"

#include <string>

SettingsShortcutBinder::SettingsShortcutBinder(SettingsStore& settings, HotkeyGrabber& grabber,
                                               const TraceLog& trace)
    : m_settings(settings)
    , m_grabber(grabber)
    , m_trace(trace) {}

SettingsShortcutBinder::~SettingsShortcutBinder() {
    while (!m_bindings.empty())
        unbind(m_bindings.begin()->first);
}

void SettingsShortcutBinder::bind(std::string_view key, std::function<void()> action) {
    unbind(key);
    auto binding = std::make_unique<Binding>();
    binding->key = std::string(key);
    binding->action = std::move(action);
    Binding* raw = binding.get();
    binding->observer = m_settings.observe(key, [this, raw] { regrab(*raw); });
    m_bindings.emplace(std::string(key), std::move(binding));
    regrab(*raw);
}

void SettingsShortcutBinder::unbind(std::string_view key) {
    auto it = m_bindings.find(key);
    if (it == m_bindings.end())
        return;
    m_settings.removeObserver(it->second->observer);
    if (it->second->hotkey)
        m_grabber.remove(*it->second->hotkey);
    m_bindings.erase(it);
}

BindingStatus SettingsShortcutBinder::status(std::string_view key) const {
    auto it = m_bindings.find(key);
    if (it == m_bindings.end())
        return {};
    if (!it->second->hotkey)
        return {BindingState::noShortcut, {}};
    return m_grabber.state(*it->second->hotkey);
}

void SettingsShortcutBinder::regrab(Binding& binding) {
    // The old combination goes first, so a key rebound to the same combination grabs it afresh.
    if (binding.hotkey) {
        m_grabber.remove(*binding.hotkey);
        binding.hotkey.reset();
    }
    const auto data = m_settings.dataForKey(binding.key);
    const auto shortcut = data ? Shortcut::fromArchive(*data) : std::nullopt;
    if (!shortcut) {
        if (data && m_trace.enabled())
            m_trace.write("shortcut \"" + binding.key + "\": the stored value is not a shortcut");
        return;
    }
    // The action is looked up at press time, so a later bind() of the key replaces it.
    Binding* target = &binding;
    binding.hotkey = m_grabber.add(*shortcut, [target] {
        // A copy: the action may unbind its own key, which destroys the binding.
        if (auto action = target->action)
            action();
    });
    if (m_trace.enabled()) {
        const BindingStatus status = m_grabber.state(*binding.hotkey);
        m_trace.write("shortcut \"" + binding.key + "\": key code " +
                      std::to_string(shortcut->keyCode()) + ", flags " +
                      std::to_string(shortcut->modifierFlags()) +
                      (status.state == BindingState::active ? ", grabbed"
                                                            : ", not grabbed: " + status.detail));
    }
}
