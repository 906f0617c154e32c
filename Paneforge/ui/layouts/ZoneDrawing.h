// ZoneDrawing: a layout's zones drawn into a rectangle, numbered, as the layout manager shows
// them on its monitors and its thumbnails. Classic (no zones) is drawn as an empty frame.
#pragma once

#include "logic/zones/ZoneLayout.h"

#include <QColor>
#include <QRectF>

class QPainter;

class ZoneDrawing {
public:
    static void paint(QPainter& painter, const QRectF& area, const ZoneLayout& layout,
                      const QColor& ink);
};
