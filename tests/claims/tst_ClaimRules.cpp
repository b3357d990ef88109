/*
 * Exercises the claim rules end to end against a fixture database. Each test builds a TFixture,
 * which files three yearly schedules and a set of devices and then prepares the rules. The test
 * adds a client and drives Dm.Claims through Append, field sets, Post, Edit, Cancel and Delete.
 * Field changes price the claim as they are made, and the checks run on Post. A rule that stops an
 * action throws ESilentAbort, which Save turns into false. Messages records every text shown and
 * answers each question with a button queued by Press before the call that asks; results are read
 * back from fields, the message log and direct SQL.
 */
#include "claims/ClaimItems.h"
#include "claims/Schedules.h"
#include "core/settings/SettingKeys.h"
#include "tests/claims/ClaimRulesFixture.h"

namespace {

// Schedule start dates: a service or fitting date on or after one of these and before the next is
// priced from that year's schedule, so 30 June 2016 still uses Fy2015.
const QDate Fy2014(2014, 7, 1);
const QDate Fy2015(2015, 7, 1);
const QDate Fy2016(2016, 7, 1);

// Two financial years on file, the newer one 10% dearer, and the devices the cases use.
struct TFixture : TClaimsFixture
{
    // Schedules and devices must be on file before ClaimRules.Prepare runs at the end, and every
    // test relies on this set. Tests that need another year, such as 2007 or 2023, add it after
    // construction.
    TFixture()
    {
        // The 630 item joins the standard list so that rehab cases can file a prior 630 fitting
        // claim.
        QList<TItem> items = StandardItems();
        items << TItem{"630", "400.00", "F"};
        AddSchedule(Fy2014, items);
        AddSchedule(Fy2015, items);
        // The "1.1" factor makes every 2016 amount 10% above 2015, for example item 700 at 40.00
        // becoming 44.00 and fee 50.00 becoming 55.00.
        AddSchedule(Fy2016, items, "1.1");
        AddDevice("AB1", "C2");                                        // a plain device
        AddDevice("TU1", "C1", true, true, "0", "2001.00", "1500.50"); // a top-up device
        AddDevice("C9X", "C9");                                        // its category is on no schedule
        AddDevice("NOCAT", nullptr);                                   // no category at all
        AddDevice("ALD1", "ALD", false, false, "250.00");              // the programme pays a fixed amount
        // Runs last so that the rules see the schedules and devices added above.
        ClaimRules.Prepare();
    }

    // Saves the claim; false when a rule stopped the save (the claim then stays in edit).
    bool Save()
    {
        // Post runs the save checks. A refusing check raises ESilentAbort after its message has
        // been recorded, so the caller reads the reason from Messages.
        try {
            Dm.Claims.Post();
            return true;
        } catch (const ESilentAbort&) {
            return false;
        }
    }
    // Gives the most recent message text. QList::value returns an empty QString when nothing has
    // been shown, so an empty log compares equal to an empty expectation rather than failing.
    QString LastText() const { return Messages.Texts().value(Messages.Texts().size() - 1); }
    // Counts rows in CLAIMS with the given item for every client. Paired 777 and 888 claims are
    // found this way because they are never the current dataset record.
    int ClaimsOf(const char* item)
    {
        // The item is bound as a parameter, so codes such as "777" need no quoting.
        return Scalar("SELECT COUNT(*) FROM CLAIMS WHERE ITEM = :I", {{"I", item}}).toInt();
    }
};

} // namespace

// Each slot ending in _data feeds rows to the slot of the same name without the suffix. Every test
// slot constructs its own TFixture, so no state carries from one test to the next.
class TstClaimRules : public QObject
{
    Q_OBJECT
private slots:
    void ItemLists_data();
    void ItemLists();
    void NewClaimDefaults();
    void ItemAndFeePricing_data();
    void ItemAndFeePricing();
    void FeeDoesNotDependOnTheOrderOfEntry();
    void DevicePricing_data();
    void DevicePricing();
    void ClearingADeviceClearsItsAmounts();
    void BinauralCopyAndTopUpShare();
    void Checks_data();
    void Checks();
    void VoucherCurrency_data();
    void VoucherCurrency();
    void EditingA680WithA681OnlyWarns();
    void ReprogrammingWithoutCurrentFittingsAsks();
    void PairedClaimThroughInsertEditCancelDelete();
    void PairedClaimMissingFromTheSchedule();
    void ReplacementForADvaClientPairs888();
    void Guards();
    void FittingsAndClientFollowTheClaim();
    void FailedClientUpdateIsLogged();
    void ThreeFahlsFromClientDetails();
};

// Rows check that membership matches whole items between bars only, whether or not the list has
// leading and trailing bars.
void TstClaimRules::ItemLists_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("item");
    QTest::addColumn<bool>("member");
    QTest::newRow("barred") << "|600|800|" << "600" << true;
    // "60" is a prefix of "600", so a plain substring search would wrongly find it.
    QTest::newRow("part of an item") << "|600|800|" << "60" << false;
    QTest::newRow("unbarred, first") << "711|722" << "711" << true;
    QTest::newRow("unbarred, last") << "777|888" << "888" << true;
    // "1" occurs inside "711", and a correct match must still reject it.
    QTest::newRow("item 1 inside 711") << "711|722" << "1" << false;
    QTest::newRow("item 2 inside 722") << "711|722" << "2" << false;
    // An empty item never matches, even though "|1|2|3|" contains empty text next to each bar.
    QTest::newRow("empty item") << "|1|2|3|" << "" << false;
}

void TstClaimRules::ItemLists()
{
    QFETCH(QString, list);
    QFETCH(QString, item);
    QFETCH(bool, member);
    // ItemInList is the free function from ClaimItems.h, so it is tested without any fixture.
    QCOMPARE(ItemInList(list, item), member);
}

// A new claim takes its authorised person, site and practitioner from the active Minor CSID, and
// its voucher number and 3-FAHLs from the client. A client with its own site and practitioner
// overrides the CSID defaults.
void TstClaimRules::NewClaimDefaults()
{
    TFixture f;
    f.Exec("INSERT INTO SITES (SITE_PK, OBJECT_ID, LOCATION, SITE_NUMBER) VALUES (5, 'x', 'Main', 'S77')");
    f.Exec("INSERT INTO PRACTITIONERS (PRACTITIONER_PK, FAMILY_NAME, PRACTITIONER_NUMBER) VALUES (9, 'Lee', 'P88')");
    f.Exec("INSERT INTO PROVIDER_NUMBERS (PROVIDER_NUMBER, DEFAULT_MINOR_CSID) VALUES ('1234567A', 'CSID1')");
    f.Exec("INSERT INTO MINOR_CSIDS (PROVIDER_NUMBER, MINOR_CSID, DEFAULT_SITE, DEFAULT_PRACTITIONER, "
           "DEFAULT_AUTHORISED_PERSON) VALUES ('1234567A', 'CSID1', 'S1', 'P1', 'Alex')");
    // Active_Minor_CSIDs must be open on the provider number before Append, because Append reads
    // its defaults from that dataset.
    f.Dm.Active_Minor_CSIDs.SetParam("PROVIDER_NUMBER", "1234567A");
    f.Dm.Active_Minor_CSIDs.Open();
    // An empty TClient gives the fixture defaults; the same client's left 3-FAHL of 45 shows up
    // again in ThreeFahlsFromClientDetails.
    const qint64 client = f.AddClient({});
    f.Dm.Claims.Append();
    QCOMPARE(f.Get("AUTHORISED_PERSON").toString(), QStringLiteral("Alex"));
    QCOMPARE(f.Get("SITE_NUMBER").toString(), QStringLiteral("S1"));
    QCOMPARE(f.Get("OHS_NUMBER").toString(), QStringLiteral("ABCDE12345-15012021"));
    QCOMPARE(f.Get("L_3FAHL").toInt(), 45);
    // Cancel on a modified new record asks to discard changes, so the OK answer is queued first;
    // without it the cancel would not go through.
    f.Messages.Press("&OK"); // "Discard changes?"
    f.Dm.Claims.Cancel();

    // The client's own site and practitioner come before the Minor CSID's.
    f.Exec("UPDATE CLIENTS SET SITE_PK = 5, PRACTITIONER_PK = 9 WHERE CLIENT_PK = :K", {{"K", client}});
    f.Dm.Claims.Append();
    QCOMPARE(f.Get("SITE_NUMBER").toString(), QStringLiteral("S77"));
    QCOMPARE(f.Get("PRACTITIONER_NUMBER").toString(), QStringLiteral("P88"));
}

