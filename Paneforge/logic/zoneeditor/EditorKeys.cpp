// EditorKeys: the table. Ctrl+S saves (S is also a key), so Save is a row like the others.
#include "logic/zoneeditor/EditorKeys.h"

#include <array>

namespace {

using A = EditorActionKind;
using D = ZoneDirection;
using K = EditorKey;
// The first flag is Shift and the second Control.
constexpr EditorModifiers kNone{}, kShift{true, false}, kControl{false, true},
    kControlShift{true, true};

// For actions that the kind alone describes. The other fields get the same fixed values whatever
// the kind, so the "left" in such an action, mergeToward included, does not come from the key
// pressed.
constexpr EditorAction act(A kind) {
    return EditorAction{kind, D::left, NudgeStep::coarse, SplitOrientation::vertical};
}
constexpr EditorAction arrow(A kind, D direction, NudgeStep step) {
    return EditorAction{kind, direction, step, SplitOrientation::vertical};
}
constexpr EditorAction split(SplitOrientation orientation) {
    return EditorAction{A::split, D::left, NudgeStep::coarse, orientation};
}

// The array's size follows from the rows, so a binding can be added without changing a count. Each
// pair of key and modifiers should appear once, because the lookup stops at the first match and a
// later duplicate would never be reached. Each arrow key has four rows: Shift turns a nudge into a
// resize, and Control turns the coarse step into a fine one, independently of each other.
constexpr std::array kTable = {
    EditorKeyBinding{K::tab, kNone, act(A::focusNext)},
    EditorKeyBinding{K::tab, kShift, act(A::focusPrevious)},
    EditorKeyBinding{K::s, kNone, split(SplitOrientation::vertical)},
    EditorKeyBinding{K::s, kShift, split(SplitOrientation::horizontal)},
    EditorKeyBinding{K::s, kControl, act(A::save)},
    EditorKeyBinding{K::m, kNone, act(A::mergeToward)},
    EditorKeyBinding{K::del, kNone, act(A::removeZone)},
    EditorKeyBinding{K::z, kControl, act(A::undo)},
    EditorKeyBinding{K::z, kControlShift, act(A::redo)},
    EditorKeyBinding{K::escape, kNone, act(A::cancel)},
    // Arrows move (Ctrl: by a pixel); with Shift they resize.
    EditorKeyBinding{K::left, kNone, arrow(A::nudge, D::left, NudgeStep::coarse)},
    EditorKeyBinding{K::left, kControl, arrow(A::nudge, D::left, NudgeStep::fine)},
    EditorKeyBinding{K::left, kShift, arrow(A::resize, D::left, NudgeStep::coarse)},
    EditorKeyBinding{K::left, kControlShift, arrow(A::resize, D::left, NudgeStep::fine)},
    EditorKeyBinding{K::right, kNone, arrow(A::nudge, D::right, NudgeStep::coarse)},
    EditorKeyBinding{K::right, kControl, arrow(A::nudge, D::right, NudgeStep::fine)},
    EditorKeyBinding{K::right, kShift, arrow(A::resize, D::right, NudgeStep::coarse)},
    EditorKeyBinding{K::right, kControlShift, arrow(A::resize, D::right, NudgeStep::fine)},
    EditorKeyBinding{K::up, kNone, arrow(A::nudge, D::up, NudgeStep::coarse)},
    EditorKeyBinding{K::up, kControl, arrow(A::nudge, D::up, NudgeStep::fine)},
    EditorKeyBinding{K::up, kShift, arrow(A::resize, D::up, NudgeStep::coarse)},
    EditorKeyBinding{K::up, kControlShift, arrow(A::resize, D::up, NudgeStep::fine)},
    EditorKeyBinding{K::down, kNone, arrow(A::nudge, D::down, NudgeStep::coarse)},
    EditorKeyBinding{K::down, kControl, arrow(A::nudge, D::down, NudgeStep::fine)},
    EditorKeyBinding{K::down, kShift, arrow(A::resize, D::down, NudgeStep::coarse)},
    EditorKeyBinding{K::down, kControlShift, arrow(A::resize, D::down, NudgeStep::fine)},
};

} // namespace

namespace EditorKeys {

std::span<const EditorKeyBinding> table() {
    // The span views the static table, so it stays valid after the call and copies nothing.
    return kTable;
}

// The modifiers must match exactly; extra ones are not ignored. Control with S gives save, but
// Control and Shift with S has no row and gives none, so a new combination needs its own row even
// when it should act like an existing one.
std::optional<EditorAction> actionFor(EditorKey key, EditorModifiers modifiers) {
    for (const EditorKeyBinding& binding : kTable)
        if (binding.key == key && binding.modifiers == modifiers)
            return binding.action;
    return std::nullopt;
}

} // namespace EditorKeys
