// ZoneShortcuts: the table.
#include "logic/shortcuts/ZoneShortcuts.h"

#include "logic/shortcuts/VirtualKeyCodes.h"

namespace ZoneShortcuts {

namespace {

using K = ZoneShortcutKind;
using D = ZoneDirection;
// The nine zone rows share this one title key and the nine layout rows share the next, so each
// group needs a single translated text into which title() puts the row's number.
constexpr std::string_view kZone = "ZoneShortcut.Zone";
constexpr std::string_view kLayout = "ZoneShortcut.Layout";

constexpr ZoneShortcut zone(std::string_view key, std::size_t number) {
    // Numbers start at 1 and the digits array at 0, so zone 5 takes digits[4], which is 23. The
    // codes do not run in sequence (5 is 23, 6 is 22), so they cannot be computed from the number.
    // As the table is constexpr, a number outside 1 to 9 does not compile.
    return {key, K::zoneNumber, number, D::left, kZone, VirtualKeyCodes::digits[number - 1]};
}
constexpr ZoneShortcut beside(std::string_view key, D direction, std::string_view titleKey) {
    return {key, K::zoneBeside, 0, direction, titleKey, std::nullopt};
}
constexpr ZoneShortcut layout(std::string_view key, std::size_t number) {
    return {key, K::layoutNumber, number, D::left, kLayout, std::nullopt};
}

// The rows are 9 zones, 4 directions, 2 layout steps and 9 layouts, together kCount. A row too
// many does not compile, but a missing one would leave an empty row at the end, so change kCount
// along with the rows.
constexpr std::array<ZoneShortcut, kCount> kTable = {{
    zone("zone1", 1),
    zone("zone2", 2),
    zone("zone3", 3),
    zone("zone4", 4),
    zone("zone5", 5),
    zone("zone6", 6),
    zone("zone7", 7),
    zone("zone8", 8),
    zone("zone9", 9),
    beside("zoneLeft", D::left, "ZoneShortcut.Left"),
    beside("zoneRight", D::right, "ZoneShortcut.Right"),
    beside("zoneAbove", D::up, "ZoneShortcut.Above"),
    beside("zoneBelow", D::down, "ZoneShortcut.Below"),
    {"nextLayout", K::nextLayout, 0, D::left, "ZoneShortcut.NextLayout", std::nullopt},
    {"previousLayout", K::previousLayout, 0, D::left, "ZoneShortcut.PreviousLayout", std::nullopt},
    layout("layout1", 1),
    layout("layout2", 2),
    layout("layout3", 3),
    layout("layout4", 4),
    layout("layout5", 5),
    layout("layout6", 6),
    layout("layout7", 7),
    layout("layout8", 8),
    layout("layout9", 9),
}};

} // namespace

const std::array<ZoneShortcut, kCount>& all() {
    return kTable;
}

// The pointer leads into the static table, so it stays valid and nobody frees it; an unknown key
// gives nullptr.
const ZoneShortcut* find(std::string_view key) {
    for (const ZoneShortcut& row : kTable)
        if (row.key == key)
            return &row;
    return nullptr;
}

std::optional<Shortcut> defaultShortcut(const ZoneShortcut& row) {
    // This asks whether a code is present, not whether it is nonzero: 0 is the valid code of the A
    // key.
    if (!row.defaultKeyCode)
        return std::nullopt;
    return Shortcut(*row.defaultKeyCode, kDefaultModifierFlags);
}

std::string title(const ZoneShortcut& row,
                  const std::function<std::string(const std::string&)>& localize) {
    std::string text = localize(std::string(row.titleKey));
    // Only the first "%1" is replaced, and a text without one comes back unchanged. With number 3,
    // "Move to Zone %1" becomes "Move to Zone 3".
    if (const std::size_t at = text.find("%1"); at != std::string::npos)
        text.replace(at, 2, std::to_string(row.number));
    return text;
}

} // namespace ZoneShortcuts
