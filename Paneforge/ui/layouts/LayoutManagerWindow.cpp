// LayoutManagerWindow: the views are redrawn from the store after every change, the window's own
// or another's (the menu, the command line, the preferences, a hand edit of layouts.json).
#include "ui/layouts/LayoutManagerWindow.h"

#include "logic/app/Localizer.h"
#include "logic/support/TraceLog.h"
#include "logic/zones/BuiltInLayouts.h"
#include "ui/layouts/LayoutNameDialog.h"
#include "ui/layouts/LayoutThumbnailList.h"
#include "ui/layouts/LayoutTransferDialogs.h"
#include "ui/layouts/MonitorArrangementView.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

// Without frames from the desktop the monitors stand side by side, each as a common screen.
std::vector<PresentMonitor> sideBySide(const std::vector<MonitorIdentity>& identities) {
    // Each monitor starts where the one before it ends, so none overlap. Three identities get x =
    // 0, 1920 and 3840, all with y = 0 and a size of 1920 by 1080.
    std::vector<PresentMonitor> monitors;
    double x = 0;
    for (const MonitorIdentity& identity : identities) {
        monitors.push_back({identity, {x, 0, 1920, 1080}});
        x += 1920;
    }
    return monitors;
}

} // namespace

// The order of the body matters. build() creates the widgets that refresh() dereferences,
// refreshMonitors() fills the controller before a monitor is selected, and the observer is
// registered last, so the first reload does not call back into a window still being set up. The
// three dialog callbacks get real dialogs here, and the setters in the header replace them.
LayoutManagerWindow::LayoutManagerWindow(const UiContext& context, LayoutStore& store,
                                         EditLayout editLayout, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_store(store)
    , m_editLayout(std::move(editLayout))
    , m_controller(store)
    , m_confirm([this](const QString& question) {
        return QMessageBox::question(this, text("LayoutManager.Title"), question) ==
               QMessageBox::Yes;
    })
    , m_askNew([this] { return askNewWithDialog(); })
    , m_askName([this](const std::string& current) { return askNameWithDialog(current); }) {
    setObjectName(QStringLiteral("layoutManager"));
    setWindowTitle(text("LayoutManager.Title"));
    build();
    // Two rows of thumbnails and monitors large enough to read their zones. A minimum, not a
    // size hint: the wrapped hint line makes the window's height follow its width.
    setMinimumSize(720, 620);
    // Hand edits of layouts.json count from the moment the window opens, and while it is open.
    m_store.reloadFromDisk();
    // Starting a single-shot timer that is already running restarts it, so the reload comes 150 ms
    // after the last signal of a burst. Signals at 0, 40 and 90 ms give one reload at 240 ms.
    m_settle.setSingleShot(true);
    m_settle.setInterval(150);
    connect(&m_settle, &QTimer::timeout, this, [this] {
        m_store.reloadFromDisk();
        // QFileSystemWatcher drops a file once it has been removed or renamed, so the watch is set
        // again after each burst. Without this, only the first save by renaming would be followed
        // through the file itself.
        watchFile();
    });
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, [this] { m_settle.start(); });
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, [this] { m_settle.start(); });
    watchFile();
    refreshMonitors();
    // Edit has a monitor from the start: the first, with its layout selected.
    if (!m_controller.monitors().empty()) {
        // layoutOf(0) needs a monitor at index 0, hence the check for an empty list. These calls
        // only select; nothing is assigned.
        m_controller.selectMonitor(0);
        m_controller.selectLayout(m_controller.layoutOf(0));
    }
    refresh();
    // This is how changes made elsewhere reach the window. The QPointer turns null when the window
    // is destroyed, so the callback does not hold a dangling pointer.
    m_observer = m_store.observe([window = QPointer<LayoutManagerWindow>(this)] {
        if (window)
            window->refresh();
    });
}

LayoutManagerWindow::~LayoutManagerWindow() {
    // The store is held by reference and is not owned here, so the window takes its callback out
    // before it goes.
    m_store.removeObserver(m_observer);
}

QString LayoutManagerWindow::text(const char* key) const {
    return QString::fromStdString(m_context.localizer.text(key));
}

