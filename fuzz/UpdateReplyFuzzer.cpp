// Fuzzes the update check's reply evaluation: any body reaches the handler exactly once, a
// "no" always carries a message, a "yes" carries exactly the offered version text, and the log
// stays one quoted line.
#include "ServiceReplyFuzzing.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view body(reinterpret_cast<const char*>(data), size);
    ServiceReplyFuzzing f;
    int calls = 0;
    bool available = false;
    std::optional<std::string> text;
    f.comUtil.checkUpdate([&](bool a, std::optional<std::string> t) {
        ++calls;
        available = a;
        text = std::move(t);
    });
    const HttpReply reply = ServiceReplyFuzzing::replyFor(body);
    f.http.answer(reply);
    if (calls != 1)
        std::abort();
    if (!available && !text)
        std::abort();
    if (available) {
        const nlohmann::json& value = reply.value();
        const auto data = value.find("data");
        std::optional<std::string> offered;
        if (data != value.end() && data->is_object()) {
            const auto latest = data->find("lastest_version");
            if (latest != data->end() && latest->is_string())
                offered = latest->get<std::string>();
        }
        if (offered != text)
            std::abort();
    }
    ServiceReplyFuzzing::requireAtMostOneQuotedLine(f.output.str());
    return 0;
}
