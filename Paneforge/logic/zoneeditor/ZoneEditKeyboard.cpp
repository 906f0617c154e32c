// ZoneEditKeyboard: one switch over the table's actions.
#include "logic/zoneeditor/ZoneEditKeyboard.h"

ZoneEditKeyboard::Handled ZoneEditKeyboard::press(EditorKey key, EditorModifiers modifiers) {
    const auto action = EditorKeys::actionFor(key, modifiers);
    if (m_mergePending) {
        // The wait ends before the key is looked at, so a key without a binding ends it as well,
        // and a second M starts it anew. The arrow is recognised by its nudge action; only its
        // direction matters, not its step.
        m_mergePending = false;
        // M, then an arrow: merge toward it; any other key drops the M and does its own thing.
        if (action && action->kind == EditorActionKind::nudge)
            return Handled{true, Request::none, m_session.mergeFocused(action->direction)};
    }
    // Known stays false, which tells the window to let the key through.
    if (!action)
        return Handled{};
    switch (action->kind) {
    case EditorActionKind::save:
        return Handled{true, Request::save, {}};
    case EditorActionKind::cancel:
        return Handled{true, Request::cancel, {}};
    case EditorActionKind::mergeToward:
        // Nothing in the session changes yet; the next press decides.
        m_mergePending = true;
        return Handled{true, Request::none, {}};
    default:
        // The key counts as known even if the session refuses the operation; the refusal travels
        // in the outcome.
        return Handled{true, Request::none, run(*action)};
    }
}

EditOutcome ZoneEditKeyboard::run(const EditorAction& action) {
    switch (action.kind) {
    case EditorActionKind::focusNext:
        m_session.focusNext();
        return {};
    case EditorActionKind::focusPrevious:
        m_session.focusPrevious();
        return {};
    case EditorActionKind::split:
        return m_session.splitFocused(action.orientation);
    case EditorActionKind::nudge:
        return m_session.nudgeFocused(action.direction, action.step);
    case EditorActionKind::resize:
        return m_session.resizeFocused(action.direction, action.step);
    case EditorActionKind::removeZone:
        return m_session.removeFocused();
    case EditorActionKind::undo:
        return m_session.undo();
    case EditorActionKind::redo:
        return m_session.redo();
    // press() answers these three itself, so they do not get here.
    case EditorActionKind::mergeToward:
    case EditorActionKind::save:
    case EditorActionKind::cancel:
        break;
    }
    return {};
}
