// FormEncoding: a byte-wise escape table; UTF-8 needs no special case because every byte of a
// multi-byte sequence is outside the allowed set.
#include "logic/services/FormEncoding.h"

namespace {

bool isAllowed(unsigned char byte) {
    if ((byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
        (byte >= '0' && byte <= '9'))
        return true;
    switch (byte) {
    case '-':
    case '.':
    case '_':
    case '~':
    case '/':
    case '?':
        return true;
    default:
        return false;
    }
}

} // namespace

namespace FormEncoding {

std::string percentEncode(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string encoded;
    encoded.reserve(text.size());
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (isAllowed(byte)) {
            encoded += c;
        } else {
            encoded += '%';
            encoded += kHex[byte >> 4];
            encoded += kHex[byte & 0x0F];
        }
    }
    return encoded;
}

std::string encode(const FormParameters& parameters) {
    std::string encoded;
    for (const auto& [key, value] : parameters) {
        if (!encoded.empty())
            encoded += '&';
        encoded += percentEncode(key);
        encoded += '=';
        encoded += percentEncode(value);
    }
    return encoded;
}

} // namespace FormEncoding
