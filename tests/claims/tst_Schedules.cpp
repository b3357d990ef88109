/*
 * Tests for the claims schedule and provider rules, each building a fresh TClaimsFixture so no
 * test sees another's rows. The tests seed tables with direct SQL or through the data module's
 * datasets, then call the openers, checks, provider loader or schedule copier and compare the
 * stored rows, returned values or shown messages. Stops are caught as ESilentAbort and read back
 * from the scripted messenger, while schedule copy refusals arrive as ERefusal with their own
 * text. Data-driven cases pair each slot with a _data slot whose rows QtTest feeds in turn.
 */
#include "claims/ScheduleCopy.h"
#include "claims/Schedules.h"
#include "core/settings/SettingKeys.h"
#include "core/settings/SettingsImage.h"
#include "tests/claims/ClaimRulesFixture.h"

namespace {

// Schedules start on 1 July, so these dates name the 2014 and 2015 schedule years.
const QDate Fy2014(2014, 7, 1);
const QDate Fy2015(2015, 7, 1);

// The message shown last, when it stopped the operation.
QString Stopped(TClaimsFixture& f, const std::function<void()>& operation)
{
    f.Messages.Clear();
    try {
        operation();
    } catch (const ESilentAbort&) {
        return f.Messages.Texts().value(f.Messages.Texts().size() - 1);
    }
    return QString();
}

// Inserts an active provider with fixed company, contractor and ABN. Without a csid, the null
// QVariant leaves DEFAULT_MINOR_CSID as SQL NULL.
void AddProvider(TClaimsFixture& f, const char* number, const char* csid = nullptr)
{
    f.Exec("INSERT INTO PROVIDER_NUMBERS (PROVIDER_NUMBER, COMPANY, CONTRACTOR, ABN, DEFAULT_MINOR_CSID, "
           "IS_ACTIVE) VALUES (:P, 'Ears Pty Ltd', 'Ears', '12 345', :M, 'T')",
           {{"P", number}, {"M", csid ? QVariant(csid) : QVariant()}});
}

} // namespace

// QtTest runs these private slots in order, feeding each slot named with a _data suffix into the
// slot of the same name once per row.
class TstSchedules : public QObject
{
    Q_OBJECT
private slots:
    void OpenersFallBackButTheItemCheckDoesNot();
    void EmptyTablesStopClaimEntry_data();
    void EmptyTablesStopClaimEntry();
    void ClientItemFee_data();
    void ClientItemFee();
    void DefaultProviderIsRebuilt();
    void NoProviderStopsAndKeepsTheOldRow();
    void ProviderSaveRefusesBatchCharacters_data();
    void ProviderSaveRefusesBatchCharacters();
    void ProviderWithoutNumberIsNone();
    void FirstMinorCsidOfTheOnlyProviderBecomesTheDefault();
    void WithTwoProvidersTheMinorCsidIsNotMadeTheDefault();
    void CategoryAndSiteRules();
    void SiteDeleteAsksAndNoKeepsIt();
    void ScheduleCopiedToANewYear();
    void ScheduleCopyRefusals();
};

void TstSchedules::OpenersFallBackButTheItemCheckDoesNot()
{
    TClaimsFixture f;
    f.AddSchedule(Fy2014, {{"700", "40.00", "M"}});
    QCOMPARE(LatestScheduleDate(f.Db(), TScheduleTable::Items), Fy2014);

    // No 2015 schedule exists, so a claim dated 15/03/2016 falls back to the latest schedule,
    // 01/07/2014, for both items and fees.
    OpenItemSchedule(f.Dm, QDate(2016, 3, 15));
    QVERIFY(f.Dm.ActiveItems.Locate("ITEM", "700"));
    QCOMPARE(f.Dm.ActiveItems.FieldValue("SCHEDULE_DATE").toDate(), Fy2014);
    QCOMPARE(f.Dm.ActiveFees.FieldValue("SCHEDULE_DATE").toDate(), Fy2014);

    // The item check does not fall back: 10/08/2016 needs the 01/07/2016 schedule, which is
    // absent, so it stops with the message.
    QCOMPARE(Stopped(f, [&] { CheckItemOnSchedule(f.Dm, "700", QDate(2016, 8, 10)); }),
             QStringLiteral("Item 700 not listed with a Schedule Date of 01/07/2016!\r\rThe item list must be "
                            "updated before this claim can be entered..."));
    // 30 June belongs to the year before, 1 July to its own.
    QVERIFY(Stopped(f, [&] { CheckItemOnSchedule(f.Dm, "700", QDate(2015, 6, 30)); }).isEmpty());
    // A passing check leaves ActiveItem on the item it found.
    QCOMPARE(f.Dm.ActiveItem.FieldValue("ITEM").toString(), QStringLiteral("700"));
    // 1 July 2015 opens the 2015 year, which has no schedule, so this check stops.
    QVERIFY(!Stopped(f, [&] { CheckItemOnSchedule(f.Dm, "700", QDate(2015, 7, 1)); }).isEmpty());

    // An item on the schedule whose year has no fee row.
    f.Exec("DELETE FROM OHS_FEES");
    // 05/01/2015 falls in the 2014 year, whose item is present, so the check now fails on the
    // missing fee row instead.
    QCOMPARE(Stopped(f, [&] { CheckItemOnSchedule(f.Dm, "700", QDate(2015, 1, 5)); }),
             QStringLiteral("OHS Fees for item 700 not listed with a Schedule Date of 01/07/2014!\r\rThe OHS Fees "
                            "list must be updated before this claim can be entered..."));
}

