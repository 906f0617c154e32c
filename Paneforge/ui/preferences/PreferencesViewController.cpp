// PreferencesViewController: the recorders edit the shortcut keys directly; the binder and the
// menu follow the keys, so nothing here tells them.
#include "ui/preferences/PreferencesViewController.h"

#include "logic/app/Localizer.h"
#include "logic/ports/UsageReporter.h"
#include "logic/settings/LaunchAtLogin.h"
#include "logic/settings/SettingsStore.h"
#include "logic/support/TraceLog.h"
#include "ui/preferences/ShortcutRecorderView.h"
#include "ui/preferences/ZoneShortcutsView.h"
#include "ui/windows/CustomWindowController.h"
#include "ui/windows/LocKey.h"
#include "ui_PreferencesViewController.h"

#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <algorithm>

struct PreferencesViewController::Row {
    ShortcutRecorderView* recorder;
    std::string key;
    QLabel* label;
    const char* labelKey;
};

PreferencesViewController::PreferencesViewController(const UiContext& context, QWidget* parent)
    : QWidget(parent)
    , m_ui(std::make_unique<Ui::PreferencesViewController>())
    , m_context(context) {
    m_ui->setupUi(this);
    LocKey::applyTo(this, m_context.localizer);
    awakeFromNib();
    viewDidLoad();
}

PreferencesViewController::~PreferencesViewController() = default;

std::vector<PreferencesViewController::Row> PreferencesViewController::rows() const {
    const Ui::PreferencesViewController& ui = *m_ui;
    return {
        {ui.topShortcutView, "top", ui.labelTop, "Position.Top"},
        {ui.bottomShortcutView, "bottom", ui.labelBottom, "Position.Bottom"},
        {ui.leftShortcutView, "left", ui.labelLeft, "Position.Left"},
        {ui.rightShortcutView, "right", ui.labelRight, "Position.Right"},
        {ui.topLeftShortcutView, "topLeft", ui.labelTopLeft, "Position.TopLeft"},
        {ui.topRightShortcutView, "topRight", ui.labelTopRight, "Position.TopRight"},
        {ui.bottomLeftShortcutView, "bottomLeft", ui.labelBottomLeft, "Position.BottomLeft"},
        {ui.bottomRightShortcutView, "bottomRight", ui.labelBottomRight, "Position.BottomRight"},
        {ui.left1_3ShortcutView, "left1_3", ui.labelLeft1_3, "Position.Left1_3"},
        {ui.middle1_3ShortcutView, "middle1_3", ui.labelMiddle1_3, "Position.Middle1_3"},
        {ui.right1_3ShortcutView, "right1_3", ui.labelRight1_3, "Position.Right1_3"},
        {ui.centerShortcutView, "center", ui.labelCenter, "Position.Center"},
        {ui.fullScreenShortcutView, "fullScreen", ui.labelFullScreen, "Position.FullScreen"},
        {ui.tileAllShortcutView, "tileAll", ui.labelTileAll, "Position.TileAll"},
        {ui.restoreShortcutView, "restore", ui.labelRestore, "Action.Restore"},
        {ui.nextScreenShortcutView, "nextScreen", ui.labelNextScreen, "Action.NextScreen"},
        {ui.previousScreenShortcutView, "previousScreen", ui.labelPreviousScreen,
         "Action.PreviousScreen"},
    };
}

void PreferencesViewController::awakeFromNib() {
    localizeTexts();
    associateShortcutKeys();
    // The zone shortcuts' group, built from their table, under the placements' recorders.
    m_ui->mainLayout->insertWidget(m_ui->mainLayout->indexOf(m_ui->recorderHint) + 1,
                                   new ZoneShortcutsView(m_context, this));
}

void PreferencesViewController::localizeTexts() {
    CustomWindowController::makeWhite(this);
    auto text = [this](const char* key) {
        return QString::fromStdString(m_context.localizer.text(key));
    };
    setWindowTitle(text("Preferences.Title"));
    for (const Row& row : rows())
        row.label->setText(text(row.labelKey));
    m_ui->autoLaunchCheckbox->setText(text("Preferences.AutoLaunch"));
    m_ui->displayOverlayCheckbox->setText(text("Preferences.DisplayTarget"));
    m_ui->enableCenterWindowCheckbox->setText(text("Preferences.AutoCenter"));
    m_ui->restoreOnDragAwayCheckbox->setText(text("Preferences.RestoreOnDragAway"));
    m_ui->cycleSizesCheckbox->setText(text("Preferences.CycleSizes"));
    m_ui->gapLabel->setText(text("Preferences.Gap"));
    m_ui->gapSpinBox->setSuffix(text("Preferences.GapUnit"));
    // Where the desktop's window manager tiles a dragged window itself, a drop at an edge is
    // snapped twice; say so rather than fight it.
    // The desktop's tool may answer after a while: the notice shows up then.
    m_ui->desktopDragTilingNotice->setVisible(false);
    if (!m_context.doubleSnappingDesktop)
        return;
    m_context.doubleSnappingDesktop([pane = QPointer<PreferencesViewController>(this)](
                                        std::optional<std::string> desktop) {
        if (!pane || !desktop)
            return;
        pane->m_ui->desktopDragTilingNotice->setText(
            QString::fromStdString(pane->m_context.localizer.text("Preferences.DesktopDragTiling"))
                .arg(QString::fromStdString(*desktop)));
        pane->m_ui->desktopDragTilingNotice->setVisible(true);
    });
}

