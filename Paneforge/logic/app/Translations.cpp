// Translations: choose, read, parse, fall back to English on a damaged table.
#include "logic/app/Translations.h"

#include "logic/app/PreferredLanguages.h"

namespace Translations {

const std::vector<std::string>& shipped() {
    static const std::vector<std::string> kShipped = {"en", "zh_CN", "de"};
    return kShipped;
}

namespace {

std::optional<StringTable> readTable(const std::string& language, const TableReader& read,
                                     std::ostream& warnings) {
    auto text = read(language);
    if (!text) {
        warnings << "paneforge: the " << language << " translation could not be read\n";
        return std::nullopt;
    }
    auto table = StringTable::parse(*text);
    if (!table) {
        warnings << "paneforge: the " << language
                 << " translation is damaged: " << table.error().description << "\n";
        return std::nullopt;
    }
    return std::move(table.value());
}

} // namespace

Localizer load(const std::vector<std::string>& preferredLanguages, const TableReader& read,
               std::ostream& warnings) {
    const std::string language = PreferredLanguages::choose(preferredLanguages, shipped());
    if (auto table = readTable(language, read, warnings))
        return Localizer(language, std::move(*table));
    if (language != "en")
        if (auto english = readTable("en", read, warnings))
            return Localizer("en", std::move(*english));
    return Localizer("en", StringTable());
}

} // namespace Translations