// Each row names the client type, the service date and the item, followed by the expected item
// amount, client fee, pay flag and client-signed date. The first two rows straddle the 1 July
// boundary: the fee rises from 50.00 to 55.00 with the 10% dearer schedule.
void TstClaimRules::ItemAndFeePricing_data()
{
    QTest::addColumn<QString>("client");
    QTest::addColumn<QDate>("serviceDate");
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("itemAmount");
    QTest::addColumn<QString>("clientFee");
    QTest::addColumn<bool>("willPay");
    QTest::newRow("30 June: last year's") << "" << QDate(2016, 6, 30) << "700" << "40.00" << "50.00" << true;
    QTest::newRow("1 July: this year's") << "" << QDate(2016, 7, 1) << "700" << "44.00" << "55.00" << true;
    // A top-up client pays the top-up fee of 66.00 in 2016, against 55.00 for an ordinary client.
    QTest::newRow("top-up client") << "top-up" << QDate(2016, 7, 1) << "700" << "44.00" << "66.00" << true;
    QTest::newRow("DVA exempt") << "dva" << QDate(2016, 7, 1) << "700" << "44.00" << "0.00" << false;
    // Even a DVA client pays a fee on a top-up; the case uses the 2015 schedule.
    QTest::newRow("DVA exempt top-up") << "dva top-up" << QDate(2016, 6, 30) << "700" << "40.00" << "18.40"
                                       << true;
    // Replacement item 840 carries a client fee of 110.00, yet WILL_PAY_FEE stays false.
    QTest::newRow("replacement") << "" << QDate(2016, 7, 1) << "840" << "220.00" << "110.00" << false;
    QTest::newRow("DVA replacement") << "dva" << QDate(2016, 7, 1) << "840" << "220.00" << "0.00" << false;
    // Item 711 is in the maintenance-like group, but no fee is charged for it.
    QTest::newRow("maintenance-like") << "" << QDate(2016, 7, 1) << "711" << "33.00" << "0.00" << false;
    QTest::newRow("test item") << "" << QDate(2015, 7, 1) << "600" << "180.00" << "0.00" << false;
}

void TstClaimRules::ItemAndFeePricing()
{
    QFETCH(QString, client);
    QFETCH(QDate, serviceDate);
    QFETCH(QString, item);
    QFETCH(QString, itemAmount);
    QFETCH(QString, clientFee);
    QFETCH(bool, willPay);
    TFixture f;
    TClaimsFixture::TClient who;
    // The scenario text is split into flags, so "dva top-up" sets both flags.
    who.Dva = client.contains("dva");
    who.TopUp = client.contains("top-up");
    f.AddClient(who);
    // NewClaim takes a char pointer. The QByteArray from toLatin1 lives until the end of the full
    // expression, which covers the call.
    f.NewClaim(serviceDate, item.toLatin1().constData());
    QCOMPARE(f.MoneyText("ITEM_AMOUNT"), itemAmount);
    QCOMPARE(f.MoneyText("MAINTENANCE_AMOUNT"), clientFee);
    QCOMPARE(f.Dm.Claims.FieldByName("WILL_PAY_FEE").AsBoolean(), willPay);
    // CLIENT_SIGNED defaults to the service date.
    QCOMPARE(f.Get("CLIENT_SIGNED").toDate(), serviceDate);
}

// The fee must come out the same whether the date is set before the item or changed afterwards.
// For example, 700 entered on 30/06/2016 gives 50.00, and moving the date to 01/07/2016 must give
// 55.00, the same as entering that date first.
void TstClaimRules::FeeDoesNotDependOnTheOrderOfEntry()
{
    TFixture f;
    f.AddClient({});
    // The item entered on one day, then the day changed to the next financial year.
    f.NewClaim(QDate(2016, 6, 30), "700");
    QCOMPARE(f.MoneyText("MAINTENANCE_AMOUNT"), QStringLiteral("50.00"));
    f.Set("SERVICE_DATE", QDate(2016, 7, 1));
    // The results are captured before the cancel, because the new claim that follows replaces the
    // record.
    const QString itemFirst = f.MoneyText("MAINTENANCE_AMOUNT");
    const bool itemFirstPays = f.Dm.Claims.FieldByName("WILL_PAY_FEE").AsBoolean();
    f.Messages.Press("&OK"); // "Discard changes?"
    f.Dm.Claims.Cancel();
    f.NewClaim(QDate(2016, 7, 1), "700");
    QCOMPARE(f.MoneyText("MAINTENANCE_AMOUNT"), itemFirst);
    QCOMPARE(f.Dm.Claims.FieldByName("WILL_PAY_FEE").AsBoolean(), itemFirstPays);
    QCOMPARE(itemFirst, QStringLiteral("55.00"));
}

