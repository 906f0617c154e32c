// SettingsShortcutBinder: the shortcut binder over the settings store: follows each bound key
// and moves its grab whenever the value changes. Grabs nothing itself.
#pragma once

#include "logic/ports/HotkeyGrabber.h"
#include "logic/ports/ShortcutBinder.h"
#include "logic/settings/SettingsStore.h"

#include <map>
#include <memory>
#include <optional>

class TraceLog;

class SettingsShortcutBinder final : public ShortcutBinder {
public:
    SettingsShortcutBinder(SettingsStore& settings, HotkeyGrabber& grabber, const TraceLog& trace);
    SettingsShortcutBinder(const SettingsShortcutBinder&) = delete;
    SettingsShortcutBinder& operator=(const SettingsShortcutBinder&) = delete;
    // Releases every grab and stops following every key.
    ~SettingsShortcutBinder() override;

    void bind(std::string_view key, std::function<void()> action) override;
    void unbind(std::string_view key) override;
    BindingStatus status(std::string_view key) const override;

private:
    struct Binding {
        std::string key;
        std::function<void()> action;
        SettingsStore::ObserverId observer = 0;
        std::optional<HotkeyGrabber::HotkeyId> hotkey;
    };

    void regrab(Binding& binding);

    SettingsStore& m_settings;
    HotkeyGrabber& m_grabber;
    const TraceLog& m_trace;
    // Bindings live at stable addresses: observers and press handlers point at them.
    std::map<std::string, std::unique_ptr<Binding>, std::less<>> m_bindings;
};
