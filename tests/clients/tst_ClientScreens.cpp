/*
 * Drives the client dialogs and the search form through their widgets, using TClientFixture for a
 * database, a data module and a scripted messenger whose collected texts the tests compare.
 * Widgets are looked up by object name. Type clears a line edit and types into it key by key, so
 * the forms' own handling of typing and of Return takes part. Click fails the test unless the
 * button is enabled when it is pressed. Each test builds its own fixture, so rows added in one
 * test are not seen by another.
 */
#include "clients/PdfKeyCipher.h"
#include "clients/ui/AddAddressForm.h"
#include "clients/ui/AddClientForm.h"
#include "clients/ui/SearchForm.h"
#include "clients/ui/SelectAddressDialog.h"
#include "tests/clients/ClientFixture.h"
#include "widgets/TDataGrid.h"
#include "widgets/TDateEdit.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>

using TestSql::Exec;
using TestSql::Scalar;

namespace {

// This is the exact text the add-client dialog shows for a refused voucher. It is compared both
// after Return in the voucher editor and after Save.
const QString BadDateText = QStringLiteral("Invalid Voucher Issue Date! Check the voucher number...");

// Aborts the whole run with qFatal when no editor has that object name, because every later step
// would act on a missing widget.
QLineEdit* Edit(QWidget* form, const char* name)
{
    auto* edit = form->findChild<QLineEdit*>(QString::fromLatin1(name));
    if (!edit)
        qFatal("No editor %s", name);
    return edit;
}

// Clearing first makes the typed text replace whatever the editor held. keyClicks sends real key
// events, so the upper-casing checked in the tests happens as each character arrives.
void Type(QWidget* form, const char* name, const QString& text)
{
    QLineEdit* edit = Edit(form, name);
    edit->clear();
    QTest::keyClicks(edit, text);
}

void Click(QWidget* form, const char* name)
{
    auto* button = form->findChild<QPushButton*>(QString::fromLatin1(name));
    if (!button)
        qFatal("No button %s", name);
    // QVERIFY returns only from this helper. On a disabled button the click is skipped, and the
    // caller keeps running with the test already marked failed.
    QVERIFY(button->isEnabled());
    button->click();
}

} // namespace

class TstClientScreens : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { qputenv("QUENVAR_NO_KEYRING", "1"); }
    void AddClientRefusesABadVoucherAndSavesAGoodOne();
    void AddClientForAnExternalClient();
    void AddClientPostcodeFollowsTheCity();
    void AddAddressMasksAndSealsThePassword();
    void SelectAddressPreviewsAndLoadsTheNote();
    void SearchFindsAndGoesToTheClient();
    void SearchTable_data();
    void SearchTable();
};

void TstClientScreens::AddClientRefusesABadVoucherAndSavesAGoodOne()
{
    TClientFixture f;
    TfrmAddClient dialog(f.Dm);
    // Key -1 opens the dialog for a new row, and false picks the CLIENTS layout rather than the
    // external-client one used in the next test.
    dialog.SetClient(-1, false);
    QCOMPARE(dialog.windowTitle(), QString("Add New Client"));
    Type(&dialog, "FAMILY_NAME", "Smith");
    Type(&dialog, "GIVEN_NAME", "John");
    // Typed in any case, the voucher is kept in capitals.
    Type(&dialog, "OHS_NUMBER", "abcde12345-31022020");
    QCOMPARE(Edit(&dialog, "OHS_NUMBER")->text(), QString("ABCDE12345-31022020"));
    // Leaving the row says what is wrong at once.
    QTest::keyClick(Edit(&dialog, "OHS_NUMBER"), Qt::Key_Return);
    // value(0) gives an empty string when no message arrived, so the compare fails instead of
    // indexing past the end.
    QCOMPARE(f.Messages.Texts().value(0), BadDateText);
    f.Messages.Clear();

    // Saving with the same voucher repeats the one message, leaves the dialog unaccepted and
    // writes no row.
    Click(&dialog, "btnSave");
    QCOMPARE(f.Messages.Texts(), QStringList{BadDateText});
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QCOMPARE(f.Count("SELECT COUNT(*) FROM CLIENTS WHERE FAMILY_NAME = 'Smith'"), 0);

    f.Messages.Clear();
    // With a different date part the voucher passes, so Save closes the dialog as Accepted and
    // exposes the new key.
    Type(&dialog, "OHS_NUMBER", "ABCDE12345-29022000");
    Click(&dialog, "btnSave");
    QVERIFY(f.Messages.Texts().isEmpty());
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    const qint64 key = dialog.ClientKey();
    QVERIFY(key > 0);
    QCOMPARE(Scalar(f.Db(), "SELECT OHS_NUMBER FROM CLIENTS WHERE CLIENT_PK = :K", {{"K", key}}).toString(),
             QString("ABCDE12345-29022000"));
    // OBJECT_ID and ON_MAILING_LIST were never typed, so these checks show that the save fills
    // them itself.
    QVERIFY(!Scalar(f.Db(), "SELECT OBJECT_ID FROM CLIENTS WHERE CLIENT_PK = :K", {{"K", key}}).isNull());
    QCOMPARE(Scalar(f.Db(), "SELECT ON_MAILING_LIST FROM CLIENTS WHERE CLIENT_PK = :K", {{"K", key}}).toString(),
             QString("T"));

    // A second client with the same ten characters is stopped with the first one's name.
    TfrmAddClient second(f.Dm);
    second.SetClient(-1, false);
    Type(&second, "FAMILY_NAME", "Jones");
    Type(&second, "GIVEN_NAME", "Mary");
    Type(&second, "OHS_NUMBER", "ABCDE12345-01012020");
    f.Messages.Clear();
    Click(&second, "btnSave");
    // The clash message names the stored client in capitals, as family name then given name.
    QCOMPARE(f.Messages.Texts(), QStringList{"Client SMITH, JOHN already has this OHS Number!"});
    QCOMPARE(f.Count("SELECT COUNT(*) FROM CLIENTS WHERE FAMILY_NAME = 'Jones'"), 0);
}

