// PreferencesViewController: the preferences pane: fourteen shortcut recorders with their labels
// and the three checkboxes. Reads what it shows from the settings and writes changes at once.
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
class ShortcutRecorderView;

class PreferencesViewController : public QWidget {
    Q_OBJECT
public:
    explicit PreferencesViewController(const UiContext& context, QWidget* parent = nullptr);
    ~PreferencesViewController() override;

    void autoLaunchClicked();
    void displayOverlayWindowClicked();
    void enableCenterWindowClicked();

    // The outlets, for the window and for tests.
    ShortcutRecorderView* shortcutView(const std::string& key) const;
    QLabel* label(const std::string& key) const;
    QCheckBox* autoLaunchCheckbox() const;
    QCheckBox* displayOverlayCheckbox() const;
    QCheckBox* enableCenterWindowCheckbox() const;

private:
    struct Row;
    std::vector<Row> rows() const;
    void awakeFromNib();
    void localizeTexts();
    void associateShortcutKeys();
    void viewDidLoad();
    void writeFlag(const SettingKey& key, QCheckBox* checkbox, const char* event);

    std::unique_ptr<Ui::PreferencesViewController> m_ui;
    UiContext m_context;
};
