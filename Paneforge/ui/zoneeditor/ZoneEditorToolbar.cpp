// ZoneEditorToolbar: see the header.
#include "ui/zoneeditor/ZoneEditorToolbar.h"

#include "logic/app/Localizer.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

namespace {

// Builds a one-row bar of localized buttons with a zone count in front and a status line below.
// Clicks go straight out as signals and change no editing state here. The owner acts on them and
// then pushes the new state back through the setters, so the bar shows the right mode only after
// the first setGridMode call. The localizer is kept by reference and must outlive the bar.
QString toolbarText(const Localizer& localizer, const char* key) {
    return QString::fromStdString(localizer.text(key));
}

} // namespace

ZoneEditorToolbar::ZoneEditorToolbar(const Localizer& localizer, QWidget* parent)
    : QWidget(parent)
    , m_localizer(localizer) {
    setObjectName(QStringLiteral("zoneEditorToolbar"));
    // The editor window has a translucent background; without a fill of its own the bar would let
    // the desktop show between the buttons.
    setAutoFillBackground(true);
    auto* grid = new QGridLayout(this);
    m_zoneCount = new QLabel(this);
    m_zoneCount->setObjectName(QStringLiteral("zoneCount"));
    grid->addWidget(m_zoneCount, 0, 0);
    m_grid = addButton("gridMode", toolbarText(localizer, "ZoneEditor.Grid"));
    m_canvas = addButton("canvasMode", toolbarText(localizer, "ZoneEditor.Canvas"));
    m_grid->setCheckable(true);
    m_canvas->setCheckable(true);
    m_undo = addButton("undo", toolbarText(localizer, "ZoneEditor.Undo"));
    m_redo = addButton("redo", toolbarText(localizer, "ZoneEditor.Redo"));
    m_merge = addButton("merge", toolbarText(localizer, "ZoneEditor.Merge"));
    m_addZone = addButton("addZone", toolbarText(localizer, "ZoneEditor.AddZone"));
    QPushButton* save = addButton("save", toolbarText(localizer, "ZoneEditor.Save"));
    QPushButton* cancel = addButton("cancel", toolbarText(localizer, "ZoneEditor.Cancel"));
    save->setDefault(true);
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("status"));
    m_status->setWordWrap(true);
    // The span is read after the last button is added: the count in column 0 and eight buttons in
    // 1 to 8 give 9 columns.
    grid->addWidget(m_status, 1, 0, 1, grid->columnCount());
    connect(m_grid, &QPushButton::clicked, this, &ZoneEditorToolbar::gridRequested);
    connect(m_canvas, &QPushButton::clicked, this, &ZoneEditorToolbar::canvasRequested);
    connect(m_undo, &QPushButton::clicked, this, &ZoneEditorToolbar::undoRequested);
    connect(m_redo, &QPushButton::clicked, this, &ZoneEditorToolbar::redoRequested);
    connect(m_merge, &QPushButton::clicked, this, &ZoneEditorToolbar::mergeRequested);
    connect(m_addZone, &QPushButton::clicked, this, &ZoneEditorToolbar::addZoneRequested);
    connect(save, &QPushButton::clicked, this, &ZoneEditorToolbar::saveRequested);
    connect(cancel, &QPushButton::clicked, this, &ZoneEditorToolbar::cancelRequested);
    setHistory(false, false);
    setStatus({});
}

QPushButton* ZoneEditorToolbar::addButton(const char* objectName, const QString& label) {
    auto* button = new QPushButton(label, this);
    button->setObjectName(QString::fromLatin1(objectName));
    // The keyboard stays with the editor's own keys; the buttons are for the pointer.
    button->setFocusPolicy(Qt::NoFocus);
    // The cast relies on the constructor having installed the grid before the first call. Each
    // button takes the next free column, so call order is display order.
    auto* grid = static_cast<QGridLayout*>(layout());
    grid->addWidget(button, 0, grid->columnCount());
    return button;
}

void ZoneEditorToolbar::setZoneCount(std::size_t count) {
    m_zoneCount->setText(
        toolbarText(m_localizer, "ZoneEditor.ZoneCount").arg(static_cast<qulonglong>(count)));
}

void ZoneEditorToolbar::setGridMode(bool grid) {
    // A click toggles a checkable button by itself, even when the switch is then refused; setting
    // both here restores the real mode. setChecked does not emit clicked, so no new request
    // follows.
    m_grid->setChecked(grid);
    m_canvas->setChecked(!grid);
    // Merging is a grid's; adding a free zone, a canvas's.
    m_merge->setVisible(grid);
    m_addZone->setVisible(!grid);
}

void ZoneEditorToolbar::setStatus(const QString& text) {
    m_status->setText(text);
    // A hidden label takes no room in the layout, so the bar can shrink to one row.
    m_status->setVisible(!text.isEmpty());
}

void ZoneEditorToolbar::setHistory(bool canUndo, bool canRedo) {
    m_undo->setEnabled(canUndo);
    m_redo->setEnabled(canRedo);
}