// Every row enters one device on a 750 claim serviced 10/07/2016. Rows with a non-empty stop
// expect entry to abort with that text; the others expect the device amount and dispensing fee. A
// fitting date left invalid keeps the default of 26/06/2016, which falls in the 2015 schedule.
void TstClaimRules::DevicePricing_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QDate>("fitted"); // invalid: the default, two weeks before the service
    QTest::addColumn<QString>("tier");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("dispensing");
    QTest::addColumn<QString>("stop");
    const QDate service(2016, 7, 10);
    Q_UNUSED(service);
    QTest::newRow("fitted in the year before the service") << "AB1" << QDate() << "" << "800.00" << "55.00" << "";
    // Fitted 02/07/2016, on or after Fy2016, so the 2015 prices rise by 10%: 800.00 becomes 880.00
    // and 55.00 becomes 60.50.
    QTest::newRow("fitted in the service's year") << "AB1" << QDate(2016, 7, 2) << "" << "880.00" << "60.50"
                                                  << "";
    // A fitting date before the earliest schedule still yields 2015-level prices.
    QTest::newRow("fitted before every schedule") << "AB1" << QDate(2013, 5, 1) << "" << "800.00" << "55.00"
                                                  << "";
    // A typed tier overrides the device's own C2 category and gives the C1 price of 600.00.
    QTest::newRow("typed category") << "AB1" << QDate() << "C1" << "600.00" << "55.00" << "";
    // ALD1's fixed programme amount replaces the schedule lookup, and no dispensing fee is
    // charged.
    QTest::newRow("fixed programme amount") << "ALD1" << QDate() << "" << "250.00" << "0.00" << "";
    QTest::newRow("typed category not on file") << "AB1" << QDate() << "ZZ" << "" << ""
                                                << "ZZ is not a valid Device Category code!";
    QTest::newRow("device without category")
        << "NOCAT" << QDate() << "" << "" << ""
        << "A Device Category code has not been entered for this device in Lists|Devices!";
    // The default fitting date of 26/06/2016 selects the 01/07/2015 schedule, which is the date
    // the message names.
    QTest::newRow("device category not on the schedule")
        << "C9X" << QDate() << "" << "" << ""
        << "Device Category C9 not listed with a Schedule Date of 01/07/2015!\r\rThe Device Categories list "
           "must be updated before this claim can be entered...";
}

void TstClaimRules::DevicePricing()
{
    QFETCH(QString, code);
    QFETCH(QDate, fitted);
    QFETCH(QString, tier);
    QFETCH(QString, amount);
    QFETCH(QString, dispensing);
    QFETCH(QString, stop);
    TFixture f;
    f.AddClient({});
    // The service date is after Fy2016, so item 750 is priced from the 2016 schedule.
    f.NewClaim(QDate(2016, 7, 10), "750");
    QCOMPARE(f.MoneyText("ITEM_AMOUNT"), QStringLiteral("330.00"));
    // The fitting date is set before the device code, so the device is priced with that date.
    try {
        if (fitted.isValid())
            f.Set("L_FITTING_DATE", fitted);
        f.Set("L_DEVICE_CODE", code);
        if (!tier.isEmpty())
            f.Set("L_TIER", tier);
        // Reached only when no set aborted; a row that expects a stop fails here.
        QVERIFY2(stop.isEmpty(), "the entry should have stopped");
    } catch (const ESilentAbort&) {
        // The abort's reason is the last message recorded, and the test ends there with no amounts
        // to check.
        QCOMPARE(f.LastText(), stop);
        return;
    }
    // The default fitting date is two weeks before the service: 10/07/2016 minus 14 days is
    // 26/06/2016.
    QCOMPARE(f.Get("L_FITTING_DATE").toDate(), fitted.isValid() ? fitted : QDate(2016, 6, 26));
    QCOMPARE(f.MoneyText("L_AMOUNT"), amount);
    QCOMPARE(f.MoneyText("L_BTE_FEE"), dispensing);
    QCOMPARE(f.MoneyText("L_CLIENT_PAYS"), QStringLiteral("0.00"));
    QCOMPARE(f.Get("L_TIER").toString(), tier);
}

// Clearing the device code zeroes the money fields and nulls the tier, fitting date and serial
// number. Changing to a non-fitting item strips the devices entirely.
void TstClaimRules::ClearingADeviceClearsItsAmounts()
{
    TFixture f;
    f.AddClient({});
    f.NewClaim(QDate(2016, 7, 10), "750");
    f.Set("L_DEVICE_CODE", "AB1");
    f.Set("L_SERIAL_NUMBER", "S1");
    QCOMPARE(f.MoneyText("L_AMOUNT"), QStringLiteral("800.00"));
    // The serial number was set only to show that clearing the device also clears it.
    f.Set("L_DEVICE_CODE", QVariant());
    for (const char* money : {"L_AMOUNT", "L_TAX", "L_BTE_FEE", "L_CLIENT_PAYS"})
        QCOMPARE(f.MoneyText(money), QStringLiteral("0.00"));
    for (const char* cleared : {"L_TIER", "L_FITTING_DATE", "L_SERIAL_NUMBER"})
        QVERIFY(f.Get(cleared).isNull());
    // A non-fitting item takes the devices off the claim.
    f.Set("L_DEVICE_CODE", "AB1");
    // Item 700 is not a fitting item, so the left device set just before is removed.
    f.Set("ITEM", "700");
    QVERIFY(f.Get("L_DEVICE_CODE").isNull());
    QCOMPARE(f.MoneyText("L_AMOUNT"), QStringLiteral("0.00"));
}

// On a binaural 760 claim the left device is copied to the right ear. The client's share is half
// the device's binaural top-up price, rounded up to whole dollars. Clearing one ear later saves
// with a warning, and a monaural 750 claim uses the monaural price in full.
void TstClaimRules::BinauralCopyAndTopUpShare()
{
    TFixture f;
    f.AddClient({});
    f.NewClaim(QDate(2016, 8, 1), "760");
    f.Set("L_DEVICE_CODE", "TU1");
    // The tier is taken from TU1's category C1.
    QCOMPARE(f.Get("L_TIER").toString(), QStringLiteral("C1"));
    // Fitted by default on 18/07/2016, in the 2016 schedule, so C1's 600.00 becomes 660.00.
    QCOMPARE(f.MoneyText("L_AMOUNT"), QStringLiteral("660.00"));
    // Half of 2,001 in whole dollars.
    QCOMPARE(f.MoneyText("L_CLIENT_PAYS"), QStringLiteral("1001.00"));
    // A top-up device makes the top-up maintenance fee apply.
    QCOMPARE(f.MoneyText("MAINTENANCE_AMOUNT"), QStringLiteral("66.00"));
    // Every left-ear value, including the client share, must appear unchanged on the right.
    for (const char* column : {"DEVICE_CODE", "FITTING_DATE", "TIER", "CLIENT_PAYS", "AMOUNT", "TAX", "BTE_FEE"})
        QCOMPARE(f.Get(("R_" + QByteArray(column)).constData()), f.Get(("L_" + QByteArray(column)).constData()));
    QVERIFY(f.Save());
    QVERIFY(!f.Messages.Texts().contains("Device codes should be entered for both ears!"));
    // Two ears at 1001.00 each plus the 66.00 top-up fee: 2002.00 + 66.00 = 2068.00.
    QCOMPARE(f.Scalar("SELECT TOTAL_CLIENT_PAYS FROM CLAIMS WHERE ITEM = '760'").value<TDecimal>(),
             TDecimal::Parse("2068.00"));

    // Messages are cleared so that the check below sees only this save's warning.
    f.Messages.Clear();
    f.Dm.Claims.Edit();
    f.Set("R_DEVICE_CODE", QVariant());
    QVERIFY(f.Save());
    // The save still succeeds with one ear cleared, and only a warning is raised.
    QVERIFY(f.Shown(TMessageKind::Warning).contains("Device codes should be entered for both ears!"));

    // A monaural item: the monaural top-up price, whole.
    f.NewClaim(QDate(2016, 8, 1), "750");
    f.Set("L_DEVICE_CODE", "TU1");
    // On a monaural item the 1500.50 monaural top-up price is rounded up to 1501.00, not halved.
    QCOMPARE(f.MoneyText("L_CLIENT_PAYS"), QStringLiteral("1501.00"));
    // No binaural copy is made for a monaural item.
    QVERIFY(f.Get("R_DEVICE_CODE").isNull());
}

