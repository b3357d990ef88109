/*
 * Checks the export code from the single CSV field upward. It covers how values become CSV text,
 * whole files in each format compared with stored golden files, and a parameterised query written
 * as CSV and as an XML data packet and read back. It also checks that a failed export leaves the
 * earlier file in place, the export and print rights, the export folder, and an XLSX file that
 * LibreOffice converts. TClaimRows supplies fixed rows the way a grid model would, TGroupModel
 * over it gives the grouped form, and TModelExportSource turns either one into what ExportSource
 * writes.
 */
#include "core/data/TDataSession.h"
#include "core/db/TDecimal.h"
#include "core/db/TTransaction.h"
#include "core/messages/TMessenger.h"
#include "core/routines/TDataPacketReader.h"
#include "exchange/EExportError.h"
#include "exchange/ExportFiles.h"
#include "exchange/TCsvWriter.h"
#include "exchange/TExportSource.h"
#include "tests/support/SqlHelpers.h"
#include "tests/support/TTestDatabase.h"
#include "tests/support/TestData.h"
#include "widgets/TGroupModel.h"

#include <QAbstractTableModel>
#include <QBuffer>
#include <QDate>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A few claims as a grid holds them: shown texts, stored values, a check-box column, amounts on the right.
class TClaimRows : public QAbstractTableModel
{
public:
    // One claim: Amount is an exact decimal, and Served is an invalid date for the row with no
    // service date.
    struct TRow
    {
        QString Name;
        QString State;
        TDecimal Amount;
        QDate Served;
        bool Paid;
    };
    // Four rows that cover quotes and commas, accented letters, an embedded line break, markup
    // characters, a negative amount, a missing date and a zero amount.
    QList<TRow> Rows = {
        {QStringLiteral("O'Brien, \"Pat\""), QStringLiteral("Paid"), TDecimal(123450, 2), QDate(2026, 3, 1), true},
        {QStringLiteral("Zoë Müller"), QStringLiteral("Pending"), TDecimal(-1, 2), QDate(2026, 3, 2), false},
        {QStringLiteral("Smith, Jo\nline two"), QStringLiteral("Paid"), TDecimal(99900, 2), {}, true},
        {QStringLiteral("<b>Lee</b> & Co"), QStringLiteral("Rejected"), TDecimal(), QDate(2025, 12, 31), false}};

    // A flat table, so any valid parent index has no children.
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(Rows.size()); }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 5; }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        static const QStringList captions = {QStringLiteral("Name"), QStringLiteral("State"),
                                             QStringLiteral("Amount"), QStringLiteral("Served"),
                                             QStringLiteral("Paid")};
        // Only horizontal display-role captions are given; vertical headers and other roles return
        // null.
        return orientation == Qt::Horizontal && role == Qt::DisplayRole ? QVariant(captions.at(section)) : QVariant();
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        const TRow& row = Rows.at(index.row());
        // Only the fourth row, whose amount is the default decimal, shows no amount at all.
        const bool noAmount = row.Amount == TDecimal() && index.row() == 3;
        switch (index.column()) {
        case 0:
            return role == Qt::DisplayRole || role == Qt::EditRole ? QVariant(row.Name) : QVariant();
        case 1:
            return role == Qt::DisplayRole || role == Qt::EditRole ? QVariant(row.State) : QVariant();
        case 2:
            // Alignment is returned before the empty-amount check, so even the blank cell is
            // right-aligned.
            if (role == Qt::TextAlignmentRole)
                return int(Qt::AlignRight | Qt::AlignVCenter);
            if (noAmount)
                return {};
            // EditRole gives the exact decimal, for formats that write values rather than display
            // text.
            if (role == Qt::EditRole)
                return QVariant::fromValue(row.Amount);
            // The display text is chosen by comparison, not formatted: 1234.50 shows $1,234.50,
            // -0.01 shows -$0.01, and any other amount shows $999.00.
            if (role == Qt::DisplayRole)
                return row.Amount == TDecimal(123450, 2) ? QStringLiteral("$1,234.50")
                                                         : (row.Amount == TDecimal(-1, 2) ? QStringLiteral("-$0.01")
                                                                                          : QStringLiteral("$999.00"));
            return {};
        case 3:
            // EditRole gives a QDate and DisplayRole gives dd/MM/yyyy text; an invalid date gives
            // null in both roles.
            if (role == Qt::EditRole)
                return row.Served.isValid() ? QVariant(row.Served) : QVariant();
            if (role == Qt::DisplayRole)
                return row.Served.isValid() ? QVariant(row.Served.toString(u"dd/MM/yyyy")) : QVariant();
            return {};
        case 4:
            // Paid exists only as a check state, so an export has to read CheckStateRole to get
            // it.
            return role == Qt::CheckStateRole ? QVariant(row.Paid ? Qt::Checked : Qt::Unchecked) : QVariant();
        }
        return {};
    }
};

