// ServiceReplyFuzzing: what the reply fuzzers share: a ComUtil over a scripted client and a
// settings file in one scratch folder, rebuilt for every input so no input sees another's state.
#pragma once

#include "ScriptedHttpClient.h"
#include "logic/services/ComUtil.h"
#include "logic/services/ServiceReply.h"
#include "logic/settings/SettingsStore.h"
#include "logic/support/TraceLog.h"

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>

struct ServiceReplyFuzzing {
    ServiceReplyFuzzing()
        : settings(scratchFolder() / "settings.json", warnings)
        , comUtil(ComUtil::Dependencies{http,
                                        settings,
                                        buildSettings(),
                                        {"2.4", "com.brightfen.Paneforge", "Paneforge"},
                                        [] {
                                            return LocaleName{"de", "AT"};
                                        },
                                        [] { return std::nullopt; },
                                        "Debian 12",
                                        [](const std::string& key) { return "<" + key + ">"; },
                                        output,
                                        trace}) {}

    // The reply the transport would hand over for this body.
    static HttpReply replyFor(std::string_view body) { return ServiceReply::parseBody(body); }

    // What a log line must look like: nothing, or one quoted line that nothing in a reply can
    // break or extend.
    static void requireAtMostOneQuotedLine(const std::string& text) {
        if (text.empty())
            return;
        if (text.size() < 3 || text.front() != '"' || text[text.size() - 2] != '"' ||
            text.back() != '\n')
            std::abort();
        for (std::size_t i = 0; i + 1 < text.size(); ++i)
            if (static_cast<unsigned char>(text[i]) < 0x20)
                std::abort();
    }

    static BuildSettings buildSettings() {
        BuildSettings build;
        build.apiBaseAddress = "https://api.example.org";
        build.reportBaseAddress = "https://report.example.org";
        build.webBaseAddress = "https://www.example.org";
        return build;
    }

    static std::filesystem::path scratchFolder() {
        static const std::filesystem::path folder = [] {
            std::string pattern =
                (std::filesystem::temp_directory_path() / "pf-fuzz-XXXXXX").string();
            std::filesystem::path made(::mkdtemp(pattern.data()));
            return made;
        }();
        std::filesystem::remove(folder / "settings.json");
        return folder;
    }

    std::ostringstream warnings;
    std::ostringstream output;
    TraceLog trace;
    ScriptedHttpClient http;
    SettingsStore settings;
    ComUtil comUtil;
};
