/*
 * Tests the client notes and recalls logic without any screens. Notes written as RTF by TRtfWriter
 * must read back through TRtfReader with their text and bold intact, and TNotes decides when a
 * note can be printed and builds the printout. The recall tests rely on TRecallRules being
 * installed on the data module before the client is made current. Those rules copy a recall code's
 * interval into the record and compute RECALL_DUE on post. RecallDue itself is a static rule,
 * tested with dates alone.
 */
#include "clients/Notes.h"
#include "clients/RecallRules.h"
#include "richtext/TRtfReader.h"
#include "richtext/TRtfWriter.h"
#include "tests/clients/ClientFixture.h"

#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

using TestSql::Exec;
using TestSql::Scalar;

namespace {

// The fixture with the recall rules as the program installs them and one client made current.
struct TNotesFixture : TClientFixture
{
    // Built on the data module and installed in the constructor, before the datasets open.
    TRecallRules RecallRules{Dm};
    qint64 Client = 0;

    TNotesFixture()
    {
        RecallRules.Install();
        Client = AddStoredClient(QStringLiteral("Jones"), QStringLiteral("Ada"));
        Dm.Clients.Refresh();
        if (!Dm.Clients.Locate(QStringLiteral("CLIENT_PK"), Client))
            qFatal("The stored client is not in the client list");
        // Both datasets are opened after the client is current, so their inserts belong to that
        // client.
        Dm.Notes.Open();
        Dm.Recalls.Open();
    }
};

} // namespace

class TstNotesRecalls : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { qputenv("QUENVAR_NO_KEYRING", "1"); }
    void NoteRoundTripsAsRtf();
    void PrintingFollowsSavedNotes();
    void PrintoutHoldsEveryNote();
    void RecallCodeCopiesItsInterval_data();
    void RecallCodeCopiesItsInterval();
    void RecallDue_data();
    void RecallDue();
    void RecallDueIsWrittenOnSave();
};

void TstNotesRecalls::NoteRoundTripsAsRtf()
{
    TNotesFixture f;
    QTextDocument note;
    QTextCursor cursor(&note);
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    cursor.insertText(QStringLiteral("Fitted "), bold);
    // Accented letters, a dash, braces and a backslash all need escaping in RTF and must survive
    // the round trip.
    cursor.insertText(QStringLiteral("both aids; café — review at 3°C, {braces} \\ backslash."),
                      QTextCharFormat());
    const QByteArray rtf = TRtfWriter::Write(note);

    f.Dm.Notes.Insert();
    // fromLatin1 maps each RTF byte to one character and toLatin1 below maps it back, so the
    // stored bytes match those written.
    f.Dm.Notes.FieldByName("NOTE").SetValue(QString::fromLatin1(rtf));
    f.Dm.Notes.Post();

    const QByteArray stored =
        Scalar(f.Db(), "SELECT NOTE FROM NOTES WHERE CLIENT_PK = :C", {{"C", f.Client}}).toString().toLatin1();
    QVERIFY(TRtfReader::LooksLikeRtf(stored));
    QTextDocument back;
    TRtfReader::Read(stored, back);
    QCOMPARE(back.toPlainText(), note.toPlainText());
    const QTextBlock block = back.firstBlock();
    const QTextCharFormat first = block.begin().fragment().charFormat();
    QCOMPARE(block.begin().fragment().text(), QStringLiteral("Fitted "));
    QCOMPARE(first.fontWeight(), int(QFont::Bold));
    // The fragment after the bold run must not be bold, which shows the bold format was closed.
    QVERIFY((++block.begin()).fragment().charFormat().fontWeight() != int(QFont::Bold));
    // The row belongs to the current client, as every client row does.
    QCOMPARE(Scalar(f.Db(), "SELECT COUNT(*) FROM NOTES WHERE CLIENT_PK = :C AND CLIENT_ID IS NOT NULL",
                    {{"C", f.Client}})
                 .toInt(),
             1);
}

