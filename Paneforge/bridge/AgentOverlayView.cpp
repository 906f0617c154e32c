// AgentOverlayView: screen space to the compositor's pixels, then one command.
#include "bridge/AgentOverlayView.h"

#include "bridge/AgentWindowSystem.h"
#include "bridge/BridgeJson.h"
#include "bridge/BridgeProtocol.h"
#include "bridge/BridgeService.h"
#include "logic/ports/ZoneOverlaySurface.h"
#include "logic/support/TraceLog.h"

#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>

// Only y is shifted, by the geometry's window space offset; x, width and height pass through. With
// an offset of 30, y = 100 enters the conversion as 130. The geometry is read at each call, so a
// preview follows the screen layout last reported.
RootBox AgentOverlayView::toRoot(const Rect& screenRect) const {
    // Screen space reaches the compositor's coordinates through window space, as windows do.
    const RootGeometry& geometry = m_system.geometry();
    return geometry.rootFromWindowSpace({screenRect.x, screenRect.y + geometry.windowSpaceOffset(),
                                         screenRect.width, screenRect.height});
}

void AgentOverlayView::showAt(const Rect& screenRect) {
    if (m_surfaceShown) {
        // m_surfaceShown is set only after a successful show on m_zoneSurface, so the pointer is
        // not null here. Hiding it first keeps two previews from standing at once.
        m_zoneSurface->hide();
        m_surfaceShown = false;
    }
    m_bridge.send(QJsonObject{{QStringLiteral("command"), QStringLiteral("showPreview")},
                              {QStringLiteral("frame"), BridgeJson::jsonFrom(toRoot(screenRect))}});
    m_shown = true;
}

// Returns false when there is no surface, when no screen holds the drop's centre, or when the
// surface reports an error; showZones then falls back to the agent.
bool AgentOverlayView::showOnSurface(const ZonePreview& preview) {
    if (!m_zoneSurface)
        return false;
    auto rect = [](const RootBox& box) {
        return Rect{static_cast<double>(box.x), static_cast<double>(box.y),
                    static_cast<double>(box.width), static_cast<double>(box.height)};
    };
    ZoneOverlaySurface::Scene scene;
    scene.zones.drop = rect(toRoot(preview.drop));
    for (const ZonePreview::Zone& zone : preview.zones)
        scene.zones.zones.push_back({rect(toRoot(zone.frame)), zone.number, zone.lit});
    // The zones lie on one monitor: the one holding the drop's centre.
    const Point centre{scene.zones.drop.x + scene.zones.drop.width / 2,
                       scene.zones.drop.y + scene.zones.drop.height / 2};
    // This error stands when the loop finds no screen, so the failure branch below has a
    // description to trace in that case too.
    Expected<Done> shown = Error{"no screen holds the zones"};
    for (const AgentScreen& screen : m_system.agentScreens()) {
        const Rect frame = rect(screen.frame);
        // Half-open bounds give a centre on a shared edge to one screen: with screens starting at
        // x = 0 and x = 1920, a centre at 1920 belongs to the second.
        if (frame.containsHalfOpen(centre)) {
            scene.outputName = screen.name;
            scene.outputFrame = frame;
            shown = m_zoneSurface->show(scene);
            break;
        }
    }
    if (!shown) {
        if (!m_surfaceFailureTraced && m_trace)
            m_trace->write("zones: shown as the compositor's outline of the drop frame only: " +
                           shown.error().description);
        // The flag silences only the trace line; the surface is tried again at the next preview.
        m_surfaceFailureTraced = true;
        return false;
    }
    m_surfaceShown = true;
    return true;
}

void AgentOverlayView::hideAgentPreview() {
    if (!m_shown)
        return;
    m_bridge.send(QJsonObject{{QStringLiteral("command"), QStringLiteral("hidePreview")}});
    m_shown = false;
}

// Tries three ways in order: Paneforge's own surface, the agent's drawing of all zones, and the
// agent's outline of the drop frame alone. An empty zone list skips the surface.
void AgentOverlayView::showZones(const ZonePreview& preview) {
    if (!preview.zones.empty() && showOnSurface(preview))
        return hideAgentPreview();
    if (m_surfaceShown) {
        // An earlier scene may still be up when this show failed or the list is empty; it has to
        // go before the agent draws.
        m_zoneSurface->hide();
        m_surfaceShown = false;
    }
    if (!m_system.agentShowsZones()) {
        showAt(preview.drop);
        return;
    }
    QJsonArray zones;
    // A layout holds no more zones than an agent draws; a longer list is cut, not refused.
    const std::size_t count = std::min(preview.zones.size(), BridgeProtocol::kMaxShownZones);
    for (std::size_t i = 0; i < count; ++i) {
        const ZonePreview::Zone& zone = preview.zones[i];
        zones.append(
            QJsonObject{{QStringLiteral("frame"), BridgeJson::jsonFrom(toRoot(zone.frame))},
                        {QStringLiteral("number"), zone.number},
                        {QStringLiteral("lit"), zone.lit}});
    }
    m_bridge.send(
        QJsonObject{{QStringLiteral("command"), QStringLiteral("showZones")},
                    {QStringLiteral("zones"), zones},
                    {QStringLiteral("drop"), BridgeJson::jsonFrom(toRoot(preview.drop))}});
    m_shown = true;
}

// Each hide is guarded by its own flag, so closing twice sends nothing the second time.
void AgentOverlayView::close() {
    if (m_surfaceShown) {
        m_zoneSurface->hide();
        m_surfaceShown = false;
    }
    hideAgentPreview();
}
