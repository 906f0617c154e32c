// LayoutsSection: the lists are rebuilt from the store after every change, the section's own or
// another's (the menu, the command line, a hand edit), so what it shows is what is stored.
#include "ui/preferences/LayoutsSection.h"

#include "logic/app/Localizer.h"
#include "logic/settings/SettingsKeys.h"
#include "logic/settings/SettingsStore.h"
#include "logic/support/TraceLog.h"
#include "logic/zones/LayoutTransfer.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <array>

namespace {

// The item data that holds a listed layout's own name (the text may carry a mark).
constexpr int kNameRole = Qt::UserRole;
constexpr int kBuiltInRole = Qt::UserRole + 1;

// The file formats the export dialog offers: the filter chosen picks the format; a name typed
// under no filter of ours is told by its name.
struct FormatFilter {
    LayoutFormat format;
    const char* labelKey;
    const char* fileName;
};
constexpr std::array<FormatFilter, 4> kFormatFilters{{
    {LayoutFormat::paneforge, "Preferences.LayoutFilterPaneforge", "layouts.json"},
    {LayoutFormat::fancyZones, "Preferences.LayoutFilterFancyZones", "custom-layouts.json"},
    {LayoutFormat::kZones, "Preferences.LayoutFilterKZones", "kzones-layouts.json"},
    {LayoutFormat::tilingShell, "Preferences.LayoutFilterTilingShell", "tilingshell-layouts.json"},
}};

} // namespace

LayoutsSection::LayoutsSection(const UiContext& context, LayoutStore& store, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_store(store)
    , m_confirm([this](const QString& question) {
        return QMessageBox::question(this, text("Preferences.Layouts"), question) ==
               QMessageBox::Yes;
    }) {
    setObjectName(QStringLiteral("layoutsSection"));
    build();
    // Hand edits of layouts.json count from the moment the section opens.
    m_store.reloadFromDisk();
    refresh();
    m_observer = m_store.observe([section = QPointer<LayoutsSection>(this)] {
        if (section)
            section->refresh();
    });
}

LayoutsSection::~LayoutsSection() {
    m_store.removeObserver(m_observer);
}

QString LayoutsSection::text(const char* key) const {
    return QString::fromStdString(m_context.localizer.text(key));
}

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
    m_showZones->setChecked(m_context.settings.boolForKey(SettingsKeys::showZonesOnEveryDrag));
    m_snapBack->setChecked(m_context.settings.flagDefaultOn(SettingsKeys::snapBackIntoZones));
    layout->addWidget(m_showZones);
    layout->addWidget(m_snapBack);
    layout->addStretch();

    connect(m_list, &QListWidget::itemSelectionChanged, this, [this] {
        const QList<QListWidgetItem*> selected = m_list->selectedItems();
        m_delete->setEnabled(!selected.isEmpty() && !selected.front()->data(kBuiltInRole).toBool());
    });
    connect(m_delete, &QPushButton::clicked, this, &LayoutsSection::deleteSelected);
    connect(m_import, &QPushButton::clicked, this, &LayoutsSection::chooseImportFile);
    connect(m_export, &QPushButton::clicked, this, &LayoutsSection::chooseExportFile);
    connect(m_showZones, &QCheckBox::clicked, this,
            [this] { writeFlag(SettingsKeys::showZonesOnEveryDrag, m_showZones); });
    connect(m_snapBack, &QCheckBox::clicked, this,
            [this] { writeFlag(SettingsKeys::snapBackIntoZones, m_snapBack); });
}

void LayoutsSection::refresh() {
    refreshList();
    refreshMonitors();
}

