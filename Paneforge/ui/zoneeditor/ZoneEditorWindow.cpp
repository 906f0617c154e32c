// ZoneEditorWindow: on X11 an override-redirect window covering the monitor's rectangle: a
// full-screen window is put where the window manager chooses (xfwm4 makes it full screen on the
// monitor it places new windows on, whatever position was asked for), so only a window it does
// not manage lands on the chosen monitor everywhere. Such a window has no focus unless it takes
// it, so it takes it when shown and again on every press. On Wayland Qt asks for full screen on
// the window's own output (xdg_toplevel.set_fullscreen), so the compositor places it there.
#include "ui/zoneeditor/ZoneEditorWindow.h"

#include "logic/app/Localizer.h"
#include "logic/support/TraceLog.h"
#include "ui/zoneeditor/EditorKeyEvent.h"
#include "ui/zoneeditor/ZoneEditorToolbar.h"
#include "ui/zoneeditor/ZoneMeasuresPanel.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>

namespace {

// The monitor's frame in Qt's (top-down) desktop coordinates: screen space puts the primary's
// lower-left corner at the origin with y up.
QRect nativeFrame(const Rect& frame) {
    const QScreen* primary = QGuiApplication::primaryScreen();
    if (primary == nullptr)
        return {};
    const QRect p = primary->geometry();
    return QRect(static_cast<int>(std::lround(p.x() + frame.x)),
                 static_cast<int>(std::lround(p.y() + p.height() - frame.maxY())),
                 static_cast<int>(std::lround(frame.width)),
                 static_cast<int>(std::lround(frame.height)));
}

Rect visibleFraction(const MonitorArea& area) {
    const Rect& f = area.frame;
    const Rect& v = area.visibleFrame;
    if (f.isEmpty() || v.isEmpty())
        return {0, 0, 1, 1};
    return {(v.x - f.x) / f.width, (f.maxY() - v.maxY()) / f.height, v.width / f.width,
            v.height / f.height};
}

// How near (logical pixels) the pointer must be to a splitter or a canvas zone's edge to take it.
constexpr double kGrabLogicalPixels = 8;

Snapping snappingFor(Qt::KeyboardModifiers modifiers) {
    return modifiers.testFlag(Qt::AltModifier) ? Snapping::off : Snapping::on;
}

} // namespace

QScreen* ZoneEditorWindow::screenOf(const MonitorIdentity& monitor,
                                    const std::optional<MonitorArea>& area) {
    const QList<QScreen*> screens = QGuiApplication::screens();
    for (QScreen* screen : screens)
        if (screen->name().toStdString() == monitor.connector)
            return screen;
    // Qt and the window system may name the same output differently (Qt takes the output's
    // name where the window system took the RandR monitor's, or the reverse): the screen that
    // covers the same rectangle is the one.
    if (!area)
        return nullptr;
    const QRect frame = nativeFrame(area->frame);
    for (QScreen* screen : screens)
        if (screen->geometry() == frame)
            return screen;
    return nullptr;
}

ZoneEditorWindow* ZoneEditorWindow::open(const UiContext& context, ZoneLayout layout,
                                         const MonitorIdentity& monitor, Save save,
                                         QWidget* parent) {
    const std::optional<MonitorArea> area =
        context.monitorArea ? context.monitorArea(monitor) : std::nullopt;
    QScreen* screen = screenOf(monitor, area);
    if (screen == nullptr) {
        context.trace.write("zone editor: no screen shows the monitor " + monitor.description() +
                            "; the editor is not opened");
        return nullptr;
    }
    if (screen->name().toStdString() != monitor.connector)
        context.trace.write("zone editor: no screen is named " + monitor.connector + "; " +
                            screen->name().toStdString() + " covers the same rectangle");
    if (!area)
        context.trace.write("zone editor: the visible frame of " + monitor.description() +
                            " is unknown; the whole monitor is drawn as visible");
    auto* window =
        new ZoneEditorWindow(context, std::move(layout), screen, area, std::move(save), parent);
    window->setScreen(screen);
    window->setGeometry(screen->geometry());
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        window->setWindowFlag(Qt::X11BypassWindowManagerHint);
        window->show();
    } else {
        window->showFullScreen();
    }
    window->raise();
    // A window the window manager does not manage gets the focus from Qt directly
    // (SetInputFocus once it is mapped).
    window->activateWindow();
    window->setFocus(Qt::ActiveWindowFocusReason);
    return window;
}

