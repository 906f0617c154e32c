// AgentPlacementPlan: sends an agent that can act at a shortcut's press (KWin's) the frame each
// region shortcut gives on each screen now, so that the window moves without waiting for a
// round trip over the bus. Paneforge still decides: the press reaches it as before, and a frame
// it would not have chosen is set again or undone (AgentWindowSystem).
#pragma once

#include "logic/settings/SettingsStore.h"

#include <QObject>

#include <vector>

class AgentWindowSystem;
class BridgeService;
class TraceLog;
class WindowManager;

class AgentPlacementPlan final : public QObject {
    Q_OBJECT

public:
    struct Dependencies {
        AgentWindowSystem& windowSystem;
        BridgeService& bridge;
        WindowManager& windowManager;
        SettingsStore& settings;
        const TraceLog& trace;
    };
    explicit AgentPlacementPlan(Dependencies dependencies);
    ~AgentPlacementPlan() override;

private:
    // Several causes in one turn of the event loop send one plan.
    void schedule();
    void send();

    Dependencies m_deps;
    std::vector<SettingsStore::ObserverId> m_observers;
    bool m_scheduled = false;
};
