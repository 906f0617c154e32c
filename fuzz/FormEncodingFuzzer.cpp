// Fuzzes the form encoder: parameters made of any bytes encode to text of the allowed characters
// only, and a plain decoder (split at "&" and "=", undo %XX) gives back exactly the parameters.
#include "logic/services/FormEncoding.h"

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

namespace {

int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1; // the encoder writes upper-case hex only
}

std::optional<std::string> percentDecode(std::string_view text) {
    std::string decoded;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            decoded += text[i];
            continue;
        }
        if (i + 2 >= text.size())
            return std::nullopt;
        const int high = hexValue(text[i + 1]);
        const int low = hexValue(text[i + 2]);
        if (high < 0 || low < 0)
            return std::nullopt;
        decoded += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return decoded;
}

std::optional<FormParameters> decode(std::string_view encoded) {
    FormParameters parameters;
    if (encoded.empty())
        return parameters;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = std::min(encoded.find('&', start), encoded.size());
        const std::string_view pair = encoded.substr(start, end - start);
        const std::size_t equals = pair.find('=');
        if (equals == std::string_view::npos)
            return std::nullopt;
        auto key = percentDecode(pair.substr(0, equals));
        auto value = percentDecode(pair.substr(equals + 1));
        if (!key || !value || !parameters.emplace(std::move(*key), std::move(*value)).second)
            return std::nullopt;
        if (end == encoded.size())
            return parameters;
        start = end + 1;
    }
}

bool isAllowedOnTheWire(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~' || c == '/' || c == '?' || c == '%' || c == '=' ||
           c == '&';
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // NUL separates the fields: key, value, key, value, ...
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    FormParameters parameters;
    std::size_t start = 0;
    std::optional<std::string> key;
    while (start <= input.size()) {
        const std::size_t end = std::min(input.find('\0', start), input.size());
        std::string field(input.substr(start, end - start));
        if (key) {
            parameters[*key] = std::move(field);
            key.reset();
        } else {
            key = std::move(field);
        }
        start = end + 1;
    }
    const std::string encoded = FormEncoding::encode(parameters);
    for (char c : encoded)
        if (!isAllowedOnTheWire(static_cast<unsigned char>(c)))
            std::abort();
    const std::optional<FormParameters> decoded = decode(encoded);
    if (!decoded || *decoded != parameters)
        std::abort();
    return 0;
}