void PreferencesViewController::associateShortcutKeys() {
    for (const Row& row : rows()) {
        row.recorder->configure(m_context.settings, m_context.localizer, m_context.keyboardLayout,
                                m_context.shortcutBinder, m_context.trace);
        row.recorder->setAssociatedUserDefaultsKey(row.key);
    }
}

void PreferencesViewController::viewDidLoad() {
    // Read together: on a first opening the three are stored in one write.
    const std::vector<bool> flags = m_context.settings.flagsDefaultOn(
        {SettingsKeys::displayOverlayWindow, SettingsKeys::autoCenterWindow,
         SettingsKeys::restoreSizeOnDragAway});
    m_ui->autoLaunchCheckbox->setChecked(m_context.launchAtLogin.isEnabled());
    m_ui->displayOverlayCheckbox->setChecked(flags[0]);
    m_ui->enableCenterWindowCheckbox->setChecked(flags[1]);
    connect(m_ui->autoLaunchCheckbox, &QCheckBox::clicked, this,
            &PreferencesViewController::autoLaunchClicked);
    connect(m_ui->displayOverlayCheckbox, &QCheckBox::clicked, this,
            &PreferencesViewController::displayOverlayWindowClicked);
    connect(m_ui->enableCenterWindowCheckbox, &QCheckBox::clicked, this,
            &PreferencesViewController::enableCenterWindowClicked);

    m_ui->restoreOnDragAwayCheckbox->setChecked(flags[2]);
    m_ui->cycleSizesCheckbox->setChecked(
        m_context.settings.boolForKey(SettingsKeys::cycleSizesOnRepeat));
    const std::int64_t gap =
        m_context.settings.integerForKey(SettingsKeys::windowGap.name).value_or(0);
    m_ui->gapSpinBox->setValue(static_cast<int>(
        std::clamp<std::int64_t>(gap, m_ui->gapSpinBox->minimum(), m_ui->gapSpinBox->maximum())));
    connect(m_ui->restoreOnDragAwayCheckbox, &QCheckBox::clicked, this,
            &PreferencesViewController::restoreOnDragAwayClicked);
    connect(m_ui->cycleSizesCheckbox, &QCheckBox::clicked, this,
            &PreferencesViewController::cycleSizesClicked);
    connect(m_ui->gapSpinBox, &QSpinBox::valueChanged, this,
            &PreferencesViewController::gapChanged);

    showExcludedApplications();
    connect(m_ui->addExcludedButton, &QPushButton::clicked, this,
            &PreferencesViewController::addExcludedClicked);
    connect(m_ui->removeExcludedButton, &QPushButton::clicked, this,
            &PreferencesViewController::removeExcludedClicked);
    connect(m_ui->excludedList, &QListWidget::itemSelectionChanged, this, [this] {
        m_ui->removeExcludedButton->setEnabled(!m_ui->excludedList->selectedItems().isEmpty());
    });
}

void PreferencesViewController::autoLaunchClicked() {
    m_context.launchAtLogin.toggle(m_ui->autoLaunchCheckbox->isChecked(), [this](bool shown) {
        m_ui->autoLaunchCheckbox->setChecked(shown);
    });
}

void PreferencesViewController::displayOverlayWindowClicked() {
    writeFlag(SettingsKeys::displayOverlayWindow, m_ui->displayOverlayCheckbox,
              "DisplayOverlayWindow");
}

void PreferencesViewController::enableCenterWindowClicked() {
    writeFlag(SettingsKeys::autoCenterWindow, m_ui->enableCenterWindowCheckbox,
              "EnableCenterWindow");
}

void PreferencesViewController::writeFlag(const SettingKey& key, QCheckBox* checkbox,
                                          const char* event) {
    const bool on = checkbox->checkState() == Qt::Checked;
    writeFlag(key, checkbox);
    m_context.usage.recordEvent(event, {{"Enable", on ? "true" : "false"}});
}

// The newer settings record no usage event: the event catalogue is fixed.
void PreferencesViewController::writeFlag(const SettingKey& key, QCheckBox* checkbox) {
    m_context.settings.setBool(key, checkbox->checkState() == Qt::Checked);
    save(key);
}

