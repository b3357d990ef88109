/*
 * Exercises the options model against a throwaway workstation and a test practice database.
 * TFixture builds settings files in a temporary folder, a secret store with the keyring off,
 * rights from a login and role, a recording host and a scripted messenger. Each test gets a
 * freshly loaded model from Model(), changes rows by their string id, calls Save and then checks
 * four things: the result, the messages shown, the bytes of the settings files and the INI image
 * row in the database, and what the host was told. SetValue returns false when a row refuses a
 * value.
 */
#include "core/data/TDataSession.h"
#include "core/data/TDefaultValues.h"
#include "core/dm/TableRules.h"
#include "core/messages/TScriptedMessenger.h"
#include "core/options/DefaultValuesFile.h"
#include "core/options/TOptionsModel.h"
#include "core/settings/SettingKeys.h"
#include "core/settings/TSecretStore.h"
#include "core/settings/TSettings.h"
#include "core/settings/TSmtpPassword.h"
#include "core/settings/TSupervisorPassword.h"
#include "tests/core/settings/SettingsFixtures.h"
#include "tests/support/SqlHelpers.h"
#include "tests/support/TTestDatabase.h"

#include <QTemporaryDir>
#include <QTest>

using namespace TestSql;
using namespace SettingsFixtures;

namespace {

// The main window as the options see it: what it holds and what it was told.
struct THost : TOptionsHost
{
    // Each field starts at a known value, so a test can tell whether the model ever wrote it.
    QString Font = "DejaVu Sans,9";
    bool Left = false;
    int Tag = 0;
    bool CardLines = false;
    bool GateOn = false;
    // "unset" tells a host that was never called apart from one that was handed an empty
    // connection string.
    QString Myob = "unset";
    // Counts calls, so a test can assert that practice-wide settings were applied exactly once or
    // not at all.
    int PracticeChanges = 0;
    QString ProgramFont() const override { return Font; }
    void SetProgramFont(const QString& font) override { Font = font; }
    bool CheckBoxesLeft() const override { return Left; }
    void SetCheckBoxesLeft(bool left) override { Left = left; }
    int MainWindowTag() const override { return Tag; }
    void SetMainWindowTag(int tag) override { Tag = tag; }
    void SetCardLines(bool on) override { CardLines = on; }
    void SupervisorGateOn() override { GateOn = true; }
    // Only the second connection is kept, because these tests check only that one.
    void SetAccountingConnections(const QString&, const QString& myob) override { Myob = myob; }
    void PracticeSettingsChanged() override { ++PracticeChanges; }
};

// One workstation with its settings files, a practice database, and a login.
struct TFixture
{
    // The default SYSDBA login with no role is an administrator in the rights matrix. Rights is
    // built in the initializer list, before the profile is set and the files are saved in the
    // body.
    explicit TFixture(const QString& login = "SYSDBA", const QString& role = {})
        : Rights(login, role, Settings)
    {
        // Saving the practice and connection files here means they exist before any test takes its
        // snapshot of their bytes.
        Settings.SetProfile(Dir.path() + "/Profiles", "clerk");
        Settings.Save(TSettingsFile::Practice);
        Settings.Save(TSettingsFile::Connection);
    }
    // Dir is declared first, so its path exists before Settings and Secrets use it, and it is
    // removed after them.
    QTemporaryDir Dir;
    TSettings Settings{FoldersIn(Dir.path())};
    TSecretStore Secrets{Settings, TSecretStore::TKeyring::Off, Dir.path() + "/secrets"};
    TRights Rights;
    TTestDatabase Database;
    THost Host;
    TScriptedMessenger Messages;
    // Routes every message shown during the fixture's life into Messages, so the tests can read
    // them back with Texts().
    TMessengerScope Scope{Messages};

    // Each call builds and loads a new model, so a second call sees whatever the previous model
    // saved.
    std::unique_ptr<TOptionsModel> Model()
    {
        auto model = std::make_unique<TOptionsModel>(Settings, Secrets, Rights, &Database.Db(), Host);
        model->Load();
        return model;
    }
    QByteArray File(TSettingsFile file) const { return ReadBytes(Settings.FilePath(file)); }
    // The stored INI image is compared before and after a save to tell whether practice settings
    // reached the database.
    QString Image()
    {
        return Scalar(Database.Db(), "SELECT INI_FILE FROM INI WHERE PROGRAM_NAME = 'QUENVAR5'").toString();
    }
};

} // namespace

