// ServiceAddress: a deliberately small parser; anything it does not understand is refused, so a
// mistyped override fails loudly instead of sending data somewhere unexpected.
#include "logic/services/ServiceAddress.h"

#include <algorithm>
#include <cctype>
#include <string_view>

namespace {

std::string lowerCase(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

bool isLoopbackHost(const std::string& host) {
    if (host == "localhost" || host == "[::1]")
        return true;
    if (!host.starts_with("127."))
        return false;
    return std::all_of(host.begin(), host.end(),
                       [](unsigned char c) { return std::isdigit(c) || c == '.'; });
}

// The host of an authority "host[:port]" or "[v6]:port", lower-cased; empty when malformed.
std::string hostOf(std::string_view authority) {
    if (authority.starts_with('[')) {
        const auto close = authority.find(']');
        if (close == std::string_view::npos)
            return {};
        return lowerCase(authority.substr(0, close + 1));
    }
    const auto colon = authority.find(':');
    return lowerCase(authority.substr(0, colon));
}

} // namespace

namespace ServiceAddress {

Expected<std::string> check(const std::string& address) {
    const bool hasBadCharacter = std::any_of(
        address.begin(), address.end(), [](unsigned char c) { return c <= 0x20 || c == 0x7F; });
    if (address.empty() || hasBadCharacter)
        return Error{"the address is empty or contains blanks or control characters"};

    const std::string lower = lowerCase(address);
    std::string_view rest;
    bool secure = false;
    if (lower.starts_with("https://")) {
        secure = true;
        rest = std::string_view(address).substr(8);
    } else if (lower.starts_with("http://")) {
        rest = std::string_view(address).substr(7);
    } else {
        return Error{"the address is not an https address"};
    }
    const std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
    if (authority.find('@') != std::string_view::npos)
        return Error{"the address must not carry credentials"};
    const std::string host = hostOf(authority);
    if (host.empty() || host == "[]")
        return Error{"the address has no host"};
    if (!secure && !isLoopbackHost(host))
        return Error{"plain http is only allowed to this machine; use https"};
    return address;
}

Expected<std::string> join(const std::string& base, const std::string& path) {
    return check(base + path);
}

} // namespace ServiceAddress
