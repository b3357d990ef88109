/*
 * Exercises the data module TdmData against a fresh test database. It covers opening every
 * dataset, posting new rows, defaults and null handling, key generators, rights, seeding reference
 * rows, location filters, schema-update scripts, delete refusals, main-window notices and several
 * table rules. TFixture builds the database, settings, scripted messenger and data module in
 * member order, and creates the Tables folder where WriteScript puts update scripts. Most tests
 * put rows in directly with Exec or InsertSite, then open or refresh datasets so they see them,
 * and check both dataset and database through Scalar. User replies are queued before the call that
 * asks, and tests check that all of them were consumed.
 */
#include "core/data/DatasetRoutines.h"
#include "core/db/EDbError.h"
#include "core/db/TScriptRunner.h"
#include "core/db/TStatement.h"
#include "core/db/TTransaction.h"
#include "core/dm/TMainWindowLink.h"
#include "core/dm/TdmData.h"
#include "core/messages/TScriptedMessenger.h"
#include "core/settings/TSettings.h"
#include "tests/support/SqlHelpers.h"
#include "tests/support/TTestDatabase.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTest>
#include <cmath>

namespace {

using TestSql::Exec;
using TestSql::Scalar;

// The key is drawn from SITES_GEN first, outside the insert transaction, and the same number is
// used as the OBJECT_ID text. An empty minorCsid is bound as a null QVariant, so MINOR_CSID is
// stored as NULL rather than an empty string.
qint64 InsertSite(TConnection& db, const QString& location, const QString& minorCsid = {})
{
    const qint64 key = Scalar(db, "SELECT GEN_ID(SITES_GEN, 1) FROM RDB$DATABASE").toLongLong();
    TTransaction tr(db);
    TStatement st(tr,
                  "INSERT INTO SITES (SITE_PK, OBJECT_ID, LOCATION, MINOR_CSID) VALUES (:K, :ID, :L, :M)");
    st.Bind("K", key).Bind("ID", QString::number(key)).Bind("L", location);
    st.Bind("M", minorCsid.isEmpty() ? QVariant() : QVariant(minorCsid));
    st.Execute();
    // The commit makes the row visible to the data module's own transactions.
    tr.Commit();
    return key;
}

// The main window as the data module's events see it: what they told it, and the company chosen.
struct TWindow : TMainWindowLink
{
    // SelectedCompany returns this value; the noise-survey test sets it to choose the company for
    // a new survey.
    QString Company;
    // Each notice the data module sends is appended as a short text, so tests can check which ones
    // came and in what order.
    QStringList Calls;
    void ClientDeleted(const QString& listName) override { Calls << "deleted " + listName; }
    // Changes of the current client are not recorded.
    void CurrentClientChanged() override {}
    void CompaniesChanged() override { Calls << "companies"; }
    void LocationsChanged() override { Calls << "locations"; }
    QString SelectedCompany() const override { return Company; }
    void EnableViewDocument(bool enabled) override { Calls << (enabled ? "view on" : "view off"); }
};

// A data module over a fresh database, with settings files of its own and a scripted user.
struct TFixture
{
    // Members are built in declaration order. Tables and Folders read Database's temp directory,
    // and Dm needs Database, so Database must stay first.
    TTestDatabase Database;
    TScriptedMessenger Messages;
    // Scope is declared after Messages, so it is destroyed before the messenger it refers to.
    TMessengerScope Scope{Messages};
    QString Tables = Database.TempDir() + "/Tables/";
    TSettingsFolders Folders{Database.TempDir(), Database.TempDir(), Database.TempDir(), {}, "tester"};
    TSettings Settings{Folders};
    // Dm gets the test connection and the Tables folder, which is where the schema check finds the
    // scripts that WriteScript writes.
    TdmData Dm{Database.Db(), Tables};

    // mkpath runs in the constructor body, after every member, Dm included, has been built.
    TFixture() { QDir().mkpath(Tables); }

    // The file is named "Update Schema <version>.ddl" inside the Tables folder, and the text is
    // written as Latin-1.
    void WriteScript(const QString& version, const QString& text)
    {
        QFile file(Tables + "Update Schema " + version + ".ddl");
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(text.toLatin1());
    }

    // Appends and posts a client with the given family name and the fixed given name Ann, then
    // returns the key the post gave CLIENT_PK. Clients must already be open.
    qint64 AddClient(const QString& family)
    {
        Dm.Clients.Append();
        Dm.Clients.FieldByName("FAMILY_NAME").SetValue(family);
        Dm.Clients.FieldByName("GIVEN_NAME").SetValue("Ann");
        Dm.Clients.Post();
        return Dm.Clients.FieldByName("CLIENT_PK").AsInteger();
    }
};

} // namespace

// Slots are declared here and defined below. Each test builds its own TFixture, so no state
// carries from one test to the next.
class TstDmData : public QObject
{
    Q_OBJECT
private slots:
    void EveryDatasetOpensOnAFreshDatabase();
    void NewRowPostsInEveryClientTableAndCodeList();
    void DatasetDefaultsAndBlankIsNullColumns();
    void KeysComeFromTheTablesOwnGenerator();
    void Rights_data();
    void Rights();
    void FirstStartSeedsReferenceRows();
    void LocationFilter_data();
    void LocationFilter();
    void SchemaVersion_data();
    void SchemaVersion();
    void OnlySysdbaUpdatesTheSchema();
    void FailedUpdateStopsTheSequence();
    void ClientDelete_data();
    void ClientDelete();
    void DeviceInUseIsNotDeleted();
    void MainWindowIsTold();
    void ExternalClientChecks_data();
    void ExternalClientChecks();
    void ItemKindFlags_data();
    void ItemKindFlags();
    void BatchLogQuestions_data();
    void BatchLogQuestions();
    void NoiseSurveyArithmetic_data();
    void NoiseSurveyArithmetic();
};