// Each row gives a scenario name, whether the save should succeed and the message the save must
// show. An empty message means no 3FAHL or "claimed" message appears. A failed save must end with
// its message while the claim stays in edit, and a successful save may only warn.
void TstClaimRules::Checks_data()
{
    QTest::addColumn<QString>("scenario");
    QTest::addColumn<bool>("saved");
    QTest::addColumn<QString>("message");
    const char* criteria = "You should ensure your documentation for justification of the fitting\rmeets the OHS "
                           "requirements for fitting minimal losses...";
    // The criterion is set to 60 for both criteria rows; with the client's default 3-FAHLs, the
    // monaural row expects the audiometric criteria warning.
    QTest::newRow("3 criteria") << "criteria" << true
                                << QString("3-FAHL data suggests this client does not meet Audiometric fitting "
                                           "criteria!\r\r") +
                                       criteria;
    // The binaural row raises the left 3-FAHL to 70 and expects the binaural criteria warning.
    QTest::newRow("3 binaural criteria") << "binaural criteria" << true
                                         << QString("3-FAHL data suggests this client does not meet OHS\rAudiometric "
                                                    "fitting criteria for a binaural fitting!\r\r") +
                                                criteria;
    QTest::newRow("4") << "manual and e-claim" << false
                       << "A claim cannot be both a \"Manual Claim\" and an \"e-Claim\"!";
    QTest::newRow("5") << "no voucher" << false << "Missing OHS Client Number!";
    QTest::newRow("6") << "no maintenance amount" << false << "Maintenance amount must be entered!";
    QTest::newRow("7") << "no service date" << false << "Missing Service Date!";
    QTest::newRow("8 authorised person") << "no authorised signature" << true
                                         << "Missing Authorised Person Signed Date!";
    QTest::newRow("8 client") << "client signed early" << true << "Client Signed Date is before Service Date!";
    QTest::newRow("11 610") << "610 alone" << true
                            << "There is no record of a prior 600 Item claim!\r\rA 600 Item should normally be "
                               "entered BEFORE creating a 610 Item claim...";
    QTest::newRow("12") << "no 3-FAHL" << true << "Missing 3FAHL(s) in Client Details!";
    QTest::newRow("13 none") << "no device" << true << "Device code should be entered for one ear!";
    QTest::newRow("13 two") << "two devices" << true << "Only one device code should be entered for a monaural "
                                                        "fitting!";
    QTest::newRow("13 fitting date") << "no fitting date" << false << "Missing left fitting date!";
    QTest::newRow("13 service date") << "fitted on the service date" << true
                                     << "Service date is not later than left fitting date!";
    QTest::newRow("14.1 before 2008") << "rehab 2007" << false
                                      << "Cannot claim this item for follow-up prior to 1 January, 2008...";
    QTest::newRow("14.1 top-up") << "rehab top-up" << true
                                 << "This client is flagged as \"Top Up\" in Client Details!\r\rThis item cannot "
                                    "be claimed after a top-up fitting...\rCheck the \"Top Up\" entry in Client "
                                    "Details|Identifiers";
    QTest::newRow("14.1 too soon") << "rehab too soon" << false
                                   << "Rehab Plus must be no earlier than 2 weeks and\rno later than 1 year after "
                                      "the initial fitting...";
    // A 630 fitting exactly one year earlier, 01/03/2014 to 01/03/2015, is still inside the window
    // and raises no message.
    QTest::newRow("14.1 one year") << "rehab one year" << true << "";
    QTest::newRow("14.1 no fitting") << "rehab without fitting" << true
                                     << "There is no claim record for an initial fitting for this client...";
    QTest::newRow("14.2 fitted") << "670 fitted" << true
                                 << "Fitting records exist for this client...\r\rRehab. item should not be claimed "
                                    "if client has been fitted previously!";
    QTest::newRow("14.2 date") << "670 without date" << false << "Rehab. follow-up date must be entered!";
    QTest::newRow("14.3 again") << "680 twice" << false << "This item has already been claimed...";
    QTest::newRow("14.3 after 681") << "680 after 681" << false
                                    << "This item cannot be claimed if a 681 has been claimed previously...";
    QTest::newRow("14.4 after 680") << "681 after 680" << false
                                    << "This item cannot be claimed if a 680 has been claimed previously...";
    // A second 681 is allowed; only a third is refused.
    QTest::newRow("14.4 second") << "681 second" << true << "";
    QTest::newRow("14.4 third") << "681 third" << false
                                << "This item cannot be claimed due to two 681 items\rhaving already been claimed "
                                   "previously...";
    QTest::newRow("15 recent fitting") << "reprogram soon" << true
                                       << "Re-programming item should not be claimed less than 12 months after "
                                          "fitting!";
    QTest::newRow("15 recent reprogram") << "reprogram again" << true
                                         << "Re-programming item should not be claimed within 12 months of last "
                                            "re-program claim!";
    QTest::newRow("15 binaural") << "reprogram binaural" << true << "This client appears to have a binaural "
                                                                    "fitting...";
    QTest::newRow("16") << "600 twice" << false
                        << "This item has been claimed previously on 12/03/2015 and cannot be claimed twice!";
    // Item 777 passes with no voucher and raises no messages at all.
    QTest::newRow("777 unchecked") << "777 without voucher" << true << "";
    QTest::newRow("all pass") << "maintenance" << true << "";
}

