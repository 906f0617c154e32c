// ZoneEditorWindow: on X11 an override-redirect window covering the monitor's rectangle: a
// full-screen window is put where the window manager chooses (xfwm4 makes it full screen on the
// monitor it places new windows on, whatever position was asked for), so only a window it does
// not manage lands on the chosen monitor everywhere. Such a window has no focus unless it takes
// it, so it takes it when shown and again on every press. On Wayland Qt asks for full screen on
// the window's own output (xdg_toplevel.set_fullscreen), so the compositor places it there.
#include "ui/zoneeditor/ZoneEditorWindow.h"

#include "logic/app/Localizer.h"
#include "logic/support/TraceLog.h"
#include "ui/zoneeditor/ZoneEditorToolbar.h"
#include "ui/zoneeditor/ZoneMeasuresPanel.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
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

// Where neighbouring zones of a grid meet, as segments in fractions, joined along each line.
std::vector<ZoneCanvas::Splitter> gridSplitters(const ZoneLayout::Grid& grid) {
    std::vector<ZoneCanvas::Splitter> splitters;
    const std::size_t rows = grid.rowSizes.size();
    const std::size_t columns = grid.columnSizes.size();
    if (grid.cellZones.size() != rows)
        return splitters;
    std::vector<double> ys{0}, xs{0};
    for (double size : grid.rowSizes)
        ys.push_back(ys.back() + size);
    for (double size : grid.columnSizes)
        xs.push_back(xs.back() + size);
    auto differs = [&](std::size_t r1, std::size_t c1, std::size_t r2, std::size_t c2) {
        return grid.cellZones[r1].size() == columns && grid.cellZones[r2].size() == columns &&
               grid.cellZones[r1][c1] != grid.cellZones[r2][c2];
    };
    for (std::size_t c = 1; c < columns; ++c) {
        for (std::size_t r = 0; r < rows; ++r) {
            if (!differs(r, c - 1, r, c))
                continue;
            std::size_t end = r + 1;
            while (end < rows && differs(end, c - 1, end, c))
                ++end;
            splitters.push_back({{xs[c], ys[r]}, {xs[c], ys[end]}});
            r = end - 1;
        }
    }
    for (std::size_t r = 1; r < rows; ++r) {
        for (std::size_t c = 0; c < columns; ++c) {
            if (!differs(r - 1, c, r, c))
                continue;
            std::size_t end = c + 1;
            while (end < columns && differs(r - 1, end, r, end))
                ++end;
            splitters.push_back({{xs[c], ys[r]}, {xs[end], ys[r]}});
            c = end - 1;
        }
    }
    return splitters;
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
    return window;
}

ZoneEditorWindow::ZoneEditorWindow(const UiContext& context, ZoneLayout layout, QScreen* screen,
                                   const std::optional<MonitorArea>& area, Save save,
                                   QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
    , m_context(context)
    , m_layout(std::move(layout))
    , m_screen(screen)
    , m_save(std::move(save)) {
    setObjectName(QStringLiteral("zoneEditor"));
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_TranslucentBackground);
    setWindowTitle(QString::fromStdString(context.localizer.text("ZoneEditor.Title"))
                       .arg(QString::fromStdString(m_layout.name())));
    const QSizeF logical = screen->geometry().size();
    if (area)
        m_visibleArea = visibleFraction(*area);
    m_framePixels = {m_visibleArea.width * logical.width() * screen->devicePixelRatio(),
                     m_visibleArea.height * logical.height() * screen->devicePixelRatio()};

    m_canvas = new ZoneCanvas(this);
    m_canvas->setVisibleArea(m_visibleArea);
    m_toolbar = new ZoneEditorToolbar(context.localizer, this);
    m_measures = new ZoneMeasuresPanel(context.localizer, this);
    m_toolbar->setGridMode(m_layout.kind() != LayoutKind::canvas);

    connect(m_canvas, &ZoneCanvas::zoneClicked, this, [this](std::size_t index) { select(index); });
    connect(m_toolbar, &ZoneEditorToolbar::saveRequested, this, [this] { saveAndClose(); });
    connect(m_toolbar, &ZoneEditorToolbar::cancelRequested, this, [this] { close(); });

    std::vector<ZoneCanvas::Zone> zones;
    for (std::size_t i = 0; i < m_layout.zones().size(); ++i)
        zones.push_back({m_layout.zones()[i], static_cast<int>(i + 1)});
    showZones(std::move(zones), m_layout.kind() == LayoutKind::grid
                                    ? gridSplitters(m_layout.gridLines())
                                    : std::vector<ZoneCanvas::Splitter>{});
    setFocusPolicy(Qt::StrongFocus);
}

void ZoneEditorWindow::showZones(std::vector<ZoneCanvas::Zone> zones,
                                 std::vector<ZoneCanvas::Splitter> splitters) {
    m_toolbar->setZoneCount(zones.size());
    m_canvas->setZones(std::move(zones), std::move(splitters));
    select(m_canvas->selected());
}

void ZoneEditorWindow::select(std::optional<std::size_t> index) {
    m_canvas->setSelected(index);
    const std::optional<std::size_t> selected = m_canvas->selected();
    if (!selected) {
        m_measures->show(std::nullopt, {}, m_framePixels);
        return;
    }
    const ZoneCanvas::Zone& zone = m_canvas->zones()[*selected];
    m_measures->show(zone.number, zone.fraction, m_framePixels);
    m_context.trace.write("zone editor: zone " + std::to_string(zone.number) + " selected");
    placeControls();
}

void ZoneEditorWindow::saveAndClose() {
    if (m_save)
        m_save(m_layout);
    close();
}

void ZoneEditorWindow::mousePressEvent(QMouseEvent* event) {
    // A click on another program's window moved the focus away; the editor's keys come back
    // with the next press on it.
    activateWindow();
    QWidget::mousePressEvent(event);
}

void ZoneEditorWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    if (event->matches(QKeySequence::Save)) {
        saveAndClose();
        return;
    }
    QWidget::keyPressEvent(event);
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
    if (!m_context.trace.enabled())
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
}

void ZoneEditorWindow::closeEvent(QCloseEvent* event) {
    emit closing();
    QWidget::closeEvent(event);
}
