// ZoneShortcutsView: built from the table, so a row added there shows here without a form edit.
#include "ui/preferences/ZoneShortcutsView.h"

#include "logic/app/Localizer.h"
#include "logic/shortcuts/ZoneShortcuts.h"
#include "ui/preferences/ShortcutRecorderView.h"
#include "ui/windows/VerticalAlignTextFieldCell.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// As the placements' grid: label and recorder, a gap, label and recorder.
constexpr int kPairsPerLine = 2;
constexpr int kColumnsPerPair = 3;
constexpr int kPairGap = 24;
constexpr int kRowHeight = 30;
} // namespace

// Builds the heading, the folded content and one recorder per table row. The recorders keep
// pointers to the settings, localizer and other services the context refers to, so those must
// outlive this view.
ZoneShortcutsView::ZoneShortcutsView(const UiContext& context, QWidget* parent)
    : QWidget(parent) {
    auto localize = [&context](const std::string& key) { return context.localizer.text(key); };
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    auto* separator = new QFrame(this);
    separator->setFrameShape(QFrame::HLine);
    separator->setFrameShadow(QFrame::Sunken);
    layout->addWidget(separator);

    // Folded at first: twenty-four more recorders would make the page taller than many screens.
    auto* heading = new QToolButton(this);
    heading->setObjectName(QStringLiteral("zoneShortcutsHeading"));
    heading->setText(QString::fromStdString(localize("ZoneShortcut.Group")));
    heading->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    heading->setArrowType(Qt::RightArrow);
    heading->setCheckable(true);
    heading->setAutoRaise(true);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    layout->addWidget(heading);
    m_heading = heading;

    m_content = new QWidget(this);
    auto* contentLayout = new QVBoxLayout(m_content);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_content);
    // Matches the heading, which starts unchecked with a right arrow. It is set directly because
    // no toggled signal has been sent yet.
    m_content->setVisible(false);
    connect(heading, &QToolButton::toggled, this, &ZoneShortcutsView::setExpanded);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(6);
    // Only the gap after the first pair gets a width; it is column 2, between the two pairs.
    grid->setColumnMinimumWidth(kColumnsPerPair - 1, kPairGap);
    int index = 0;
    for (const ZoneShortcut& row : ZoneShortcuts::all()) {
        auto* label = new VerticalAlignTextFieldCell(m_content);
        label->setMinimumHeight(kRowHeight);
        label->setText(QString::fromStdString(ZoneShortcuts::title(row, localize)));
        auto* recorder = new ShortcutRecorderView(m_content);
        recorder->setObjectName(QString::fromUtf8(row.key.data(), row.key.size()) +
                                QStringLiteral("ShortcutView"));
        // Has to come before the key is associated, which already observes and reads the settings.
        recorder->configure(context.settings, context.localizer, context.keyboardLayout,
                            context.shortcutBinder, context.trace);
        recorder->setAssociatedUserDefaultsKey(std::string(row.key));
        const int line = index / kPairsPerLine;
        const int column = (index % kPairsPerLine) * kColumnsPerPair;
        grid->addWidget(label, line, column);
        grid->addWidget(recorder, line, column + 1);
        // The row only points to its widgets; m_content is their parent and deletes them.
        m_rows.push_back({std::string(row.key), label, recorder});
        ++index;
    }
    contentLayout->addLayout(grid);

    auto* hint = new QLabel(QString::fromStdString(localize("ZoneShortcut.Hint")), m_content);
    hint->setWordWrap(true);
    hint->setStyleSheet(QStringLiteral("color: #6b6b6b;"));
    contentLayout->addWidget(hint);
}

// Serves both the heading's signal and direct callers. When the state differs, setChecked emits
// toggled and enters this method again; by then the heading agrees, so the nesting ends after one
// level and the outer call merely repeats the same arrow and visibility.
void ZoneShortcutsView::setExpanded(bool expanded) {
    if (m_heading->isChecked() != expanded)
        m_heading->setChecked(expanded);
    m_heading->setArrowType(expanded ? Qt::DownArrow : Qt::RightArrow);
    m_content->setVisible(expanded);
}

// The heading's checked state is the only record of the fold, so there is no second flag to keep
// in step.
bool ZoneShortcutsView::isExpanded() const {
    return m_heading->isChecked();
}

// A plain search through the rows by exact key. Callers must be ready for null.
ShortcutRecorderView* ZoneShortcutsView::shortcutView(const std::string& key) const {
    for (const Row& row : m_rows)
        if (row.key == key)
            return row.recorder;
    return nullptr;
}

// Searches the same rows as shortcutView, so a key that has a recorder also has its label here.
QLabel* ZoneShortcutsView::label(const std::string& key) const {
    for (const Row& row : m_rows)
        if (row.key == key)
            return row.label;
    return nullptr;
}