void TstDmData::EveryDatasetOpensOnAFreshDatabase()
{
    TFixture f;
    f.Dm.LoadPracticeSettings(f.Settings);
    QVERIFY(!f.Dm.UsePMI());
    QVERIFY(f.Dm.UserAccessExists());
    int reported = 0;
    // The progress callback must count up by one for each dataset, with a total equal to the size
    // of the OpenAtStart list.
    f.Dm.OpenSharedDatasets([&](int done, int total) {
        QCOMPARE(done, reported + 1);
        reported = done;
        QCOMPARE(total, int(f.Dm.OpenAtStart().size()));
    });
    // More than 80 progress steps shows that the whole start-up list was walked.
    QVERIFY(reported > 80);
    for (TDataset* dataset : f.Dm.OpenAtStart()) {
        QVERIFY2(dataset->IsOpen(), qPrintable(dataset->Name()));
    }
    // Every dataset asks before changes go, whether it opened at start or not.
    for (TDataset* dataset : f.Dm.Datasets())
        QVERIFY2(dataset->Events().BeforeCancel.Count(THandlerTier::DataModule) == 1,
                 qPrintable(dataset->Name()));
    // PMI and Client_Notes are not opened at start; the loop below opens them.
    QVERIFY(!f.Dm.PMI.IsOpen());
    QVERIFY(!f.Dm.Client_Notes.IsOpen());
    // The ones other screens open must open too.
    for (TDataset* dataset : f.Dm.Datasets()) {
        if (!dataset->IsOpen())
            dataset->Open();
        QVERIFY2(dataset->IsOpen(), qPrintable(dataset->Name()));
    }
    // Looking up a dataset by name ignores case, so reports_pta finds Reports_PTA. An unknown name
    // throws std::invalid_argument.
    QCOMPARE(&f.Dm.Dataset("reports_pta"), &f.Dm.Reports_PTA);
    QCOMPARE(f.Dm.Reports_PTA.Master(), &f.Dm.Reports);
    QCOMPARE(f.Dm.Claims.Master(), &f.Dm.Clients);
    QVERIFY(f.Dm.Clients.BlankIsNull());
    QVERIFY(f.Dm.Client_Lookup.IsReadOnly());
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, f.Dm.Dataset("Nothing"));
}

// What a user types into a new row: every required column that nothing else filled, with a value of
// its type. Keys nobody types are left alone: a generator or a default must give them (the table's
// generated key, and PRIMARY_KEY, the fixed key of a one-row table).
void FillRequired(TDataset& dataset, const TTableInfo& table)
{
    // untyped names the one key column nobody types: a single-column key with a generator, or the
    // fixed PRIMARY_KEY column. Composite keys leave it empty, so their parts are filled like any
    // other column.
    QString untyped;
    if (table.PrimaryKey.size() == 1 &&
        (!table.Generator.isEmpty() || table.PrimaryKey.first() == QLatin1String("PRIMARY_KEY")))
        untyped = table.PrimaryKey.first();
    for (int i = 0; i < dataset.FieldCount(); ++i) {
        TField& field = dataset.Field(i);
        // Skipped are read-only fields, optional fields, fields already holding a value and the
        // untyped key.
        if (!field.Updatable() || !field.Required() || !field.IsNull() ||
            field.FieldName().compare(untyped, Qt::CaseInsensitive) == 0)
            continue;
        const TColumn& column = field.Column();
        switch (column.Type) {
        case TFieldType::Char:
        case TFieldType::VarChar:
            // Text gets N followed by the field index, cut to the column length. For example,
            // field 12 in a two-character column gives "N1".
            field.SetValue(QStringLiteral("N%1").arg(i).left(column.Length));
            break;
        case TFieldType::Date:
            field.SetValue(QDate::currentDate());
            break;
        case TFieldType::Timestamp:
            field.SetValue(QDateTime::currentDateTime());
            break;
        default:
            // Other types get 900 plus the field index, for example 905 for field 5, so values
            // within one row differ.
            field.SetValue(900 + i);
            break;
        }
    }
}

void TstDmData::NewRowPostsInEveryClientTableAndCodeList()
{
    TFixture f;
    f.Dm.LoadPracticeSettings(f.Settings);
    f.Dm.OpenSharedDatasets();
    // Client data first, so that the rest has a client and a report to belong to.
    QList<TDataset*> datasets{&f.Dm.Clients, &f.Dm.Reports};
    // Each with rules of its own tested elsewhere; PROGRAM_DEFAULTS holds its one row already.
    const QSet<TDataset*> ownRules{&f.Dm.PMI, &f.Dm.Noise_Surveys, &f.Dm.User_Access, &f.Dm.Program_Defaults};
    // Writable datasets are added unless they are scratch queries (names starting qry, qBrowse,
    // QuickForm), are in ownRules, or are already listed. Clients and Reports stay first.
    for (TDataset* dataset : f.Dm.Datasets()) {
        const bool scratch = dataset->Name().startsWith(QLatin1String("qry"), Qt::CaseInsensitive) ||
                             dataset == &f.Dm.qBrowse || dataset == &f.Dm.QuickForm;
        if (!dataset->IsReadOnly() && !scratch && !ownRules.contains(dataset) && !datasets.contains(dataset))
            datasets << dataset;
    }
    // More than 60 datasets shows the filter did not drop most of them.
    QVERIFY(datasets.size() > 60);
    for (TDataset* dataset : datasets) {
        const QString name = dataset->Name();
        // RefreshDataset opens each dataset with current rows before a new row is appended.
        RefreshDataset(*dataset, f.Tables);
        // The update table's info supplies the key and generator that FillRequired uses to leave
        // the generated key alone.
        const TTableInfo& table = f.Dm.Session().Table(dataset->UpdateTable());
        try {
            dataset->Append();
            FillRequired(*dataset, table);
            dataset->Post();
        } catch (const EDbError& error) {
            QFAIL(qPrintable(name + ": " + error.Text()));
        } catch (const std::exception& error) {
            QFAIL(qPrintable(name + ": " + QString::fromUtf8(error.what()) + " " +
                             f.Messages.Texts().join('|')));
        }
        // A successful post leaves the dataset back in Browse state.
        QCOMPARE(dataset->State(), TDataset::TState::Browse);
        // A flag's value lands only in flags: "F" is no e-mail address.
        for (int i = 0; i < dataset->FieldCount(); ++i) {
            const TField& field = dataset->Field(i);
            // Only text columns longer than one character that are neither boolean nor in a flag
            // domain are checked, since a stray 'T' or 'F' there would be wrong.
            if (field.Column().IsText() && field.Column().Length > 1 && !field.IsBoolean() &&
                !f.Dm.Session().IsFlagDomain(field.Domain()))
                QVERIFY2(field.AsString() != u"T" && field.AsString() != u"F",
                         qPrintable(name + "." + field.FieldName() + " = " + field.AsString()));
        }
    }
}

