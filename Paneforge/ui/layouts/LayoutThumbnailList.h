// LayoutThumbnailList: the layouts as small zone drawings with their numbers, built-in ones first
// and marked. A click or Enter on one is reported with the layout's name.
#pragma once

#include "logic/zones/LayoutLibrary.h"

#include <QListWidget>

#include <optional>
#include <string>

class LayoutThumbnailList : public QListWidget {
    Q_OBJECT
public:
    // `builtInMark` holds %1 for the name; `accessible` %1 for the name and %2 for the zones.
    LayoutThumbnailList(QString builtInMark, QString accessible, QWidget* parent = nullptr);

    void showLibrary(const LayoutLibrary& library, const std::optional<std::string>& selected);
    std::optional<std::string> currentName() const;
    QListWidgetItem* itemNamed(const std::string& name) const;
    // The layout's name an item stands for (its text may carry the built-in mark).
    static std::string nameOf(const QListWidgetItem& item);

signals:
    void layoutClicked(const std::string& name);
    void layoutActivated(const std::string& name);

private:
    QString m_builtInMark;
    QString m_accessible;
};