// Sets up the client and settings the scenario needs, enters the claim, then saves and compares
// the messages. Any abort during entry fails the test, because these rules are meant to act only
// on Post.
void TstClaimRules::Checks()
{
    QFETCH(QString, scenario);
    QFETCH(bool, saved);
    QFETCH(QString, message);
    TFixture f;
    TClaimsFixture::TClient who;
    if (scenario == u"no voucher" || scenario == u"777 without voucher")
        who.Voucher.clear();
    if (scenario == u"no 3-FAHL")
        who.Left3Fahl = QVariant();
    if (scenario == u"rehab top-up")
        who.TopUp = true;
    if (scenario == u"binaural criteria")
        who.Left3Fahl = 70;
    const qint64 client = f.AddClient(who);
    // DefaultFittingDate is off only for the "no fitting date" scenario, so the device gets no
    // automatic fitting date there.
    f.Settings.WriteBool(Setting::DefaultFittingDate, scenario != u"no fitting date");
    // A criterion of 0 is used for every scenario except the two criteria rows, which use 60.
    f.Settings.WriteInteger(Setting::OHS3FAHLCriterion, scenario.contains("criteria") ? 60 : 0);
    // Runs again because the fixture already prepared the rules before these settings were
    // written.
    f.ClaimRules.Prepare();
    // Inserts a current fitting for this client directly into FITTINGS. The device key is looked
    // up from its code in the same statement.
    auto fitting = [&](const char* ear, const char* code, const QDate& fitted) {
        f.Exec("INSERT INTO FITTINGS (FITTING_PK, OBJECT_ID, CLIENT_PK, DEVICE_PK, EAR, DATE_FITTED, "
               "CURRENT_DEVICE) VALUES (GEN_ID(FITTINGS_GEN, 1), 'f', :C, (SELECT DEVICE_PK FROM DEVICES WHERE "
               "DEVICE_CODE = :D), :E, :F, 'T')",
               {{"C", client}, {"D", code}, {"E", ear}, {"F", fitted}});
    };
    // 01/03/2016 falls in the Fy2015 schedule.
    const QDate service(2016, 3, 1);
    const QString before = f.Messages.Texts().join("\n");
    try {
        if (scenario == u"criteria") {
            f.NewClaim(service, "750");
            f.Set("L_DEVICE_CODE", "AB1");
        } else if (scenario == u"binaural criteria") {
            f.NewClaim(service, "760");
            f.Set("L_DEVICE_CODE", "AB1");
        } else if (scenario == u"manual and e-claim") {
            f.NewClaim(service, "700");
            f.Set("MANUAL_CLAIM", "T");
            f.Set("E_CLAIM", "T");
        } else if (scenario == u"no voucher" || scenario == u"maintenance") {
            f.NewClaim(service, "700");
        } else if (scenario == u"no maintenance amount") {
            f.NewClaim(service, "700");
            f.Set("MAINTENANCE_AMOUNT", QVariant());
        } else if (scenario == u"no service date") {
            f.NewClaim(service, "700");
            f.Set("SERVICE_DATE", QVariant());
        } else if (scenario == u"no authorised signature") {
            f.NewClaim(service, "700");
            f.Set("AUTHORISED_PERSON_SIGNED", QVariant());
        } else if (scenario == u"client signed early") {
            f.NewClaim(service, "700");
            f.Set("CLIENT_SIGNED", service.addDays(-1));
        } else if (scenario == u"610 alone") {
            f.NewClaim(service, "610");
        } else if (scenario == u"no 3-FAHL") {
            f.NewClaim(service, "600");
        } else if (scenario == u"no device") {
            f.NewClaim(service, "750");
        } else if (scenario == u"two devices") {
            f.NewClaim(service, "750");
            f.Set("L_DEVICE_CODE", "AB1");
            f.Set("R_DEVICE_CODE", "AB1");
        } else if (scenario == u"no fitting date") {
            f.NewClaim(service, "750");
            f.Set("L_DEVICE_CODE", "AB1");
        } else if (scenario == u"fitted on the service date") {
            f.NewClaim(service, "750");
            f.Set("L_FITTING_DATE", service);
            f.Set("L_DEVICE_CODE", "AB1");
        } else if (scenario == u"rehab 2007") {
            // No schedule covers 2007 otherwise, so one is added for the 31/12/2007 service date.
            f.AddSchedule(QDate(2007, 7, 1), TClaimsFixture::StandardItems());
            f.NewClaim(QDate(2007, 12, 31), "680");
        } else if (scenario == u"rehab top-up" || scenario == u"rehab too soon" || scenario == u"rehab one year") {
            f.AddSavedClaim(client, "630",
                            scenario == u"rehab too soon" ? QDate(2015, 2, 20) : QDate(2014, 3, 1));
            f.NewClaim(QDate(2015, 3, 1), "680");
        } else if (scenario == u"rehab without fitting") {
            f.NewClaim(QDate(2015, 3, 1), "680");
        } else if (scenario == u"670 fitted") {
            fitting("L", "AB1", QDate(2014, 1, 1));
            f.NewClaim(service, "670");
            // A rehab date is set so that only the prior fitting can trigger the message.
            f.Set("REHAB_DATE", service.addMonths(1));
        } else if (scenario == u"670 without date") {
            f.NewClaim(service, "670");
        } else if (scenario == u"680 twice" || scenario == u"681 after 680") {
            f.AddSavedClaim(client, "680", QDate(2015, 12, 1));
            f.NewClaim(service, scenario == u"680 twice" ? "680" : "681");
        } else if (scenario == u"680 after 681") {
            f.AddSavedClaim(client, "681", QDate(2015, 12, 1));
            f.NewClaim(service, "680");
        } else if (scenario == u"681 second" || scenario == u"681 third") {
            f.AddSavedClaim(client, "681", QDate(2015, 11, 1));
            if (scenario == u"681 third")
                f.AddSavedClaim(client, "681", QDate(2015, 12, 1));
            f.NewClaim(service, "681");
        } else if (scenario == u"reprogram soon") {
            // The fitting on 01/09/2015 is six months before the service, under the 12 months the
            // rule asks.
            fitting("L", "AB1", QDate(2015, 9, 1));
            f.NewClaim(service, "930");
        } else if (scenario == u"reprogram again") {
            fitting("L", "AB1", QDate(2013, 9, 1));
            // The fitting is old enough, but the earlier 930 on 01/06/2015 is within 12 months of
            // the service.
            f.AddSavedClaim(client, "930", QDate(2015, 6, 1));
            f.NewClaim(service, "930");
        } else if (scenario == u"reprogram binaural") {
            fitting("L", "AB1", QDate(2013, 9, 1));
            fitting("R", "AB1", QDate(2013, 9, 1));
            f.NewClaim(service, "930");
        } else if (scenario == u"600 twice") {
            // The earlier claim's date of 12/03/2015 appears in the expected message.
            f.AddSavedClaim(client, "600", QDate(2015, 3, 12));
            f.NewClaim(service, "600");
        } else if (scenario == u"777 without voucher") {
            f.NewClaim(service, "777");
        } else {
            QFAIL("unknown scenario");
        }
    } catch (const ESilentAbort&) {
        QFAIL(qPrintable("entry stopped: " + f.LastText()));
    }
    // Messages shown during entry are dropped, so only the save's messages are compared.
    f.Messages.Clear();
    QCOMPARE(f.Save(), saved);
    const QStringList shown = f.Messages.Texts();
    if (message.isEmpty()) {
        // Nothing was said but what every claim of the kind may hear.
        for (const QString& text : shown)
            QVERIFY2(text.contains("3FAHL") == false && !text.contains("claimed"), qPrintable(text));
        QVERIFY2(scenario != u"777 without voucher" || shown.isEmpty(), qPrintable(shown.join('\n')));
    } else {
        QVERIFY2(shown.contains(message), qPrintable(shown.join("\n---\n")));
        // A refusing check is the last thing shown, and the claim stays in edit so that it can be
        // corrected.
        if (!saved) {
            QCOMPARE(shown.last(), message);
            QVERIFY(f.Dm.Claims.IsEditing());
        }
    }
    Q_UNUSED(before);
}

// The voucher on the default client dates from 15/01/2021, and the service is 15/05/2024. Each row
// sets the date of a prior 600 test, or none, and gives the single warning expected on save.
void TstClaimRules::VoucherCurrency_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QDate>("lastTest"); // invalid: no test on file
    QTest::addColumn<QString>("warning");
    const QString lastTest = "The last test item was more than 3 years before this service date!\r\rA new "
                             "voucher and test may be needed before this item can be claimed...";
    QTest::newRow("test 20 months before") << "750" << QDate(2022, 9, 15) << "";
    QTest::newRow("test 30 months before") << "750" << QDate(2021, 11, 15) << "";
    // 14/05/2021 is 3 years and a day before 15/05/2024, so the test warning appears; 15/11/2021
    // and 15/09/2022 are inside the 3 years.
    QTest::newRow("test 3 years and a day before") << "750" << QDate(2021, 5, 14) << lastTest;
    QTest::newRow("no test on file") << "750" << QDate() << lastTest;
    // A non-750 item is judged by the voucher's age (over 3 years) rather than by the last test.
    QTest::newRow("other item, old voucher") << "800" << QDate() << "Voucher was issued over 3 years ago!\r\rA new "
                                                                    "voucher may be needed before this item can be "
                                                                    "claimed...";
}

