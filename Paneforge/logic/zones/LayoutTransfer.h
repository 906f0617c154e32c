// LayoutTransfer: a layout file taken into the library or the user's layouts written to one, as
// the command line and the preferences both do it. A refused import changes nothing stored.
#pragma once

#include "logic/support/Expected.h"
#include "logic/zones/LayoutFiles.h"
#include "logic/zones/LayoutStore.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace LayoutTransfer {

struct Imported {
    // The names the layouts were added under.
    std::vector<std::string> added;
    // One line for each layout refused, naming it and its fault, or for the file as a whole.
    std::vector<std::string> refused;
    // Why nothing was imported; none when something was.
    std::optional<std::string> failure;
};

Imported importFile(LayoutStore& store, const std::filesystem::path& file);
// The number of layouts written; an error when there are none of the user's own, or the file
// cannot be written.
Expected<std::size_t> exportFile(const LayoutStore& store, const std::filesystem::path& file,
                                 LayoutFormat format);

} // namespace LayoutTransfer
