// BridgeJson: rectangles as Paneforge writes them into its commands. What an agent sends is read
// by BridgeMessageReader alone, which checks it.
#pragma once

#include "logic/desktoprules/RootGeometry.h"

#include <QJsonObject>

namespace BridgeJson {

inline QJsonObject jsonFrom(const RootBox& box) {
    return QJsonObject{{QStringLiteral("x"), static_cast<qint64>(box.x)},
                       {QStringLiteral("y"), static_cast<qint64>(box.y)},
                       {QStringLiteral("width"), static_cast<qint64>(box.width)},
                       {QStringLiteral("height"), static_cast<qint64>(box.height)}};
}

} // namespace BridgeJson
