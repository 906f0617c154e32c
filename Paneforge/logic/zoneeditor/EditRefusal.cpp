// EditRefusal: the table of reasons and their localization keys.
#include "logic/zoneeditor/EditRefusal.h"

#include <array>
#include <utility>

namespace {

// One row for each of the 15 enumerators. The order may differ from the enum's, since key()
// compares values rather than indexing. A new reason needs a row here and a larger array size;
// without the row it still compiles, but its specific text is lost.
constexpr std::array<std::pair<EditRefusal, std::string_view>, 15> kKeys = {{
    {EditRefusal::belowMinimumSize, "ZoneEditor.Refused.BelowMinimumSize"},
    {EditRefusal::notARectangle, "ZoneEditor.Refused.NotARectangle"},
    {EditRefusal::tooFewZones, "ZoneEditor.Refused.TooFewZones"},
    {EditRefusal::noWholeNeighbour, "ZoneEditor.Refused.NoWholeNeighbour"},
    {EditRefusal::lastZone, "ZoneEditor.Refused.LastZone"},
    {EditRefusal::tooManyLines, "ZoneEditor.Refused.TooManyLines"},
    {EditRefusal::tooManyZones, "ZoneEditor.Refused.TooManyZones"},
    {EditRefusal::wrongDirection, "ZoneEditor.Refused.WrongDirection"},
    {EditRefusal::gridOnly, "ZoneEditor.Refused.GridOnly"},
    {EditRefusal::canvasOnly, "ZoneEditor.Refused.CanvasOnly"},
    {EditRefusal::notATiling, "ZoneEditor.Refused.NotATiling"},
    {EditRefusal::nothingFocused, "ZoneEditor.Refused.NothingFocused"},
    {EditRefusal::noSuchZone, "ZoneEditor.Refused.NoSuchZone"},
    {EditRefusal::nothingToUndo, "ZoneEditor.Refused.NothingToUndo"},
    {EditRefusal::nothingToRedo, "ZoneEditor.Refused.NothingToRedo"},
}};

} // namespace

namespace EditRefusals {

std::string_view key(EditRefusal refusal) {
    for (const auto& [which, key] : kKeys)
        if (which == refusal)
            return key;
    // Reached only by a value that has no row, which then gets this general key instead of an
    // empty one.
    return "ZoneEditor.Refused";
}

} // namespace EditRefusals
