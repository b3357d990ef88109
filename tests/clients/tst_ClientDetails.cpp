#include "clients/ui/DetailsForm.h"
#include "clients/ui/ExternalClientsForm.h"
#include "core/routines/TClientArchive.h"
#include "core/shell/ClientStrip.h"
#include "tests/clients/ClientFixture.h"
#include "widgets/TDataGrid.h"
#include "widgets/TRecordCard.h"

#include <QAction>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTreeWidget>

using TestSql::Exec;
using TestSql::Scalar;

namespace {

// The details view over the fixture's data module, shown as the main window shows a work area.
struct TDetails
{
    TClientFixture& F;
    TFormContext Context;
    std::unique_ptr<TfrmDetails> Form;

    explicit TDetails(TClientFixture& f) : F(f)
    {
        Context.Data = &f.Dm;
        Context.Settings = &f.Settings;
        Form = std::make_unique<TfrmDetails>(Context);
        Form->setObjectName("frmDetails");
        Form->resize(1200, 800);
        Form->show();
        Form->FormShow();
    }
    ~TDetails() { Form->FormHide(); }

    QLineEdit* Editor(const char* field) const
    {
        auto* edit = qobject_cast<QLineEdit*>(Form->Card()->Editor(QString::fromLatin1(field))->Widget());
        if (!edit)
            qFatal("No line editor for %s", field);
        return edit;
    }
    bool GoTo(qint64 key) { return F.Dm.Clients.Locate("CLIENT_PK", key); }
};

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
    void initTestCase() { qputenv("QUENVAR_NO_KEYRING", "1"); }
    void EditThePhoneAndSave();
    void VoucherIsCheckedAsItIsLeft();
    void AlertStyleAndTabs();
    void DeleteRefusedWithAProcessingClaimArchivedWithout();
    void CopyToExternalClientsNeedsADateOfBirth();
    void CardStyleOrder_data();
    void CardStyleOrder();
    void ExternalClientsSearchAndLeave();
};

void TstClientDetails::EditThePhoneAndSave()
{
    TClientFixture f;
    const qint64 key = f.AddStoredClient("Smith", "John");
    f.Dm.Clients.Refresh();
    TDetails details(f);
    QCOMPARE(details.Form->windowTitle(), QString("Client Details"));
    QVERIFY(details.GoTo(key));
    QCOMPARE(details.Editor("FAMILY_NAME")->text(), QString("Smith"));
    QTest::keyClicks(details.Editor("PHONE_1"), "02 9876 5432");
    QVERIFY(f.Dm.Clients.IsEditing());
    QVERIFY(RunGuarded([&] { f.Dm.Clients.Post(); }));
    QCOMPARE(Scalar(f.Db(), "SELECT PHONE_1 FROM CLIENTS WHERE CLIENT_PK = :K", {{"K", key}}).toString(),
             QString("02 9876 5432"));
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
    QCOMPARE(voucher->text(), QString("ABCDE12345-01002020"));
    QTest::keyClick(voucher, Qt::Key_Return);
    QCOMPARE(f.Messages.Texts().value(0), QString("Invalid Voucher Issue Date! Check the voucher number..."));
    QVERIFY(f.Dm.Clients.FieldValue("OHS_NUMBER").isNull());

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
    QVERIFY(!details.Form->Alert() || !details.Form->Alert()->isVisible());
    QVERIFY(details.GoTo(loud));
    QVERIFY(details.Form->Alert() && details.Form->Alert()->isVisible());
    QCOMPARE(details.Form->Alert()->windowTitle(), QString("Mr Bob Brown"));
    QCOMPARE(details.Form->Alert()->Text(), QString("Needs an interpreter"));
    QCOMPARE(details.Form->CardStyle(), TClientCardStyle::Inactive);
    // The mail tab follows the client.
    QCOMPARE(details.Form->Tabs()->tabText(0), QString("Appointments"));
    QCOMPARE(details.Form->Tabs()->tabText(1), QString("Mail"));
    QTRY_COMPARE(details.Form->MailList()->model()->rowCount(), 1);
    QVERIFY(details.GoTo(quiet));
    QVERIFY(!details.Form->Alert()->isVisible());
    QTRY_COMPARE(details.Form->MailList()->model()->rowCount(), 0);

    details.Form->ResetAppointmentListHeight();
    QCOMPARE(details.Form->AppointmentListHeight(), TfrmDetails::DefaultAppointmentListHeight);
}

