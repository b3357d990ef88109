/*
 * Drives a record card of client fields, bound to a dataset over a test database, through the
 * checks a user would make: typing into each kind of editor, refused input, hidden rows and
 * categories, ear and editing colours, a saved layout and the printed card. Each test builds a
 * fresh TFixture, whose constructor inserts one client, opens the dataset, adds the rows and only
 * then binds the card to the dataset and shows it. Editors are found by object name, which is the
 * row's column name, and what reached the table is read back with a separate query through Stored.
 */
#include "core/data/TDataSession.h"
#include "core/data/TDataset.h"
#include "core/messages/TScriptedMessenger.h"
#include "core/settings/TProfile.h"
#include "tests/support/SqlHelpers.h"
#include "tests/support/TTestDatabase.h"
#include "widgets/TRecordCard.h"
#include "widgets/TRichTextEdit.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QTreeWidget>

namespace {

using TestSql::Exec;
using TestSql::Scalar;

// A client's card as the client details screen lays it out, with one row whose column the table lacks.
struct TFixture
{
    // Each fixture owns its own test database, so rows written by one test never reach the next.
    TTestDatabase Database;
    TScriptedMessenger Messages;
    // Routes messages raised while the fixture lives to Messages, so tests can read the exact
    // refusal texts instead of a dialog blocking the run.
    TMessengerScope Scope{Messages};
    TDataSession Session{Database.Db()};
    TDataset Clients{Session, QStringLiteral("Clients")};
    TRecordCard Card;

    TFixture()
    {
        // The one client the card shows; the two numbers go to the columns of the rows that the
        // ear-colour test checks.
        Exec(Database.Db(), QStringLiteral("INSERT INTO CLIENTS (CLIENT_PK, OBJECT_ID, TITLE, FAMILY_NAME, GIVEN_NAME, "
                                           "ACTIVE_CLIENT, L_3FAHL, R_3FAHL) VALUES (GEN_ID(CLIENTS_GEN, 1), "
                                           "'{C1}', 'Mr', 'Tran', 'Minh', 'T', 35, 40)"));
        Clients.SetSql(QStringLiteral("SELECT * FROM CLIENTS ORDER BY LIST_NAME, CLIENT_PK"));
        Clients.Open();
        QList<QPair<QString, QString>> titles;
        // The lookup's choices come from the TITLES table, each title used as both members of the
        // pair; the cursor is closed before the commit.
        TTransaction tr(Database.Db());
        TStatement st(tr, QStringLiteral("SELECT TITLE FROM TITLES ORDER BY TITLE"));
        st.Execute();
        while (st.Next())
            titles.append({st.Value(0).toString(), st.Value(0).toString()});
        st.CloseCursor();
        tr.Commit();

        const QString name = QStringLiteral("Name");
        const QString hearing = QStringLiteral("Hearing Services");
        const QString notes = QStringLiteral("Notes");
        Card.AddRow({QStringLiteral("TITLE"), QStringLiteral("Title"), TCardEditorKind::Lookup, name, 0, titles});
        Card.AddRow({QStringLiteral("FAMILY_NAME"), QStringLiteral("Family Name"), TCardEditorKind::Text, name});
        Card.AddRow({QStringLiteral("GIVEN_NAME"), QStringLiteral("Given Name(s)"), TCardEditorKind::Text, name});
        Card.AddRow({QStringLiteral("DOB"), QStringLiteral("Date of Birth"), TCardEditorKind::Date, name});
        Card.AddRow({QStringLiteral("NICKNAME"), QStringLiteral("Nickname"), TCardEditorKind::Text, name});
        Card.AddRow({QStringLiteral("ACTIVE_CLIENT"), QStringLiteral("Active"), TCardEditorKind::Check, hearing});
        Card.AddRow({QStringLiteral("MAINTENANCE_AMOUNT"), QStringLiteral("Maintenance Amount"), TCardEditorKind::Money,
                     hearing});
        // The two rows given 1 and 2 here are the ones whose captions take the left and right ear
        // colours in EarAndEditingLooks.
        Card.AddRow({QStringLiteral("L_3FAHL"), QStringLiteral("Left 3-FAHL"), TCardEditorKind::Text, hearing, 1});
        Card.AddRow({QStringLiteral("R_3FAHL"), QStringLiteral("Right 3-FAHL"), TCardEditorKind::Text, hearing, 2});
        // The Memo and RichText rows have no Return to commit them, which is why the edit test
        // calls CommitEditors before Post.
        Card.AddRow({QStringLiteral("NOTES"), QStringLiteral("Comment"), TCardEditorKind::Memo, notes});
        Card.AddRow({QStringLiteral("ALERT"), QStringLiteral("Message"), TCardEditorKind::RichText, notes});
        // A category that no row names, kept to show that an empty category is hidden.
        Card.AddCategory(QStringLiteral("Empty"));
        // Bound last, after every row and category exists, so the card can hide rows whose column
        // the dataset lacks.
        Card.SetDataset(&Clients);
        Card.resize(500, 700);
        Card.show();
    }