void TstNotesRecalls::PrintingFollowsSavedNotes()
{
    TNotesFixture f;
    // With no notes at all, nothing can be printed, and neither can a note being inserted.
    QVERIFY(!TNotes::CanPrint(f.Dm.Notes));
    f.Dm.Notes.Insert();
    QVERIFY(!TNotes::CanPrint(f.Dm.Notes));
    // Answer queues the reply to the discard question that Cancel asks.
    f.Messages.Answer(true); // "Discard changes?"
    f.Dm.Notes.Cancel();
    QVERIFY(!TNotes::CanPrint(f.Dm.Notes)); // a cancelled note was never one

    f.Dm.Notes.Insert();
    f.Dm.Notes.FieldByName("NOTE").SetValue(QStringLiteral("Seen today."));
    f.Dm.Notes.Post();
    // Printing is allowed only while a saved note is current and the dataset is neither inserting
    // nor editing.
    QVERIFY(TNotes::CanPrint(f.Dm.Notes));
    f.Dm.Notes.Insert();
    QVERIFY(!TNotes::CanPrint(f.Dm.Notes));
    f.Messages.Answer(true);
    f.Dm.Notes.Cancel();
    QVERIFY(TNotes::CanPrint(f.Dm.Notes));
    f.Dm.Notes.Edit();
    QVERIFY(!TNotes::CanPrint(f.Dm.Notes));
}

void TstNotesRecalls::PrintoutHoldsEveryNote()
{
    TNotesFixture f;
    // These notes are inserted by SQL, bypassing the dataset: one plain text note with no type,
    // and one RTF note with a type.
    Exec(f.Db(), "INSERT INTO NOTES_TYPE (CODE, DESCRIPTION) VALUES ('CLIN', 'Clinical')");
    Exec(f.Db(), "INSERT INTO NOTES (NOTE_PK, CLIENT_PK, NOTE_DATE, NOTE, NOTE_TYPE) VALUES "
                 "(GEN_ID(NOTES_GEN, 1), :C, '2024-05-01 10:30', 'Plain note from before.', NULL)",
         {{"C", f.Client}});
    Exec(f.Db(), "INSERT INTO NOTES (NOTE_PK, CLIENT_PK, NOTE_DATE, NOTE, NOTE_TYPE) VALUES "
                 "(GEN_ID(NOTES_GEN, 1), :C, '2024-06-02 09:00', :N, 'CLIN')",
         {{"C", f.Client}, {"N", QString::fromLatin1(TRtfWriter::FromPlainText(u"Aids fitted."))}});
    f.Dm.Client_Notes.Open();
    const auto printout = TNotes::Printout(f.Dm.Client_Notes, QStringLiteral("Ada Jones"));
    // The newest note comes first: 2024-06-02 09:00 prints as 02/06/2024 09:00, followed by the
    // type's description. The untyped note shows its date alone, and the RTF note becomes plain
    // text while the plain note passes unchanged.
    QCOMPARE(printout->toPlainText(), QStringLiteral("Notes: Ada Jones\n02/06/2024 09:00 - Clinical\nAids fitted.\n"
                                                     "01/05/2024 10:30\nPlain note from before."));
}

void TstNotesRecalls::RecallCodeCopiesItsInterval_data()
{
    QTest::addColumn<QVariant>("codeAfter");
    QTest::addColumn<QString>("codePeriod");
    QTest::addColumn<int>("after");
    QTest::addColumn<QString>("period");
    QTest::newRow("code with an interval") << QVariant(12) << "M" << 12 << "M";
    QTest::newRow("weeks") << QVariant(6) << "W" << 6 << "W";
    // This code has a period of Y but no count, so the recall keeps both defaults, 3 and M; the
    // period is not copied on its own.
    QTest::newRow("no interval keeps the recall's") << QVariant() << "Y" << 3 << "M";
}