void TstClientDetails::DeleteRefusedWithAProcessingClaimArchivedWithout()
{
    TClientFixture f;
    const QString archiveFolder = f.Database.TempDir() + "/Client Archive";
    QDir().mkpath(archiveFolder);
    f.Dm.BackupClientData = [&](qint64 key) {
        TClientArchive(f.Db(), archiveFolder, f.Folders.SettingsFolder).BackupClientData(key);
    };
    const qint64 key = f.AddStoredClient("Archer", "Ann");
    AddClaim(f.Db(), key, "PROCESSING");
    f.Dm.Clients.Refresh();
    TDetails details(f);
    QVERIFY(details.GoTo(key));
    QVERIFY(!RunGuarded([&] { details.Form->NavigatorDataset()->Delete(); }));
    QCOMPARE(f.Messages.Texts().last(),
             QString("This client has claims being processed by Medicare and cannot be deleted!"));
    QCOMPARE(f.Count("SELECT COUNT(*) FROM CLIENTS WHERE CLIENT_PK = :K", {{"K", key}}), 1);
    QVERIFY(QDir(archiveFolder).isEmpty());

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
    details.Form->Card()->findChild<QAction*>("CopytoExternalClients1")->trigger();
    QCOMPARE(f.Messages.Texts().last(), QString("Family Name, Given Name(s) and Date of Birth must be entered!"));
    QCOMPARE(f.Count("SELECT COUNT(*) FROM EXTERNAL_CLIENTS"), 0);

    Exec(f.Db(), "UPDATE CLIENTS SET DOB = '1950-01-02' WHERE CLIENT_PK = :K", {{"K", key}});
    f.Dm.Clients.Refresh();
    QVERIFY(details.GoTo(key));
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
    facts.AddressName = "A";
    facts.HasOhsNumber = ohs;
    facts.Complex = complex;
    facts.HasCompany = company;
    facts.HasInsurer = insurer;
    QCOMPARE(int(ClientCardStyle(facts)), style);
}

void TstClientDetails::ExternalClientsSearchAndLeave()
{
    TClientFixture f;
    Exec(f.Db(), "INSERT INTO EXTERNAL_CLIENTS (CLIENT_PK, FAMILY_NAME, GIVEN_NAME, DOB, LOOKUP_ID) VALUES "
                 "(GEN_ID(EXTERNAL_CLIENTS_GEN, 1), 'Smith', 'Al', '1950-01-01', 'B2')");
    Exec(f.Db(), "INSERT INTO EXTERNAL_CLIENTS (CLIENT_PK, FAMILY_NAME, GIVEN_NAME, DOB, LOOKUP_ID) VALUES "
                 "(GEN_ID(EXTERNAL_CLIENTS_GEN, 1), 'Jones', 'Bo', '1960-01-01', 'A1')");
    TFormContext context;
    context.Data = &f.Dm;
    context.Settings = &f.Settings;
    context.Administrator = true;
    TfrmExternalClients form(context);
    form.setObjectName("frmExternalClients");
    form.show();
    form.FormShow();
    QCOMPARE(f.Dm.PMI.RecordCount(), 2);
    QCOMPARE(f.Dm.PMI.FieldValue("FAMILY_NAME").toString(), QString("Jones"));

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

QTEST_MAIN(TstClientDetails)
#include "tst_ClientDetails.moc"