void TstSchedules::EmptyTablesStopClaimEntry_data()
{
    QTest::addColumn<QString>("emptied");
    QTest::addColumn<QString>("message");
    QTest::newRow("device categories") << "TIERS" << "Device Categories";
    QTest::newRow("items") << "ITEMS" << "Items";
    QTest::newRow("fees") << "OHS_FEES" << "OHS Fees";
}

void TstSchedules::EmptyTablesStopClaimEntry()
{
    QFETCH(QString, emptied);
    QFETCH(QString, message);
    TClaimsFixture f;
    f.AddSchedule(Fy2014, {{"700", "40.00", "M"}});
    f.Exec("DELETE FROM " + emptied);
    // Maps the emptied table's name to its schedule table, whose latest date must now be invalid.
    QVERIFY(!LatestScheduleDate(f.Db(), emptied == u"TIERS"   ? TScheduleTable::Tiers
                                        : emptied == u"ITEMS" ? TScheduleTable::Items
                                                              : TScheduleTable::OhsFees)
                 .isValid());
    // Both openers run in one operation: an empty TIERS stops in OpenDeviceCategories, while an
    // empty ITEMS or OHS_FEES stops in OpenItemSchedule.
    const QString text = Stopped(f, [&] {
        OpenDeviceCategories(f.Dm, QDate(2015, 3, 1));
        OpenItemSchedule(f.Dm, QDate(2015, 3, 1));
    });
    QCOMPARE(text, message + " list is empty! The list must be updated before claims can be entered...");
}

void TstSchedules::ClientItemFee_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<bool>("topUp");
    QTest::addColumn<bool>("exempt");
    QTest::addColumn<bool>("clientDva");
    QTest::addColumn<QString>("fee");
    // Each row gives an item, the top-up and exemption flags passed in, whether the stored client
    // is DVA, and the fee expected from the standard 2015 schedule.
    QTest::newRow("maintenance, top-up and exempt") << "700" << true << true << false << "18.40";
    QTest::newRow("maintenance, top-up") << "700" << true << false << false << "60.00";
    QTest::newRow("maintenance") << "700" << false << false << false << "50.00";
    QTest::newRow("maintenance, exempt") << "700" << false << true << false << "0";
    QTest::newRow("replacement") << "840" << false << false << false << "100.00";
    // The replacement fee follows the current client's exemption, not the caller's flag.
    QTest::newRow("replacement, DVA client") << "840" << false << false << true << "0";
    // The exempt flag alone leaves the replacement fee at 100.00, because only the client's DVA
    // status zeroes it.
    QTest::newRow("replacement, flag only") << "840" << false << true << false << "100.00";
    // A test item and an item missing from the schedule both cost nothing.
    QTest::newRow("test item") << "600" << true << false << false << "0";
    QTest::newRow("not on the schedule") << "999" << false << false << false << "0";
}

void TstSchedules::ClientItemFee()
{
    QFETCH(QString, item);
    QFETCH(bool, topUp);
    QFETCH(bool, exempt);
    QFETCH(bool, clientDva);
    QFETCH(QString, fee);
    TClaimsFixture f;
    f.AddSchedule(Fy2015, TClaimsFixture::StandardItems());
    TClaimsFixture::TClient client;
    client.Dva = clientDva;
    f.AddClient(client);
    OpenItemSchedule(f.Dm, QDate(2016, 2, 1));
    // The scope operator reaches the free function, because inside this slot the bare name would
    // find the slot itself.
    QCOMPARE(::ClientItemFee(f.Dm, item, topUp, exempt), TDecimal::Parse(fee));
}

