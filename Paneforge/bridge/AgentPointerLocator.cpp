// AgentPointerLocator: reads the window system's last move report.
#include "bridge/AgentPointerLocator.h"

#include "bridge/AgentWindowSystem.h"

Point AgentPointerLocator::pointerLocation() const {
    return m_system.lastPointer();
}

bool AgentPointerLocator::isLeftButtonDown() const {
    return m_system.isMoving();
}

std::optional<DragModifiers> AgentPointerLocator::dragModifiers() const {
    return m_system.lastModifiers();
}