// Builds the widgets once, from top to bottom, then sets the tab order and the connections. The
// widgets are children of the window, which deletes them; the members are plain pointers to them.
// No data is shown yet: that is left to refresh().
void LayoutManagerWindow::build() {
    auto* layout = new QVBoxLayout(this);
    m_monitorHint = new QLabel(text("LayoutManager.Monitors"), this);
    m_monitorHint->setWordWrap(true);
    layout->addWidget(m_monitorHint);
    m_monitors = new MonitorArrangementView(this);
    m_monitors->setAccessibleName(text("LayoutManager.Monitors"));
    m_monitorHint->setBuddy(m_monitors);
    // Where the keyboard starts: a monitor to pick, then its layout.
    m_monitors->setFocus();
    // The stretch factors 2 here and 3 for the thumbnails share out the spare height: of 500 spare
    // pixels, about 200 go to the monitors and 300 to the thumbnails.
    layout->addWidget(m_monitors, 2);

    auto* layoutsLabel = new QLabel(text("LayoutManager.Layouts"), this);
    layout->addWidget(layoutsLabel);
    m_thumbnails = new LayoutThumbnailList(text("Preferences.LayoutBuiltIn"),
                                           text("LayoutManager.LayoutAccessible"), this);
    m_thumbnails->setAccessibleName(text("LayoutManager.Layouts"));
    layoutsLabel->setBuddy(m_thumbnails);
    layout->addWidget(m_thumbnails, 3);

    auto* buttons = new QHBoxLayout;
    // Adds each button to the row as it is made, so the order of the calls below is the order on
    // screen. The object name is fixed, while the label comes from the localizer.
    auto button = [&](const char* key, const char* name) {
        auto* made = new QPushButton(text(key), this);
        made->setObjectName(QString::fromLatin1(name));
        made->setAutoDefault(false);
        buttons->addWidget(made);
        return made;
    };
    m_new = button("LayoutManager.New", "newLayout");
    m_edit = button("LayoutManager.Edit", "editLayout");
    m_duplicate = button("LayoutManager.Duplicate", "duplicateLayout");
    m_rename = button("LayoutManager.Rename", "renameLayout");
    m_delete = button("Preferences.LayoutDelete", "deleteLayout");
    // The stretch takes the free width, which pushes Import and Export to the right edge, away
    // from the buttons that act on the selected layout.
    buttons->addStretch();
    m_import = button("Preferences.LayoutImport", "importLayouts");
    m_export = button("Preferences.LayoutExport", "exportLayouts");
    layout->addLayout(buttons);

    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("layoutManagerStatus"));
    m_status->setWordWrap(true);
    m_status->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(m_status);

    // The order a user reads the window in: monitors, layouts, then the buttons left to right.
    setTabOrder(m_monitors, m_thumbnails);
    setTabOrder(m_thumbnails, m_new);
    setTabOrder(m_new, m_edit);
    setTabOrder(m_edit, m_duplicate);
    setTabOrder(m_duplicate, m_rename);
    setTabOrder(m_rename, m_delete);
    setTabOrder(m_delete, m_import);
    setTabOrder(m_import, m_export);

    connect(m_monitors, &MonitorArrangementView::monitorClicked, this,
            &LayoutManagerWindow::monitorClicked);
    // Reaching a monitor with the keyboard takes the same path as clicking it.
    connect(m_monitors, &MonitorArrangementView::monitorFocused, this,
            [this](std::size_t index) { monitorClicked(index); });
    connect(m_thumbnails, &LayoutThumbnailList::layoutClicked, this,
            &LayoutManagerWindow::layoutClicked);
    connect(m_thumbnails, &LayoutThumbnailList::layoutActivated, this,
            &LayoutManagerWindow::layoutActivated);
    // The item is null when the list has no current item, which clears the selection. Only the
    // buttons are refreshed: a full refresh() would fill the list again from inside its own
    // signal.
    connect(m_thumbnails, &QListWidget::currentItemChanged, this, [this](QListWidgetItem* item) {
        // Moving through the thumbnails with the keys selects; only a click or Enter assigns.
        m_controller.selectLayout(item ? std::optional(LayoutThumbnailList::nameOf(*item))
                                       : std::nullopt);
        refreshButtons();
    });
    // Scrolling changes which thumbnails show and where, without any event on the window itself.
    connect(m_thumbnails->verticalScrollBar(), &QScrollBar::valueChanged, this,
            [this] { traceControls(); });
    connect(m_new, &QPushButton::clicked, this, &LayoutManagerWindow::newLayout);
    connect(m_edit, &QPushButton::clicked, this, &LayoutManagerWindow::editSelected);
    connect(m_duplicate, &QPushButton::clicked, this, &LayoutManagerWindow::duplicateSelected);
    connect(m_rename, &QPushButton::clicked, this, &LayoutManagerWindow::renameSelected);
    connect(m_delete, &QPushButton::clicked, this, &LayoutManagerWindow::deleteSelected);
    connect(m_import, &QPushButton::clicked, this, &LayoutManagerWindow::chooseImportFile);
    connect(m_export, &QPushButton::clicked, this, &LayoutManagerWindow::chooseExportFile);
}

