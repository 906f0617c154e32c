// AgentPlacementPlan: the plan in the agent's coordinates, keyed by shortcut name and screen
// name, with each screen's work area so that the agent can tell a plan that is out of date.
#include "bridge/AgentPlacementPlan.h"

#include "bridge/AgentScreenRef.h"
#include "bridge/AgentShortcutBinder.h"
#include "bridge/AgentWindowRef.h"
#include "bridge/AgentWindowSystem.h"
#include "bridge/BridgeJson.h"
#include "bridge/BridgeService.h"
#include "logic/placement/WindowManager.h"
#include "logic/settings/SettingsKeys.h"
#include "logic/support/TraceLog.h"

#include <QJsonArray>
#include <QTimer>

AgentPlacementPlan::AgentPlacementPlan(Dependencies dependencies)
    : m_deps(dependencies) {
    m_deps.windowSystem.onPlanNeeded([this] { schedule(); });
    // What the frames depend on besides the screens.
    for (const SettingKey& key : {SettingsKeys::windowGap, SettingsKeys::cycleSizesOnRepeat,
                                  SettingsKeys::excludedApplications})
        m_observers.push_back(m_deps.settings.observe(key.name, [this] { schedule(); }));
    schedule();
}

AgentPlacementPlan::~AgentPlacementPlan() {
    m_deps.windowSystem.onPlanNeeded({});
    for (SettingsStore::ObserverId id : m_observers)
        m_deps.settings.removeObserver(id);
}

void AgentPlacementPlan::schedule() {
    if (m_scheduled)
        return;
    m_scheduled = true;
    QTimer::singleShot(0, this, [this] {
        m_scheduled = false;
        send();
    });
}

void AgentPlacementPlan::send() {
    if (!m_deps.windowSystem.agentMovesEarly() || !m_deps.bridge.hasSession() ||
        !m_deps.windowManager.isReady())
        return;
    const RootGeometry& geometry = m_deps.windowSystem.geometry();
    QJsonObject shortcuts;
    for (const WindowManager::PlannedPlacement& placement :
         m_deps.windowManager.plannedPlacements()) {
        const auto* screenRef = dynamic_cast<const AgentScreenRef*>(placement.screen.get());
        const auto screen =
            screenRef ? m_deps.windowSystem.screenNamed(screenRef->name()) : std::nullopt;
        if (!screen)
            continue;
        QJsonArray waitFrames;
        for (const Rect& frame : placement.waitFrames)
            waitFrames.append(BridgeJson::jsonFrom(geometry.rootFromWindowSpace(frame)));
        const QString name = QString::fromStdString(
            AgentShortcutBinder::shortcutName(SettingsKeys::shortcutKey(placement.target).name));
        QJsonArray perScreen = shortcuts.value(name).toArray();
        perScreen.append(
            QJsonObject{{QStringLiteral("screen"), QString::fromStdString(screen->name)},
                        {QStringLiteral("workArea"), BridgeJson::jsonFrom(screen->workArea)},
                        {QStringLiteral("frame"),
                         BridgeJson::jsonFrom(geometry.rootFromWindowSpace(placement.frame))},
                        {QStringLiteral("wait"), waitFrames}});
        shortcuts.insert(name, perScreen);
    }
    QJsonArray leftAlone;
    for (const WindowPtr& window : m_deps.windowManager.windowsLeftAlone())
        if (const auto* agentWindow = dynamic_cast<const AgentWindowRef*>(window.get()))
            leftAlone.append(QString::fromStdString(agentWindow->state().id));
    m_deps.bridge.send(QJsonObject{{QStringLiteral("command"), QStringLiteral("plan")},
                                   {QStringLiteral("shortcuts"), shortcuts},
                                   {QStringLiteral("leaveAlone"), leftAlone}});
    m_deps.trace.write("plan: frames of " + std::to_string(shortcuts.size()) +
                       " shortcuts sent to the agent");
}
