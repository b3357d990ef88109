/*
 * Drives the template list and the employee letters screen on a real test database, checking how
 * the rich-text letter on each row follows the dataset state. Each test gets a fresh TFixture,
 * which holds the database, scripted messages, settings and data module. MakeScreen seeds two rows
 * and builds the screen from a TFormContext. Most tests then move the screen's dataset through
 * browse, edit, post or cancel, and read the table back with SQL to see what was written.
 */
#include "core/data/TDataset.h"
#include "core/data/TDatasetModel.h"
#include "core/dm/TdmData.h"
#include "core/messages/TScriptedMessenger.h"
#include "core/settings/SettingKeys.h"
#include "core/settings/TSettings.h"
#include "forms/EmployeeLettersForm.h"
#include "forms/TemplatesForm.h"
#include "richtext/TRichTextFormat.h"
#include "richtext/TRtfReader.h"
#include "tests/support/SqlHelpers.h"
#include "tests/support/TTestDatabase.h"
#include "widgets/TDataGrid.h"
#include "widgets/TGridHeader.h"
#include "widgets/TRecordCard.h"
#include "widgets/TRichTextEdit.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <QTextDocument>
#include <QTreeWidget>

// The employee letters and the database templates: lists whose rows carry a letter in the rich-text
// editor, on a real database.
class TstLetterLists : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void LetterFollowsTheRowState_data();
    void LetterFollowsTheRowState();
    void TemplateWrittenOnTheCardIsStored();
    void StoredTemplateNamesShowInCapitals();
    void LostFormattingIsPostedOnlyWhenAgreed();
    void AnotherRowShowsItsLetterFromTheTop();
    void WithoutThePasswordTheLettersAreReadOnly();

private:
    // Members are built in declaration order: Database comes first because Folders and Dm use its
    // temp folder and connection. Messages records every message and takes the scripted answers
    // that later checks read. Destruction runs in reverse, so Dm is gone before the database.
    struct TFixture
    {
        TTestDatabase Database;
        TScriptedMessenger Messages;
        TMessengerScope Scope{Messages};
        TSettingsFolders Folders{Database.TempDir(), Database.TempDir(), Database.TempDir(), {}, "tester"};
        TSettings Settings{Folders};
        TdmData Dm{Database.Db(), Database.TempDir() + "/Tables/"};
        // The constructor body runs after every member is built, Dm included. The Tables folder
        // given to Dm therefore exists only once construction has finished.
        TFixture() { QDir().mkpath(Database.TempDir() + "/Tables"); }
    };
    // Rebuilt in init and dropped in cleanup, so each test function and each data row starts on
    // its own empty database.
    std::unique_ptr<TFixture> m_f;
    TConnection& Db() { return m_f->Database.Db(); }
    QVariant Scalar(const QString& sql) { return TestSql::Scalar(Db(), sql); }
    void Exec(const QString& sql) { TestSql::Exec(Db(), sql); }
    // Administrator defaults to true; only the password test passes false, to get the read-only
    // path.
    TFormContext Context(bool administrator = true)
    {
        TFormContext context;
        context.Data = &m_f->Dm;
        context.Settings = &m_f->Settings;
        context.Administrator = administrator;
        context.SettingsFolder = m_f->Database.TempDir();
        return context;
    }
    // The screen by its form name, over two rows of its table.
    std::unique_ptr<TfrmLetterList> MakeScreen(const QString& form, bool administrator = true)
    {
        // Two template rows, of types N and L, so the list has exactly two rows and Next has
        // somewhere to go.
        if (form == QLatin1String("frmTemplates")) {
            Exec("INSERT INTO TEMPLATES (TEMPLATE_NAME, TEMPLATE_TYPE, TEMPLATE_TEXT) VALUES "
                 "('HEARING AID CARE', 'N', '{\\rtf1\\ansi Keep the aids dry.\\par}')");
            Exec("INSERT INTO TEMPLATES (TEMPLATE_NAME, TEMPLATE_TYPE, TEMPLATE_TEXT) VALUES "
                 "('REVIEW', 'L', '{\\rtf1\\ansi Your review is due.\\par}')");
            return std::make_unique<TfrmTemplates>(Context(administrator));
        }
        // Any form name other than frmTemplates falls through to the employee letters, seeded with
        // classifications A and B.
        Exec("INSERT INTO INDUSTRIAL_LETTERS (CLASSIFICATION, DESCRIPTION, CONTENT) VALUES "
             "('A', 'No loss', '{\\rtf1\\ansi Your hearing is within normal limits.\\par}')");
        Exec("INSERT INTO INDUSTRIAL_LETTERS (CLASSIFICATION, DESCRIPTION, CONTENT) VALUES "
             "('B', 'Some loss', '{\\rtf1\\ansi A loss was found.\\par}')");
        return std::make_unique<TfrmEmployeeLetters>(Context(administrator));
    }
    // The palette's Base colour is the paper behind the text, which the tests compare to tell
    // browse from edit.
    static QColor Paper(const TRichTextEdit* letter) { return letter->palette().color(QPalette::Base); }
};

