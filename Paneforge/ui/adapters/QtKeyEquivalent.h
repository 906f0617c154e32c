// QtKeyEquivalent: a key equivalent (the character keyEquivalentText gives and the shortcut's
// modifier flags) as a Qt key sequence, so menus and recorders show it the desktop's way.
#pragma once

#include <QKeySequence>
#include <cstdint>
#include <string>

namespace QtKeyEquivalent {

// An empty sequence when the character is empty or names no key Qt knows.
QKeySequence toKeySequence(const std::string& keyEquivalentUtf8, std::uint32_t modifierFlags);

// The design's modifier flags of Qt modifiers (Meta is Super on X11).
std::uint32_t modifierFlags(Qt::KeyboardModifiers modifiers);

} // namespace QtKeyEquivalent
