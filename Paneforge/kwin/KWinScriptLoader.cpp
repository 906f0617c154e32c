// KWinScriptLoader: org.kde.kwin.Scripting calls, one step after another, each asynchronous and
// bounded; every failure is a trace line and a later attempt.
#include "kwin/KWinScriptLoader.h"

#include "bridge/RandomToken.h"

#include "logic/support/TraceLog.h"

#include <QCoreApplication>
#include <QDBusPendingCallWatcher>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace {

constexpr const char* kScriptingPath = "/Scripting";
constexpr const char* kScriptingInterface = "org.kde.kwin.Scripting";
constexpr const char* kScriptInterface = "org.kde.kwin.Script";
// The agent's line that its private copy fills in.
constexpr const char* kNonceLine = "var AGENT_NONCE = \"\";";
// At quit Paneforge waits this long for KWin to unload the agent, no longer.
constexpr int kQuitUnloadTimeoutMs = 500;

QDBusMessage scriptingCall(const char* method) {
    return QDBusMessage::createMethodCall(
        QString::fromLatin1(KWinScriptLoader::kKWinService), QString::fromLatin1(kScriptingPath),
        QString::fromLatin1(kScriptingInterface), QString::fromLatin1(method));
}

QDBusMessage unloadCall() {
    QDBusMessage call = scriptingCall("unloadScript");
    call << QString::fromLatin1(KWinScriptLoader::kPluginName);
    return call;
}

std::string errorOf(const QDBusMessage& reply) {
    return reply.errorMessage().isEmpty() ? reply.errorName().toStdString()
                                          : reply.errorMessage().toStdString();
}

} // namespace

KWinScriptLoader::KWinScriptLoader(QDBusConnection bus, QString scriptPath, QString runtimeFolder,
                                   const TraceLog& trace)
    : m_bus(std::move(bus))
    , m_scriptPath(std::move(scriptPath))
    , m_runtimeFolder(std::move(runtimeFolder))
    , m_nonce(RandomToken::make())
    , m_trace(trace)
    , m_watcher(QString::fromLatin1(kKWinService), m_bus,
                QDBusServiceWatcher::WatchForOwnerChange) {
    connect(&m_watcher, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString&, const QString&, const QString& newOwner) {
                ownerChanged(newOwner);
            });
    m_retryTimer.setSingleShot(true);
    connect(&m_retryTimer, &QTimer::timeout, this, [this] { attempt(); });
    m_helloTimer.setSingleShot(true);
    m_helloTimer.setInterval(kHelloDeadline);
    connect(&m_helloTimer, &QTimer::timeout, this, [this] {
        // KWin numbers scripts by its count of them, so after an unload `run` may have started
        // another script, or the load may have failed inside KWin without a word.
        attemptFailed("the agent did not say hello within " +
                      std::to_string(kHelloDeadline.count() / 1000) + " s of its run");
    });
}

KWinScriptLoader::~KWinScriptLoader() {
    removePrivateCopy();
}

QString KWinScriptLoader::findScript(const QString& executableFolder) {
    // From a build folder: the build copies the agent beside the program's folder.
    const QStringList candidates{executableFolder + QStringLiteral("/../kwin/paneforge-agent.js"),
                                 executableFolder +
                                     QStringLiteral("/../share/paneforge/kwin/paneforge-agent.js"),
                                 QStringLiteral(PANEFORGE_INSTALLED_AGENT)};
    for (const QString& candidate : candidates) {
        const QFileInfo info(candidate);
        if (info.isFile() && info.isReadable())
            return info.canonicalFilePath();
    }
    return {};
}

void KWinScriptLoader::start(std::function<void(Expected<Done>)> firstOutcome) {
    m_firstOutcome = std::move(firstOutcome);
    attempt();
}

void KWinScriptLoader::reportFirstOutcome(Expected<Done> outcome) {
    if (auto report = std::move(m_firstOutcome)) {
        m_firstOutcome = nullptr;
        report(std::move(outcome));
    }
}

