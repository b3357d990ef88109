/*
 * Tests the data module's client rules without the forms: the save checks and their order,
 * new-record defaults, the hooks run after save and delete, postcode filling from a city, delete
 * refusals with archiving, and the ClientOHSNumber lookup. Each test builds a TClientFixture,
 * queues button captions with Messages.Press before the action, then compares the recorded texts,
 * the exception raised, the dataset state and the stored rows. An ESilentAbort stops without its
 * own text, after a message was shown or a question was answered that way. An ERefusal carries its
 * text.
 */
#include "clients/Voucher.h"
#include "core/db/TStatement.h"
#include "core/db/TTransaction.h"
#include "core/dm/TMainWindowLink.h"
#include "core/routines/TClientArchive.h"
#include "core/settings/SettingKeys.h"
#include "tests/clients/ClientFixture.h"

#include <QDir>
#include <QTest>

using TestSql::Exec;
using TestSql::Scalar;

namespace {

// Expected texts; the program's messages use "\r" for line breaks.
const QString FullVoucherQuestion = QStringLiteral(
    "The full OHS Voucher number, including the \"date\" part, should be entered!\r\r(The only exceptions "
    "to this rule are clients whose last voucher was\rissued prior to November 1997)");
const QString NameQuestion = QStringLiteral("There is already a client with this name...\r\rSave anyway?");
const QString NonOhs = QStringLiteral("Non-OHS clients are not covered by the Rehab Plus program!");
const QString TopUp = QStringLiteral("Top-Up clients are not covered by the Rehab Plus program!");

// A main window link that records only ClientDeleted, so the delete test can check the list name
// passed; the other members do nothing.
struct TWindow : TMainWindowLink
{
    QStringList Calls;
    void ClientDeleted(const QString& listName) override { Calls << "deleted " + listName; }
    void CurrentClientChanged() override {}
    void CompaniesChanged() override {}
    void LocationsChanged() override {}
    QString SelectedCompany() const override { return {}; }
    void EnableViewDocument(bool) override {}
};

// The flag names the column set to 'T', giving a pending or a processing claim.
void AddClaim(TConnection& db, qint64 client, const QString& flag)
{
    Exec(db,
         QStringLiteral("INSERT INTO CLAIMS (CLAIM_PK, OBJECT_ID, CLIENT_PK, CLIENT_ID, ITEM, SITE_NUMBER, "
                        "PRACTITIONER_NUMBER, AUTHORISED_PERSON, %1) VALUES "
                        "(GEN_ID(CLAIMS_GEN, 1), 'X', :K, 'C', '100', 'S', 'P', 'A', 'T')")
             .arg(flag),
         {{"K", client}});
}

} // namespace

class TstClientRules : public QObject
{
    Q_OBJECT
private slots:
    // Set before any fixture is built, so every test sees it.
    void initTestCase() { qputenv("QUENVAR_NO_KEYRING", "1"); }
    void SaveRulesInOrder_data();
    void SaveRulesInOrder();
    void EditingAsksNothingAndClearsTheVoucher();
    void NewClientDefaults_data();
    void NewClientDefaults();
    void AfterSaveAndDelete();
    void CityFillsPostcode_data();
    void CityFillsPostcode();
    void DeleteRulesWithTheArchive();
    void ClientOhsNumber();
};

