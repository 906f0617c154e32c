// FormEncoding: the percent-encoding of form parameters the services expect; changes no order and
// adds no parameter of its own.
#pragma once

#include "logic/ports/HttpClient.h"

#include <string>
#include <string_view>

namespace FormEncoding {

// Every byte of the UTF-8 text is escaped as %XX (upper-case hex) except letters, digits and
// "-._~/?": the characters a URL query allows, minus the delimiters ":#[]@!$&'()*+,;=".
std::string percentEncode(std::string_view text);

// key=value pairs, both sides percent-encoded, joined by "&" in ascending order of key.
std::string encode(const FormParameters& parameters);

} // namespace FormEncoding