void TstSchedules::DefaultProviderIsRebuilt()
{
    TClaimsFixture f;
    AddProvider(f, "1234567A", "CSID1");
    f.Exec("INSERT INTO MINOR_CSIDS (PROVIDER_NUMBER, MINOR_CSID, DEFAULT_SITE, DEFAULT_PRACTITIONER, "
           "DEFAULT_AUTHORISED_PERSON) VALUES ('1234567A', 'CSID1', 'S77', 'P88', 'Alex')");
    f.Exec("INSERT INTO SITES (SITE_PK, OBJECT_ID, LOCATION, SITE_NUMBER) VALUES (5, 'x', 'Main', 'S77')");
    f.Exec("INSERT INTO PRACTITIONERS (PRACTITIONER_PK, FAMILY_NAME, PRACTITIONER_NUMBER) VALUES (9, 'Lee', "
           "'P88')");
    f.Exec("INSERT INTO SERVICE_PROVIDER (PRIMARY_KEY, COMPANY) VALUES (1, 'Old')");
    // LABELS_ACROSS in the rebuilt row is taken from this setting.
    f.Settings.WriteInteger(Setting::LabelsAcross, 4);

    // An empty provider number leaves SERVICE_PROVIDER exactly as it was.
    LoadDefaultProvider(f.Dm, f.Settings, QString()); // nothing chosen: nothing done
    QCOMPARE(f.Scalar("SELECT COMPANY FROM SERVICE_PROVIDER").toString(), QStringLiteral("Old"));

    LoadDefaultProvider(f.Dm, f.Settings, "1234567A");
    // A single row means the old 'Old' row was replaced, not joined.
    QCOMPARE(f.Scalar("SELECT COUNT(*) FROM SERVICE_PROVIDER").toInt(), 1);
    // Company and ABN are joined with a space, the site and practitioner numbers S77 and P88
    // become keys 5 and 9, across comes from the setting as 4, and 8 and F are filled in without
    // any setting written here.
    QCOMPARE(f.Scalar("SELECT COMPANY_ABN || '|' || MINOR_CSID || '|' || DEFAULT_SITE || '|' || "
                      "DEFAULT_PRACTITIONER || '|' || DEFAULT_AUTHORISED_PERSON || '|' || LABELS_ACROSS || '|' "
                      "|| LABELS_DOWN || '|' || USE_LETTERHEAD FROM SERVICE_PROVIDER")
                 .toString(),
             QStringLiteral("Ears Pty Ltd 12 345|CSID1|5|9|Alex|4|8|F"));
    // The rebuilt row gets a new 36-character OBJECT_ID.
    QCOMPARE(f.Scalar("SELECT CHAR_LENGTH(OBJECT_ID) FROM SERVICE_PROVIDER").toInt(), 36);

    // A provider whose default Minor CSID is missing still gives a row, without the defaults.
    AddProvider(f, "7654321B", "NOSUCH");
    // The default Minor CSID NOSUCH has no MINOR_CSIDS row, so the provider row is still written
    // but its Minor CSID stays null.
    LoadDefaultProvider(f.Dm, f.Settings, "7654321B");
    QCOMPARE(f.Scalar("SELECT PROVIDER_NUMBER FROM SERVICE_PROVIDER").toString(), QStringLiteral("7654321B"));
    QVERIFY(f.Scalar("SELECT MINOR_CSID FROM SERVICE_PROVIDER").isNull());
}

void TstSchedules::NoProviderStopsAndKeepsTheOldRow()
{
    TClaimsFixture f;
    f.Exec("INSERT INTO SERVICE_PROVIDER (PRIMARY_KEY, COMPANY) VALUES (1, 'Old')");
    // No provider 'X' exists, so the load stops with the checklist before it touches the stored
    // row.
    QCOMPARE(Stopped(f, [&] { LoadDefaultProvider(f.Dm, f.Settings, "X"); }),
             QStringLiteral("Default Provider details could not be found!\r\rPlease check:\r- There is at least one "
                            "completed active record in Lists|Practice & Providers\r- There is at least one "
                            "completed active record in Lists|Minor CSIDs for each Provider\r- A valid Default "
                            "Minor CSID has been set for each Provider in Lists|Practice & Providers\r- The "
                            "Default Minor CSID has been set in Tools|Options|Office of Hearing Services"));
    // The old row survives the failed load.
    QCOMPARE(f.Scalar("SELECT COMPANY FROM SERVICE_PROVIDER").toString(), QStringLiteral("Old"));
}