ZoneEditorWindow::ZoneEditorWindow(const UiContext& context, ZoneLayout layout, QScreen* screen,
                                   const std::optional<MonitorArea>& area, Save save,
                                   QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
    , m_context(context)
    , m_layout(std::move(layout))
    , m_screen(screen)
    , m_save(std::move(save))
    , m_confirmDiscard([this](const QString& question) {
        return QMessageBox::question(this, windowTitle(), question) == QMessageBox::Yes;
    }) {
    setObjectName(QStringLiteral("zoneEditor"));
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_TranslucentBackground);
    setWindowTitle(QString::fromStdString(context.localizer.text("ZoneEditor.Title"))
                       .arg(QString::fromStdString(m_layout.name())));
    const QSizeF logical = screen->geometry().size();
    if (area)
        m_visibleArea = visibleFraction(*area);
    const double scale = screen->devicePixelRatio();
    m_framePixels = {m_visibleArea.width * logical.width() * scale,
                     m_visibleArea.height * logical.height() * scale};
    m_session = std::make_unique<ZoneEditSession>(
        m_layout, EditorFrame{m_framePixels.x, m_framePixels.y, scale});
    m_keyboard = std::make_unique<ZoneEditKeyboard>(*m_session);

    m_canvas = new ZoneCanvas(this);
    m_canvas->setVisibleArea(m_visibleArea);
    m_toolbar = new ZoneEditorToolbar(context.localizer, this);
    m_measures = new ZoneMeasuresPanel(context.localizer, this);

    connect(m_canvas, &ZoneCanvas::pointerPressed, this,
            [this](Point at, Qt::KeyboardModifiers modifiers) { pointerPressed(at, modifiers); });
    connect(m_canvas, &ZoneCanvas::pointerMoved, this,
            [this](Point at, Qt::KeyboardModifiers modifiers) { pointerMoved(at, modifiers); });
    connect(m_canvas, &ZoneCanvas::pointerReleased, this,
            [this](Point at, Qt::KeyboardModifiers modifiers) { pointerReleased(at, modifiers); });
    connect(m_toolbar, &ZoneEditorToolbar::saveRequested, this, [this] { saveAndClose(); });
    connect(m_toolbar, &ZoneEditorToolbar::cancelRequested, this, [this] { cancel(); });
    connect(m_toolbar, &ZoneEditorToolbar::undoRequested, this,
            [this] { report(m_session->undo(), "undo"); });
    connect(m_toolbar, &ZoneEditorToolbar::redoRequested, this,
            [this] { report(m_session->redo(), "redo"); });
    connect(m_toolbar, &ZoneEditorToolbar::gridRequested, this,
            [this] { report(m_session->switchTo(LayoutKind::grid), "grid"); });
    connect(m_toolbar, &ZoneEditorToolbar::canvasRequested, this,
            [this] { report(m_session->switchTo(LayoutKind::canvas), "canvas"); });
    connect(m_toolbar, &ZoneEditorToolbar::mergeRequested, this, [this] { mergeSelection(); });
    connect(m_toolbar, &ZoneEditorToolbar::addZoneRequested, this, [this] {
        const std::size_t before = m_session->zones().size();
        const EditOutcome outcome = m_session->addZone();
        if (outcome && m_session->zones().size() > before)
            m_session->focusZone(before);
        report(outcome, "add zone");
    });
    connect(m_measures, &ZoneMeasuresPanel::areaEdited, this, [this](Rect percent) {
        const auto zone = m_canvas->selected();
        if (!zone)
            return;
        report(m_session->setZoneArea(*zone, {percent.x / 100, percent.y / 100, percent.width / 100,
                                              percent.height / 100}),
               "set area");
    });

    connect(qApp, &QGuiApplication::screenRemoved, this,
            [this](QScreen* removed) { screenRemoved(removed); });

    refresh();
    setFocusPolicy(Qt::StrongFocus);
}

