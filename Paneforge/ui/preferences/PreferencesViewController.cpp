// PreferencesViewController: the recorders edit the shortcut keys directly; the binder and the
// menu follow the keys, so nothing here tells them.
#include "ui/preferences/PreferencesViewController.h"

#include "logic/app/Localizer.h"
#include "logic/ports/UsageReporter.h"
#include "logic/settings/LaunchAtLogin.h"
#include "logic/settings/SettingsStore.h"
#include "logic/support/TraceLog.h"
#include "ui/preferences/ShortcutRecorderView.h"
#include "ui/windows/CustomWindowController.h"
#include "ui/windows/LocKey.h"
#include "ui_PreferencesViewController.h"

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
    };
}

void PreferencesViewController::awakeFromNib() {
    localizeTexts();
    associateShortcutKeys();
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
}

void PreferencesViewController::associateShortcutKeys() {
    for (const Row& row : rows()) {
        row.recorder->configure(m_context.settings, m_context.localizer, m_context.keyboardLayout,
                                m_context.shortcutBinder, m_context.trace);
        row.recorder->setAssociatedUserDefaultsKey(row.key);
    }
}

void PreferencesViewController::viewDidLoad() {
    m_ui->autoLaunchCheckbox->setChecked(m_context.launchAtLogin.isEnabled());
    m_ui->displayOverlayCheckbox->setChecked(
        m_context.settings.flagDefaultOn(SettingsKeys::displayOverlayWindow));
    m_ui->enableCenterWindowCheckbox->setChecked(
        m_context.settings.flagDefaultOn(SettingsKeys::autoCenterWindow));
    connect(m_ui->autoLaunchCheckbox, &QCheckBox::clicked, this,
            &PreferencesViewController::autoLaunchClicked);
    connect(m_ui->displayOverlayCheckbox, &QCheckBox::clicked, this,
            &PreferencesViewController::displayOverlayWindowClicked);
    connect(m_ui->enableCenterWindowCheckbox, &QCheckBox::clicked, this,
            &PreferencesViewController::enableCenterWindowClicked);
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
    m_context.settings.setBool(key, on);
    if (auto written = m_context.settings.synchronize(); !written)
        m_context.trace.write("preferences: could not save " + std::string(key.name) + ": " +
                              written.error().description);
    m_context.usage.recordEvent(event, {{"Enable", on ? "true" : "false"}});
}

ShortcutRecorderView* PreferencesViewController::shortcutView(const std::string& key) const {
    for (const Row& row : rows())
        if (row.key == key)
            return row.recorder;
    return nullptr;
}

QLabel* PreferencesViewController::label(const std::string& key) const {
    for (const Row& row : rows())
        if (row.key == key)
            return row.label;
    return nullptr;
}

QCheckBox* PreferencesViewController::autoLaunchCheckbox() const {
    return m_ui->autoLaunchCheckbox;
}
QCheckBox* PreferencesViewController::displayOverlayCheckbox() const {
    return m_ui->displayOverlayCheckbox;
}
QCheckBox* PreferencesViewController::enableCenterWindowCheckbox() const {
    return m_ui->enableCenterWindowCheckbox;
}