// Returns an empty array when the file cannot be opened, so a missing file fails any comparison
// with non-empty content.
QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TstExport : public QObject
{
    Q_OBJECT
private slots:
    void CsvFields_data();
    void CsvFields();
    void GoldenFiles_data();
    void GoldenFiles();
    void QueryExportsReadBack();
    void FailedExportKeepsTheOldFile();
    void RightsAndFolder();
    void SpreadsheetOpensInLibreOffice();
};

void TstExport::CsvFields_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QByteArray>("field");
    // A null value writes nothing, not even quotes.
    QTest::newRow("null") << QVariant() << QByteArray();
    // Text is quoted and inner quotes are doubled, so a "b", c becomes "a ""b"", c".
    QTest::newRow("text quoted, quotes doubled") << QVariant(QStringLiteral("a \"b\", c")) << QByteArray("\"a \"\"b\"\", c\"");
    // Leading zeros survive because the text is quoted rather than written as a number.
    QTest::newRow("number-like text stays text") << QVariant(QStringLiteral("0042")) << QByteArray("\"0042\"");
    // A CR LF inside text stays in the field, within the quotes.
    QTest::newRow("line break kept inside quotes") << QVariant(QStringLiteral("a\r\nb")) << QByteArray("\"a\r\nb\"");
    // Decimals and integers are written bare, with every digit of the exact value.
    QTest::newRow("exact decimal, every digit") << QVariant::fromValue(TDecimal(-1, 2)) << QByteArray("-0.01");
    QTest::newRow("big integer") << QVariant(qlonglong(9007199254740993LL)) << QByteArray("9007199254740993");
    // Dates and timestamps are written year first, with a space before the time.
    QTest::newRow("date") << QVariant(QDate(2026, 2, 28)) << QByteArray("2026-02-28");
    QTest::newRow("timestamp") << QVariant(QDateTime(QDate(2026, 2, 28), QTime(13, 5, 9))) << QByteArray("2026-02-28 13:05:09");
    // A boolean is written as the quoted letter T.
    QTest::newRow("boolean") << QVariant(true) << QByteArray("\"T\"");
    // Text is encoded as UTF-8.
    QTest::newRow("accent as UTF-8") << QVariant(QStringLiteral("Zoë")) << QByteArray("\"Zo\xC3\xAB\"");
}

void TstExport::CsvFields()
{
    QFETCH(QVariant, value);
    QFETCH(QByteArray, field);
    QCOMPARE(TCsvWriter::Field(value), field);
}

void TstExport::GoldenFiles_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<bool>("grouped");
    QTest::addColumn<QString>("golden");
    QTest::newRow("csv of the rows") << int(TExportFormat::Csv) << false << "export/claims.csv";
    QTest::newRow("html of the grouped grid") << int(TExportFormat::Html) << true << "export/claims_grouped.html";
    QTest::newRow("text of the grouped grid") << int(TExportFormat::Text) << true << "export/claims_grouped.txt";
    QTest::newRow("text of the flat grid") << int(TExportFormat::Text) << false << "export/claims.txt";
}

