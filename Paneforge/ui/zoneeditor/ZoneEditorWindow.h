// ZoneEditorWindow: a layout drawn full screen on the monitor it is for, over the real desktop,
// with the editor's toolbar and the selected zone's measures. It draws what it is given (zones in
// fractions of the visible frame, splitters) and never reads or writes the layouts file itself:
// saving goes through the callback, and a Save the callback refuses keeps the editor open with the
// reason shown. When its monitor goes away the editor closes without saving.
#pragma once

#include "logic/ports/UiContext.h"
#include "logic/zoneeditor/ZoneEditKeyboard.h"
#include "logic/zoneeditor/ZoneEditSession.h"
#include "logic/zones/ZoneLayout.h"
#include "ui/zoneeditor/ZoneCanvas.h"

#include <QWidget>

#include <functional>
#include <memory>

class QScreen;
class ZoneEditorToolbar;
class ZoneMeasuresPanel;

class ZoneEditorWindow : public QWidget {
    Q_OBJECT
public:
    // Stores the edited layout; an error is shown in the editor in the user's language.
    using Save = std::function<Expected<Done>(ZoneLayout)>;
    // Asked before unsaved changes are dropped; true: drop them.
    using ConfirmDiscard = std::function<bool(const QString& question)>;

    // Opens the editor full screen on the monitor (found among Qt's screens by connector name,
    // else by its frame), or returns null with a trace line when no screen is that monitor. The
    // window deletes itself when closed. The context is copied.
    static ZoneEditorWindow* open(const UiContext& context, ZoneLayout layout,
                                  const MonitorIdentity& monitor, Save save,
                                  QWidget* parent = nullptr);

    // The Qt screen showing a monitor, or null.
    static QScreen* screenOf(const MonitorIdentity& monitor,
                             const std::optional<MonitorArea>& area);

    // Replaces the question asked on Cancel and Esc (a message box on the editor).
    void setConfirmDiscard(ConfirmDiscard confirm) { m_confirmDiscard = std::move(confirm); }
    const ZoneEditSession& session() const { return *m_session; }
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
    bool focusNextPrevChild(bool next) override;

private:
    ZoneEditorWindow(const UiContext& context, ZoneLayout layout, QScreen* screen,
                     const std::optional<MonitorArea>& area, Save save, QWidget* parent);
    // What a press on the canvas turned out to be, as the pointer moves and is released.
    struct Gesture {
        enum class Kind { none, click, selecting, splitter, number, moveZone, resizeZone };
        Kind kind = Kind::none;
        Point pressedAt;
        std::size_t index = 0;
        Rect startArea;
        ZoneEdges edges;
    };

    void refresh();
    void report(const EditOutcome& outcome, const char* what);
    void pointerPressed(Point at, Qt::KeyboardModifiers modifiers);
    void pointerMoved(Point at, Qt::KeyboardModifiers modifiers);
    void pointerReleased(Point at, Qt::KeyboardModifiers modifiers);
    // Physical pixels between two points of the frame.
    double pixelDistance(Point a, Point b) const;
    ZoneEdges edgesNear(std::size_t zone, Point at) const;
    void mergeSelection();
    void saveAndClose();
    void cancel();
    void screenRemoved(QScreen* screen);
    void placeControls();
    void traceZones() const;
    void traceControls();

    // A copy: the caller's context may be a temporary; what it refers to outlives the window.
    UiContext m_context;
    ZoneLayout m_layout;
    QScreen* m_screen;
    Rect m_visibleArea{0, 0, 1, 1};
    // The visible frame's size in the monitor's physical pixels.
    Point m_framePixels;
    Save m_save;
    ConfirmDiscard m_confirmDiscard;
    std::unique_ptr<ZoneEditSession> m_session;
    std::unique_ptr<ZoneEditKeyboard> m_keyboard;
    Gesture m_gesture;
    std::vector<std::size_t> m_selection;
    // A key was pressed or the pointer pressed on the canvas: the focus shows as the selection.
    bool m_touched = false;
    std::optional<std::size_t> m_tracedFocus;
    std::vector<EditorZone> m_tracedZones;
    std::string m_tracedControls;
    ZoneCanvas* m_canvas = nullptr;
    ZoneEditorToolbar* m_toolbar = nullptr;
    ZoneMeasuresPanel* m_measures = nullptr;
};
