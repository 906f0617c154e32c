// LayoutJson: Paneforge's own layout format, both layouts.json (layouts, monitors' assignments,
// a version) and the files `--export-layouts` writes and `--import-layouts` reads. Fractions of
// the visible frame, top-left origin, y down.
#pragma once

#include "logic/support/Expected.h"
#include "logic/zones/LayoutImport.h"
#include "logic/zones/LayoutLibrary.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace LayoutJson {

inline constexpr std::int64_t kVersion = 1;

// The user's layouts and the assignments; the built-ins are not written.
std::string write(const LayoutLibrary& library);
// A library from layouts.json, or the first fault (one line) when anything in it is unusable:
// a file that fails to load changes nothing.
Expected<LayoutLibrary> read(std::string_view text);

std::string writeLayouts(const std::vector<ZoneLayout>& layouts);
// Every sound layout of the file, and one fault line for each other one.
LayoutImport readLayouts(std::string_view text);

nlohmann::json layoutToJson(const ZoneLayout& layout);
// The layout of an item whose name has been read (and cleaned) already.
Expected<ZoneLayout> layoutFromJson(std::string name, const nlohmann::json& layout);

} // namespace LayoutJson