void TstExport::GoldenFiles()
{
    QFETCH(int, format);
    QFETCH(bool, grouped);
    QFETCH(QString, golden);
    TClaimRows rows;
    TGroupModel groups;
    // Column 2, the amount, gets a sum with a format that adds the 'Sum = ' prefix; the rows are
    // grouped by column 1, the state.
    groups.SetSummaries({{2, TSummaryKind::Sum, QStringLiteral("'Sum = '$#,##0.00;'Sum = '-$#,##0.00")}});
    groups.SetGroupColumns({1});
    groups.SetSourceModel(&rows);
    // The same rows, used either flat or grouped by state.
    const QAbstractItemModel& model = grouped ? static_cast<QAbstractItemModel&>(groups) : rows;
    // The grouped column is not shown in a grouped grid; the footer sums the amounts.
    const QList<int> columns = grouped ? QList<int>{0, 2, 3, 4} : QList<int>{};
    // The footer sits under Amount, the second of the four shown columns: 1234.50 - 0.01 + 999.00
    // + 0 = 2233.49. In the flat case, both the column list and the footer list are empty.
    const QStringList footers = grouped ? QStringList{QString(), QStringLiteral("$2,233.49"), QString(), QString()}
                                        : QStringList{};
    TModelExportSource source(model, columns, footers);

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("out"));
    // The output name has no extension, so the format comes from the argument alone.
    ExportSource(TExportFormat(format), source, file, QStringLiteral("Claims"));
    const QByteArray written = ReadFile(file);
    // When this environment variable is set, the stored golden file is overwritten with this run's
    // output before the comparison.
    if (qEnvironmentVariableIsSet("QUENVAR_WRITE_GOLDEN")) {
        QFile out(TestDataPath(golden));
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(written);
    }
    // The comparison is byte for byte, so any change in quoting, spacing or line ends shows up.
    QCOMPARE(written, TestDataFile(golden));
}

void TstExport::QueryExportsReadBack()
{
    TTestDatabase database;
    // Three clients: two share the queried family name but one of them is inactive, and the third
    // has another name, so the query keeps exactly one row.
    TestSql::Exec(database.Db(),
                  QStringLiteral("INSERT INTO CLIENTS (CLIENT_PK, OBJECT_ID, FAMILY_NAME, GIVEN_NAME, DOB, "
                                 "MAINTENANCE_AMOUNT, ACTIVE_CLIENT) VALUES (GEN_ID(CLIENTS_GEN, 1), 'A1', "
                                 "'Nguyen', 'Anh, \"Annie\"', '1950-04-03', 1234.5, 'T')"));
    TestSql::Exec(database.Db(),
                  QStringLiteral("INSERT INTO CLIENTS (CLIENT_PK, OBJECT_ID, FAMILY_NAME, GIVEN_NAME, ACTIVE_CLIENT) "
                                 "VALUES (GEN_ID(CLIENTS_GEN, 1), 'A2', 'Nguyen', 'Binh', 'F')"));
    TestSql::Exec(database.Db(),
                  QStringLiteral("INSERT INTO CLIENTS (CLIENT_PK, OBJECT_ID, FAMILY_NAME, GIVEN_NAME, ACTIVE_CLIENT) "
                                 "VALUES (GEN_ID(CLIENTS_GEN, 1), 'A3', 'Brown', 'Cal', 'T')"));
    const QString sql = QStringLiteral("SELECT OBJECT_ID, GIVEN_NAME, DOB, MAINTENANCE_AMOUNT FROM CLIENTS "
                                       "WHERE FAMILY_NAME = :FAMILY AND ACTIVE_CLIENT = 'T' ORDER BY OBJECT_ID");
    const QVariantMap params{{QStringLiteral("FAMILY"), QStringLiteral("Nguyen")}};
    QTemporaryDir dir;
    // Both exports read through this one transaction.
    TTransaction tr(database.Db());

    const QString csv = dir.filePath(QStringLiteral("clients.csv"));
    // ExportQuery returns the number of rows it wrote.
    QCOMPARE(ExportQuery(TExportFormat::Csv, tr, sql, params, csv), 1);
    // The CSV holds a UTF-8 byte-order mark, a quoted header row and CRLF line ends. DOB is a bare
    // ISO date, and the stored 1234.5 comes out as 1234.50.
    QCOMPARE(ReadFile(csv), QByteArray("\xEF\xBB\xBF"
                                       "\"OBJECT_ID\",\"GIVEN_NAME\",\"DOB\",\"MAINTENANCE_AMOUNT\"\r\n"
                                       "\"A1\",\"Anh, \"\"Annie\"\"\",1950-04-03,1234.50\r\n"));

    const QString xml = dir.filePath(QStringLiteral("clients.xml"));
    // The packet is named Clients and read back with TDataPacketReader, to show that quoted text,
    // a date and an exact decimal keep their types.
    QCOMPARE(ExportQuery(TExportFormat::XmlPacket, tr, sql, params, xml, QStringLiteral("Clients")), 1);
    const TDataPacket packet = TDataPacketReader::ReadFile(xml);
    QCOMPARE(packet.Fields.size(), 4);
    QCOMPARE(packet.Rows.size(), 1);
    QCOMPARE(packet.Rows[0][1].toString(), QStringLiteral("Anh, \"Annie\""));
    QCOMPARE(packet.Rows[0][2].toDate(), QDate(1950, 4, 3));
    // TDecimal(123450, 2) is 1234.50, the value inserted as 1234.5.
    QCOMPARE(packet.Rows[0][3].value<TDecimal>(), TDecimal(123450, 2));
}

