// LogLine: the quoted form of the services' lines on standard output; a reply can never break a
// line or forge a second one.
#pragma once

#include <string>
#include <string_view>

namespace LogLine {

// The text in double quotes; inside, a quote or backslash gets a backslash, line break, carriage
// return, tab and NUL become \n \r \t \0, and any other control character \u{XX}.
std::string quoted(std::string_view text);

} // namespace LogLine
