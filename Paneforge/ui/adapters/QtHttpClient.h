// QtHttpClient: the HTTP transport over one shared QNetworkAccessManager. TLS is verified, nothing
// is retried, and a time-out and a reply-size cap of its own end a request as an error. It passes
// the body on unchanged and never looks at the HTTP status.
#pragma once

#include "logic/ports/HttpClient.h"

#include <QNetworkAccessManager>
#include <QObject>

#include <chrono>
#include <cstdint>

class TraceLog;

class QtHttpClient : public QObject, public HttpClient {
    Q_OBJECT
public:
    struct Options {
        // The whole request, from sending to the last byte.
        std::chrono::milliseconds timeout{30'000};
        // Applied to the body after any content decoding.
        std::int64_t maxReplyBytes = 1024 * 1024;
        int maxRedirects = 5;

        // The defaults; PANEFORGE_HTTP_TIMEOUT_MS (a positive number) replaces the time-out, so
        // tests need not wait half a minute.
        static Options fromEnvironment();
    };

    QtHttpClient(Options options, const TraceLog& trace, QObject* parent = nullptr);

    void send(HttpMethod method, const std::string& address, const FormParameters& parameters,
              HttpReplyHandler handler) override;

private:
    void deliverLater(HttpReplyHandler handler, Error error);

    Options m_options;
    const TraceLog& m_trace;
    QNetworkAccessManager m_manager;
};
