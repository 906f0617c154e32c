// Fuzzes the first-install report's reply evaluation: the flag is set exactly when the body is an
// object whose "code" is the integer 0, and the log is one quoted line.
#include "ServiceReplyFuzzing.h"

#include "logic/settings/SettingsKeys.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view body(reinterpret_cast<const char*>(data), size);
    ServiceReplyFuzzing f;
    f.comUtil.sendFirstInstallGAEvent();
    if (f.http.outstanding.size() != 1)
        std::abort();
    const HttpReply reply = ServiceReplyFuzzing::replyFor(body);
    f.http.answer(reply);
    bool accepted = false;
    if (reply && reply.value().is_object()) {
        const auto code = reply.value().find("code");
        accepted = code != reply.value().end() && code->is_number_integer() && *code == 0;
    }
    if (f.settings.boolForKey(SettingsKeys::hasSentFirstInstallReport) != accepted)
        std::abort();
    const std::string line = f.output.str();
    if (line.empty())
        std::abort();
    ServiceReplyFuzzing::requireAtMostOneQuotedLine(line);
    return 0;
}