// Activation is handled before the base class sees the event. The trace comes after it, for the
// events that can change where the controls are on the desktop.
bool LayoutManagerWindow::event(QEvent* event) {
    // A monitor plugged in or a hand edit while the window was in the background.
    if (event->type() == QEvent::WindowActivate) {
        m_store.reloadFromDisk();
        refreshMonitors();
        // refreshMonitors() changes the controller only, so the views need this call even when the
        // reload found nothing new.
        refresh();
    }
    const bool handled = QWidget::event(event);
    if (event->type() == QEvent::Show || event->type() == QEvent::Move ||
        event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest)
        traceControls();
    return handled;
}

void LayoutManagerWindow::traceControls() {
    // Returns before any text is built when the trace is off. A hidden window has no place on the
    // desktop worth reporting.
    if (!m_context.trace.enabled() || !isVisible())
        return;
    auto text = [](const QRect& r) {
        return "(" + std::to_string(r.x()) + ", " + std::to_string(r.y()) + ", " +
               std::to_string(r.width()) + ", " + std::to_string(r.height()) + ")";
    };
    auto global = [](const QWidget* widget, const QRect& r) {
        return QRect(widget->mapToGlobal(r.topLeft()), r.size());
    };
    std::string line = "layout manager: controls";
    // Index i must mean the same monitor in the controller and in the view; refresh() hands the
    // view its monitors in the controller's order.
    for (std::size_t i = 0; i < m_controller.monitors().size(); ++i)
        line += " monitor " + m_controller.monitors()[i].identity.connector + " " +
                text(global(m_monitors, m_monitors->monitorRect(i))) + ",";
    const QWidget* viewport = m_thumbnails->viewport();
    line += " layouts " + text(global(viewport, viewport->rect())) + ",";
    // Only what shows: a thumbnail scrolled out of view cannot be pressed.
    for (int row = 0; row < m_thumbnails->count(); ++row) {
        const QListWidgetItem* item = m_thumbnails->item(row);
        // visualItemRect() is in viewport coordinates, so it is clipped against the viewport and
        // mapped through it, not through the list. In a viewport 100 high, an item at y = 80 that
        // is 50 high is written with a height of 20.
        const QRect shown = m_thumbnails->visualItemRect(item).intersected(viewport->rect());
        if (!shown.isEmpty())
            line += " layout \"" + LayoutThumbnailList::nameOf(*item) + "\" " +
                    text(global(viewport, shown)) + ",";
    }
    line += " edit " + text(global(m_edit, m_edit->rect()));
    // Moves, resizes and refreshes often come several at a time; a line equal to the last one
    // written is dropped.
    if (line == m_tracedControls)
        return;
    m_tracedControls = line;
    m_context.trace.write(line);
}

