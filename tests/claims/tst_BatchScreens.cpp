// The e-claim screens on a real database, found by object name: the batch view and its file order, the
// parse view with the installed segment labels, and the reconcile view over a golden response zip.
#include "ClaimsFixture.h"
#include "claims/PendingClaims.h"
#include "claims/ui/AcceptedForm.h"
#include "claims/ui/BatchLogForm.h"
#include "claims/ui/BatchPendingDialog.h"
#include "claims/ui/BatchScreens.h"
#include "claims/ui/ParseBatchForm.h"
#include "claims/ui/PendingForm.h"
#include "claims/ui/ReconcileForm.h"
#include "claims/ui/RejectedForm.h"
#include "claims/ui/SelectMinorCSIDDialog.h"
#include "claims/ui/ViewBatchForm.h"
#include "core/data/TDataset.h"
#include "core/dm/TdmData.h"
#include "core/messages/TScriptedMessenger.h"
#include "platform/ZipWriter.h"
#include "tests/support/TTestDatabase.h"
#include "tests/support/TestData.h"
#include "widgets/TDataGrid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

using namespace ClaimsFixture;

namespace {

// Creates or truncates the file and writes the bytes. A failed open records a test failure and
// returns from this helper only. The modification time is set only for a valid time, and a default
// QDateTime is invalid, so files written without one keep the time of writing.
void Write(const QString& path, const QByteArray& bytes, const QDateTime& modified = {})
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    if (modified.isValid())
        file.setFileTime(modified, QFileDevice::FileModificationTime);
}

// Builds a two-line batch: an MSH header and a Z15 trailer, each ending in "|\r\n". Split on "|",
// the header is MSH at 0, empties at 1 and 2, the separators at 3, empties up to 9, Z10^Z11 at 10
// and the number at 11. Index 11 is the field the parse view labels "Batch Number", and the batch
// view reads its label from it.
QByteArray Batch(int number)
{
    return "MSH|||^~\\&|||||||Z10^Z11|" + QByteArray::number(number) +
           "|P|2.3||||||||\r\nZ15|TRL|0|0|01022024 17:05:09|\r\n";
}

// Reads a golden file from the claims/response folder of the test data. ResponseZip and the Accept
// tab check both use these files.
QByteArray Golden(const char* name)
{
    return TestDataFile(QStringLiteral("claims/response/") + QLatin1String(name));
}

} // namespace

// QTest runs each private slot between init and cleanup, so every test gets a new database, an
// empty e-claim folder under it and a fresh screen context. Members such as m_messages live across
// tests, which is why init clears them.
class TestBatchScreens : public QObject
{
    Q_OBJECT

    std::unique_ptr<TTestDatabase> m_db;
    // Collects the text of each message box shown while m_scope is installed. Its Press queues the
    // button that the next question is answered with.
    TScriptedMessenger m_messages;
    // Installs m_messages for one test. cleanup resets it before the database goes.
    std::unique_ptr<TMessengerScope> m_scope;
    // Shared by every screen a test builds. The screens read their folders and database from it,
    // and they report the current batch file and batch number through State. init replaces it
    // whole, so callbacks, Data and State set by one test do not reach the next.
    TBatchScreenContext m_context;

    TConnection& Db() { return m_db->Db(); }
    QString Folder() const { return m_context.EClaimFolder; }