class TstOptions : public QObject
{
    Q_OBJECT
private slots:
    void IdleTime_data();
    void IdleTime();
    void IdleTimeIsStoredInMilliseconds();
    void NonAdministratorSavesOnlyPersonalSettings();
    void DayEndsTooEarlyKeepsThePracticeSettings();
    void SupervisorPassword_data();
    void SupervisorPassword();
    void AdministratorSavesEverythingWithoutAGate();
    void AccountsRows_data();
    void AccountsRows();
    void DataSourceName_data();
    void DataSourceName();
    void SmtpPasswordGoesToTheSecretStore();
    void DefaultValues();
};

// Accepted values are 0, or 60 to 3600 seconds. The rows sit on each side of both bounds (59/60
// and 3600/3601), and negative or non-numeric text is refused too.
void TstOptions::IdleTime_data()
{
    QTest::addColumn<QString>("seconds");
    QTest::addColumn<bool>("taken");
    QTest::newRow("off") << "0" << true;
    QTest::newRow("one second") << "1" << false;
    QTest::newRow("30") << "30" << false;
    QTest::newRow("59") << "59" << false;
    QTest::newRow("60") << "60" << true;
    QTest::newRow("3600") << "3600" << true;
    QTest::newRow("3601") << "3601" << false;
    QTest::newRow("negative") << "-60" << false;
    QTest::newRow("not a number") << "ten" << false;
}

// A refused value shows exactly one message, and the row then reads back as 0, the value loaded by
// the fixture.
void TstOptions::IdleTime()
{
    QFETCH(QString, seconds);
    QFETCH(bool, taken);
    TFixture f;
    auto model = f.Model();
    QCOMPARE(model->SetValue("IdleTime", seconds), taken);
    QCOMPARE(f.Messages.Texts(),
             taken ? QStringList()
                   : QStringList{
                         "Idle Time must be either 0 or at least 60 seconds and no more than 3600 seconds"});
    QCOMPARE(model->Value("IdleTime").toInt(), taken ? seconds.toInt() : 0);
}

// The model works in seconds and the connection file in milliseconds. 90 is written as 90000, and
// after a reload a new model reads 90 again.
void TstOptions::IdleTimeIsStoredInMilliseconds()
{
    TFixture f;
    auto model = f.Model();
    QVERIFY(model->SetValue("IdleTime", 90));
    QCOMPARE(model->Save(), TOptionsModel::TSaveResult::Saved);
    QVERIFY(f.File(TSettingsFile::Connection).contains("IdleTime=90000"));
    f.Settings.Reload(TSettingsFile::Connection);
    QCOMPARE(f.Model()->Value("IdleTime").toInt(), 90);
}

// A POWER user is not an administrator, so Save returns PersonalOnly. The font, card lines and
// profile file change, but the practice and connection files stay byte-identical. IdleTime is
// accepted, yet it is not written, and the host hears of no practice change.
void TstOptions::NonAdministratorSavesOnlyPersonalSettings()
{
    TFixture f("CLERK", "POWER");
    const QByteArray practice = f.File(TSettingsFile::Practice);
    const QByteArray connection = f.File(TSettingsFile::Connection);
    auto model = f.Model();
    QVERIFY(model->SetValue("ProgramFont", "Liberation Serif,12"));
    QVERIFY(model->SetValue("ShowLinesInCards", true));
    QVERIFY(model->SetValue("ShowPendingItems", false));
    QVERIFY(model->SetValue("MaxWorkAreas", 9));
    QVERIFY(model->SetValue("IdleTime", 120));
    QCOMPARE(model->Save(), TOptionsModel::TSaveResult::PersonalOnly);
    QCOMPARE(f.Messages.Texts(), QStringList());
    QCOMPARE(f.Host.Font, QStringLiteral("Liberation Serif,12"));
    // After a personal-only save the host's main-window tag is expected to be -1.
    QCOMPARE(f.Host.Tag, -1);
    QVERIFY(f.Host.CardLines);
    QVERIFY(f.File(TSettingsFile::Profile).contains("ShowLinesInCards=1"));
    QCOMPARE(f.File(TSettingsFile::Practice), practice);
    QCOMPARE(f.File(TSettingsFile::Connection), connection);
    QCOMPARE(f.Host.PracticeChanges, 0);
}

