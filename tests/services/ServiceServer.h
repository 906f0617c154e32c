// ServiceServer: the project's stand-in web service (service_server.py) on 127.0.0.1, started and
// stopped by the test, with the requests it received.
#pragma once

#include "TemporaryFolder.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>

#include <nlohmann/json.hpp>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

class ServiceServer {
public:
    // Plain HTTP, or HTTPS with the given certificate and key.
    explicit ServiceServer(const std::string& certificateFile = {},
                           const std::string& keyFile = {}) {
        QStringList arguments{QStringLiteral(PANEFORGE_SERVICE_SERVER_SCRIPT),
                              QString::fromStdString(logFile())};
        if (!certificateFile.empty())
            arguments << QString::fromStdString(certificateFile) << QString::fromStdString(keyFile);
        m_process.setProgram(QStringLiteral("/usr/bin/python3"));
        m_process.setArguments(arguments);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start();
        if (m_process.waitForStarted(10'000) && m_process.waitForReadyRead(10'000))
            m_port = QString::fromUtf8(m_process.readLine()).trimmed().toInt();
    }
    ~ServiceServer() {
        m_process.kill();
        m_process.waitForFinished(5'000);
    }
    ServiceServer(const ServiceServer&) = delete;
    ServiceServer& operator=(const ServiceServer&) = delete;

    bool running() const { return m_port > 0; }
    // The base address of one scenario of the server.
    std::string base(const std::string& scenario, const char* scheme = "http") const {
        return std::string(scheme) + "://127.0.0.1:" + std::to_string(m_port) + "/" + scenario;
    }
    int port() const { return m_port; }
    std::vector<nlohmann::json> requests() const {
        std::vector<nlohmann::json> lines;
        std::ifstream in(logFile());
        for (std::string line; std::getline(in, line);)
            lines.push_back(nlohmann::json::parse(line));
        return lines;
    }

private:
    std::string logFile() const { return (m_folder.path() / "requests.jsonl").string(); }

    TemporaryFolder m_folder;
    QProcess m_process;
    int m_port = 0;
};

// Runs the event loop until the condition holds or the deadline passes.
inline bool processEventsUntil(const std::function<bool()>& condition, int milliseconds = 20'000) {
    QDeadlineTimer deadline(milliseconds);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    }
    return true;
}
