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
#include <memory>
#include <optional>
#include <vector>

class CompositorStatus;
class LitZoneWindow;

class OverlayWindow : public QWidget, public OverlayView {
    Q_OBJECT
public:
    // Maps a screen-space rectangle to the desktop's native top-down pixel coordinates.
    using ToNativeGeometry = std::function<Rect(const Rect& screenRect)>;

    // sRGB (133, 196, 255) at a quarter opacity.
    static QColor fillColour();
    // Width in pixels of the outline drawn when nothing can blend the fill.
    static constexpr int kOutlineWidth = ZonePainter::kOutlineWidth;

    // What every window of the preview is: override-redirect, on top, never focused, an empty
    // input shape.
    static constexpr Qt::WindowFlags kWindowFlags =
        Qt::Tool | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint |
        // Override-redirect: no frame, no taskbar entry, no focus from the window manager, and
        // stacked above the managed window being dragged.
        Qt::X11BypassWindowManagerHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus |
        // An empty input shape: pointer events reach what lies beneath.
        Qt::WindowTransparentForInput;
    static void preparePreviewWindow(QWidget& window);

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
    void hideEvent(QHideEvent* event) override;

private:
    void setOutline(bool outline);
    void updateShape();
    QRect nativeRect(const Rect& screenRect) const;
    void paintZones(QPainter& painter, const QRegion& exposed);
    static QRegion ring(const QRect& rect, int width);
    QRegion zonesOutline();
    // The one lit zone a window of its own can show, if any.
    std::optional<std::size_t> zoneForLitWindow(const std::vector<ShownZone>& zones) const;
    void showLitWindow(std::optional<std::size_t> zone);
    void paintPicture(QPainter& painter, const QRegion& region,
                      std::optional<std::size_t> litAlone);
    void ensureNumberImages();
    QRegion litWindowHole() const;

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
    // With a compositor, a single lit zone is shown by a window of its own above a hole in this
    // one, which then draws every zone unlit: the light moves without repainting zones.
    std::vector<std::unique_ptr<LitZoneWindow>> m_litWindows; // by zone, made when first lit
    std::optional<std::size_t> m_litWindowZone;
    // What this window has painted since it was last shown or resized: its shape may uncover
    // only pixels drawn before.
    QRegion m_painted;
};
