// ExcludedApplications: a newline-separated list, so the settings file stays readable and
// hand-editable; identifiers never contain a line break (add refuses control characters).
#include "logic/settings/ExcludedApplications.h"

#include "logic/settings/SettingsKeys.h"
#include "logic/settings/SettingsStore.h"

#include <algorithm>

namespace {

std::string_view trimmed(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return text;
}

// Calls visit for each non-blank line until it returns true.
template <typename Visit> bool anyLine(std::string_view text, Visit visit) {
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = trimmed(text.substr(0, end));
        if (!line.empty() && visit(line))
            return true;
        if (end == std::string_view::npos)
            break;
        text.remove_prefix(end + 1);
    }
    return false;
}

} // namespace

std::vector<std::string> ExcludedApplications::parse(std::string_view text) {
    std::vector<std::string> identifiers;
    anyLine(text, [&](std::string_view line) {
        if (std::find(identifiers.begin(), identifiers.end(), line) == identifiers.end())
            identifiers.emplace_back(line);
        return false;
    });
    return identifiers;
}

bool ExcludedApplications::isUsable(std::string_view identifier) {
    if (trimmed(identifier).empty())
        return false;
    return std::none_of(identifier.begin(), identifier.end(),
                        [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; });
}

std::vector<std::string> ExcludedApplications::list() const {
    return parse(m_settings.stringForKey(SettingsKeys::excludedApplications).value_or(""));
}

bool ExcludedApplications::contains(std::string_view identifier) const {
    if (identifier.empty())
        return false;
    // On the drag path: look through the stored text without building a list.
    const std::optional<std::string> text =
        m_settings.stringForKey(SettingsKeys::excludedApplications);
    return text && anyLine(*text, [&](std::string_view line) { return line == identifier; });
}

bool ExcludedApplications::add(std::string_view identifier) {
    if (!isUsable(identifier))
        return false;
    std::vector<std::string> identifiers = list();
    const std::string_view clean = trimmed(identifier);
    if (std::find(identifiers.begin(), identifiers.end(), clean) != identifiers.end())
        return false;
    identifiers.emplace_back(clean);
    store(identifiers);
    return true;
}

bool ExcludedApplications::remove(std::string_view identifier) {
    std::vector<std::string> identifiers = list();
    const auto removed = std::erase(identifiers, trimmed(identifier));
    if (removed == 0)
        return false;
    store(identifiers);
    return true;
}

void ExcludedApplications::store(const std::vector<std::string>& identifiers) {
    std::string text;
    for (const std::string& identifier : identifiers) {
        if (!text.empty())
            text += '\n';
        text += identifier;
    }
    m_settings.setString(SettingsKeys::excludedApplications, std::move(text));
}
