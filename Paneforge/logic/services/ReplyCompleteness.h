// ReplyCompleteness: whether a reply that ended carried the whole body its headers declared. A
// connection that drops mid-body can end a reply without an error from the transport, and a cut-off
// body may still parse (a complete JSON object followed by what never arrived).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace ReplyCompleteness {

// The failure to report when fewer bytes arrived than the declared length, nothing when the body
// is whole or cannot be checked: an encoded (compressed) body is declared by its encoded size,
// which is not what arrives after decoding, and a body without a declared length ends where the
// connection does.
std::optional<std::string> shortBodyFailure(std::optional<std::int64_t> declaredLength,
                                            bool contentEncoded, std::int64_t receivedBytes);

} // namespace ReplyCompleteness
