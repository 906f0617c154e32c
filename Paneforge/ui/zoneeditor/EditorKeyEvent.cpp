// EditorKeyEvent: Qt reports Shift+Tab as its own key, Backtab; it is Tab with Shift here.
#include "ui/zoneeditor/EditorKeyEvent.h"

#include <array>
#include <utility>

namespace {

constexpr std::array<std::pair<int, EditorKey>, 11> kKeys = {{
    {Qt::Key_Tab, EditorKey::tab},
    {Qt::Key_Backtab, EditorKey::tab},
    {Qt::Key_Left, EditorKey::left},
    {Qt::Key_Right, EditorKey::right},
    {Qt::Key_Up, EditorKey::up},
    {Qt::Key_Down, EditorKey::down},
    {Qt::Key_S, EditorKey::s},
    {Qt::Key_M, EditorKey::m},
    {Qt::Key_Delete, EditorKey::del},
    {Qt::Key_Z, EditorKey::z},
    {Qt::Key_Escape, EditorKey::escape},
}};

} // namespace

namespace EditorKeyEvent {

std::optional<EditorKeyPress> fromQt(int qtKey, Qt::KeyboardModifiers modifiers) {
    for (const auto& [code, key] : kKeys) {
        if (code != qtKey)
            continue;
        // Arrows come with the keypad modifier; it says nothing here.
        EditorModifiers editorModifiers{modifiers.testFlag(Qt::ShiftModifier) ||
                                            qtKey == Qt::Key_Backtab,
                                        modifiers.testFlag(Qt::ControlModifier)};
        if (modifiers & (Qt::AltModifier | Qt::MetaModifier))
            return std::nullopt;
        return EditorKeyPress{key, editorModifiers};
    }
    return std::nullopt;
}

} // namespace EditorKeyEvent
