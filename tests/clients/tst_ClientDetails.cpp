/*
 * Drives the client details form and the external clients form over a TClientFixture, which
 * supplies a database, data module, settings and a recorder of message boxes. TDetails builds the
 * details form in the context a work area gets and brackets its life with FormShow and FormHide.
 * Tests move the shared Clients dataset with Locate, type into card editors or set fields, then
 * check stored rows with Scalar or Count and the texts Messages recorded. The tests expect
 * RunGuarded to return false when an action is refused and true when it goes through.
 */
#include "clients/ui/DetailsForm.h"
#include "clients/ui/ExternalClientsForm.h"
#include "core/routines/TClientArchive.h"
#include "core/shell/ClientStrip.h"
#include "tests/clients/ClientFixture.h"
#include "widgets/TDataGrid.h"
#include "widgets/TRecordCard.h"

#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QImage>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

using TestSql::Exec;
using TestSql::Scalar;

namespace {

// The details view over the fixture's data module, shown as the main window shows a work area.
struct TDetails
{
    // Borrowed, so the fixture must outlive this object.
    TClientFixture& F;
    // Filled before the form is built, because the form receives it in its constructor.
    TFormContext Context;
    std::unique_ptr<TfrmDetails> Form;

    explicit TDetails(TClientFixture& f) : F(f)
    {
        Context.Data = &f.Dm;
        Context.Settings = &f.Settings;
        Form = std::make_unique<TfrmDetails>(Context);
        Form->setObjectName("frmDetails");
        // Sized and shown before FormShow, so the views have a known size when the list colour
        // test grabs its pixels.
        Form->resize(1200, 800);
        Form->show();
        Form->FormShow();
    }
    // The destructor body runs before the Form member is destroyed, so FormHide still reaches a
    // live form.
    ~TDetails() { Form->FormHide(); }