    // Writes a zip holding the three golden response files, then sets its modification time. The
    // reconcile view lists zips newest first and loads the newest, so these times pick which zip
    // it loads.
    QString ResponseZip(const QString& name, const QDateTime& modified)
    {
        const QString path = QDir(Folder()).filePath(name);
        {
            // The inner block ends the writer's life before the file is opened again below.
            TZipWriter zip(path);
            zip.Add(QStringLiteral("SUMMARY.TXT"), Golden("SUMMARY.TXT"));
            zip.Add(QStringLiteral("ACCEPT.TXT"), Golden("ACCEPT.TXT"));
            zip.Add(QStringLiteral("REJECT.TXT"), Golden("REJECT.TXT"));
            zip.Close();
        }
        QFile file(path);
        // The file is opened in Append mode only so that setFileTime has an open handle. WriteOnly
        // would truncate the archive just written.
        file.open(QIODevice::Append);
        file.setFileTime(modified, QFileDevice::FileModificationTime);
        return path;
    }

private slots:
    void init()
    {
        // The database comes first because the context below points at its connection and temp
        // directory.
        m_db = std::make_unique<TTestDatabase>();
        m_scope = std::make_unique<TMessengerScope>(m_messages);
        // Drops texts and queued presses left by the previous test.
        m_messages.Clear();
        m_context = TBatchScreenContext();
        m_context.Db = &Db();
        // The folder sits under this test's database temp directory. mkpath creates it because the
        // batch and reconcile views list it when shown.
        m_context.EClaimFolder = QDir(m_db->TempDir()).filePath(QStringLiteral("EClaims"));
        QDir().mkpath(m_context.EClaimFolder);
        // ReportFolder and XmlFolder start at the build's folders. ReconcileRefused swaps
        // ReportFolder and ParseBatch swaps XmlFolder for the bare temp directory, so that the
        // views refuse to open.
        m_context.ReportFolder = QStringLiteral(QUENVAR_REPORTS);
        m_context.XmlFolder = QStringLiteral(QUENVAR_XML);
    }
    void cleanup()
    {
        // The messenger scope is removed before the database is destroyed.
        m_scope.reset();
        m_db.reset();
    }

    // Newest first by the number in the extension (a copy's "[n]" counts), other names by name; the
    // current file is shown at first, and a chosen file becomes the one the parse view breaks up.
    void ViewBatch()
    {
        // This fixture's header carries batch 17, which the label and print title below show.
        Write(QDir(Folder()).filePath("ECLAIMS.TXT"), TestDataFile("claims/batch_single.txt"));
        Write(QDir(Folder()).filePath("ECLAIMS.16"), Batch(16));
        // The copy holds batch 15, yet it sorts by the "[1]" in its name, ahead of ECLAIMS.16. Its
        // list position comes from the name, not the content.
        Write(QDir(Folder()).filePath("ECLAIMS.16[1]"), Batch(15));
        // The numbers are compared as numbers, so 9 comes after 16, although "9" sorts after "16"
        // as text.
        Write(QDir(Folder()).filePath("ECLAIMS.9"), Batch(9));
        // Not listed by the view: the expected list below has only the four ECLAIMS files.
        Write(QDir(Folder()).filePath("notes.txt"), "not a batch");
        QString opened;
        // Records the name of the form the view asks the main window to open, checked after the
        // double-click.
        m_context.OpenWorkArea = [&opened](const QString& form) { opened = form; };
        TfrmViewBatch view(m_context);
        view.FormShow();
        QCOMPARE(view.FileNames(), (QStringList{"ECLAIMS.TXT", "ECLAIMS.16[1]", "ECLAIMS.16", "ECLAIMS.9"}));
        auto* list = view.findChild<QTreeWidget*>("lvBatchFiles");
        QCOMPARE(list->headerItem()->text(0), QStringLiteral("Batch Files"));
        QCOMPARE(list->currentItem()->text(0), QStringLiteral("ECLAIMS.TXT"));
        auto* text = view.findChild<QPlainTextEdit*>("memBatch");
        QVERIFY(text->isReadOnly());
        QCOMPARE(text->lineWrapMode(), QPlainTextEdit::NoWrap);
        // The memo holds the raw text of ECLAIMS.TXT, which is the current item after FormShow.
        QVERIFY(text->toPlainText().startsWith("MSH|||^~\\&|||||||Z10^Z11|17|P|2.3"));
        QCOMPARE(view.findChild<QLabel*>("lblBatch")->text(), QStringLiteral("Batch 17"));
        QCOMPARE(view.PrintTitle(), QStringLiteral("BATCH 17"));
        // CanPerform takes the operation and the name of its toolbar button.
        QVERIFY(view.CanPerform(TOperation::PrintBatch, "dxbPrintBatch"));

        // Whole words only when asked; the search runs on from the last match.
        QVERIFY(!view.FindText(QStringLiteral("HI"), true));
        QVERIFY(view.FindText(QStringLiteral("HIC"), true));
        QCOMPARE(text->textCursor().selectedText(), QStringLiteral("HIC"));
        // Found after the "HIC" match. Searching for "HIC" again then fails, so the search does
        // not start over at the top of the text.
        QVERIFY(view.FindText(QStringLiteral("Z1"), false));
        QVERIFY(!view.FindText(QStringLiteral("HIC"), false));

        // Row 2 is ECLAIMS.16, holding Batch(16). Changing the current row reloads the memo and
        // label and writes the full path into the shared State.
        list->setCurrentItem(list->topLevelItem(2));
        QCOMPARE(view.findChild<QLabel*>("lblBatch")->text(), QStringLiteral("Batch 16"));
        QCOMPARE(m_context.State->CurrentBatchFile, QDir(Folder()).filePath("ECLAIMS.16"));
        // A double-click makes the clicked file current and asks for the parse view. The path is
        // that of the "[1]" copy, even though its content says batch 15.
        emit list->itemDoubleClicked(list->topLevelItem(1), 0);
        QCOMPARE(opened, QStringLiteral("frmParseBatch"));
        QCOMPARE(m_context.State->CurrentBatchFile, QDir(Folder()).filePath("ECLAIMS.16[1]"));
    }