void TstClientRules::SaveRulesInOrder_data()
{
    QTest::addColumn<QVariantMap>("values");
    QTest::addColumn<bool>("mandatoryLocation");
    QTest::addColumn<QString>("storedVoucher"); // of a client "Smith, John" already there; null: none
    QTest::addColumn<QStringList>("press");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QString>("outcome"); // saved, silent, or the refusal's text

    // Taken when the rows are built, so "yesterday" follows the run date.
    const QDate yesterday = QDate::currentDate().addDays(-1);
    const QVariantMap jones{{"FAMILY_NAME", "Jones"}, {"GIVEN_NAME", "Mary"}, {"DOB", QDate(1950, 3, 4)}};
    // Starts from the Jones values and overwrites matching keys; with DOB yesterday, for example,
    // the 1950 date is replaced.
    auto with = [&](QVariantMap more) {
        QVariantMap values = jones;
        values.insert(more);
        return values;
    };
    // A default QString is null, which the test turns into no voucher for the stored Smith.
    const QString none;
    QTest::newRow("plain new client") << jones << false << none << QStringList() << QStringList() << "saved";
    // The location check stops the save before the short voucher is questioned, so no text is
    // recorded.
    QTest::newRow("location mandatory and missing, before any question")
        << with({{"OHS_NUMBER", "ABCDE12345"}}) << true << none << QStringList() << QStringList()
        << "You must enter a Location!";
    QTest::newRow("rehab plus, non-OHS: warning, saved")
        << with({{"REHAB_PLUS", 1}}) << false << none << QStringList() << QStringList{NonOhs} << "saved";
    QTest::newRow("rehab plus declined: nothing said")
        << with({{"REHAB_PLUS", 0}}) << false << none << QStringList() << QStringList() << "saved";
    QTest::newRow("rehab plus, top-up: warning, then the voucher question, Ignore")
        << with({{"REHAB_PLUS", 2}, {"TOP_UP", "T"}, {"OHS_NUMBER", "ABCDE12345"}}) << false << none
        << QStringList{"&Ignore"} << QStringList{TopUp, FullVoucherQuestion} << "saved";
    QTest::newRow("short voucher, Abort")
        << with({{"OHS_NUMBER", "ABCDE12345"}}) << false << none << QStringList{"&Abort"}
        << QStringList{FullVoucherQuestion} << "silent";
    // The two numbers share their first ten characters, and the save is stopped as a duplicate.
    QTest::newRow("voucher of another client, only the date differs")
        << with({{"OHS_NUMBER", "ABCDE12345-01012020"}}) << false << "ABCDE12345-15061999" << QStringList()
        << QStringList{"Client SMITH, JOHN already has this OHS Number!"} << "silent";
    // The full-voucher question is answered first, and only then does the duplicate check stop the
    // save.
    QTest::newRow("short voucher of another client: question first, then stopped")
        << with({{"OHS_NUMBER", "ABCDE12345"}}) << false << "ABCDE12345" << QStringList{"&Ignore"}
        << QStringList{FullVoucherQuestion, "Client SMITH, JOHN already has this OHS Number!"} << "silent";
    // The name clash with the stored Smith, John ignores case.
    QTest::newRow("same name in other case, Yes")
        << QVariantMap{{"FAMILY_NAME", "SMITH"}, {"GIVEN_NAME", "john"}} << false << none
        << QStringList{"&Yes"} << QStringList{NameQuestion} << "saved";
    QTest::newRow("same name, No") << QVariantMap{{"FAMILY_NAME", "Smith"}, {"GIVEN_NAME", "John"}} << false
                                   << none << QStringList{"&No"} << QStringList{NameQuestion} << "silent";
    QTest::newRow("impossible issue date refused")
        << with({{"OHS_NUMBER", "ABCDE12345-31022020"}}) << false << none << QStringList() << QStringList()
        << QString(Voucher::InvalidIssueDateText);
    QTest::newRow("voucher with trailing junk refused")
        << with({{"OHS_NUMBER", "ABCDE12345-010120201"}}) << false << none << QStringList() << QStringList()
        << QString(Voucher::InvalidPatternText);
    // The date-of-birth check runs after the name question has been answered.
    QTest::newRow("born today refused after the questions")
        << QVariantMap{{"FAMILY_NAME", "Smith"}, {"GIVEN_NAME", "John"}, {"DOB", QDate::currentDate()}}
        << false << none << QStringList{"&Yes"} << QStringList{NameQuestion}
        << "Date of Birth cannot be today or in the future!";
    QTest::newRow("born yesterday saved")
        << with({{"DOB", yesterday}}) << false << none << QStringList() << QStringList() << "saved";
}

