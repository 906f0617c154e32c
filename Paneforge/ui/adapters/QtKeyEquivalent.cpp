// QtKeyEquivalent: the function-key characters of the key table map to Qt's named keys; any
// other character is the key that types it.
#include "ui/adapters/QtKeyEquivalent.h"

#include "logic/shortcuts/Shortcut.h"

#include <QList>
#include <QString>

namespace QtKeyEquivalent {

namespace {

int qtKeyOf(char32_t c) {
    switch (c) {
    case 0xF700:
        return Qt::Key_Up;
    case 0xF701:
        return Qt::Key_Down;
    case 0xF702:
        return Qt::Key_Left;
    case 0xF703:
        return Qt::Key_Right;
    case 0x0D:
        return Qt::Key_Return;
    case 0x09:
        return Qt::Key_Tab;
    case 0x20:
        return Qt::Key_Space;
    case 0x08:
        return Qt::Key_Backspace;
    case 0x1B:
        return Qt::Key_Escape;
    case 0xF729:
        return Qt::Key_Home;
    case 0xF72B:
        return Qt::Key_End;
    case 0xF72C:
        return Qt::Key_PageUp;
    case 0xF72D:
        return Qt::Key_PageDown;
    case 0xF728:
        return Qt::Key_Delete;
    case 0xF746:
        return Qt::Key_Insert; // the Help key's position is Insert on PC keyboards
    default:
        break;
    }
    if (c >= 0xF704 && c <= 0xF716)
        return Qt::Key_F1 + static_cast<int>(c - 0xF704);
    const QString upper = QString::fromUcs4(&c, 1).toUpper();
    if (upper.isEmpty())
        return 0;
    return static_cast<int>(upper.toUcs4().value(0));
}

} // namespace

QKeySequence toKeySequence(const std::string& keyEquivalentUtf8, std::uint32_t flags) {
    const QList<uint> characters = QString::fromStdString(keyEquivalentUtf8).toUcs4();
    if (characters.size() != 1)
        return {};
    const int key = qtKeyOf(characters.front());
    if (key == 0)
        return {};
    Qt::KeyboardModifiers modifiers;
    if (flags & ModifierFlag::control)
        modifiers |= Qt::ControlModifier;
    if (flags & ModifierFlag::alt)
        modifiers |= Qt::AltModifier;
    if (flags & ModifierFlag::shift)
        modifiers |= Qt::ShiftModifier;
    if (flags & ModifierFlag::super)
        modifiers |= Qt::MetaModifier;
    return QKeySequence(QKeyCombination(modifiers, static_cast<Qt::Key>(key)));
}

std::uint32_t modifierFlags(Qt::KeyboardModifiers modifiers) {
    std::uint32_t flags = 0;
    if (modifiers & Qt::ControlModifier)
        flags |= ModifierFlag::control;
    if (modifiers & Qt::AltModifier)
        flags |= ModifierFlag::alt;
    if (modifiers & Qt::ShiftModifier)
        flags |= ModifierFlag::shift;
    if (modifiers & Qt::MetaModifier)
        flags |= ModifierFlag::super;
    return flags;
}

} // namespace QtKeyEquivalent
