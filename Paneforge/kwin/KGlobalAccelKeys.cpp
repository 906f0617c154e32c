// KGlobalAccelKeys: setShortcut with SetPresent | NoAutoloading, so the key given wins over the
// stored one; the reply holds the keys KDE actually gave.
#include "kwin/KGlobalAccelKeys.h"

#include "bridge/ShortcutKeyText.h"
#include "logic/support/TraceLog.h"

#include <QDBusError>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QList>
#include <QStringList>

namespace {

// KGlobalAccel::SetShortcutFlag
constexpr uint kSetPresent = 2;
constexpr uint kNoAutoloading = 4;

// The errors of a call that met no answer in time (Qt's own bound, or the bus's): the service
// may be busy or stopped rather than refusing.
bool isUnanswered(const QDBusError& error) {
    return error.type() == QDBusError::NoReply || error.type() == QDBusError::Timeout ||
           error.type() == QDBusError::TimedOut;
}

} // namespace

KGlobalAccelKeys::KGlobalAccelKeys(QDBusConnection bus, const TraceLog& trace)
    : m_bus(std::move(bus))
    , m_trace(trace) {
    qDBusRegisterMetaType<QList<int>>();
}

KGlobalAccelKeys::~KGlobalAccelKeys() {
    // Sent at quit with a short bound: waiting here lets them leave before the bus connection
    // closes with the program.
    for (QDBusPendingCall& call : m_callsAtQuit)
        call.waitForFinished();
}

void KGlobalAccelKeys::quitting() {
    m_quitting = true;
}

void KGlobalAccelKeys::assign(const std::string& name, const std::string& text,
                              const std::optional<Shortcut>& shortcut, Answer answer) {
    std::optional<int> key;
    if (shortcut) {
        key = ShortcutKeyText::qtKeyCombination(*shortcut);
        if (!key) {
            answer({{BindingState::unavailable, "KDE cannot take this key"}});
            return;
        }
    }
    // The action id of a KWin script's shortcut: component "kwin", its friendly name "KWin".
    const QStringList actionId{QStringLiteral("kwin"), QString::fromStdString(name),
                               QStringLiteral("KWin"), QString::fromStdString(text)};
    QList<int> keys;
    if (key)
        keys.append(*key);
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.kde.kglobalaccel"), QStringLiteral("/kglobalaccel"),
        QStringLiteral("org.kde.KGlobalAccel"), QStringLiteral("setShortcut"));
    call << actionId << QVariant::fromValue(keys) << (kSetPresent | kNoAutoloading);
    const std::chrono::milliseconds bound = m_quitting ? kQuitCallTimeout : kCallTimeout;
    QDBusPendingCall pending = m_bus.asyncCall(call, static_cast<int>(bound.count()));
    if (m_quitting) {
        m_callsAtQuit.push_back(pending);
        return;
    }
    auto* watcher = new QDBusPendingCallWatcher(pending, this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, name, key, bound, answer = std::move(answer)](QDBusPendingCallWatcher* done) {
                done->deleteLater();
                const QDBusPendingReply<QList<int>> reply = *done;
                if (reply.isError()) {
                    const bool unanswered = isUnanswered(reply.error());
                    m_trace.write(
                        "kwin: KDE's shortcut service " +
                        (unanswered
                             ? "did not answer within " + std::to_string(bound.count()) +
                                   " ms for " + name
                             : "refused " + name + ": " + reply.error().message().toStdString()));
                    answer({{BindingState::unavailable, "KDE's shortcut service does not answer"},
                            unanswered});
                    return;
                }
                if (!key)
                    answer({{BindingState::noShortcut, {}}});
                else if (reply.value().contains(*key))
                    answer({{BindingState::active, {}}});
                else
                    answer({{BindingState::taken, "another KDE shortcut has this key"}});
            });
}
