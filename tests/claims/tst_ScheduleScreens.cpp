// The fee schedule and provider screens on a real database, offscreen and found by object name: choosing a
// schedule, copying one forward to a new financial year, a provider field the batch file cannot carry, and
// what choosing a provider in the main window does.
#include "ClaimRulesFixture.h"
#include "claims/ProviderChoice.h"
#include "claims/ui/DeviceCategoriesForm.h"
#include "claims/ui/ItemsForm.h"
#include "claims/ui/MinorCSIDsForm.h"
#include "claims/ui/OHSFeesForm.h"
#include "claims/ui/PracticeProvidersForm.h"
#include "claims/ui/SitesForm.h"
#include "core/data/TDataset.h"
#include "core/data/TField.h"
#include "widgets/TRecordCard.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

// 1 July of the financial year `yearsAhead` from this one.
QDate Schedule(int yearsAhead = 0)
{
    // For example, ScheduleDateFor on today's date gives 1 July of this financial year.
    // Schedule(-1) is then the 1 July a year before.
    return ScheduleDateFor(QDate::currentDate()).addYears(yearsAhead);
}

// Every screen here opens as an administrator, with its settings kept in the fixture database's
// temp folder.
TFormContext Context(TClaimsFixture& f)
{
    TFormContext context;
    context.Data = &f.Dm;
    context.Settings = &f.Settings;
    context.Administrator = true;
    context.SettingsFolder = f.Database.TempDir();
    return context;
}

QStringList BoxTexts(QComboBox* box)
{
    QStringList texts;
    for (int i = 0; i < box->count(); ++i)
        texts << box->itemText(i);
    return texts;
}

// The schedule dates of the rows the screen lists.
QSet<QDate> ListedDates(TDataset& dataset)
{
    QSet<QDate> dates;
    // FetchAll comes first so every row is walked, not only those already fetched. Being a set,
    // the result collapses many rows to their distinct dates.
    dataset.FetchAll();
    for (bool row = dataset.First(); row; row = dataset.Next())
        dates << dataset.FieldByName(QStringLiteral("SCHEDULE_DATE")).AsDate();
    return dates;
}

void AddProvider(TClaimsFixture& f, const char* number, const char* contractor, const char* defaultCsid)
{
    // A null defaultCsid is bound as a null QVariant, so DEFAULT_MINOR_CSID is stored as NULL.
    f.Exec(
        "INSERT INTO PROVIDER_NUMBERS (PROVIDER_NUMBER, COMPANY, CONTRACTOR, DEFAULT_MINOR_CSID, IS_ACTIVE) "
        "VALUES (:P, 'Ears Pty Ltd', :C, :M, 'T')",
        {{"P", number}, {"C", contractor}, {"M", defaultCsid ? QVariant(defaultCsid) : QVariant()}});
}

void AddMinorCsid(TClaimsFixture& f, const char* provider, const char* csid, const char* active = "T")
{
    // The description is "Clinic " followed by the CSID. For example, "CSID1" gets "Clinic CSID1",
    // seen on the cards as "CSID1 - Clinic CSID1".
    f.Exec("INSERT INTO MINOR_CSIDS (PROVIDER_NUMBER, MINOR_CSID, DESCRIPTION, IS_ACTIVE) VALUES (:P, :M, "
           "'Clinic ' || :M, :A)",
           {{"P", provider}, {"M", csid}, {"A", active}});
}

} // namespace

// Each slot builds its own TClaimsFixture and screen, so no state passes between slots.
class TstScheduleScreens : public QObject
{
    Q_OBJECT
private slots:
    void ItemScheduleSwitchesBetweenYears();
    void OpensOnTheNewestWhenThisYearIsMissing();
    void CopyForwardThroughTheScreen();
    void ProviderFieldRefusedOnTheCard_data();
    void ProviderFieldRefusedOnTheCard();
    void MinorCsidCardOffersItsLists();
    void SiteCityProposesThePostcode();
    void ChoosingAProvider();
    void StartProvider_data();
    void StartProvider();
};

