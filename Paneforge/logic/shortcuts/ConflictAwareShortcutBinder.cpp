// ConflictAwareShortcutBinder: reads the key's shortcut at each question, as the binder does.
#include "logic/shortcuts/ConflictAwareShortcutBinder.h"

#include "logic/settings/SettingsStore.h"
#include "logic/shortcuts/Shortcut.h"
#include "logic/shortcuts/ShortcutConflicts.h"

ConflictAwareShortcutBinder::ConflictAwareShortcutBinder(ShortcutBinder& binder,
                                                         const ShortcutConflicts& conflicts,
                                                         const SettingsStore& settings)
    : m_binder(binder)
    , m_conflicts(conflicts)
    , m_settings(settings) {}

void ConflictAwareShortcutBinder::bind(std::string_view key, std::function<void()> action) {
    m_binder.bind(key, std::move(action));
}

void ConflictAwareShortcutBinder::unbind(std::string_view key) {
    m_binder.unbind(key);
}

BindingStatus ConflictAwareShortcutBinder::status(std::string_view key) const {
    const BindingStatus grab = m_binder.status(key);
    const auto data = m_settings.dataForKey(key);
    const auto shortcut = data ? Shortcut::fromArchive(*data) : std::nullopt;
    if (!shortcut)
        return grab;
    return m_conflicts.judge(*shortcut, grab);
}

ShortcutBinder::StatusObserverId ConflictAwareShortcutBinder::observeStatus(
    std::function<void(std::string_view key)> changed) const {
    return m_binder.observeStatus(std::move(changed));
}

void ConflictAwareShortcutBinder::removeStatusObserver(StatusObserverId id) const {
    m_binder.removeStatusObserver(id);
}
