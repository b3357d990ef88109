/*
 * Tests the user security form. A login without the authority gets a refusal and no user list; a
 * privileged one adds, modifies, cancels and deletes a login on a copy of the template database.
 * initTestCase copies that database into the loopback server's data folder and adds two sites, and
 * cleanupTestCase drops it. When the server is down m_db stays empty and AddModifyDelete skips.
 * States turns which of the five user commands are enabled into a string of digits.
 */
#include "admin/ui/SecurityForm.h"
#include "core/db/TConnection.h"
#include "core/messages/TScriptedMessenger.h"
#include "core/settings/TSecretStore.h"
#include "core/settings/TSettings.h"
#include "tests/core/settings/SettingsFixtures.h"
#include "tests/support/SqlHelpers.h"
#include "tests/support/TTestDatabase.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <QUuid>

using namespace SettingsFixtures;
using namespace TestSql;

namespace {

// The order of this list is the order of the digits in States: "11000" means Add and Modify are
// enabled.
const QStringList UserCommands{"dxbAddUser", "dxbModifyUser", "dxbDeleteUser", "dxbSaveUser",
                               "dxbCancelUser"};

struct TWorkstation
{
    QTemporaryDir Dir;
    TSettings Settings{FoldersIn(Dir.path())};
    TSecretStore Store{Settings, TSecretStore::TKeyring::Off, Dir.filePath("secrets")};
    TScriptedMessenger Messages;
    TMessengerScope Scope{Messages};
};

// The user commands the form offers now, as "1" (enabled) or "0" in the toolbar's order.
QString States(const TfrmSecurity& form)
{
    QString states;
    for (const QString& command : UserCommands)
        states += form.CanPerform(TOperation::Users, command) ? '1' : '0';
    return states;
}

bool Run(TfrmSecurity& form, const char* command)
{
    return RunGuarded([&] { form.Perform(TOperation::Users, QLatin1String(command)); });
}

QLineEdit* Row(TfrmSecurity& form, const char* name)
{
    return form.findChild<QLineEdit*>(QLatin1String(name));
}

// The same password goes into both password editors. The role is picked by its text, and a role
// not in the list clears the choice.
void Type(TfrmSecurity& form, const QString& name, const QString& password, const QString& role)
{
    Row(form, "UserName")->setText(name);
    Row(form, "NewPassword")->setText(password);
    Row(form, "ConfirmPassword")->setText(password);
    QComboBox* roles = form.findChild<QComboBox*>("GrantRole");
    roles->setCurrentIndex(roles->findText(role));
}

} // namespace

class TstSecurityForm : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void OnlyPrivilegedLoginsGetTheList();
    void AddModifyDelete();

private:
    TTestDatabase::TServer m_server;
    QString m_fileName;
    std::unique_ptr<TConnection> m_db;
};

void TstSecurityForm::initTestCase()
{
    m_server = TTestDatabase::Server();
    // Without a server, m_db stays null; cleanupTestCase then does nothing and AddModifyDelete
    // skips.
    if (!m_server.IsUp())
        return;
    m_fileName = "security-" + QUuid::createUuid().toString(QUuid::Id128).left(10) + ".fdb";
    const QString file = m_server.DataDir + '/' + m_fileName;
    QVERIFY(QFile::copy(qEnvironmentVariable("QUENVAR_TEMPLATE_DB"), file));
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
    m_db = std::make_unique<TConnection>(m_server.ParamsFor(m_fileName));
    m_db->Open();
    // Two known sites, so the location list and the LOCATIONS value can be compared exactly.
    Exec(*m_db, "INSERT INTO SITES (SITE_PK, LOCATION) VALUES (9101, 'Northside')");
    Exec(*m_db, "INSERT INTO SITES (SITE_PK, LOCATION) VALUES (9102, 'Riverside')");
}

void TstSecurityForm::cleanupTestCase()
{
    if (!m_db)
        return;
    m_db->DropDatabase();
    m_db.reset();
}

void TstSecurityForm::OnlyPrivilegedLoginsGetTheList()
{
    TWorkstation ws;
    TConnectionParams params;
    // A CLERK connection, refused by the form with its message, so no user list is loaded.
    params.User = "CLERK";
    TConnection db(params);
    TfrmSecurity form(db, ws.Settings, ws.Store);
    QCOMPARE(ws.Messages.Texts(), QStringList{"You do not have the authority to change User information!"});
    QVERIFY(!form.IsOpen());
    // With the form not open, all five user commands are disabled.
    QCOMPARE(States(form), QStringLiteral("00000"));
    QCOMPARE(form.findChild<QTreeWidget*>("grdUsers")->topLevelItemCount(), 0);
    // The user commands' group is not shown at all.
    QVERIFY(!form.CommandGroups().test(21));
}

