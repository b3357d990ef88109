/*
 * Exercises the fitting rules against a throw-away database: warranty expiry arithmetic, what
 * saving a fitting fills in, copying a fitting to the other ear, finding a fitting's owner, the
 * checks on saving a device, the accounts program's launch line, and the refusal to send an
 * unsaved fitting. Each test builds its own TFixture. Its members are constructed in declaration
 * order, so the database exists before the settings and data module that use it, and the rules are
 * installed before any row is written. AddClient must run before Fit, because Fit appends to the
 * fittings of whichever client AddClient left current.
 */
#include "core/dm/TdmData.h"
#include "core/messages/TScriptedMessenger.h"
#include "core/settings/SettingKeys.h"
#include "core/settings/TSettings.h"
#include "devices/FittingRules.h"
#include "tests/support/SqlHelpers.h"
#include "tests/support/TTestDatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

namespace {

using TestSql::Exec;
using TestSql::Scalar;

// A data module with the fittings rules installed, one supplier and one device.
struct TFixture
{
    TTestDatabase Database;
    TScriptedMessenger Messages;
    // Declared after Messages, so it is built from a messenger that already exists; the tests read
    // what the rules said through Messages.Texts().
    TMessengerScope Scope{Messages};
    // All three folders point at the database's temporary directory, so settings a test writes
    // stay inside it.
    TSettingsFolders Folders{Database.TempDir(), Database.TempDir(), Database.TempDir(), {}, "tester"};
    TSettings Settings{Folders};
    // The Tables folder under the temporary directory is created in the constructor body, which
    // runs only after every member has been built.
    TdmData Dm{Database.Db(), Database.TempDir() + "/Tables/"};
    TFittingRules Rules{Dm, Settings};

    TFixture()
    {
        QDir().mkpath(Database.TempDir() + "/Tables");
        // The rules go in before any dataset is used; the seed rows below are written with plain
        // SQL.
        Rules.Install();
        Exec(Database.Db(), "INSERT INTO SUPPLIERS (SUPPLIER_PK, OBJECT_ID, SUPPLIER) VALUES (3, 's', 'Acme')");
        // Device 7 carries supplier 3, battery '312', tier C2, 12 months in WARRANTY_OHS and 24 in
        // WARRANTY_PRIVATE; WarrantyOnSave and DeviceBringsSupplierAndBattery rely on these
        // values.
        Exec(Database.Db(), "INSERT INTO DEVICES (DEVICE_PK, OBJECT_ID, MODEL, DEVICE_CODE, SUPPLIER_PK, "
                            "BATTERY_SIZE, TIER, WARRANTY_OHS, WARRANTY_PRIVATE) VALUES (7, 'd', 'Aria', 'AR1', 3, "
                            "'312', 'C2', 12, 24)");
        // Device 8 has no warranty months in either column, so a fitting of it is saved without an
        // expiry.
        Exec(Database.Db(), "INSERT INTO DEVICES (DEVICE_PK, OBJECT_ID, MODEL, DEVICE_CODE, WARRANTY_OHS, "
                            "WARRANTY_PRIVATE) VALUES (8, 'e', 'Bare', 'BR1', NULL, NULL)");
    }

    // Inserts a client whose generator key also serves as its OBJECT_ID, and makes it the current
    // client. An empty OHS number is stored as NULL, and WarrantyOnSave shows such a client gets
    // the 24 private months rather than 12. Practitioner 4 is what a new fitting later carries in
    // PRACTITIONER_PK.
    qint64 AddClient(const QString& name, const QString& ohsNumber)
    {
        const qint64 key = Scalar(Database.Db(), "SELECT GEN_ID(CLIENTS_GEN, 1) FROM RDB$DATABASE").toLongLong();
        Exec(Database.Db(),
             "INSERT INTO CLIENTS (CLIENT_PK, OBJECT_ID, FAMILY_NAME, OHS_NUMBER, PRACTITIONER_PK) VALUES (:K, :K, "
             ":N, :O, 4)",
             {{"K", key}, {"N", name}, {"O", ohsNumber.isEmpty() ? QVariant() : QVariant(ohsNumber)}});
        // Reopened so the inserted row is in the dataset before Locate looks for it.
        Dm.Clients.Close();
        Dm.Clients.Open();
        Dm.Clients.Locate("CLIENT_PK", key);
        // Fittings is opened only on the first call; later calls leave it as it is.
        if (!Dm.Fittings.IsOpen())
            Dm.Fittings.Open();
        return key;
    }

