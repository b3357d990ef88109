/*
 * Checks that passwords typed in the security and options forms reach none of the places they
 * could leak to. Those places are statements and parameters seen by the connection's monitor,
 * ERROR_LOG rows, messages shown, and the workstation's files. TAudit hooks the monitor and the
 * application exception handler while it lives, and Leaks searches all of these for one secret.
 * The user test needs the loopback Firebird server and a copy of the template database, and skips
 * without them. The options test runs on the test database.
 */
#include "admin/ui/OptionsForm.h"
#include "admin/ui/SecurityForm.h"
#include "core/db/TConnection.h"
#include "core/db/TServices.h"
#include "core/db/TStatement.h"
#include "core/db/TTransaction.h"
#include "core/messages/TScriptedMessenger.h"
#include "core/routines/ApplicationException.h"
#include "core/settings/TSecretStore.h"
#include "core/settings/TSettings.h"
#include "tests/core/settings/SettingsFixtures.h"
#include "tests/support/SqlHelpers.h"
#include "tests/support/TTestDatabase.h"

#include <QComboBox>
#include <QDirIterator>
#include <QFile>
#include <QLineEdit>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

using namespace SettingsFixtures;
using namespace TestSql;

namespace {

// Ten hex digits of a fresh UUID, so names and passwords differ on every run and a match can only
// come from this run.
QString Unique()
{
    return QUuid::createUuid().toString(QUuid::Id128).left(10);
}

// Everything a password could leak into: every statement and its parameters as the monitor saw them,
// every ERROR_LOG row, every message shown, every file of the workstation's folder.
struct TAudit
{
    // Each monitor event is kept as its text and parameters joined by a newline. Errors go through
    // ApplicationException with this connection, so a refused command leaves an ERROR_LOG row that
    // Leaks can search.
    TAudit(TConnection& db, TScriptedMessenger& messages) : m_db(db), m_messages(messages)
    {
        db.SetMonitor([this](const TMonitorEvent& event) { Seen << event.Text + '\n' + event.Params; });
        SetApplicationExceptionHandler([&db](std::exception_ptr error) { ApplicationException(error, &db); });
    }
    // Both hooks are cleared, so nothing reaches this object once it is gone. It must therefore
    // not outlive the connection it was given.
    ~TAudit()
    {
        m_db.SetMonitor({});
        SetApplicationExceptionHandler({});
    }
    // Each call reads in its own transaction, so rows logged since the last call are included.
    QStringList ErrorLog() const
    {
        QStringList rows;
        TTransaction tr(m_db);
        TStatement st(tr, "SELECT ERROR_MESSAGE FROM ERROR_LOG");
        st.Execute();
        while (st.Next())
            rows << st.Value(0).toString();
        return rows;
    }
    // The places that hold the secret, empty when none does.
    QStringList Leaks(const QString& secret, const QString& folder = {}) const
    {
        QStringList leaks;
        for (const QString& line : Seen)
            if (line.contains(secret))
                leaks << "monitor: " + line;
        for (const QString& row : ErrorLog())
            if (row.contains(secret))
                leaks << "ERROR_LOG: " + row;
        for (const QString& text : m_messages.Texts())
            if (text.contains(secret))
                leaks << "message: " + text;
        if (!folder.isEmpty())
            for (QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
                if (const QString path = it.next(); ReadBytes(path).contains(secret.toUtf8()))
                    leaks << "file: " + path;
        return leaks;
    }
    QStringList Seen;

private:
    TConnection& m_db;
    TScriptedMessenger& m_messages;
};

// The secret store's file lies inside Dir, and the keyring is off, so the folder scan in Leaks
// covers what the store wrote.
struct TWorkstation
{
    TWorkstation() { Settings.SetProfile(Dir.path() + "/Profiles", "clerk"); }
    QTemporaryDir Dir;
    TSettings Settings{FoldersIn(Dir.path())};
    TSecretStore Store{Settings, TSecretStore::TKeyring::Off, Dir.filePath("secrets")};
    TScriptedMessenger Messages;
    TMessengerScope Scope{Messages};
};

// The confirmation is a separate argument, so a mismatch can be typed.
void Type(TfrmSecurity& form, const QString& name, const QString& password, const QString& confirmation)
{
    form.findChild<QLineEdit*>("UserName")->setText(name);
    form.findChild<QLineEdit*>("NewPassword")->setText(password);
    form.findChild<QLineEdit*>("ConfirmPassword")->setText(confirmation);
}

// The tests expect false from this for a save the form or the server refused.
bool Run(TfrmSecurity& form, const char* command)
{
    return RunGuarded([&] { form.Perform(TOperation::Users, QLatin1String(command)); });
}

} // namespace

class TstPasswordAudit : public QObject
{
    Q_OBJECT
private slots:
    void UserPasswordsAreNeverSeen();
    void OptionPasswordsAreNeverSeen();
};

void TstPasswordAudit::UserPasswordsAreNeverSeen()
{
    const TTestDatabase::TServer server = TTestDatabase::Server();
    if (!server.IsUp())
        QSKIP("The loopback Firebird server is not running");
    const QString fileName = "audit-" + Unique() + ".fdb";
    // The template is copied into the server's data folder under a unique name, so runs do not
    // share a database.
    QVERIFY(QFile::copy(qEnvironmentVariable("QUENVAR_TEMPLATE_DB"), server.DataDir + '/' + fileName));
    QFile::setPermissions(server.DataDir + '/' + fileName, QFile::ReadOwner | QFile::WriteOwner);
    TConnection db(server.ParamsFor(fileName));
    db.Open();
    // The copy is dropped when the test leaves, even when a check fails and returns early. audit
    // is declared after it, so the monitor is removed first.
    const auto drop = qScopeGuard([&db] { db.DropDatabase(); });
    TWorkstation ws;
    TAudit audit(db, ws.Messages);
    // Each password is used in exactly one step, and the quote characters in the first two
    // exercise how a password is quoted.
    const QStringList passwords{"Add'" + Unique(), "Mod\"" + Unique(), "Gone-" + Unique(),
                                "Twice-" + Unique(), "Typo-" + Unique()};
    const QString name = "QVA" + Unique().toUpper();
    {
        TfrmSecurity form(db, ws.Settings, ws.Store);
        QVERIFY(form.IsOpen());
        // Created, then changed with a new password and a role.
        QVERIFY(Run(form, "dxbAddUser"));
        Type(form, name, passwords[0], passwords[0]);
        QVERIFY(Run(form, "dxbSaveUser"));
        QVERIFY(Run(form, "dxbModifyUser"));
        Type(form, name, passwords[1], passwords[1]);
        form.findChild<QComboBox*>("GrantRole")->setCurrentText("ADMINISTRATOR");
        QVERIFY(Run(form, "dxbSaveUser"));
        // A confirmation that differs is refused with its message.
        QVERIFY(Run(form, "dxbModifyUser"));
        Type(form, name, passwords[4], passwords[4] + "x");
        QVERIFY(!Run(form, "dxbSaveUser"));
        QVERIFY(Run(form, "dxbCancelUser"));
        // The same name again: the server refuses, and the error is shown and logged.
        const int logged = audit.ErrorLog().size();
        QVERIFY(Run(form, "dxbAddUser"));
        Type(form, name, passwords[3], passwords[3]);
        QVERIFY(!Run(form, "dxbSaveUser"));
        QCOMPARE(form.Mode(), TUserManager::TMode::Browse);
        // Changing a login another workstation deleted meanwhile: refused, shown and logged too.
        QVERIFY(form.SelectUser(name));
        // The login is deleted on the server behind the form's back, so the form still shows it
        // selected.
        TServices(server.ParamsFor(fileName)).DeleteUser(name);
        QVERIFY(Run(form, "dxbModifyUser"));
        Type(form, name, passwords[2], passwords[2]);
        QVERIFY(!Run(form, "dxbSaveUser"));
        QCOMPARE(audit.ErrorLog().size(), logged + 2);
    }
    // An empty monitor record would let every leak check pass without looking at anything.
    QVERIFY(!audit.Seen.isEmpty());
    for (const QString& password : passwords)
        QVERIFY2(audit.Leaks(password, ws.Dir.path()).isEmpty(),
                 qPrintable(audit.Leaks(password).join('\n')));
    // The role statements were seen: the audit looked where the user's changes went.
    QVERIFY(audit.Seen.filter("GRANT ADMINISTRATOR").size() > 0);
}

void TstPasswordAudit::OptionPasswordsAreNeverSeen()
{
    TTestDatabase database;
    TWorkstation ws;
    // The practice file exists before the form opens, as the options form expects.
    ws.Settings.Save(TSettingsFile::Practice);
    TAudit audit(database.Db(), ws.Messages);
    const TRights sysdba("SYSDBA", {}, ws.Settings);
    TOptionsHost host;
    const QString supervisor = "Gate-" + Unique();
    const QString mail = "Mail-" + Unique();
    const QString typo = "Typo-" + Unique();
    {
        TfrmOptions form(ws.Settings, ws.Store, sysdba, &database.Db(), host);
        form.findChild<QLineEdit*>("NewPassword")->setText(supervisor);
        form.findChild<QLineEdit*>("ConfirmPassword")->setText(supervisor);
        form.findChild<QLineEdit*>("SMTPPassword")->setText(mail);
        QCOMPARE(form.SaveOptions().value(), TOptionsModel::TSaveResult::Saved);
        form.findChild<QLineEdit*>("NewPassword")->setText(typo);
        form.findChild<QLineEdit*>("ConfirmPassword")->setText(typo + "x");
        // A mismatched supervisor password does not fail the save: it reports Saved and shows only
        // the mismatch message.
        QCOMPARE(form.SaveOptions().value(), TOptionsModel::TSaveResult::Saved);
        QCOMPARE(ws.Messages.Texts(), QStringList{"Password Confirmation does not match Password!!"});
    }
    // The practice's settings went into the database: the audit saw where they would have leaked.
    QVERIFY(audit.Seen.filter("INSERT INTO INI").size() > 0);
    const QString image = Scalar(database.Db(), "SELECT INI_FILE FROM INI").toString();
    for (const QString& secret : {supervisor, mail, typo}) {
        QVERIFY2(audit.Leaks(secret, ws.Dir.path()).isEmpty(), qPrintable(audit.Leaks(secret).join('\n')));
        QVERIFY(!image.contains(secret));
    }
}

QTEST_MAIN(TstPasswordAudit)
#include "tst_PasswordAudit.moc"