void TstScheduleScreens::ItemScheduleSwitchesBetweenYears()
{
    TClaimsFixture f;
    // Last year's schedule and this year's, the latter given the extra argument "1.1". Item 700
    // reads 40.00 in the first and 44.00 in the second below.
    f.AddSchedule(Schedule(-1), TClaimsFixture::StandardItems());
    f.AddSchedule(Schedule(), TClaimsFixture::StandardItems(), "1.1");
    TfrmItems form(Context(f));
    form.FormShow();
    auto* box = form.findChild<QComboBox*>(QStringLiteral("cbScheduleDate"));
    QVERIFY(box);
    // The box lists the newest schedule first and ends with "All Schedules". The screen opens on
    // this year's schedule.
    QCOMPARE(BoxTexts(box), QStringList({ShortDate(Schedule()), ShortDate(Schedule(-1)), "All Schedules"}));
    TDataset& items = *form.GridDataset();
    QCOMPARE(ListedDates(items), QSet<QDate>{Schedule()});
    QCOMPARE(items.FieldByName("ITEM_AMOUNT").DisplayLabel(), QStringLiteral("Item Amount"));

    // Last year's schedule: its own amounts, and a fee changed there stays in that year.
    box->setCurrentIndex(1);
    QCOMPARE(ListedDates(items), QSet<QDate>{Schedule(-1)});
    QVERIFY(items.Locate("ITEM", "700"));
    QCOMPARE(items.FieldByName("ITEM_AMOUNT").AsDecimal(), TDecimal::Parse("40.00"));
    items.Edit();
    items.FieldByName("ITEM_AMOUNT").SetValue(QVariant::fromValue(TDecimal::Parse("41.50")));
    // RunGuarded returns whether Post went through. The saved amount shows up as ITEM_TOTAL of
    // last year's 700 row, while this year's row keeps 44.00.
    QVERIFY(RunGuarded([&] { items.Post(); }));
    QCOMPARE(f.Scalar("SELECT ITEM_TOTAL FROM ITEMS WHERE ITEM = '700' AND SCHEDULE_DATE = :D",
                      {{"D", Schedule(-1)}})
                 .value<TDecimal>(),
             TDecimal::Parse("41.50"));
    QCOMPARE(f.Scalar("SELECT ITEM_AMOUNT FROM ITEMS WHERE ITEM = '700' AND SCHEDULE_DATE = :D",
                      {{"D", Schedule()}})
                 .value<TDecimal>(),
             TDecimal::Parse("44.00"));
    // A new item joins the schedule shown.
    items.Append();
    items.FieldByName("ITEM").SetValue("999");
    QVERIFY(RunGuarded([&] { items.Post(); }));
    // A new item takes the schedule date shown in the box, not this year's.
    QCOMPARE(f.Scalar("SELECT SCHEDULE_DATE FROM ITEMS WHERE ITEM = '999'").toDate(), Schedule(-1));

    // All schedules, the newest first.
    box->setCurrentIndex(2);
    // With "All Schedules" chosen, ScheduleDate is invalid and the grid lists both years, newest
    // first.
    QVERIFY(!form.ScheduleDate().isValid());
    QCOMPARE(ListedDates(items), (QSet<QDate>{Schedule(), Schedule(-1)}));
    QVERIFY(items.First());
    QCOMPARE(items.FieldByName("SCHEDULE_DATE").AsDate(), Schedule());
    // 15 items in each schedule plus the added 999 give 31 rows.
    QCOMPARE(items.RecordCount(), 31);
    form.FormHide();
}

void TstScheduleScreens::OpensOnTheNewestWhenThisYearIsMissing()
{
    TClaimsFixture f;
    f.AddSchedule(Schedule(-2), TClaimsFixture::StandardItems());
    f.AddSchedule(Schedule(-1), TClaimsFixture::StandardItems());
    TfrmDeviceCategories categories(Context(f));
    categories.FormShow();
    // With no schedule for this year, the categories screen opens on the newest one, last year's.
    QCOMPARE(categories.ScheduleDate(), Schedule(-1));
    QCOMPARE(ListedDates(*categories.GridDataset()), QSet<QDate>{Schedule(-1)});
    categories.FormHide();
    // The client fees, one row a year, read best all together.
    TfrmOHSFees fees(Context(f));
    fees.FormShow();
    // The fees screen opens on all schedules: one fee row for each of the two years.
    QVERIFY(!fees.ScheduleDate().isValid());
    QCOMPARE(fees.GridDataset()->RecordCount(), 2);
    fees.FormHide();
}