void TstSchedules::ProviderSaveRefusesBatchCharacters_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("message");
    // Each row names a field, a value holding a character that eClaim batches cannot carry, and
    // the message that refuses the save.
    QTest::newRow("ampersand") << "CONTRACTOR" << "Smith & Jones"
                               << "You cannot use \"&\" in your OHS Contracted Service Provider Name!\r\rUsing the "
                                  "\"&\" character will prevent your\reClaim batches processed properly...";
    QTest::newRow("bar in the name") << "CONTRACTOR" << "Smith | Jones"
                                     << "You cannot use \"|\" in your OHS Contracted Service Provider Name!\r\rThe "
                                        "\"|\" character separates the fields of eClaim batches...";
    QTest::newRow("bar in the ABN") << "ABN" << "12|345"
                                    << "You cannot use \"|\" in the ABN!\r\rThe \"|\" character separates the "
                                       "fields of eClaim batches...";
}

void TstSchedules::ProviderSaveRefusesBatchCharacters()
{
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(QString, message);
    TClaimsFixture f;
    TDataset& providers = f.Dm.Provider_Numbers;
    providers.Open();
    providers.Append();
    providers.FieldByName("PROVIDER_NUMBER").SetValue("1234567A");
    providers.FieldByName("CONTRACTOR").SetValue("Ears");
    providers.FieldByName(field).SetValue(value);
    // Post is stopped with the message for the field.
    QCOMPARE(Stopped(f, [&] { providers.Post(); }), message);
    // The record stays in edit so the user can correct the value.
    QVERIFY(providers.IsEditing());
    // Nothing reached the table.
    QCOMPARE(f.Scalar("SELECT COUNT(*) FROM PROVIDER_NUMBERS").toInt(), 0);
}

void TstSchedules::ProviderWithoutNumberIsNone()
{
    TClaimsFixture f;
    f.Exec("INSERT INTO MINOR_CSIDS (PROVIDER_NUMBER, MINOR_CSID) VALUES ('OLD', 'CSID1')");
    TDataset& providers = f.Dm.Provider_Numbers;
    providers.Open();
    providers.Append();
    providers.FieldByName("CONTRACTOR").SetValue("Ears");
    // The record is posted with no provider number at all.
    providers.Post();
    // A missing number is stored as NONE.
    QCOMPARE(f.Scalar("SELECT PROVIDER_NUMBER FROM PROVIDER_NUMBERS").toString(), QStringLiteral("NONE"));
    // The only provider owns every Minor CSID.
    QCOMPARE(f.Scalar("SELECT PROVIDER_NUMBER FROM MINOR_CSIDS").toString(), QStringLiteral("NONE"));
}

void TstSchedules::FirstMinorCsidOfTheOnlyProviderBecomesTheDefault()
{
    TClaimsFixture f;
    AddProvider(f, "1234567A");
    f.Exec("INSERT INTO SITES (SITE_PK, OBJECT_ID, LOCATION) VALUES (5, 'x', 'Main')");
    TDataset& csids = f.Dm.Minor_CSIDs;
    csids.Open();
    csids.Append();
    csids.FieldByName("PROVIDER_NUMBER").SetValue("1234567A");
    csids.FieldByName("MINOR_CSID").SetValue("CSID1");
    csids.Post();
    // With a single provider, its first Minor CSID becomes the provider's default and fills the
    // site that had none.
    QCOMPARE(f.Scalar("SELECT DEFAULT_MINOR_CSID FROM PROVIDER_NUMBERS").toString(), QStringLiteral("CSID1"));
    QCOMPARE(f.Scalar("SELECT MINOR_CSID FROM SITES").toString(), QStringLiteral("CSID1"));
    QCOMPARE(f.Settings.ReadText(Setting::MinorCSPID), QStringLiteral("CSID1"));
    // INI rows show the changed setting was also written back to the database.
    QVERIFY(f.Scalar("SELECT COUNT(*) FROM INI").toInt() > 0); // the settings went back to the database

    csids.Append();
    csids.FieldByName("PROVIDER_NUMBER").SetValue("1234567A");
    csids.FieldByName("MINOR_CSID").SetValue("CSID2");
    csids.Post();
    // A second Minor CSID changes none of the three defaults set by the first.
    QCOMPARE(f.Scalar("SELECT DEFAULT_MINOR_CSID FROM PROVIDER_NUMBERS").toString(), QStringLiteral("CSID1"));
    QCOMPARE(f.Scalar("SELECT MINOR_CSID FROM SITES").toString(), QStringLiteral("CSID1"));
    QCOMPARE(f.Settings.ReadText(Setting::MinorCSPID), QStringLiteral("CSID1"));
}

