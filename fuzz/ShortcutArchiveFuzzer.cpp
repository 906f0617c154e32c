// Fuzzes the stored form of a shortcut: any bytes decode to a shortcut or to none without a
// crash, and a decoded shortcut is in range and survives encoding and decoding again.
#include "logic/shortcuts/Shortcut.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const SettingsData bytes(data, data + size);
    const auto shortcut = Shortcut::fromArchive(bytes);
    if (!shortcut)
        return 0;
    if (shortcut->keyCode() < 0 || shortcut->keyCode() > Shortcut::kMaxKeyCode ||
        (shortcut->modifierFlags() & ~ModifierFlag::mask) != 0)
        std::abort();
    if (Shortcut::fromArchive(shortcut->archived()) != shortcut)
        std::abort();
    return 0;
}