    // Every field of a line with the label of its place; an empty field reads "NULL". Every line ends
    // with "|", so the empty text after the last one is no field.
    void ParseBatch()
    {
        // No batch file is chosen in this test's state, and the view finds this one in the e-claim
        // folder on FormShow. The "Parse Batch 17" header shows it came from this fixture.
        Write(QDir(Folder()).filePath("eclaims.txt"), TestDataFile("claims/batch_single.txt"));
        TfrmParseBatch view(m_context);
        view.FormShow();
        QCOMPARE(view.Header(), QStringLiteral("Parse Batch 17"));
        auto* records = view.findChild<QTreeWidget*>("tvRecords");
        auto* fields = view.findChild<QTreeWidget*>("tvFields");
        // One top-level item per record line of the fixture: the header, three body lines and the
        // trailer.
        QCOMPARE(records->topLevelItemCount(), 5);
        QCOMPARE(records->headerItem()->text(0), QStringLiteral("Record"));
        QCOMPARE(fields->headerItem()->text(0), QStringLiteral("Segment"));
        QCOMPARE(fields->headerItem()->text(1), QStringLiteral("Value"));

        // Line is the record row to select, Fields the number of field rows expected, and Field
        // the row whose label and value are checked.
        struct TCase
        {
            int Line;
            int Fields;
            int Field;
            const char* Label;
            const char* Value;
        };
        // Worked trailer case: "Z15|TRL|0|0|01022024 17:05:09|" splits into six pieces. The empty
        // one after the last "|" is dropped, leaving 5 fields with the time at index 4.
        const TCase cases[] = {
            {0, 21, 11, "Batch Number", "17"},
            {0, 21, 1, "Reserved", "NULL"},
            {1, 15, 1, "Minor CSID", "1234"},
            {2, 24, 5, "Voucher Number", "AB12345678-01012024"},
            {3, 30, 2, "Item ID", "7005123"},
            {3, 30, 9, "Rehabilitation Date", "NULL"},
            {4, 5, 4, "Date/Time Prepared", "01022024 17:05:09"},
        };
        for (const TCase& c : cases) {
            view.SelectLine(c.Line);
            QCOMPARE(fields->topLevelItemCount(), c.Fields);
            // Selecting a record always puts the current field row back at the first field.
            QCOMPARE(fields->currentItem(), fields->topLevelItem(0));
            QCOMPARE(fields->topLevelItem(c.Field)->text(0), QString::fromLatin1(c.Label));
            QCOMPARE(fields->topLevelItem(c.Field)->text(1), QString::fromLatin1(c.Value));
        }

        // Not a batch: the box, and the view keeps what it showed.
        Write(QDir(Folder()).filePath("other.txt"), "Dear Sir,\r\n");
        // A text file that is not a batch and a path with no file both fail the same way, one box
        // each, hence two identical texts.
        QVERIFY(!view.LoadFile(QDir(Folder()).filePath("other.txt")));
        QVERIFY(!view.LoadFile(QDir(Folder()).filePath("missing.txt")));
        QCOMPARE(m_messages.Texts(),
                 QStringList(2, QStringLiteral("Oops! That does not look like a batch file!")));
        // The five records from eclaims.txt are still shown after both failed loads.
        QCOMPARE(records->topLevelItemCount(), 5);

        // Without its labels the view does not open.
        m_context.XmlFolder = m_db->TempDir();
        QVERIFY_THROWS_EXCEPTION(ERefusal, TfrmParseBatch{m_context});
    }

