// ZoneDrawing: the number's size follows the zone's, so a small thumbnail stays legible.
#include "ui/layouts/ZoneDrawing.h"

#include <QPainter>

#include <algorithm>

// Scales each zone, given as fractions of the area, into place and numbers it from 1 in list
// order: x 0.5 in an area 106 wide starting at 3 lands at 56. The painter's state is restored, so
// callers keep their pen and font.
void ZoneDrawing::paint(QPainter& painter, const QRectF& area, const ZoneLayout& layout,
                        const QColor& ink) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = ink;
    fill.setAlphaF(0.18);
    for (std::size_t i = 0; i < layout.zones().size(); ++i) {
        const Rect& zone = layout.zones()[i];
        const QRectF drawn(area.x() + zone.x * area.width(), area.y() + zone.y * area.height(),
                           zone.width * area.width(), zone.height * area.height());
        const QRectF inset = drawn.adjusted(1.5, 1.5, -1.5, -1.5);
        painter.setPen(QPen(ink, 1));
        painter.setBrush(fill);
        painter.drawRoundedRect(inset, 2, 2);
        QFont font = painter.font();
        // A 50 by 65 inset gives 22 pixels; 8 is the floor, however small the zone.
        font.setPixelSize(
            std::max(8, static_cast<int>(std::min(inset.width(), inset.height()) / 2.2)));
        font.setBold(true);
        painter.setFont(font);
        painter.drawText(inset, Qt::AlignCenter, QString::number(i + 1));
    }
    painter.restore();
}
