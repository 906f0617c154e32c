// ShortcutBinder: binds a settings key holding a shortcut to an action, following every change of
// the key; the caller never learns of a grab failure except by asking status().
#pragma once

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
    BindingState state = BindingState::notBound;
    // Human-readable reason for taken and unavailable, empty otherwise.
    std::string detail;
};

class ShortcutBinder {
public:
    virtual ~ShortcutBinder() = default;
    // Keeps the action for the key, grabs the key's current shortcut and follows every later
    // change of the key. Binding a key again replaces its action. The action runs on the main
    // thread when the combination is pressed (not on release, not on auto-repeat).
    virtual void bind(std::string_view key, std::function<void()> action) = 0;
    // Releases the key's grab, forgets its action and stops following it.
    virtual void unbind(std::string_view key) = 0;
    virtual BindingStatus status(std::string_view key) const = 0;
};