void TstDmData::DatasetDefaultsAndBlankIsNullColumns()
{
    TFixture f;
    f.Dm.OpenSharedDatasets();
    TConnection& db = f.Database.Db();
    // The client gives the repair and device rows below a current client.
    f.AddClient("Owner");

    // A repair's warranty is a flag; a device's is three months.
    f.Dm.Repairs.Append();
    // WARRANTY_REPAIR is a flag in REPAIRS and a month count in DEVICES, so each table's default
    // follows its own column.
    QCOMPARE(f.Dm.Repairs.FieldByName("WARRANTY_REPAIR").AsString(), QStringLiteral("F"));
    f.Dm.Repairs.Post();
    f.Dm.Devices.Append();
    QCOMPARE(f.Dm.Devices.FieldByName("WARRANTY_REPAIR").AsInteger(), 3);
    QCOMPARE(f.Dm.Service_Provider.IsOpen(), true);
    f.Dm.Service_Provider.Append();
    // The one-row Service_Provider table gets 1 in PRIMARY_KEY. The row is discarded, not posted.
    QCOMPARE(f.Dm.Service_Provider.FieldByName("PRIMARY_KEY").AsInteger(), 1);
    f.Dm.Service_Provider.Discard();

    // Cleared text in the devices' descriptive columns is null, not an empty code.
    const QStringList columns{"MODEL", "STYLE", "DEVICE_CODE", "BATTERY_SIZE", "TIER", "PART_NUMBER"};
    for (const QString& column : columns)
        f.Dm.Devices.FieldByName(column).SetValue(QStringLiteral("C1"));
    f.Dm.Devices.Post();
    f.Dm.Devices.Edit();
    for (const QString& column : columns)
        f.Dm.Devices.FieldByName(column).SetValue(QStringLiteral(""));
    // Posting after clearing must write NULL to each of these columns; the query below reads each
    // one back by the device key.
    f.Dm.Devices.Post();
    const qint64 device = f.Dm.Devices.FieldByName("DEVICE_PK").AsInteger();
    for (const QString& column : columns)
        QVERIFY2(
            Scalar(db, QStringLiteral("SELECT %1 FROM DEVICES WHERE DEVICE_PK = %2").arg(column).arg(device))
                .isNull(),
            qPrintable(column));

    // A rejected claim whose error code is cleared reads as not rejected any more.
    Exec(db,
         QStringLiteral("INSERT INTO CLAIMS (CLAIM_PK, OBJECT_ID, CLIENT_PK, CLIENT_ID, ITEM, SITE_NUMBER, "
                        "PRACTITIONER_NUMBER, AUTHORISED_PERSON, ERROR_CODE) VALUES "
                        "(GEN_ID(CLAIMS_GEN, 1), 'X', %1, 'C', '100', 'S', 'P', 'A', 'E12')")
             .arg(f.Dm.Clients.FieldByName("CLIENT_PK").AsInteger()));
    // The claim was inserted straight into the database, so the dataset has to be refreshed to see
    // it.
    f.Dm.Claims.Refresh();
    QVERIFY(f.Dm.Claims.Locate("ERROR_CODE", "E12"));
    f.Dm.Claims.Edit();
    f.Dm.Claims.FieldByName("ERROR_CODE").SetValue(QStringLiteral(""));
    // ITEM is changed too, so the count below can pick out this row.
    f.Dm.Claims.FieldByName("ITEM").SetValue(QStringLiteral("101"));
    f.Dm.Claims.Post();
    // An emptied ERROR_CODE must reach the database as NULL, with no empty-string row left behind.
    QCOMPARE(Scalar(db, "SELECT COUNT(*) FROM CLAIMS WHERE ERROR_CODE IS NULL AND ITEM = '101'").toInt(), 1);
    QCOMPARE(Scalar(db, "SELECT COUNT(*) FROM CLAIMS WHERE ERROR_CODE = ''").toInt(), 0);
}

// The key of a new row comes from the generator the table's own trigger uses: companies and insurers
// share one, and a table the program never listed has its own.
void TstDmData::KeysComeFromTheTablesOwnGenerator()
{
    TFixture f;
    TDataSession& session = f.Dm.Session();
    QCOMPARE(session.GeneratorFor("CLIENTS"), QStringLiteral("CLIENTS_GEN"));
    // Table names match whatever their case, and insurance companies draw keys from the companies
    // generator.
    QCOMPARE(session.GeneratorFor("insurance_companies"), QStringLiteral("COMPANIES_GEN"));
    QCOMPARE(session.GeneratorFor("EXTERNAL_CLIENTS"), QStringLiteral("EXTERNAL_CLIENTS_GEN"));
    QCOMPARE(session.GeneratorFor("CALENDAR_REMINDERS"), QStringLiteral("CALENDAR_REMINDERS_GEN"));
    // A table without a generator, and an unknown table, both give an empty name rather than an
    // error.
    QCOMPARE(session.GeneratorFor("TITLES"), QString());
    QCOMPARE(session.GeneratorFor("NO_SUCH_TABLE"), QString());

    // A table added later with its own trigger and generator is known once the catalogue is read again.
    TScriptRunner(f.Database.Db())
        .Run("CREATE SEQUENCE GADGETS_SEQ;\nCREATE TABLE GADGETS (GADGET_PK INTEGER NOT NULL PRIMARY KEY, "
             "NAME VARCHAR(20));\nSET TERM ^ ;\nCREATE TRIGGER GADGETS_BI FOR GADGETS ACTIVE BEFORE INSERT "
             "AS BEGIN IF (NEW.GADGET_PK IS NULL) THEN NEW.GADGET_PK = NEXT VALUE FOR GADGETS_SEQ; END^\n"
             "SET TERM ; ^\n");
    Exec(f.Database.Db(), "ALTER SEQUENCE GADGETS_SEQ RESTART WITH 40");
    // The session keeps the catalogue it read. ForgetCatalogue makes the next lookup read it again
    // and find the new table and trigger.
    session.ForgetCatalogue();
    QCOMPARE(session.GeneratorFor("GADGETS"), QStringLiteral("GADGETS_SEQ"));
    f.Dm.qBrowse.SetSql("SELECT * FROM GADGETS");
    f.Dm.qBrowse.Open();
    f.Dm.qBrowse.Append();
    f.Dm.qBrowse.FieldByName("NAME").SetValue("first");
    f.Dm.qBrowse.Post();
    // The sequence was restarted at 40 and handed out 41, which shows the key came from
    // GADGETS_SEQ.
    QCOMPARE(f.Dm.qBrowse.FieldByName("GADGET_PK").AsInteger(), 41);
}

void TstDmData::Rights_data()
{
    QTest::addColumn<QString>("login");
    QTest::addColumn<bool>("administrator");
    QTest::addColumn<bool>("powerUser");
    // sysdba is an administrator with no role granted, and so is the service-account row. The
    // other logins depend on the roles granted in the test.
    QTest::newRow("sysdba") << "sysdba" << true << false;
    QTest::newRow("service account") << "Corvanel" << true << false;
    QTest::newRow("no role") << "NOBODY" << false << false;
    QTest::newRow("power") << "pat" << false << true;
    // A user with both roles counts only as an administrator: IsPowerUser is false while
    // IsAdministrator is true.
    QTest::newRow("both roles: administrator wins") << "Robin" << true << false;
}

