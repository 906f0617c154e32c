// KGlobalAccelKeys: gives the shortcuts the KWin agent registered their keys on KDE's shortcut
// service (org.kde.kglobalaccel), which otherwise keeps the first key it ever saw for them.
#pragma once

#include "bridge/ShortcutKeyAssigner.h"

#include <QDBusConnection>

class TraceLog;

class KGlobalAccelKeys final : public ShortcutKeyAssigner {
public:
    KGlobalAccelKeys(QDBusConnection bus, const TraceLog& trace)
        : m_bus(std::move(bus))
        , m_trace(trace) {}
    BindingStatus assign(const std::string& name, const std::string& text,
                         const std::optional<Shortcut>& shortcut) override;

private:
    QDBusConnection m_bus;
    const TraceLog& m_trace;
};
