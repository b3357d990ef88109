/*
 * Checks that link objects bind ordinary Qt editors to fields of a client dataset and carry values
 * both ways. A fixture fills a test database with two practitioners and two clients, then opens a
 * practitioners dataset and a clients dataset that has a practitioner lookup and installed rules.
 * A sample card binds one editor of each kind to the clients dataset. The tests drive those
 * editors with simulated keys and clicks, then check the dataset state, the field values, the
 * stored rows and any messages shown. A last test checks a date box that takes words standing for
 * today.
 */
#include "core/data/TDataSession.h"
#include "core/data/TDataset.h"
#include "core/dm/TDatasetRules.h"
#include "core/dm/TableRules.h"
#include "core/messages/TScriptedMessenger.h"
#include "tests/support/SqlHelpers.h"
#include "tests/support/TTestDatabase.h"
#include "widgets/TDataLinks.h"
#include "widgets/TDateEdit.h"
#include "widgets/TRichTextEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QVBoxLayout>

namespace {

using TestSql::Exec;
using TestSql::Scalar;

// A client card as a screen would build it: one editor of each kind, each bound by a link.
class TSampleClientCard : public QWidget
{
public:
    // The layout made on this card reparents every editor added to it to the card, so Editor() can
    // find each one by its object name.
    explicit TSampleClientCard(TDataset& clients)
    {
        auto* layout = new QVBoxLayout(this);
        auto add = [&](QWidget* editor, const char* name) {
            editor->setObjectName(QString::fromLatin1(name));
            layout->addWidget(editor);
        };
        auto* family = new QLineEdit;
        add(family, "edFamilyName");
        new TLineEditLink(family, clients, "FAMILY_NAME");
        auto* amount = new QLineEdit;
        add(amount, "edMaintenanceAmount");
        new TLineEditLink(amount, clients, "MAINTENANCE_AMOUNT");
        auto* listName = new QLineEdit;
        add(listName, "edListName");
        new TLineEditLink(listName, clients, "LIST_NAME");
        auto* dob = new QDateEdit;
        add(dob, "edDob");
        new TDateEditLink(dob, clients, "DOB");
        auto* active = new QCheckBox(QStringLiteral("Active"));
        add(active, "cbActive");
        new TCheckBoxLink(active, clients, "ACTIVE_CLIENT");
        auto* practitioner = new QComboBox;
        add(practitioner, "cbPractitioner");
        new TLookupComboLink(practitioner, clients, "PRACTITIONER");
        auto* notes = new QPlainTextEdit;
        add(notes, "mmNotes");
        new TMemoLink(notes, clients, "NOTES");
        auto* alert = new TRichTextEdit;
        add(alert, "reAlert");
        new TRichTextLink(alert, clients, "ALERT");
    }

    // findChild searches all descendants by type and object name and returns null when nothing
    // matches.
    template<class T> T* Editor(const char* name) const { return findChild<T*>(QString::fromLatin1(name)); }
};

// Members are built in declaration order. Session needs Database, Scope is built from Messages,
// and both datasets need Session, so this order has to stay.
struct TFixture
{
    TTestDatabase Database;
    TDataSession Session{Database.Db()};
    TScriptedMessenger Messages;
    TMessengerScope Scope{Messages};
    TDatasetRules Rules;
    TDataset Practitioners{Session, QStringLiteral("Practitioners")};
    TDataset Clients{Session, QStringLiteral("Clients")};

    // Rules are declared before any row is inserted, and Practitioners is opened before Clients
    // gets its lookup. Rules are installed before Clients opens, so they apply from the first row
    // shown.
    TFixture()
    {
        // What new rows get and which text is tidied, as the data module declares it.
        DeclareTableRules(Session);
        Exec(Database.Db(), "INSERT INTO PRACTITIONERS (PRACTITIONER_PK, FAMILY_NAME) VALUES (1, 'Smith')");
        Exec(Database.Db(), "INSERT INTO PRACTITIONERS (PRACTITIONER_PK, FAMILY_NAME) VALUES (2, 'Jones')");
        Exec(Database.Db(), "INSERT INTO CLIENTS (FAMILY_NAME, DOB, PRACTITIONER_PK, NOTES, ALERT, "
                            "MAINTENANCE_AMOUNT) VALUES ('Able', '1940-05-06', 1, 'first notes', 'Hard of hearing', 7)");
        // Baker gives only a family name, so its other columns are left empty. The tests expect
        // Able as the first row and Baker as the second.
        Exec(Database.Db(), "INSERT INTO CLIENTS (FAMILY_NAME) VALUES ('Baker')");
        Practitioners.SetSql("SELECT * FROM PRACTITIONERS ORDER BY FAMILY_NAME");
        Practitioners.Open();
        Clients.SetSql("SELECT * FROM CLIENTS ORDER BY LIST_NAME, CLIENT_PK");
        // PRACTITIONER shows the FAMILY_NAME of the practitioner whose key equals the client's
        // PRACTITIONER_PK. Able has key 1, so the combo shows Smith out of two entries.
        Clients.AddLookupField("PRACTITIONER", "PRACTITIONER_PK", Practitioners, "PRACTITIONER_PK", "FAMILY_NAME");
        Rules.SetClients(&Clients);
        Rules.Install(Clients);
        Clients.Open();
    }
};

} // namespace

