/*
 * Drives the notes, recalls, recall codes and scan-target screens as a user would. The datasets
 * are changed directly, and each form is checked for what it shows and what it stores.
 * TScreenFixture installs the recall rules, makes one stored client current and gives each form a
 * TFormContext pointing at the data module, the settings and the temporary folder. Forms are shown
 * with FormShow and hidden with FormHide around each test, and answers to message boxes are queued
 * through f.Messages before the action that asks.
 */
#include "clients/RecallRules.h"
#include "clients/ui/DocumentsForm.h"
#include "clients/ui/NotesForm.h"
#include "clients/ui/RecallCodesForm.h"
#include "clients/ui/RecallsForm.h"
#include "clients/ui/ScanToDialog.h"
#include "richtext/TRichTextFormat.h"
#include "richtext/TRtfReader.h"
#include "core/messages/TMessenger.h"
#include "core/settings/SettingKeys.h"
#include "tests/clients/ClientFixture.h"
#include "widgets/TDataGrid.h"
#include "widgets/TRecordCard.h"
#include "widgets/TRichTextEdit.h"

#include <QAction>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QTextBlock>

using TestSql::Exec;
using TestSql::Scalar;

namespace {

struct TScreenFixture : TClientFixture
{
    TRecallRules RecallRules{Dm};
    qint64 Client = 0;

    TScreenFixture()
    {
        QDir().mkpath(Database.TempDir() + "/Tables");
        RecallRules.Install();
        Client = AddStoredClient(QStringLiteral("Jones"), QStringLiteral("Ada"));
        Dm.Clients.Refresh();
        if (!Dm.Clients.Locate(QStringLiteral("CLIENT_PK"), Client))
            qFatal("The stored client is not in the client list");
    }

    // Each call builds a fresh context with Administrator set; every form shares the fixture's
    // data module and settings.
    TFormContext Context()
    {
        TFormContext context;
        context.Data = &Dm;
        context.Settings = &Settings;
        context.Administrator = true;
        context.SettingsFolder = Database.TempDir();
        return context;
    }
};

} // namespace

class TstNotesScreens : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { qputenv("QUENVAR_NO_KEYRING", "1"); }
    void NoteWrittenInTheEditorIsStoredAsRtf();
    void LostContentIsPostedOnlyWhenAgreed();
    void PrintNotesFollowsTheNotes();
    void RecallCodeOnTheCard();
    void RecallLetterLookFollowsTheState();
    void ScanToDialog();
};

void TstNotesScreens::NoteWrittenInTheEditorIsStoredAsRtf()
{
    TScreenFixture f;
    // The font settings are written before the form is built, and the editor's character format
    // after Insert is expected to use them.
    f.Settings.WriteText(Setting::DefaultRTFFont, QStringLiteral("DejaVu Serif"));
    f.Settings.WriteInteger(Setting::DefaultRTFFontSize, 12);
    TfrmNotes form(f.Context());
    form.resize(1000, 700);
    form.FormShow();
    QVERIFY(form.ShowNoteTypeAction()->isChecked());
    // The note type column is shown, and the list is grouped by exactly one column.
    QCOMPARE(form.List()->GroupedColumns().size(), 1);

    // Inserting into the dataset alone puts the editor into editing, with its rulers shown.
    f.Dm.Notes.Insert();
    TRichTextEdit* editor = form.Editor();
    QVERIFY(editor->IsEditing());
    QVERIFY(editor->RulersVisible());
    QCOMPARE(editor->currentCharFormat().fontFamilies().toStringList().value(0), QStringLiteral("DejaVu Serif"));
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    editor->textCursor().insertText(QStringLiteral("Bold "), bold);
    editor->textCursor().insertText(QStringLiteral("and mispelt."), QTextCharFormat());
    // Post takes the editor's text into NOTE as RTF and ends editing.
    f.Dm.Notes.Post();
    QVERIFY(!editor->IsEditing());

    const QByteArray stored =
        Scalar(f.Db(), "SELECT NOTE FROM NOTES WHERE CLIENT_PK = :C", {{"C", f.Client}}).toString().toUtf8();
    // The stored RTF holds the bold control word.
    QVERIFY(stored.contains("\\b"));
    QTextDocument back;
    TRtfReader::Read(stored, back);
    QCOMPARE(back.toPlainText(), QStringLiteral("Bold and mispelt."));
    QCOMPARE(back.firstBlock().begin().fragment().charFormat().fontWeight(), int(QFont::Bold));

    // The history tab reads every note of the client.
    form.Tabs()->setCurrentIndex(1);
    QVERIFY(form.findChild<QTextEdit*>("reHistory")->toPlainText().contains(QStringLiteral("Bold and mispelt.")));
    form.FormHide();
}