void TstNotesRecalls::RecallCodeCopiesItsInterval()
{
    QFETCH(QVariant, codeAfter);
    QFETCH(QString, codePeriod);
    QFETCH(int, after);
    QFETCH(QString, period);
    TNotesFixture f;
    Exec(f.Db(), "INSERT INTO RECALLS_CODE (CODE, DESCRIPTION, RECALL_AFTER, PERIOD) VALUES ('HA12', 'Review', :A, :P)",
         {{"A", codeAfter}, {"P", codePeriod}});

    f.Dm.Recalls.Insert();
    // Insert fills in 3 and M before any code is chosen.
    QCOMPARE(f.Dm.Recalls.FieldByName("RECALL_AFTER").AsInteger(), 3); // the column defaults
    QCOMPARE(f.Dm.Recalls.FieldByName("PERIOD").AsString(), QStringLiteral("M"));
    // Setting the code copies its interval at once, before the post.
    f.Dm.Recalls.FieldByName("RECALL_CODE").SetValue(QStringLiteral("HA12"));
    QCOMPARE(f.Dm.Recalls.FieldByName("RECALL_AFTER").AsInteger(), after);
    QCOMPARE(f.Dm.Recalls.FieldByName("PERIOD").AsString(), period);
    f.Dm.Recalls.Post();
    // RECALL_AFTER || PERIOD joins the count and the period, for example 12M.
    QCOMPARE(Scalar(f.Db(), "SELECT RECALL_AFTER || PERIOD FROM RECALLS WHERE CLIENT_PK = :C", {{"C", f.Client}})
                 .toString(),
             QString::number(after) + period);
}

void TstNotesRecalls::RecallDue_data()
{
    QTest::addColumn<QDate>("initiated");
    QTest::addColumn<QVariant>("after");
    QTest::addColumn<QString>("period");
    QTest::addColumn<QDate>("due");
    // Starting on 31 January tests the month-end case.
    const QDate start(2024, 1, 31);
    QTest::newRow("days") << start << QVariant(10) << "D" << QDate(2024, 2, 10);
    QTest::newRow("weeks") << start << QVariant(2) << "W" << QDate(2024, 2, 14);
    // One month from 31 January clamps to 29 February, since 2024 is a leap year.
    QTest::newRow("months end short") << start << QVariant(1) << "M" << QDate(2024, 2, 29);
    // Period letters are accepted in either case.
    QTest::newRow("years, lower case") << start << QVariant(2) << "y" << QDate(2026, 1, 31);
    // A missing count, an unknown period or a missing start date each give an invalid QDate.
    QTest::newRow("no count") << start << QVariant() << "M" << QDate();
    QTest::newRow("unknown period") << start << QVariant(3) << "Q" << QDate();
    QTest::newRow("no date") << QDate() << QVariant(3) << "M" << QDate();
}

void TstNotesRecalls::RecallDue()
{
    QFETCH(QDate, initiated);
    QFETCH(QVariant, after);
    QFETCH(QString, period);
    QFETCH(QDate, due);
    QCOMPARE(TRecallRules::RecallDue(initiated, after, period), due);
}

void TstNotesRecalls::RecallDueIsWrittenOnSave()
{
    TNotesFixture f;
    f.Dm.Recalls.Insert();
    // With the default of 3 M, an initiated date of 15 March 2025 gives a due date of 15 June
    // 2025.
    f.Dm.Recalls.FieldByName("INITIATED").SetValue(QDate(2025, 3, 15));
    f.Dm.Recalls.Post();
    QCOMPARE(Scalar(f.Db(), "SELECT RECALL_DUE FROM RECALLS WHERE CLIENT_PK = :C", {{"C", f.Client}}).toDate(),
             QDate(2025, 6, 15));
    f.Dm.Recalls.Edit();
    // Changing the interval to 1 Y recomputes the due date from the same start, giving 15 March
    // 2026.
    f.Dm.Recalls.FieldByName("RECALL_AFTER").SetValue(1);
    f.Dm.Recalls.FieldByName("PERIOD").SetValue(QStringLiteral("Y"));
    f.Dm.Recalls.Post();
    QCOMPARE(Scalar(f.Db(), "SELECT RECALL_DUE FROM RECALLS WHERE CLIENT_PK = :C", {{"C", f.Client}}).toDate(),
             QDate(2026, 3, 15));
    // A date set by hand stays while the interval it would come from is left alone.
    f.Dm.Recalls.Edit();
    f.Dm.Recalls.FieldByName("RECALL_DUE").SetValue(QDate(2026, 1, 5));
    f.Dm.Recalls.FieldByName("CONTACTED").SetValue(QStringLiteral("T"));
    f.Dm.Recalls.Post();
    QCOMPARE(Scalar(f.Db(), "SELECT RECALL_DUE FROM RECALLS WHERE CLIENT_PK = :C", {{"C", f.Client}}).toDate(),
             QDate(2026, 1, 5));
}

QTEST_MAIN(TstNotesRecalls)
#include "tst_NotesRecalls.moc"
