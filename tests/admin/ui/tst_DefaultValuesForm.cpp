/*
 * Checks that the Default Values work area saves an edited row only when the login's role is
 * ADMINISTRATOR. Each data row builds a fresh fixture and opens the form with rights for that
 * login and role. It then edits SERVICE_DATE and runs the save-template command. The checks then
 * look at the messages shown, whether Defaults.txt was written to the fixture's Tables folder, the
 * expression the session's defaults now give, and what a second form shows.
 */
#include "admin/ui/DefaultValuesForm.h"
#include "core/data/TDefaultValues.h"
#include "core/dm/TdmData.h"
#include "core/messages/TScriptedMessenger.h"
#include "core/settings/TSettings.h"
#include "tests/core/settings/SettingsFixtures.h"
#include "tests/support/TTestDatabase.h"

#include <QDir>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

using namespace SettingsFixtures;

namespace {

// Dir is declared first, so its path exists when Settings, Tables and Dm are built from it; Tables
// comes before Dm, so Dm gets the path. The Tables folder itself is made in the constructor body,
// which runs after every member is built.
struct TFixture
{
    TFixture() { QDir().mkpath(Tables); }
    QTemporaryDir Dir;
    TSettings Settings{FoldersIn(Dir.path())};
    TTestDatabase Database;
    QString Tables = Dir.path() + "/Tables/";
    TdmData Dm{Database.Db(), Tables};
    TScriptedMessenger Messages;
    TMessengerScope Scope{Messages};
};

// Sets the value of the named row in the grid; false when there is no such row.
bool SetValue(TfrmDefaultValues& form, const QString& name, const QString& value)
{
    // Column 0 holds row names and column 1 their values; only the first matching row is changed.
    QTableWidget* grid = form.Grid();
    for (int i = 0; i < grid->rowCount(); ++i)
        if (grid->item(i, 0)->text() == name) {
            grid->item(i, 1)->setText(value);
            return true;
        }
    return false;
}

} // namespace

class TstDefaultValuesForm : public QObject
{
    Q_OBJECT
private slots:
    void OnlyAdministratorsSave_data();
    void OnlyAdministratorsSave();
};

// One row per role: the administrator's save writes Defaults.txt, and the POWER user's is refused
// with a message.
void TstDefaultValuesForm::OnlyAdministratorsSave_data()
{
    QTest::addColumn<QString>("login");
    QTest::addColumn<QString>("role");
    QTest::addColumn<bool>("saved");
    QTest::newRow("administrator") << "ANNA"
                                   << "ADMINISTRATOR" << true;
    QTest::newRow("power user") << "CLERK"
                                << "POWER" << false;
}

void TstDefaultValuesForm::OnlyAdministratorsSave()
{
    QFETCH(QString, login);
    QFETCH(QString, role);
    QFETCH(bool, saved);
    // Each data row gets its own temporary folder and database, so a Defaults.txt written by the
    // administrator row cannot be seen by the power user row.
    TFixture f;
    const TRights rights(login, role, false, false);
    {
        TfrmDefaultValues form(f.Dm, f.Settings, rights);
        QVERIFY(form.Grid()->rowCount() > 0);
        // Without "Defaults.txt" the rows are the connection's own list.
        QCOMPARE(form.Rows(), f.Dm.Session().Defaults().Entries());
        QVERIFY(SetValue(form, "SERVICE_DATE", "'01/07/2024'"));
        // The command is offered to both roles, so the refusal comes from Perform and its message,
        // not from a disabled command.
        QVERIFY(form.CanPerform(TOperation::SaveTemplate, "dxbSaveTemplate"));
        form.Perform(TOperation::SaveTemplate, "dxbSaveTemplate");
    }
    QCOMPARE(f.Messages.Texts(),
             saved ? QStringList() : QStringList{"Only an administrator may change the Default Values."});
    QCOMPARE(QFile::exists(f.Tables + "Defaults.txt"), saved);
    // New rows take the saved value at once; reopened, the work area shows it.
    QCOMPARE(f.Dm.Session().Defaults().ExpressionFor("SERVICE_DATE"),
             saved ? QStringLiteral("'01/07/2024'") : QStringLiteral("CURRENT_DATE"));
    // A second form reads the rows again, so this shows what was kept, not what the first form
    // still held.
    TfrmDefaultValues again(f.Dm, f.Settings, rights);
    bool found = false;
    for (const auto& [name, value] : again.Rows())
        if (name == "SERVICE_DATE") {
            found = true;
            QCOMPARE(value, saved ? QStringLiteral("'01/07/2024'") : QStringLiteral("CURRENT_DATE"));
        }
    QVERIFY(found);
}

QTEST_MAIN(TstDefaultValuesForm)
#include "tst_DefaultValuesForm.moc"