class TstDataLinks : public QObject
{
    Q_OBJECT
private slots:
    void EditorsShowTheRowAndEditThroughTheFields();
    void RefusedInputAndCancelChangeNothing();
    void DisabledControlsHoldTheEditors();
    void DateBoxTakesNow_data();
    void DateBoxTakesNow();
};

void TstDataLinks::EditorsShowTheRowAndEditThroughTheFields()
{
    TFixture f;
    TSampleClientCard card(f.Clients);
    card.show();
    auto* family = card.Editor<QLineEdit>("edFamilyName");
    auto* amount = card.Editor<QLineEdit>("edMaintenanceAmount");
    auto* dob = card.Editor<QDateEdit>("edDob");
    auto* active = card.Editor<QCheckBox>("cbActive");
    auto* practitioner = card.Editor<QComboBox>("cbPractitioner");
    auto* notes = card.Editor<QPlainTextEdit>("mmNotes");
    auto* alert = card.Editor<TRichTextEdit>("reAlert");

    QCOMPARE(family->text(), QStringLiteral("Able"));
    // The stored 7 is shown with two decimal places.
    QCOMPARE(amount->text(), QStringLiteral("7.00"));
    QCOMPARE(dob->date(), QDate(1940, 5, 6));
    QVERIFY(active->isChecked() == f.Clients.FieldByName("ACTIVE_CLIENT").AsBoolean());
    QCOMPARE(practitioner->currentText(), QStringLiteral("Smith"));
    QCOMPARE(practitioner->count(), 2);
    QCOMPARE(notes->toPlainText(), QStringLiteral("first notes"));
    QCOMPARE(alert->toPlainText(), QStringLiteral("Hard of hearing"));
    QVERIFY(card.Editor<QLineEdit>("edListName")->isReadOnly()); // computed
    QVERIFY(!family->isReadOnly());
    QVERIFY(!alert->IsEditing()); // the row is not in edit

    // Typing puts the row into edit; the value is written when the user is done with the editor.
    QTest::keyClicks(family, "-Smith");
    QCOMPARE(f.Clients.State(), TDataset::TState::Edit);
    // Typing alone does not change the field; Return writes the value.
    QCOMPARE(f.Clients.FieldByName("FAMILY_NAME").AsString(), QStringLiteral("Able"));
    QTest::keyClick(family, Qt::Key_Return);
    QCOMPARE(f.Clients.FieldByName("FAMILY_NAME").AsString(), QStringLiteral("Able-Smith"));
    QVERIFY(alert->IsEditing());

    amount->selectAll();
    // The test expects the currency sign and the thousands comma to be accepted, with the value
    // stored as 1234.50.
    QTest::keyClicks(amount, "$1,234.5");
    QTest::keyClick(amount, Qt::Key_Return);
    QCOMPARE(amount->text(), QStringLiteral("1234.50")); // shown as stored
    dob->setDate(QDate(1941, 6, 7));
    QTest::keyClick(dob, Qt::Key_Return);
    QTest::mouseClick(active, Qt::LeftButton);
    practitioner->setCurrentIndex(practitioner->findText("Jones"));
    // setCurrentIndex does not emit activated, so the signal is emitted here as a user's pick
    // would.
    emit practitioner->activated(practitioner->currentIndex());
    QCOMPARE(f.Clients.FieldByName("PRACTITIONER_PK").AsInteger(), 2);
    notes->setPlainText("second notes"); // not written until the row is posted
    QTest::keyClicks(alert, "Loud. ");

    // Post writes every pending value, including the notes that were set without a key event.
    f.Clients.Post();
    QCOMPARE(f.Clients.State(), TDataset::TState::Browse);
    const QString where = " FROM CLIENTS WHERE FAMILY_NAME = 'Able-Smith'";
    QCOMPARE(Scalar(f.Database.Db(), "SELECT MAINTENANCE_AMOUNT" + where).value<TDecimal>().ToString(),
             QStringLiteral("1234.50"));
    QCOMPARE(Scalar(f.Database.Db(), "SELECT DOB" + where).toDate(), QDate(1941, 6, 7));
    // The boolean is stored as 'T' or 'F'.
    QCOMPARE(Scalar(f.Database.Db(), "SELECT ACTIVE_CLIENT" + where).toString(), active->isChecked() ? "T" : "F");
    QCOMPARE(Scalar(f.Database.Db(), "SELECT PRACTITIONER_PK" + where).toInt(), 2);
    QCOMPARE(Scalar(f.Database.Db(), "SELECT NOTES" + where).toString(), QStringLiteral("second notes"));
    const QString storedAlert = Scalar(f.Database.Db(), "SELECT ALERT" + where).toString();
    // The alert is stored as RTF, not plain text.
    QVERIFY(storedAlert.startsWith("{\\rtf"));
    QVERIFY(storedAlert.contains("Loud."));
    QVERIFY(!alert->IsEditing());

    // Another row: every editor follows.
    f.Clients.Next();
    QCOMPARE(family->text(), QStringLiteral("Baker"));
    // Baker has no practitioner, so the combo selects nothing.
    QCOMPARE(practitioner->currentIndex(), -1);
    QCOMPARE(dob->text().trimmed(), QString()); // no date shows blank
    QCOMPARE(notes->toPlainText(), QString());
}

