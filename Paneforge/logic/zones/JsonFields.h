// JsonFields: typed reads of one field of a JSON object from a layout file, as values or a fault
// naming the field; nothing here throws, whatever the file holds.
#pragma once

#include "logic/support/Expected.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace JsonFields {

// Layout files larger than this are refused before they are parsed: the largest real one is a few
// kilobytes, and the parsed tree of a file takes up to some twenty times its size.
inline constexpr std::uintmax_t kMaxFileSize = 1 << 20;
// A name longer than this is cut; control characters become spaces, so a name stays one line
// in lists, traces and tab-separated output.
inline constexpr std::size_t kMaxNameLength = 200;

// The text parsed, or "it is not JSON (...)" with where it stopped.
Expected<nlohmann::json> parse(std::string_view text);

Expected<double> number(const nlohmann::json& object, std::string_view field);
Expected<std::int64_t> integer(const nlohmann::json& object, std::string_view field);
Expected<std::string> text(const nlohmann::json& object, std::string_view field);
// Absent is none; present with another type is a fault.
Expected<std::optional<bool>> optionalBoolean(const nlohmann::json& object, std::string_view field);
Expected<std::vector<double>> numbers(const nlohmann::json& object, std::string_view field);
// The field when it is an array (of anything), or a fault.
Expected<const nlohmann::json*> array(const nlohmann::json& object, std::string_view field);

// A list of rows of zone numbers (whole numbers from 0), as grids' cell maps are written.
Expected<std::vector<std::vector<std::size_t>>> cellMap(const nlohmann::json& object,
                                                        std::string_view field);

// A text too large to be layouts, as a fault line; none when it is small enough.
std::optional<std::string> sizeFault(std::string_view text);

std::string cleanName(std::string_view name);
// The text a fault line quotes a layout by: its name when it has a usable one, else its place.
std::string layoutLabel(const nlohmann::json& layout, std::string_view nameField,
                        std::size_t index);

} // namespace JsonFields
