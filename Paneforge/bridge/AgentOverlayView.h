// AgentOverlayView: the drag preview drawn by the compositor itself (KWin's outline), placed by
// Paneforge's geometry. A monitor's zones go to a surface of Paneforge's own where the desktop
// gives one (KWin's layer shell), else to the agent.
#pragma once

#include "logic/desktoprules/RootGeometry.h"
#include "logic/ports/OverlayView.h"

class AgentWindowSystem;
class BridgeService;
class TraceLog;
class ZoneOverlaySurface;

class AgentOverlayView final : public OverlayView {
public:
    AgentOverlayView(BridgeService& bridge, const AgentWindowSystem& system)
        : m_bridge(bridge)
        , m_system(system) {}
    // ZONES draws the zones while it can; where it cannot, the agent does, with a trace line.
    AgentOverlayView(BridgeService& bridge, const AgentWindowSystem& system,
                     ZoneOverlaySurface& zones, const TraceLog& trace)
        : m_bridge(bridge)
        , m_system(system)
        , m_zoneSurface(&zones)
        , m_trace(&trace) {}
    void showAt(const Rect& screenRect) override;
    // Every zone with its number, the lit ones, and the drop frame, for the agent to draw.
    void showZones(const ZonePreview& preview) override;
    void close() override;

private:
    RootBox toRoot(const Rect& screenRect) const;
    bool showOnSurface(const ZonePreview& preview);
    void hideAgentPreview();

    BridgeService& m_bridge;
    const AgentWindowSystem& m_system;
    ZoneOverlaySurface* m_zoneSurface = nullptr;
    const TraceLog* m_trace = nullptr;
    bool m_shown = false;
    bool m_surfaceShown = false;
    // The surface's failure is traced once, not at every zone of every drag.
    bool m_surfaceFailureTraced = false;
};
