// ShortcutBinder: binds a settings key holding a shortcut to an action, following every change of
// the key; the caller learns of a grab failure by asking status(), and of a status the desktop
// gave later (KDE's shortcut service answers over D-Bus) from observeStatus().
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

enum class BindingState {
    // bind() was never called for the key, or unbind() was.
    notBound,
    // The key holds no value, or one that is not a shortcut: nothing to grab.
    noShortcut,
    // The combination is grabbed and runs the action.
    active,
    // Another program holds the combination; the key is inert.
    taken,
    // The keyboard has no such key, or no modifier carries one of the shortcut's modifiers.
    unavailable,
};

struct BindingStatus {
    BindingStatus() = default;
    BindingStatus(BindingState state, std::string detail = {}, std::string holder = {})
        : state(state)
        , detail(std::move(detail))
        , holder(std::move(holder)) {}

    BindingState state = BindingState::notBound;
    // Human-readable reason for taken and unavailable, empty otherwise.
    std::string detail;
    // For taken: what holds the combination, where known ("the window manager (Mutter)").
    std::string holder;
};

class ShortcutBinder {
public:
    using StatusObserverId = std::uint64_t;

    virtual ~ShortcutBinder() = default;
    // Keeps the action for the key, grabs the key's current shortcut and follows every later
    // change of the key. Binding a key again replaces its action. The action runs on the main
    // thread when the combination is pressed (not on release, not on auto-repeat).
    virtual void bind(std::string_view key, std::function<void()> action) = 0;
    // Releases the key's grab, forgets its action and stops following it.
    virtual void unbind(std::string_view key) = 0;
    virtual BindingStatus status(std::string_view key) const = 0;
    // Runs changed(key) on the main thread whenever status(key) changes after the call that
    // caused it returned, as when the desktop answers later. A binder whose status is known when
    // bind() returns never runs it. Observing changes nothing that status() reports.
    virtual StatusObserverId
    observeStatus(std::function<void(std::string_view key)> changed) const {
        (void)changed;
        return 0;
    }
    virtual void removeStatusObserver(StatusObserverId id) const { (void)id; }
};