void TstClientScreens::AddClientForAnExternalClient()
{
    TClientFixture f;
    TfrmAddClient dialog(f.Dm);
    dialog.SetClient(-1, true);
    for (const char* hidden : {"SITE_PK", "ON_MAILING_LIST", "PRACTITIONER_PK", "OHS_NUMBER"})
        QVERIFY2(!dialog.IsRowShown(hidden), hidden);
    QVERIFY(dialog.IsRowShown("EXTERNAL_ID"));
    Type(&dialog, "FAMILY_NAME", "Brown");
    Type(&dialog, "GIVEN_NAME", "Ann");
    Click(&dialog, "btnSave");
    // An external client needs a date of birth, so the first Save stops with this message and
    // nothing reaches EXTERNAL_CLIENTS.
    QCOMPARE(f.Messages.Texts(), QStringList{"Date of Birth must be entered for External Clients!"});
    QCOMPARE(f.Count("SELECT COUNT(*) FROM EXTERNAL_CLIENTS"), 0);

    // DOB is a TDateEdit rather than a line edit, so it is set directly instead of through Type.
    dialog.findChild<TDateEdit*>("DOB")->SetDate(QDate(1950, 3, 4));
    Click(&dialog, "btnSave");
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    const qint64 key = dialog.ClientKey();
    QVERIFY(!Scalar(f.Db(), "SELECT OBJECT_ID FROM EXTERNAL_CLIENTS WHERE CLIENT_PK = :K", {{"K", key}}).isNull());

    // Opened on that row, the dialog updates it.
    TfrmAddClient update(f.Dm);
    update.SetClient(key, true);
    QCOMPARE(update.windowTitle(), QString("Update Client Details"));
    QCOMPARE(Edit(&update, "FAMILY_NAME")->text(), QString("Brown"));
    // SEX was never given when Brown was added, yet it loads as U.
    QCOMPARE(update.findChild<QComboBox*>("SEX")->currentData().toString(), QString("U"));
    Type(&update, "PHONE_1", "02 5555 1234");
    Click(&update, "btnSave");
    QCOMPARE(update.result(), int(QDialog::Accepted));
    QCOMPARE(Scalar(f.Db(), "SELECT PHONE_1 FROM EXTERNAL_CLIENTS WHERE CLIENT_PK = :K", {{"K", key}}).toString(),
             QString("02 5555 1234"));
}