    // Saves a new fitting of the current client and gives back its warranty expiry.
    QDate Fit(const QVariant& device, const QDate& fitted, const QVariant& typedExpiry = {})
    {
        // Every fitting made here is for the left ear.
        Dm.Fittings.Append();
        Dm.Fittings.FieldByName("EAR").SetValue("L");
        Dm.Fittings.FieldByName("DEVICE_PK").SetValue(device);
        Dm.Fittings.FieldByName("DATE_FITTED").SetValue(fitted);
        // With no date given the field is left unset, so the save rule computes the expiry; a
        // given date is typed in and must survive the save.
        if (typedExpiry.isValid())
            Dm.Fittings.FieldByName("WARRANTY_EXPIRES").SetValue(typedExpiry);
        Dm.Fittings.Post();
        // Read after Post, so this is the value the save left in the row.
        return Dm.Fittings.FieldValue("WARRANTY_EXPIRES").toDate();
    }
};

} // namespace

// Each slot is one QTest case; a _data slot supplies the rows for the slot of the same name.
class TstFittings : public QObject
{
    Q_OBJECT
private slots:
    void WarrantyExpiry_data();
    void WarrantyExpiry();
    void WarrantyOnSave();
    void DeviceBringsSupplierAndBattery();
    void CopyFittingSwitchesTheEar();
    void OwnerLookup();
    void DeviceSaveChecks_data();
    void DeviceSaveChecks();
    void AccountsLaunchArguments();
    void SendingNeedsASavedFitting();
};

void TstFittings::WarrantyExpiry_data()
{
    QTest::addColumn<QDate>("fitted");
    QTest::addColumn<QVariant>("months");
    QTest::addColumn<QDate>("expires");
    // Expiry is the fitted date plus the months, held to the last day of a shorter month. For
    // example, 2024-02-29 plus 12 months has no 29 February, so it becomes 2025-02-28, and
    // 2023-01-31 plus 1 month becomes 2023-02-28.
    QTest::newRow("a year on") << QDate(2023, 1, 31) << QVariant(12) << QDate(2024, 1, 31);
    QTest::newRow("two years on") << QDate(2023, 1, 31) << QVariant(24) << QDate(2025, 1, 31);
    QTest::newRow("leap day") << QDate(2024, 2, 29) << QVariant(12) << QDate(2025, 2, 28);
    QTest::newRow("end of a shorter month") << QDate(2023, 1, 31) << QVariant(1) << QDate(2023, 2, 28);
    QTest::newRow("into a leap February") << QDate(2024, 1, 31) << QVariant(1) << QDate(2024, 2, 29);
    // A missing month count or a missing fitted date gives an invalid date, not a computed one.
    QTest::newRow("no months") << QDate(2023, 1, 31) << QVariant() << QDate();
    QTest::newRow("no date") << QDate() << QVariant(12) << QDate();
}

void TstFittings::WarrantyExpiry()
{
    QFETCH(QDate, fitted);
    QFETCH(QVariant, months);
    QFETCH(QDate, expires);
    // The :: reaches the free function, because inside this slot the bare name means the slot
    // itself.
    QCOMPARE(::WarrantyExpiry(fitted, months), expires);
}

