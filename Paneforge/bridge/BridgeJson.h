// BridgeJson: rectangles as the bridge's messages carry them.
#pragma once

#include "logic/x11rules/RootGeometry.h"

#include <QJsonObject>

namespace BridgeJson {

inline RootBox boxFrom(const QJsonObject& rect) {
    return RootBox{rect.value(QStringLiteral("x")).toInteger(),
                   rect.value(QStringLiteral("y")).toInteger(),
                   rect.value(QStringLiteral("width")).toInteger(),
                   rect.value(QStringLiteral("height")).toInteger()};
}

inline QJsonObject jsonFrom(const RootBox& box) {
    return QJsonObject{{QStringLiteral("x"), static_cast<qint64>(box.x)},
                       {QStringLiteral("y"), static_cast<qint64>(box.y)},
                       {QStringLiteral("width"), static_cast<qint64>(box.width)},
                       {QStringLiteral("height"), static_cast<qint64>(box.height)}};
}

} // namespace BridgeJson
