// ServiceAddress: decides whether a configured address may be used for a request or handed to the
// browser; it never rewrites one.
#pragma once

#include "logic/support/Expected.h"

#include <string>

namespace ServiceAddress {

// Accepts "https://host..." and, for a test or a local collector only, "http://" to a loopback
// host (127.0.0.0/8, ::1, localhost). Refused: other schemes, no host, credentials in the
// address, blanks or control characters.
Expected<std::string> check(const std::string& address);

// The base followed by the path, checked as a whole.
Expected<std::string> join(const std::string& base, const std::string& path);

} // namespace ServiceAddress