void TstFittings::WarrantyOnSave()
{
    TFixture f;
    f.AddClient("Ohs", "ABCDE12345");
    // This client has an OHS number, so device 7's 12 months apply and 2023-01-31 becomes
    // 2024-01-31. The practitioner is copied from the client on save.
    QCOMPARE(f.Fit(7, QDate(2023, 1, 31)), QDate(2024, 1, 31));
    QCOMPARE(f.Dm.Fittings.FieldValue("PRACTITIONER_PK").toInt(), 4);
    // A date typed in is kept.
    QCOMPARE(f.Fit(7, QDate(2023, 1, 31), QDate(2026, 6, 30)), QDate(2026, 6, 30));
    // No warranty months, or no device: saved without an expiry.
    QCOMPARE(f.Fit(8, QDate(2023, 1, 31)), QDate());
    // A null device leaves no warranty months to look up.
    QCOMPARE(f.Fit(QVariant(), QDate(2023, 1, 31)), QDate());
    // All four saves reached the table, including the two without an expiry.
    QCOMPARE(Scalar(f.Database.Db(), "SELECT COUNT(*) FROM FITTINGS").toInt(), 4);

    f.AddClient("Private", QString());
    // Same device, but this client has no OHS number, so the 24 private months give 2025-01-31.
    QCOMPARE(f.Fit(7, QDate(2023, 1, 31)), QDate(2025, 1, 31));
}

void TstFittings::DeviceBringsSupplierAndBattery()
{
    TFixture f;
    f.AddClient("Ohs", "ABCDE12345");
    f.Dm.Fittings.Append();
    // Supplier and battery are typed first; choosing device 7 afterwards overwrites both with the
    // device's own 3 and '312'.
    f.Dm.Fittings.FieldByName("SUPPLIER_PK").SetValue(99);
    f.Dm.Fittings.FieldByName("BATTERY_SIZE").SetValue("13");
    f.Dm.Fittings.FieldByName("DEVICE_PK").SetValue(7);
    QCOMPARE(f.Dm.Fittings.FieldValue("SUPPLIER_PK").toInt(), 3);
    QCOMPARE(f.Dm.Fittings.FieldValue("BATTERY_SIZE").toString(), QStringLiteral("312"));
}

void TstFittings::CopyFittingSwitchesTheEar()
{
    TFixture f;
    f.AddClient("Ohs", "ABCDE12345");
    // Each pair is the original ear and the ear the copy must take: L to R, C to L, R to L.
    for (const auto& [ear, copied] : {std::pair{"L", "R"}, std::pair{"C", "L"}, std::pair{"R", "L"}}) {
        f.Dm.Fittings.Append();
        f.Dm.Fittings.FieldByName("EAR").SetValue(ear);
        f.Dm.Fittings.FieldByName("DEVICE_PK").SetValue(7);
        f.Dm.Fittings.FieldByName("SERIAL_NUMBER").SetValue(QStringLiteral("SN-") + ear);
        f.Dm.Fittings.Post();
        const QVariant original = f.Dm.Fittings.FieldValue("FITTING_PK");
        // CopyFitting leaves the dataset in insert state holding the copy with its ear switched,
        // while the serial number and device carry over.
        TFittingRules::CopyFitting(f.Dm.Fittings);
        QCOMPARE(f.Dm.Fittings.State(), TDataset::TState::Insert);
        QCOMPARE(f.Dm.Fittings.FieldValue("EAR").toString(), QString::fromLatin1(copied));
        QCOMPARE(f.Dm.Fittings.FieldValue("SERIAL_NUMBER").toString(), QStringLiteral("SN-") + ear);
        QCOMPARE(f.Dm.Fittings.FieldValue("DEVICE_PK").toInt(), 7);
        f.Dm.Fittings.Post();
        // Posting the copy gives it a fitting key of its own.
        QVERIFY(f.Dm.Fittings.FieldValue("FITTING_PK") != original);
    }
}

