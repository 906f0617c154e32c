// The zone editor's Qt key mapping: Qt's own spellings (Backtab for Shift+Tab, the keypad flag on
// arrows) come out as the editor's keys, and a combination the editor has no row for stays Qt's.
#include "ui/zoneeditor/EditorKeyEvent.h"

#include <gtest/gtest.h>

namespace {

struct Case {
    const char* what;
    int qtKey;
    Qt::KeyboardModifiers modifiers;
    std::optional<EditorKey> key;
    EditorModifiers editorModifiers;
};

TEST(EditorKeyEvent, QtKeysBecomeTheEditorsKeys) {
    const Case cases[] = {
        {"Shift+Tab comes as Backtab",
         Qt::Key_Backtab,
         Qt::ShiftModifier,
         EditorKey::tab,
         {true, false}},
        {"Backtab without Shift still goes back",
         Qt::Key_Backtab,
         Qt::NoModifier,
         EditorKey::tab,
         {true, false}},
        {"an arrow with the keypad flag", Qt::Key_Left, Qt::KeypadModifier, EditorKey::left, {}},
        {"Ctrl+Shift+Z",
         Qt::Key_Z,
         Qt::ControlModifier | Qt::ShiftModifier,
         EditorKey::z,
         {true, true}},
        {"Alt+S is not S", Qt::Key_S, Qt::AltModifier, std::nullopt, {}},
        {"Super+Left is the desktop's", Qt::Key_Left, Qt::MetaModifier, std::nullopt, {}},
        {"a key the editor has no use for", Qt::Key_Q, Qt::NoModifier, std::nullopt, {}},
    };
    for (const Case& c : cases) {
        const auto press = EditorKeyEvent::fromQt(c.qtKey, c.modifiers);
        ASSERT_EQ(press.has_value(), c.key.has_value()) << c.what;
        if (!press)
            continue;
        EXPECT_EQ(press->key, *c.key) << c.what;
        EXPECT_EQ(press->modifiers, c.editorModifiers) << c.what;
    }
}

// Every key of the editor's table is reachable from Qt.
TEST(EditorKeyEvent, EveryKeyOfTheTableHasAQtKey) {
    const std::pair<int, EditorKey> keys[] = {
        {Qt::Key_Tab, EditorKey::tab},     {Qt::Key_Left, EditorKey::left},
        {Qt::Key_Right, EditorKey::right}, {Qt::Key_Up, EditorKey::up},
        {Qt::Key_Down, EditorKey::down},   {Qt::Key_S, EditorKey::s},
        {Qt::Key_M, EditorKey::m},         {Qt::Key_Delete, EditorKey::del},
        {Qt::Key_Z, EditorKey::z},         {Qt::Key_Escape, EditorKey::escape},
    };
    for (const EditorKeyBinding& binding : EditorKeys::table()) {
        bool found = false;
        for (const auto& [qtKey, key] : keys)
            found = found || (key == binding.key && EditorKeyEvent::fromQt(qtKey, {})->key == key);
        EXPECT_TRUE(found) << static_cast<int>(binding.key);
    }
}

} // namespace