void TstDmData::Rights()
{
    QFETCH(QString, login);
    TFixture f;
    // Grants name users in upper case, while the rows use other cases, so the rights lookup must
    // ignore case.
    for (const char* grant :
         {"GRANT POWER TO USER PAT", "GRANT POWER TO USER ROBIN", "GRANT ADMINISTRATOR TO USER ROBIN"})
        Exec(f.Database.Db(), QString::fromLatin1(grant));
    const TRights rights = f.Dm.RightsFor(login, f.Settings);
    QTEST(rights.IsAdministrator(), "administrator");
    QTEST(rights.IsPowerUser(), "powerUser");
}

void TstDmData::FirstStartSeedsReferenceRows()
{
    TFixture f;
    TConnection& db = f.Database.Db();
    // The three reference tables are emptied so the seeding has work to do.
    for (const char* table : {"PROVIDER_NUMBERS", "MINOR_CSIDS", "OHS_FEES"})
        Exec(db, QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)));
    // One site has no minor CSID and one has its own; only the bare one should get the default.
    const qint64 bare = InsertSite(db, "Bare");
    const qint64 own = InsertSite(db, "Own", "OWN00001");
    f.Dm.OpenSharedDatasets();
    f.Dm.SeedReferenceRows(f.Settings);

    QCOMPARE(Scalar(db,
                    "SELECT COMPANY || '/' || CONTRACTOR || '/' || DEFAULT_MINOR_CSID FROM PROVIDER_NUMBERS "
                    "WHERE PROVIDER_NUMBER = '000000X'")
                 .toString(),
             QStringLiteral("Dummy Company/Dummy Contractor Name/XXX00001"));
    QCOMPARE(Scalar(db, "SELECT PROVIDER_NUMBER || '/' || MINOR_CSID || '/' || DESCRIPTION FROM MINOR_CSIDS")
                 .toString(),
             QStringLiteral("000000X/XXX00001/Default Minor CSID"));
    QCOMPARE(
        Scalar(db, QStringLiteral("SELECT MINOR_CSID FROM SITES WHERE SITE_PK = %1").arg(bare)).toString(),
        QStringLiteral("XXX00001"));
    QCOMPARE(
        Scalar(db, QStringLiteral("SELECT MINOR_CSID FROM SITES WHERE SITE_PK = %1").arg(own)).toString(),
        QStringLiteral("OWN00001"));
    const QDate today = QDate::currentDate();
    // The schedule date is 1 July of the current financial year. From July to December it falls in
    // this year, and from January to June in the year before.
    const QDate schedule(today.month() >= 7 ? today.year() : today.year() - 1, 7, 1);
    QCOMPARE(Scalar(db, "SELECT SCHEDULE_DATE FROM OHS_FEES").toDate(), schedule);
    QCOMPARE(
        Scalar(db, "SELECT FEE || '/' || DISPENSING_FEE || '/' || REPLACEMENT_FEE FROM OHS_FEES").toString(),
        QStringLiteral("36.75/23.00/31.00"));
    // Row counts of 1 show that the datasets see the seeded rows without a refresh here.
    QCOMPARE(f.Dm.Minor_CSIDs.RowCount(), 1);
    QCOMPARE(f.Dm.OHS_Fees.RowCount(), 1);

    // A second start finds every table filled and adds nothing.
    f.Dm.SeedReferenceRows(f.Settings);
    for (const char* table : {"PROVIDER_NUMBERS", "MINOR_CSIDS", "OHS_FEES"})
        QCOMPARE(Scalar(db, QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table))).toInt(), 1);
}

void TstDmData::LocationFilter_data()
{
    QTest::addColumn<bool>("hasRow");
    QTest::addColumn<QString>("locations");
    QTest::addColumn<QStringList>("visible"); // site names; empty with "all" for no filter
    QTest::addColumn<bool>("all");
    QTest::newRow("no row") << false << "" << QStringList() << true;
    // "all locations" anywhere in the list lifts the filter, even next to a named site.
    QTest::newRow("all locations among others") << true << ":North:all locations" << QStringList() << true;
    QTest::newRow("no match") << true << ":Eastwood" << QStringList() << false;
    // An empty list, unlike a missing row, hides every site: only -1 remains in the IN list.
    QTest::newRow("empty") << true << "" << QStringList() << false;
    // Names match whole and ignore case. :Northside does not select North, and :NORTH selects
    // North but not Northside.
    QTest::newRow("Northside is not North") << true << ":Northside" << QStringList{"Northside"} << false;
    QTest::newRow("North is not Northside") << true << ":NORTH" << QStringList{"North"} << false;
    QTest::newRow("two") << true << ":North:South" << QStringList{"North", "South"} << false;
}

void TstDmData::LocationFilter()
{
    QFETCH(bool, hasRow);
    QFETCH(QString, locations);
    QFETCH(QStringList, visible);
    QFETCH(bool, all);
    TFixture f;
    TConnection& db = f.Database.Db();
    QHash<QString, qint64> keys;
    // Site keys come from the generator, so the expected filter is built from the stored keys
    // rather than fixed numbers.
    for (const QString name : {"North", "Northside", "South"})
        keys.insert(name, InsertSite(db, name));
    if (hasRow) {
        TTransaction tr(db);
        TStatement st(tr, "INSERT INTO USER_ACCESS (USER_NAME, LOCATIONS) VALUES ('CLERK', :L)");
        st.Bind("L", locations).Execute();
        tr.Commit();
    }
    // BuildLocationFilter both returns the filter and keeps it, since LocationFilter must return
    // the same text afterwards.
    const QString filter = f.Dm.BuildLocationFilter("CLERK");
    QCOMPARE(f.Dm.LocationFilter(), filter);
    if (all) {
        QCOMPARE(filter, QString());
        return;
    }
    // -1 always leads the IN list, so the list is never empty and stays valid SQL when nothing
    // matches.
    QStringList expected{"-1"};
    for (const QString& name : visible)
        expected << QString::number(keys.value(name));
    QCOMPARE(filter, "(SITE_PK IN (" + expected.join(',') + "))");
    // The filter is usable as it stands.
    QCOMPARE(Scalar(db, "SELECT COUNT(*) FROM SITES WHERE " + filter).toInt(), int(visible.size()));
}

