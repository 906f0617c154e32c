// ServiceReply: the order of the checks matters (transport, kind of value, "code", "data").
#include "logic/services/ServiceReply.h"

namespace {

// Counts bracket nesting outside strings; stops as soon as the limit is passed.
bool nestsTooDeeply(std::string_view body) {
    std::size_t depth = 0;
    bool inString = false;
    bool escaped = false;
    for (char c : body) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > ServiceReply::kMaxNestingDepth)
                return true;
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return false;
}

// The reply convention: "code" is an integer. Anything else has no code.
std::optional<bool> codeIsZero(const nlohmann::json& object) {
    const auto code = object.find("code");
    if (code == object.end() || !code->is_number_integer())
        return std::nullopt;
    if (code->is_number_unsigned())
        return code->get<std::uint64_t>() == 0;
    return code->get<std::int64_t>() == 0;
}

} // namespace

namespace ServiceReply {

HttpReply parseBody(std::string_view body) {
    if (body.empty())
        return Error{"the reply body is empty"};
    if (nestsTooDeeply(body))
        return Error{"the reply body nests too deeply"};
    nlohmann::json value = nlohmann::json::parse(body, nullptr, /*allow_exceptions=*/false);
    if (value.is_discarded())
        return Error{"the reply body is not JSON"};
    return value;
}

UpdateEvaluation evaluateUpdate(const HttpReply& reply) {
    if (!reply)
        return {UpdateVerdict::failed, std::nullopt, reply.error().description};
    const nlohmann::json& value = reply.value();
    if (!value.is_object())
        return {UpdateVerdict::notAnObject, std::nullopt, {}};
    const std::optional<bool> zero = codeIsZero(value);
    if (!zero)
        return {UpdateVerdict::noCode, std::nullopt, {}};
    if (!*zero)
        return {UpdateVerdict::alreadyLatest, std::nullopt, {}};
    std::optional<std::string> version;
    if (const auto data = value.find("data"); data != value.end() && data->is_object()) {
        if (const auto latest = data->find("lastest_version");
            latest != data->end() && latest->is_string())
            version = latest->get<std::string>();
    }
    return {UpdateVerdict::newVersion, std::move(version), {}};
}

LaunchReportEvaluation evaluateLaunchReport(const HttpReply& reply) {
    if (!reply)
        return {LaunchReportVerdict::failed, reply.error().description};
    const nlohmann::json& value = reply.value();
    if (!value.is_object())
        return {LaunchReportVerdict::notAnObject, {}};
    const std::optional<bool> zero = codeIsZero(value);
    if (!zero)
        return {LaunchReportVerdict::noCode, {}};
    return {*zero ? LaunchReportVerdict::accepted : LaunchReportVerdict::rejected, {}};
}

} // namespace ServiceReply