void TstClaimRules::VoucherCurrency()
{
    QFETCH(QString, item);
    QFETCH(QDate, lastTest);
    QFETCH(QString, warning);
    TFixture f;
    // Adds a 2023 schedule so that the 2024 service is priced.
    f.AddSchedule(QDate(2023, 7, 1), TClaimsFixture::StandardItems());
    const qint64 client = f.AddClient({}); // voucher issued 15/01/2021: 40 months before the service
    if (lastTest.isValid())
        f.AddSavedClaim(client, "600", lastTest);
    f.NewClaim(QDate(2024, 5, 15), item.toLatin1().constData());
    // A device is entered so that the fitting checks do not add messages of their own.
    f.Set("L_DEVICE_CODE", "AB1");
    f.Messages.Clear();
    QVERIFY(f.Save());
    const QStringList shown = f.Messages.Texts();
    // Each warning must appear exactly when the expected text is that warning, so the other
    // warning is proven absent.
    for (const QString& text : {QStringLiteral("The last test item"), QStringLiteral("Voucher was issued")}) {
        const bool said = std::any_of(shown.begin(), shown.end(), [&](const QString& s) { return s.startsWith(text); });
        QCOMPARE(said, !warning.isEmpty() && warning.startsWith(text));
    }
    if (!warning.isEmpty())
        QVERIFY(shown.contains(warning));
}

// The 681-before-680 rule refuses a new 680 in Checks, but editing an existing 680 only warns. The
// claim's own saved 680 is not counted as a prior claim of the same item.
void TstClaimRules::EditingA680WithA681OnlyWarns()
{
    TFixture f;
    const qint64 client = f.AddClient({});
    f.AddSavedClaim(client, "681", QDate(2015, 11, 1));
    f.AddSavedClaim(client, "680", QDate(2015, 12, 1));
    // Both saved claims are in Dm.Claims, and Locate makes the 680 the current record.
    QVERIFY(f.Dm.Claims.Locate("ITEM", "680"));
    // Answers the edit-time question about updating the claim's 3-FAHLs from the client, leaving
    // them unchanged.
    f.Messages.Press("&No"); // the claim's 3-FAHLs stay as they were
    f.Dm.Claims.Edit();
    f.Set("MAINTENANCE_AMOUNT", TClaimsFixture::Money("0"));
    QVERIFY(f.Save());
    QVERIFY(f.Shown(TMessageKind::Warning).contains("This item cannot be claimed if a 681 has been claimed "
                                                     "previously..."));
    QVERIFY(!f.Messages.Texts().contains("This item has already been claimed..."));
}

// With no current fittings, a 930 claim asks Yes or No before saving. After a No the save still
// succeeds, and none of the 12-month re-programming warnings appear.
void TstClaimRules::ReprogrammingWithoutCurrentFittingsAsks()
{
    TFixture f;
    f.AddClient({});
    f.NewClaim(QDate(2016, 3, 1), "930");
    f.Messages.Press("&No");
    QVERIFY(f.Save());
    const auto& records = f.Messages.Records();
    // Records keeps the kind of each message, so the question can be told apart from plain
    // notices.
    const auto question = std::find_if(records.begin(), records.end(), [](const auto& r) {
        return r.What == TScriptedMessenger::TWhat::Choice;
    });
    QVERIFY(question != records.end());
    QCOMPARE(question->Text, QStringLiteral("Client has no \"current\" fittings! Continue?"));
    QCOMPARE(question->Buttons, QStringLiteral("&Yes;&No"));
    QVERIFY(!f.Messages.Texts().join('\n').contains("Re-programming"));
}

// A DVA client's 700 claim creates one paired 777 claim. Every later action on the main claim
// updates that same row in place: editing, editing while processing, cancelling, moving the date
// and deleting.
void TstClaimRules::PairedClaimThroughInsertEditCancelDelete()
{
    TFixture f;
    TClaimsFixture::TClient who;
    who.Dva = true;
    const qint64 client = f.AddClient(who);
    f.NewClaim(QDate(2016, 5, 20), "700");
    f.Set("MAINTENANCE_AMOUNT", TClaimsFixture::Money("5.00"));
    QVERIFY(f.Save());
    QCOMPARE(f.ClaimsOf("777"), 1);
    // The paired claim copies site, practitioner, person and dates from the main claim, has its
    // own item amount of 12.50, and carries zero fee and zero client share.
    QCOMPARE(f.Scalar("SELECT ITEM_AMOUNT || '|' || SITE_NUMBER || '|' || PRACTITIONER_NUMBER || '|' || "
                      "AUTHORISED_PERSON || '|' || SERVICE_DATE || '|' || CLIENT_SIGNED || '|' || WILL_PAY_FEE || "
                      "'|' || MAINTENANCE_AMOUNT || '|' || TOTAL_CLIENT_PAYS FROM CLAIMS WHERE ITEM = '777'")
                 .toString(),
             QStringLiteral("12.50|S1|P1|Alex|2016-05-20|2016-05-20|T|0.00|0.00"));
    // What the client pays is counted once, on the main claim.
    QCOMPARE(f.Scalar("SELECT SUM(TOTAL_CLIENT_PAYS) FROM CLAIMS WHERE CLIENT_PK = :C", {{"C", client}})
                 .value<TDecimal>(),
             TDecimal::Parse("5.00"));
    // The paired claim goes through a batch and a response of its own.
    f.Exec("UPDATE CLAIMS SET ELOG_PK = 3, PAYMENT_DUE = '2016-06-30', ERROR_CODE = 'E1' WHERE ITEM = '777'");
    // The key and object id are captured to prove later that the paired row is updated, not
    // deleted and re-inserted.
    const QString before = f.Scalar("SELECT CLAIM_PK || '|' || OBJECT_ID FROM CLAIMS WHERE ITEM = '777'").toString();

    QVERIFY(f.Dm.Claims.Locate("ITEM", "700"));
    f.Dm.Claims.Edit();
    f.Set("SITE_NUMBER", "S2");
    QVERIFY(f.Save());
    QCOMPARE(f.ClaimsOf("777"), 1);
    QCOMPARE(f.Scalar("SELECT CLAIM_PK || '|' || OBJECT_ID FROM CLAIMS WHERE ITEM = '777'").toString(), before);
    // Batch and response fields set on the paired claim survive the main claim's edit; only copied
    // fields such as the site change.
    QCOMPARE(f.Scalar("SELECT SITE_NUMBER || '|' || ELOG_PK || '|' || PAYMENT_DUE || '|' || ERROR_CODE FROM CLAIMS "
                      "WHERE ITEM = '777'")
                 .toString(),
             QStringLiteral("S2|3|2016-06-30|E1"));
    // Zero rows here also shows the paired claim was never deleted and recreated.
    QCOMPARE(f.Scalar("SELECT COUNT(*) FROM DELETED_RECORD_LOG WHERE TABLE_NAME = 'CLAIMS'").toInt(), 0);

    // A processing claim, edited anyway.
    f.Exec("UPDATE CLAIMS SET PROCESSING = 'T' WHERE ITEM = '700'");
    // The direct SQL change is seen by the dataset only after a refresh.
    f.Dm.Claims.Refresh();
    QVERIFY(f.Dm.Claims.Locate("ITEM", "700"));
    // Answers the "being processed ... Edit anyway?" question that Edit raises.
    f.Messages.Press("&Yes");
    f.Dm.Claims.Edit();
    f.Set("SITE_NUMBER", "S3");
    QVERIFY(f.Save());
    QCOMPARE(f.Scalar("SELECT CLAIM_PK || '|' || OBJECT_ID FROM CLAIMS WHERE ITEM = '777'").toString(), before);
    // The processing flag is copied to the paired claim along with the site, giving "S3T".
    QCOMPARE(f.Scalar("SELECT SITE_NUMBER || PROCESSING FROM CLAIMS WHERE ITEM = '777'").toString(),
             QStringLiteral("S3T"));

    // A cancelled edit leaves it as it was.
    QVERIFY(f.Dm.Claims.Locate("ITEM", "700"));
    // Edit still asks about processing, since the main claim is still flagged.
    f.Messages.Press("&Yes");
    f.Dm.Claims.Edit();
    f.Set("SITE_NUMBER", "S9");
    f.Messages.Press("&OK"); // "Discard changes?"
    f.Dm.Claims.Cancel();
    // After the cancel the paired claim still holds S3, the last saved site.
    QCOMPARE(f.Scalar("SELECT SITE_NUMBER FROM CLAIMS WHERE ITEM = '777'").toString(), QStringLiteral("S3"));

    // Moving the claim to another day moves its paired claim with it.
    f.Messages.Press("&Yes");
    f.Dm.Claims.Edit();
    f.Set("SERVICE_DATE", QDate(2016, 5, 27));
    QVERIFY(f.Save());
    QCOMPARE(f.Scalar("SELECT SERVICE_DATE FROM CLAIMS WHERE ITEM = '777'").toDate(), QDate(2016, 5, 27));
    QCOMPARE(f.ClaimsOf("777"), 1);

    // Deleting the main claim takes the paired one with it.
    QVERIFY(f.Dm.Claims.Locate("ITEM", "700"));
    f.Messages.Press("&Yes");
    f.Dm.Claims.Delete();
    QCOMPARE(f.ClaimsOf("700"), 0);
    QCOMPARE(f.ClaimsOf("777"), 0);
    QVERIFY(!f.Dm.Claims.Locate("ITEM", "777"));
}