void TstLetterLists::init()
{
    m_f = std::make_unique<TFixture>();
}

void TstLetterLists::cleanup()
{
    m_f.reset();
}

// Each row runs the same test body on one form; the rulers are expected only on the employee
// letters.
void TstLetterLists::LetterFollowsTheRowState_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("listCaption");
    QTest::addColumn<QStringList>("cardRows");
    QTest::addColumn<QString>("letterName");
    QTest::addColumn<bool>("rulers");
    QTest::newRow("templates") << "frmTemplates"
                               << "Template Name" << QStringList{"TEMPLATE_NAME", "TEMPLATE_TYPE", "TAG"}
                               << "reTemplateText" << false;
    QTest::newRow("employee letters")
        << "frmEmployeeLetters"
        << "Outcome Classification" << QStringList{"CLASSIFICATION", "DESCRIPTION", "TAG"} << "reContent"
        << true;
}

void TstLetterLists::LetterFollowsTheRowState()
{
    QFETCH(QString, form);
    QFETCH(QString, listCaption);
    QFETCH(QStringList, cardRows);
    QFETCH(QString, letterName);
    QFETCH(bool, rulers);
    // MakeScreen inserts the rows before the screen exists, so FormShow opens on both of them.
    const auto screen = MakeScreen(form);
    screen->FormShow();
    TDataset* rows = screen->GridDataset();
    TRichTextEdit* letter = screen->findChild<TRichTextEdit*>(letterName);
    // The letter found by object name must be the same widget the screen hands out through
    // Letter().
    QVERIFY(letter && letter == screen->Letter());
    QCOMPARE(letter->RulersVisible(), rulers);

    // The list names its rows by one column; the card holds the rest.
    QAbstractItemModel* model = screen->Grid()->Model();
    // The list has one column, captioned by the form's naming column, with the two seeded rows.
    QCOMPARE(model->columnCount(), 1);
    QCOMPARE(model->headerData(0, Qt::Horizontal).toString(), listCaption);
    QCOMPARE(model->rowCount(), 2);
    // Lets pending events run before the header's stretch setting is read.
    QCoreApplication::processEvents();
    QVERIFY(screen->Grid()->Header()->stretchLastSection());
    for (const QString& field : cardRows)
        QVERIFY2(screen->Card()->IsRowVisible(field), qPrintable(field));
    // The navigator and its editing buttons come with the spelling and word-processor commands.
    for (int group : {1, 2, 13, 14})
        QVERIFY(screen->CommandGroups().test(size_t(group)));

    // Browsing: read-only paper in the card's shade, no live spelling.
    QVERIFY(!letter->IsEditing());
    QVERIFY(letter->isReadOnly());
    QVERIFY(!letter->LiveSpelling());
    QCOMPARE(Paper(letter), TfrmLetterList::ReadOnlyColour);
    QVERIFY(screen->Card()->Tree()->styleSheet().contains(TfrmLetterList::ReadOnlyColour.name()));
    // On show, the letter already holds the current row's text.
    QVERIFY(!letter->toPlainText().isEmpty());
    // Spelling is offered: it puts the row into edit itself.
    QVERIFY(screen->CanPerform(TOperation::Spelling, QStringLiteral("dxbSpelling")));

    // Editing: white paper, editable, live spelling, and the card in its edit colour.
    rows->Edit();
    QVERIFY(letter->IsEditing());
    QVERIFY(!letter->isReadOnly());
    QVERIFY(letter->LiveSpelling());
    QCOMPARE(Paper(letter), QColor(Qt::white));
    QVERIFY(screen->Card()->Tree()->styleSheet().contains(TRecordCard::EditColour.name()));
    // Cancel must bring back the browse paper and the card's read-only shade.
    rows->Cancel();
    QVERIFY(!letter->IsEditing());
    QCOMPARE(Paper(letter), TfrmLetterList::ReadOnlyColour);
    QVERIFY(screen->Card()->Tree()->styleSheet().contains(TfrmLetterList::ReadOnlyColour.name()));
    screen->FormHide();
}

