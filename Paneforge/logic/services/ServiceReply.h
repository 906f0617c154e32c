// ServiceReply: reads reply bodies and decides what a service reply means; shows nothing, logs
// nothing and changes no setting.
#pragma once

#include "logic/ports/HttpClient.h"
#include "logic/support/Expected.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace ServiceReply {

// Deeper nesting than this is refused before parsing: no service reply nests like that, and a
// body of a million "[" would otherwise become a million nested arrays.
inline constexpr std::size_t kMaxNestingDepth = 256;

// Any top-level JSON value; an error for an empty body, a body that is not JSON (including text
// that is not UTF-8) or one nested too deeply.
HttpReply parseBody(std::string_view body);

enum class UpdateVerdict {
    failed,        // transport failure or no JSON; `failure` says why
    notAnObject,   // JSON, but not an object
    noCode,        // an object without an integer "code"
    alreadyLatest, // "code" is not 0
    newVersion,    // "code" is 0; `version` holds "data"."lastest_version" when it is a string
};

struct UpdateEvaluation {
    UpdateVerdict verdict;
    std::optional<std::string> version;
    std::string failure;
};

UpdateEvaluation evaluateUpdate(const HttpReply& reply);

enum class LaunchReportVerdict {
    failed,      // transport failure or no JSON; `failure` says why
    notAnObject, // JSON, but not an object
    noCode,      // an object without an integer "code"
    rejected,    // "code" is not 0
    accepted,    // "code" is 0
};

struct LaunchReportEvaluation {
    LaunchReportVerdict verdict;
    std::string failure;
};

LaunchReportEvaluation evaluateLaunchReport(const HttpReply& reply);

} // namespace ServiceReply
