// Localizer: entry of the key in the chosen table, else the key.
#include "logic/app/Localizer.h"

std::string Localizer::text(std::string_view key) const {
    if (const std::string* entry = m_table.find(key))
        return *entry;
    return std::string(key);
}
