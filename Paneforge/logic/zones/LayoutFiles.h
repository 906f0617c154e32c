// LayoutFiles: import and export of layout files in Paneforge's own format and the three others
// users bring layouts from. The format of a file to import is told from what it holds; a file
// larger than a layout file can be is refused before it is read.
#pragma once

#include "logic/support/Expected.h"
#include "logic/zones/LayoutImport.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

enum class LayoutFormat { paneforge, fancyZones, kZones, tilingShell };

namespace LayoutFiles {

// "paneforge", "fancyzones", "kzones", "tilingshell": the names `--export-layouts` takes.
std::optional<LayoutFormat> formatNamed(std::string_view name);
std::string_view nameOf(LayoutFormat format);
// What a file's text looks like it is; none when it is none of them (or no JSON).
std::optional<LayoutFormat> detect(std::string_view text);

// The layouts of the text in whichever format it is.
LayoutImport readText(std::string_view text);
LayoutImport readFile(const std::filesystem::path& file);

std::string writeText(LayoutFormat format, const std::vector<ZoneLayout>& layouts);
// Written atomically: an export that fails leaves the file that was there.
Expected<Done> writeFile(const std::filesystem::path& file, LayoutFormat format,
                         const std::vector<ZoneLayout>& layouts);

} // namespace LayoutFiles