    // The newest zip is loaded on showing: its summary in the status bar, its items coloured by outcome
    // with the error text under a rejected one; reconciling re-creates what is missing, and the list
    // then shows every item matched. A second run changes nothing.
    void Reconcile()
    {
        // Registers Minor CSID 1234, the CSID of the log row and claims below.
        Provider(Db(), {QStringLiteral("1234")});
        // E01's message is what the rejected 930 row shows as its child item.
        TestSql::Exec(
            Db(),
            "INSERT INTO ECLAIMS_ERRORS (ERROR_CODE, ERROR_MESSAGE) VALUES ('E01', 'Voucher has expired')");
        const qint64 citizen = Client(Db(), "Citizen", "AB12345678-01012024");
        const qint64 lee = Client(Db(), "Lee", "CD98765432-05012024");
        // The claim expected as paid after reconciling, checked by its PAID and PROCESSING flags.
        const qint64 fitting = Claim(Db(), citizen, "700", QDate(2024, 1, 15), "1234", TState::Processing);
        Claim(Db(), citizen, "777", QDate(2024, 1, 15), "1234", TState::Processing);
        Claim(Db(), citizen, "600", QDate(2024, 1, 9), "1234", TState::Processing);
        Claim(Db(), lee, "840", QDate(2024, 2, 10), "1234", TState::Processing);
        // The claim expected to take error code E01 when reconciled.
        const qint64 followUp = Claim(Db(), lee, "930", QDate(2024, 2, 10), "1234", TState::Processing);
        // The batch 7 log row. BATCH_FILE fills the Batch Record tab, and reconciling stores the
        // response zip's name in RESPONSE_FILE.
        TestSql::Exec(Db(), "INSERT INTO ECLAIMS_LOG (BATCH_NUMBER, MINOR_CSID, BATCH_FILE) VALUES (7, "
                            "'1234', 'our batch 7')");
        // Both zips hold the same golden files. Only their times differ, making response7.zip the
        // newest.
        ResponseZip("older.zip", QDateTime(QDate(2024, 3, 1), QTime(9, 0)));
        ResponseZip("response7.zip", QDateTime(QDate(2024, 3, 6), QTime(9, 0)));

        TfrmReconcile view(m_context);
        view.FormShow();
        QCOMPARE(view.FileNames(), (QStringList{"response7.zip", "older.zip"}));
        QVERIFY(view.Response().has_value());
        QCOMPARE(QFileInfo(view.Response()->ZipPath).fileName(), QStringLiteral("response7.zip"));
        // Panel values come from SUMMARY.TXT. Accepted 5 plus Rejected 2 gives the 7 rows of the
        // item list.
        const QStringList panels{"Batch: 7",    "Processed: 05/03/2024", "Accepted: 5",
                                 "Rejected: 2", "Amount Due: $258.00",   "Payment Due: 15/03/2024"};
        for (int i = 0; i < panels.size(); ++i)
            QCOMPARE(view.StatusText(i), panels[i]);
        // Panel 4 is also shown in its own label.
        QCOMPARE(view.findChild<QLabel*>("pnlAmountDue")->text(), panels[4]);
        auto* tabs = view.findChild<QTabWidget*>("pcResponse");
        QStringList captions;
        for (int i = 0; i < tabs->count(); ++i)
            captions << tabs->tabText(i);
        QCOMPARE(captions,
                 (QStringList{"Processed Items", "Accept.txt", "Reject.txt", "Summary.txt", "Batch Record"}));
        // ACCEPT.TXT has CRLF line ends, while toPlainText gives LF, so the golden bytes are
        // converted before comparing.
        QCOMPARE(view.findChild<QPlainTextEdit*>("memAccept")->toPlainText().toLatin1(),
                 Golden("ACCEPT.TXT").replace("\r\n", "\n"));
        QCOMPARE(view.findChild<QPlainTextEdit*>("memBatchRecord")->toPlainText(),
                 QStringLiteral("our batch 7"));

        auto* items = view.findChild<QTreeWidget*>("tvItems");
        QCOMPARE(items->topLevelItemCount(), 7);
        QCOMPARE(items->headerItem()->text(5), QStringLiteral("Tax"));
        struct TRow
        {
            const char* Name;
            const char* Item;
            const char* Amount;
            QColor Colour;
        };
        // Two rows name no client on file and get MissingColour; the rest are matched to the
        // claims above.
        const TRow rows[] = {
            {"Citizen, Pat", "700", "$462.00", TfrmReconcile::PaidColour()},
            {"Citizen, Pat", "777", "$0.00", TfrmReconcile::RejectedColour()},
            {"Citizen, Pat", "600", "$0.00", TfrmReconcile::RejectedColour()},
            {"Client Number not recognised!", "600", "$198.00", TfrmReconcile::MissingColour()},
            {"Client Number not recognised!", "800", "$165.00", TfrmReconcile::MissingColour()},
            {"Lee, Pat", "840", "$132.00", TfrmReconcile::PaidColour()},
            {"Lee, Pat", "930", "$0.00", TfrmReconcile::RejectedColour()},
        };
        // Column 6's background carries the outcome colour, while column 0's text stays black for
        // every row.
        for (int i = 0; i < 7; ++i) {
            const QTreeWidgetItem* item = items->topLevelItem(i);
            QCOMPARE(item->text(0), QString::fromLatin1(rows[i].Name));
            QCOMPARE(item->text(3), QString::fromLatin1(rows[i].Item));
            QCOMPARE(item->text(4), QString::fromLatin1(rows[i].Amount));
            QCOMPARE(item->background(6).color(), rows[i].Colour);
            QCOMPARE(item->foreground(0).color(), QColor(Qt::black));
        }
        // $0047D5FE is blue 47, green D5, red FE: an orange.
        QCOMPARE(TfrmReconcile::MissingColour(), QColor(0xFE, 0xD5, 0x47));
        // Only the rejected row whose error code is in ECLAIMS_ERRORS gets a child with the
        // message; the paid row has none.
        QCOMPARE(items->topLevelItem(6)->childCount(), 1);
        QCOMPARE(items->topLevelItem(6)->child(0)->text(0), QStringLiteral("Voucher has expired"));
        QCOMPARE(items->topLevelItem(0)->childCount(), 0);
        // The amounts add up as 462 + 198 + 165 + 132 = 957, with the $0.00 rejected rows adding
        // nothing.
        QCOMPARE(view.FooterText(), QStringLiteral("Items Processed: 7    Amount: $957.00    Tax: $87.00"));

        QVERIFY(view.CanPerform(TOperation::Reconcile, "dxbReconcile"));
        view.Perform(TOperation::Reconcile, "dxbReconcile");
        // Reconciling sets the shared current batch to the response's batch number.
        QCOMPARE(m_context.State->CurrentBatch, 7);
        // PAID and PROCESSING are joined into one string: "TF" means paid and no longer
        // processing.
        QCOMPARE(TestSql::Scalar(Db(), "SELECT PAID || PROCESSING FROM CLAIMS WHERE CLAIM_PK = :PK",
                                 {{"PK", fitting}})
                     .toString(),
                 QStringLiteral("TF"));
        QCOMPARE(
            TestSql::Scalar(Db(), "SELECT ERROR_CODE FROM CLAIMS WHERE CLAIM_PK = :PK", {{"PK", followUp}})
                .toString(),
            QStringLiteral("E01"));
        QCOMPARE(
            TestSql::Scalar(Db(), "SELECT RESPONSE_FILE FROM ECLAIMS_LOG WHERE BATCH_NUMBER = 7").toString(),
            QStringLiteral("response7.zip"));
        // Reloaded: the re-created client's items are matched now.
        for (int i = 0; i < items->topLevelItemCount(); ++i)
            QVERIFY(items->topLevelItem(i)->background(0).color() != TfrmReconcile::MissingColour());
        // Counts after the first run. The second run must leave them equal, so reconciling the
        // same zip again adds no clients or claims.
        const int clients = TestSql::Scalar(Db(), "SELECT COUNT(*) FROM CLIENTS").toInt();
        const int claims = TestSql::Scalar(Db(), "SELECT COUNT(*) FROM CLAIMS").toInt();
        view.Perform(TOperation::Reconcile, "dxbReconcile");
        QCOMPARE(TestSql::Scalar(Db(), "SELECT COUNT(*) FROM CLIENTS").toInt(), clients);
        QCOMPARE(TestSql::Scalar(Db(), "SELECT COUNT(*) FROM CLAIMS").toInt(), claims);

        // Another zip chosen in the list is loaded at once.
        view.SelectFile("older.zip");
        QCOMPARE(QFileInfo(view.Response()->ZipPath).fileName(), QStringLiteral("older.zip"));
    }

