// ZonePainter: white figures with a dark rim read on light and dark desktops alike.
#include "ui/overlay/ZonePainter.h"

#include <QFont>
#include <QPainter>
#include <QPen>

#include <algorithm>

namespace {

// Unlit zones: a faint veil with a thin edge, so the desktop beneath stays readable.
QColor veilColour() {
    return QColor::fromRgbF(.5f, .55f, .62f, .14f);
}
constexpr int kEdgeWidth = 2;

void fillRing(QPainter& painter, const QRect& r, int width, const QColor& colour) {
    painter.fillRect(QRect(r.left(), r.top(), r.width(), width), colour);
    painter.fillRect(QRect(r.left(), r.bottom() - width + 1, r.width(), width), colour);
    painter.fillRect(QRect(r.left(), r.top(), width, r.height()), colour);
    painter.fillRect(QRect(r.right() - width + 1, r.top(), width, r.height()), colour);
}

} // namespace

QColor ZonePainter::fillColour() {
    return QColor::fromRgbF(133 / 255.f, 196 / 255.f, 1.f, .25f);
}

QPainterPath ZonePainter::numberPath(const Zone& zone) {
    QFont font;
    font.setBold(true);
    // Large enough to read across the room, never larger than the zone can hold.
    font.setPixelSize(std::clamp(std::min(zone.rect.width(), zone.rect.height()) / 4, 12, 160));
    QPainterPath path;
    path.addText(0, 0, font, QString::number(zone.number));
    const QRectF box = path.boundingRect();
    path.translate(QPointF(zone.rect.center()) + QPointF(.5, .5) - box.center());
    return path;
}

qreal ZonePainter::rimWidth(const QPainterPath& number) {
    return std::max<qreal>(2, number.boundingRect().height() / 14);
}

void ZonePainter::paint(QPainter& painter, const std::vector<Zone>& zones,
                        const std::vector<QPainterPath>& numbers, const QRegion& dirty,
                        bool outline) {
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.setClipRegion(dirty);
    painter.fillRect(dirty.boundingRect(), Qt::transparent);
    QColor lit = fillColour();
    QColor litEdge = fillColour();
    litEdge.setAlphaF(1.f);
    if (outline)
        lit.setAlphaF(1.f);
    for (const Zone& zone : zones) {
        if (!dirty.intersects(zone.rect))
            continue;
        if (!outline)
            painter.fillRect(zone.rect, zone.lit ? lit : veilColour());
        if (zone.lit) {
            fillRing(painter, zone.rect, kOutlineWidth, litEdge);
        } else if (outline) {
            // As wide as a lit edge, so the window's shape stays as the light moves; a muted
            // band between dark lines.
            fillRing(painter, zone.rect, kOutlineWidth, QColor(20, 24, 30));
            fillRing(painter, zone.rect.adjusted(1, 1, -1, -1), kOutlineWidth - 2,
                     QColor(150, 162, 180));
        } else {
            // Dark outside, light inside: the edge shows on any desktop.
            fillRing(painter, zone.rect, kEdgeWidth, QColor(20, 24, 30));
            fillRing(painter, zone.rect.adjusted(1, 1, -1, -1), kEdgeWidth - 1,
                     QColor(240, 244, 250));
        }
    }
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.setRenderHint(QPainter::Antialiasing);
    for (const QPainterPath& path : numbers) {
        if (!dirty.intersects(path.boundingRect().toAlignedRect()))
            continue;
        painter.strokePath(path, QPen(QColor(20, 24, 30, 220), rimWidth(path), Qt::SolidLine,
                                      Qt::RoundCap, Qt::RoundJoin));
        painter.fillPath(path, QColor(255, 255, 255));
    }
}
