// LocKey: one pass over the loaded objects; each kind of control takes its text its own way.
#include "ui/windows/LocKey.h"

#include "logic/app/Localizer.h"

#include <QAbstractButton>
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidget>

namespace LocKey {

namespace {

QString lookUp(const Localizer& localizer, const QString& key) {
    return QString::fromStdString(localizer.text(key.toStdString()));
}

// Header sections have no properties of their own in an interface file, so their key travels
// in the item's whatsThis text.
void applyToHeaderItem(QTableWidgetItem* item, const Localizer& localizer) {
    if (item == nullptr || item->whatsThis().isEmpty())
        return;
    item->setText(lookUp(localizer, item->whatsThis()));
    item->setWhatsThis(QString());
}

void applyToHeaders(QObject* object, const Localizer& localizer) {
    if (auto* table = qobject_cast<QTableWidget*>(object)) {
        for (int column = 0; column < table->columnCount(); ++column)
            applyToHeaderItem(table->horizontalHeaderItem(column), localizer);
        for (int row = 0; row < table->rowCount(); ++row)
            applyToHeaderItem(table->verticalHeaderItem(row), localizer);
    } else if (auto* tree = qobject_cast<QTreeWidget*>(object)) {
        QTreeWidgetItem* header = tree->headerItem();
        for (int column = 0; header != nullptr && column < header->columnCount(); ++column) {
            const QString key = header->whatsThis(column);
            if (key.isEmpty())
                continue;
            header->setText(column, lookUp(localizer, key));
            header->setWhatsThis(column, QString());
        }
    }
}

} // namespace

void applyToObject(QObject* object, QWidget* root, const Localizer& localizer) {
    const QVariant property = object->property(kPropertyName);
    if (!property.isValid())
        return;
    const QString text = lookUp(localizer, property.toString());
    if (object == root)
        root->setWindowTitle(text);
    else if (auto* label = qobject_cast<QLabel*>(object))
        label->setText(text);
    else if (auto* edit = qobject_cast<QLineEdit*>(object))
        edit->setText(text);
    else if (auto* button = qobject_cast<QAbstractButton*>(object))
        button->setText(text);
    else if (auto* action = qobject_cast<QAction*>(object))
        action->setText(text);
    else if (auto* menu = qobject_cast<QMenu*>(object))
        menu->setTitle(text);
    else if (auto* page = qobject_cast<QWidget*>(object)) {
        // A tab page sits in the tab widget's stack.
        auto* stack = qobject_cast<QStackedWidget*>(page->parentWidget());
        auto* tabs = stack ? qobject_cast<QTabWidget*>(stack->parentWidget()) : nullptr;
        if (tabs != nullptr && tabs->indexOf(page) >= 0)
            tabs->setTabText(tabs->indexOf(page), text);
    }
    object->setProperty(kPropertyName, QVariant());
}

void applyTo(QWidget* root, const Localizer& localizer) {
    applyToObject(root, root, localizer);
    const auto children = root->findChildren<QObject*>();
    for (QObject* child : children) {
        applyToObject(child, root, localizer);
        applyToHeaders(child, localizer);
    }
}

} // namespace LocKey
