// LayoutsSection: the preferences' zone layouts: the list (built-in ones marked and kept, the
// user's deletable after a confirmation), each monitor's layout (the absent ones that keep an
// assignment too), import and export of layout files, and the two zone preferences. Every change
// goes through the layout store, which the window manager reads at each use.
#pragma once

#include "logic/ports/UiContext.h"
#include "logic/settings/SettingsKeys.h"
#include "logic/zones/LayoutFiles.h"
#include "logic/zones/LayoutMonitorRow.h"
#include "logic/zones/LayoutStore.h"
#include "logic/zones/MonitorIdentity.h"

#include <QWidget>

#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QListWidget;
class QPushButton;

class LayoutsSection : public QWidget {
    Q_OBJECT
public:
    // Asked before a layout is deleted, with the question to show; true to go on.
    using Confirm = std::function<bool(const QString& question)>;

    LayoutsSection(const UiContext& context, LayoutStore& store, QWidget* parent = nullptr);
    ~LayoutsSection() override;

    // For tests: what stands in for the confirmation dialog.
    void setConfirm(Confirm confirm) { m_confirm = std::move(confirm); }

    // What the buttons do once their dialogs have a file; the result goes to statusLine().
    void importFile(const std::filesystem::path& file);
    void exportFile(const std::filesystem::path& file, LayoutFormat format);
    // Deletes the user's layout selected in the list, once confirmed.
    void deleteSelected();
    // Gives monitors()[row] the layout.
    void assign(std::size_t row, const std::string& layout);

    // The monitors listed: those present, then the absent ones that keep an assignment.
    using MonitorRow = LayoutMonitorRow;
    const std::vector<MonitorRow>& monitors() const { return m_monitors; }

    QListWidget* layoutList() const { return m_list; }
    QPushButton* deleteButton() const { return m_delete; }
    QPushButton* importButton() const { return m_import; }
    QPushButton* exportButton() const { return m_export; }
    // Opens the layout manager; shown only where there is one to open.
    QPushButton* layoutManagerButton() const { return m_manage; }
    QComboBox* monitorBox(std::size_t row) const { return m_monitorBoxes.at(row); }
    QLabel* monitorLabel(std::size_t row) const { return m_monitorLabels.at(row); }
    QLabel* statusLine() const { return m_status; }
    QCheckBox* showZonesCheckbox() const { return m_showZones; }
    QCheckBox* snapBackCheckbox() const { return m_snapBack; }

private:
    QString text(const char* key) const;
    void build();
    // Shows the library as it is now (after any change, whoever made it).
    void refresh();
    void refreshList();
    void refreshMonitors();
    void chooseImportFile();
    void chooseExportFile();
    void writeFlag(const SettingKey& key, QCheckBox* checkbox);
    // The one line that says how the last import, export or change went.
    void report(const QString& line);

    UiContext m_context;
    LayoutStore& m_store;
    LayoutStore::ObserverId m_observer = 0;
    Confirm m_confirm;
    std::vector<MonitorRow> m_monitors;
    QListWidget* m_list = nullptr;
    QPushButton* m_delete = nullptr;
    QPushButton* m_import = nullptr;
    QPushButton* m_export = nullptr;
    QPushButton* m_manage = nullptr;
    QGridLayout* m_monitorGrid = nullptr;
    std::vector<QComboBox*> m_monitorBoxes;
    std::vector<QLabel*> m_monitorLabels;
    QLabel* m_status = nullptr;
    QCheckBox* m_showZones = nullptr;
    QCheckBox* m_snapBack = nullptr;
};
