// PreferencesViewController: the preferences pane: a shortcut recorder with its label for each
// placement and window action, the checkboxes, the gap, and the applications Paneforge leaves
// alone. Reads what it shows from the settings and writes changes at once.
#pragma once

#include "logic/ports/UiContext.h"
#include "logic/settings/SettingsKeys.h"

#include <QWidget>
#include <memory>

namespace Ui {
class PreferencesViewController;
}
class QCheckBox;
class QLabel;
class QListWidget;
class QPushButton;
class QSpinBox;
class ShortcutRecorderView;

class PreferencesViewController : public QWidget {
    Q_OBJECT
public:
    explicit PreferencesViewController(const UiContext& context, QWidget* parent = nullptr);
    ~PreferencesViewController() override;

    void autoLaunchClicked();
    void displayOverlayWindowClicked();
    void enableCenterWindowClicked();
    void restoreOnDragAwayClicked();
    void cycleSizesClicked();
    void gapChanged(int pixels);
    // Offers the running applications not listed yet; choosing one adds it.
    void addExcludedClicked();
    void removeExcludedClicked();
    // Adds an application's identifier to the list, as choosing it from the offer does.
    void excludeApplication(const std::string& identifier);

    // The outlets, for the window and for tests.
    ShortcutRecorderView* shortcutView(const std::string& key) const;
    QLabel* label(const std::string& key) const;
    QCheckBox* autoLaunchCheckbox() const;
    QCheckBox* displayOverlayCheckbox() const;
    // Shown only where the desktop's own drag tiling would snap a drop a second time.
    QLabel* desktopDragTilingNotice() const;
    QCheckBox* enableCenterWindowCheckbox() const;
    QCheckBox* restoreOnDragAwayCheckbox() const;
    QCheckBox* cycleSizesCheckbox() const;
    QSpinBox* gapSpinBox() const;
    QListWidget* excludedList() const;
    QPushButton* addExcludedButton() const;
    QPushButton* removeExcludedButton() const;

private:
    struct Row;
    std::vector<Row> rows() const;
    void awakeFromNib();
    void localizeTexts();
    void associateShortcutKeys();
    void viewDidLoad();
    void writeFlag(const SettingKey& key, QCheckBox* checkbox, const char* event);
    void writeFlag(const SettingKey& key, QCheckBox* checkbox);
    void save(const SettingKey& key);
    void showExcludedApplications();

    std::unique_ptr<Ui::PreferencesViewController> m_ui;
    UiContext m_context;
};