// 08:30 to 09:00 is only thirty minutes, so the practice file and the INI image stay as they were.
// The profile-level ShowLinesInCards is still saved.
void TstOptions::DayEndsTooEarlyKeepsThePracticeSettings()
{
    TFixture f;
    const QByteArray practice = f.File(TSettingsFile::Practice);
    const QString image = f.Image();
    auto model = f.Model();
    QVERIFY(model->SetValue("DayBegins", "08:30"));
    QVERIFY(model->SetValue("DayEnds", "09:00"));
    QVERIFY(model->SetValue("MaxWorkAreas", 9));
    QVERIFY(model->SetValue("ShowLinesInCards", true));
    QCOMPARE(model->Save(), TOptionsModel::TSaveResult::DayEndsTooEarly);
    QCOMPARE(f.Messages.Texts(),
             QStringList{"The \"Day Ends\" time in the Calendar settings must be\rat least 1 "
                         "hour later than the \"Day Begins\" time!"});
    QCOMPARE(f.File(TSettingsFile::Practice), practice);
    QCOMPARE(f.Image(), image);
    QVERIFY(f.File(TSettingsFile::Profile).contains("ShowLinesInCards=1"));
    // An hour exactly is enough.
    f.Messages.Clear();
    // The same model is kept, so the edits refused earlier are still pending. 08:30 to 09:30 is
    // exactly one hour, which is accepted.
    QVERIFY(model->SetValue("DayEnds", "09:30"));
    QCOMPARE(model->Save(), TOptionsModel::TSaveResult::Saved);
    QCOMPARE(f.Messages.Texts(), QStringList());
}

// The password and its confirmation are compared case-sensitively. Two empty fields mean no change
// and no message, while a confirmation given alone counts as a mismatch.
void TstOptions::SupervisorPassword_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("confirmation");
    QTest::addColumn<bool>("changed");
    QTest::addColumn<bool>("mismatch");
    QTest::newRow("both given and equal") << "s3cret"
                                          << "s3cret" << true << false;
    QTest::newRow("different") << "s3cret"
                               << "s3cre7" << false << true;
    QTest::newRow("letter case differs") << "s3cret"
                                         << "S3cret" << false << true;
    QTest::newRow("both empty: nothing written") << ""
                                                 << "" << false << false;
    QTest::newRow("only the confirmation") << ""
                                           << "s3cret" << false << true;
}

// A known "old one" password is set first. SerialNo is used as a witness: it changes only when the
// password really changed. The host's gate turns on only in that case.
void TstOptions::SupervisorPassword()
{
    QFETCH(QString, password);
    QFETCH(QString, confirmation);
    QFETCH(bool, changed);
    QFETCH(bool, mismatch);
    TFixture f;
    TSupervisorPassword::Change(f.Settings, "old one");
    f.Settings.Save(TSettingsFile::Practice);
    const QString before = f.Settings.ReadText(Setting::SerialNo);
    auto model = f.Model();
    // The new-password row loads blank even though a password is already stored.
    QCOMPARE(model->Value("NewPassword").toString(), QString());
    QVERIFY(model->SetValue("NewPassword", password));
    QVERIFY(model->SetValue("ConfirmPassword", confirmation));
    QVERIFY(model->SetValue("PayTo", "Cheques to the clinic"));
    QCOMPARE(model->Save(), TOptionsModel::TSaveResult::Saved);
    QCOMPARE(f.Messages.Texts(),
             mismatch ? QStringList{"Password Confirmation does not match Password!!"} : QStringList());
    f.Settings.Reload(TSettingsFile::Practice);
    QCOMPARE(f.Settings.ReadText(Setting::SerialNo) != before, changed);
    // Whichever password should now be in force must verify, whether that is the new one or "old
    // one".
    QCOMPARE(TSupervisorPassword::Verify(f.Settings, changed ? password : "old one"), true);
    QCOMPARE(f.Host.GateOn, changed);
    // Every other setting is saved whatever became of the password, and no password stands in the files.
    QCOMPARE(f.Settings.ReadText(Setting::PayTo), QStringLiteral("Cheques to the clinic"));
    if (!password.isEmpty())
        QVERIFY(!f.File(TSettingsFile::Practice).contains(password.toUtf8()));
}

