// PreferredLanguages: parsing locale names and matching them against the shipped translations.
#include "logic/app/PreferredLanguages.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace {

std::string stripEncodingAndModifier(std::string name) {
    auto cut = name.find_first_of(".@");
    if (cut != std::string::npos)
        name.erase(cut);
    return name;
}

bool isUntranslatedLocale(std::string_view name) {
    return name == "C" || name == "POSIX" || name.starts_with("C.");
}

std::string languagePart(std::string_view name) {
    auto cut = name.find_first_of("_-");
    return std::string(name.substr(0, cut));
}

std::string normalized(std::string name) {
    // "zh-CN" (as some desktops write it) means zh_CN.
    std::replace(name.begin(), name.end(), '-', '_');
    return name;
}

bool isTraditionalChinese(std::string_view name) {
    return name == "zh_TW" || name == "zh_HK" || name == "zh_MO" || name.starts_with("zh_Hant");
}

} // namespace

PreferredLanguages::Environment PreferredLanguages::processEnvironment() {
    return [](std::string_view name) -> std::optional<std::string> {
        const char* value = std::getenv(std::string(name).c_str());
        if (value == nullptr)
            return std::nullopt;
        return std::string(value);
    };
}

std::vector<std::string> PreferredLanguages::fromEnvironment(const Environment& environment) {
    auto nonEmpty = [&](std::string_view name) -> std::optional<std::string> {
        auto value = environment(name);
        if (!value || value->empty())
            return std::nullopt;
        return value;
    };
    // The locale that governs messages: the first of these that is set wins.
    std::optional<std::string> messagesLocale = nonEmpty("LC_ALL");
    if (!messagesLocale)
        messagesLocale = nonEmpty("LC_MESSAGES");
    if (!messagesLocale)
        messagesLocale = nonEmpty("LANG");

    std::vector<std::string> result;
    if (messagesLocale && isUntranslatedLocale(*messagesLocale))
        return result;
    if (auto list = nonEmpty("LANGUAGE")) {
        std::string::size_type start = 0;
        while (start <= list->size()) {
            auto end = list->find(':', start);
            if (end == std::string::npos)
                end = list->size();
            std::string entry = stripEncodingAndModifier(list->substr(start, end - start));
            if (!entry.empty() && !isUntranslatedLocale(entry))
                result.push_back(normalized(entry));
            start = end + 1;
        }
    }
    if (messagesLocale) {
        std::string entry = normalized(stripEncodingAndModifier(*messagesLocale));
        if (!entry.empty() && std::find(result.begin(), result.end(), entry) == result.end())
            result.push_back(entry);
    }
    return result;
}

std::string PreferredLanguages::choose(const std::vector<std::string>& preferred,
                                       const std::vector<std::string>& available) {
    auto has = [&](const std::string& name) {
        return std::find(available.begin(), available.end(), name) != available.end();
    };
    for (const std::string& wanted : preferred) {
        if (has(wanted))
            return wanted;
        const std::string language = languagePart(wanted);
        if (language == "zh" && isTraditionalChinese(wanted))
            continue;
        if (has(language))
            return language;
        // A bare language ("zh", "de") is served by any table of that language.
        for (const std::string& name : available)
            if (languagePart(name) == language)
                return name;
    }
    return "en";
}

std::optional<std::string>
PreferredLanguages::languageCode(const std::vector<std::string>& preferred) {
    if (preferred.empty())
        return std::nullopt;
    std::string language = languagePart(preferred.front());
    if (language.empty() || !std::all_of(language.begin(), language.end(),
                                         [](unsigned char c) { return std::isalpha(c) != 0; }))
        return std::nullopt;
    std::transform(language.begin(), language.end(), language.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return language;
}
