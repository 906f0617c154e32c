// ZoneEditorWindow: a layout drawn full screen on the monitor it is for, over the real desktop,
// with the editor's toolbar and the selected zone's measures. It draws what it is given (zones in
// fractions of the visible frame, splitters) and never reads or writes the layouts file itself:
// saving goes through the callback.
#pragma once

#include "logic/ports/UiContext.h"
#include "logic/zones/ZoneLayout.h"
#include "ui/zoneeditor/ZoneCanvas.h"

#include <QWidget>

#include <functional>

class QScreen;
class ZoneEditorToolbar;
class ZoneMeasuresPanel;

class ZoneEditorWindow : public QWidget {
    Q_OBJECT
public:
    using Save = std::function<void(ZoneLayout)>;

    // Opens the editor full screen on the monitor (found among Qt's screens by connector name,
    // else by its frame), or returns null with a trace line when no screen is that monitor. The
    // window deletes itself when closed. The context is copied.
    static ZoneEditorWindow* open(const UiContext& context, ZoneLayout layout,
                                  const MonitorIdentity& monitor, Save save,
                                  QWidget* parent = nullptr);

    // The Qt screen showing a monitor, or null.
    static QScreen* screenOf(const MonitorIdentity& monitor,
                             const std::optional<MonitorArea>& area);

    // What the canvas draws, replaced as a whole.
    void showZones(std::vector<ZoneCanvas::Zone> zones,
                   std::vector<ZoneCanvas::Splitter> splitters);
    // The visible frame in fractions of the monitor: where the zones are drawn.
    Rect visibleArea() const { return m_visibleArea; }
    QScreen* monitorScreen() const { return m_screen; }
    ZoneCanvas& canvas() { return *m_canvas; }

signals:
    void closing();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    ZoneEditorWindow(const UiContext& context, ZoneLayout layout, QScreen* screen,
                     const std::optional<MonitorArea>& area, Save save, QWidget* parent);
    void select(std::optional<std::size_t> index);
    void saveAndClose();
    void placeControls();
    void traceZones() const;

    // A copy: the caller's context may be a temporary; what it refers to outlives the window.
    UiContext m_context;
    ZoneLayout m_layout;
    QScreen* m_screen;
    Rect m_visibleArea{0, 0, 1, 1};
    // The visible frame's size in the monitor's physical pixels.
    Point m_framePixels;
    Save m_save;
    ZoneCanvas* m_canvas = nullptr;
    ZoneEditorToolbar* m_toolbar = nullptr;
    ZoneMeasuresPanel* m_measures = nullptr;
};
