// StringTable: parsing the JSON form strictly; a table is all strings or nothing.
#include "logic/app/StringTable.h"

#include <algorithm>
#include <nlohmann/json.hpp>

Expected<StringTable> StringTable::parse(std::string_view json) {
    nlohmann::json document = nlohmann::json::parse(json, nullptr, /*allow_exceptions=*/false);
    if (document.is_discarded())
        return Error{"not valid JSON"};
    if (!document.is_object())
        return Error{"the top-level value is not an object"};
    StringTable table;
    for (const auto& [key, value] : document.items()) {
        if (!value.is_string())
            return Error{"the entry \"" + key + "\" is not a string"};
        table.insert(key, value.get<std::string>());
    }
    return table;
}

const std::string* StringTable::find(std::string_view key) const {
    auto found = m_entries.find(key);
    return found == m_entries.end() ? nullptr : &found->second;
}

std::vector<std::string> StringTable::keys() const {
    std::vector<std::string> result;
    result.reserve(m_entries.size());
    for (const auto& entry : m_entries)
        result.push_back(entry.first);
    std::sort(result.begin(), result.end());
    return result;
}

void StringTable::insert(std::string key, std::string text) {
    m_entries.insert_or_assign(std::move(key), std::move(text));
}