    template<class T>
    T* Editor(const QString& field)
    {
        // Finds an editor by object name; a row whose column is missing has no editor, so this
        // yields null for NICKNAME.
        return Card.findChild<T*>(field);
    }
    QVariant Stored(const QString& column)
    {
        // Reads the column straight from the table rather than from the dataset, so a comparison
        // proves the value was posted.
        return Scalar(Database.Db(), QStringLiteral("SELECT %1 FROM CLIENTS WHERE OBJECT_ID = '{C1}'").arg(column));
    }
};

} // namespace

class TstRecordCard : public QObject
{
    Q_OBJECT
private slots:
    void EditsAClientThroughEveryEditor();
    void RefusedInputChangesNothing_data();
    void RefusedInputChangesNothing();
    void RowsAndCategories();
    void EarAndEditingLooks();
    void CustomisationIsKeptPerUserAndForm();
    void PrintedCardShowsTheShownRows();
};

void TstRecordCard::EditsAClientThroughEveryEditor()
{
    TFixture f;
    auto* family = f.Editor<QLineEdit>(QStringLiteral("FAMILY_NAME"));
    QVERIFY(family);
    QCOMPARE(family->text(), QStringLiteral("Tran"));
    auto* alert = f.Editor<TRichTextEdit>(QStringLiteral("ALERT"));
    QVERIFY(alert->isReadOnly()); // rich text is read-only until the record is edited

    // keyClicks types at the cursor, which sits at the end of "Tran", giving "Tran-Le".
    QTest::keyClicks(family, QStringLiteral("-Le"));
    QCOMPARE(f.Clients.State(), TDataset::TState::Edit); // the first key put the record into edit
    QVERIFY(!alert->isReadOnly());

    auto* dob = f.Editor<QLineEdit>(QStringLiteral("DOB"));
    // Typing "now" and pressing Return makes the editor show today's date in dd/MM/yyyy form.
    QTest::keyClicks(dob, QStringLiteral("now"));
    QTest::keyClick(dob, Qt::Key_Return);
    QCOMPARE(dob->text(), QDate::currentDate().toString(u"dd/MM/yyyy"));

    auto* amount = f.Editor<QLineEdit>(QStringLiteral("MAINTENANCE_AMOUNT"));
    amount->selectAll(); // the column's default, 0.00, is typed over
    // The dollar sign and thousands separator are accepted and the value is shown as "1,234.50"
    // with two decimals.
    QTest::keyClicks(amount, QStringLiteral("$1,234.5"));
    QTest::keyClick(amount, Qt::Key_Return);
    QCOMPARE(amount->text(), QStringLiteral("1,234.50"));

    auto* active = f.Editor<QCheckBox>(QStringLiteral("ACTIVE_CLIENT"));
    QVERIFY(active->isChecked());
    // The client was inserted with 'T'; one click clears it, and 'F' is what reaches the table.
    active->click();

    auto* title = f.Editor<QComboBox>(QStringLiteral("TITLE"));
    QCOMPARE(title->currentText(), QStringLiteral("Mr"));
    const int ms = title->findText(QStringLiteral("Ms"));
    // Checks that "Ms" was found and is not at index 0.
    QVERIFY(ms > 0);
    title->setCurrentIndex(ms);
    // setCurrentIndex does not emit activated, so the test emits it to act as a user's choice.
    emit title->activated(ms);

    f.Editor<QPlainTextEdit>(QStringLiteral("NOTES"))->setPlainText(QStringLiteral("Prefers mornings\nUses a hearing loop"));
    alert->setPlainText(QStringLiteral("Bring the old devices"));
    // Pushes the memo and rich text, which have no Return to commit them, into the record before
    // posting.
    f.Card.CommitEditors();
    f.Clients.Post();
    QVERIFY(alert->isReadOnly());

    QCOMPARE(f.Stored(QStringLiteral("FAMILY_NAME")).toString(), QStringLiteral("Tran-Le"));
    QCOMPARE(f.Stored(QStringLiteral("DOB")).toDate(), QDate::currentDate());
    // Compared with TDecimal(123450, 2), the value matching the "1,234.50" shown.
    QCOMPARE(f.Stored(QStringLiteral("MAINTENANCE_AMOUNT")).value<TDecimal>(), TDecimal(123450, 2));
    QCOMPARE(f.Stored(QStringLiteral("ACTIVE_CLIENT")).toString(), QStringLiteral("F"));
    QCOMPARE(f.Stored(QStringLiteral("TITLE")).toString(), QStringLiteral("Ms"));
    QCOMPARE(f.Stored(QStringLiteral("NOTES")).toString(), QStringLiteral("Prefers mornings\nUses a hearing loop"));
    const QString rtf = f.Stored(QStringLiteral("ALERT")).toString();
    QVERIFY2(rtf.startsWith(QStringLiteral("{\\rtf")) && rtf.contains(QStringLiteral("Bring the old devices")),
             qPrintable(rtf));
    // No message was raised, so no input on the way was refused.
    QVERIFY(f.Messages.Texts().isEmpty());

    // The editors follow the record: read again, they show what was stored.
    f.Clients.Refresh();
    QCOMPARE(f.Editor<QLineEdit>(QStringLiteral("FAMILY_NAME"))->text(), QStringLiteral("Tran-Le"));
    QCOMPARE(alert->toPlainText(), QStringLiteral("Bring the old devices"));
}