void KWinScriptLoader::attempt() {
    ++m_attempt;
    m_helloSinceAttempt = false;
    m_retryTimer.stop();
    m_helloTimer.stop();
    if (m_scriptPath.isEmpty()) {
        m_trace.write("kwin: the agent script is not installed");
        reportFirstOutcome(Error{"the agent script is not installed"});
        return;
    }
    const Expected<QString> copy = writePrivateCopy();
    if (!copy) {
        m_trace.write("kwin: " + copy.error().description);
        reportFirstOutcome(copy.error());
        return;
    }
    m_copyPath = copy.value();
    checkLeftover();
}

void KWinScriptLoader::checkLeftover() {
    QDBusMessage isLoaded = scriptingCall("isScriptLoaded");
    isLoaded << QString::fromLatin1(kPluginName);
    callKWin(isLoaded, [this](const QDBusMessage& reply) {
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
            attemptFailed("KWin's scripting interface does not answer: " + errorOf(reply));
            return;
        }
        if (!reply.arguments().constFirst().toBool()) {
            loadCopy();
            return;
        }
        // A leftover of a crashed run, or the agent that went silent: KWin loads a plugin name
        // once, so it goes first.
        m_trace.write("kwin: unloading an agent loaded earlier");
        callKWin(unloadCall(), [this](const QDBusMessage& unloaded) {
            if (unloaded.type() != QDBusMessage::ReplyMessage)
                m_trace.write("kwin: unloading the earlier agent failed: " + errorOf(unloaded));
            loadCopy();
        });
    });
}

void KWinScriptLoader::loadCopy() {
    QDBusMessage loadScript = scriptingCall("loadScript");
    loadScript << m_copyPath << QString::fromLatin1(kPluginName);
    callKWin(loadScript, [this](const QDBusMessage& reply) {
        const int id = reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()
                           ? reply.arguments().constFirst().toInt()
                           : -1;
        if (id < 0) {
            attemptFailed("KWin did not load " + m_copyPath.toStdString() +
                          (reply.type() == QDBusMessage::ErrorMessage ? ": " + errorOf(reply)
                                                                      : std::string()));
            return;
        }
        runScript(id, true);
    });
}

void KWinScriptLoader::runScript(int id, bool kwin6Path) {
    // KWin 6 serves the script at /Scripting/Script<id>, 5.27 at /<id>.
    const QString path =
        kwin6Path ? QStringLiteral("/Scripting/Script%1").arg(id) : QStringLiteral("/%1").arg(id);
    const QDBusMessage run = QDBusMessage::createMethodCall(QString::fromLatin1(kKWinService), path,
                                                            QString::fromLatin1(kScriptInterface),
                                                            QStringLiteral("run"));
    callKWin(run, [this, id, kwin6Path, path](const QDBusMessage& reply) {
        if (reply.type() != QDBusMessage::ReplyMessage) {
            if (kwin6Path) {
                runScript(id, false);
                return;
            }
            m_bus.asyncCall(unloadCall(), static_cast<int>(kCallTimeout.count()));
            attemptFailed("KWin loaded the agent but could not run it: " + errorOf(reply));
            return;
        }
        m_trace.write("kwin: agent loaded as " + path.toStdString() + " from " +
                      m_scriptPath.toStdString());
        // The agent says hello as it starts, which may be before KWin's answer to `run`.
        if (!m_helloSinceAttempt)
            m_helloTimer.start();
        reportFirstOutcome(Done{});
    });
}

void KWinScriptLoader::agentSaidHello() {
    m_helloSinceAttempt = true;
    m_helloTimer.stop();
    m_retryTimer.stop();
    m_failedAttempts = 0;
    // KWin has read the script: the nonce need not stay on disk.
    removePrivateCopy();
}

void KWinScriptLoader::attemptFailed(const std::string& why) {
    ++m_attempt; // whatever of this attempt is still under way answers no one
    m_trace.write("kwin: loading the agent failed: " + why);
    reportFirstOutcome(Error{why});
    ++m_failedAttempts;
    scheduleRetry();
}

