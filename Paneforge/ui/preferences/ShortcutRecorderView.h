// ShortcutRecorderView: records one global shortcut into its settings key. Click, then press a
// combination; Escape cancels, Backspace or Delete clears. A combination another of Paneforge's
// shortcuts has is refused with its name. Shows the key's shortcut as it is stored, and marks
// one that another program holds. Writes only its own key.
#pragma once

#include "logic/ports/ShortcutBinder.h"
#include "logic/settings/SettingsStore.h"

#include <QWidget>
#include <optional>
#include <string>

class KeyboardLayout;
class Localizer;
class TraceLog;

class ShortcutRecorderView : public QWidget {
    Q_OBJECT
public:
    explicit ShortcutRecorderView(QWidget* parent = nullptr);
    ~ShortcutRecorderView() override;

    // Must be called once before the key is associated.
    void configure(SettingsStore& settings, const Localizer& localizer,
                   const KeyboardLayout& layout, const ShortcutBinder* binder,
                   const TraceLog& trace);
    // From now on shows and edits the shortcut under key.
    void setAssociatedUserDefaultsKey(const std::string& key);

    bool isRecording() const { return m_recording; }
    // What the view shows now.
    QString displayText() const;
    // Whether another program holds the shown combination.
    bool isMarkedTaken() const;
    // The tooltip of a taken combination, naming its holder where known; empty otherwise.
    QString takenReason() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool event(QEvent* event) override;

private:
    void startRecording();
    void stopRecording();
    void store(std::optional<SettingsData> value);
    void refresh();

    SettingsStore* m_settings = nullptr;
    const Localizer* m_localizer = nullptr;
    const KeyboardLayout* m_layout = nullptr;
    const ShortcutBinder* m_binder = nullptr;
    const TraceLog* m_trace = nullptr;
    std::string m_key;
    std::optional<SettingsStore::ObserverId> m_observer;
    // The binder's answer may come after the key changed (KDE's shortcut service).
    std::optional<ShortcutBinder::StatusObserverId> m_statusObserver;
    bool m_recording = false;
    QString m_hint;
};
