// DesktopEntry: the text of an XDG desktop entry that starts a program, with its Exec line
// quoted by the Desktop Entry Specification so no character of the path is interpreted.
#pragma once

#include <string>
#include <string_view>

namespace DesktopEntry {

// One Exec argument: as it is when it holds no reserved character; otherwise in double quotes
// with `"`, `` ` ``, `$` and `\` escaped by a backslash; `%` doubled (field codes) either way.
std::string quoteExecArgument(std::string_view argument);

// The escape rule of every string value: backslash, newline, tab and carriage return as \\, \n,
// \t and \r. Applied to the whole Exec value after argument quoting, as the Desktop Entry rules
// layer the two.
std::string escapeStringValue(std::string_view value);

// An autostart entry for the program at executablePath, named name.
std::string autostartEntry(std::string_view name, std::string_view comment,
                           std::string_view executablePath);

} // namespace DesktopEntry