// Everything shown comes from the session, redrawn whole after each step: a layout has a few
// dozen zones at most.
void ZoneEditorWindow::refresh() {
    const std::vector<EditorZone> zones = m_session->zones();
    std::vector<ZoneCanvas::Zone> shown;
    auto localize = [this](const std::string& key) { return m_context.localizer.text(key); };
    for (std::size_t i = 0; i < zones.size(); ++i)
        shown.push_back({zones[i].area, static_cast<int>(zones[i].number),
                         QString::fromStdString(m_session->accessibleName(i, localize))});
    std::vector<ZoneCanvas::Splitter> splitters;
    for (const EditorSplitter& splitter : m_session->splitters()) {
        if (splitter.orientation == SplitOrientation::vertical)
            splitters.push_back(
                {{splitter.position, splitter.start}, {splitter.position, splitter.end}});
        else
            splitters.push_back(
                {{splitter.start, splitter.position}, {splitter.end, splitter.position}});
    }
    m_toolbar->setZoneCount(zones.size());
    m_toolbar->setGridMode(m_session->kind() == LayoutKind::grid);
    m_toolbar->setHistory(m_session->canUndo(), m_session->canRedo());
    m_canvas->setZones(std::move(shown), std::move(splitters));

    const EditorFocus& focus = m_session->focus();
    const bool onZone = focus.kind == EditorFocus::Kind::zone;
    m_canvas->setFocusOutline(onZone ? std::optional(focus.index) : std::nullopt,
                              onZone ? std::nullopt : std::optional(focus.index));
    std::erase_if(m_selection, [&](std::size_t zone) { return zone >= zones.size(); });
    // Until a key or a press, nothing is selected: the panel invites a click.
    if (m_touched && m_selection.size() < 2 && onZone && focus.index < zones.size())
        m_selection = {focus.index};
    m_canvas->setSelection(m_selection);
    const std::optional<std::size_t> focusedZone =
        m_touched && onZone ? std::optional(focus.index) : std::nullopt;
    if (focusedZone && focusedZone != m_tracedFocus)
        m_context.trace.write("zone editor: zone " + std::to_string(zones[*focusedZone].number) +
                              " selected");
    m_tracedFocus = focusedZone;
    if (zones != m_tracedZones) {
        m_tracedZones = zones;
        traceZones();
    }

    const std::optional<std::size_t> selected = m_canvas->selected();
    if (selected) {
        const ZonePanel panel = m_session->panel(*selected);
        m_measures->show(static_cast<int>(zones[*selected].number), panel.percent, panel.pixels);
    } else {
        m_measures->show(std::nullopt, {}, {});
    }
    placeControls();
}

void ZoneEditorWindow::report(const EditOutcome& outcome, const char* what) {
    if (const auto refusal = outcome.refusal()) {
        const std::string key(EditRefusals::key(*refusal));
        m_context.trace.write(std::string("zone editor: ") + what + " refused: " + key);
        m_toolbar->setStatus(QString::fromStdString(m_context.localizer.text(key)));
    } else {
        m_toolbar->setStatus({});
    }
    refresh();
}

double ZoneEditorWindow::pixelDistance(Point a, Point b) const {
    return std::hypot((a.x - b.x) * m_framePixels.x, (a.y - b.y) * m_framePixels.y);
}

// A canvas zone's edges within reach of the point: a corner takes two.
ZoneEdges ZoneEditorWindow::edgesNear(std::size_t zone, Point at) const {
    const Rect area = m_session->zones()[zone].area;
    const double reach = kGrabLogicalPixels * m_session->frame().scale;
    auto near = [&](double a, double b, double size) { return std::abs(a - b) * size <= reach; };
    return ZoneEdges{near(at.x, area.x, m_framePixels.x), near(at.y, area.y, m_framePixels.y),
                     near(at.x, area.maxX(), m_framePixels.x),
                     near(at.y, area.maxY(), m_framePixels.y)};
}

void ZoneEditorWindow::pointerPressed(Point at, Qt::KeyboardModifiers) {
    // A click on another program's window moved the focus away; the editor's keys come back
    // with the next press on it.
    activateWindow();
    m_gesture = Gesture{Gesture::Kind::none, at, 0, {}, {}};
    m_touched = true;
    const double reach = kGrabLogicalPixels * m_session->frame().scale;
    if (const auto splitter = m_session->splitterAt(at, reach)) {
        m_gesture.kind = Gesture::Kind::splitter;
        m_gesture.index = *splitter;
        m_session->focusSplitter(*splitter);
        m_session->beginDrag();
        refresh();
        return;
    }
    const auto zone = m_session->zoneAt(at);
    if (!zone)
        return;
    m_gesture.index = *zone;
    m_gesture.startArea = m_session->zones()[*zone].area;
    m_selection.clear();
    m_session->focusZone(*zone);
    if (m_canvas->numberRect(*zone).contains(m_canvas->toWidgetPoint(at))) {
        m_gesture.kind = Gesture::Kind::number;
    } else if (m_session->kind() == LayoutKind::canvas) {
        const ZoneEdges edges = edgesNear(*zone, at);
        const bool onEdge = edges.left || edges.top || edges.right || edges.bottom;
        m_gesture.kind = onEdge ? Gesture::Kind::resizeZone : Gesture::Kind::moveZone;
        m_gesture.edges = edges;
        m_session->beginDrag();
    } else {
        m_gesture.kind = Gesture::Kind::click;
    }
    refresh();
}

