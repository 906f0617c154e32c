// LayoutManagerWindow: the monitors in their arrangement with their layouts, the layouts as
// thumbnails, and what can be done with them: a click on a monitor then on a layout assigns it;
// New, Edit, Duplicate, Rename, Delete, Import and Export. Every change goes through the layout
// store at once; what the window shows is always what is stored, whoever changed it.
#pragma once

#include "logic/ports/UiContext.h"
#include "logic/zones/LayoutFiles.h"
#include "logic/zones/LayoutManagerController.h"
#include "logic/zones/LayoutStore.h"

#include <QFileSystemWatcher>
#include <QTimer>
#include <QWidget>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

class LayoutThumbnailList;
class MonitorArrangementView;
class QLabel;
class QPushButton;

class LayoutManagerWindow : public QWidget {
    Q_OBJECT
public:
    // Opens the zone editor on the layout for the monitor; empty: there is no editor (Edit is
    // disabled).
    using EditLayout =
        std::function<void(const std::string& layoutName, const MonitorIdentity& monitor)>;
    // Asked before a layout is deleted, with the question; true to go on.
    using Confirm = std::function<bool(const QString& question)>;
    // What New starts from (an index into the starts offered: the templates, then a copy of the
    // selected layout) and the name; none when cancelled.
    struct NewChoice {
        std::string from;
        std::string name;
    };
    using AskNew = std::function<std::optional<NewChoice>()>;
    // The new name for Rename; none when cancelled.
    using AskName = std::function<std::optional<std::string>(const std::string& current)>;

    LayoutManagerWindow(const UiContext& context, LayoutStore& store, EditLayout editLayout,
                        QWidget* parent = nullptr);
    ~LayoutManagerWindow() override;

    // For tests: what stands in for the dialogs.
    void setConfirm(Confirm confirm) { m_confirm = std::move(confirm); }
    void setAskNew(AskNew ask) { m_askNew = std::move(ask); }
    void setAskName(AskName ask) { m_askName = std::move(ask); }

    // What the buttons do once their dialogs have answered; the result goes to statusLine().
    void importFile(const std::filesystem::path& file);
    void exportFile(const std::filesystem::path& file, LayoutFormat format);

    // Takes in the monitors as the desktop has them now.
    void refreshMonitors();

    const LayoutManagerController& controller() const { return m_controller; }
    MonitorArrangementView* monitorView() const { return m_monitors; }
    LayoutThumbnailList* thumbnails() const { return m_thumbnails; }
    QPushButton* newButton() const { return m_new; }
    QPushButton* editButton() const { return m_edit; }
    QPushButton* duplicateButton() const { return m_duplicate; }
    QPushButton* renameButton() const { return m_rename; }
    QPushButton* deleteButton() const { return m_delete; }
    QPushButton* importButton() const { return m_import; }
    QPushButton* exportButton() const { return m_export; }
    QLabel* statusLine() const { return m_status; }

protected:
    bool event(QEvent* event) override;

private:
    QString text(const char* key) const;
    void build();
    void refresh();
    void refreshButtons();
    void monitorClicked(std::size_t index);
    void layoutClicked(const std::string& name);
    void layoutActivated(const std::string& name);
    void newLayout();
    void editSelected();
    void duplicateSelected();
    void renameSelected();
    void deleteSelected();
    void chooseImportFile();
    void chooseExportFile();
    std::optional<NewChoice> askNewWithDialog();
    std::optional<std::string> askNameWithDialog(const std::string& current);
    QString nameProblemText(const QString& name, const std::string& renaming) const;
    std::string copyName(const std::string& of) const;
    void watchFile();
    void reportFailure(const Expected<Done>& changed);
    void report(const QString& line);
    // Where the monitors, the thumbnails and Edit are on the desktop, for tests that press them
    // by real input from outside the process; a line when it changes, with the trace on.
    void traceControls();

    UiContext m_context;
    LayoutStore& m_store;
    EditLayout m_editLayout;
    LayoutManagerController m_controller;
    LayoutStore::ObserverId m_observer = 0;
    Confirm m_confirm;
    AskNew m_askNew;
    AskName m_askName;
    QFileSystemWatcher m_watcher;
    std::string m_tracedControls;
    // An editor's save is several changes in a row; one reload after the burst.
    QTimer m_settle;
    MonitorArrangementView* m_monitors = nullptr;
    LayoutThumbnailList* m_thumbnails = nullptr;
    QLabel* m_monitorHint = nullptr;
    QPushButton* m_new = nullptr;
    QPushButton* m_edit = nullptr;
    QPushButton* m_duplicate = nullptr;
    QPushButton* m_rename = nullptr;
    QPushButton* m_delete = nullptr;
    QPushButton* m_import = nullptr;
    QPushButton* m_export = nullptr;
    QLabel* m_status = nullptr;
};