void TstClientScreens::AddClientPostcodeFollowsTheCity()
{
    TClientFixture f;
    // This lookup row is what lets the city BONDI supply a postcode; NOWHERE has no row.
    Exec(f.Db(), "INSERT INTO POSTCODES (LOCATION, POSTCODE) VALUES ('BONDI', '2026')");
    TfrmAddClient dialog(f.Dm);
    dialog.SetClient(-1, false);
    // A postcode typed already stays, whatever the city.
    Type(&dialog, "POSTCODE", "2000");
    Type(&dialog, "CITY", "nowhere");
    QTest::keyClick(Edit(&dialog, "CITY"), Qt::Key_Return);
    QCOMPARE(Edit(&dialog, "POSTCODE")->text(), QString("2000"));
    // Emptying POSTCODE is what allows the next Return in CITY to fill it.
    Edit(&dialog, "POSTCODE")->clear();
    Type(&dialog, "CITY", "bondi");
    // The city editor upper-cases while typing, so the lookup runs on BONDI and finds the row
    // inserted above.
    QCOMPARE(Edit(&dialog, "CITY")->text(), QString("BONDI"));
    QTest::keyClick(Edit(&dialog, "CITY"), Qt::Key_Return);
    QCOMPARE(Edit(&dialog, "POSTCODE")->text(), QString("2026"));
}

void TstClientScreens::AddAddressMasksAndSealsThePassword()
{
    TClientFixture f;
    // The dialog takes the fixture's cipher, so the test can open what was sealed with the same
    // keys.
    TfrmAddAddress dialog(f.Dm, f.Rules.Cipher());
    QCOMPARE(dialog.windowTitle(), QString("Add Address"));
    // The editor masks its display, but Type below still puts the plain password into it.
    QCOMPARE(Edit(&dialog, "PDF_KEY")->echoMode(), QLineEdit::Password);
    QVERIFY(dialog.IsRowShown("PROVIDER_NUMBER"));
    QVERIFY(!dialog.IsRowShown("SITE_PK"));
    Type(&dialog, "FAMILY_NAME", "Hart");
    Type(&dialog, "GIVEN_NAME", "Ivy");
    Type(&dialog, "PDF_KEY", "s3cret");
    Type(&dialog, "EXTERNAL_ID", "X1");
    Click(&dialog, "btnSave");
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    const qint64 key = dialog.AddressKey();
    const QString stored =
        Scalar(f.Db(), "SELECT PDF_KEY FROM ADDRESS_BOOK WHERE ADDRESS_PK = :K", {{"K", key}}).toString();
    // IsSealed works on the stored text alone, while Open needs the fixture's cipher and gives
    // back the typed password.
    QVERIFY(TPdfKeyCipher::IsSealed(stored));
    QCOMPARE(f.Rules.Cipher().Open(stored).value_or(QString()), QString("s3cret"));
    QVERIFY(!Scalar(f.Db(), "SELECT OBJECT_ID FROM ADDRESS_BOOK WHERE ADDRESS_PK = :K", {{"K", key}}).isNull());
}

