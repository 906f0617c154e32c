// AgentOverlayView: the drag preview drawn by the compositor itself (KWin's outline), placed by
// Paneforge's geometry. Paneforge draws no window of its own on Wayland.
#pragma once

#include "logic/desktoprules/RootGeometry.h"
#include "logic/ports/OverlayView.h"

class AgentWindowSystem;
class BridgeService;

class AgentOverlayView final : public OverlayView {
public:
    AgentOverlayView(BridgeService& bridge, const AgentWindowSystem& system)
        : m_bridge(bridge)
        , m_system(system) {}
    void showAt(const Rect& screenRect) override;
    // Every zone with its number, the lit ones, and the drop frame, for the agent to draw.
    void showZones(const ZonePreview& preview) override;
    void close() override;

private:
    RootBox toRoot(const Rect& screenRect) const;

    BridgeService& m_bridge;
    const AgentWindowSystem& m_system;
    bool m_shown = false;
};