// The checks run in their fixed order, each with its own message and answer; what stops the save
// leaves nothing stored and the record still in insert.
void TstClientRules::SaveRulesInOrder()
{
    QFETCH(QVariantMap, values);
    QFETCH(bool, mandatoryLocation);
    QFETCH(QString, storedVoucher);
    QFETCH(QStringList, press);
    QFETCH(QStringList, texts);
    QFETCH(QString, outcome);
    TClientFixture f;
    f.Settings.WriteBool(Setting::MandatoryLocation, mandatoryLocation);
    // Every row has a stored "Smith, John", so the name rows meet a clash; only some rows give him
    // a voucher.
    f.AddStoredClient("Smith", "John", storedVoucher.isNull() ? QVariant() : QVariant(storedVoucher));
    // Answers are queued in the order the questions come; the PendingAnswers check below shows
    // that each one was used.
    for (const QString& caption : press)
        f.Messages.Press(caption);
    const qint64 before = f.Count("SELECT COUNT(*) FROM CLIENTS");

    f.StartClient(values);
    QString result = QStringLiteral("saved");
    // Maps the outcome: no exception means saved, ESilentAbort means silent, and an ERefusal gives
    // its own text.
    try {
        f.Dm.Clients.Post();
    } catch (const ESilentAbort&) {
        result = QStringLiteral("silent");
    } catch (const ERefusal& refusal) {
        result = refusal.Text();
    }
    QCOMPARE(result, outcome);
    QCOMPARE(f.Messages.Texts(), texts);
    QCOMPARE(f.Messages.PendingAnswers(), 0);
    const bool saved = outcome == u"saved";
    QCOMPARE(f.Count("SELECT COUNT(*) FROM CLIENTS"), before + (saved ? 1 : 0));
    // A stopped save leaves the record in insert, so the user can correct it.
    QCOMPARE(f.Dm.Clients.State(), saved ? TDataset::TState::Browse : TDataset::TState::Insert);
    if (saved && values.contains("OHS_NUMBER"))
        QCOMPARE(f.Dm.Clients.FieldByName("OHS_NUMBER").AsString(), values.value("OHS_NUMBER").toString());
}

void TstClientRules::EditingAsksNothingAndClearsTheVoucher()
{
    TClientFixture f;
    f.AddStoredClient("Smith", "John", "ZZZZZ99999");
    // Ignore answers the short-voucher question and Yes the name clash with the stored Smith,
    // John.
    f.Messages.Press("&Ignore");
    f.Messages.Press("&Yes");
    f.StartClient({{"FAMILY_NAME", "Smith"}, {"GIVEN_NAME", "John"}, {"OHS_NUMBER", "ABCDE12345"}});
    f.Dm.Clients.Post();
    const qint64 key = f.Dm.Clients.FieldByName("CLIENT_PK").AsInteger();
    f.Messages.Clear();

    // Another voucher sharing the first ten characters is there now: editing still asks nothing.
    f.AddStoredClient("Other", "One", "ABCDE12345-01012001");
    f.Dm.Clients.Edit();
    f.Dm.Clients.FieldByName("PHONE_1").SetValue("02 9999 0000");
    f.Dm.Clients.Post();
    f.Dm.Clients.Edit();
    f.Dm.Clients.FieldByName("OHS_NUMBER").SetValue("");
    f.Dm.Clients.Post();
    QVERIFY(f.Messages.Records().isEmpty());
    // Setting the voucher to an empty string stores NULL.
    QVERIFY(Scalar(f.Db(), "SELECT OHS_NUMBER FROM CLIENTS WHERE CLIENT_PK = :K", {{"K", key}}).isNull());
    QCOMPARE(Scalar(f.Db(), "SELECT PHONE_1 FROM CLIENTS WHERE CLIENT_PK = :K", {{"K", key}}).toString(),
             QStringLiteral("02 9999 0000"));

    // A voucher changed on an existing client is still held to the form.
    f.Dm.Clients.Edit();
    // A changed voucher is checked on edit too; this issue-date part is refused with an ERefusal.
    f.Dm.Clients.FieldByName("OHS_NUMBER").SetValue("ABCDE12345-00002020");
    QVERIFY_THROWS_EXCEPTION(ERefusal, f.Dm.Clients.Post());
    // Drops the refused edit so the fixture ends with no pending changes.
    f.Dm.Clients.Discard();
}

void TstClientRules::NewClientDefaults_data()
{
    QTest::addColumn<QString>("location");
    QTest::addColumn<bool>("companyView");
    QTest::addColumn<QString>("listFilter");
    QTest::addColumn<QString>("site"); // the location expected, by name; empty for none
    QTest::addColumn<QVariant>("company");
    QTest::newRow("all locations, no view") << "All Locations" << false << ""
                                            << "" << QVariant();
    // The location matches a site's name in any case; "All Locations" or a name with no site gives
    // no site.
    QTest::newRow("one location, other case") << "clinic north" << false << ""
                                              << "Clinic North" << QVariant();
    QTest::newRow("location that is no site") << "Nowhere" << false << ""
                                              << "" << QVariant();
    // A company comes only from the company view with a single COMPANY_PK condition. Spaces are
    // allowed, but an OR of two gives none.
    QTest::newRow("company view, one company") << "All Locations" << true << "COMPANY_PK=7"
                                               << "" << QVariant(7);
    QTest::newRow("company view, spaced") << "Clinic South" << true << " COMPANY_PK = 12 "
                                          << "Clinic South" << QVariant(12);
    QTest::newRow("company filter without the company view") << "All Locations" << false << "COMPANY_PK=7"
                                                             << "" << QVariant();
    QTest::newRow("company view, more than one condition")
        << "All Locations" << true << "COMPANY_PK=7 OR COMPANY_PK=8"
        << "" << QVariant();
}

