// LayoutsSection: the lists are rebuilt from the store after every change, the section's own or
// another's (the menu, the command line, a hand edit), so what it shows is what is stored.
#include "ui/preferences/LayoutsSection.h"

#include "logic/app/Localizer.h"
#include "logic/settings/SettingsKeys.h"
#include "logic/settings/SettingsStore.h"
#include "logic/support/TraceLog.h"
#include "logic/zones/LayoutManagerController.h"
#include "ui/layouts/LayoutTransferDialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

// The item data that holds a listed layout's own name (the text may carry a mark).
constexpr int kNameRole = Qt::UserRole;
// True for a built-in layout. refreshList sets it on each item, and both the Delete button's state
// and deleteSelected read it, so a built-in layout is never removed from here.
constexpr int kBuiltInRole = Qt::UserRole + 1;

} // namespace

// The order matters: build makes the widgets that refresh fills, and the observer is registered
// last, so a store change cannot call refresh on a half-made section.
LayoutsSection::LayoutsSection(const UiContext& context, LayoutStore& store, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_store(store)
    , m_confirm([this](const QString& question) {
        // The default confirmation is a modal box; closing it without an answer counts as no.
        // setConfirm can replace it.
        return QMessageBox::question(this, text("Preferences.Layouts"), question) ==
               QMessageBox::Yes;
    }) {
    setObjectName(QStringLiteral("layoutsSection"));
    build();
    // Hand edits of layouts.json count from the moment the section opens.
    m_store.reloadFromDisk();
    // Called by hand because the observer is not registered yet when the store reloads.
    refresh();
    // The QPointer turns a call that arrives after the section is gone into a no-op.
    m_observer = m_store.observe([section = QPointer<LayoutsSection>(this)] {
        if (section)
            section->refresh();
    });
}

// The store is held by reference and is used here once more, so it must outlive the section.
LayoutsSection::~LayoutsSection() {
    m_store.removeObserver(m_observer);
}

QString LayoutsSection::text(const char* key) const {
    return QString::fromStdString(m_context.localizer.text(key));
}

// Runs once. It makes the widgets and their connections but leaves the list and the monitor grid
// empty for refresh, which may fill them many times.
void LayoutsSection::build() {
    auto* layout = new QVBoxLayout(this);
    auto* heading = new QLabel(text("Preferences.Layouts"), this);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    layout->addWidget(heading);

    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("layoutList"));
    layout->addWidget(m_list);
    auto* listButtons = new QHBoxLayout;
    m_delete = new QPushButton(text("Preferences.LayoutDelete"), this);
    m_import = new QPushButton(text("Preferences.LayoutImport"), this);
    m_export = new QPushButton(text("Preferences.LayoutExport"), this);
    listButtons->addWidget(m_delete);
    listButtons->addStretch();
    listButtons->addWidget(m_import);
    listButtons->addWidget(m_export);
    layout->addLayout(listButtons);
    m_manage = new QPushButton(text("Menu.EditLayouts"), this);
    m_manage->setObjectName(QStringLiteral("openLayoutManager"));
    m_manage->setVisible(static_cast<bool>(m_context.openLayoutManager));
    layout->addWidget(m_manage, 0, Qt::AlignLeft);
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("layoutStatus"));
    m_status->setWordWrap(true);
    m_status->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(m_status);

    layout->addWidget(new QLabel(text("Preferences.LayoutMonitors"), this));
    m_monitorGrid = new QGridLayout;
    layout->addLayout(m_monitorGrid);

    m_showZones = new QCheckBox(text("Preferences.ShowZonesOnEveryDrag"), this);
    m_snapBack = new QCheckBox(text("Preferences.SnapBackIntoZones"), this);
    // The two checkboxes are read from the settings here; refresh covers only the list and the
    // monitors.
    m_showZones->setChecked(m_context.settings.boolForKey(SettingsKeys::showZonesOnEveryDrag));
    m_snapBack->setChecked(m_context.settings.flagDefaultOn(SettingsKeys::snapBackIntoZones));
    layout->addWidget(m_showZones);
    layout->addWidget(m_snapBack);
    layout->addStretch();

    connect(m_list, &QListWidget::itemSelectionChanged, this, [this] {
        const QList<QListWidgetItem*> selected = m_list->selectedItems();
        // The emptiness test must come first: front() on an empty selection is undefined.
        m_delete->setEnabled(!selected.isEmpty() && !selected.front()->data(kBuiltInRole).toBool());
    });
    connect(m_delete, &QPushButton::clicked, this, &LayoutsSection::deleteSelected);
    connect(m_import, &QPushButton::clicked, this, &LayoutsSection::chooseImportFile);
    connect(m_manage, &QPushButton::clicked, this, [this] {
        // The button is hidden when there is no callable, but a click made by code would still
        // arrive here.
        if (m_context.openLayoutManager)
            m_context.openLayoutManager();
    });
    connect(m_export, &QPushButton::clicked, this, &LayoutsSection::chooseExportFile);
    // clicked, unlike toggled, is not emitted by setChecked, so only a click writes the setting.
    connect(m_showZones, &QCheckBox::clicked, this,
            [this] { writeFlag(SettingsKeys::showZonesOnEveryDrag, m_showZones); });
    connect(m_snapBack, &QCheckBox::clicked, this,
            [this] { writeFlag(SettingsKeys::snapBackIntoZones, m_snapBack); });
}