void TstFittings::OwnerLookup()
{
    TFixture f;
    const qint64 first = f.AddClient("First", "A");
    // The serial number is set by a later edit, so OwnerList must find a value written by an
    // update, not only by the insert.
    f.Fit(7, QDate(2023, 1, 31));
    f.Dm.Fittings.Edit();
    f.Dm.Fittings.FieldByName("SERIAL_NUMBER").SetValue("SN1");
    f.Dm.Fittings.Post();
    const QVariant fitting = f.Dm.Fittings.FieldValue("FITTING_PK");
    // Adding a second client moves the current client away, which gives GoToClient something to
    // move back.
    f.AddClient("Second", "B");
    f.Dm.OwnerList.Open();
    QVERIFY(f.Dm.OwnerList.Locate("SERIAL_NUMBER", "SN1"));
    // LIST_NAME begins with the owner's family name; only the first five characters are compared.
    QCOMPARE(f.Dm.OwnerList.FieldValue("LIST_NAME").toString().left(5), QStringLiteral("First"));

    // With no callback, GoToClient moves Clients to the owner and Fittings to the fitting, then
    // reports success.
    QVERIFY(f.Rules.GoToClient(f.Dm.OwnerList.FieldValue("FITTING_PK")));
    QCOMPARE(f.Dm.Clients.FieldValue("CLIENT_PK").toLongLong(), first);
    QCOMPARE(f.Dm.Fittings.FieldValue("FITTING_PK"), fitting);
    // The main window's way of moving the client decides: a client outside its selection stays put.
    qint64 asked = 0;
    // The callback receives the owner's key, and its false answer makes GoToClient report failure.
    QVERIFY(!f.Rules.GoToClient(fitting, [&asked](qint64 client) {
        asked = client;
        return false;
    }));
    QCOMPARE(asked, first);
    // A null key and a key with no fitting both fail, and neither one moves the current client.
    QVERIFY(!f.Rules.GoToClient(QVariant()));
    QVERIFY(!f.Rules.GoToClient(987654));
    QCOMPARE(f.Dm.Clients.FieldValue("CLIENT_PK").toLongLong(), first);
}

void TstFittings::DeviceSaveChecks_data()
{
    QTest::addColumn<QString>("tier");
    QTest::addColumn<QString>("ohsPays");
    QTest::addColumn<bool>("saved");
    QTest::addColumn<QString>("message");
    // C2 is refused while OHS Pays is non-zero: Post throws ESilentAbort after the message, and no
    // row is written.
    QTest::newRow("category device paid by the programme")
        << "C2" << "50.00" << false << "\"OHS Pays\" should only be non-zero for ALDs and OTHER devices!";
    QTest::newRow("ALD paid by the programme") << "ALD" << "50.00" << true << "";
    // A device without a category is still saved, but the message is shown; the \r is part of the
    // expected text.
    QTest::newRow("no category")
        << "" << "0" << true << "A device must have a \"Category\" code if it is\rto be dispensed under the OHS program!";
}

void TstFittings::DeviceSaveChecks()
{
    QFETCH(QString, tier);
    QFETCH(QString, ohsPays);
    QFETCH(bool, saved);
    QFETCH(QString, message);
    TFixture f;
    TDataset& devices = f.Dm.Devices;
    devices.Open();
    devices.Append();
    devices.FieldByName("MODEL").SetValue("New");
    devices.FieldByName("DEVICE_CODE").SetValue("NW1");
    // An empty tier from the data row is stored as NULL, not as an empty string.
    devices.FieldByName("TIER").SetValue(tier.isEmpty() ? QVariant() : tier);
    devices.FieldByName("OHS_PAYS").SetValue(QVariant::fromValue(TDecimal::Parse(ohsPays)));
    bool posted = true;
    // Only ESilentAbort counts as a refused save; any other exception fails the test.
    try {
        devices.Post();
    } catch (const ESilentAbort&) {
        posted = false;
    }
    QCOMPARE(posted, saved);
    QCOMPARE(Scalar(f.Database.Db(), "SELECT COUNT(*) FROM DEVICES WHERE DEVICE_CODE = 'NW1'").toInt(),
             saved ? 1 : 0);
    // The test expects exactly the listed message, or none at all.
    QCOMPARE(f.Messages.Texts(), message.isEmpty() ? QStringList() : QStringList{message});
}

