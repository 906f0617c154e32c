// Translations: which string tables Paneforge ships and how the one for the user is chosen and
// loaded. Reading the files is the caller's business (installed folder or built-in resources).
#pragma once

#include "logic/app/Localizer.h"

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace Translations {

// Names of the shipped tables, English first.
const std::vector<std::string>& shipped();

// The JSON text of a table, or none when it cannot be read.
using TableReader = std::function<std::optional<std::string>(const std::string& language)>;

// The table for the first preferred language we ship. A table that cannot be read or parsed is
// reported on warnings, and English is used instead; if even English fails, every text shows
// its key.
Localizer load(const std::vector<std::string>& preferredLanguages, const TableReader& read,
               std::ostream& warnings);

} // namespace Translations