void PreferencesViewController::save(const SettingKey& key) {
    if (auto written = m_context.settings.synchronize(); !written)
        m_context.trace.write("preferences: could not save " + std::string(key.name) + ": " +
                              written.error().description);
}

void PreferencesViewController::restoreOnDragAwayClicked() {
    writeFlag(SettingsKeys::restoreSizeOnDragAway, m_ui->restoreOnDragAwayCheckbox);
}

void PreferencesViewController::cycleSizesClicked() {
    writeFlag(SettingsKeys::cycleSizesOnRepeat, m_ui->cycleSizesCheckbox);
}

void PreferencesViewController::gapChanged(int pixels) {
    m_context.settings.setInteger(SettingsKeys::windowGap, pixels);
    save(SettingsKeys::windowGap);
}

void PreferencesViewController::showExcludedApplications() {
    m_ui->excludedList->clear();
    for (const std::string& identifier : ExcludedApplications(m_context.settings).list())
        m_ui->excludedList->addItem(QString::fromStdString(identifier));
    m_ui->removeExcludedButton->setEnabled(!m_ui->excludedList->selectedItems().isEmpty());
}

void PreferencesViewController::excludeApplication(const std::string& identifier) {
    if (!ExcludedApplications(m_context.settings).add(identifier))
        return;
    save(SettingsKeys::excludedApplications);
    showExcludedApplications();
}

void PreferencesViewController::addExcludedClicked() {
    const std::vector<std::string> listed = ExcludedApplications(m_context.settings).list();
    std::vector<RunningApplication> running;
    if (m_context.runningApplications)
        running = m_context.runningApplications();
    std::erase_if(running, [&](const RunningApplication& application) {
        return std::find(listed.begin(), listed.end(), application.identifier) != listed.end();
    });
    QMenu offer(this);
    offer.setObjectName(QStringLiteral("runningApplications"));
    if (running.empty()) {
        offer
            .addAction(QString::fromStdString(m_context.localizer.text("Preferences.ExcludedNone")))
            ->setEnabled(false);
    }
    for (const RunningApplication& application : running) {
        // The identifier is what is stored; a window's title tells the user which one it is.
        QString label = QString::fromStdString(application.identifier);
        if (!application.windowTitle.empty())
            label += QStringLiteral("  (") +
                     QString::fromStdString(application.windowTitle).left(60) + QStringLiteral(")");
        const std::string identifier = application.identifier;
        connect(offer.addAction(label), &QAction::triggered, this,
                [this, identifier] { excludeApplication(identifier); });
    }
    offer.exec(m_ui->addExcludedButton->mapToGlobal(QPoint(0, m_ui->addExcludedButton->height())));
}

void PreferencesViewController::removeExcludedClicked() {
    ExcludedApplications excluded(m_context.settings);
    for (const QListWidgetItem* item : m_ui->excludedList->selectedItems())
        excluded.remove(item->text().toStdString());
    save(SettingsKeys::excludedApplications);
    showExcludedApplications();
}

ShortcutRecorderView* PreferencesViewController::shortcutView(const std::string& key) const {
    for (const Row& row : rows())
        if (row.key == key)
            return row.recorder;
    const auto* zones = findChild<ZoneShortcutsView*>();
    return zones ? zones->shortcutView(key) : nullptr;
}

QLabel* PreferencesViewController::label(const std::string& key) const {
    for (const Row& row : rows())
        if (row.key == key)
            return row.label;
    const auto* zones = findChild<ZoneShortcutsView*>();
    return zones ? zones->label(key) : nullptr;
}

QCheckBox* PreferencesViewController::autoLaunchCheckbox() const {
    return m_ui->autoLaunchCheckbox;
}
QLabel* PreferencesViewController::desktopDragTilingNotice() const {
    return m_ui->desktopDragTilingNotice;
}

QCheckBox* PreferencesViewController::displayOverlayCheckbox() const {
    return m_ui->displayOverlayCheckbox;
}
QCheckBox* PreferencesViewController::enableCenterWindowCheckbox() const {
    return m_ui->enableCenterWindowCheckbox;
}
QCheckBox* PreferencesViewController::restoreOnDragAwayCheckbox() const {
    return m_ui->restoreOnDragAwayCheckbox;
}
QCheckBox* PreferencesViewController::cycleSizesCheckbox() const {
    return m_ui->cycleSizesCheckbox;
}
QSpinBox* PreferencesViewController::gapSpinBox() const {
    return m_ui->gapSpinBox;
}
QListWidget* PreferencesViewController::excludedList() const {
    return m_ui->excludedList;
}
QPushButton* PreferencesViewController::addExcludedButton() const {
    return m_ui->addExcludedButton;
}
QPushButton* PreferencesViewController::removeExcludedButton() const {
    return m_ui->removeExcludedButton;
}
