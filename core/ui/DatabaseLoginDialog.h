#pragma once

#include <QDialog>

class QLineEdit;

// Asks for the database user name and password when the database is on a server.
class TdlgDatabaseLogin : public QDialog
{
    Q_OBJECT
public:
    // Firebird's longest user name; the password edit takes no more either.
    static constexpr int MaxLength = 31;

    struct TAnswer
    {
        bool Accepted = false;
        QString UserName;
        QString Password;
    };

    explicit TdlgDatabaseLogin(const QString& proposedUserName, QWidget* parent = nullptr);

    QString UserName() const;
    QString Password() const;

    // Shows the dialog and waits. Cancelled, it answers the proposed name and no password: the connection
    // is still tried with them, and its failure says what went wrong.
    static TAnswer Ask(const QString& proposedUserName);

    void setVisible(bool visible) override;

private:
    QLineEdit* m_userName;
    QLineEdit* m_password;
};