void TstScheduleScreens::CopyForwardThroughTheScreen()
{
    TClaimsFixture f;
    f.AddSchedule(Schedule(), TClaimsFixture::StandardItems());
    TfrmDeviceCategories form(Context(f));
    form.FormShow();
    auto* copy = form.findChild<QPushButton*>(QStringLiteral("btnCopySchedule"));
    // The copy button must be enabled as an administrator, because the test clicks it.
    QVERIFY(copy && copy->isEnabled());

    // What cannot be a new year's schedule changes nothing.
    const struct
    {
        QString Typed;
        QString Message;
    } refused[] = {
        {"30/02/2030", "\"30/02/2030\" is not a valid date!"},
        {ShortDate(Schedule(1).addDays(1)), "A new schedule starts on 1 July!"},
        {ShortDate(Schedule()), "There is no schedule to copy to " + ShortDate(Schedule()) +
                                    ": the new year has its rows already, or there is no older schedule."},
    };
    // Each typed date answers the prompt raised by the click, and only the last message is
    // checked. 30 February is not a date, 2 July is not a 1 July, and this year's schedule already
    // has rows.
    for (const auto& [typed, message] : refused) {
        f.Messages.Clear();
        f.Messages.Answer(typed);
        QTest::mouseClick(copy, Qt::LeftButton);
        QCOMPARE(f.Messages.Texts().last(), message);
    }
    // After the three refusals, TIERS still holds only the one schedule date.
    QCOMPARE(f.Scalar("SELECT COUNT(DISTINCT SCHEDULE_DATE) FROM TIERS").toInt(), 1);

    // Next year's schedule starts from this one's rows.
    f.Messages.Clear();
    // Answering with next year's 1 July starts that schedule. The second message reports what was
    // copied from each table.
    f.Messages.Answer(QVariant(ShortDate(Schedule(1))));
    QTest::mouseClick(copy, Qt::LeftButton);
    const auto& records = f.Messages.Records();
    QCOMPARE(records.size(), 2);
    const QString from = ShortDate(Schedule());
    QCOMPARE(records.at(1).Text, "The schedule of " + ShortDate(Schedule(1)) +
                                     " has been started:\r\rItems: 15 "
                                     "copied from " +
                                     from + "\rOHS Fees: 1 copied from " + from +
                                     "\rDevice Categories: 2 copied from " + from);
    // Each of the three tables gets exactly as many rows for next year as this year has.
    for (const char* table : {"ITEMS", "OHS_FEES", "TIERS"})
        QCOMPARE(f.Scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE SCHEDULE_DATE = :D").arg(table),
                          {{"D", Schedule(1)}})
                     .toInt(),
                 f.Scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE SCHEDULE_DATE = :D").arg(table),
                          {{"D", Schedule()}})
                     .toInt());
    // The screen now shows the new year.
    QCOMPARE(form.ScheduleDate(), Schedule(1));
    TDataset& tiers = *form.GridDataset();
    QCOMPARE(ListedDates(tiers), QSet<QDate>{Schedule(1)});

    // A category saved here without a name of its own is called by its code.
    tiers.Append();
    tiers.FieldByName("CODE").SetValue("C9");
    QVERIFY(RunGuarded([&] { tiers.Post(); }));
    QCOMPARE(f.Scalar("SELECT TIER FROM TIERS WHERE CODE = 'C9' AND SCHEDULE_DATE = :D", {{"D", Schedule(1)}})
                 .toString(),
             QStringLiteral("C9"));

    // Declining the prompt does nothing.
    f.Messages.Clear();
    // A null answer declines the prompt, so no result message follows: only one record remains.
    f.Messages.Answer(QVariant());
    QTest::mouseClick(copy, Qt::LeftButton);
    QCOMPARE(f.Messages.Records().size(), 1);
    form.FormHide();
}

void TstScheduleScreens::ProviderFieldRefusedOnTheCard_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    // Each row types a contractor name containing a character the batch file cannot carry, and
    // gives the message expected when saving.
    QTest::newRow("ampersand")
        << "Smith & Jones"
        << "You cannot use \"&\" in your OHS Contracted Service Provider Name!\r\rUsing "
           "the \"&\" character will prevent your\reClaim batches processed properly...";
    QTest::newRow("bar") << "Smith | Jones"
                         << "You cannot use \"|\" in your OHS Contracted Service Provider Name!\r\rThe \"|\" "
                            "character separates the fields of eClaim batches...";
}