    // Nothing to reconcile: a clear message and nothing written; without the installation's claim
    // update the view does not open.
    void ReconcileRefused()
    {
        // Taken first, so the last check can show that neither the refused reconcile nor the
        // refused construction wrote to the log.
        const int logRows = TestSql::Scalar(Db(), "SELECT COUNT(*) FROM ECLAIMS_LOG").toInt();
        {
            TfrmReconcile view(m_context);
            view.FormShow();
            QVERIFY(view.FileNames().isEmpty());
            QVERIFY(!view.CanPerform(TOperation::Reconcile, "dxbReconcile"));
            // Called directly, past the disabled button, it still only shows the message.
            view.ReconcileClaims();
            QCOMPARE(m_messages.Texts(), QStringList{"Select a response file to reconcile first!"});
            // The Batch panel keeps its caption with an empty value when no response is loaded.
            QCOMPARE(view.StatusText(0), QStringLiteral("Batch: "));
        }
        // The temp directory lacks the installation's claim update, so the constructor throws
        // ERefusal.
        m_context.ReportFolder = m_db->TempDir();
        QVERIFY_THROWS_EXCEPTION(ERefusal, TfrmReconcile{m_context});
        QCOMPARE(TestSql::Scalar(Db(), "SELECT COUNT(*) FROM ECLAIMS_LOG").toInt(), logRows);
    }

