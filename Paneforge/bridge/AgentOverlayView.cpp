// AgentOverlayView: screen space to the compositor's pixels, then one command.
#include "bridge/AgentOverlayView.h"

#include "bridge/AgentWindowSystem.h"
#include "bridge/BridgeJson.h"
#include "bridge/BridgeService.h"

#include <QJsonObject>

void AgentOverlayView::showAt(const Rect& screenRect) {
    // Screen space reaches the compositor's coordinates through window space, as windows do.
    const RootGeometry& geometry = m_system.geometry();
    const RootBox box =
        geometry.rootFromWindowSpace({screenRect.x, screenRect.y + geometry.windowSpaceOffset(),
                                      screenRect.width, screenRect.height});
    m_bridge.send(QJsonObject{{QStringLiteral("command"), QStringLiteral("showPreview")},
                              {QStringLiteral("frame"), BridgeJson::jsonFrom(box)}});
    m_shown = true;
}

void AgentOverlayView::close() {
    if (!m_shown)
        return;
    m_bridge.send(QJsonObject{{QStringLiteral("command"), QStringLiteral("hidePreview")}});
    m_shown = false;
}