void TstRecordCard::RefusedInputChangesNothing_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    // A date that parses by form but does not exist, since February has no 31st.
    QTest::newRow("no such date") << "DOB" << "31/02/2020" << "'31/02/2020' is not a valid date for Date of Birth.";
    QTest::newRow("letters for money") << "MAINTENANCE_AMOUNT" << "12a" << "'12a' is not a valid amount for Maintenance Amount.";
}

void TstRecordCard::RefusedInputChangesNothing()
{
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, message);
    TFixture f;
    auto* edit = f.Editor<QLineEdit>(field);
    const QString shown = edit->text();
    // Taken before typing, so the test can show that neither the editor text nor the record moved.
    const QVariant stored = f.Clients.FieldByName(field).Value();
    edit->selectAll();
    QTest::keyClicks(edit, typed);
    QTest::keyClick(edit, Qt::Key_Return);
    // Exactly one message, naming the typed text and the row's caption.
    QCOMPARE(f.Messages.Texts(), QStringList{message});
    QCOMPARE(edit->text(), shown); // the field's value is shown again
    QCOMPARE(f.Clients.FieldByName(field).Value(), stored);
}

void TstRecordCard::RowsAndCategories()
{
    TFixture f;
    // A row whose column the table lacks is hidden, not shown empty; a category with no rows goes too.
    QVERIFY(!f.Card.IsRowVisible(QStringLiteral("NICKNAME")));
    QVERIFY(!f.Editor<QWidget>(QStringLiteral("NICKNAME")));
    QVERIFY(f.Card.IsRowVisible(QStringLiteral("FAMILY_NAME")));
    // The hidden category stays in the tree and is only marked hidden, so findItems still finds it
    // once.
    const QList<QTreeWidgetItem*> empty = f.Card.Tree()->findItems(QStringLiteral("Empty"), Qt::MatchExactly);
    QCOMPARE(empty.size(), 1);
    QVERIFY(empty.first()->isHidden());

    QAction* expand = f.Card.findChild<QAction*>(QStringLiteral("dxbExpandCategories"));
    QVERIFY(expand);
    QCOMPARE(expand->text(), QStringLiteral("Expand"));
    // The first top-level item is "Name", the first category added by the fixture.
    const QTreeWidgetItem* name = f.Card.Tree()->topLevelItem(0);
    QVERIFY(!name->isExpanded());
    // One action both expands and collapses, and its text names what the next trigger will do.
    expand->trigger();
    QVERIFY(name->isExpanded());
    QCOMPARE(expand->text(), QStringLiteral("Collapse"));
    expand->trigger();
    QVERIFY(!name->isExpanded());
    QCOMPARE(expand->text(), QStringLiteral("Expand"));
}

