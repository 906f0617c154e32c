// ZonePainter: white figures with a dark rim read on light and dark desktops alike.
#include "ui/overlay/ZonePainter.h"

#include <QFont>
#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cmath>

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
    paintZones(painter, zones, dirty, outline);
    for (const QPainterPath& path : numbers)
        if (dirty.intersects(path.boundingRect().toAlignedRect()))
            drawNumber(painter, path);
}

void ZonePainter::paint(QPainter& painter, const std::vector<Zone>& zones,
                        const std::vector<NumberImage>& numbers, const QRegion& dirty,
                        bool outline) {
    paintZones(painter, zones, dirty, outline);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    for (const NumberImage& number : numbers) {
        const QRectF box(number.topLeft, number.image.deviceIndependentSize());
        if (dirty.intersects(box.toAlignedRect()))
            painter.drawImage(number.topLeft, number.image);
    }
}

ZonePainter::NumberImage ZonePainter::numberImage(const QPainterPath& number,
                                                  qreal devicePixelRatio) {
    // The rim reaches half its width beyond the figure; a pixel more for the antialiasing.
    const qreal margin = rimWidth(number) / 2 + 1;
    const QRectF box = number.boundingRect().adjusted(-margin, -margin, margin, margin);
    const QPoint deviceTopLeft(static_cast<int>(std::floor(box.left() * devicePixelRatio)),
                               static_cast<int>(std::floor(box.top() * devicePixelRatio)));
    const QSize size(
        static_cast<int>(std::ceil(box.right() * devicePixelRatio)) - deviceTopLeft.x(),
        static_cast<int>(std::ceil(box.bottom() * devicePixelRatio)) - deviceTopLeft.y());
    const QPointF topLeft = QPointF(deviceTopLeft) / devicePixelRatio;
    if (size.isEmpty())
        return {};
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(devicePixelRatio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.translate(-topLeft);
    drawNumber(painter, number);
    painter.end();
    return {std::move(image), topLeft};
}

void ZonePainter::drawNumber(QPainter& painter, const QPainterPath& number) {
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.strokePath(number, QPen(QColor(20, 24, 30, 220), rimWidth(number), Qt::SolidLine,
                                    Qt::RoundCap, Qt::RoundJoin));
    painter.fillPath(number, QColor(255, 255, 255));
}

void ZonePainter::paintZones(QPainter& painter, const std::vector<Zone>& zones,
                             const QRegion& dirty, bool outline) {
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.setClipRegion(dirty);
    // A filled zone replaces its pixels: only what lies between the zones needs clearing.
    // Clearing all of a zone first would write its area twice at every change of the light.
    QRegion between = dirty;
    if (!outline)
        for (const Zone& zone : zones)
            between -= zone.rect;
    for (const QRect& rect : between)
        painter.fillRect(rect, Qt::transparent);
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
}
