// AgentOverlayView: the drag preview drawn by the compositor itself (KWin's outline), placed by
// Paneforge's geometry. Paneforge draws no window of its own on Wayland.
#pragma once

#include "logic/ports/OverlayView.h"

class AgentWindowSystem;
class BridgeService;

class AgentOverlayView final : public OverlayView {
public:
    AgentOverlayView(BridgeService& bridge, const AgentWindowSystem& system)
        : m_bridge(bridge)
        , m_system(system) {}
    void showAt(const Rect& screenRect) override;
    void close() override;

private:
    BridgeService& m_bridge;
    const AgentWindowSystem& m_system;
    bool m_shown = false;
};