void TstNotesScreens::LostContentIsPostedOnlyWhenAgreed()
{
    TScreenFixture f;
    // A note written in a word processor, with a comment the editor cannot keep.
    Exec(f.Db(), "INSERT INTO NOTES (NOTE_PK, CLIENT_PK, NOTE) VALUES (GEN_ID(NOTES_GEN, 1), :C, "
                 "'{\\rtf1\\ansi Fitted today.{\\*\\annotation{\\*\\atndate 1}checked}\\par}')",
         {{"C", f.Client}});
    const auto stored = [&] {
        return Scalar(f.Db(), "SELECT NOTE FROM NOTES WHERE CLIENT_PK = :C", {{"C", f.Client}}).toString();
    };
    TfrmNotes form(f.Context());
    form.FormShow();
    TDataset& notes = f.Dm.Notes;
    QCOMPARE(notes.RowCount(), 1);
    const QString warning = TRichTextFormat::LossWarning({QStringLiteral("comments or drawing objects")});

    // Typed into: the text goes through the field before the post, yet the question is still asked.
    notes.Edit();
    QTextCursor cursor(form.Editor()->document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(QStringLiteral(" Review in a month."));
    // Press queues the No answer to the loss question, so the post aborts, and RunGuarded reports
    // false instead of passing the abort on.
    f.Messages.Press(QStringLiteral("&No"));
    QVERIFY(!RunGuarded([&notes] { notes.Post(); }));
    QCOMPARE(f.Messages.Records().last().Text, warning);
    // Refusing keeps the record in edit, and nothing reaches the table.
    QVERIFY(notes.IsEditing());
    QVERIFY(!stored().contains(QLatin1String("month")));

    f.Messages.Press(QStringLiteral("&Yes"));
    notes.Post();
    QVERIFY(stored().contains(QLatin1String("month")));
    // Agreed once, the same note is not asked about again.
    notes.Edit();
    cursor.insertText(QStringLiteral(" Again."));
    const qsizetype asked = f.Messages.Records().size();
    notes.Post();
    QCOMPARE(f.Messages.Records().size(), asked);
    // No answer is left queued, so the earlier Yes was used by exactly one question.
    QCOMPARE(f.Messages.PendingAnswers(), 0);
    form.FormHide();
}

void TstNotesScreens::PrintNotesFollowsTheNotes()
{
    TScreenFixture f;
    TfrmNotes form(f.Context());
    form.FormShow();
    const QString print = QStringLiteral("dxbPrintNotes");
    // The print action is off when there are no notes, and it stays off after a cancelled insert.
    QVERIFY(!form.CanPerform(TOperation::Own, print));
    f.Dm.Notes.Insert();
    f.Messages.Answer(true); // "Discard changes?"
    f.Dm.Notes.Cancel();
    QVERIFY(!form.CanPerform(TOperation::Own, print));

    Exec(f.Db(), "INSERT INTO NOTES (NOTE_PK, CLIENT_PK, NOTE) VALUES (GEN_ID(NOTES_GEN, 1), :C, 'Seen.')",
         {{"C", f.Client}});
    // The row added by SQL appears only after the form is hidden and shown again.
    form.FormHide();
    form.FormShow();
    QVERIFY(form.CanPerform(TOperation::Own, print));
    f.Dm.Notes.Insert();
    // Inserting disables printing until the insert is cancelled.
    QVERIFY(!form.CanPerform(TOperation::Own, print));
    f.Messages.Answer(true);
    f.Dm.Notes.Cancel();
    QVERIFY(form.CanPerform(TOperation::Own, print));
    form.FormHide();
}

void TstNotesScreens::RecallCodeOnTheCard()
{
    TScreenFixture f;
    Exec(f.Db(), "INSERT INTO RECALLS_CODE (CODE, DESCRIPTION, RECALL_AFTER, PERIOD) VALUES ('HA12', 'Annual', 12, 'M')");
    // Refresh lets the recalls screen see the code inserted by SQL.
    f.Dm.Recalls_Code.Refresh();
    TfrmRecalls form(f.Context());
    form.FormShow();
    f.Dm.Recalls.Insert();
    f.Dm.Recalls.FieldByName("RECALL_CODE").SetValue(QStringLiteral("HA12"));
    // The card's editor shows the copied interval while the record is still being inserted.
    QCOMPARE(form.Card()->Editor("RECALL_AFTER")->Text(), QStringLiteral("12"));
    f.Dm.Recalls.Post();
    QCOMPARE(Scalar(f.Db(), "SELECT RECALL_AFTER FROM RECALLS WHERE CLIENT_PK = :C", {{"C", f.Client}}).toInt(), 12);
    form.FormHide();
}

void TstNotesScreens::RecallLetterLookFollowsTheState()
{
    TScreenFixture f;
    Exec(f.Db(), "INSERT INTO RECALLS_CODE (CODE, DESCRIPTION) VALUES ('R1', 'Review')");
    TfrmRecallCodes form(f.Context());
    form.FormShow();
    TRichTextEdit* letter = form.Letter();
    // While browsing, the letter is read-only with live spelling off; Edit turns both on, and Post
    // turns them off again.
    QVERIFY(!letter->IsEditing());
    QVERIFY(letter->isReadOnly());
    QVERIFY(!letter->LiveSpelling());
    f.Dm.Recalls_Code.Edit();
    QVERIFY(letter->IsEditing());
    QVERIFY(!letter->isReadOnly());
    QVERIFY(letter->LiveSpelling());
    letter->textCursor().insertText(QStringLiteral("Your hearing review is due."));
    f.Dm.Recalls_Code.Post();
    QVERIFY(!letter->IsEditing());
    const QByteArray stored = Scalar(f.Db(), "SELECT RECALL_LETTER FROM RECALLS_CODE WHERE CODE = 'R1'").toString().toUtf8();
    // The typed letter is saved as RTF.
    QVERIFY(TRtfReader::LooksLikeRtf(stored));
    form.FormHide();
}

void TstNotesScreens::ScanToDialog()
{
    TdlgScanTo dialog;
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Scan Document To:"));
    QCOMPARE(dialog.width(), 223);
    // External file is the default choice, and Target follows whichever radio button is checked.
    QVERIFY(dialog.findChild<QRadioButton*>("rbExternalFile")->isChecked());
    QCOMPARE(dialog.Target(), TScanTarget::ExternalFile);
    dialog.findChild<QRadioButton*>("rbDatabase")->setChecked(true);
    QCOMPARE(dialog.Target(), TScanTarget::Database);
    QCOMPARE(dialog.findChild<QPushButton*>("btnCancel")->text(), QStringLiteral("&Cancel"));
}

QTEST_MAIN(TstNotesScreens)
#include "tst_NotesScreens.moc"