// When the paired item has gone from the schedule, Post on the main claim throws ERefusal naming
// the schedule date. The main claim's change is still written, and the paired claim keeps its old
// key and site.
void TstClaimRules::PairedClaimMissingFromTheSchedule()
{
    TFixture f;
    TClaimsFixture::TClient who;
    who.Dva = true;
    f.AddClient(who);
    f.NewClaim(QDate(2016, 5, 20), "700");
    QVERIFY(f.Save());
    QCOMPARE(f.ClaimsOf("777"), 1);
    const QVariant paired = f.Scalar("SELECT CLAIM_PK FROM CLAIMS WHERE ITEM = '777'");

    // The 777 item is removed from every schedule so that no matching item exists.
    f.Exec("DELETE FROM ITEMS WHERE ITEM = '777'");
    QVERIFY(f.Dm.Claims.Locate("ITEM", "700"));
    f.Dm.Claims.Edit();
    f.Set("SITE_NUMBER", "S2");
    try {
        f.Dm.Claims.Post();
        QFAIL("the missing paired item should have been refused");
    } catch (const ERefusal& refusal) {
        // The service date 20/05/2016 falls in the schedule dated 01/07/2015.
        QCOMPARE(refusal.Text(), QStringLiteral("No 777 item found for Schedule Date 01/07/2015"));
    }
    // The claim is saved; its paired claim stays as it was.
    QCOMPARE(f.Scalar("SELECT SITE_NUMBER FROM CLAIMS WHERE ITEM = '700'").toString(), QStringLiteral("S2"));
    QCOMPARE(f.Scalar("SELECT CLAIM_PK || SITE_NUMBER FROM CLAIMS WHERE ITEM = '777'").toString(),
             paired.toString() + "S1");
}

// For a DVA client, replacement item 840 pairs with 888 instead of 777, and the fitting it creates
// is noted as a replacement aid.
void TstClaimRules::ReplacementForADvaClientPairs888()
{
    TFixture f;
    TClaimsFixture::TClient who;
    who.Dva = true;
    f.AddClient(who);
    f.NewClaim(QDate(2016, 5, 20), "840");
    f.Set("L_DEVICE_CODE", "AB1");
    f.Set("MAINTENANCE_AMOUNT", TClaimsFixture::Money("0"));
    QVERIFY(f.Save());
    QCOMPARE(f.ClaimsOf("888"), 1);
    QCOMPARE(f.ClaimsOf("777"), 0);
    QCOMPARE(f.Scalar("SELECT NOTE FROM FITTINGS").toString(), QStringLiteral("Replacement aid"));
}

// Edit and Delete ask before touching a claim that is processing or paid, and before touching a
// paired 777 claim directly. Answering No throws ESilentAbort, leaves the dataset in Browse and
// keeps the row.
void TstClaimRules::Guards()
{
    TFixture f;
    const qint64 client = f.AddClient({});
    f.AddSavedClaim(client, "700", QDate(2016, 1, 10));
    f.AddSavedClaim(client, "777", QDate(2016, 1, 10));
    f.Exec("UPDATE CLAIMS SET PROCESSING = 'T' WHERE ITEM = '700'");
    f.Dm.Claims.Refresh();

    QVERIFY(f.Dm.Claims.Locate("ITEM", "700"));
    // Queued before Edit so that it answers the "Edit anyway?" question.
    f.Messages.Press("&No");
    QVERIFY_THROWS_EXCEPTION(ESilentAbort, f.Dm.Claims.Edit());
    QCOMPARE(f.Dm.Claims.State(), TDataset::TState::Browse);
    QCOMPARE(f.Messages.Texts(), QStringList{"This claim is being processed by Medicare and should not be "
                                             "edited!\r\rEdit anyway?"});
    // The buttons are offered as No then Yes.
    QCOMPARE(f.Messages.Records().last().Buttons, QStringLiteral("&No;&Yes"));

    f.Exec("UPDATE CLAIMS SET PROCESSING = 'F', PAID = 'T' WHERE ITEM = '700'");
    f.Dm.Claims.Refresh();
    QVERIFY(f.Dm.Claims.Locate("ITEM", "700"));
    f.Messages.Clear();
    f.Messages.Press("&No");
    // PROCESSING is cleared so that only the paid guard fires on delete.
    QVERIFY_THROWS_EXCEPTION(ESilentAbort, f.Dm.Claims.Delete());
    QCOMPARE(f.Messages.Texts(), QStringList{"This claim has been paid by Medicare and should not be "
                                             "deleted!\r\rDelete anyway?"});
    QCOMPARE(f.ClaimsOf("700"), 1);

    QVERIFY(f.Dm.Claims.Locate("ITEM", "777"));
    f.Messages.Clear();
    f.Messages.Press("&No");
    QVERIFY_THROWS_EXCEPTION(ESilentAbort, f.Dm.Claims.Edit());
    QCOMPARE(f.Messages.Texts(), QStringList{"You should edit the paired maintenance or replacement item "
                                             "instead!\r\rEdit anyway?"});
    f.Messages.Clear();
    f.Messages.Press("&No");
    QVERIFY_THROWS_EXCEPTION(ESilentAbort, f.Dm.Claims.Delete());
    QCOMPARE(f.Messages.Texts(), QStringList{"You should delete the paired maintenance or replacement item "
                                             "instead!\r\rDelete anyway?"});
}