    // "Remove from Pending" takes every pending e-claim of the row's client and day off the list, and
    // only after the question; claims of other days stay. A claim sent to pending shows once read again.
    void PendingAddRemove()
    {
        Provider(Db(), {QStringLiteral("1234")});
        const qint64 ann = Client(Db(), "Adams", "AB12345678-01012024");
        const qint64 bea = Client(Db(), "Brown", "CD98765432-05012024");
        const QDate day(2024, 2, 10), other(2024, 2, 17);
        // Claims created without a state argument are listed as pending, with state string "TTFF"
        // as checked below.
        const QList<qint64> sameDay{Claim(Db(), ann, "840", day, "1234"),
                                    Claim(Db(), ann, "930", day, "1234"),
                                    Claim(Db(), ann, "777", day, "1234")};
        const qint64 otherDay = Claim(Db(), ann, "600", other, "1234");
        // Brown's claim on the same day stays, because removal is keyed to the row's client as
        // well as the day.
        Claim(Db(), bea, "600", day, "1234");
        // A New claim is not in the pending list until SendToPending.
        const qint64 fresh = Claim(Db(), bea, "610", other, "1234", TState::New);
        // Declared before the view so that it outlives it. Both Data pointers in the context refer
        // to it.
        TdmData dm(Db(), m_db->TempDir());
        m_context.Data = m_context.Forms.Data = &dm;

        TfrmPending view(m_context);
        view.FormShow();
        TDataset* list = view.GridDataset();
        QVERIFY(list && list->IsOpen());
        // Five rows: Adams' three same-day claims, Adams' other-day claim and Brown's same-day
        // claim.
        QCOMPARE(list->RecordCount(), 5);
        QCOMPARE(view.findChild<QLabel*>("cxHeaderNote")->text(), QStringLiteral("5 records"));
        QVERIFY(view.CanPerform(TOperation::UnPending, "dxbUnPending"));
        QVERIFY(view.CanPerform(TOperation::Own, "dxbPrepareBatch"));
        QVERIFY(view.CommandGroups().test(46));

        QVERIFY(list->Locate({"CLIENT_PK", "ITEM"}, {ann, "930"}));
        // The queued press answers the question. Cancel makes RemoveFromPending return -1 and
        // change nothing.
        m_messages.Press("&Cancel");
        QCOMPARE(view.RemoveFromPending(), -1);
        QCOMPARE(ClaimState(Db(), sameDay[0]), QStringLiteral("TTFF"));
        QCOMPARE(list->RecordCount(), 5);

        QVERIFY(list->Locate({"CLIENT_PK", "ITEM"}, {ann, "930"}));
        m_messages.Press("&OK");
        // Returns the number of claims taken off: all three of Adams' claims on that day, not only
        // the located 930 row.
        QCOMPARE(view.RemoveFromPending(), 3);
        for (qint64 claim : sameDay)
            QCOMPARE(ClaimState(Db(), claim), QStringLiteral("FFFF"));
        QCOMPARE(ClaimState(Db(), otherDay), QStringLiteral("TTFF"));
        // 5 - 3 = 2 rows left: Adams' other-day claim and Brown's.
        QCOMPARE(list->RecordCount(), 2);
        QCOMPARE(view.findChild<QLabel*>("cxHeaderNote")->text(), QStringLiteral("2 records"));

        QVERIFY(PendingClaims::SendToPending(Db(), fresh));
        // The list picks up the claim only after Reread.
        view.Reread();
        QCOMPARE(list->RecordCount(), 3);
        QVERIFY(list->Locate({"CLIENT_PK", "ITEM"}, {bea, "610"}));
        list->Close();
    }

