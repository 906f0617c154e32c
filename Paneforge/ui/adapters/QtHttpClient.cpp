// QtHttpClient: each request keeps its body, its failure reason and a "handled" mark in one shared
// record, so the handler runs exactly once whichever of finished, time-out or cap comes first.
#include "ui/adapters/QtHttpClient.h"

#include "logic/services/FormRequest.h"
#include "logic/services/ReplyCompleteness.h"
#include "logic/services/ServiceReply.h"
#include "logic/support/TraceLog.h"

#include <QByteArray>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

namespace {

struct PendingReply {
    HttpReplyHandler handler;
    QByteArray body;
    QString failure; // set when the client itself ended the request
    bool handled = false;
};

QString sizeText(std::int64_t bytes) {
    if (bytes % (1024 * 1024) == 0)
        return QStringLiteral("%1 MiB").arg(bytes / (1024 * 1024));
    return QStringLiteral("%1 bytes").arg(bytes);
}

// An error reported together with an HTTP status of 400 or more comes from that status, which the
// services do not look at: the body is the reply. Any other error (no connection, TLS, a body
// that could not be decoded, a connection closed early) means no usable reply arrived.
bool isTransportFailure(QNetworkReply* reply) {
    const QNetworkReply::NetworkError error = reply->error();
    if (error == QNetworkReply::NoError)
        return false;
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const bool statusError = status.isValid() && status.toInt() >= 400;
    // Qt numbers network-layer and proxy errors below 200, errors derived from a status above.
    return !statusError || static_cast<int>(error) < 200;
}

std::optional<std::int64_t> declaredLength(QNetworkReply* reply) {
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    if (!length.isValid())
        return std::nullopt;
    return length.toLongLong();
}

} // namespace

QtHttpClient::Options QtHttpClient::Options::fromEnvironment() {
    Options options;
    if (const char* value = std::getenv("PANEFORGE_HTTP_TIMEOUT_MS")) {
        char* end = nullptr;
        const long milliseconds = std::strtol(value, &end, 10);
        if (end != value && *end == '\0' && milliseconds > 0)
            options.timeout = std::chrono::milliseconds(milliseconds);
    }
    return options;
}

QtHttpClient::QtHttpClient(Options options, const TraceLog& trace, QObject* parent)
    : QObject(parent)
    , m_options(options)
    , m_trace(trace) {
    // Redirects are followed only to addresses at least as safe (never https to http).
    m_manager.setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
}

void QtHttpClient::deliverLater(HttpReplyHandler handler, Error error) {
    QTimer::singleShot(
        0, this, [handler = std::move(handler), error = std::move(error)] { handler(error); });
}

void QtHttpClient::send(HttpMethod method, const std::string& address,
                        const FormParameters& parameters, HttpReplyHandler handler) {
    Expected<FormRequest> built = FormRequest::build(method, address, parameters);
    if (!built) {
        deliverLater(std::move(handler),
                     Error{"cannot send to this address: " + built.error().description});
        return;
    }
    const FormRequest& form = built.value();
    const QUrl url = QUrl::fromEncoded(QByteArray::fromStdString(form.url), QUrl::StrictMode);
    if (!url.isValid()) {
        deliverLater(std::move(handler),
                     Error{"cannot send to this address: " + url.errorString().toStdString()});
        return;
    }

    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(m_options.maxRedirects);
    QNetworkReply* reply = nullptr;
    if (form.method == "GET") {
        reply = m_manager.get(request);
    } else {
        request.setHeader(QNetworkRequest::ContentTypeHeader,
                          QByteArray::fromStdString(form.contentType));
        reply = m_manager.post(request, QByteArray::fromStdString(form.body));
    }

    auto pending = std::make_shared<PendingReply>();
    pending->handler = std::move(handler);
    const std::int64_t cap = m_options.maxReplyBytes;
    const QPointer<QNetworkReply> guarded(reply);
    const auto endWith = [pending, guarded](QString failure) {
        if (pending->failure.isEmpty())
            pending->failure = std::move(failure);
        if (guarded)
            guarded->abort();
    };

    auto* timer = new QTimer(reply);
    timer->setSingleShot(true);
    const auto timeout = m_options.timeout;
    connect(timer, &QTimer::timeout, reply, [endWith, timeout] {
        endWith(QStringLiteral("The request timed out after %1 ms").arg(timeout.count()));
    });
    timer->start(timeout);

    connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, cap, endWith] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        // A declared length says nothing after decoding, so only an identity body is refused early.
        if (length.isValid() && length.toLongLong() > cap &&
            reply->rawHeader("Content-Encoding").isEmpty())
            endWith(QStringLiteral("The reply is larger than %1").arg(sizeText(cap)));
    });
    connect(reply, &QNetworkReply::readyRead, reply, [reply, pending, cap, endWith] {
        // Read at most one byte beyond the cap: enough to know it was passed.
        const qint64 room = cap + 1 - pending->body.size();
        pending->body += reply->read(std::max<qint64>(room, 0));
        if (pending->body.size() > cap) {
            endWith(QStringLiteral("The reply is larger than %1").arg(sizeText(cap)));
            return;
        }
        if (reply->bytesAvailable() > 0 && room <= 0)
            endWith(QStringLiteral("The reply is larger than %1").arg(sizeText(cap)));
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply, pending, cap] {
        reply->deleteLater();
        if (pending->handled)
            return;
        pending->handled = true;
        if (pending->failure.isEmpty() && !isTransportFailure(reply)) {
            pending->body += reply->read(cap + 1 - pending->body.size());
            if (pending->body.size() > cap) {
                pending->failure = QStringLiteral("The reply is larger than %1").arg(sizeText(cap));
            } else if (const std::optional<std::string> shortBody =
                           ReplyCompleteness::shortBodyFailure(
                               declaredLength(reply),
                               !reply->rawHeader("Content-Encoding").isEmpty(),
                               pending->body.size())) {
                // Qt can end a reply whose connection dropped mid-body as if it were whole.
                pending->failure = QString::fromStdString(*shortBody);
            }
        }
        HttpReplyHandler handler = std::move(pending->handler);
        if (!pending->failure.isEmpty()) {
            handler(Error{pending->failure.toStdString()});
        } else if (isTransportFailure(reply)) {
            handler(Error{reply->errorString().toStdString()});
        } else {
            const QByteArray body = std::exchange(pending->body, {});
            if (m_trace.enabled())
                m_trace.write("http: " + reply->url().toString(QUrl::RemoveQuery).toStdString() +
                              " status " +
                              reply->attribute(QNetworkRequest::HttpStatusCodeAttribute)
                                  .toString()
                                  .toStdString() +
                              ", " + std::to_string(body.size()) + " bytes");
            handler(ServiceReply::parseBody(std::string_view(body.constData(), body.size())));
        }
    });
}
