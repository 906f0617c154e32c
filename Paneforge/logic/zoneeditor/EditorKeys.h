// EditorKeys: the zone editor's keys and what each does, declared once in one table; the editor
// window maps its toolkit's key codes onto EditorKey and hands the rest to ZoneEditKeyboard.
#pragma once

#include "logic/zoneeditor/EditorSplitter.h"
#include "logic/zoneeditor/ZoneEditSession.h"
#include "logic/zones/ZoneNeighbours.h"

#include <optional>
#include <span>

enum class EditorKey { tab, left, right, up, down, s, m, del, z, escape };

struct EditorModifiers {
    bool shift = false;
    bool control = false;
    bool operator==(const EditorModifiers&) const = default;
};

enum class EditorActionKind {
    focusNext,
    focusPrevious,
    split,
    nudge,
    resize,
    mergeToward, // waits for the arrow that says toward where
    removeZone,
    undo,
    redo,
    save,
    cancel,
};

struct EditorAction {
    EditorActionKind kind = EditorActionKind::focusNext;
    ZoneDirection direction = ZoneDirection::left;
    NudgeStep step = NudgeStep::coarse;
    SplitOrientation orientation = SplitOrientation::vertical;
};

struct EditorKeyBinding {
    EditorKey key;
    EditorModifiers modifiers;
    EditorAction action;
};

namespace EditorKeys {

std::span<const EditorKeyBinding> table();
std::optional<EditorAction> actionFor(EditorKey key, EditorModifiers modifiers);

} // namespace EditorKeys