// Saving a fitting claim writes a fitting for each entered ear, clears the current flag on the
// client's older fittings and updates client flags and maintenance date. A second save updates the
// same fitting, and a non-maintenance item leaves the client alone.
void TstClaimRules::FittingsAndClientFollowTheClaim()
{
    TFixture f;
    f.AddSchedule(QDate(2023, 7, 1), TClaimsFixture::StandardItems());
    // Practitioner 9 carries number P1, the number a claim gets from the fixture defaults, so the
    // new fitting is expected to carry PRACTITIONER_PK 9.
    f.Exec("INSERT INTO PRACTITIONERS (PRACTITIONER_PK, FAMILY_NAME, PRACTITIONER_NUMBER) VALUES (9, 'Lee', 'P1')");
    const qint64 client = f.AddClient({});
    f.Exec("INSERT INTO FITTINGS (FITTING_PK, OBJECT_ID, CLIENT_PK, EAR, DATE_FITTED, CURRENT_DEVICE) VALUES "
           "(GEN_ID(FITTINGS_GEN, 1), 'old', :C, 'L', '2018-01-01', 'T')",
           {{"C", client}});
    f.NewClaim(QDate(2024, 5, 22), "760");
    f.Set("L_DEVICE_CODE", "AB1");
    f.Set("L_FITTING_DATE", QDate(2024, 5, 8));
    f.Set("L_SERIAL_NUMBER", "S123");
    // The right ear is cleared, so only a left fitting is written.
    f.Set("R_DEVICE_CODE", QVariant());
    QVERIFY(f.Save());
    // The warranty runs 3 years less a day from the fitting date, so 08/05/2024 gives 07/05/2027.
    QCOMPARE(f.Scalar("SELECT EAR || '|' || DATE_FITTED || '|' || WARRANTY_EXPIRES || '|' || CURRENT_DEVICE || "
                      "'|' || SERIAL_NUMBER || '|' || PRACTITIONER_PK || '|' || BATTERY_SIZE FROM FITTINGS "
                      "WHERE OBJECT_ID <> 'old'")
                 .toString(),
             QStringLiteral("L|2024-05-08|2027-05-07|T|S123|9|312"));
    QCOMPARE(f.Scalar("SELECT CURRENT_DEVICE FROM FITTINGS WHERE OBJECT_ID = 'old'").toString(),
             QStringLiteral("F"));
    // The client is marked HSC, binaural and eligible, with its maintenance date set to the
    // fitting date of 08/05/2024.
    QCOMPARE(f.Scalar("SELECT HSC || BINAURAL || ELIGIBLE || MAINTENANCE_DATE FROM CLIENTS").toString(),
             QStringLiteral("TTT2024-05-08"));

    // Saving again with a new serial number keeps one fitting and updates it.
    f.Dm.Claims.Edit();
    f.Set("L_SERIAL_NUMBER", "S124");
    QVERIFY(f.Save());
    // Two fittings: the 'old' one and the claim's one, which is updated rather than duplicated.
    QCOMPARE(f.Scalar("SELECT COUNT(*) FROM FITTINGS").toInt(), 2);
    QCOMPARE(f.Scalar("SELECT SERIAL_NUMBER FROM FITTINGS WHERE CURRENT_DEVICE = 'T'").toString(),
             QStringLiteral("S124"));

    // Item 1 is not maintenance-like: it leaves the maintenance agreement alone.
    f.Exec("UPDATE CLIENTS SET HSC = 'F', MAINTENANCE_DATE = NULL");
    f.Dm.Clients.Refresh();
    f.NewClaim(QDate(2024, 5, 23), "1");
    QVERIFY(f.Save());
    QCOMPARE(f.Scalar("SELECT HSC || COALESCE(MAINTENANCE_DATE, '-') FROM CLIENTS").toString(),
             QStringLiteral("F-"));
}

// With Clients read-only, the claim is still saved, the client's HSC flag stays F and the failure
// is written to ERROR_LOG.
void TstClaimRules::FailedClientUpdateIsLogged()
{
    TFixture f;
    f.AddClient({});
    f.Dm.Clients.SetReadOnly(true);
    f.NewClaim(QDate(2016, 3, 1), "700");
    QVERIFY(f.Save());
    QCOMPARE(f.ClaimsOf("700"), 1);
    QCOMPARE(f.Scalar("SELECT HSC FROM CLIENTS").toString(), QStringLiteral("F"));
    QVERIFY(f.Scalar("SELECT ERROR_MESSAGE FROM ERROR_LOG").toString().startsWith("Updating the client after "
                                                                                   "saving a claim"));
}

// Refresh3FAHLsFromClientDetails refuses a claim in browse. During an edit it copies the client's
// 3-FAHLs onto the claim: left 45 and right 50.
void TstClaimRules::ThreeFahlsFromClientDetails()
{
    TFixture f;
    const qint64 client = f.AddClient({});
    f.AddSavedClaim(client, "700", QDate(2016, 1, 10));
    QVERIFY(f.Dm.Claims.Locate("ITEM", "700"));
    try {
        // Called while the claim is browsed, so it must abort with its message instead of writing.
        f.ClaimRules.Refresh3FAHLsFromClientDetails(f.Dm.Claims);
        QFAIL("a claim in browse should not be changed");
    } catch (const ESilentAbort&) {
        QCOMPARE(f.LastText(), QStringLiteral("You must edit the claim first!"));
    }
    // The saved claim has no 3-FAHLs: beginning the edit offers the client's.
    f.Messages.Press("&No");
    f.Dm.Claims.Edit();
    QCOMPARE(f.Messages.Records().last().Text,
             QStringLiteral("3-FAHLs appear to have changed...\r\rUpdate the 3-FAHLS on the Claim from Client "
                            "Details?"));
    QVERIFY(f.Get("L_3FAHL").isNull());
    f.ClaimRules.Refresh3FAHLsFromClientDetails(f.Dm.Claims);
    QCOMPARE(f.Get("L_3FAHL").toInt(), 45);
    QCOMPARE(f.Get("R_3FAHL").toInt(), 50);
}

// QTEST_GUILESS_MAIN builds a QCoreApplication and runs every private slot of TstClaimRules.
QTEST_GUILESS_MAIN(TstClaimRules)
#include "tst_ClaimRules.moc"