    // The batch log in its column order, on the current batch; the accepted and rejected views follow
    // the log's current row, the rejected one counting what was corrected and sent again.
    void BatchLogAcceptedRejected()
    {
        Provider(Db(), {QStringLiteral("1234"), QStringLiteral("5678")});
        const qint64 ann = Client(Db(), "Adams", "AB12345678-01012024");
        // RETURNING hands back the new log key, which the outcome helper links claims to.
        const qint64 log7 =
            TestSql::Scalar(Db(), "INSERT INTO ECLAIMS_LOG (BATCH_NUMBER, MINOR_CSID, ACCEPTED, "
                                  "REJECTED, PAYMENT_DUE) VALUES (7, '1234', 2, 3, '2024-03-15') "
                                  "RETURNING ELOG_PK")
                .toLongLong();
        // Batch 8 on the same CSID and batch 7 on another CSID are decoys: the views must match
        // the right log row, not just a batch number.
        TestSql::Exec(Db(), "INSERT INTO ECLAIMS_LOG (BATCH_NUMBER, MINOR_CSID) VALUES (8, '1234')");
        TestSql::Exec(Db(), "INSERT INTO ECLAIMS_LOG (BATCH_NUMBER, MINOR_CSID) VALUES (7, '5678')");
        const QDate day(2024, 2, 10);
        QList<qint64> claims;
        for (const char* item : {"600", "610", "700", "840", "930"})
            claims << Claim(Db(), ann, item, day, "1234", TState::Processing);
        // Links a claim to the batch 7 log row and sets its outcome. A null error is passed as an
        // empty QVariant, so ERROR_CODE is stored as NULL.
        const auto outcome = [&](qint64 claim, const char* paid, const char* error, const char* pending) {
            TestSql::Exec(Db(),
                          "UPDATE CLAIMS SET ELOG_PK = :ELOG, PAID = :PAID, ERROR_CODE = :ERROR, PENDING = "
                          ":PENDING, PROCESSING = 'F' WHERE CLAIM_PK = :PK",
                          {{"ELOG", log7},
                           {"PAID", paid},
                           {"ERROR", error ? QVariant(error) : QVariant()},
                           {"PENDING", pending},
                           {"PK", claim}});
        };
        outcome(claims[0], "T", nullptr, "F");
        outcome(claims[1], "T", nullptr, "F");
        outcome(claims[2], "F", "E01", "F");
        outcome(claims[3], "F", "E02", "T"); // corrected and sent to pending again
        // Three rejected claims, one pending again: the rejected view lists 3 - 1 = 2 and reports
        // 1 resubmitted.
        outcome(claims[4], "F", "E03", "F");
        TdmData dm(Db(), m_db->TempDir());
        m_context.Data = m_context.Forms.Data = &dm;
        // The log opens positioned on this batch.
        m_context.State->CurrentBatch = 7;

        TfrmBatchLog log(m_context);
        log.FormShow();
        TDataset& rows = dm.eClaims_Log;
        QVERIFY(rows.IsOpen());
        QCOMPARE(rows.FieldValue("BATCH_NUMBER").toInt(), 7);
        QAbstractItemModel* model = log.Grid()->Model();
        QStringList headers;
        for (int i = 0; i < model->columnCount(); ++i)
            headers << model->headerData(i, Qt::Horizontal).toString();
        QCOMPARE(headers.mid(0, 10),
                 (QStringList{"Minor CSID", "Batch #", "Date Prepared", "Processed By Medicare",
                              "Medicare Response File", "Accepted Items", "Rejected Items", "Amount Due",
                              "Tax", "Payment Due"}));
        QVERIFY(!headers.contains("Invoiced"));
        QVERIFY(!log.CommandGroups().test(2)); // no insert or delete
        // Makes batch 7 on CSID 1234 the current log row, which the accepted and rejected views
        // read when shown.
        QVERIFY(rows.Locate({"BATCH_NUMBER", "MINOR_CSID"}, {7, "1234"}));

        TfrmAccepted accepted(m_context);
        accepted.FormShow();
        // The two claims with PAID 'T'.
        QCOMPARE(accepted.RowCount(), 2);
        QCOMPARE(accepted.PrintTitle(),
                 QStringLiteral("Accepted Items for Batch 7 - Payment Due 15/03/2024"));
        QCOMPARE(accepted.Grid()->windowTitle(), accepted.PrintTitle());

        TfrmRejected rejected(m_context);
        rejected.FormShow();
        QCOMPARE(rejected.RowCount(), 2);
        QCOMPARE(rejected.HeaderText(),
                 QStringLiteral("Outstanding Rejected Items for Batch 7 (1 Rejected Items have "
                                "been corrected and resubmitted)"));
        QCOMPARE(rejected.findChild<QLabel*>("cxHeaderCaption")->text(), rejected.HeaderText());
        QCOMPARE(rejected.findChild<QLabel*>("cxHeaderNote")->text(), QStringLiteral("2 records"));

        // Another batch chosen in the log: the views follow it when shown again.
        QVERIFY(rows.Locate({"BATCH_NUMBER", "MINOR_CSID"}, {8, "1234"}));
        accepted.FormShow();
        // No claim is linked to batch 8's log row, so its accepted list is empty.
        QCOMPARE(accepted.RowCount(), 0);
        rows.Close();
    }

