// ZonePainter: how a drag's zones look, wherever they are drawn (Paneforge's X11 overlay window,
// its Wayland layer surface): every zone faintly with its number, the lit ones in the preview's
// colour. Qt Gui only, so that a backend without Widgets can paint them too.
#pragma once

#include <QColor>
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

    // Paints the zones and their numbers (numberPath of each) within DIRTY, clearing it first.
    // OUTLINE: nothing blends (no compositor), so edges are opaque and no veil is drawn.
    static void paint(QPainter& painter, const std::vector<Zone>& zones,
                      const std::vector<QPainterPath>& numbers, const QRegion& dirty, bool outline);
};
