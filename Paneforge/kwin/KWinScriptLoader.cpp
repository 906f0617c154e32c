// KWinScriptLoader: org.kde.kwin.Scripting calls; every failure is a value and a trace line.
#include "kwin/KWinScriptLoader.h"

#include "logic/support/TraceLog.h"

#include <QDBusMessage>
#include <QDBusReply>
#include <QFileInfo>
#include <QTimer>

namespace {

constexpr const char* kScriptingPath = "/Scripting";
constexpr const char* kScriptingInterface = "org.kde.kwin.Scripting";
constexpr const char* kScriptInterface = "org.kde.kwin.Script";

QDBusMessage scriptingCall(const char* method) {
    return QDBusMessage::createMethodCall(
        QString::fromLatin1(KWinScriptLoader::kKWinService), QString::fromLatin1(kScriptingPath),
        QString::fromLatin1(kScriptingInterface), QString::fromLatin1(method));
}

} // namespace

KWinScriptLoader::KWinScriptLoader(QDBusConnection bus, QString scriptPath, const TraceLog& trace)
    : m_bus(std::move(bus))
    , m_scriptPath(std::move(scriptPath))
    , m_trace(trace)
    , m_watcher(QString::fromLatin1(kKWinService), m_bus,
                QDBusServiceWatcher::WatchForOwnerChange) {
    connect(&m_watcher, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString&, const QString&, const QString& newOwner) {
                ownerChanged(newOwner);
            });
}

KWinScriptLoader::~KWinScriptLoader() = default;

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

Expected<Done> KWinScriptLoader::load() {
    if (m_scriptPath.isEmpty())
        return Error{"the agent script is not installed"};
    QDBusMessage isLoaded = scriptingCall("isScriptLoaded");
    isLoaded << QString::fromLatin1(kPluginName);
    const QDBusReply<bool> loaded = m_bus.call(isLoaded);
    if (!loaded.isValid())
        return Error{"KWin's scripting interface does not answer: " +
                     loaded.error().message().toStdString()};
    if (loaded.value()) {
        m_trace.write("kwin: unloading an agent left from an earlier run");
        unload();
    }
    QDBusMessage loadScript = scriptingCall("loadScript");
    loadScript << m_scriptPath << QString::fromLatin1(kPluginName);
    const QDBusReply<int> id = m_bus.call(loadScript);
    if (!id.isValid() || id.value() < 0)
        return Error{"KWin did not load " + m_scriptPath.toStdString() +
                     (id.isValid() ? std::string() : ": " + id.error().message().toStdString())};
    // KWin 6 serves the script at /Scripting/Script<id>, 5.27 at /<id>.
    for (const QString& path : {QStringLiteral("/Scripting/Script%1").arg(id.value()),
                                QStringLiteral("/%1").arg(id.value())}) {
        const QDBusMessage run = QDBusMessage::createMethodCall(
            QString::fromLatin1(kKWinService), path, QString::fromLatin1(kScriptInterface),
            QStringLiteral("run"));
        const QDBusMessage reply = m_bus.call(run);
        if (reply.type() == QDBusMessage::ReplyMessage) {
            m_loaded = true;
            m_trace.write("kwin: agent loaded as " + path.toStdString() + " from " +
                          m_scriptPath.toStdString());
            return Done{};
        }
    }
    unload();
    return Error{"KWin loaded the agent but could not run it"};
}

bool KWinScriptLoader::unload() {
    QDBusMessage call = scriptingCall("unloadScript");
    call << QString::fromLatin1(kPluginName);
    const QDBusReply<bool> reply = m_bus.call(call);
    m_loaded = false;
    const bool unloaded = reply.isValid() && reply.value();
    m_trace.write(std::string("kwin: agent ") + (unloaded ? "unloaded" : "was not loaded"));
    return unloaded;
}

void KWinScriptLoader::ownerChanged(const QString& newOwner) {
    m_trace.write("kwin: org.kde.KWin now " + (newOwner.isEmpty()
                                                   ? std::string("has no owner")
                                                   : "belongs to " + newOwner.toStdString()));
    m_loaded = false;
    if (m_kwinChanged)
        m_kwinChanged(newOwner);
    if (!newOwner.isEmpty())
        loadWithRetries(20);
}

void KWinScriptLoader::loadWithRetries(int attemptsLeft) {
    // A KWin that just took its name may not serve its scripting object yet.
    const auto loaded = load();
    if (loaded)
        return;
    m_trace.write("kwin: loading the agent failed: " + loaded.error().description);
    if (attemptsLeft > 1)
        QTimer::singleShot(250, this, [this, attemptsLeft] { loadWithRetries(attemptsLeft - 1); });
}