// An administrator saves practice, connection and database settings while the password gate is on.
// Because no answer is scripted, any prompt would show up as a message.
void TstOptions::AdministratorSavesEverythingWithoutAGate()
{
    TFixture f("ANNA", "ADMINISTRATOR");
    f.Settings.WriteBool(Setting::UseCVP, true);
    TSupervisorPassword::Change(f.Settings, "gate");
    f.Settings.Save(TSettingsFile::Practice);
    auto model = f.Model();
    QVERIFY(model->SetValue("BackupOnExit", false));
    QVERIFY(model->SetValue("LabelsAcross", 4));
    QVERIFY(model->SetValue("FemaleWaveV", "5.62"));
    QVERIFY(model->SetValue("Norm4000", 25));
    // A decimal comma is refused, as is LabelsAcross 0. Refused values leave the earlier accepted
    // values in place.
    QVERIFY(!model->SetValue("FemaleWaveVSD", "0,2"));
    QVERIFY(!model->SetValue("LabelsAcross", 0));
    // Clearing the messages drops those shown for the refused values, so only what Save shows is
    // checked below.
    f.Messages.Clear();
    // No answer is scripted: a password prompt would be an unexpected question.
    QCOMPARE(model->Save(), TOptionsModel::TSaveResult::Saved);
    QCOMPARE(f.Messages.Texts(), QStringList());
    QVERIFY(f.File(TSettingsFile::Connection).contains("BackupOnExit=0"));
    const QByteArray practice = f.File(TSettingsFile::Practice);
    QVERIFY(practice.contains("LabelsAcross=4"));
    // The FemaleWaveV row is stored under the key fV in the practice file.
    QVERIFY(practice.contains("fV=5.62"));
    QVERIFY(practice.contains("Norm4000=25"));
    QVERIFY(f.Image().contains("LabelsAcross=4"));
    // LabelsAcross reaches three places: the practice file, the INI image and the PROGRAM_DEFAULTS
    // table.
    QCOMPARE(Scalar(f.Database.Db(), "SELECT LABELS_ACROSS FROM PROGRAM_DEFAULTS").toInt(), 4);
    QCOMPARE(f.Host.PracticeChanges, 1);
}

// The chosen accounts interface decides which dependent rows are visible. It is matched regardless
// of letter case, as "quickbooks" shows.
void TstOptions::AccountsRows_data()
{
    QTest::addColumn<QString>("interface");
    QTest::addColumn<QStringList>("shown");
    QTest::newRow("none") << "" << QStringList();
    QTest::newRow("MYOB") << "MYOB" << QStringList{"MYOBDataSource"};
    QTest::newRow("QuickBooks, any case")
        << "quickbooks" << QStringList{"QBXMLVersion", "QBConnectionString"};
    QTest::newRow("Launch") << "Launch"
                            << QStringList{"LaunchProgram", "ObjectIDParam", "WorkAreaParam", "AutoExport"};
}

void TstOptions::AccountsRows()
{
    QFETCH(QString, interface);
    QFETCH(QStringList, shown);
    TFixture f;
    auto model = f.Model();
    QVERIFY(model->SetValue("AccountsInterface", interface));
    QStringList visible;
    // The order of this list fixes the order of visible, so each shown list must follow it.
    for (const char* id : {"QBXMLVersion", "QBConnectionString", "MYOBDataSource", "LaunchProgram",
                           "ObjectIDParam", "WorkAreaParam", "AutoExport"})
        if (model->IsVisible(id))
            visible << id;
    QCOMPARE(visible, shown);
    QVERIFY(model->IsVisible("AccountsInterface"));
    // These two rows are hidden in this fixture whatever interface is chosen.
    QVERIFY(!model->IsVisible("DBNameInTitleBar"));
    QVERIFY(!model->IsVisible("WhyCancelled"));
}

// A name holding ';', '=', braces or a line break is refused: the builder returns an empty string,
// so it cannot add attributes to the connection string.
void TstOptions::DataSourceName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("connection"); // empty: refused
    QTest::newRow("plain") << "MYOB Clinic"
                           << "Provider=MSDASQL.1;Persist Security Info=False;Data Source=MYOB Clinic";
    QTest::newRow("extra attribute") << "Clinic;UID=admin"
                                     << "";
    QTest::newRow("equals") << "A=B"
                            << "";
    QTest::newRow("braces") << "{Clinic}"
                            << "";
    QTest::newRow("line break") << "Clinic\nX"
                                << "";
}