void KWinScriptLoader::scheduleRetry() {
    const int doublings = std::min(m_failedAttempts - 1, 16);
    const std::chrono::milliseconds delay = std::min<std::chrono::milliseconds>(
        kFirstRetryDelay * (1 << std::max(doublings, 0)), kLongestRetryDelay);
    m_trace.write("kwin: next attempt in " + std::to_string(delay.count()) + " ms");
    m_retryTimer.start(delay);
}

void KWinScriptLoader::reload(const std::string& why) {
    m_trace.write("kwin: loading the agent again: " + why);
    m_failedAttempts = 0;
    attempt();
}

void KWinScriptLoader::ownerChanged(const QString& newOwner) {
    m_trace.write("kwin: org.kde.KWin now " + (newOwner.isEmpty()
                                                   ? std::string("has no owner")
                                                   : "belongs to " + newOwner.toStdString()));
    ++m_attempt;
    m_retryTimer.stop();
    m_helloTimer.stop();
    if (newOwner.isEmpty())
        return;
    // A KWin that just took its name may not serve its scripting object yet: the first attempt
    // fails quickly and the next follows shortly.
    m_failedAttempts = 0;
    attempt();
}

void KWinScriptLoader::unloadAtQuit() {
    ++m_attempt;
    m_retryTimer.stop();
    m_helloTimer.stop();
    removePrivateCopy();
    const QDBusMessage reply = m_bus.call(unloadCall(), QDBus::Block, kQuitUnloadTimeoutMs);
    const bool unloaded = reply.type() == QDBusMessage::ReplyMessage &&
                          !reply.arguments().isEmpty() && reply.arguments().constFirst().toBool();
    m_trace.write(std::string("kwin: agent ") +
                  (unloaded ? "unloaded"
                            : "not unloaded (" +
                                  (reply.type() == QDBusMessage::ErrorMessage
                                       ? errorOf(reply)
                                       : std::string("it was not loaded")) +
                                  ")"));
}

void KWinScriptLoader::callKWin(const QDBusMessage& call,
                                std::function<void(const QDBusMessage&)> then) {
    const int attempt = m_attempt;
    auto* watcher = new QDBusPendingCallWatcher(
        m_bus.asyncCall(call, static_cast<int>(kCallTimeout.count())), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, attempt, then = std::move(then)](QDBusPendingCallWatcher* finished) {
                finished->deleteLater();
                if (attempt == m_attempt)
                    then(finished->reply());
            });
}

Expected<QString> KWinScriptLoader::writePrivateCopy() {
    QFile original(m_scriptPath);
    if (!original.open(QIODevice::ReadOnly))
        return Error{"cannot read the agent script " + m_scriptPath.toStdString() + ": " +
                     original.errorString().toStdString()};
    QByteArray script = original.readAll();
    const QByteArray line(kNonceLine);
    const qsizetype at = script.indexOf(line);
    if (at < 0 || script.indexOf(line, at + 1) >= 0)
        return Error{"the agent script " + m_scriptPath.toStdString() +
                     " has no single nonce line"};
    script.replace(at, line.size(), "var AGENT_NONCE = \"" + m_nonce.toLatin1() + "\";");

    if (m_runtimeFolder.isEmpty())
        return Error{"no runtime folder for the agent's private copy"};
    const QString folder = m_runtimeFolder + QStringLiteral("/paneforge");
    if (!QDir().mkpath(folder) ||
        !QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                           QFileDevice::ExeOwner))
        return Error{"cannot make the folder " + folder.toStdString()};
    const QString path =
        folder + QStringLiteral("/kwin-agent-%1.js").arg(QCoreApplication::applicationPid());
    QFile copy(path);
    // Owner-only before a byte of the script is in it.
    if (!copy.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        !copy.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) ||
        copy.write(script) != script.size() || !copy.flush())
        return Error{"cannot write the agent's copy " + path.toStdString() + ": " +
                     copy.errorString().toStdString()};
    return path;
}

void KWinScriptLoader::removePrivateCopy() {
    if (m_copyPath.isEmpty())
        return;
    if (!QFile::remove(m_copyPath) && QFileInfo::exists(m_copyPath))
        m_trace.write("kwin: cannot remove the agent's copy " + m_copyPath.toStdString());
    m_copyPath.clear();
}