void TstExport::FailedExportKeepsTheOldFile()
{
    // A statement that fails part-way must leave what was there before, not half a file.
    TTestDatabase database;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("old.csv"));
    {
        // The brace scope closes the file before the export tries to replace it.
        QFile old(file);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("previous export");
    }
    TTransaction tr(database.Db());
    // The unknown column makes the statement fail; the export throws and the old file keeps its
    // content.
    QVERIFY_THROWS_EXCEPTION(std::exception, ExportQuery(TExportFormat::Csv, tr,
                                                         QStringLiteral("SELECT NO_SUCH_COLUMN FROM CLIENTS"), {}, file));
    QCOMPARE(ReadFile(file), QByteArray("previous export"));
    // A target inside a folder that does not exist throws EExportError.
    QVERIFY_THROWS_EXCEPTION(EExportError,
                             ExportSource(TExportFormat::Html, TModelExportSource(TClaimRows()),
                                          dir.filePath(QStringLiteral("no/such/folder/x.html"))));
}

void TstExport::RightsAndFolder()
{
    // Without the right, both checks throw ESilentAbort; with it, CheckExportAllowed returns
    // normally.
    QVERIFY_THROWS_EXCEPTION(ESilentAbort, CheckExportAllowed(false));
    QVERIFY_THROWS_EXCEPTION(ESilentAbort, CheckPrintAllowed(false));
    CheckExportAllowed(true);
    QTemporaryDir dir;
    // ExportFolder returns a directory named Export under the given settings folder, and that
    // directory exists afterwards.
    const QString folder = ExportFolder(dir.path());
    QVERIFY(QFileInfo(folder).isDir());
    QCOMPARE(QFileInfo(folder).fileName(), QStringLiteral("Export"));
    // A settings "folder" that is a file cannot hold one.
    const QString blocker = dir.filePath(QStringLiteral("file"));
    // A plain file sits where the settings folder should be, so ExportFolder throws ESilentAbort.
    QFile(blocker).open(QIODevice::WriteOnly);
    QVERIFY_THROWS_EXCEPTION(ESilentAbort, ExportFolder(blocker));
}

