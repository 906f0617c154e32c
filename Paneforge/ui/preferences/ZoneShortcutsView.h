// ZoneShortcutsView: the preferences' group of zone and layout shortcuts: a recorder with its
// label for every row of the zone shortcuts' table, in table order, two to a line as the
// placements' recorders are, and a line saying which monitor the layout keys act on; folded
// under its heading until the user opens it.
#pragma once

#include "logic/ports/UiContext.h"

#include <QWidget>

#include <string>
#include <vector>

class QLabel;
class QToolButton;
class ShortcutRecorderView;

class ZoneShortcutsView : public QWidget {
    Q_OBJECT
public:
    explicit ZoneShortcutsView(const UiContext& context, QWidget* parent = nullptr);

    // The recorder and the label of a zone shortcut's key; null for a key not in the table.
    ShortcutRecorderView* shortcutView(const std::string& key) const;
    QLabel* label(const std::string& key) const;
    // Whether the recorders show; the heading's button toggles it.
    bool isExpanded() const;
    void setExpanded(bool expanded);

private:
    struct Row {
        std::string key;
        QLabel* label;
        ShortcutRecorderView* recorder;
    };
    std::vector<Row> m_rows;
    QToolButton* m_heading = nullptr;
    QWidget* m_content = nullptr;
};