void TstScheduleScreens::ProviderFieldRefusedOnTheCard()
{
    QFETCH(QString, typed);
    QFETCH(QString, message);
    TClaimsFixture f;
    AddProvider(f, "1234567A", "Hear Well", "CSID1");
    AddMinorCsid(f, "1234567A", "CSID1");
    TfrmPracticeProviders form(Context(f));
    form.FormShow();
    TDataset& providers = f.Dm.Provider_Numbers;
    QVERIFY(providers.Locate("PROVIDER_NUMBER", "1234567A"));
    // The default Minor CSID is chosen from those on file, shown with their descriptions.
    auto* csid = qobject_cast<QComboBox*>(form.Card()->Editor("DEFAULT_MINOR_CSID")->Widget());
    QVERIFY(csid);
    QCOMPARE(csid->currentText(), QStringLiteral("CSID1 - Clinic CSID1"));

    auto* contractor = qobject_cast<QLineEdit*>(form.Card()->Editor("CONTRACTOR")->Widget());
    QVERIFY(contractor);
    // selectAll and typing replace the whole name. CommitEditors then writes it into the dataset,
    // which puts the row in edit state.
    contractor->selectAll();
    QTest::keyClicks(contractor, typed);
    form.Card()->CommitEditors();
    QVERIFY(providers.IsEditing());
    // Post fails and shows the message. The database keeps "Hear Well". Discard drops the edit
    // before the form hides.
    QVERIFY(!RunGuarded([&] { providers.Post(); }));
    QCOMPARE(f.Messages.Texts().last(), message);
    QCOMPARE(f.Scalar("SELECT CONTRACTOR FROM PROVIDER_NUMBERS").toString(), QStringLiteral("Hear Well"));
    providers.Discard();
    form.FormHide();
}

void TstScheduleScreens::MinorCsidCardOffersItsLists()
{
    TClaimsFixture f;
    AddProvider(f, "1234567A", "Hear Well", "CSID1");
    AddMinorCsid(f, "1234567A", "CSID1");
    f.Exec("INSERT INTO SITES (SITE_PK, OBJECT_ID, LOCATION, SITE_NUMBER, IS_ACTIVE) VALUES (5, 'x', 'Main', "
           "'S77', 'T')");
    TfrmMinorCSIDs form(Context(f));
    form.FormShow();
    auto* provider = qobject_cast<QComboBox*>(form.Card()->Editor("PROVIDER_NUMBER")->Widget());
    auto* site = qobject_cast<QComboBox*>(form.Card()->Editor("DEFAULT_SITE")->Widget());
    QVERIFY(provider && site);
    // The provider box shows number, " - ", contractor. The site box shows site number, " - ",
    // location.
    QCOMPARE(provider->currentText(), QStringLiteral("1234567A - Hear Well"));
    QVERIFY(BoxTexts(site).contains(QStringLiteral("S77 - Main")));
    // Choosing a site from the list stores its OHS site number.
    site->setCurrentIndex(site->findText(QStringLiteral("S77 - Main")));
    // Qt's setCurrentIndex does not emit activated, so the signal is emitted here to act as the
    // user's choice. The card then stores the site number alone, "S77".
    emit site->activated(site->currentIndex());
    QVERIFY(RunGuarded([&] { f.Dm.Minor_CSIDs.Post(); }));
    QCOMPARE(f.Scalar("SELECT DEFAULT_SITE FROM MINOR_CSIDS").toString(), QStringLiteral("S77"));
    form.FormHide();
}

void TstScheduleScreens::SiteCityProposesThePostcode()
{
    TClaimsFixture f;
    f.Exec("INSERT INTO POSTCODES (LOCATION, POSTCODE, IN_STATE) VALUES ('WOMBAT FLAT', '2899', 'NSW')");
    TfrmSites form(Context(f));
    form.FormShow();
    TDataset& sites = f.Dm.Sites;
    QCOMPARE(sites.FieldByName("SITE_NUMBER").DisplayLabel(), QStringLiteral("OHS Site Number"));
    // OBJECT_ID is kept off the card.
    QVERIFY(!form.Card()->IsRowVisible("OBJECT_ID"));
    sites.Append();
    sites.FieldByName("LOCATION").SetValue("Wombat Flat");
    // Setting CITY to a location found in POSTCODES fills in that location's postcode, 2899.
    sites.FieldByName("CITY").SetValue("WOMBAT FLAT");
    QCOMPARE(sites.FieldByName("POSTCODE").AsString(), QStringLiteral("2899"));
    QVERIFY(RunGuarded([&] { sites.Post(); }));
    // The delivery address joins LOCATION, not the upper-case CITY, with the postcode.
    QCOMPARE(f.Scalar("SELECT DELIVERY_ADDRESS FROM SITES WHERE LOCATION = 'Wombat Flat'").toString(),
             QStringLiteral("Wombat Flat 2899"));
    form.FormHide();
}