// Can be called again at any time: a path is added only when it is not empty and not watched yet.
// It is called at the start and after every settled burst.
void LayoutManagerWindow::watchFile() {
    // The folder: an editor that saves by renaming replaces the file a watch on it would follow.
    const std::filesystem::path file = m_store.file();
    const QString folder = QString::fromStdString(file.parent_path().string());
    if (!folder.isEmpty() && !m_watcher.directories().contains(folder))
        m_watcher.addPath(folder);
    // A folder watch reports entries that are added, removed or renamed, not a write into a file
    // that stays in place. The written file therefore gets a watch of its own.
    const QString written = QString::fromStdString(m_store.writtenFile().string());
    if (!written.isEmpty() && !m_watcher.files().contains(written))
        m_watcher.addPath(written);
}

// Real frames are preferred, then identities laid out side by side. With neither callback set, the
// controller gets an empty list. Nothing is redrawn here; the caller follows with refresh().
void LayoutManagerWindow::refreshMonitors() {
    std::vector<PresentMonitor> monitors;
    if (m_context.presentMonitorFrames)
        monitors = m_context.presentMonitorFrames();
    else if (m_context.presentMonitors)
        monitors = sideBySide(m_context.presentMonitors());
    m_controller.setMonitors(std::move(monitors));
}

// Rebuilds both views from the store and the controller instead of patching them, so it may run
// any number of times for one change. followLibrary() must come first, because the selection and
// the layouts read below come from the controller.
void LayoutManagerWindow::refresh() {
    m_controller.followLibrary();
    std::vector<MonitorArrangementView::Shown> shown;
    const LayoutLibrary& library = m_store.library();
    for (std::size_t i = 0; i < m_controller.monitors().size(); ++i) {
        const PresentMonitor& monitor = m_controller.monitors()[i];
        // find() gives null for a name the library does not have; the monitor is then drawn with
        // the classic layout instead of none.
        const ZoneLayout* layout = library.find(m_controller.layoutOf(i));
        shown.push_back({monitor, QString::fromStdString(monitor.identity.description()),
                         layout ? *layout : library.classic()});
    }
    m_monitors->setMonitors(std::move(shown), m_controller.selectedMonitor());
    if (const auto selected = m_controller.selectedMonitor())
        m_monitors->setAccessibleDescription(
            text("LayoutManager.MonitorAccessible")
                .arg(QString::fromStdString(
                    m_controller.monitors()[*selected].identity.description()))
                .arg(QString::fromStdString(m_controller.layoutOf(*selected))));
    m_thumbnails->showLibrary(library, m_controller.selectedLayout());
    refreshButtons();
    traceControls();
}

// The controller decides from its selection and from whether an editor callback was given. New,
// Import and Export do not depend on the selection and are left alone.
void LayoutManagerWindow::refreshButtons() {
    const LayoutManagerController::Buttons allowed =
        m_controller.buttons(static_cast<bool>(m_editLayout));
    m_edit->setEnabled(allowed.edit);
    m_duplicate->setEnabled(allowed.duplicate);
    m_rename->setEnabled(allowed.rename);
    m_delete->setEnabled(allowed.remove);
    const auto& selected = m_controller.selectedLayout();
    // A disabled button says why where the reason is not plain.
    m_delete->setToolTip(selected && m_controller.isBuiltIn(*selected)
                             ? text("LayoutManager.DeleteBuiltIn")
                             : QString());
}

void LayoutManagerWindow::monitorClicked(std::size_t index) {
    m_controller.clickMonitor(index);
    refresh();
}

// The result has three outcomes: an error is shown and nothing is redrawn, true is reported as an
// assignment, and false redraws without a message. The monitor is read before the click is passed
// on, so the message names the one selected at that moment.
void LayoutManagerWindow::layoutClicked(const std::string& name) {
    const std::optional<std::size_t> monitor = m_controller.selectedMonitor();
    const Expected<bool> assigned = m_controller.clickLayout(name);
    if (!assigned) {
        reportFailure(assigned.error());
        return;
    }
    if (assigned.value() && monitor)
        report(text("LayoutManager.Assigned")
                   .arg(QString::fromStdString(
                       m_controller.monitors()[*monitor].identity.description()))
                   .arg(QString::fromStdString(name)));
    refresh();
}

