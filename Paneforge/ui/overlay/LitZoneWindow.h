// LitZoneWindow: one zone of the drag preview as it looks lit, drawn once and kept mapped while a
// drag goes on, so that moving the light changes shapes rather than repaints zones. Shows only
// what the preview would show there; never takes focus or input.
#pragma once

#include <QRegion>
#include <QWidget>

#include <functional>

class LitZoneWindow : public QWidget {
    Q_OBJECT
public:
    // Paints the preview's pixels of REGION, given in the preview's own coordinates; the painter
    // is already placed so that those coordinates land where they belong.
    using Paint = std::function<void(QPainter& painter, const QRegion& region)>;

    // PLACE: where the zone lies within the preview, in the preview's coordinates.
    LitZoneWindow(const QRect& place, Paint paint);

    // Shown over the zone at that offset of the preview, on top.
    void showOver(const QPoint& previewOrigin);
    // Out of sight but still mapped and in place, so its pixels stay drawn for the next time.
    void park();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRect m_place;
    Paint m_paint;
    bool m_parked = true;
};
