// EditorKeyEvent: a Qt key press as the zone editor's key and modifiers, through one table; keys
// the editor does not use give nothing and go on to Qt.
#pragma once

#include "logic/zoneeditor/EditorKeys.h"

#include <Qt>

#include <optional>

struct EditorKeyPress {
    EditorKey key;
    EditorModifiers modifiers;
};

namespace EditorKeyEvent {

std::optional<EditorKeyPress> fromQt(int qtKey, Qt::KeyboardModifiers modifiers);

} // namespace EditorKeyEvent