    // The Minor CSID dialog opens on the main window's value and gives back the chosen key; a typed
    // value that is no Minor CSID goes back as typed, for the preparation to refuse. The reminder asks
    // with its never-again box.
    void Dialogs()
    {
        Provider(Db(), {QStringLiteral("1234"), QStringLiteral("5678")});
        TdmData dm(Db(), m_db->TempDir());
        // The dialog lists the rows of the Minor CSID dataset, one per CSID added by Provider.
        TdlgSelectMinorCSID dialog(dm.Minor_CSIDs);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Select Minor CSID"));
        auto* box = dialog.findChild<QComboBox*>("lcbMinorCSID");
        QCOMPARE(box->count(), 2);
        dialog.SetMinorCsid("5678");
        QCOMPARE(box->currentIndex(), 1);
        QCOMPARE(dialog.MinorCsid(), QStringLiteral("5678"));
        // Text typed into the editable combo that matches no entry is what MinorCsid returns.
        box->setEditText("9999");
        QCOMPARE(dialog.MinorCsid(), QStringLiteral("9999"));
        dm.Minor_CSIDs.Close();

        TdlgBatchPending reminder(
            "There are Pending items worth $10.00 which could be lodged today...\r\rPrepare "
            "e-Claim batch now?");
        QCOMPARE(reminder.windowTitle(), QStringLiteral("Pending Claims"));
        auto* never = reminder.findChild<QCheckBox*>("cbNeverAgain");
        QCOMPARE(never->text(), QStringLiteral("Do not show this message at start-up"));
        // The box starts unchecked.
        QVERIFY(!reminder.NeverAgain());
        never->setChecked(true);
        QVERIFY(reminder.NeverAgain());
    }
};

// QTEST_MAIN creates a QApplication, which the widget-based views need.
QTEST_MAIN(TestBatchScreens)
#include "tst_BatchScreens.moc"
