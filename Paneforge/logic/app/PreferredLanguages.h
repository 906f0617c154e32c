// PreferredLanguages: the user's languages from the environment, as gettext orders them
// (LANGUAGE, then LC_ALL, LC_MESSAGES, LANG), and the choice of one of the translations we ship.
// Reads only the variables it is given; never calls setlocale.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class PreferredLanguages {
public:
    using Environment = std::function<std::optional<std::string>(std::string_view name)>;

    // The process environment.
    static Environment processEnvironment();

    // Locale names in preference order, with encoding and modifier removed ("de_DE.UTF-8@euro"
    // gives "de_DE"). LANGUAGE is a colon-separated list and, like gettext, is ignored when the
    // locale is "C" or "POSIX" (which ask for untranslated text).
    static std::vector<std::string> fromEnvironment(const Environment& environment);

    // The first preferred language that one of the available translations serves; "en" when none
    // does. Available names are language or language_REGION ("de", "zh_CN"). A preference matches
    // an exact name, then its language alone; Chinese written in traditional script (zh_TW, zh_HK,
    // zh_MO, zh_Hant) is not served by a simplified table.
    static std::string choose(const std::vector<std::string>& preferred,
                              const std::vector<std::string>& available);

    // The two-letter (or three-letter) language part of the first preference; none for C/POSIX
    // or an empty environment.
    static std::optional<std::string> languageCode(const std::vector<std::string>& preferred);
};