void TstDmData::SchemaVersion_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("script"); // empty: no script file
    QTest::addColumn<QVariantList>("answers");
    QTest::addColumn<bool>("ends");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("versionAfter");
    QTest::newRow("current") << "5.0.5.6"
                             << "" << QVariantList() << false << ""
                             << "5.0.5.6";
    QTest::newRow("too old") << "5.0.2.9"
                             << "" << QVariantList() << true
                             << "Database versions prior to 5.0.3.1 must be updated manually"
                             << "5.0.2.9";
    // Here the single reply true declines the update and the program ends with the version
    // unchanged. In the other rows, false lets the update go ahead.
    QTest::newRow("declined") << "5.0.5.5"
                              << "INSERT INTO DB_VERSION VALUES ('5.0.5.6');" << QVariantList{true} << true
                              << ""
                              << "5.0.5.5";
    // With no script file, going ahead ends the program with a message naming the missing version.
    QTest::newRow("script missing") << "5.0.5.5"
                                    << "" << QVariantList{false} << true
                                    << "The 5.0.5.6 Database update script is missing!"
                                    << "5.0.5.5";
    // COMMIT inside the script is accepted, and the new version row comes from the script itself.
    QTest::newRow("updated")
        << "5.0.5.5"
        << "CREATE TABLE NEW_THING (A INTEGER);\nCOMMIT;\nINSERT INTO NEW_THING VALUES (1);\n"
           "INSERT INTO DB_VERSION VALUES ('5.0.5.6');"
        << QVariantList{false} << false << ""
        << "5.0.5.6";
    // The SET lines and COMMIT WORK are meant for the isql tool. The update must still run the
    // procedure and the insert with them present.
    QTest::newRow("lines for isql alone")
        << "5.0.5.5"
        << "SET SQL DIALECT 3;\nSET NAMES ASCII;\nSET AUTODDL ON;\nSET TERM ^ ;\n"
           "CREATE PROCEDURE P_NEW AS BEGIN EXIT; END^\nSET TERM ; ^\n"
           "INSERT INTO DB_VERSION VALUES ('5.0.5.6');\nCOMMIT WORK;"
        << QVariantList{false} << false << ""
        << "5.0.5.6";
    QTest::newRow("versions compare as numbers") << "5.0.10.1"
                                                 << "" << QVariantList() << false << ""
                                                 << "5.0.10.1";
    // A failing statement rolls back the whole script, including the earlier version insert, yet
    // start-up continues after the message.
    QTest::newRow("failed script rolls back")
        << "5.0.5.5"
        << "INSERT INTO DB_VERSION VALUES ('5.0.5.6');\nINSERT INTO NO_SUCH_TABLE VALUES (1);"
        << QVariantList{false} << false << "The 5.0.5.6 Database update failed!\r\rError in statement:"
        << "5.0.5.5";
}

void TstDmData::SchemaVersion()
{
    QFETCH(QString, version);
    QFETCH(QString, script);
    QFETCH(QVariantList, answers);
    QFETCH(bool, ends);
    QFETCH(QString, message);
    QFETCH(QString, versionAfter);
    TFixture f;
    TConnection& db = f.Database.Db();
    // DB_VERSION is rewritten so that it holds only this row's version.
    Exec(db, "DELETE FROM DB_VERSION");
    Exec(db, "INSERT INTO DB_VERSION VALUES ('" + version + "')");
    if (!script.isEmpty())
        f.WriteScript("5.0.5.6", script);
    for (const QVariant& answer : answers)
        f.Messages.Answer(answer);
    QCOMPARE(f.Dm.CheckSchemaVersion() == TdmData::TStartUp::EndProgram, ends);
    QCOMPARE(f.Messages.PendingAnswers(), 0);
    // DatabaseVersion reports the version found before any update: it equals the row's version
    // even when the script raised it.
    QCOMPARE(f.Dm.DatabaseVersion(), version);
    QStringList shown;
    // Only records of kind Message count here; questions and waits are left out.
    for (const auto& record : f.Messages.Records())
        if (record.What == TScriptedMessenger::TWhat::Message)
            shown << record.Text;
    if (message.isEmpty())
        QVERIFY2(shown.isEmpty(), qPrintable(shown.join('|')));
    else
        QVERIFY2(shown.size() == 1 && shown.first().startsWith(message), qPrintable(shown.join('|')));
    QCOMPARE(Scalar(db, "SELECT MAX(DB_VERSION) FROM DB_VERSION").toString(), versionAfter);
}

void TstDmData::OnlySysdbaUpdatesTheSchema()
{
    TFixture f;
    f.WriteScript("5.0.5.6", "INSERT INTO DB_VERSION VALUES ('5.0.5.6');");
    TConnectionParams params = f.Database.Params();
    // The same database, but connected as CLERK instead of the fixture's user.
    params.User = "CLERK";
    TConnection clerk(params);
    clerk.Open();
    TdmData dm(clerk, f.Tables);
    // The reply lets the update go ahead, so the refusal comes from the user check, not from a
    // declined question.
    f.Messages.Answer(false);
    // UpdateDatabaseSchema is called directly with the target version, without the version check
    // around it.
    QVERIFY(dm.UpdateDatabaseSchema("5.0.5.6") == TdmData::TStartUp::EndProgram);
    QCOMPARE(
        f.Messages.Texts().last(),
        QStringLiteral("The Database can only be updated by SYSDBA!\r\rPlease log in to Quenvar again as "
                       "SYSDBA..."));
}

// No later script runs on top of one that was rolled back; the splash stands aside while it is asked
// and told, and comes back.
void TstDmData::FailedUpdateStopsTheSequence()
{
    TFixture f;
    TConnection& db = f.Database.Db();
    Exec(db, "DELETE FROM DB_VERSION");
    Exec(db, "INSERT INTO DB_VERSION VALUES ('5.0.5.3')");
    f.WriteScript("5.0.5.5",
                  "INSERT INTO DB_VERSION VALUES ('5.0.5.5');\nALTER TABLE NO_SUCH_TABLE ADD X INTEGER;");
    f.WriteScript("5.0.5.6",
                  "CREATE TABLE BUILT_ON_SAND (A INTEGER);\nINSERT INTO DB_VERSION VALUES ('5.0.5.6');");
    // The questions and messages, without the wait window.
    auto told = [&f] {
        QStringList texts;
        for (const auto& record : f.Messages.Records())
            if (record.What != TScriptedMessenger::TWhat::Wait)
                texts << record.Text;
        return texts;
    };
    QStringList seen;
    // Each change of splash visibility records how many questions and messages had appeared by
    // then, which fixes the order of hiding, asking and showing.
    f.Dm.SplashVisible = [&](bool visible) {
        seen << QStringLiteral("%1 after %2").arg(visible ? "shown" : "hidden").arg(told().size());
    };
    f.Messages.Answer(false);
    QVERIFY(f.Dm.CheckSchemaVersion() == TdmData::TStartUp::Continue);
    QCOMPARE(f.Messages.PendingAnswers(), 0);
    // Two texts: the update question and the failure message.
    QCOMPARE(told().size(), 2);
    QVERIFY(told().last().startsWith("The 5.0.5.5 Database update failed!"));
    // The splash is hidden before the first question and shown again only after the failure
    // message.
    QCOMPARE(seen, (QStringList{"hidden after 0", "shown after 2"}));
    QCOMPARE(Scalar(db, "SELECT MAX(DB_VERSION) FROM DB_VERSION").toString(), QStringLiteral("5.0.5.3"));
    QCOMPARE(
        Scalar(db, "SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'BUILT_ON_SAND'").toInt(),
        0);

    // Once the first succeeds, the next runs on what it made.
    f.WriteScript("5.0.5.5", "INSERT INTO DB_VERSION VALUES ('5.0.5.5');");
    // Both scripts now run and each asks once, so two replies are queued.
    f.Messages.Answer(false);
    f.Messages.Answer(false);
    QVERIFY(f.Dm.CheckSchemaVersion() == TdmData::TStartUp::Continue);
    QCOMPARE(f.Messages.PendingAnswers(), 0);
    QCOMPARE(Scalar(db, "SELECT MAX(DB_VERSION) FROM DB_VERSION").toString(), QStringLiteral("5.0.5.6"));
}