void TstFittings::AccountsLaunchArguments()
{
    TFixture f;
    f.Settings.WriteText(Setting::LaunchProgram, "/opt/accounts/bin/accounts");
    f.Settings.WriteBool(Setting::ObjectIDParam, true);
    f.Settings.WriteBool(Setting::WorkAreaParam, true);
    const QString guid = "0F8FAD5B-D9CB-469F-A165-70867728950E";
    // With both parameter settings on, the key, export type, start folder and form name go in as
    // separate arguments, so a folder containing blanks stays one argument.
    const TAccountsLaunch launch = AccountsLaunchFor(f.Settings, guid, "/home/ann/Quenvar Settings", "frmFittings");
    QCOMPARE(launch.Program, QStringLiteral("/opt/accounts/bin/accounts"));
    // The same words the peer read from the old command line, one argument each.
    QCOMPARE(launch.Arguments, (QStringList{"Key=" + guid, "ExportType=Aid", "StartIn=/home/ann/Quenvar Settings",
                                            "frmFittings"}));

    // A key with quotes and shell characters, a key in braces and an empty key must each throw
    // ERefusal; reaching QFAIL means one of them was accepted.
    for (const QString& bad : {QStringLiteral("x\" & rm -rf ~"), QStringLiteral("{0F8FAD5B-D9CB-469F-A165-70867728950E}"),
                               QString()}) {
        try {
            AccountsLaunchFor(f.Settings, bad, "/tmp", "frmFittings");
            QFAIL(qPrintable("accepted " + bad));
        } catch (const ERefusal&) {
        }
    }
    // A program with arguments of its own keeps them first; a path with blanks that exists is taken whole.
    f.Settings.WriteText(Setting::LaunchProgram, "/opt/acc/export --quiet");
    // Text after the program path becomes leading arguments, placed before the generated ones.
    const TAccountsLaunch withOwn = AccountsLaunchFor(f.Settings, guid, "/tmp/s", "frmFittings");
    QCOMPARE(withOwn.Program, QStringLiteral("/opt/acc/export"));
    QCOMPARE(withOwn.Arguments,
             (QStringList{"--quiet", "Key=" + guid, "ExportType=Aid", "StartIn=/tmp/s", "frmFittings"}));
    // A real file is created on a path with blanks, so the unquoted setting names an existing file
    // and is taken whole rather than split at the blank.
    const QString spaced = f.Database.TempDir() + "/Accounts Program/export tool";
    QDir().mkpath(QFileInfo(spaced).path());
    QFile program(spaced);
    QVERIFY(program.open(QIODevice::WriteOnly));
    program.close();
    f.Settings.WriteText(Setting::LaunchProgram, spaced);
    QCOMPARE(AccountsLaunchFor(f.Settings, guid, "/tmp/s", "frmFittings").Program, spaced);
    // A quoted path is also kept whole, and the text after the closing quote is split off as
    // arguments.
    f.Settings.WriteText(Setting::LaunchProgram, "\"" + spaced + "\" --quiet");
    QCOMPARE(AccountsLaunchFor(f.Settings, guid, "/tmp/s", "frmFittings").Program, spaced);

    // With the object-ID setting off, the key is not checked and only the program's own arguments
    // and the form name are passed, even though the work-area setting is still on.
    f.Settings.WriteBool(Setting::ObjectIDParam, false);
    QCOMPARE(AccountsLaunchFor(f.Settings, "not checked", "/tmp", "frmFittings").Arguments,
             (QStringList{"--quiet", "frmFittings"}));
    // An empty setting gives an empty Program rather than an error.
    f.Settings.WriteText(Setting::LaunchProgram, "");
    QVERIFY(AccountsLaunchFor(f.Settings, guid, "/tmp", "frmFittings").Program.isEmpty());
}

void TstFittings::SendingNeedsASavedFitting()
{
    TFixture f;
    f.AddClient("Ohs", "ABCDE12345");
    // A freshly appended fitting has never been saved, so SendFitting shows the message and throws
    // ESilentAbort.
    f.Dm.Fittings.Append();
    QVERIFY_THROWS_EXCEPTION(ESilentAbort, f.Rules.SendFitting("frmFittings"));
    QCOMPARE(f.Messages.Texts(), QStringList{"You must save the data first!"});
}

QTEST_GUILESS_MAIN(TstFittings)
#include "tst_Fittings.moc"