void TstSecurityForm::AddModifyDelete()
{
    if (!m_db)
        QSKIP("The loopback Firebird server is not running");
    TWorkstation ws;
    TfrmSecurity form(*m_db, ws.Settings, ws.Store);
    QVERIFY(form.IsOpen());
    QVERIFY(form.CommandGroups().test(21));
    QVERIFY(form.findChild<QWidget*>("pnlLocations")->isVisibleTo(&form));
    // With SYSDBA selected only Add and Modify are enabled, and the name cannot be edited.
    QVERIFY(form.SelectUser("SYSDBA"));
    QCOMPARE(States(form), QStringLiteral("11000"));
    QVERIFY(Row(form, "UserName")->isReadOnly());
    ws.Messages.Clear();

    // A name that is no identifier is refused before the server sees anything; the add goes on.
    QVERIFY(Run(form, "dxbAddUser"));
    QCOMPARE(form.Mode(), TUserManager::TMode::Add);
    // While adding, only Save and Cancel are enabled.
    QCOMPARE(States(form), QStringLiteral("00011"));
    QVERIFY(!Row(form, "UserName")->isReadOnly());
    QCOMPARE(form.findChild<QComboBox*>("GrantRole")->currentText(), QStringLiteral("PUBLIC"));
    const QString password = "Rita-" + QUuid::createUuid().toString(QUuid::Id128).left(8);
    // A double quote in the name fails the form's own identifier check. The form stays in Add
    // mode, so the user can correct the name.
    Type(form, "bad\"name", password, "PUBLIC");
    QVERIFY(!Run(form, "dxbSaveUser"));
    QCOMPARE(ws.Messages.Texts(),
             QStringList{"\"bad\"name\" cannot be a User Name: it must begin with a letter and "
                         "hold only letters, digits and \"_\"."});
    QCOMPARE(form.Mode(), TUserManager::TMode::Add);

    const QString name = "QVF" + QUuid::createUuid().toString(QUuid::Id128).left(8).toUpper();
    // Typed in lower case, the name is kept in upper case: the selected user equals name.
    Type(form, name.toLower(), password, "PUBLIC");
    Row(form, "FirstName")->setText("Rita");
    ws.Messages.Clear();
    QVERIFY(Run(form, "dxbSaveUser"));
    QCOMPARE(ws.Messages.Texts(), QStringList());
    QCOMPARE(form.Mode(), TUserManager::TMode::Browse);
    QCOMPARE(form.SelectedUser(), name);
    QCOMPARE(Row(form, "FirstName")->text(), QStringLiteral("Rita"));
    QCOMPARE(Row(form, "NewPassword")->text(), QString());
    QCOMPARE(form.findChild<QComboBox*>("GrantRole")->currentText(), QStringLiteral("PUBLIC"));
    // For the new login Delete is enabled as well, unlike for SYSDBA.
    QCOMPARE(States(form), QStringLiteral("11100"));

    // Ticking "All Locations" ticks every site, and the list is the login's at once.
    QListWidget* locations = form.findChild<QListWidget*>("clbLocations");
    QVERIFY(locations->isEnabled());
    QCOMPARE(locations->item(0)->text(), QStringLiteral("All Locations"));
    // Checking "All Locations" checks every site and is written to USER_ACCESS at once. The value
    // stored is each ticked item preceded by a colon, here ":All Locations:Northside:Riverside".
    locations->item(0)->setCheckState(Qt::Checked);
    for (int i = 0; i < locations->count(); ++i)
        QCOMPARE(locations->item(i)->checkState(), Qt::Checked);
    QCOMPARE(
        Scalar(*m_db, "SELECT LOCATIONS FROM USER_ACCESS WHERE USER_NAME = :N", {{"N", name}}).toString(),
        QStringLiteral(":All Locations:Northside:Riverside"));

    // Modifying keeps the name and needs the password again.
    QVERIFY(Run(form, "dxbModifyUser"));
    QVERIFY(Row(form, "UserName")->isReadOnly());
    QVERIFY(!Row(form, "FirstName")->isReadOnly());
    form.findChild<QComboBox*>("GrantRole")->setCurrentText("POWER");
    ws.Messages.Clear();
    // A modify needs the password typed and confirmed again; without it the save is refused and
    // the form stays in Modify mode.
    QVERIFY(!Run(form, "dxbSaveUser"));
    QCOMPARE(ws.Messages.Texts(), QStringList{"Please enter and confirm Password..."});
    QCOMPARE(form.Mode(), TUserManager::TMode::Modify);
    Type(form, name, password, "POWER");
    QVERIFY(Run(form, "dxbSaveUser"));
    QCOMPARE(form.SelectedUser(), name);
    QCOMPARE(form.findChild<QComboBox*>("GrantRole")->currentText(), QStringLiteral("POWER"));

    // Cancelling an add shows the selected user again.
    QVERIFY(Run(form, "dxbAddUser"));
    Row(form, "UserName")->setText("SOMEONE");
    QVERIFY(Run(form, "dxbCancelUser"));
    QCOMPARE(form.Mode(), TUserManager::TMode::Browse);
    QCOMPARE(Row(form, "UserName")->text(), name);

    // Deleting asks; the login goes with its role and sites.
    ws.Messages.Clear();
    // The scripted messenger answers yes to the delete confirmation.
    ws.Messages.Answer(true);
    QVERIFY(Run(form, "dxbDeleteUser"));
    QCOMPARE(ws.Messages.Texts(), QStringList{"Are you SURE you want to delete " + name + "?"});
    // The deleted login can no longer be selected, and its USER_ACCESS row is gone.
    QVERIFY(!form.SelectUser(name));
    QCOMPARE(Scalar(*m_db, "SELECT COUNT(*) FROM USER_ACCESS WHERE USER_NAME = :N", {{"N", name}}).toInt(),
             0);
}

QTEST_MAIN(TstSecurityForm)
#include "tst_SecurityForm.moc"
