// Localizer: the one lookup rule for every text the user sees. The chosen language's table
// gives the text; a key that table lacks shows as the key itself (never another language, so a
// missing translation is visible instead of hidden).
#pragma once

#include "logic/app/StringTable.h"

#include <string>
#include <string_view>

class Localizer {
public:
    Localizer() = default;
    Localizer(std::string language, StringTable table)
        : m_language(std::move(language))
        , m_table(std::move(table)) {}

    std::string text(std::string_view key) const;
    const std::string& language() const { return m_language; }

private:
    std::string m_language = "en";
    StringTable m_table;
};
