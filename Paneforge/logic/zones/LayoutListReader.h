// LayoutListReader: the reading every layout file shares: the size bound, the JSON, the list of
// layouts found in it, and each layout read on its own under its name, so one bad layout costs
// only itself and is reported in one line that names it.
#pragma once

#include "logic/support/Expected.h"
#include "logic/zones/LayoutImport.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <string>
#include <string_view>

namespace LayoutListReader {

// Where the layouts are in a parsed file, or why the file as a whole is no such file.
using FindList = std::function<Expected<const nlohmann::json*>(const nlohmann::json& document)>;
// One layout from its item, given its name (cleaned, not empty).
using ReadLayout =
    std::function<Expected<ZoneLayout>(std::string name, const nlohmann::json& item)>;

LayoutImport read(std::string_view text, std::string_view nameField, const FindList& findList,
                  const ReadLayout& readLayout);

} // namespace LayoutListReader