// assign and deleteSelected do not call this themselves: they change the store and leave the
// refresh to the observer.
void LayoutsSection::refresh() {
    refreshList();
    refreshMonitors();
}

// Rebuilds every item and selects again the layout that was current, found by name. If that layout
// is gone, nothing is selected again.
void LayoutsSection::refreshList() {
    // Copied before clear() deletes the items. The name comes from the item data because a
    // built-in layout's text is not its bare name.
    const QString selected =
        m_list->currentItem() ? m_list->currentItem()->data(kNameRole).toString() : QString();
    // Without this, clear() and setCurrentItem() would run the selection handler in the middle of
    // the rebuild. The button's state is therefore set by hand at the end.
    const QSignalBlocker quiet(m_list);
    m_list->clear();
    const LayoutLibrary& library = m_store.library();
    // Relies on the library listing built-in layouts first: with 5 layouts of which 2 are the
    // user's, builtIns is 3, so indices 0 to 2 are marked and 3 and 4 are not.
    const std::size_t builtIns = library.layouts().size() - library.userLayouts().size();
    for (std::size_t i = 0; i < library.layouts().size(); ++i) {
        const QString name = QString::fromStdString(library.layouts()[i].name());
        const bool builtIn = i < builtIns;
        auto* item =
            new QListWidgetItem(builtIn ? text("Preferences.LayoutBuiltIn").arg(name) : name);
        item->setData(kNameRole, name);
        item->setData(kBuiltInRole, builtIn);
        m_list->addItem(item);
        if (name == selected)
            m_list->setCurrentItem(item);
    }
    const QListWidgetItem* current = m_list->currentItem();
    m_delete->setEnabled(current && !current->data(kBuiltInRole).toBool());
}

