// RandomUuid: a version 4 UUID in its 36-character upper-case hyphenated form.
#pragma once

#include <string>

std::string makeRandomUuid();
// Whether text has that exact form (8-4-4-4-12 upper-case hexadecimal digits).
bool isUpperCaseUuid(const std::string& text);