void TstSchedules::WithTwoProvidersTheMinorCsidIsNotMadeTheDefault()
{
    TClaimsFixture f;
    AddProvider(f, "1234567A");
    AddProvider(f, "7654321B");
    TDataset& csids = f.Dm.Minor_CSIDs;
    csids.Open();
    csids.Append();
    csids.FieldByName("PROVIDER_NUMBER").SetValue("7654321B");
    csids.FieldByName("MINOR_CSID").SetValue("CSID9");
    csids.Post();
    // The setting still takes CSID9, but with two providers neither gets a default Minor CSID.
    QCOMPARE(f.Settings.ReadText(Setting::MinorCSPID), QStringLiteral("CSID9"));
    QCOMPARE(f.Scalar("SELECT COUNT(*) FROM PROVIDER_NUMBERS WHERE DEFAULT_MINOR_CSID IS NOT NULL").toInt(), 0);
    // Saving a provider while there are two leaves the Minor CSIDs where they are.
    f.Dm.Provider_Numbers.Open();
    QVERIFY(f.Dm.Provider_Numbers.Locate("PROVIDER_NUMBER", "1234567A"));
    f.Dm.Provider_Numbers.Edit();
    f.Dm.Provider_Numbers.FieldByName("PHONE").SetValue("02 9000 0000");
    f.Dm.Provider_Numbers.Post();
    // Saving provider 1234567A leaves CSID9 with its own provider.
    QCOMPARE(f.Scalar("SELECT PROVIDER_NUMBER FROM MINOR_CSIDS").toString(), QStringLiteral("7654321B"));
}

void TstSchedules::CategoryAndSiteRules()
{
    TClaimsFixture f;
    TDataset& tiers = f.Dm.Tiers;
    tiers.Open();
    tiers.Append();
    tiers.FieldByName("SCHEDULE_DATE").SetValue(Fy2015);
    tiers.FieldByName("CODE").SetValue("C3");
    tiers.Post();
    // A tier saved without a TIER value takes its CODE.
    QCOMPARE(f.Scalar("SELECT TIER FROM TIERS WHERE CODE = 'C3'").toString(), QStringLiteral("C3"));

    TDataset& sites = f.Dm.Sites;
    sites.Open();
    sites.Append();
    sites.FieldByName("LOCATION").SetValue("Main");
    sites.FieldByName("ADDRESS_LINE_1").SetValue("10 CHURCH ST");
    sites.FieldByName("CITY").SetValue("PARRAMATTA");
    sites.FieldByName("POSTCODE").SetValue("2150");
    sites.Post();
    // An empty delivery address is built from the address parts in title case: street, city, then
    // postcode.
    QCOMPARE(f.Scalar("SELECT DELIVERY_ADDRESS FROM SITES WHERE LOCATION = 'Main'").toString(),
             QStringLiteral("10 Church St, Parramatta 2150"));
    sites.Edit();
    sites.FieldByName("DELIVERY_ADDRESS").SetValue("Shop 4, Westfield");
    // A delivery address typed by the user is kept on save, not rebuilt.
    sites.Post();
    QCOMPARE(f.Scalar("SELECT DELIVERY_ADDRESS FROM SITES WHERE LOCATION = 'Main'").toString(),
             QStringLiteral("Shop 4, Westfield"));
}