void TstExport::SpreadsheetOpensInLibreOffice()
{
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    // The test is skipped when soffice is not on the search path.
    if (soffice.isEmpty())
        QSKIP("LibreOffice (soffice) is not installed");
    TClaimRows rows;
    TGroupModel groups;
    groups.SetGroupColumns({1});
    groups.SetSourceModel(&rows);
    // No summary is set here, so the only totals are the footer texts passed in.
    TModelExportSource source(groups, {0, 2, 3, 4}, {QString(), QStringLiteral("$2,233.49"), QString(), QString()});
    QTemporaryDir dir;
    const QString xlsx = dir.filePath(QStringLiteral("claims.xlsx"));
    ExportSource(TExportFormat::Xlsx, source, xlsx);
    // No .part file may remain beside the finished file.
    QVERIFY(!QFile::exists(xlsx + QStringLiteral(".part")));

    QProcess office;
    office.setWorkingDirectory(dir.path());
    // A profile inside the temporary directory keeps the conversion apart from any existing user
    // profile; the CSV is written into that same directory.
    office.start(soffice, {QStringLiteral("-env:UserInstallation=file://") + dir.filePath(QStringLiteral("profile")),
                           QStringLiteral("--headless"), QStringLiteral("--convert-to"),
                           QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,true,false"),
                           QStringLiteral("--outdir"), dir.path(), xlsx});
    // Waits up to 180 seconds for the conversion to finish.
    QVERIFY(office.waitForFinished(180000));
    const QByteArray csv = ReadFile(dir.filePath(QStringLiteral("claims.csv")));
    // On failure, the converter's error output becomes the test message.
    QVERIFY2(!csv.isEmpty(), office.readAllStandardError().constData());
    // Records, not lines: a quoted value may hold a line break.
    QList<QByteArray> lines;
    QByteArray record;
    bool quoted = false;
    // Line breaks inside quotes stay in the record. A doubled quote flips the flag twice and so
    // leaves it unchanged. Empty records between line ends are dropped.
    for (char c : csv) {
        if (c == '"')
            quoted = !quoted;
        if (!quoted && (c == '\n' || c == '\r')) {
            if (!record.isEmpty())
                lines.append(record);
            record.clear();
            continue;
        }
        record.append(c);
    }
    // A last record with no line end after it is kept as well.
    if (!record.isEmpty())
        lines.append(record);
    // Captions, then each group's caption and rows (groups in order: Paid, Pending, Rejected), then the footer.
    QCOMPARE(lines.size(), 9);
    // One caption row, 3 group captions, 4 claim rows and the footer make 9; the Rejected group's
    // row is never compared.
    QCOMPARE(lines[0], QByteArray("Name,Amount,Served,Paid"));
    // A group caption is checked only at its start: column name, value and row count.
    QVERIFY2(lines[1].startsWith("State: Paid (2)"), lines[1].constData());
    // The amount comes back as 1,234.50 and is quoted because of its comma; the date is the
    // dd/MM/yyyy text, and Paid becomes T or F.
    QCOMPARE(lines[2], QByteArray("\"O'Brien, \"\"Pat\"\"\",\"1,234.50\",01/03/2026,T"));
    // The missing date gives an empty field, and the embedded line break survives inside quotes.
    QCOMPARE(lines[3], QByteArray("\"Smith, Jo\nline two\",999.00,,T"));
    QVERIFY2(lines[4].startsWith("State: Pending (1)"), lines[4].constData());
    QCOMPARE(lines[5], QByteArray("Zo\xC3\xAB M\xC3\xBCller,-0.01,02/03/2026,F"));
    QVERIFY2(lines[6].startsWith("State: Rejected (1)"), lines[6].constData());
    QCOMPARE(lines[8], QByteArray(",\"$2,233.49\",,"));
}

QTEST_GUILESS_MAIN(TstExport)
#include "tst_Export.moc"
