// EditorKeys: the table. Ctrl+S saves (S is also a key), so Save is a row like the others.
#include "logic/zoneeditor/EditorKeys.h"

#include <array>

namespace {

using A = EditorActionKind;
using D = ZoneDirection;
using K = EditorKey;
constexpr EditorModifiers kNone{}, kShift{true, false}, kControl{false, true},
    kControlShift{true, true};

constexpr EditorAction act(A kind) {
    return EditorAction{kind, D::left, NudgeStep::coarse, SplitOrientation::vertical};
}
constexpr EditorAction arrow(A kind, D direction, NudgeStep step) {
    return EditorAction{kind, direction, step, SplitOrientation::vertical};
}
constexpr EditorAction split(SplitOrientation orientation) {
    return EditorAction{A::split, D::left, NudgeStep::coarse, orientation};
}

// Each arrow: move (Ctrl: finely), resize with Shift (Ctrl+Shift: finely).
#define PF_ARROW(key, direction)                                                                   \
    EditorKeyBinding{key, kNone, arrow(A::nudge, direction, NudgeStep::coarse)},                   \
        EditorKeyBinding{key, kControl, arrow(A::nudge, direction, NudgeStep::fine)},              \
        EditorKeyBinding{key, kShift, arrow(A::resize, direction, NudgeStep::coarse)},             \
        EditorKeyBinding {                                                                         \
        key, kControlShift, arrow(A::resize, direction, NudgeStep::fine)                           \
    }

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
    PF_ARROW(K::left, D::left),
    PF_ARROW(K::right, D::right),
    PF_ARROW(K::up, D::up),
    PF_ARROW(K::down, D::down),
};

#undef PF_ARROW

} // namespace

namespace EditorKeys {

std::span<const EditorKeyBinding> table() {
    return kTable;
}

std::optional<EditorAction> actionFor(EditorKey key, EditorModifiers modifiers) {
    for (const EditorKeyBinding& binding : kTable)
        if (binding.key == key && binding.modifiers == modifiers)
            return binding.action;
    return std::nullopt;
}

} // namespace EditorKeys