void TstClientRules::NewClientDefaults()
{
    QFETCH(QString, location);
    QFETCH(bool, companyView);
    QFETCH(QString, listFilter);
    QFETCH(QString, site);
    QFETCH(QVariant, company);
    TClientFixture f;
    Exec(f.Db(), "INSERT INTO SITES (SITE_PK, LOCATION, IS_ACTIVE) VALUES (31, 'Clinic North', 'T')");
    Exec(f.Db(), "INSERT INTO SITES (SITE_PK, LOCATION, IS_ACTIVE) VALUES (32, 'Clinic South', 'T')");
    // The first hook supplies the list filters through locals captured by reference; the
    // after-save and export hooks are left empty.
    f.Rules.SetHooks({[&] { return TClientFilters{location, companyView, listFilter}; }, {}, {}});
    f.Dm.Clients.Insert();
    // The expected site key is looked up by name rather than written as 31 or 32.
    const QVariant expectedSite =
        site.isEmpty() ? QVariant()
                       : Scalar(f.Db(), "SELECT SITE_PK FROM SITES WHERE LOCATION = :L", {{"L", site}});
    QCOMPARE(f.Dm.Clients.FieldValue("SITE_PK"), expectedSite);
    // Checks that the company is null or set, and when set, its value.
    QCOMPARE(f.Dm.Clients.FieldValue("COMPANY_PK").isNull(), company.isNull());
    if (!company.isNull())
        QCOMPARE(f.Dm.Clients.FieldByName("COMPANY_PK").AsInteger(), company.toLongLong());
    // The data module's own defaults are there too.
    QVERIFY(!f.Dm.Clients.FieldValue("OBJECT_ID").isNull());
    f.Dm.Clients.Discard();
}

void TstClientRules::AfterSaveAndDelete()
{
    TClientFixture f;
    // Opened so the test can see the read-only lookup list pick up the saved client.
    f.Dm.Client_Lookup.Open();
    // A no-op archive, so the delete writes no files.
    f.Dm.BackupClientData = [](qint64) {};
    QStringList steps;
    // The after-save hook records "current" and the export hook records the key it gets.
    f.Rules.SetHooks(
        {{}, [&] { steps << "current"; }, [&](qint64 key) { steps << "export " + QString::number(key); }});

    f.StartClient({{"FAMILY_NAME", "Lookup"}, {"GIVEN_NAME", "Ann"}});
    f.Dm.Clients.Post();
    const qint64 key = f.Dm.Clients.FieldByName("CLIENT_PK").AsInteger();
    // The read-only lookup list shows the new client at once.
    QVERIFY(f.Dm.Client_Lookup.Locate("CLIENT_PK", key));
    QCOMPARE(steps, QStringList{"current"});

    // With AutoExport on, a save that changed a field calls the export hook after the current
    // hook.
    f.Settings.WriteBool(Setting::AutoExport, true);
    steps.clear();
    f.Dm.Clients.Edit();
    f.Dm.Clients.FieldByName("PHONE_1").SetValue("03 1234 5678");
    f.Dm.Clients.Post();
    QCOMPARE(steps, (QStringList{"current", "export " + QString::number(key)}));
    // A save that changed nothing is not sent again.
    steps.clear();
    f.Dm.Clients.Edit();
    f.Dm.Clients.Post();
    QCOMPARE(steps, QStringList{"current"});

    steps.clear();
    // The delete calls only the current hook, and the client also leaves the lookup list.
    f.Dm.Clients.Delete();
    QCOMPARE(steps, QStringList{"current"});
    QVERIFY(!f.Dm.Client_Lookup.Locate("CLIENT_PK", key));
}

void TstClientRules::CityFillsPostcode_data()
{
    QTest::addColumn<QString>("cityField");
    QTest::addColumn<QString>("city");
    QTest::addColumn<QVariant>("postcode"); // after the city is set over "2000"
    QTest::newRow("known city, any case") << "CITY"
                                          << "bondi" << QVariant("2026");
    QTest::newRow("city not in the list blanks the postcode") << "CITY"
                                                              << "NOWHERE" << QVariant();
    QTest::newRow("contact city") << "CONTACT_CITY"
                                  << "Bondi" << QVariant("2026");
    QTest::newRow("city cleared leaves the postcode") << "CITY"
                                                      << "" << QVariant("2000");
}

