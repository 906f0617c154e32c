// GnomeStringList: the text form of a GSettings string list ("['a', 'b']", "@as []"), as the
// gsettings tool prints and reads it. Plain C++; a text it cannot read is refused, never guessed.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace GnomeStringList {

std::optional<std::vector<std::string>> parse(std::string_view text);
std::string format(const std::vector<std::string>& items);

} // namespace GnomeStringList
