/*
 * Asks for a database user name and password in a grid of labelled fields, with OK and Cancel
 * below; the user name is raised to upper case by a private validator. Ask builds the dialog on
 * the stack and runs it modally. It copies the fields out only when the dialog is accepted, and
 * otherwise hands back the proposed name with an empty password. The setVisible override fits the
 * dialog to its layout and places it on the screen when it goes from hidden to shown.
 */
#include "core/ui/DatabaseLoginDialog.h"

#include "core/ui/WindowPlacement.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QValidator>
#include <algorithm>

namespace {

// User names are kept in upper case; the letters change as they are typed or pasted.
class TUpperCaseValidator : public QValidator
{
public:
    TUpperCaseValidator(int maxLength, QObject* parent) : QValidator(parent), m_maxLength(maxLength) {}

    // The validator always answers Acceptable: the input is rewritten rather than refused, so
    // lower case typed or pasted turns into upper case.
    State validate(QString& input, int& position) const override
    {
        // A few letters grow when raised ("ß" becomes "SS"); the limit still holds.
        input = input.toUpper().left(m_maxLength);
        // The cut may shorten the text behind the cursor, so the cursor is clamped to the new end.
        position = std::min(position, int(input.size()));
        return Acceptable;
    }

private:
    int m_maxLength;
};

} // namespace

TdlgDatabaseLogin::TdlgDatabaseLogin(const QString& proposedUserName, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("dlgDatabaseLogin"));
    setWindowTitle(QStringLiteral("Database Login"));

    auto* database = new QLabel(QStringLiteral("Quenvar Version 5.0"), this);
    database->setObjectName(QStringLiteral("lblDatabaseName"));

    m_userName = new QLineEdit(this);
    m_userName->setObjectName(QStringLiteral("edtUserName"));
    m_userName->setMaxLength(MaxLength);
    m_userName->setValidator(new TUpperCaseValidator(MaxLength, m_userName));
    // setText does not run the validator, so the proposed name is raised and cut here in the same
    // way.
    m_userName->setText(proposedUserName.toUpper().left(MaxLength));

    m_password = new QLineEdit(this);
    m_password->setObjectName(QStringLiteral("edtPassword"));
    m_password->setMaxLength(MaxLength);
    m_password->setEchoMode(QLineEdit::Password);

    auto* ok = new QPushButton(QStringLiteral("&OK"), this);
    ok->setObjectName(QStringLiteral("btnOK"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* fields = new QGridLayout;
    fields->addWidget(new QLabel(QStringLiteral("Database:"), this), 0, 0);
    fields->addWidget(database, 0, 1);
    fields->addWidget(new QLabel(QStringLiteral("User Name:"), this), 1, 0);
    fields->addWidget(m_userName, 1, 1);
    fields->addWidget(new QLabel(QStringLiteral("Password:"), this), 2, 0);
    fields->addWidget(m_password, 2, 1);
    // Keeps the edits about 24 average characters wide, however short the proposed name is.
    fields->setColumnMinimumWidth(1, fontMetrics().averageCharWidth() * 24);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addSpacing(8);
    layout->addLayout(buttons);
    // The dialog takes its layout's size hint and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    setTabOrder(m_userName, m_password);
    setTabOrder(m_password, ok);
    setTabOrder(ok, cancel);
    // When a name is already filled in, the focus starts in the password.
    if (m_userName->text().isEmpty())
        m_userName->setFocus();
    else
        m_password->setFocus();
}

QString TdlgDatabaseLogin::UserName() const
{
    return m_userName->text();
}

QString TdlgDatabaseLogin::Password() const
{
    return m_password->text();
}

TdlgDatabaseLogin::TAnswer TdlgDatabaseLogin::Ask(const QString& proposedUserName)
{
    TdlgDatabaseLogin dialog(proposedUserName);
    TAnswer answer;
    // Anything but OK, closing the window included, counts as cancelled.
    answer.Accepted = dialog.exec() == QDialog::Accepted;
    if (answer.Accepted) {
        answer.UserName = dialog.UserName();
        answer.Password = dialog.Password();
    } else {
        // The password stays empty in this case.
        answer.UserName = proposedUserName;
    }
    return answer;
}

void TdlgDatabaseLogin::setVisible(bool visible)
{
    if (visible && !isVisible()) {
        // The size is fitted first, so PlaceOnScreen works with the final size.
        adjustSize();
        PlaceOnScreen(this);
    }
    QDialog::setVisible(visible);
}