// The layout is selected first because assignSelection() takes no name and works on the current
// selection. Unlike a click, every success here is reported as an assignment.
void LayoutManagerWindow::layoutActivated(const std::string& name) {
    m_controller.selectLayout(name);
    const std::optional<std::size_t> monitor = m_controller.selectedMonitor();
    const Expected<Done> assigned = m_controller.assignSelection();
    if (!assigned) {
        reportFailure(assigned);
        return;
    }
    report(text("LayoutManager.Assigned")
               .arg(QString::fromStdString(
                   m_controller.monitors()[monitor.value_or(0)].identity.description()))
               .arg(QString::fromStdString(name)));
    refresh();
}

// Puts the name into the localized pattern, then lets freeName() settle the result. New, Edit and
// Duplicate share it, so copies are named alike.
std::string LayoutManagerWindow::copyName(const std::string& of) const {
    return m_controller.freeName(
        text("LayoutManager.CopyName").arg(QString::fromStdString(of)).toStdString());
}

// An empty result means the name can be used; LayoutNameDialog enables OK on exactly that.
// `renaming` is the layout's present name for Rename and empty for New.
QString LayoutManagerWindow::nameProblemText(const QString& name,
                                             const std::string& renaming) const {
    const auto problem = m_controller.nameProblem(name.toStdString(), renaming);
    if (!problem)
        return {};
    if (*problem == LayoutManagerController::NameProblem::empty)
        return text("LayoutManager.NameEmpty");
    return text("LayoutManager.NameTaken").arg(name.trimmed());
}

// `sources` and `starts` are parallel lists: the same index gives the layout to copy from and the
// label the user sees. Templates come first, and the selected layout may follow as one last entry,
// but not if it uses targets. Both lists must grow together, or the dialog's index picks the wrong
// source.
std::optional<LayoutManagerWindow::NewChoice> LayoutManagerWindow::askNewWithDialog() {
    std::vector<std::string> sources;
    QStringList starts;
    for (const LayoutManagerController::Template& each : LayoutManagerController::templates()) {
        sources.emplace_back(each.layout);
        starts << text(each.labelKey);
    }
    const auto& selected = m_controller.selectedLayout();
    const ZoneLayout* selectedLayout = selected ? m_store.library().find(*selected) : nullptr;
    if (selectedLayout && !selectedLayout->usesTargets()) {
        sources.push_back(*selected);
        starts << text("LayoutManager.CopyOf").arg(QString::fromStdString(*selected));
    }
    LayoutNameDialog dialog(
        {text("LayoutManager.NewTitle"), text("LayoutManager.StartFrom"),
         text("LayoutManager.Name")},
        starts,
        [this, starts, sources](int start) {
            // A template's name as the user reads it; a copy says it is one.
            const bool copy =
                static_cast<std::size_t>(start) >= LayoutManagerController::templates().size();
            // With four templates, starts 0 to 3 suggest the template's label and start 4 suggests
            // a copy name. The copy uses the source name, because its label is a whole phrase
            // about copying.
            return QString::fromStdString(copy
                                              ? copyName(sources[static_cast<std::size_t>(start)])
                                              : m_controller.freeName(starts[start].toStdString()));
        },
        [this](const QString& name) { return nameProblemText(name, {}); }, this);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    // `from` is the layout's name in the library, not the translated label chosen in the dialog.
    return NewChoice{sources[static_cast<std::size_t>(dialog.start())],
                     dialog.name().toStdString()};
}

// The empty list of starts leaves out the choice of start. The current name is both the suggestion
// and the `renaming` argument of the name check.
std::optional<std::string> LayoutManagerWindow::askNameWithDialog(const std::string& current) {
    LayoutNameDialog dialog(
        {text("LayoutManager.RenameTitle"), {}, text("LayoutManager.Name")}, {},
        [current](int) { return QString::fromStdString(current); },
        [this, current](const QString& name) { return nameProblemText(name, current); }, this);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.name().toStdString();
}

// Cancelling leaves everything as it was. Otherwise the views are redrawn whether or not create()
// succeeded.
void LayoutManagerWindow::newLayout() {
    const std::optional<NewChoice> choice = m_askNew();
    if (!choice)
        return;
    reportFailure(m_controller.create(choice->from, choice->name));
    refresh();
}