void TstClientScreens::SelectAddressPreviewsAndLoadsTheNote()
{
    TClientFixture f;
    // One client with both a home and a contact address, so the client and contact sources give
    // different previews.
    Exec(f.Db(), "INSERT INTO CLIENTS (CLIENT_PK, TITLE, FAMILY_NAME, GIVEN_NAME, ADDRESS_LINE_1, CITY, POSTCODE, "
                 "CONTACT_NAME, CONTACT_ADDRESS_LINE_1, CONTACT_CITY, CONTACT_POSTCODE) VALUES (GEN_ID(CLIENTS_GEN, 1), "
                 "'Mr', 'Smith', 'John', '1 Main St', 'BONDI', '2026', 'Mary Smith', '9 High St', 'MANLY', '2095')");
    Exec(f.Db(), "INSERT INTO ADDRESS_BOOK (ADDRESS_PK, TITLE, FAMILY_NAME, GIVEN_NAME, CITY, POSTCODE) "
                 "VALUES (77, 'Dr', 'Who', 'Tom', 'SYDNEY', '2000')");
    // Refresh reloads the shared Clients dataset, so Locate can find the row inserted by SQL.
    f.Dm.Clients.Refresh();
    QVERIFY(f.Dm.Clients.Locate("FAMILY_NAME", "Smith"));

    QString used;
    // The callback receives the chosen text block when Use Address is clicked, and here it only
    // records it.
    TdlgSelectAddress dialog(f.Dm, [&used](const QString& block) { used = block; });
    // The default source is the current client. The preview is title, given and family name, then
    // the address line, then city and postcode separated by two spaces.
    QCOMPARE(dialog.Preview(), QString("Mr John Smith\n1 Main St\nBONDI  2026"));
    QVERIFY(!dialog.findChild<QComboBox*>("cbAddressBookItem")->isEnabled());
    dialog.SetIncludeSalutation(true);
    // The salutation adds two blank lines, a Dear line with title and family name, and a closing
    // blank line.
    QCOMPARE(dialog.Preview(), QString("Mr John Smith\n1 Main St\nBONDI  2026\n\n\nDear Mr Smith\n\n"));
    dialog.SetSource(TdlgSelectAddress::TSource::ClientContact);
    // From the contact address, CONTACT_NAME is used whole, both as the name and in the
    // salutation.
    QCOMPARE(dialog.Preview(), QString("Mary Smith\n9 High St\nMANLY  2095\n\n\nDear Mary Smith\n\n"));
    dialog.SetSource(TdlgSelectAddress::TSource::AddressBook);
    QVERIFY(dialog.findChild<QComboBox*>("cbAddressBookItem")->isEnabled());
    // 77 is the fixed key given to the address book row inserted above.
    QVERIFY(dialog.SelectAddressBookItem(77));
    dialog.SetIncludeSalutation(false);
    // The address book row has no address line, so the preview goes straight from the name to the
    // city and postcode.
    QCOMPARE(dialog.Preview(), QString("Dr Tom Who\nSYDNEY  2000"));
    Click(&dialog, "btnUseAddress");
    QCOMPARE(used, QString("Dr Tom Who\nSYDNEY  2000"));
    QCOMPARE(dialog.result(), int(QDialog::Accepted));

    // Into a note: the record goes into edit and the note keeps what it held.
    QTextEdit note;
    note.setPlainText("Dear colleague");
    QTextCursor start = note.textCursor();
    start.movePosition(QTextCursor::Start);
    note.setTextCursor(start);
    // IntoNote builds the callback the dialog would call, and calling it directly inserts at the
    // cursor. The cursor was moved to the start, so the block lands before the old text.
    TdlgSelectAddress::IntoNote(f.Dm.Clients, note)("Dr Tom Who\n");
    QVERIFY(f.Dm.Clients.IsEditing());
    QCOMPARE(note.toPlainText(), QString("Dr Tom Who\nDear colleague"));
    // Discard drops the edit that IntoNote started on Clients.
    f.Dm.Clients.Discard();
}

void TstClientScreens::SearchFindsAndGoesToTheClient()
{
    TClientFixture f;
    // Osmith contains SMI without starting with it, so a prefix search must leave it out while
    // still finding Smithers.
    for (const char* family : {"Smith", "Smithers", "Jones", "Osmith"})
        f.AddStoredClient(QString::fromLatin1(family), "Pat");
    f.Dm.Clients.Refresh();
    // The form runs its queries through the data module's shared qrySearch, which the test later
    // moves and reads directly.
    TfrmSearch search(f.Dm, f.Dm.qrySearch);
    qint64 wentTo = -1;
    search.GoToClientHandler = [&wentTo](qint64 key) { wentTo = key; };
    search.show();
    QVERIFY(!search.findChild<QPushButton*>("btnGoToClient")->isEnabled());

    Type(&search, "FamilyName", "smi");
    QCOMPARE(Edit(&search, "FamilyName")->text(), QString("SMI"));
    QTest::keyClick(Edit(&search, "FamilyName"), Qt::Key_Return);
    // Two of the four match: Smith and Smithers pass the prefix, while Jones and Osmith do not.
    QCOMPARE(search.CountText(), QString("2 records"));
    QCOMPARE(search.findChild<QLabel*>("cxHeaderNote")->text(), QString("2 records"));
    QVERIFY(search.findChild<QPushButton*>("btnGoToClient")->isEnabled());
    QVERIFY(search.findChild<QPushButton*>("btnPrintSearch")->isEnabled());
    // QTRY_COMPARE keeps processing events until the grid model reports two rows or the timeout
    // passes.
    QTRY_COMPARE(search.Grid()->Model()->rowCount(), 2);
    QCOMPARE(search.Grid()->Model()->headerData(0, Qt::Horizontal).toString(), QString("Client"));
    // The Client column shows family name, a comma and the given name, with Smith sorted ahead of
    // Smithers.
    QCOMPARE(search.Grid()->Model()->data(search.Grid()->Model()->index(0, 0)).toString(), QString("Smith, Pat"));

    // Going to the second row's client.
    QVERIFY(f.Dm.qrySearch.MoveTo(1));
    Click(&search, "btnGoToClient");
    QCOMPARE(wentTo, f.Dm.qrySearch.FieldValue("CLIENT_PK").toLongLong());
    QCOMPARE(Scalar(f.Db(), "SELECT FAMILY_NAME FROM CLIENTS WHERE CLIENT_PK = :K", {{"K", wentTo}}).toString(),
             QString("Smithers"));
    // Without the main window the shared client list stands on the client.
    search.GoToClientHandler = {};
    QVERIFY(search.GoToClient());
    QCOMPARE(f.Dm.Clients.FieldValue("CLIENT_PK").toLongLong(), wentTo);

    // Printing needs the right.
    f.Messages.Clear();
    Click(&search, "btnPrintSearch");
    // The fixture's login lacks the print right, so the enabled button only reports this refusal.
    QCOMPARE(f.Messages.Texts(), QStringList{"Your database login does not allow you to print this table!"});

    // The cards show the same clients.
    search.ShowCards(true);
    QTRY_COMPARE(search.findChild<QListView*>("cxCards")->model()->rowCount(), 2);
    // The card text begins with the same list name as the grid's first row; startsWith allows for
    // further lines on the card.
    QVERIFY(search.findChild<QListView*>("cxCards")->model()->index(0, 0).data().toString().startsWith("Smith, Pat"));

    // "New" clears every criterion and sets Active back to All.
    search.findChild<QComboBox*>("Active")->setCurrentIndex(2);
    Click(&search, "btnNewSearch");
    QVERIFY(Edit(&search, "FamilyName")->text().isEmpty());
    QCOMPARE(search.findChild<QComboBox*>("Active")->currentText(), QString("All"));
}