void TstSchedules::SiteDeleteAsksAndNoKeepsIt()
{
    TClaimsFixture f;
    f.Exec("INSERT INTO SITES (SITE_PK, OBJECT_ID, LOCATION) VALUES (5, 'x', 'Main')");
    TDataset& sites = f.Dm.Sites;
    sites.Open();
    QVERIFY(sites.Locate("LOCATION", "Main"));
    // The scripted user answers the next question with No.
    f.Messages.Press("&No");
    // A No answer stops the delete by throwing ESilentAbort, and the row stays.
    QVERIFY_THROWS_EXCEPTION(ESilentAbort, sites.Delete());
    QCOMPARE(f.Scalar("SELECT COUNT(*) FROM SITES").toInt(), 1);
    // The question offers No first, then Yes.
    QCOMPARE(f.Messages.Records().last().Buttons, QStringLiteral("&No;&Yes"));
    QVERIFY(f.Messages.Records().last().Text.startsWith("Old or inactive Sites should not be deleted!\r"));
    // With Yes scripted, the same delete goes through.
    f.Messages.Press("&Yes");
    sites.Delete();
    QCOMPARE(f.Scalar("SELECT COUNT(*) FROM SITES").toInt(), 0);
}

void TstSchedules::ScheduleCopiedToANewYear()
{
    TClaimsFixture f;
    f.AddSchedule(Fy2014, {{"700", "40.00", "M"}});
    f.AddSchedule(Fy2015, {{"700", "41.00", "M"}, {"750", "300.00", "FV"}});
    // The practice has already typed the new year's fees.
    f.Exec("INSERT INTO OHS_FEES (SCHEDULE_DATE, FEE) VALUES ('2016-07-01', 52)");
    // With no source given, the copy takes the latest older schedule, 01/07/2015, whose two items
    // are copied.
    const TScheduleCopy copy = CopyScheduleForward(f.Db(), QDate(2016, 7, 1));
    QCOMPARE(copy.Items, 2);
    QCOMPARE(copy.ItemsFrom, Fy2015);
    // No fees are copied because the 2016 fee row is already there.
    QCOMPARE(copy.Fees, 0);
    QCOMPARE(copy.Tiers, 2);
    // The copied amount 41.00 also fills the old amount and total, and the M type becomes a T
    // maintenance flag.
    QCOMPARE(f.Scalar("SELECT ITEM_AMOUNT || '|' || OLD_ITEM_AMOUNT || '|' || OLD_ITEM_TOTAL || '|' || "
                      "MAINTENANCE_ITEM FROM ITEMS WHERE SCHEDULE_DATE = '2016-07-01' AND ITEM = '700'")
                 .toString(),
             QStringLiteral("41.00|41.00|41.00|T"));
    // The fee typed for 2016 keeps its value, 52.
    QCOMPARE(f.Scalar("SELECT FEE FROM OHS_FEES WHERE SCHEDULE_DATE = '2016-07-01'").value<TDecimal>(),
             TDecimal::Parse("52"));
    // The item check now finds the new year's items.
    CheckItemOnSchedule(f.Dm, "750", QDate(2016, 8, 1));
}

void TstSchedules::ScheduleCopyRefusals()
{
    TClaimsFixture f;
    f.AddSchedule(Fy2015, {{"700", "41.00", "M"}});
    // Returns the refusal text, or an empty string when the copy goes through.
    auto refusal = [&](const QDate& to, const QDate& from) {
        try {
            CopyScheduleForward(f.Db(), to, from);
        } catch (const ERefusal& e) {
            return e.Text();
        }
        return QString();
    };
    // 30 June is not the first day of a schedule year.
    QCOMPARE(refusal(QDate(2016, 6, 30), {}), QStringLiteral("A new schedule starts on 1 July!"));
    // Copying the 2015 schedule into 2014 goes backwards.
    QCOMPARE(refusal(Fy2014, Fy2015), QStringLiteral("The schedule copied must be older than the new one!"));
    // Only a 2015 schedule exists, so nothing is older than 2014.
    QVERIFY(refusal(Fy2014, {}).startsWith("There is no schedule to copy to 01/07/2014"));
    // This copy succeeds, taking the 2015 schedule into 2016.
    QVERIFY(refusal(QDate(2016, 7, 1), {}).isEmpty());
    QVERIFY(refusal(QDate(2016, 7, 1), {}).startsWith("There is no schedule to copy to 01/07/2016"));
    // Two rows: the 2015 item and its one 2016 copy, so the refusals added nothing.
    QCOMPARE(f.Scalar("SELECT COUNT(*) FROM ITEMS").toInt(), 2);
}

// Builds a main with a QCoreApplication and no GUI, then runs every slot.
QTEST_GUILESS_MAIN(TstSchedules)
#include "tst_Schedules.moc"
