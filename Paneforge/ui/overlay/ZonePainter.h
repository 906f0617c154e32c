// ZonePainter: how a drag's zones look, wherever they are drawn (Paneforge's X11 overlay window,
// its Wayland layer surface): every zone faintly with its number, the lit ones in the preview's
// colour. Qt Gui only, so that a backend without Widgets can paint them too.
#pragma once

#include <QColor>
#include <QImage>
#include <QPainterPath>
#include <QRect>
#include <QRegion>

#include <vector>

class QPainter;

class ZonePainter {
public:
    struct Zone {
        QRect rect;
        int number = 0;
        bool lit = false;
    };

    // sRGB (133, 196, 255) at a quarter opacity.
    static QColor fillColour();
    // Width in pixels of a lit zone's edge, and of the outline drawn when nothing can blend.
    static constexpr int kOutlineWidth = 6;

    // The zone's number as a path centred in it, sized to the zone, and its dark rim's width.
    static QPainterPath numberPath(const Zone& zone);
    static qreal rimWidth(const QPainterPath& number);

    // A number drawn once, for a window that repaints its zones as the light moves: stroking
    // the rim anew at every change costs more than filling the zone.
    struct NumberImage {
        QImage image;
        // On a whole device pixel, so the figure keeps its place within a pixel.
        QPointF topLeft;
    };
    static NumberImage numberImage(const QPainterPath& number, qreal devicePixelRatio);

    // Paints the zones and their numbers (numberPath of each) within DIRTY, clearing it first.
    // OUTLINE: nothing blends (no compositor), so edges are opaque and no veil is drawn.
    static void paint(QPainter& painter, const std::vector<Zone>& zones,
                      const std::vector<QPainterPath>& numbers, const QRegion& dirty, bool outline);
    // The same with the numbers drawn beforehand (numberImage of each numberPath).
    static void paint(QPainter& painter, const std::vector<Zone>& zones,
                      const std::vector<NumberImage>& numbers, const QRegion& dirty, bool outline);

private:
    static void paintZones(QPainter& painter, const std::vector<Zone>& zones, const QRegion& dirty,
                           bool outline);
    static void drawNumber(QPainter& painter, const QPainterPath& number);
};