void LayoutsSection::refreshList() {
    const QString selected =
        m_list->currentItem() ? m_list->currentItem()->data(kNameRole).toString() : QString();
    const QSignalBlocker quiet(m_list);
    m_list->clear();
    const LayoutLibrary& library = m_store.library();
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

void LayoutsSection::refreshMonitors() {
    const LayoutLibrary& library = m_store.library();
    const std::vector<MonitorIdentity> present =
        m_context.presentMonitors ? m_context.presentMonitors() : std::vector<MonitorIdentity>{};
    m_monitors.clear();
    for (const MonitorIdentity& identity : present)
        m_monitors.push_back({identity, true});
    // The remembered monitors no present one is: they keep their layouts for their return.
    for (const LayoutAssignments::Entry& entry : library.assignments().absentMonitors(present))
        m_monitors.push_back({entry.monitor, false});

    // Later: the change may come from one of these boxes, still in its signal.
    while (QLayoutItem* item = m_monitorGrid->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    m_monitorBoxes.clear();
    m_monitorLabels.clear();
    for (std::size_t row = 0; row < m_monitors.size(); ++row) {
        const MonitorRow& monitor = m_monitors[row];
        const QString name = QString::fromStdString(monitor.identity.description());
        auto* label = new QLabel(
            monitor.present ? name : text("Preferences.LayoutMonitorAbsent").arg(name), this);
        auto* box = new QComboBox(this);
        const std::vector<MonitorIdentity> alone{monitor.identity};
        const std::string assigned = monitor.present ? library.layoutFor(present, row).name()
                                                     : library.layoutFor(alone, 0).name();
        for (const ZoneLayout& layout : library.layouts()) {
            box->addItem(QString::fromStdString(layout.name()));
            if (layout.name() == assigned)
                box->setCurrentIndex(box->count() - 1);
        }
        connect(box, &QComboBox::activated, this,
                [this, row, box](int index) { assign(row, box->itemText(index).toStdString()); });
        const int gridRow = static_cast<int>(row);
        m_monitorGrid->addWidget(label, gridRow, 0);
        m_monitorGrid->addWidget(box, gridRow, 1);
        m_monitorLabels.push_back(label);
        m_monitorBoxes.push_back(box);
    }
}

void LayoutsSection::assign(std::size_t row, const std::string& layout) {
    if (row >= m_monitors.size())
        return;
    std::vector<MonitorIdentity> monitors;
    std::size_t index = 0;
    if (m_monitors[row].present) {
        for (const MonitorRow& each : m_monitors)
            if (each.present)
                monitors.push_back(each.identity);
        index = row;
    } else {
        // An absent monitor is matched against itself alone.
        monitors.push_back(m_monitors[row].identity);
    }
    const Expected<Done> changed = m_store.change([&](LayoutLibrary& library) -> Expected<Done> {
        if (!library.find(layout))
            return Error{"no layout is named \"" + layout + "\""};
        library.assignments().assign(monitors, index, layout);
        return Done{};
    });
    if (!changed)
        report(text("Preferences.LayoutFailed")
                   .arg(QString::fromStdString(changed.error().description)));
}

void LayoutsSection::deleteSelected() {
    const QListWidgetItem* current = m_list->currentItem();
    if (!current || current->data(kBuiltInRole).toBool())
        return;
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
    const LayoutTransfer::Imported imported = LayoutTransfer::importFile(m_store, file);
    QStringList parts;
    if (imported.failure)
        parts << text("Preferences.LayoutFailed").arg(QString::fromStdString(*imported.failure));
    else
        parts << text("Preferences.LayoutImported").arg(imported.added.size());
    for (const std::string& fault : imported.refused)
        parts << text("Preferences.LayoutRefused").arg(QString::fromStdString(fault));
    report(parts.join(QLatin1Char(' ')));
}

void LayoutsSection::exportFile(const std::filesystem::path& file, LayoutFormat format) {
    const Expected<std::size_t> written = LayoutTransfer::exportFile(m_store, file, format);
    if (!written) {
        report(text("Preferences.LayoutFailed")
                   .arg(QString::fromStdString(written.error().description)));
        return;
    }
    report(text("Preferences.LayoutExported")
               .arg(written.value())
               .arg(QString::fromStdString(file.string())));
}

void LayoutsSection::chooseImportFile() {
    QStringList filters{text("Preferences.LayoutFilterAll") + QStringLiteral(" (*.json)")};
    for (const FormatFilter& filter : kFormatFilters)
        filters << text(filter.labelKey) + QStringLiteral(" (*.json)");
    // The format is told from what the file holds, whichever filter showed it.
    const QString file = QFileDialog::getOpenFileName(this, text("Preferences.LayoutImport"), {},
                                                      filters.join(QStringLiteral(";;")));
    if (!file.isEmpty())
        importFile(file.toStdString());
}

void LayoutsSection::chooseExportFile() {
    QStringList filters;
    for (const FormatFilter& filter : kFormatFilters)
        filters << text(filter.labelKey) + QStringLiteral(" (*.json)");
    QString chosenFilter = filters.front();
    const QString file = QFileDialog::getSaveFileName(
        this, text("Preferences.LayoutExport"), QString::fromUtf8(kFormatFilters[0].fileName),
        filters.join(QStringLiteral(";;")), &chosenFilter);
    if (file.isEmpty())
        return;
    std::optional<LayoutFormat> format;
    for (std::size_t i = 0; i < kFormatFilters.size(); ++i)
        if (filters[static_cast<qsizetype>(i)] == chosenFilter)
            format = kFormatFilters[i].format;
    // A name of one of the formats' own files wins over the filter (custom-layouts.json).
    const std::string name = std::filesystem::path(file.toStdString()).filename().string();
    for (const FormatFilter& filter : kFormatFilters)
        if (name == filter.fileName && filter.format != LayoutFormat::paneforge)
            format = filter.format;
    exportFile(file.toStdString(), format.value_or(LayoutFormat::paneforge));
}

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