void ZoneEditorWindow::pointerMoved(Point at, Qt::KeyboardModifiers modifiers) {
    const Snapping snapping = snappingFor(modifiers);
    switch (m_gesture.kind) {
    case Gesture::Kind::click:
        if (pixelDistance(at, m_gesture.pressedAt) <
            QApplication::startDragDistance() * m_session->frame().scale)
            return;
        m_gesture.kind = Gesture::Kind::selecting;
        [[fallthrough]];
    case Gesture::Kind::selecting:
        m_selection = m_session->zonesAcross(m_gesture.pressedAt, at);
        m_canvas->setSelection(m_selection);
        return;
    case Gesture::Kind::splitter: {
        // Splitters are segments between crossings: one that lands on another's line may join it
        // and be renumbered, so the index is checked on every move.
        const std::vector<EditorSplitter> splitters = m_session->splitters();
        if (m_gesture.index >= splitters.size())
            return;
        const bool vertical = splitters[m_gesture.index].orientation == SplitOrientation::vertical;
        m_session->moveSplitter(m_gesture.index, vertical ? at.x : at.y, snapping);
        break;
    }
    case Gesture::Kind::moveZone:
        m_session->moveZone(m_gesture.index,
                            {m_gesture.startArea.x + at.x - m_gesture.pressedAt.x,
                             m_gesture.startArea.y + at.y - m_gesture.pressedAt.y},
                            snapping);
        break;
    case Gesture::Kind::resizeZone:
        m_session->resizeZone(m_gesture.index, m_gesture.edges, at, snapping);
        break;
    case Gesture::Kind::number:
    case Gesture::Kind::none:
        return;
    }
    refresh();
}

void ZoneEditorWindow::pointerReleased(Point at, Qt::KeyboardModifiers modifiers) {
    const Gesture gesture = m_gesture;
    m_gesture = Gesture{};
    switch (gesture.kind) {
    case Gesture::Kind::click: {
        const SplitOrientation orientation = modifiers.testFlag(Qt::ShiftModifier)
                                                 ? SplitOrientation::horizontal
                                                 : SplitOrientation::vertical;
        const EditOutcome outcome =
            m_session->split(gesture.index, gesture.pressedAt, orientation, snappingFor(modifiers));
        // The new line runs through the point: the zone before it keeps the focus.
        Point before = gesture.pressedAt;
        if (orientation == SplitOrientation::vertical)
            before.x -= 2 * m_session->frame().pixelWidth();
        else
            before.y -= 2 * m_session->frame().pixelHeight();
        if (const auto zone = m_session->zoneAt(before); outcome && zone)
            m_session->focusZone(*zone);
        report(outcome, "split");
        return;
    }
    case Gesture::Kind::selecting:
        m_selection = m_session->zonesAcross(gesture.pressedAt, at);
        if (!m_selection.empty())
            m_session->focusZone(m_selection.front());
        refresh();
        return;
    case Gesture::Kind::splitter:
    case Gesture::Kind::moveZone:
    case Gesture::Kind::resizeZone:
        m_session->endDrag();
        refresh();
        return;
    case Gesture::Kind::number: {
        const auto target = m_session->zoneAt(at);
        if (target && *target != gesture.index)
            report(m_session->swapNumbers(gesture.index, *target), "swap numbers");
        return;
    }
    case Gesture::Kind::none:
        return;
    }
}

void ZoneEditorWindow::mergeSelection() {
    const std::vector<EditorZone> before = m_session->zones();
    const std::optional<Point> first =
        m_selection.empty() || m_selection.front() >= before.size()
            ? std::nullopt
            : std::optional(Point{before[m_selection.front()].area.midX(),
                                  before[m_selection.front()].area.midY()});
    const EditOutcome outcome = m_session->merge(m_selection);
    if (outcome) {
        m_selection.clear();
        // The merged zone keeps the focus.
        if (const auto zone = first ? m_session->zoneAt(*first) : std::nullopt)
            m_session->focusZone(*zone);
    }
    report(outcome, "merge");
}

void ZoneEditorWindow::saveAndClose() {
    Expected<ZoneLayout> result = m_session->result();
    if (!result) {
        m_context.trace.write("zone editor: the layout cannot be saved: " +
                              result.error().description);
        m_toolbar->setStatus(QString::fromStdString(result.error().description));
        return;
    }
    if (m_save) {
        const Expected<Done> stored = m_save(std::move(result.value()));
        if (!stored) {
            m_context.trace.write("zone editor: the layout " + m_layout.name() +
                                  " was not saved: " + stored.error().description);
            m_toolbar->setStatus(QString::fromStdString(stored.error().description));
            return;
        }
    }
    close();
}

