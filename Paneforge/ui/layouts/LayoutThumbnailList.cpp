// LayoutThumbnailList: thumbnails are drawn once per refresh into pixmaps; a library holds tens
// of layouts at most.
#include "ui/layouts/LayoutThumbnailList.h"

#include "ui/layouts/ZoneDrawing.h"

#include <QPainter>
#include <QPixmap>
#include <QSignalBlocker>

namespace {
// showLibrary rebuilds the items and stores each layout's plain name under this role; the click
// handlers, currentName and itemNamed all read it back through nameOf, so the visible text can
// change without breaking a lookup.
constexpr int kLayoutNameRole = Qt::UserRole;
const QSize kThumbnailSize(112, 68);
} // namespace

LayoutThumbnailList::LayoutThumbnailList(QString builtInMark, QString accessible, QWidget* parent)
    : QListWidget(parent)
    , m_builtInMark(std::move(builtInMark))
    , m_accessible(std::move(accessible)) {
    setObjectName(QStringLiteral("layoutThumbnails"));
    setViewMode(QListView::IconMode);
    setIconSize(kThumbnailSize);
    setResizeMode(QListView::Adjust);
    setMovement(QListView::Static);
    setWrapping(true);
    setSpacing(6);
    setWordWrap(true);
    // Room for two lines under each drawing: a long name wraps rather than losing its end.
    setTextElideMode(Qt::ElideNone);
    setGridSize(QSize(kThumbnailSize.width() + 44, kThumbnailSize.height() + 56));
    setSelectionMode(QAbstractItemView::SingleSelection);
    connect(this, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { emit layoutClicked(nameOf(*item)); });
    connect(this, &QListWidget::itemActivated, this,
            [this](QListWidgetItem* item) { emit layoutActivated(nameOf(*item)); });
}

void LayoutThumbnailList::showLibrary(const LayoutLibrary& library,
                                      const std::optional<std::string>& selected) {
    // Clearing and refilling would otherwise report selection changes the user never made; the
    // block lasts until the function returns.
    const QSignalBlocker quiet(this);
    clear();
    // Built-ins must come first in layouts(): with 7 layouts of which 2 are the user's, indices 0
    // to 4 get the mark.
    const std::size_t builtIns = library.layouts().size() - library.userLayouts().size();
    const QColor ink = palette().color(QPalette::Highlight);
    for (std::size_t i = 0; i < library.layouts().size(); ++i) {
        const ZoneLayout& layout = library.layouts()[i];
        const QString name = QString::fromStdString(layout.name());
        // At a ratio of 2 the pixmap holds 224 by 136 pixels, while the painter still works in 112
        // by 68.
        QPixmap picture(kThumbnailSize * devicePixelRatioF());
        picture.setDevicePixelRatio(devicePixelRatioF());
        picture.fill(palette().color(QPalette::Base));
        {
            QPainter painter(&picture);
            painter.setPen(palette().color(QPalette::Mid));
            painter.drawRect(QRect(QPoint(0, 0), kThumbnailSize).adjusted(0, 0, -1, -1));
            ZoneDrawing::paint(painter, QRectF(QPointF(3, 3), kThumbnailSize - QSizeF(6, 6)),
                               layout, ink);
        }
        auto* item =
            new QListWidgetItem(QIcon(picture), i < builtIns ? m_builtInMark.arg(name) : name);
        item->setData(kLayoutNameRole, name);
        item->setData(Qt::AccessibleTextRole,
                      m_accessible.arg(item->text()).arg(layout.zones().size()));
        addItem(item);
        // An item has a row to make current only once the list holds it, so this follows addItem.
        // A name the library lacks makes no item current.
        if (selected && layout.name() == *selected)
            setCurrentItem(item);
    }
}

std::optional<std::string> LayoutThumbnailList::currentName() const {
    // Qt keeps the current item apart from the selection, so a current item that is not selected
    // counts as no choice.
    const QListWidgetItem* item = currentItem();
    if (!item || !item->isSelected())
        return std::nullopt;
    return nameOf(*item);
}

// Compares whole names, case included, and gives null when none matches. The list owns the item:
// the next showLibrary deletes it, so don't keep the pointer.
QListWidgetItem* LayoutThumbnailList::itemNamed(const std::string& name) const {
    for (int i = 0; i < count(); ++i)
        if (nameOf(*item(i)) == name)
            return item(i);
    return nullptr;
}

std::string LayoutThumbnailList::nameOf(const QListWidgetItem& item) {
    return item.data(kLayoutNameRole).toString().toStdString();
}