    // Looks up the card's editor for a field and casts its widget; qFatal stops the run if the
    // field has another widget, such as the combo box that SITE_PK uses, instead of handing back
    // null.
    QLineEdit* Editor(const char* field) const
    {
        auto* edit = qobject_cast<QLineEdit*>(Form->Card()->Editor(QString::fromLatin1(field))->Widget());
        if (!edit)
            qFatal("No line editor for %s", field);
        return edit;
    }
    // The form is bound to the fixture's Clients dataset, so moving the dataset moves the form;
    // false means no row has that key.
    bool GoTo(qint64 key) { return F.Dm.Clients.Locate("CLIENT_PK", key); }
};

// The flag names the column set to 'T', so one helper makes a pending or a processing claim; the
// other columns get fixed placeholder values.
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

class TstClientDetails : public QObject
{
    Q_OBJECT
private slots:
    // Set before any fixture is built, so every test sees it.
    void initTestCase() { qputenv("QUENVAR_NO_KEYRING", "1"); }
    void EditThePhoneAndSave();
    void VoucherIsCheckedAsItIsLeft();
    void AlertStyleAndTabs();
    void DeleteRefusedWithAProcessingClaimArchivedWithout();
    void CopyToExternalClientsNeedsADateOfBirth();
    void CardStyleOrder_data();
    void CardStyleOrder();
    void ExternalClientsSearchAndLeave();
    void LookupsOfferOnlyActiveCodesWhileEditing();
    void ListColoursClientsByCategory();
    void ValidateAddressWhileEditing();
};

void TstClientDetails::EditThePhoneAndSave()
{
    TClientFixture f;
    const qint64 key = f.AddStoredClient("Smith", "John");
    // The client was written straight into the database, and the refresh lets Locate find it.
    f.Dm.Clients.Refresh();
    TDetails details(f);
    QCOMPARE(details.Form->windowTitle(), QString("Client Details"));
    QVERIFY(details.GoTo(key));
    QCOMPARE(details.Editor("FAMILY_NAME")->text(), QString("Smith"));
    QTest::keyClicks(details.Editor("PHONE_1"), "02 9876 5432");
    // Typing alone puts the dataset into edit mode; no explicit Edit is called.
    QVERIFY(f.Dm.Clients.IsEditing());
    QVERIFY(RunGuarded([&] { f.Dm.Clients.Post(); }));
    QCOMPARE(Scalar(f.Db(), "SELECT PHONE_1 FROM CLIENTS WHERE CLIENT_PK = :K", {{"K", key}}).toString(),
             QString("02 9876 5432"));
    // The save also stamps UPDATED, which was empty for the new client.
    QVERIFY(!Scalar(f.Db(), "SELECT UPDATED FROM CLIENTS WHERE CLIENT_PK = :K", {{"K", key}}).isNull());
    // What no one types is shown read-only.
    QVERIFY(details.Editor("CLIENT_PK")->isReadOnly());
    QVERIFY(details.Editor("LIST_NAME")->isReadOnly());
}

void TstClientDetails::VoucherIsCheckedAsItIsLeft()
{
    TClientFixture f;
    const qint64 key = f.AddStoredClient("Smith", "John");
    f.Dm.Clients.Refresh();
    TDetails details(f);
    QVERIFY(details.GoTo(key));
    QLineEdit* voucher = details.Editor("OHS_NUMBER");
    QTest::keyClicks(voucher, "abcde12345-01002020");
    // The editor upper-cases what is typed.
    QCOMPARE(voucher->text(), QString("ABCDE12345-01002020"));
    // Return commits the editor; this issue-date part is refused with a message, and the field
    // stays null.
    QTest::keyClick(voucher, Qt::Key_Return);
    QCOMPARE(f.Messages.Texts().value(0), QString("Invalid Voucher Issue Date! Check the voucher number..."));
    QVERIFY(f.Dm.Clients.FieldValue("OHS_NUMBER").isNull());

    // A number whose issue-date part passes is written to the field on Return and then saved as
    // typed.
    voucher->clear();
    QTest::keyClicks(voucher, "ABCDE12345-29022000");
    QTest::keyClick(voucher, Qt::Key_Return);
    QCOMPARE(f.Dm.Clients.FieldValue("OHS_NUMBER").toString(), QString("ABCDE12345-29022000"));
    QVERIFY(RunGuarded([&] { f.Dm.Clients.Post(); }));
    QCOMPARE(Scalar(f.Db(), "SELECT OHS_NUMBER FROM CLIENTS WHERE CLIENT_PK = :K", {{"K", key}}).toString(),
             QString("ABCDE12345-29022000"));
}

void TstClientDetails::AlertStyleAndTabs()
{
    TClientFixture f;
    const qint64 quiet = f.AddStoredClient("Adams", "Amy");
    const qint64 loud = f.AddStoredClient("Brown", "Bob");
    Exec(f.Db(), "UPDATE CLIENTS SET ALERT = 'Needs an interpreter', TITLE = 'Mr', ACTIVE_CLIENT = 'F' "
                 "WHERE CLIENT_PK = :K", {{"K", loud}});
    Exec(f.Db(), "INSERT INTO MAIL_OUTS (CLIENT_PK, DATE_SENT, TEMPLATE) VALUES (:K, '2024-03-01', 'Recall.rtf')",
         {{"K", loud}});
    f.Dm.Clients.Refresh();
    TDetails details(f);
    QVERIFY(details.GoTo(quiet));
    // A client without an alert may not have created the alert window yet, so null and hidden both
    // pass.
    QVERIFY(!details.Form->Alert() || !details.Form->Alert()->isVisible());
    QVERIFY(details.GoTo(loud));
    QVERIFY(details.Form->Alert() && details.Form->Alert()->isVisible());
    QCOMPARE(details.Form->Alert()->windowTitle(), QString("Mr Bob Brown"));
    QCOMPARE(details.Form->Alert()->Text(), QString("Needs an interpreter"));
    // ACTIVE_CLIENT 'F' gives the Inactive card style, even though the client has an alert.
    QCOMPARE(details.Form->CardStyle(), TClientCardStyle::Inactive);
    // The mail tab follows the client.
    QCOMPARE(details.Form->Tabs()->tabText(0), QString("Appointments"));
    QCOMPARE(details.Form->Tabs()->tabText(1), QString("Mail"));
    // The mail list may fill only after pending events, so QTRY_COMPARE polls until the count
    // matches or times out.
    QTRY_COMPARE(details.Form->MailList()->model()->rowCount(), 1);
    QVERIFY(details.GoTo(quiet));
    QVERIFY(!details.Form->Alert()->isVisible());
    QTRY_COMPARE(details.Form->MailList()->model()->rowCount(), 0);

    // Resetting puts the splitter height back to the class constant.
    details.Form->ResetAppointmentListHeight();
    QCOMPARE(details.Form->AppointmentListHeight(), TfrmDetails::DefaultAppointmentListHeight);
}

void TstClientDetails::DeleteRefusedWithAProcessingClaimArchivedWithout()
{
    TClientFixture f;
    // The archive folder lives in the database's temporary folder, so it goes away with the
    // fixture.
    const QString archiveFolder = f.Database.TempDir() + "/Client Archive";
    QDir().mkpath(archiveFolder);
    // The hook captures the fixture by reference and is only valid while f lives; a delete calls
    // it to write the archive file.
    f.Dm.BackupClientData = [&](qint64 key) {
        TClientArchive(f.Db(), archiveFolder, f.Folders.SettingsFolder).BackupClientData(key);
    };
    const qint64 key = f.AddStoredClient("Archer", "Ann");
    AddClaim(f.Db(), key, "PROCESSING");
    f.Dm.Clients.Refresh();
    TDetails details(f);
    QVERIFY(details.GoTo(key));
    // The delete goes through the form's navigator dataset; while a claim is processing it is
    // refused before any archive is written, so the folder stays empty.
    QVERIFY(!RunGuarded([&] { details.Form->NavigatorDataset()->Delete(); }));
    QCOMPARE(f.Messages.Texts().last(),
             QString("This client has claims being processed by Medicare and cannot be deleted!"));
    QCOMPARE(f.Count("SELECT COUNT(*) FROM CLIENTS WHERE CLIENT_PK = :K", {{"K", key}}), 1);
    QVERIFY(QDir(archiveFolder).isEmpty());

    // With the claim no longer processing, the same delete removes the row and leaves an archive
    // named from the list name and key.
    Exec(f.Db(), "UPDATE CLAIMS SET PROCESSING = 'F' WHERE CLIENT_PK = :K", {{"K", key}});
    QVERIFY(RunGuarded([&] { details.Form->NavigatorDataset()->Delete(); }));
    QCOMPARE(f.Count("SELECT COUNT(*) FROM CLIENTS WHERE CLIENT_PK = :K", {{"K", key}}), 0);
    QVERIFY(QFileInfo::exists(archiveFolder + "/" + TClientArchive::ArchiveName("Archer, Ann", key)));
}

void TstClientDetails::CopyToExternalClientsNeedsADateOfBirth()
{
    TClientFixture f;
    const qint64 key = f.AddStoredClient("Cole", "Cat");
    f.Dm.Clients.Refresh();
    f.Dm.PMI.Open();
    TDetails details(f);
    QVERIFY(details.GoTo(key));
    // The card's menu action is found by object name; the client has no date of birth, so nothing
    // is copied and the required fields are named.
    details.Form->Card()->findChild<QAction*>("CopytoExternalClients1")->trigger();
    QCOMPARE(f.Messages.Texts().last(), QString("Family Name, Given Name(s) and Date of Birth must be entered!"));
    QCOMPARE(f.Count("SELECT COUNT(*) FROM EXTERNAL_CLIENTS"), 0);

    Exec(f.Db(), "UPDATE CLIENTS SET DOB = '1950-01-02' WHERE CLIENT_PK = :K", {{"K", key}});
    f.Dm.Clients.Refresh();
    QVERIFY(details.GoTo(key));
    // After the DOB is set in the database and the dataset refreshed, the form's own method copies
    // the client and fills OBJECT_ID.
    details.Form->CopyToExternalClients();
    QCOMPARE(f.Count("SELECT COUNT(*) FROM EXTERNAL_CLIENTS WHERE FAMILY_NAME = 'Cole' AND OBJECT_ID IS NOT NULL"), 1);
}

void TstClientDetails::CardStyleOrder_data()
{
    QTest::addColumn<bool>("ohs");
    QTest::addColumn<bool>("complex");
    QTest::addColumn<bool>("company");
    QTest::addColumn<bool>("insurer");
    QTest::addColumn<int>("style");
    // Each row sets the four flags and the style expected. OHS beats everything, insurer beats
    // company, and a complex OHS client gets its own style.
    QTest::newRow("private") << false << false << false << false << int(TClientCardStyle::Private);
    QTest::newRow("insurer before company") << false << false << true << true << int(TClientCardStyle::Insured);
    QTest::newRow("company") << false << false << true << false << int(TClientCardStyle::Company);
    QTest::newRow("OHS over all") << true << false << true << true << int(TClientCardStyle::OHS);
    QTest::newRow("OHS complex") << true << true << false << false << int(TClientCardStyle::OHSComplex);
}

void TstClientDetails::CardStyleOrder()
{
    QFETCH(bool, ohs);
    QFETCH(bool, complex);
    QFETCH(bool, company);
    QFETCH(bool, insurer);
    QFETCH(int, style);
    TClientFacts facts;
    // Only the four flags vary between rows; the name is fixed.
    facts.AddressName = "A";
    facts.HasOhsNumber = ohs;
    facts.Complex = complex;
    facts.HasCompany = company;
    facts.HasInsurer = insurer;
    // Compared as int because the style is an enum.
    QCOMPARE(int(ClientCardStyle(facts)), style);
}

void TstClientDetails::ExternalClientsSearchAndLeave()
{
    TClientFixture f;
    // Jones has LOOKUP_ID A1 and Smith B2, so Jones comes first when the list is ordered by Lookup
    // ID.
    Exec(f.Db(), "INSERT INTO EXTERNAL_CLIENTS (CLIENT_PK, FAMILY_NAME, GIVEN_NAME, DOB, LOOKUP_ID) VALUES "
                 "(GEN_ID(EXTERNAL_CLIENTS_GEN, 1), 'Smith', 'Al', '1950-01-01', 'B2')");
    Exec(f.Db(), "INSERT INTO EXTERNAL_CLIENTS (CLIENT_PK, FAMILY_NAME, GIVEN_NAME, DOB, LOOKUP_ID) VALUES "
                 "(GEN_ID(EXTERNAL_CLIENTS_GEN, 1), 'Jones', 'Bo', '1960-01-01', 'A1')");
    TFormContext context;
    context.Data = &f.Dm;
    context.Settings = &f.Settings;
    // Built as an administrator, unlike the details form's context.
    context.Administrator = true;
    TfrmExternalClients form(context);
    form.setObjectName("frmExternalClients");
    form.show();
    form.FormShow();
    QCOMPARE(f.Dm.PMI.RecordCount(), 2);
    QCOMPARE(f.Dm.PMI.FieldValue("FAMILY_NAME").toString(), QString("Jones"));

    // The search fields are upper-cased like the card editors. FamilyName "smi" and GivenName "a"
    // match Smith, Al only, so one row is left.
    QTest::keyClicks(form.findChild<QLineEdit*>("FamilyName"), "smi");
    QTest::keyClicks(form.findChild<QLineEdit*>("GivenName"), "a");
    QVERIFY(form.RunSearch());
    QCOMPARE(f.Dm.PMI.RecordCount(), 1);
    // "New" keeps the family name.
    form.findChild<QPushButton*>("btnNewSearch")->click();
    QCOMPARE(form.findChild<QLineEdit*>("FamilyName")->text(), QString("SMI"));
    QVERIFY(form.findChild<QLineEdit*>("GivenName")->text().isEmpty());

    // Copied into the clients, under the client rules.
    const qint64 key = form.CopyToClients();
    QVERIFY(key > 0);
    QCOMPARE(Scalar(f.Db(), "SELECT FAMILY_NAME FROM CLIENTS WHERE CLIENT_PK = :K", {{"K", key}}).toString(),
             QString("Smith"));

    // Leaving gives the list back whole, by Lookup ID.
    form.FormHide();
    QCOMPARE(f.Dm.PMI.RecordCount(), 2);
    QVERIFY(f.Dm.PMI.First());
    QCOMPARE(f.Dm.PMI.FieldValue("LOOKUP_ID").toString(), QString("A1"));
    QVERIFY(f.Dm.PMI.Sql().Where.isEmpty());
}

namespace {

// Collects a combo box's item texts in display order, for the contains and filter checks below.
QStringList ComboTexts(const QComboBox* combo)
{
    QStringList texts;
    for (int i = 0; i < combo->count(); ++i)
        texts << combo->itemText(i);
    return texts;
}

} // namespace

void TstClientDetails::LookupsOfferOnlyActiveCodesWhileEditing()
{
    TClientFixture f;
    // Key 901 is the inactive site and practitioner and 902 the active one; the client gets both
    // inactive values.
    Exec(f.Db(), "INSERT INTO SITES (SITE_PK, LOCATION, IS_ACTIVE) VALUES (901, 'ALPHA', 'F')");
    Exec(f.Db(), "INSERT INTO SITES (SITE_PK, LOCATION, IS_ACTIVE) VALUES (902, 'BETA', 'T')");
    Exec(f.Db(), "INSERT INTO PRACTITIONERS (PRACTITIONER_PK, FAMILY_NAME, GIVEN_NAME, IS_ACTIVE) "
                 "VALUES (901, 'Retired', 'Rita', 'F')");
    Exec(f.Db(), "INSERT INTO PRACTITIONERS (PRACTITIONER_PK, FAMILY_NAME, GIVEN_NAME, IS_ACTIVE) "
                 "VALUES (902, 'Working', 'Wes', 'T')");
    const qint64 key = f.AddStoredClient("Moss", "May");
    Exec(f.Db(), "UPDATE CLIENTS SET SITE_PK = 901, PRACTITIONER_PK = 901 WHERE CLIENT_PK = :K", {{"K", key}});
    f.Dm.Clients.Refresh();
    TDetails details(f);
    QVERIFY(details.GoTo(key));
    auto* site = qobject_cast<QComboBox*>(details.Form->Card()->Editor("SITE_PK")->Widget());
    auto* practitioner = qobject_cast<QComboBox*>(details.Form->Card()->Editor("PRACTITIONER_PK")->Widget());
    QVERIFY(site && practitioner);
    // Browsing: every code, so that the inactive site the client holds shows by its name.
    QCOMPARE(site->currentText(), QString("ALPHA"));
    QVERIFY(ComboTexts(site).contains("BETA"));
    QCOMPARE(ComboTexts(practitioner).filter("Retired").size(), 1);

    // While browsing, codes are listed in key order, so 901 comes before 902.
    QVERIFY(site->findData("901") < site->findData("902"));

    // Editing: the active ones only; the client's own inactive values still show, after the list.
    QVERIFY(RunGuarded([&] { f.Dm.Clients.Edit(); }));
    QCOMPARE(site->currentText(), QString("ALPHA"));
    // In edit mode the inactive 901 is appended as the last item so the current value still shows;
    // the active 902 is listed, though not as the first item.
    QCOMPARE(site->findData("901"), site->count() - 1);
    QVERIFY(site->findData("902") > 0);
    QCOMPARE(practitioner->findData("901"), practitioner->count() - 1);
    QVERIFY(practitioner->findData("902") > 0);
    // Picking the active site writes it; after the cancel the whole list is back.
    emit site->activated(site->findData("902"));
    QCOMPARE(f.Dm.Clients.FieldValue("SITE_PK").toLongLong(), 902);
    // Answers the question the cancel asks, so the change is dropped without stopping the test.
    f.Messages.Answer(true);
    QVERIFY(RunGuarded([&] { f.Dm.Clients.Cancel(); }));
    QCOMPARE(site->currentText(), QString("ALPHA"));
    // After the cancel the browsing list, in key order, is back.
    QVERIFY(site->findData("901") < site->findData("902"));
}

void TstClientDetails::ListColoursClientsByCategory()
{
    TClientFixture f;
    // One client of each category, named so that the list shows them in this order.
    const qint64 ohs = f.AddStoredClient("Aa", "Ohs", "ABCDE12345");
    const qint64 company = f.AddStoredClient("Ab", "Company");
    const qint64 insured = f.AddStoredClient("Ac", "Insured");
    const qint64 inactive = f.AddStoredClient("Ad", "Inactive");
    const qint64 both = f.AddStoredClient("Ae", "Both");
    f.AddStoredClient("Af", "Private");
    // Company 5 and insurer 6 are put straight into the database; "Both" gets the two.
    Exec(f.Db(), "UPDATE CLIENTS SET COMPANY_PK = 5 WHERE CLIENT_PK IN (:A, :B)", {{"A", company}, {"B", both}});
    Exec(f.Db(), "UPDATE CLIENTS SET INSURER_PK = 6 WHERE CLIENT_PK IN (:A, :B)", {{"A", insured}, {"B", both}});
    // The inactive client also has an OHS number, yet it is expected in the Inactive colour, so
    // inactivity wins over OHS in the list.
    Exec(f.Db(), "UPDATE CLIENTS SET ACTIVE_CLIENT = 'F', OHS_NUMBER = 'XYZAB12345' WHERE CLIENT_PK = :K",
         {{"K", inactive}});
    Q_UNUSED(ohs);
    f.Dm.Clients.Refresh();
    TDetails details(f);
    QTreeView* view = details.Form->List()->View();
    // Waits for the tree's model to fill before drawing.
    QTRY_VERIFY(view->model()->rowCount() >= 6);
    // The list's rows as drawn, each sampled right of its name (the current row's selection aside).
    QVERIFY(details.GoTo(ohs));
    QCoreApplication::processEvents();
    view->clearSelection();
    view->setCurrentIndex({});
    const QImage drawn = view->viewport()->grab().toImage();
    const auto colourOf = [&](int row) {
        // Takes the column under x = 5 and samples 3 pixels inside the cell's right edge, halfway
        // down, so the sample avoids the text at the left.
        const QRect cell = view->visualRect(view->model()->index(row, view->header()->logicalIndexAt(5)));
        return QColor(drawn.pixel(cell.right() - 3, cell.center().y()));
    };
    QCOMPARE(colourOf(0), ClientCardColour(TClientCardStyle::OHS));
    QCOMPARE(colourOf(1), ClientCardColour(TClientCardStyle::Company));
    QCOMPARE(colourOf(2), ClientCardColour(TClientCardStyle::Insured));
    QCOMPARE(colourOf(3), ClientCardColour(TClientCardStyle::Inactive));
    // The list puts a company before an insurer (the card does the opposite).
    QCOMPARE(colourOf(4), ClientCardColour(TClientCardStyle::Company));
    // A private client keeps the list's own (alternating) colour.
    QCOMPARE(colourOf(5), view->palette().color(QPalette::AlternateBase));
}

void TstClientDetails::ValidateAddressWhileEditing()
{
    TClientFixture f;
    // BONDI with postcode 2026 is the only postcode entry.
    Exec(f.Db(), "INSERT INTO POSTCODES (LOCATION, POSTCODE) VALUES ('BONDI', '2026')");
    const qint64 key = f.AddStoredClient("Page", "Pat");
    f.Dm.Clients.Refresh();
    TDetails details(f);
    QVERIFY(details.GoTo(key));
    auto* validate = details.Form->findChild<QAction*>("ValidateAddress");
    QVERIFY(validate && details.Form->Card()->findChild<QToolButton*>("btnValidateAddress"));
    // While browsing, the action is disabled.
    QVERIFY(!validate->isEnabled());

    // The city is listed but the postcode disagrees, and the contact city is not in the list at
    // all.
    QVERIFY(RunGuarded([&] {
        f.Dm.Clients.Edit();
        f.Dm.Clients.FieldByName("CITY").SetValue("Bondi");
        f.Dm.Clients.FieldByName("POSTCODE").SetValue("2000");
        f.Dm.Clients.FieldByName("CONTACT_CITY").SetValue("Nowhere");
    }));
    QVERIFY(validate->isEnabled());
    // The queued yes accepts the offer to use 2026. The second message only reports the unknown
    // contact city.
    f.Messages.Answer(true);
    validate->trigger();
    QCOMPARE(f.Messages.Texts().value(0), QString("Address: the postcode of BONDI is 2026, not 2000.\r\rUse 2026?"));
    QCOMPARE(f.Dm.Clients.FieldValue("POSTCODE").toString(), QString("2026"));
    QCOMPARE(f.Messages.Texts().value(1), QString("Contact Address: \"NOWHERE\" is not in the postcode list."));

    f.Messages.Clear();
    // With the contact city cleared, only the confirmation is shown.
    QVERIFY(RunGuarded([&] { f.Dm.Clients.FieldByName("CONTACT_CITY").SetValue(QVariant()); }));
    validate->trigger();
    QCOMPARE(f.Messages.Texts(), QStringList{"The address agrees with the postcode list."});
    QVERIFY(RunGuarded([&] { f.Dm.Clients.Post(); }));
    // Once the record is saved the action is disabled again.
    QVERIFY(!validate->isEnabled());
}

QTEST_MAIN(TstClientDetails)
#include "tst_ClientDetails.moc"
