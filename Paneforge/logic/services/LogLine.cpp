// LogLine: escapes bytes, so UTF-8 text beyond ASCII passes unchanged.
#include "logic/services/LogLine.h"

namespace LogLine {

std::string quoted(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string line;
    line.reserve(text.size() + 2);
    line += '"';
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
        case '"':
            line += "\\\"";
            break;
        case '\\':
            line += "\\\\";
            break;
        case '\n':
            line += "\\n";
            break;
        case '\r':
            line += "\\r";
            break;
        case '\t':
            line += "\\t";
            break;
        case '\0':
            line += "\\0";
            break;
        default:
            if (byte < 0x20 || byte == 0x7F) {
                line += "\\u{";
                line += kHex[byte >> 4];
                line += kHex[byte & 0x0F];
                line += '}';
            } else {
                line += c;
            }
        }
    }
    line += '"';
    return line;
}

} // namespace LogLine
