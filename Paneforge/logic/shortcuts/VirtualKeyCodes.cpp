// VirtualKeyCodes: the key table. The virtual codes keep the values stored shortcuts use; the
// evdev codes come from linux/input-event-codes.h.
#include "logic/shortcuts/VirtualKeyCodes.h"

#include <array>

namespace {

// clang-format off
constexpr std::array kKeys = std::to_array<VirtualKey>({
    // letters
    {0, 30, "A", 0},   {1, 31, "S", 0},   {2, 32, "D", 0},   {3, 33, "F", 0},
    {4, 35, "H", 0},   {5, 34, "G", 0},   {6, 44, "Z", 0},   {7, 45, "X", 0},
    {8, 46, "C", 0},   {9, 47, "V", 0},   {11, 48, "B", 0},  {12, 16, "Q", 0},
    {13, 17, "W", 0},  {14, 18, "E", 0},  {15, 19, "R", 0},  {16, 21, "Y", 0},
    {17, 20, "T", 0},  {31, 24, "O", 0},  {32, 22, "U", 0},  {34, 23, "I", 0},
    {35, 25, "P", 0},  {37, 38, "L", 0},  {38, 36, "J", 0},  {40, 37, "K", 0},
    {45, 49, "N", 0},  {46, 50, "M", 0},
    // digits
    {18, 2, "1", 0},   {19, 3, "2", 0},   {20, 4, "3", 0},   {21, 5, "4", 0},
    {23, 6, "5", 0},   {22, 7, "6", 0},   {26, 8, "7", 0},   {28, 9, "8", 0},
    {25, 10, "9", 0},  {29, 11, "0", 0},
    // punctuation (US positions); 10 is the extra key of ISO keyboards beside left Shift
    {24, 13, "=", 0},  {27, 12, "-", 0},  {30, 27, "]", 0},  {33, 26, "[", 0},
    {39, 40, "'", 0},  {41, 39, ";", 0},  {42, 43, "\\", 0}, {43, 51, ",", 0},
    {44, 53, "/", 0},  {47, 52, ".", 0},  {50, 41, "`", 0},  {10, 86, "ISO Section", 0},
    {93, 124, "Yen", 0}, {94, 89, "Ro", 0},
    // editing and navigation
    {36, 28, "Return", U'\r'},         {48, 15, "Tab", U'\t'},
    {49, 57, "Space", U' '},           {51, 14, "Delete", U'\b'},
    {53, 1, "Escape", U'\x1b'},        {117, 111, "Forward Delete", U'\uF728'},
    {114, 110, "Help", U'\uF746'},     {115, 102, "Home", U'\uF729'},
    {119, 107, "End", U'\uF72B'},      {116, 104, "Page Up", U'\uF72C'},
    {121, 109, "Page Down", U'\uF72D'},
    {126, 103, "Up", U'\uF700'},       {125, 108, "Down", U'\uF701'},
    {123, 105, "Left", U'\uF702'},     {124, 106, "Right", U'\uF703'},
    // function keys
    {122, 59, "F1", U'\uF704'},  {120, 60, "F2", U'\uF705'},  {99, 61, "F3", U'\uF706'},
    {118, 62, "F4", U'\uF707'},  {96, 63, "F5", U'\uF708'},   {97, 64, "F6", U'\uF709'},
    {98, 65, "F7", U'\uF70A'},   {100, 66, "F8", U'\uF70B'},  {101, 67, "F9", U'\uF70C'},
    {109, 68, "F10", U'\uF70D'}, {103, 87, "F11", U'\uF70E'}, {111, 88, "F12", U'\uF70F'},
    {105, 183, "F13", U'\uF710'}, {107, 184, "F14", U'\uF711'}, {113, 185, "F15", U'\uF712'},
    {106, 186, "F16", U'\uF713'}, {64, 187, "F17", U'\uF714'},  {79, 188, "F18", U'\uF715'},
    {80, 189, "F19", U'\uF716'},
    // keypad
    {82, 82, "Keypad 0", 0}, {83, 79, "Keypad 1", 0}, {84, 80, "Keypad 2", 0},
    {85, 81, "Keypad 3", 0}, {86, 75, "Keypad 4", 0}, {87, 76, "Keypad 5", 0},
    {88, 77, "Keypad 6", 0}, {89, 71, "Keypad 7", 0}, {91, 72, "Keypad 8", 0},
    {92, 73, "Keypad 9", 0}, {65, 83, "Keypad .", 0}, {67, 55, "Keypad *", 0},
    {69, 78, "Keypad +", 0}, {75, 98, "Keypad /", 0}, {78, 74, "Keypad -", 0},
    {81, 117, "Keypad =", 0}, {76, 96, "Keypad Enter", 0}, {95, 95, "Keypad ,", 0},
});
// clang-format on

} // namespace

namespace VirtualKeyCodes {

std::span<const VirtualKey> all() {
    return kKeys;
}

std::optional<VirtualKey> find(int virtualKeyCode) {
    for (const VirtualKey& key : kKeys)
        if (key.virtualKeyCode == virtualKeyCode)
            return key;
    return std::nullopt;
}

std::optional<std::uint8_t> x11Keycode(int virtualKeyCode) {
    if (auto key = find(virtualKeyCode))
        return static_cast<std::uint8_t>(key->evdevCode + kX11KeycodeOffset);
    return std::nullopt;
}

std::optional<int> fromX11Keycode(std::uint32_t x11Keycode) {
    for (const VirtualKey& key : kKeys)
        if (static_cast<std::uint32_t>(key.evdevCode + kX11KeycodeOffset) == x11Keycode)
            return key.virtualKeyCode;
    return std::nullopt;
}

} // namespace VirtualKeyCodes
