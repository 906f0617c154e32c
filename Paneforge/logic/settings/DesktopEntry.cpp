// DesktopEntry: quoting of the Exec key (Desktop Entry Specification 1.5, "The Exec key").
#include "logic/settings/DesktopEntry.h"

namespace DesktopEntry {

namespace {

// Characters that make an argument need quotes, from the Desktop Entry list.
constexpr std::string_view kReserved = " \t\n\"'\\><~|&;$*?#()`";
// Characters that must be backslash-escaped inside the quotes.
constexpr std::string_view kEscapedInQuotes = "\"`$\\";

std::string oneLine(std::string_view text) {
    std::string result;
    for (char c : text)
        result.push_back(c == '\n' || c == '\r' ? ' ' : c);
    return result;
}

} // namespace

std::string quoteExecArgument(std::string_view argument) {
    const bool needsQuotes =
        argument.empty() || argument.find_first_of(kReserved) != std::string_view::npos;
    std::string result;
    if (needsQuotes)
        result.push_back('"');
    for (char c : argument) {
        if (c == '%') {
            result += "%%";
            continue;
        }
        if (needsQuotes && kEscapedInQuotes.find(c) != std::string_view::npos)
            result.push_back('\\');
        result.push_back(c);
    }
    if (needsQuotes)
        result.push_back('"');
    return result;
}

std::string escapeStringValue(std::string_view value) {
    std::string result;
    for (char c : value) {
        switch (c) {
        case '\\':
            result += "\\\\";
            break;
        case '\n':
            result += "\\n";
            break;
        case '\t':
            result += "\\t";
            break;
        case '\r':
            result += "\\r";
            break;
        default:
            result.push_back(c);
        }
    }
    return result;
}

std::string autostartEntry(std::string_view name, std::string_view comment,
                           std::string_view executablePath) {
    std::string text = "[Desktop Entry]\n"
                       "Type=Application\n"
                       "Version=1.5\n";
    text += "Name=" + oneLine(name) + "\n";
    text += "Comment=" + oneLine(comment) + "\n";
    text += "Exec=" + escapeStringValue(quoteExecArgument(executablePath)) + "\n";
    text += "Terminal=false\n"
            "NoDisplay=true\n"
            "X-GNOME-Autostart-enabled=true\n";
    return text;
}

} // namespace DesktopEntry