// Rebuilds the monitor rows. One row number indexes m_monitors, m_monitorLabels, m_monitorBoxes
// and the grid alike, so all four must be filled together and in the same order.
void LayoutsSection::refreshMonitors() {
    const LayoutLibrary& library = m_store.library();
    const std::vector<MonitorIdentity> present =
        m_context.presentMonitors ? m_context.presentMonitors() : std::vector<MonitorIdentity>{};
    // The remembered monitors no present one is keep their layouts for their return.
    m_monitors = LayoutManagerController::monitorRows(library, present);

    // Later: the change may come from one of these boxes, still in its signal.
    while (QLayoutItem* item = m_monitorGrid->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            // The widget is out of the grid but stays a child of the section until the event loop
            // deletes it, so it is hidden at once to keep it from showing among the new ones.
            widget->hide();
            widget->deleteLater();
        }
        // takeAt hands over the layout item, and deleting it does not delete the widget it held.
        delete item;
    }
    // These hold plain pointers to the widgets just scheduled for deletion, so they must not
    // outlast this call.
    m_monitorBoxes.clear();
    m_monitorLabels.clear();
    for (std::size_t row = 0; row < m_monitors.size(); ++row) {
        const MonitorRow& monitor = m_monitors[row];
        const QString name = QString::fromStdString(monitor.identity.description());
        auto* label = new QLabel(
            monitor.present ? name : text("Preferences.LayoutMonitorAbsent").arg(name), this);
        auto* box = new QComboBox(this);
        const std::vector<MonitorIdentity> alone{monitor.identity};
        // Present monitors come first in the rows, so their row is also their index in present.
        // With two present and one absent, rows 0 and 1 index present, while row 2 would run past
        // its end and is looked up as index 0 of a list holding only itself.
        const std::string assigned = monitor.present ? library.layoutFor(present, row).name()
                                                     : library.layoutFor(alone, 0).name();
        for (const ZoneLayout& layout : library.layouts()) {
            box->addItem(QString::fromStdString(layout.name()));
            // The item just added is the last one, hence count() - 1.
            if (layout.name() == assigned)
                box->setCurrentIndex(box->count() - 1);
        }
        // activated fires for the user's choice only, not for setCurrentIndex above, so filling a
        // box never writes an assignment. The row is captured by value; each rebuild makes new
        // boxes with new row numbers.
        connect(box, &QComboBox::activated, this,
                [this, row, box](int index) { assign(row, box->itemText(index).toStdString()); });
        const int gridRow = static_cast<int>(row);
        m_monitorGrid->addWidget(label, gridRow, 0);
        m_monitorGrid->addWidget(box, gridRow, 1);
        m_monitorLabels.push_back(label);
        m_monitorBoxes.push_back(box);
    }
}

// Only a failure is reported; a success leaves the status line as it was.
void LayoutsSection::assign(std::size_t row, const std::string& layout) {
    const Expected<Done> changed =
        LayoutManagerController::assign(m_store, m_monitors, row, layout);
    if (!changed)
        report(text("Preferences.LayoutFailed")
                   .arg(QString::fromStdString(changed.error().description)));
}

// Callable without the button, so it repeats the button's conditions: something must be current
// and it must not be built in.
void LayoutsSection::deleteSelected() {
    const QListWidgetItem* current = m_list->currentItem();
    if (!current || current->data(kBuiltInRole).toBool())
        return;
    // Copied before the question is asked: a modal dialog runs the event loop, in which a store
    // change may rebuild the list and delete the current item.
    const QString name = current->data(kNameRole).toString();
    if (!m_confirm(text("Preferences.LayoutDeleteConfirm").arg(name)))
        return;
    const Expected<Done> changed =
        m_store.change([&](LayoutLibrary& library) { return library.remove(name.toStdString()); });
    if (!changed)
        report(text("Preferences.LayoutFailed")
                   .arg(QString::fromStdString(changed.error().description)));
}

void LayoutsSection::importFile(const std::filesystem::path& file) {
    report(LayoutTransferDialogs::importFile(m_context, m_store, file));
}

void LayoutsSection::exportFile(const std::filesystem::path& file, LayoutFormat format) {
    report(LayoutTransferDialogs::exportFile(m_context, m_store, file, format));
}

// A dialog that yields no file changes nothing, not even the status line.
void LayoutsSection::chooseImportFile() {
    if (const auto file = LayoutTransferDialogs::askImportFile(m_context, this))
        importFile(*file);
}

void LayoutsSection::chooseExportFile() {
    if (const auto chosen = LayoutTransferDialogs::askExportFile(m_context, this))
        exportFile(chosen->first, chosen->second);
}

// A failed save is only traced: the checkbox keeps its new state and the status line is not
// touched.
void LayoutsSection::writeFlag(const SettingKey& key, QCheckBox* checkbox) {
    m_context.settings.setBool(key, checkbox->isChecked());
    if (auto written = m_context.settings.synchronize(); !written)
        m_context.trace.write("preferences: could not save " + std::string(key.name) + ": " +
                              written.error().description);
}

void LayoutsSection::report(const QString& line) {
    m_status->setText(line);
    m_context.trace.write("preferences: layouts: " + line.toStdString());
}
