// ZoneEditorToolbar: the editor's small bar of controls; it says what was pressed and holds no
// layout of its own.
#pragma once

#include <QWidget>

class Localizer;
class QLabel;
class QPushButton;

class ZoneEditorToolbar : public QWidget {
    Q_OBJECT
public:
    ZoneEditorToolbar(const Localizer& localizer, QWidget* parent = nullptr);

    void setZoneCount(std::size_t count);
    void setGridMode(bool grid);
    void setHistory(bool canUndo, bool canRedo);
    // The last refusal's reason, or empty.
    void setStatus(const QString& text);

signals:
    void gridRequested();
    void canvasRequested();
    void undoRequested();
    void redoRequested();
    void mergeRequested();
    void addZoneRequested();
    void saveRequested();
    void cancelRequested();

private:
    QPushButton* addButton(const char* objectName, const QString& text);

    const Localizer& m_localizer;
    QLabel* m_zoneCount = nullptr;
    QPushButton* m_grid = nullptr;
    QPushButton* m_canvas = nullptr;
    QPushButton* m_undo = nullptr;
    QPushButton* m_redo = nullptr;
    QPushButton* m_merge = nullptr;
    QPushButton* m_addZone = nullptr;
    QLabel* m_status = nullptr;
};
