// TextEncoding: makes window titles safe to show and to log, whatever bytes a client set.
#pragma once

#include <string>
#include <string_view>

namespace TextEncoding {
// The text with every byte sequence that is not valid UTF-8 replaced by U+FFFD.
std::string validUtf8(std::string_view bytes);
// ISO 8859-1 (the encoding of ICCCM STRING properties) to UTF-8.
std::string latin1ToUtf8(std::string_view bytes);
} // namespace TextEncoding