void TstDmData::ClientDelete_data()
{
    QTest::addColumn<QString>("claimFlag");
    QTest::addColumn<bool>("skipArchive");
    QTest::addColumn<QString>("refusal");
    // Claims flagged PENDING or PROCESSING block the delete with a message; a PAID claim does not.
    QTest::newRow("pending") << "PENDING" << false << "This client has Pending claims and cannot be deleted!";
    QTest::newRow("processing")
        << "PROCESSING" << false
        << "This client has claims being processed by Medicare and cannot be deleted!";
    QTest::newRow("paid claim, archived") << "PAID" << false << "";
    // An empty flag means no claim is inserted at all.
    QTest::newRow("archive skipped once") << "" << true << "";
}

void TstDmData::ClientDelete()
{
    QFETCH(QString, claimFlag);
    QFETCH(bool, skipArchive);
    QFETCH(QString, refusal);
    TFixture f;
    f.Dm.OpenSharedDatasets();
    QList<qint64> archived;
    // The handler records archived keys instead of writing an archive.
    f.Dm.BackupClientData = [&](qint64 key) { archived << key; };
    const qint64 key = f.AddClient("Delete");
    // The claim row sets the named flag column to 'T'.
    if (!claimFlag.isEmpty())
        Exec(f.Database.Db(),
             QStringLiteral(
                 "INSERT INTO CLAIMS (CLAIM_PK, OBJECT_ID, CLIENT_PK, CLIENT_ID, ITEM, SITE_NUMBER, "
                 "PRACTITIONER_NUMBER, AUTHORISED_PERSON, %1) VALUES "
                 "(GEN_ID(CLAIMS_GEN, 1), 'X', %2, 'C', '100', 'S', 'P', 'A', 'T')")
                 .arg(claimFlag)
                 .arg(key));
    if (skipArchive)
        f.Dm.SkipArchiveOnce();
    QVERIFY(f.Dm.Clients.Locate("CLIENT_PK", key));
    if (!refusal.isEmpty()) {
        // A refused delete throws ESilentAbort after its message, archives nothing and leaves the
        // client's row in place.
        QVERIFY_THROWS_EXCEPTION(ESilentAbort, f.Dm.Clients.Delete());
        QCOMPARE(f.Messages.Texts().last(), refusal);
        QVERIFY(archived.isEmpty());
        QCOMPARE(Scalar(f.Database.Db(),
                        QStringLiteral("SELECT COUNT(*) FROM CLIENTS WHERE CLIENT_PK = %1").arg(key))
                     .toInt(),
                 1);
        return;
    }
    f.Dm.Clients.Delete();
    // With the skip requested nothing is archived; otherwise the deleted client's key is.
    QCOMPARE(archived, skipArchive ? QList<qint64>() : QList<qint64>{key});
    // The request to skip the archive holds for one deletion only.
    const qint64 next = f.AddClient("Next");
    // The second delete is archived in every row, showing the skip was used up by the first.
    f.Dm.Clients.Delete();
    QCOMPARE(archived.last(), next);
}

void TstDmData::DeviceInUseIsNotDeleted()
{
    TFixture f;
    f.Dm.OpenSharedDatasets();
    TConnection& db = f.Database.Db();
    Exec(db, "INSERT INTO DEVICES (DEVICE_PK, OBJECT_ID, MODEL) VALUES (1, 'D1', 'Used')");
    Exec(db, "INSERT INTO DEVICES (DEVICE_PK, OBJECT_ID, MODEL) VALUES (2, 'D2', 'Spare')");
    // Device 1 is referenced by a fitting; device 2 is not.
    Exec(db, "INSERT INTO FITTINGS (FITTING_PK, OBJECT_ID, DEVICE_PK) VALUES (1, 'F1', 1)");
    // Refresh lets the dataset see the rows inserted straight into the database.
    f.Dm.Devices.Refresh();
    QVERIFY(f.Dm.Devices.Locate("DEVICE_PK", 1));
    QVERIFY_THROWS_EXCEPTION(ESilentAbort, f.Dm.Devices.Delete());
    QCOMPARE(f.Messages.Texts().last(),
             QStringLiteral("This device is used in Fitting records and cannot be deleted!\r\r"
                            "Un-tick the \"Active\" box instead..."));
    QVERIFY(f.Dm.Devices.Locate("DEVICE_PK", 2));
    f.Dm.Devices.Delete();
    // Only the unused device was deleted, leaving one row.
    QCOMPARE(Scalar(db, "SELECT COUNT(*) FROM DEVICES").toInt(), 1);
}

void TstDmData::MainWindowIsTold()
{
    TFixture f;
    f.Dm.OpenSharedDatasets();
    TWindow window;
    f.Dm.SetMainWindow(&window);
    // An empty backup handler lets the delete go ahead without archiving.
    f.Dm.BackupClientData = [](qint64) {};
    f.AddClient("Gone");
    f.Dm.Clients.Delete();
    // The deleted client is reported by its list name, family name then given name.
    QVERIFY2(window.Calls.contains("deleted Gone, Ann"), qPrintable(window.Calls.join('|')));

    f.Dm.Sites.Append();
    f.Dm.Sites.FieldByName("LOCATION").SetValue("Here");
    f.Dm.Sites.FieldByName("SITE_NUMBER").SetValue("123");
    f.Dm.Sites.Post();
    QVERIFY(window.Calls.contains("locations"));
    // Posting a new site also gives it one address row, seen through Site_Addresses.
    QCOMPARE(f.Dm.Site_Addresses.RowCount(), 1);

    // A document named "New Document" takes the file name of the path chosen, whichever separator it has.
    f.AddClient("Kept");
    f.Dm.Documents.Append();
    // The name matches whatever its case, so "new document" counts as New Document.
    f.Dm.Documents.FieldByName("DOCUMENT_NAME").SetValue("new document");
    f.Dm.Documents.FieldByName("DOCUMENT_PATH").SetValue("C:\\Scans\\Letter 1.pdf");
    // The name becomes the last part of the backslash path, and the view-document action is
    // switched on.
    QCOMPARE(f.Dm.Documents.FieldByName("DOCUMENT_NAME").AsString(), QStringLiteral("Letter 1.pdf"));
    QCOMPARE(window.Calls.last(), QStringLiteral("view on"));
    f.Dm.Documents.FieldByName("DOCUMENT_PATH").SetValue("/home/scans/other.pdf");
    // Once the name has been replaced, a later path no longer changes it, because it is no longer
    // New Document.
    QCOMPARE(f.Dm.Documents.FieldByName("DOCUMENT_NAME").AsString(), QStringLiteral("Letter 1.pdf"));
    f.Dm.Documents.Post();
}

