// OverlayWindow: the light-blue drag preview. It must never take focus or input, never appear in
// a taskbar and never activate Paneforge: the user is dragging another program's window.
#pragma once

#include "logic/placement/Rect.h"
#include "logic/ports/OverlayView.h"
#include "ui/overlay/ZonePainter.h"

#include <QWidget>

#include <QPainterPath>
#include <QRect>

#include <functional>
#include <vector>

class CompositorStatus;

class OverlayWindow : public QWidget, public OverlayView {
    Q_OBJECT
public:
    // Maps a screen-space rectangle to the desktop's native top-down pixel coordinates.
    using ToNativeGeometry = std::function<Rect(const Rect& screenRect)>;

    // sRGB (133, 196, 255) at a quarter opacity.
    static QColor fillColour();
    // Width in pixels of the outline drawn when nothing can blend the fill.
    static constexpr int kOutlineWidth = ZonePainter::kOutlineWidth;

    OverlayWindow(CompositorStatus& compositor, ToNativeGeometry toNative);
    ~OverlayWindow() override;

    void showAt(const Rect& screenRect) override;
    // Every zone of the monitor faintly with its number, the lit ones in the preview's colour.
    void showZones(const ZonePreview& preview) override;
    // Hides the preview; the same window is shown again by the next showAt.
    void close() override;

    // Whether the preview is drawn as an outline (no compositor) rather than a translucent fill.
    bool isOutline() const { return m_outline; }
    // The zones shown, in the window's own pixels; empty while a target is shown.
    using ShownZone = ZonePainter::Zone;
    const std::vector<ShownZone>& shownZones() const { return m_zones; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void setOutline(bool outline);
    void updateShape();
    QRect nativeRect(const Rect& screenRect) const;
    void paintZones(QPainter& painter, const QRegion& exposed);
    static QRegion ring(const QRect& rect, int width);
    QRegion zonesOutline();

    CompositorStatus& m_compositor;
    ToNativeGeometry m_toNative;
    bool m_outline = false;
    std::vector<ShownZone> m_zones;
    std::vector<ShownZone> m_nextZones; // kept for its capacity
    std::vector<QPainterPath> m_numberPaths;
    // The numbers as drawn, at the ratio they were drawn for; empty until first painted.
    std::vector<ZonePainter::NumberImage> m_numberImages;
    qreal m_numberImagesRatio = 0;
    // The zones the numbers' paths and shapes were made for.
    std::vector<ShownZone> m_numbersOf;
    // The numbers' shapes for the mask without a compositor; empty until first needed.
    QRegion m_numbers;
};