// Nothing is saved: the edit was made for that monitor's frame, and half an edit is no layout.
void ZoneEditorWindow::screenRemoved(QScreen* screen) {
    if (screen != m_screen)
        return;
    m_context.trace.write("zone editor: the monitor " + screen->name().toStdString() +
                          " went away; the editor is closed and " + m_layout.name() +
                          (m_session->hasChanges() ? " is left as it was, its changes dropped"
                                                   : " is left as it was"));
    m_screen = nullptr;
    // A question still open (drop the changes?) goes with it, answered no: nothing is saved.
    for (QDialog* asking : findChildren<QDialog*>())
        asking->reject();
    close();
}

void ZoneEditorWindow::cancel() {
    if (m_session->hasChanges() && !m_confirmDiscard(QString::fromStdString(
                                       m_context.localizer.text("ZoneEditor.DiscardChanges"))))
        return;
    close();
}

void ZoneEditorWindow::mousePressEvent(QMouseEvent* event) {
    activateWindow();
    QWidget::mousePressEvent(event);
}

bool ZoneEditorWindow::focusNextPrevChild(bool) {
    // Tab walks the zones and splitters, not the toolbar's buttons.
    return false;
}

void ZoneEditorWindow::keyPressEvent(QKeyEvent* event) {
    const auto press = EditorKeyEvent::fromQt(event->key(), event->modifiers());
    if (!press) {
        QWidget::keyPressEvent(event);
        return;
    }
    m_touched = true;
    const ZoneEditKeyboard::Handled handled = m_keyboard->press(press->key, press->modifiers);
    if (!handled.known) {
        QWidget::keyPressEvent(event);
        return;
    }
    switch (handled.request) {
    case ZoneEditKeyboard::Request::save:
        saveAndClose();
        return;
    case ZoneEditKeyboard::Request::cancel:
        cancel();
        return;
    case ZoneEditKeyboard::Request::none:
        break;
    }
    // The keyboard's focus is the selection: Delete and the panel act on it.
    m_selection.clear();
    report(handled.outcome, "key");
}

void ZoneEditorWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    m_canvas->setGeometry(rect());
    placeControls();
    traceZones();
}
// Where the zones are drawn, in the window's own pixels: on Wayland nothing else tells where a
// full-screen window's contents ended up.
void ZoneEditorWindow::traceZones() const {
    if (!m_context.trace.enabled() || m_canvas->size() != size() || m_screen == nullptr)
        return;
    auto text = [](const QRect& r) {
        return "(" + std::to_string(r.x()) + ", " + std::to_string(r.y()) + ", " +
               std::to_string(r.width()) + ", " + std::to_string(r.height()) + ")";
    };
    std::string line = "zone editor: " + m_layout.name() + " on " + m_screen->name().toStdString() +
                       ", size " + text(rect()) + ", visible " + text(m_canvas->visibleRect()) +
                       ", zones";
    for (std::size_t i = 0; i < m_canvas->zones().size(); ++i)
        line +=
            " " + std::to_string(m_canvas->zones()[i].number) + " " + text(m_canvas->zoneRect(i));
    m_context.trace.write(line);
}

// The controls sit at the top of the visible frame, centred, clear of the panels.
void ZoneEditorWindow::placeControls() {
    const QRect visible = m_canvas->visibleRect();
    m_toolbar->adjustSize();
    m_measures->adjustSize();
    const int top = visible.top() + 12;
    m_toolbar->move(visible.center().x() - m_toolbar->width() / 2, top);
    m_measures->move(visible.center().x() - m_measures->width() / 2, top + m_toolbar->height() + 8);
    traceControls();
}

// Where the toolbar's buttons are, in the window's own pixels, each time they move: for the same
// reason as the zones.
void ZoneEditorWindow::traceControls() {
    if (!m_context.trace.enabled() || m_canvas->size() != size())
        return;
    std::string line = "zone editor: controls";
    for (const QPushButton* button : m_toolbar->findChildren<QPushButton*>()) {
        if (!button->isVisibleTo(this))
            continue;
        const QRect r(button->mapTo(this, QPoint(0, 0)), button->size());
        line += " " + button->objectName().toStdString() + " (" + std::to_string(r.x()) + ", " +
                std::to_string(r.y()) + ", " + std::to_string(r.width()) + ", " +
                std::to_string(r.height()) + ")";
    }
    if (line != m_tracedControls) {
        m_tracedControls = line;
        m_context.trace.write(line);
    }
}

void ZoneEditorWindow::closeEvent(QCloseEvent* event) {
    emit closing();
    QWidget::closeEvent(event);
}
