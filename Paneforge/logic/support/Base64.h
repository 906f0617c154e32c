// Base64: the standard alphabet with padding (RFC 4648 section 4); decoding rejects anything else.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Base64 {
std::string encode(const std::vector<std::uint8_t>& bytes);
std::optional<std::vector<std::uint8_t>> decode(std::string_view text);
} // namespace Base64
