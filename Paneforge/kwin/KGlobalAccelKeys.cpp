// KGlobalAccelKeys: setShortcut with SetPresent | NoAutoloading, so the key given wins over the
// stored one; the reply holds the keys KDE actually gave.
#include "kwin/KGlobalAccelKeys.h"

#include "bridge/ShortcutKeyText.h"
#include "logic/support/TraceLog.h"

#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusReply>
#include <QList>
#include <QStringList>

namespace {

// KGlobalAccel::SetShortcutFlag
constexpr uint kSetPresent = 2;
constexpr uint kNoAutoloading = 4;

} // namespace

BindingStatus KGlobalAccelKeys::assign(const std::string& name, const std::string& text,
                                       const std::optional<Shortcut>& shortcut) {
    qDBusRegisterMetaType<QList<int>>();
    std::optional<int> key;
    if (shortcut) {
        key = ShortcutKeyText::qtKeyCombination(*shortcut);
        if (!key)
            return {BindingState::unavailable, "KDE cannot take this key"};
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
    const QDBusReply<QList<int>> reply = m_bus.call(call);
    if (!reply.isValid()) {
        m_trace.write("kwin: KDE's shortcut service refused " + name + ": " +
                      reply.error().message().toStdString());
        return {BindingState::unavailable, "KDE's shortcut service does not answer"};
    }
    if (!key)
        return {BindingState::noShortcut, {}};
    if (reply.value().contains(*key))
        return {BindingState::active, {}};
    return {BindingState::taken, "another KDE shortcut has this key"};
}
