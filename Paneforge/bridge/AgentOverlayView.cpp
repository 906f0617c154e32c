// AgentOverlayView: screen space to the compositor's pixels, then one command.
#include "bridge/AgentOverlayView.h"

#include "bridge/AgentWindowSystem.h"
#include "bridge/BridgeJson.h"
#include "bridge/BridgeProtocol.h"
#include "bridge/BridgeService.h"

#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>

RootBox AgentOverlayView::toRoot(const Rect& screenRect) const {
    // Screen space reaches the compositor's coordinates through window space, as windows do.
    const RootGeometry& geometry = m_system.geometry();
    return geometry.rootFromWindowSpace({screenRect.x, screenRect.y + geometry.windowSpaceOffset(),
                                         screenRect.width, screenRect.height});
}

void AgentOverlayView::showAt(const Rect& screenRect) {
    m_bridge.send(QJsonObject{{QStringLiteral("command"), QStringLiteral("showPreview")},
                              {QStringLiteral("frame"), BridgeJson::jsonFrom(toRoot(screenRect))}});
    m_shown = true;
}

void AgentOverlayView::showZones(const ZonePreview& preview) {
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

void AgentOverlayView::close() {
    if (!m_shown)
        return;
    m_bridge.send(QJsonObject{{QStringLiteral("command"), QStringLiteral("hidePreview")}});
    m_shown = false;
}