void TstRecordCard::EarAndEditingLooks()
{
    TFixture f;
    QCOMPARE(f.Card.RowCaptionColour(QStringLiteral("L_3FAHL")), TRecordCard::LeftEarColour);
    QCOMPARE(f.Card.RowCaptionColour(QStringLiteral("R_3FAHL")), TRecordCard::RightEarColour);
    // Outside edit the row background is not the edit colour; Edit turns the rows to it and takes
    // the caption off the ear colour, and Cancel gives the ear colour back.
    QVERIFY(f.Card.RowBackground(QStringLiteral("FAMILY_NAME")) != TRecordCard::EditColour);
    f.Clients.Edit();
    QCOMPARE(f.Card.RowBackground(QStringLiteral("L_3FAHL")), TRecordCard::EditColour);
    QCOMPARE(f.Card.RowBackground(QStringLiteral("R_3FAHL")), TRecordCard::EditColour);
    QVERIFY(f.Card.RowCaptionColour(QStringLiteral("L_3FAHL")) != TRecordCard::LeftEarColour);
    f.Clients.Cancel();
    QCOMPARE(f.Card.RowCaptionColour(QStringLiteral("R_3FAHL")), TRecordCard::RightEarColour);
}

void TstRecordCard::CustomisationIsKeptPerUserAndForm()
{
    QTemporaryDir profileDir;
    const TProfile profile(profileDir.path(), QStringLiteral("clerk"));
    const QString file = profile.CardLayoutFile(QStringLiteral("frmDetails"));
    // The layout file's name is built from the user name and the form, so each user keeps one
    // layout per form.
    QCOMPARE(QFileInfo(file).fileName(), QStringLiteral("clerk.DetailsCard.ini"));
    {
        TFixture f;
        f.Card.SetRowHidden(QStringLiteral("GIVEN_NAME"), true);
        f.Card.SetCategoriesExpanded(true);
        f.Card.StoreLayout(file);
    }
    TFixture f;
    QVERIFY(f.Card.IsRowVisible(QStringLiteral("GIVEN_NAME")));
    QVERIFY(f.Card.RestoreLayout(file));
    // The stored file hides the row that the card had shown as designed.
    QVERIFY(!f.Card.IsRowVisible(QStringLiteral("GIVEN_NAME")));
    QVERIFY(f.Card.IsRowVisible(QStringLiteral("FAMILY_NAME")));
    QVERIFY(!f.Card.IsRowVisible(QStringLiteral("NICKNAME"))); // still absent, whatever the file says
    QVERIFY(f.Card.CategoriesExpanded());
    QCOMPARE(f.Card.ExpandAction()->text(), QStringLiteral("Collapse"));
    // A file that is not there leaves the designed card.
    QVERIFY(f.Card.RestoreLayout(profileDir.filePath(QStringLiteral("none.ini"))));
}

void TstRecordCard::PrintedCardShowsTheShownRows()
{
    TFixture f;
    f.Card.SetRowHidden(QStringLiteral("GIVEN_NAME"), true);
    // The title passed in is printed along with the captions and values of the rows that are
    // shown.
    const QString text = f.Card.CardDocument(QStringLiteral("Minh Tran"))->toPlainText();
    QVERIFY(text.contains(QStringLiteral("Minh Tran")));
    QVERIFY(text.contains(QStringLiteral("Family Name")));
    QVERIFY(text.contains(QStringLiteral("Tran")));
    QVERIFY(text.contains(QStringLiteral("Left 3-FAHL")));
    // Rows hidden by the user and rows whose column is missing are both left out of the print.
    QVERIFY(!text.contains(QStringLiteral("Given Name")));
    QVERIFY(!text.contains(QStringLiteral("Nickname")));
}

QTEST_MAIN(TstRecordCard)
#include "tst_RecordCard.moc"
