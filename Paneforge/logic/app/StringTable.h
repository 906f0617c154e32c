// StringTable: one language's localized texts, key to text, read from a JSON object of strings.
// Holds no lookup rule of its own (Localizer does) and never guesses a text for a missing key.
#pragma once

#include "logic/support/Expected.h"

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class StringTable {
public:
    StringTable() = default;

    // The file format: one JSON object whose members are all strings. Anything else is an error
    // naming what was wrong, so a broken translation file is reported instead of half-loaded.
    static Expected<StringTable> parse(std::string_view json);

    // The entry for the key, or null when the table has none.
    const std::string* find(std::string_view key) const;
    std::vector<std::string> keys() const;
    std::size_t size() const { return m_entries.size(); }

    void insert(std::string key, std::string text);

private:
    struct TransparentHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const noexcept {
            return std::hash<std::string_view>{}(text);
        }
    };
    std::unordered_map<std::string, std::string, TransparentHash, std::equal_to<>> m_entries;
};