void TstDmData::ExternalClientChecks_data()
{
    QTest::addColumn<QString>("externalId");
    QTest::addColumn<QString>("family");
    QTest::addColumn<QDate>("dob");
    QTest::addColumn<QString>("press");
    QTest::addColumn<bool>("saved");
    QTest::addColumn<QString>("lastText");
    const QDate dob(1950, 1, 1);
    const QString sameId = "There is already a client with this External ID...\r\rSave anyway?";
    const QString sameName = "There is already a client with this name and date of birth...\r\rSave anyway?";
    // A missing date of birth refuses the post without a question, so no button is queued.
    QTest::newRow("no date of birth")
        << ""
        << "New" << QDate() << "" << false << "Family Name, Given Name(s) and Date of Birth must be entered!";
    // A duplicate external ID raises a question: No refuses the post and Yes saves a second row.
    QTest::newRow("same external id, no") << "E1"
                                          << "Other" << dob.addYears(5) << "&No" << false << sameId;
    QTest::newRow("same external id, yes") << "E1"
                                           << "Other" << dob.addYears(5) << "&Yes" << true << sameId;
    // SMITH with given name jo matches the stored Smith, Jo with the same date of birth, so the
    // name check ignores case.
    QTest::newRow("same name and date of birth, no") << ""
                                                     << "SMITH" << dob << "&No" << false << sameName;
    QTest::newRow("new") << "E2"
                         << "Brown" << dob << "" << true << "";
}

void TstDmData::ExternalClientChecks()
{
    QFETCH(QString, externalId);
    QFETCH(QString, family);
    QFETCH(QDate, dob);
    QFETCH(QString, press);
    QFETCH(bool, saved);
    QFETCH(QString, lastText);
    TFixture f;
    // One existing external client for the rows to collide with, by ID or by name and date of
    // birth.
    Exec(f.Database.Db(),
         "INSERT INTO EXTERNAL_CLIENTS (CLIENT_PK, OBJECT_ID, EXTERNAL_ID, FAMILY_NAME, GIVEN_NAME, "
         "DOB) VALUES (GEN_ID(EXTERNAL_CLIENTS_GEN, 1), 'X1', 'E1', 'Smith', 'Jo', '1950-01-01')");
    f.Dm.PMI.Open();
    f.Dm.PMI.Append();
    f.Dm.PMI.FieldByName("EXTERNAL_ID").SetValue(externalId);
    f.Dm.PMI.FieldByName("FAMILY_NAME").SetValue(family);
    f.Dm.PMI.FieldByName("GIVEN_NAME").SetValue("jo");
    if (dob.isValid())
        f.Dm.PMI.FieldByName("DOB").SetValue(dob);
    // The button is queued before Post, since Post is what asks.
    if (!press.isEmpty())
        f.Messages.Press(press);
    if (saved)
        f.Dm.PMI.Post();
    else
        QVERIFY_THROWS_EXCEPTION(ESilentAbort, f.Dm.PMI.Post());
    QCOMPARE(f.Messages.PendingAnswers(), 0);
    QCOMPARE(f.Messages.Texts().isEmpty() ? QString() : f.Messages.Texts().last(), lastText);
    // A save leaves two rows and a refusal leaves one.
    QCOMPARE(Scalar(f.Database.Db(), "SELECT COUNT(*) FROM EXTERNAL_CLIENTS").toInt(), saved ? 2 : 1);
}

void TstDmData::ItemKindFlags_data()
{
    // Flags in the order FITTING, REPLACEMENT, REPROGRAM, REHAB, TEST, SPARE; every other flag starts on.
    QTest::addColumn<QString>("flag");
    QTest::addColumn<QString>("after");
    // Turning FITTING on turns REPROGRAM, REHAB and TEST off but leaves REPLACEMENT and SPARE on.
    QTest::newRow("fitting") << "FITTING_ITEM"
                             << "TTFFFT";
    // REPLACEMENT keeps only FITTING on besides itself.
    QTest::newRow("replacement") << "REPLACEMENT_ITEM"
                                 << "TTFFFF";
    QTest::newRow("reprogram") << "REPROGRAM_ITEM"
                               << "FFTFFF";
    QTest::newRow("rehab") << "REHAB_ITEM"
                           << "FFFTFF";
    QTest::newRow("test") << "TEST_ITEM"
                          << "FFFFTF";
    // SPARE keeps FITTING on besides itself.
    QTest::newRow("spare") << "SPARE_ITEM"
                           << "TFFFFT";
}

void TstDmData::ItemKindFlags()
{
    QFETCH(QString, flag);
    QFETCH(QString, after);
    const QStringList flags{"FITTING_ITEM", "REPLACEMENT_ITEM", "REPROGRAM_ITEM",
                            "REHAB_ITEM",   "TEST_ITEM",        "SPARE_ITEM"};
    TFixture f;
    QStringList assignments;
    // The chosen flag starts off and the five others start on, so any flag the switch clears shows
    // as F.
    for (const QString& name : flags)
        assignments << name + (name == flag ? " = 'F'" : " = 'T'");
    Exec(f.Database.Db(), "INSERT INTO ITEMS (SCHEDULE_DATE, ITEM) VALUES ('2024-07-01', '800')");
    Exec(f.Database.Db(), "UPDATE ITEMS SET " + assignments.join(", ") + " WHERE ITEM = '800'");
    f.Dm.OpenSharedDatasets();
    QVERIFY(f.Dm.Items.Locate("ITEM", "800"));
    f.Dm.Items.Edit();
    // Switching a flag on during an edit changes the other flags at once, before Post.
    f.Dm.Items.FieldByName(flag).SetAsBoolean(true);
    QString state;
    for (const QString& name : flags)
        state += f.Dm.Items.FieldByName(name).AsBoolean() ? 'T' : 'F';
    QCOMPARE(state, after);
    // Outside an edit nothing is switched.
    f.Dm.Items.Post();
    QCOMPARE(f.Dm.Items.FieldByName(flag).AsBoolean(), true);
}

