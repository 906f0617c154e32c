// LayoutNameDialog: asks for a new layout's name and, for New, what it starts from. OK stays
// disabled, with the reason shown, while the name is empty or taken.
#pragma once

#include <QDialog>
#include <QStringList>

#include <functional>

class QComboBox;
class QDialogButtonBox;
class QLabel;
class QLineEdit;

class LayoutNameDialog : public QDialog {
    Q_OBJECT
public:
    // The reason a name cannot be taken, or an empty text when it can.
    using Judge = std::function<QString(const QString& name)>;
    struct Texts {
        QString title;
        QString startFrom;
        QString name;
    };

    // With `starts` empty there is no choice of start (Rename). `suggest` gives the name offered
    // for each start.
    LayoutNameDialog(const Texts& texts, QStringList starts,
                     std::function<QString(int start)> suggest, Judge judgeName,
                     QWidget* parent = nullptr);

    int start() const;
    QString name() const;
    QComboBox* startBox() const { return m_starts; }
    QLineEdit* nameField() const { return m_name; }
    QLabel* problemLine() const { return m_problem; }
    QDialogButtonBox* buttons() const { return m_buttons; }

private:
    void judge();

    Judge m_judge;
    QComboBox* m_starts = nullptr;
    QLineEdit* m_name = nullptr;
    QLabel* m_problem = nullptr;
    QDialogButtonBox* m_buttons = nullptr;
};