void TstLetterLists::TemplateWrittenOnTheCardIsStored()
{
    const auto screen = MakeScreen(QStringLiteral("frmTemplates"));
    screen->FormShow();
    // This is the same dataset the screen shows, so Locate, Edit and Post here act on the screen's
    // current row.
    TDataset& templates = m_f->Dm.Templates;

    // A changed text is posted as RTF and read back from the table.
    QVERIFY(templates.Locate(QStringLiteral("TEMPLATE_NAME"), QStringLiteral("REVIEW")));
    templates.Edit();
    // Inserting through a cursor on the document changes the text without any key events, while
    // the row is in edit.
    QTextCursor cursor(screen->Letter()->document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(QStringLiteral(" Please ring us for a time."));
    templates.Post();
    // After Post, the letter has left editing along with the row.
    QVERIFY(!screen->Letter()->IsEditing());
    const QByteArray stored =
        Scalar("SELECT TEMPLATE_TEXT FROM TEMPLATES WHERE TEMPLATE_NAME = 'REVIEW'").toString().toUtf8();
    QVERIFY(TRtfReader::LooksLikeRtf(stored));
    QVERIFY(stored.contains("Your review is due."));
    QVERIFY(stored.contains("Please ring us for a time."));

    // The main window's word-processor commands work on the letter while its row is edited.
    const QString bold = QStringLiteral("dxbBold");
    // While browsing, Bold is refused and Select All is offered; the table menu is refused.
    QVERIFY(!screen->CanPerform(TOperation::WordProcessor, bold));
    QVERIFY(screen->CanPerform(TOperation::WordProcessor, QStringLiteral("dxbSelectAll")));
    QVERIFY(!screen->CanPerform(TOperation::WordProcessor, QStringLiteral("dxbTableMenu")));
    templates.Edit();
    // Select All and then Bold make the whole letter bold, so any character of it can be checked
    // after the round trip.
    screen->Perform(TOperation::WordProcessor, QStringLiteral("dxbSelectAll"));
    QVERIFY(screen->CanPerform(TOperation::WordProcessor, bold));
    screen->Perform(TOperation::WordProcessor, bold);
    templates.Post();
    QTextDocument read;
    // The stored RTF is parsed into a fresh document, so the check sees what was written to the
    // table and not the editor's own state.
    TRtfReader::Read(
        Scalar("SELECT TEMPLATE_TEXT FROM TEMPLATES WHERE TEMPLATE_NAME = 'REVIEW'").toString().toUtf8(),
        read);
    QTextCursor first(&read);
    // Position 2 lies inside "Your", the first word of the stored text.
    first.setPosition(2);
    QVERIFY(first.charFormat().fontWeight() >= QFont::Bold);

    // A new template: its name typed in capitals, its type chosen from the list.
    templates.Insert();
    auto* name = qobject_cast<QLineEdit*>(screen->Card()->Editor(QStringLiteral("TEMPLATE_NAME"))->Widget());
    QVERIFY(name);
    // The lower-case text typed into the name editor must come out in capitals.
    QTest::keyClicks(name, QStringLiteral("aids ready"));
    QCOMPARE(name->text(), QStringLiteral("AIDS READY"));
    auto* type = qobject_cast<QComboBox*>(screen->Card()->Editor(QStringLiteral("TEMPLATE_TYPE"))->Widget());
    QVERIFY(type);
    const int letterIndex = type->findText(QStringLiteral("Letter"));
    // Letter is not the first entry in the type list; Note and Report must be offered too.
    QVERIFY(letterIndex > 0);
    QCOMPARE(type->findText(QStringLiteral("Note")) > 0 && type->findText(QStringLiteral("Report")) > 0,
             true);
    type->setCurrentIndex(letterIndex);
    // setCurrentIndex does not emit activated, which in Qt comes only from user interaction, so
    // the signal is raised by hand to act as a user's choice.
    emit type->activated(letterIndex);
    screen->Letter()->insertPlainText(QStringLiteral("Your hearing aids have arrived."));
    templates.Post();
    // Choosing Letter stores the code L.
    QCOMPARE(Scalar("SELECT TEMPLATE_TYPE FROM TEMPLATES WHERE TEMPLATE_NAME = 'AIDS READY'").toString(),
             QStringLiteral("L"));
    QVERIFY(Scalar("SELECT TEMPLATE_TEXT FROM TEMPLATES WHERE TEMPLATE_NAME = 'AIDS READY'")
                .toString()
                .contains(QLatin1String("Your hearing aids have arrived.")));
    screen->FormHide();
}

void TstLetterLists::StoredTemplateNamesShowInCapitals()
{
    // A name stored in lower case by an earlier version.
    Exec("INSERT INTO TEMPLATES (TEMPLATE_NAME, TEMPLATE_TYPE, TEMPLATE_TEXT) VALUES "
         "('appointment reminder', 'L', '{\\rtf1\\ansi See you soon.\\par}')");
    const auto screen = MakeScreen(QStringLiteral("frmTemplates"));
    screen->FormShow();
    TDataset& templates = m_f->Dm.Templates;
    // Locate finds the row by its lower-case value, which shows the dataset still holds the name
    // as stored.
    QVERIFY(templates.Locate(QStringLiteral("TEMPLATE_NAME"), QStringLiteral("appointment reminder")));

    // In the list and on the card it reads in capitals.
    QAbstractItemModel* list = screen->Grid()->View()->model();
    QStringList names;
    for (int row = 0; row < list->rowCount(); ++row)
        names << list->index(row, 0).data().toString();
    QVERIFY2(names.contains(QStringLiteral("APPOINTMENT REMINDER")), qPrintable(names.join(" | ")));
    QVERIFY(!names.contains(QStringLiteral("appointment reminder")));
    auto* name = qobject_cast<QLineEdit*>(screen->Card()->Editor(QStringLiteral("TEMPLATE_NAME"))->Widget());
    QCOMPARE(name->text(), QStringLiteral("APPOINTMENT REMINDER"));

    // Changing something else leaves the stored name as it was; only the user's own typing changes it.
    templates.Edit();
    QCOMPARE(name->text(), QStringLiteral("APPOINTMENT REMINDER"));
    // Only TAG is changed, through the field, so no editor writes the displayed capitals back.
    templates.FieldByName(QStringLiteral("TAG")).SetValue(5);
    templates.Post();
    // The table still holds the lower-case name, now with the new tag.
    QCOMPARE(
        Scalar("SELECT COUNT(*) FROM TEMPLATES WHERE TEMPLATE_NAME = 'appointment reminder' AND TAG = 5").toInt(),
        1);
    QCOMPARE(name->text(), QStringLiteral("APPOINTMENT REMINDER"));
    screen->FormHide();
}

void TstLetterLists::LostFormattingIsPostedOnlyWhenAgreed()
{
    // The screen is built first and the letter is changed after that, before the screen is shown,
    // so row B is shown with the comment in it.
    const auto screen = MakeScreen(QStringLiteral("frmEmployeeLetters"));
    // A letter written elsewhere with a comment in it, which the editor cannot keep.
    Exec("UPDATE INDUSTRIAL_LETTERS SET CONTENT = '{\\rtf1\\ansi A loss was found."
         "{\\*\\annotation{\\*\\atndate 1}checked}\\par}' WHERE CLASSIFICATION = 'B'");
    screen->FormShow();
    TDataset& letters = m_f->Dm.Industrial_Letters;
    QVERIFY(letters.Locate(QStringLiteral("CLASSIFICATION"), QStringLiteral("B")));
    // LostContent names the category of content the editor dropped while reading the letter.
    QCOMPARE(TRichTextFormat::LostContent(*screen->Letter()->document()),
             QStringList{QStringLiteral("comments or drawing objects")});
    letters.Edit();
    QTextCursor cursor(screen->Letter()->document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(QStringLiteral(" Please see your doctor."));

    // No: nothing is written and the row stays in edit with the letter as typed.
    m_f->Messages.Press(QStringLiteral("&No"));
    // RunGuarded returns false when the post does not complete.
    QVERIFY(!RunGuarded([&letters] { letters.Post(); }));
    // The question asked is exactly the loss warning for that category.
    QCOMPARE(m_f->Messages.Records().last().Text,
             TRichTextFormat::LossWarning({QStringLiteral("comments or drawing objects")}));
    QVERIFY(letters.IsEditing());
    QVERIFY(!Scalar("SELECT CONTENT FROM INDUSTRIAL_LETTERS WHERE CLASSIFICATION = 'B'")
                 .toString()
                 .contains(QLatin1String("doctor")));

    // Yes: posted, and the next post of the same letter does not ask again.
    m_f->Messages.Press(QStringLiteral("&Yes"));
    // With Yes queued, the same post goes through and writes the typed text.
    letters.Post();
    QVERIFY(Scalar("SELECT CONTENT FROM INDUSTRIAL_LETTERS WHERE CLASSIFICATION = 'B'")
                .toString()
                .contains(QLatin1String("doctor")));
    letters.Edit();
    cursor.insertText(QStringLiteral(" Again."));
    // The count of recorded messages before the second post; an equal count afterwards means no
    // question was asked.
    const qsizetype asked = m_f->Messages.Records().size();
    letters.Post();
    QCOMPARE(m_f->Messages.Records().size(), asked);
    // No queued answers are left over, so the single Yes was used by the one question.
    QCOMPARE(m_f->Messages.PendingAnswers(), 0);
    screen->FormHide();
}

void TstLetterLists::AnotherRowShowsItsLetterFromTheTop()
{
    QString longText = QStringLiteral("{\\rtf1\\ansi ");
    // Two hundred paragraphs make the letter longer than the window, so the scroll bar gets a
    // range.
    for (int i = 0; i < 200; ++i)
        longText += QStringLiteral("Paragraph %1 of a long letter.\\par ").arg(i);
    longText += u'}';
    const auto screen = MakeScreen(QStringLiteral("frmTemplates"));
    // Both rows get the long text, so the second row would also keep a scroll offset if one were
    // carried over. The text goes in as a bound parameter.
    for (const char* name : {"HEARING AID CARE", "REVIEW"})
        TestSql::Exec(Db(), "UPDATE TEMPLATES SET TEMPLATE_TEXT = :T WHERE TEMPLATE_NAME = :N",
                      {{"T", longText}, {"N", QString::fromLatin1(name)}});
    // The screen is shown at a fixed size so layout runs and the scroll bar gets a real range.
    screen->resize(1000, 700);
    screen->show();
    screen->FormShow();
    TDataset& templates = m_f->Dm.Templates;
    // Refresh rereads the rows, because the texts were updated after MakeScreen had seeded them.
    templates.Refresh();
    templates.First();
    QScrollBar* bar = screen->Letter()->verticalScrollBar();
    // QTRY_VERIFY waits for layout to give the scroll bar a range.
    QTRY_VERIFY(bar->maximum() > 0);
    bar->setValue(bar->maximum());
    QVERIFY(bar->value() > 0);
    // Moving to the second row must reset both the scroll position and the cursor to the top.
    templates.Next();
    QCOMPARE(bar->value(), 0);
    QCOMPARE(screen->Letter()->textCursor().position(), 0);
    screen->FormHide();
}

void TstLetterLists::WithoutThePasswordTheLettersAreReadOnly()
{
    // With UseCVP on, a user who is not an administrator is asked for the password; the scripted
    // answer is wrong.
    m_f->Settings.WriteBool(Setting::UseCVP, true);
    m_f->Messages.Answer(QStringLiteral("wrong"));
    const auto screen = MakeScreen(QStringLiteral("frmEmployeeLetters"), false);
    screen->FormShow();
    // The read-only notice is among the messages shown on opening.
    QVERIFY(m_f->Messages.Texts().contains(QString::fromLatin1(TfrmBrowse::ReadOnlyText)));
    // Group 1 stays on while group 2 is off.
    QVERIFY(screen->CommandGroups().test(1));
    QVERIFY(!screen->CommandGroups().test(2));
    // Typing into the letter does not put the row into edit, and spelling is not offered.
    QTest::keyClicks(screen->Letter(), QStringLiteral("x"));
    // The key press must neither start an edit on the dataset nor make the letter writable.
    QVERIFY(!m_f->Dm.Industrial_Letters.IsEditing());
    QVERIFY(screen->Letter()->isReadOnly());
    QVERIFY(!screen->CanPerform(TOperation::Spelling, QStringLiteral("dxbSpelling")));
    screen->FormHide();
}

QTEST_MAIN(TstLetterLists)
#include "tst_LetterLists.moc"