// The static builder and SetValue agree on every name. After a refused name, Save still passes the
// host an empty connection, and "UID=admin" never reaches the practice file.
void TstOptions::DataSourceName()
{
    QFETCH(QString, name);
    QFETCH(QString, connection);
    QCOMPARE(TOptionsModel::MyobConnectionString(name), connection);
    TFixture f;
    auto model = f.Model();
    QCOMPARE(model->SetValue("MYOBDataSource", name), !connection.isEmpty());
    QCOMPARE(model->Save(), TOptionsModel::TSaveResult::Saved);
    QCOMPARE(f.Host.Myob, connection);
    QVERIFY(!f.File(TSettingsFile::Practice).contains("UID=admin"));
}

// The SMTP password is stored only in the secret store. It is absent from the settings, the
// practice file and the INI image.
void TstOptions::SmtpPasswordGoesToTheSecretStore()
{
    TFixture f;
    auto model = f.Model();
    QVERIFY(model->SetValue("SMTPPassword", "m@il-Pa55"));
    QCOMPARE(model->Save(), TOptionsModel::TSaveResult::Saved);
    QCOMPARE(TSmtpPassword(f.Settings, f.Secrets).Read(), QStringLiteral("m@il-Pa55"));
    QVERIFY(!f.Settings.IsPresent(Setting::SmtpPassword));
    QVERIFY(!f.File(TSettingsFile::Practice).contains("m@il-Pa55"));
    QVERIFY(!f.Image().contains("m@il-Pa55"));
    // Reopened, the row shows nothing, and saving without typing keeps the password.
    auto again = f.Model();
    QCOMPARE(again->Value("SMTPPassword").toString(), QString());
    QCOMPARE(again->Save(), TOptionsModel::TSaveResult::Saved);
    QCOMPARE(TSmtpPassword(f.Settings, f.Secrets).Read(), QStringLiteral("m@il-Pa55"));
}

// Exercises DefaultValuesFile. With no file on disk, Load returns the session's standard rows.
// Only an administrator may save. A save writes CRLF lines of the form NAME=expression, updates
// the session's defaults, and loads back to the same rows.
void TstOptions::DefaultValues()
{
    TFixture f;
    const QString folder = f.Dir.path() + "/Tables";
    QDir().mkpath(folder);
    TDataSession session(f.Database.Db());
    DeclareTableRules(session);
    // Without a file the list is the data module's standard one.
    DefaultValuesFile::TRows rows = DefaultValuesFile::Load(folder, session);
    QVERIFY(rows.contains({"SERVICE_DATE", "CURRENT_DATE"}));
    for (auto& row : rows)
        if (row.first == "SERVICE_DATE")
            row.second = "'01/07/2024'";

    // These four arguments are login, role, rights in force and gate on, as in the rights matrix.
    TRights clerk("CLERK", "POWER", false, false);
    QVERIFY(!DefaultValuesFile::Save(folder, rows, clerk, session));
    QCOMPARE(f.Messages.Texts(), QStringList{"Only an administrator may change the Default Values."});
    QVERIFY(!QFile::exists(folder + "/Defaults.txt"));
    // A refused save leaves the session default untouched.
    QCOMPARE(session.Defaults().ExpressionFor("SERVICE_DATE"), QStringLiteral("CURRENT_DATE"));

    QVERIFY(DefaultValuesFile::Save(folder, rows, f.Rights, session));
    QVERIFY(ReadBytes(folder + "/Defaults.txt").contains("SERVICE_DATE='01/07/2024'\r\n"));
    QCOMPARE(session.Defaults().ExpressionFor("SERVICE_DATE"), QStringLiteral("'01/07/2024'"));
    QCOMPARE(DefaultValuesFile::Load(folder, session), rows);

    f.Messages.Clear();
    // A value with a line break is refused with one message, and Load still returns the rows saved
    // before.
    QVERIFY(!DefaultValuesFile::Save(folder, {{"SITE", "two\nlines"}}, f.Rights, session));
    QCOMPARE(f.Messages.Texts().size(), 1);
    QCOMPARE(DefaultValuesFile::Load(folder, session), rows);
}

QTEST_GUILESS_MAIN(TstOptions)
#include "tst_Options.moc"
