// LocaleName: the language and region of a POSIX locale name such as "zh_CN.UTF-8@pinyin";
// reads the environment only in fromEnvironment().
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

struct LocaleName {
    std::optional<std::string> language; // as written, e.g. "zh"
    std::optional<std::string> region;   // as written, e.g. "CN"

    // "C", "POSIX" and anything malformed give neither.
    static LocaleName parse(std::string_view name);
    // The first of LC_ALL, LC_MESSAGES, LANG that is set and not empty, as the C library picks
    // the locale of messages.
    static LocaleName fromEnvironment(const std::function<const char*(const char*)>& lookup);
    static LocaleName fromEnvironment();
};
