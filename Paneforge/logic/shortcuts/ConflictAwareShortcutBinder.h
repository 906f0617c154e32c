// ConflictAwareShortcutBinder: the binder the rest of Paneforge asks. Binds through the binder it
// wraps; its status is the grab's own, corrected by what else holds the combination.
#pragma once

#include "logic/ports/ShortcutBinder.h"

class SettingsStore;
class ShortcutConflicts;

class ConflictAwareShortcutBinder final : public ShortcutBinder {
public:
    ConflictAwareShortcutBinder(ShortcutBinder& binder, const ShortcutConflicts& conflicts,
                                const SettingsStore& settings);

    void bind(std::string_view key, std::function<void()> action) override;
    void unbind(std::string_view key) override;
    BindingStatus status(std::string_view key) const override;
    StatusObserverId
    observeStatus(std::function<void(std::string_view key)> changed) const override;
    void removeStatusObserver(StatusObserverId id) const override;

private:
    ShortcutBinder& m_binder;
    const ShortcutConflicts& m_conflicts;
    const SettingsStore& m_settings;
};