void TstDmData::BatchLogQuestions_data()
{
    QTest::addColumn<bool>("deleting");
    QTest::addColumn<QString>("press");
    QTest::addColumn<QString>("question");
    const QString edit =
        "This may be one of the worst ideas you have had all day!\rIt might be a good idea to "
        "contact Corvanel Support first...\r\rAre you SURE you want to change Batch 42 in the "
        "Batch Log?";
    const QString remove =
        "This may well be the worst idea you have had all day!\rIt might be a good idea to "
        "contact Corvanel Support first...\r\rAre you SURE you want to delete Batch 42 from "
        "the Batch Log?";
    // Each question offers No then Yes; No aborts silently.
    QTest::newRow("edit, no") << false << "&No" << edit;
    QTest::newRow("edit, yes") << false << "&Yes" << edit;
    QTest::newRow("delete, no") << true << "&No" << remove;
    QTest::newRow("delete, yes") << true << "&Yes" << remove;
}

void TstDmData::BatchLogQuestions()
{
    QFETCH(bool, deleting);
    QFETCH(QString, press);
    QFETCH(QString, question);
    TFixture f;
    // 42 is the batch number the question quotes.
    Exec(f.Database.Db(), "INSERT INTO ECLAIMS_LOG (ELOG_PK, OBJECT_ID, BATCH_NUMBER, MINOR_CSID) VALUES "
                          "(7, 'E7', 42, 'XXX00001')");
    f.Dm.OpenSharedDatasets();
    QVERIFY(f.Dm.eClaims_Log.Locate("ELOG_PK", 7));
    f.Messages.Press(press);
    const bool go = press == "&Yes";
    if (go)
        deleting ? f.Dm.eClaims_Log.Delete() : f.Dm.eClaims_Log.Edit();
    else
        QVERIFY_THROWS_EXCEPTION(ESilentAbort,
                                 deleting ? f.Dm.eClaims_Log.Delete() : f.Dm.eClaims_Log.Edit());
    // The last record is the question just asked, and its buttons come as one string separated by
    // ';'.
    const auto& record = f.Messages.Records().last();
    QCOMPARE(record.Text, question);
    QCOMPARE(record.Buttons, QStringLiteral("&No;&Yes"));
    // Only an approved edit leaves the dataset in Edit. A refused edit stays in Browse, and a
    // delete ends in Browse either way.
    QCOMPARE(f.Dm.eClaims_Log.State(), go && !deleting ? TDataset::TState::Edit : TDataset::TState::Browse);
    // Only an approved delete removes the row.
    QCOMPARE(Scalar(f.Database.Db(), "SELECT COUNT(*) FROM ECLAIMS_LOG").toInt(), go && deleting ? 0 : 1);
}

void TstDmData::NoiseSurveyArithmetic_data()
{
    QTest::addColumn<QString>("dba");
    QTest::addColumn<QString>("dbc");
    QTest::addColumn<QString>("hours");
    QTest::addColumn<QString>("slc80");
    QTest::addColumn<double>("dose");
    // SLC80 is dBC minus 80 when that is positive, else 0: 85.5 gives 5.5, while 80.0 and 79.9
    // give 0.0. The doses fit (hours / 8) × 10^((dBA − 90) / 10); for example, 4 hours at 90 gives
    // 0.5.
    QTest::newRow("over 80") << "85.0"
                             << "85.5"
                             << "8.00"
                             << "5.5" << std::pow(10.0, -0.5);
    QTest::newRow("exactly 80") << "90.0"
                                << "80.0"
                                << "4.00"
                                << "0.0" << 0.5;
    QTest::newRow("under 80") << "70.0"
                              << "79.9"
                              << "2.00"
                              << "0.0" << 0.25 * 0.01;
}

void TstDmData::NoiseSurveyArithmetic()
{
    QFETCH(QString, dba);
    QFETCH(QString, dbc);
    QFETCH(QString, hours);
    QFETCH(QString, slc80);
    QFETCH(double, dose);
    TFixture f;
    Exec(f.Database.Db(),
         "INSERT INTO COMPANIES (COMPANY_PK, OBJECT_ID, COMPANY_NAME) VALUES (5, 'C5', 'Acme')");
    f.Dm.OpenSharedDatasets();
    // Without a main window no company is chosen.
    f.Dm.Noise_Surveys.Append();
    // With no main window no company is selected, and COMPANY_PK starts at -1.
    QCOMPARE(f.Dm.Noise_Surveys.FieldByName("COMPANY_PK").AsInteger(), -1);
    f.Dm.Noise_Surveys.CheckBrowseMode();
    TWindow window;
    // The company is chosen by a name in a different case from the stored Acme, so the lookup must
    // ignore case.
    window.Company = "ACME";
    f.Dm.SetMainWindow(&window);
    f.Dm.Noise_Surveys.Append();
    QCOMPARE(f.Dm.Noise_Surveys.FieldByName("COMPANY_PK").AsInteger(), 5);
    // Each value is parsed into a TDecimal and wrapped in a QVariant before it is set.
    f.Dm.Noise_Surveys.FieldByName("DBA").SetValue(QVariant::fromValue(TDecimal::Parse(dba)));
    f.Dm.Noise_Surveys.FieldByName("DBC").SetValue(QVariant::fromValue(TDecimal::Parse(dbc)));
    f.Dm.Noise_Surveys.FieldByName("EXPOSURE_TIME").SetValue(QVariant::fromValue(TDecimal::Parse(hours)));
    f.Dm.Noise_Surveys.Post();
    const qint64 key = f.Dm.Noise_Surveys.FieldByName("SURVEY_PK").AsInteger();
    TConnection& db = f.Database.Db();
    QCOMPARE(Scalar(db, QStringLiteral("SELECT SLC80 FROM NOISE_SURVEYS WHERE SURVEY_PK = %1").arg(key))
                 .value<TDecimal>(),
             TDecimal::Parse(slc80));
    const double stored =
        Scalar(db, QStringLiteral("SELECT DOSE FROM NOISE_SURVEYS WHERE SURVEY_PK = %1").arg(key)).toDouble();
    // The dose goes through floating point, so it is compared with a relative tolerance of 1e-9.
    // The tolerance has an absolute floor for doses below 1.
    QVERIFY2(std::abs(stored - dose) <= 1e-9 * std::max(1.0, dose), qPrintable(QString::number(stored)));
}

QTEST_GUILESS_MAIN(TstDmData)
#include "tst_dmData.moc"
