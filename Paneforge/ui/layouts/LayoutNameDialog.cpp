// LayoutNameDialog: the suggestion follows the start chosen until the user types a name of their
// own.
#include "ui/layouts/LayoutNameDialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// Offers a name, lets the caller's judge rule on it after every edit, and enables OK only while
// there is no objection. The first suggestion is suggest(0), even when there are no starts to
// choose from. Choosing another start replaces the name, and the changed text goes through the
// same check as typing. The caller reads start() and name() once exec() has returned Accepted.
LayoutNameDialog::LayoutNameDialog(const Texts& texts, QStringList starts,
                                   std::function<QString(int start)> suggest, Judge judgeName,
                                   QWidget* parent)
    : QDialog(parent)
    , m_judge(std::move(judgeName)) {
    setObjectName(QStringLiteral("layoutNameDialog"));
    setWindowTitle(texts.title);
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    if (!starts.isEmpty()) {
        m_starts = new QComboBox(this);
        m_starts->addItems(starts);
        m_starts->setAccessibleName(texts.startFrom);
        form->addRow(texts.startFrom, m_starts);
    }
    m_name = new QLineEdit(suggest(0), this);
    m_name->setAccessibleName(texts.name);
    m_name->selectAll();
    form->addRow(texts.name, m_name);
    layout->addLayout(form);
    m_problem = new QLabel(this);
    m_problem->setObjectName(QStringLiteral("nameProblem"));
    layout->addWidget(m_problem);
    m_buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(m_buttons);
    connect(m_buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_name, &QLineEdit::textChanged, this, &LayoutNameDialog::judge);
    if (m_starts)
        connect(
            m_starts, &QComboBox::currentIndexChanged, this,
            [this, suggest = std::move(suggest), suggested = m_name->text()](int start) mutable {
                // `suggested` is the lambda's own copy of the last suggestion. If the field still
                // holds "Grid" as offered, a new start replaces it; if the user made it "Work", it
                // stays.
                if (m_name->text() != suggested)
                    return;
                suggested = suggest(start);
                m_name->setText(suggested);
                m_name->selectAll();
            });
    // The first name was set before textChanged was connected, so it has to be judged here.
    judge();
}

// Without a choice of start this is 0, the same index the first suggestion was asked for.
int LayoutNameDialog::start() const {
    return m_starts ? m_starts->currentIndex() : 0;
}

QString LayoutNameDialog::name() const {
    return m_name->text().trimmed();
}

// The judge gets the text as typed, while name() returns it trimmed.
void LayoutNameDialog::judge() {
    const QString problem = m_judge(m_name->text());
    m_problem->setText(problem);
    m_problem->setVisible(!problem.isEmpty());
    m_buttons->button(QDialogButtonBox::Ok)->setEnabled(problem.isEmpty());
}