void TstScheduleScreens::ChoosingAProvider()
{
    TClaimsFixture f;
    // Two active providers, one with default CSID2 and one without a default. A third, inactive
    // provider and an inactive CSID3 must not be offered.
    AddProvider(f, "1111111A", "Hear Well", "CSID2");
    AddProvider(f, "2222222B", "Sound Ears", nullptr);
    f.Exec("INSERT INTO PROVIDER_NUMBERS (PROVIDER_NUMBER, CONTRACTOR, IS_ACTIVE) VALUES ('3333333C', 'Old', "
           "'F')");
    AddMinorCsid(f, "1111111A", "CSID1");
    AddMinorCsid(f, "1111111A", "CSID2");
    AddMinorCsid(f, "1111111A", "CSID3", "F");
    AddMinorCsid(f, "2222222B", "CSID7");
    // A stale SERVICE_PROVIDER row that Choose must replace.
    f.Exec("INSERT INTO SERVICE_PROVIDER (PRIMARY_KEY, COMPANY) VALUES (1, 'Old')");

    TProviderChoice choice(f.Dm, f.Settings);
    // The inactive 3333333C is left out.
    QCOMPARE(choice.Providers(), QStringList({"1111111A", "2222222B"}));
    // The provider's default Minor CSID is chosen among its active ones, and claim entry's row is on it.
    TMinorCsidChoice chosen = choice.Choose("1111111A");
    QCOMPARE(chosen.MinorCsids, QStringList({"CSID1", "CSID2"}));
    QCOMPARE(chosen.Current, QStringLiteral("CSID2"));
    QCOMPARE(f.Dm.Active_Minor_CSIDs.FieldValue("MINOR_CSID").toString(), QStringLiteral("CSID2"));
    // BoxShown is true for two Minor CSIDs and false for one.
    QVERIFY(TProviderChoice::BoxShown(chosen.MinorCsids.size()));
    QCOMPARE(f.Scalar("SELECT PROVIDER_NUMBER || '|' || MINOR_CSID FROM SERVICE_PROVIDER").toString(),
             QStringLiteral("1111111A|CSID2"));

    // Without a default the first one; a single Minor CSID needs no box.
    chosen = choice.Choose("2222222B");
    QCOMPARE(chosen.MinorCsids, QStringList({"CSID7"}));
    QCOMPARE(chosen.Current, QStringLiteral("CSID7"));
    QVERIFY(!TProviderChoice::BoxShown(chosen.MinorCsids.size()));
    // Choosing again rewrites the single SERVICE_PROVIDER row instead of adding one.
    QCOMPARE(f.Scalar("SELECT COUNT(*) FROM SERVICE_PROVIDER").toInt(), 1);
    QCOMPARE(f.Scalar("SELECT PROVIDER_NUMBER FROM SERVICE_PROVIDER").toString(), QStringLiteral("2222222B"));
}

void TstScheduleScreens::StartProvider_data()
{
    // The wanted provider number and the one StartProvider should return from the list 1111111A,
    // 2222222B.
    QTest::addColumn<QString>("wanted");
    QTest::addColumn<QString>("start");
    QTest::newRow("named") << "2222222B"
                           << "2222222B";
    // Leading spaces and lower case still match. A number not in the list, an empty name or only
    // part of a number falls back to the first provider.
    QTest::newRow("any case") << " 2222222b"
                              << "2222222B";
    QTest::newRow("not active") << "3333333C"
                                << "1111111A";
    QTest::newRow("none named") << ""
                                << "1111111A";
    QTest::newRow("a part is no match") << "2222"
                                        << "1111111A";
}

void TstScheduleScreens::StartProvider()
{
    QFETCH(QString, wanted);
    QFETCH(QString, start);
    QCOMPARE(TProviderChoice::StartProvider({"1111111A", "2222222B"}, wanted), start);
    // An empty list gives an empty string, whatever was asked for.
    QCOMPARE(TProviderChoice::StartProvider({}, wanted), QString());
}

// QTEST_MAIN creates a full application, as the screens and their widgets need.
QTEST_MAIN(TstScheduleScreens)
#include "tst_ScheduleScreens.moc"
