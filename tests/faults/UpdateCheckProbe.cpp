// UpdateCheckProbe: one update check through the real transport (QtHttpClient) against a base
// address, for the network fault runs. Prints one JSON line: the handler's outcome, the log line,
// the time to the outcome and the process's peak resident memory.
//   paneforge_update_check_probe BASE_ADDRESS TIMEOUT_MS [CA_CERTIFICATE_FILE]
// The certificate file, when given, is trusted in addition to the system's (a test server's own).
#include "logic/services/ComUtil.h"
#include "logic/settings/SettingsStore.h"
#include "logic/support/TraceLog.h"
#include "ui/adapters/QtHttpClient.h"

#include <QCoreApplication>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTimer>

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <sys/resource.h>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc < 3) {
        std::cerr << "usage: paneforge_update_check_probe BASE_ADDRESS TIMEOUT_MS [CA_FILE]\n";
        return 2;
    }
    QCoreApplication app(argc, argv);
    if (argc > 3) {
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.addCaCertificates(QSslCertificate::fromPath(QString::fromLocal8Bit(argv[3])));
        QSslConfiguration::setDefaultConfiguration(tls);
    }
    QtHttpClient::Options options;
    options.timeout = std::chrono::milliseconds(std::atol(argv[2]));
    TraceLog trace;
    QtHttpClient http(options, trace);

    std::string pattern = (std::filesystem::temp_directory_path() / "pf-probe-XXXXXX").string();
    const std::filesystem::path folder(::mkdtemp(pattern.data()));
    std::ostringstream warnings;
    SettingsStore settings(folder / "settings.json", warnings);
    BuildSettings build;
    build.apiBaseAddress = argv[1];
    // A named value: GCC 12 takes the optionals of a braced temporary here for uninitialized.
    ApplicationInfo application;
    application.shortVersion = "1.0";
    std::ostringstream log;
    ComUtil comUtil(ComUtil::Dependencies{http, settings, build, application,
                                          [] {
                                              return LocaleName{"en", "US"};
                                          },
                                          [] { return std::nullopt; }, "Debian 12",
                                          [](const std::string& key) { return "<" + key + ">"; },
                                          log, trace});

    const auto start = std::chrono::steady_clock::now();
    nlohmann::json result;
    int calls = 0;
    comUtil.checkUpdate([&](bool available, std::optional<std::string> text) {
        ++calls;
        result["available"] = available;
        result["text"] = text ? nlohmann::json(*text) : nlohmann::json();
        result["elapsed_ms"] =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count();
        // A second call would be a fault too: give it a moment to show up.
        QTimer::singleShot(200, &app, &QCoreApplication::quit);
    });
    app.exec();
    result["log"] = log.str();
    result["handler_calls"] = calls;
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    result["maxrss_kib"] = usage.ru_maxrss;
    std::filesystem::remove_all(folder);
    std::cout << result.dump() << std::endl;
    return 0;
}
