// LocaleName: language[_territory][.codeset][@modifier]; the codeset and modifier are ignored.
#include "logic/services/LocaleName.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace {

bool allOf(std::string_view text, int (*test)(int)) {
    return std::all_of(text.begin(), text.end(), [test](unsigned char c) { return test(c) != 0; });
}

} // namespace

LocaleName LocaleName::parse(std::string_view name) {
    name = name.substr(0, name.find_first_of(".@"));
    const auto underscore = name.find('_');
    const std::string_view language = name.substr(0, underscore);
    LocaleName locale;
    if (language == "POSIX")
        return locale;
    if (language.size() < 2 || language.size() > 8 || !allOf(language, std::isalpha))
        return locale;
    locale.language = std::string(language);
    if (underscore != std::string_view::npos) {
        const std::string_view region = name.substr(underscore + 1);
        if ((region.size() == 2 && allOf(region, std::isalpha)) ||
            (region.size() == 3 && allOf(region, std::isdigit)))
            locale.region = std::string(region);
    }
    return locale;
}

LocaleName LocaleName::fromEnvironment(const std::function<const char*(const char*)>& lookup) {
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = lookup(variable);
        if (value != nullptr && *value != '\0')
            return parse(value);
    }
    return {};
}

LocaleName LocaleName::fromEnvironment() {
    return fromEnvironment([](const char* name) { return std::getenv(name); });
}
