// ReplyCompleteness: a comparison of the declared and the received length.
#include "logic/services/ReplyCompleteness.h"

namespace ReplyCompleteness {

std::optional<std::string> shortBodyFailure(std::optional<std::int64_t> declaredLength,
                                            bool contentEncoded, std::int64_t receivedBytes) {
    if (!declaredLength || contentEncoded || receivedBytes >= *declaredLength)
        return std::nullopt;
    return "The connection closed before the whole reply arrived (" +
           std::to_string(receivedBytes) + " of " + std::to_string(*declaredLength) + " bytes)";
}

} // namespace ReplyCompleteness
