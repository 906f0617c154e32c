// EditRefusal: why the zone editor left a layout as it was, one row per reason with the
// localization key the editor window shows it through.
#pragma once

#include <optional>
#include <string_view>

enum class EditRefusal {
    belowMinimumSize,
    notARectangle,
    tooFewZones,
    noWholeNeighbour,
    lastZone,
    tooManyLines,
    tooManyZones,
    wrongDirection,
    gridOnly,
    canvasOnly,
    notATiling,
    nothingFocused,
    nothingToUndo,
    nothingToRedo,
    noSuchZone, // the last
};

namespace EditRefusals {

std::string_view key(EditRefusal refusal);

} // namespace EditRefusals