void TstClientRules::CityFillsPostcode()
{
    QFETCH(QString, cityField);
    QFETCH(QString, city);
    QFETCH(QVariant, postcode);
    TClientFixture f;
    Exec(f.Db(), "INSERT INTO POSTCODES (LOCATION, POSTCODE, IN_STATE) VALUES ('BONDI', '2026', 'NSW')");
    // CITY pairs with POSTCODE and CONTACT_CITY with CONTACT_POSTCODE.
    const QString postcodeField = cityField == u"CITY" ? "POSTCODE" : "CONTACT_POSTCODE";
    f.StartClient(
        {{"FAMILY_NAME", "Post"}, {"GIVEN_NAME", "Code"}, {postcodeField, "2000"}, {cityField, "X"}});
    // City "X" from StartClient is not in the list and may blank the postcode, so 2000 is set
    // again before the city under test.
    f.Dm.Clients.FieldByName(postcodeField).SetValue("2000");
    f.Dm.Clients.FieldByName(cityField).SetValue(city);
    QCOMPARE(f.Dm.Clients.FieldValue(postcodeField), postcode);
    f.Dm.Clients.Discard();
}

// The delete rules of the data module, with the archive the program writes.
void TstClientRules::DeleteRulesWithTheArchive()
{
    TClientFixture f;
    const QString archiveFolder = f.Database.TempDir() + "/Client Archive";
    QDir().mkpath(archiveFolder);
    f.Dm.BackupClientData = [&](qint64 key) {
        TClientArchive(f.Db(), archiveFolder, f.Folders.SettingsFolder).BackupClientData(key);
    };
    TWindow window;
    // Lets the data module tell the recording window about the delete.
    f.Dm.SetMainWindow(&window);
    const qint64 key = f.AddStoredClient("Archer", "Ann");
    // Pending and processing claims are both present; pending is refused first, and processing
    // only after pending is cleared.
    AddClaim(f.Db(), key, "PENDING");
    AddClaim(f.Db(), key, "PROCESSING");
    f.Dm.Clients.Refresh();
    QVERIFY(f.Dm.Clients.Locate("CLIENT_PK", key));

    QVERIFY_THROWS_EXCEPTION(ESilentAbort, f.Dm.Clients.Delete());
    QCOMPARE(f.Messages.Texts().last(),
             QStringLiteral("This client has Pending claims and cannot be deleted!"));
    Exec(f.Db(), "UPDATE CLAIMS SET PENDING = 'F' WHERE CLIENT_PK = :K", {{"K", key}});
    QVERIFY_THROWS_EXCEPTION(ESilentAbort, f.Dm.Clients.Delete());
    QCOMPARE(f.Messages.Texts().last(),
             QStringLiteral("This client has claims being processed by Medicare and cannot be deleted!"));
    // After the refusals, nothing is archived and the row is still stored.
    QVERIFY(QDir(archiveFolder).isEmpty());
    QCOMPARE(f.Count("SELECT COUNT(*) FROM CLIENTS WHERE CLIENT_PK = :K", {{"K", key}}), 1);

    Exec(f.Db(), "UPDATE CLAIMS SET PROCESSING = 'F' WHERE CLIENT_PK = :K", {{"K", key}});
    // With no blocking claims the delete goes through, writes the archive, and tells the window
    // the list name.
    f.Dm.Clients.Delete();
    QCOMPARE(f.Count("SELECT COUNT(*) FROM CLIENTS WHERE CLIENT_PK = :K", {{"K", key}}), 0);
    QVERIFY(QFileInfo::exists(archiveFolder + "/" + TClientArchive::ArchiveName("Archer, Ann", key)));
    QCOMPARE(window.Calls, QStringList{"deleted Archer, Ann"});
}

void TstClientRules::ClientOhsNumber()
{
    TClientFixture f;
    const qint64 with = f.AddStoredClient("With", "Voucher", "ABCDE12345-01012020");
    const qint64 without = f.AddStoredClient("Without", "Voucher");
    QCOMPARE(ClientOHSNumber(f.Db(), with), QStringLiteral("ABCDE12345-01012020"));
    QCOMPARE(ClientOHSNumber(f.Db(), without), QString());
    // An unknown key gives an empty QString, the same as a client without a voucher.
    QCOMPARE(ClientOHSNumber(f.Db(), 999999), QString());
}

QTEST_GUILESS_MAIN(TstClientRules)
#include "tst_ClientRules.moc"