void TstDataLinks::RefusedInputAndCancelChangeNothing()
{
    TFixture f;
    TSampleClientCard card(f.Clients);
    auto* family = card.Editor<QLineEdit>("edFamilyName");
    auto* amount = card.Editor<QLineEdit>("edMaintenanceAmount");

    amount->selectAll();
    QTest::keyClicks(amount, "12.345");
    QTest::keyClick(amount, Qt::Key_Return);
    // 12.345 is refused with a message, and both the editor and the field go back to 7.00.
    QCOMPARE(f.Messages.Texts(), QStringList{"MAINTENANCE_AMOUNT takes at most 2 decimal places."});
    QCOMPARE(amount->text(), QStringLiteral("7.00"));
    QCOMPARE(f.Clients.FieldByName("MAINTENANCE_AMOUNT").AsString(), QStringLiteral("7.00"));

    // A value still being typed when the row is posted is written first; a refusal stops the post.
    amount->selectAll();
    QTest::keyClicks(amount, "abc");
    // The test expects RunGuarded to report that Post did not complete. The row stays in edit and
    // the refusal message is the last one shown.
    QVERIFY(!RunGuarded([&] { f.Clients.Post(); }));
    QCOMPARE(f.Clients.State(), TDataset::TState::Edit);
    QCOMPARE(f.Messages.Texts().last(), QStringLiteral("\"abc\" is not a valid number for MAINTENANCE_AMOUNT."));

    // Cancelling throws away what is being typed.
    QTest::keyClicks(family, "zzz");
    // The button to press is set before Cancel is called, so the answer is ready if Cancel shows a
    // message.
    f.Messages.Press("&OK");
    f.Clients.Cancel();
    QCOMPARE(family->text(), QStringLiteral("Able"));
    // Exactly one row still has the family name Able, so neither the typed "zzz" nor the refused
    // amounts reached the database.
    QCOMPARE(Scalar(f.Database.Db(), "SELECT COUNT(*) FROM CLIENTS WHERE FAMILY_NAME = 'Able'").toInt(), 1);

    // A read-only dataset lets nothing be typed.
    f.Clients.Close();
    f.Clients.SetReadOnly(true);
    f.Clients.Open();
    QVERIFY(family->isReadOnly());
    // QCheckBox has no read-only property, so the link disables it instead.
    QVERIFY(!card.Editor<QCheckBox>("cbActive")->isEnabled());
}

void TstDataLinks::DisabledControlsHoldTheEditors()
{
    TFixture f;
    TSampleClientCard card(f.Clients);
    auto* family = card.Editor<QLineEdit>("edFamilyName");
    // While controls are disabled, the editors keep showing the old row. EnableControls makes them
    // show the current row.
    f.Clients.DisableControls();
    f.Clients.Next();
    QCOMPARE(family->text(), QStringLiteral("Able")); // a routine is walking the rows
    f.Clients.EnableControls();
    QCOMPARE(family->text(), QStringLiteral("Baker"));
}

// Each row gives a display format, the text typed and whether the date should become today. "now"
// and "Today" work in either format; partial or unknown words leave the date alone.
void TstDataLinks::DateBoxTakesNow_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("today");
    const QString digits = QStringLiteral("d/MM/yyyy");
    const QString names = QStringLiteral("dddd d MMMM yyyy");
    QTest::newRow("now") << digits << "now" << true;
    QTest::newRow("Today") << digits << "Today" << true;
    QTest::newRow("now over names") << names << "now" << true;
    QTest::newRow("half a word") << digits << "to" << false;
    QTest::newRow("no word") << digits << "xyz" << false;
}

void TstDataLinks::DateBoxTakesNow()
{
    QFETCH(QString, format);
    QFETCH(QString, typed);
    QFETCH(bool, today);
    // The box starts on a fixed date, so a refused word can be seen to change nothing.
    const QDate before(2020, 2, 14);
    TDateBox box(before);
    box.setDisplayFormat(format);
    box.show();
    QTest::keyClicks(&box, typed);
    QTest::keyClick(&box, Qt::Key_Return);
    QCOMPARE(box.date(), today ? QDate::currentDate() : before);
    // The date's parts still take digits.
    if (format == u"d/MM/yyyy") {
        box.setDate(before);
        box.setSelectedSection(QDateTimeEdit::YearSection);
        QTest::keyClicks(&box, QStringLiteral("2021"));
        QTest::keyClick(&box, Qt::Key_Return);
        QCOMPARE(box.date(), QDate(2021, 2, 14));
    }
}

// QTEST_MAIN creates the application and runs each private slot as a test. The moc include is
// needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TstDataLinks)
#include "tst_DataLinks.moc"
