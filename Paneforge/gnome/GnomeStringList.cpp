// GnomeStringList: GVariant's text form of an array of strings, the part of it gsettings uses:
// an optional "@as" type prefix, single- or double-quoted items, backslash escapes.
#include "gnome/GnomeStringList.h"

#include <cctype>

namespace GnomeStringList {

namespace {

void skipBlanks(std::string_view text, std::size_t& at) {
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at])))
        ++at;
}

std::optional<std::string> quoted(std::string_view text, std::size_t& at) {
    const char quote = text[at++];
    std::string item;
    while (at < text.size()) {
        char c = text[at++];
        if (c == quote)
            return item;
        if (c == '\\') {
            if (at >= text.size())
                return std::nullopt;
            c = text[at++];
            switch (c) {
            case 'n':
                c = '\n';
                break;
            case 't':
                c = '\t';
                break;
            case '\\':
            case '\'':
            case '"':
                break;
            default:
                return std::nullopt; // \u and friends: never in extension ids
            }
        }
        item += c;
    }
    return std::nullopt;
}

} // namespace

std::optional<std::vector<std::string>> parse(std::string_view text) {
    std::size_t at = 0;
    skipBlanks(text, at);
    if (text.substr(at, 3) == "@as") {
        at += 3;
        skipBlanks(text, at);
    }
    if (at >= text.size() || text[at] != '[')
        return std::nullopt;
    ++at;
    std::vector<std::string> items;
    skipBlanks(text, at);
    if (at < text.size() && text[at] == ']') {
        ++at;
    } else {
        for (;;) {
            skipBlanks(text, at);
            if (at >= text.size() || (text[at] != '\'' && text[at] != '"'))
                return std::nullopt;
            std::optional<std::string> item = quoted(text, at);
            if (!item)
                return std::nullopt;
            items.push_back(std::move(*item));
            skipBlanks(text, at);
            if (at < text.size() && text[at] == ',') {
                ++at;
                continue;
            }
            if (at < text.size() && text[at] == ']') {
                ++at;
                break;
            }
            return std::nullopt;
        }
    }
    skipBlanks(text, at);
    if (at != text.size())
        return std::nullopt;
    return items;
}

std::string format(const std::vector<std::string>& items) {
    if (items.empty())
        return "@as []";
    std::string text = "[";
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0)
            text += ", ";
        text += '\'';
        for (const char c : items[i]) {
            if (c == '\'' || c == '\\')
                text += '\\';
            if (c == '\n')
                text += "\\n";
            else if (c == '\t')
                text += "\\t";
            else
                text += c;
        }
        text += '\'';
    }
    return text + "]";
}

} // namespace GnomeStringList