// The selection is taken as copies, so the name and the monitor index stay the same through
// create() and refresh(). Without an editor, a layout or a monitor there is nothing to open.
void LayoutManagerWindow::editSelected() {
    const auto selected = m_controller.selectedLayout();
    const auto monitor = m_controller.selectedMonitor();
    if (!m_editLayout || !selected || !monitor)
        return;
    std::string name = *selected;
    if (m_controller.isBuiltIn(name)) {
        // A built-in stays as it is: the user edits a copy of it, and is told so.
        const std::string copy = copyName(name);
        // When the copy cannot be made the editor is not opened, so a built-in is never handed to
        // it.
        const Expected<Done> created = m_controller.create(name, copy);
        if (!created) {
            reportFailure(created);
            return;
        }
        report(text("LayoutManager.EditsCopy")
                   .arg(QString::fromStdString(copy))
                   .arg(QString::fromStdString(name)));
        // From here on the editor gets the copy, and the refresh shows the copy before the editor
        // opens.
        name = copy;
        refresh();
    }
    m_editLayout(name, m_controller.monitors()[*monitor].identity);
}

// Asks nothing: the name comes from copyName(), and the user can rename the copy afterwards.
void LayoutManagerWindow::duplicateSelected() {
    const auto selected = m_controller.selectedLayout();
    if (!selected)
        return;
    reportFailure(m_controller.create(*selected, copyName(*selected)));
    refresh();
}

void LayoutManagerWindow::renameSelected() {
    const auto selected = m_controller.selectedLayout();
    if (!selected || m_controller.isBuiltIn(*selected))
        return;
    // The same name again counts as no change, so the store is not touched.
    const std::optional<std::string> name = m_askName(*selected);
    if (!name || *name == *selected)
        return;
    reportFailure(m_controller.rename(*selected, *name));
    refresh();
}

// The default confirmation is a message box with its own event loop, so a reload can happen while
// it is open. `selected` is a copy, so what is removed is the layout the question named.
void LayoutManagerWindow::deleteSelected() {
    const auto selected = m_controller.selectedLayout();
    if (!selected || m_controller.isBuiltIn(*selected))
        return;
    const QString name = QString::fromStdString(*selected);
    // A layout a monitor has says what happens to the monitor.
    const QString question = m_controller.isAssigned(*selected)
                                 ? text("Preferences.LayoutDeleteConfirm").arg(name)
                                 : text("LayoutManager.DeleteConfirm").arg(name);
    if (!m_confirm(question))
        return;
    reportFailure(m_controller.remove(*selected));
    refresh();
}

// The returned text is shown whether it tells of success or failure. There is no refresh() here; a
// changed store redraws the window through the observer.
void LayoutManagerWindow::importFile(const std::filesystem::path& file) {
    report(LayoutTransferDialogs::importFile(m_context, m_store, file));
}

void LayoutManagerWindow::exportFile(const std::filesystem::path& file, LayoutFormat format) {
    report(LayoutTransferDialogs::exportFile(m_context, m_store, file, format));
}

// No file means the user cancelled, and the status line stays as it is.
void LayoutManagerWindow::chooseImportFile() {
    if (const auto file = LayoutTransferDialogs::askImportFile(m_context, this))
        importFile(*file);
}

void LayoutManagerWindow::chooseExportFile() {
    if (const auto chosen = LayoutTransferDialogs::askExportFile(m_context, this))
        exportFile(chosen->first, chosen->second);
}

// Success is silent, so callers can pass any result straight in and an earlier message stays.
// layoutClicked() passes a bare error, which converts to a failed result.
void LayoutManagerWindow::reportFailure(const Expected<Done>& changed) {
    if (!changed)
        report(text("Preferences.LayoutFailed")
                   .arg(QString::fromStdString(changed.error().description)));
}

// Every message goes to the trace as well as the status line, which shows only the latest.
void LayoutManagerWindow::report(const QString& line) {
    m_status->setText(line);
    m_context.trace.write("layout manager: " + line.toStdString());
}