void TstClientScreens::SearchTable_data()
{
    // Each row gives the search editor's object name, the text typed into it and the family names
    // expected back.
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("found");
    // The PK marker is swapped for Smith's real key in SearchTable, because the key only exists
    // once the row is added.
    QTest::newRow("Client PK alone") << "ClientPk" << "PK" << QStringList{"Smith"};
    // No family name begins with the literal SM%, so an empty result shows that % is not a
    // wildcard.
    QTest::newRow("percent is literal") << "FamilyName" << "SM%" << QStringList{};
    // Only Smith's PHONE_2 begins with 04, since both PHONE_1 values begin with 02.
    QTest::newRow("phone on the second number") << "Phone" << "04" << QStringList{"Smith"};
    // Both postcodes, 2026 and 2000, begin with 20.
    QTest::newRow("postcode") << "Postcode" << "20" << QStringList{"Smith", "Jones"};
}

void TstClientScreens::SearchTable()
{
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(QStringList, found);
    TClientFixture f;
    const qint64 smith = f.AddStoredClient("Smith", "Pat");
    const qint64 jones = f.AddStoredClient("Jones", "Pat");
    Exec(f.Db(), "UPDATE CLIENTS SET PHONE_1 = '02 9999 1111', PHONE_2 = '0412 345 678', POSTCODE = '2026' "
                 "WHERE CLIENT_PK = :K", {{"K", smith}});
    Exec(f.Db(), "UPDATE CLIENTS SET PHONE_1 = '02 4444 1111', POSTCODE = '2000' WHERE CLIENT_PK = :K",
         {{"K", jones}});
    TfrmSearch search(f.Dm, f.Dm.qrySearch);
    // The key is filled in here because the generator assigns it inside AddStoredClient.
    if (text == u"PK") {
        text = QString::number(smith);
        // The family name does not count beside the key.
        Type(&search, "FamilyName", "ZZZ");
    }
    // field doubles as the editor's object name, converted to Latin-1 for the Type helper.
    Type(&search, field.toLatin1().constData(), text);
    // RunSearch is called directly rather than through Return, so the test does not depend on key
    // handling.
    QVERIFY(search.RunSearch());
    QStringList names;
    for (f.Dm.qrySearch.First(); !f.Dm.qrySearch.Eof(); f.Dm.qrySearch.Next())
        names << f.Dm.qrySearch.FieldValue("LIST_NAME").toString().section(',', 0, 0);
    // Both lists are sorted so the comparison ignores the row order of the query.
    names.sort();
    found.sort();
    QCOMPARE(names, found);
    QCOMPARE(search.CountText(), QString("%1 records").arg(found.size()));
    // Go To Client is enabled exactly when at least one row came back.
    QCOMPARE(search.findChild<QPushButton*>("btnGoToClient")->isEnabled(), !found.isEmpty());
}

QTEST_MAIN(TstClientScreens)
#include "tst_ClientScreens.moc"
