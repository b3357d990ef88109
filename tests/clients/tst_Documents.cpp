/*
 * Exercises document scanning and viewing against SANE's test backend, which initTestCase sets up
 * through a private SANE_CONFIG_DIR before any test creates a scanner. Each database test builds a
 * TDocumentsFixture whose current client owns the rows of the documents dataset. It then drives
 * TDocuments::Scan with a TSaneScanner and checks the files written, the DOCUMENTS rows and the
 * messages shown. WriteDeviceList rewrites the backend list, so a test that empties it must
 * restore it for the tests after it. ViewDocument gets a callback, so the tests record which path
 * would be opened instead of opening it.
 */
#include "clients/Documents.h"
#include "clients/Scanner.h"
#include "tests/clients/ClientFixture.h"

#include <QFile>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QTest>

using TestSql::Exec;
using TestSql::Scalar;

namespace {

// Makes a stored client current before opening Documents; the tests then expect every inserted
// document row to carry that client's CLIENT_PK.
struct TDocumentsFixture : TClientFixture
{
    qint64 Client = 0;

    TDocumentsFixture()
    {
        Client = AddStoredClient(QStringLiteral("Jones"), QStringLiteral("Ada"));
        Dm.Clients.Refresh();
        // If Locate fails, the tests would check rows of the wrong client, so the run stops here.
        if (!Dm.Clients.Locate(QStringLiteral("CLIENT_PK"), Client))
            qFatal("The stored client is not in the client list");
        Dm.Documents.Open();
    }
};

// Returns the first bytes of a file, or an empty array when the file cannot be opened, so a
// missing file fails the comparison instead of raising.
QByteArray FileStart(const QString& path, int bytes = 2)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.read(bytes) : QByteArray();
}

const QByteArray JpegStart("\xFF\xD8", 2);

// Builds options for the test device's document feeder; pages becomes MaximumPages, and with 0 the
// feeder test expects every page the device holds.
TSaneScanner::TOptions Feeder(int pages)
{
    TSaneScanner::TOptions options;
    options.Values = {{"source", "Automatic Document Feeder"}, {"mode", "Color"}, {"test-picture", "Color pattern"}};
    options.MaximumPages = pages;
    return options;
}

} // namespace

class TstDocuments : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void ProposedScanFile_data();
    void ProposedScanFile();
    void TestDeviceScans();
    void ScanToFilesGivesEachPageItsFileAndRow();
    void ScanToDatabaseStoresThePicture();
    void ScannerFailureInsertsNothing();
    void ViewDocument();

private:
    void WriteDeviceList(const QByteArray& list);
    QTemporaryDir m_sane;
};

void TstDocuments::initTestCase()
{
    qputenv("QUENVAR_NO_KEYRING", "1");
    // SANE reads its configuration folder once per process: only the test device, and no network
    // backend that would look for scanners on the network.
    QVERIFY(m_sane.isValid());
    // The device list names only the test backend; ScannerFailureInsertsNothing empties it and
    // then writes this list back.
    WriteDeviceList("test\n");
    QFile conf(m_sane.filePath("test.conf"));
    QVERIFY(conf.open(QIODevice::WriteOnly));
    conf.write("number_of_devices 1\nresolution 50\n");
    conf.close();
    // The variable is set after both files exist and before any test creates a scanner.
    qputenv("SANE_CONFIG_DIR", QFile::encodeName(m_sane.path()));
}

void TstDocuments::WriteDeviceList(const QByteArray& list)
{
    QFile dll(m_sane.filePath("dll.conf"));
    // Truncate matters: an empty list must replace the old contents, not leave them in place.
    QVERIFY(dll.open(QIODevice::WriteOnly | QIODevice::Truncate));
    dll.write(list);
}

void TstDocuments::ProposedScanFile_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("proposed");
    QTest::newRow("folder with separator") << "/srv/scans/" << "/srv/scans/27.42.jpg";
    QTest::newRow("folder without") << "/srv/scans" << "/srv/scans/27.42.jpg";
}

void TstDocuments::ProposedScanFile()
{
    QFETCH(QString, folder);
    QFETCH(QString, proposed);
    // Client 27 with generator value 41 gives 27.42.jpg. The name carries the next value, and
    // exactly one separator joins folder and name whether or not the folder already ends in one.
    QCOMPARE(TDocuments::ProposedScanFile(folder, 27, 41), proposed);
}

void TstDocuments::TestDeviceScans()
{
    {
        // The braces end each scanner's life before the next block starts, since a live scanner
        // holds SANE's single global state.
        TSaneScanner flatbed;
        const TScanResult scan = flatbed.Acquire();
        QVERIFY2(scan.Ok(), qPrintable(scan.Error));
        QCOMPARE(scan.Images.size(), 1);
        QVERIFY(scan.Images.first().width() > 50 && scan.Images.first().height() > 50);
        // Only one scanner at a time: SANE has one global state.
        TSaneScanner second;
        QCOMPARE(second.Acquire().Error, QStringLiteral("Another scan is in progress."));
    }
    {
        // The test device's feeder holds ten pages; an empty feeder ends the scan, it does not fail it.
        TSaneScanner feeder(Feeder(0));
        const TScanResult scan = feeder.Acquire();
        QVERIFY2(scan.Ok(), qPrintable(scan.Error));
        QCOMPARE(scan.Images.size(), 10);
        QVERIFY(!scan.Images.last().isGrayscale());
    }

    // A workstation chooses its device's feeder through the environment, as SANE's own programs do.
    qputenv("QUENVAR_SCAN_OPTIONS", "source = Automatic Document Feeder;;mode=Gray;pages=3");
    // The parser trims spaces around names and values and skips the empty entry between the two
    // semicolons. It takes pages as MaximumPages rather than as a value, which leaves two values.
    const TSaneScanner::TOptions fromEnvironment = TSaneScanner::OptionsFromEnvironment();
    // The variable is unset at once, so no later test sees this setting.
    qunsetenv("QUENVAR_SCAN_OPTIONS");
    QCOMPARE(fromEnvironment.Values.value("source"), QStringLiteral("Automatic Document Feeder"));
    QCOMPARE(fromEnvironment.Values.size(), 2);
    QCOMPARE(fromEnvironment.MaximumPages, 3);

    TSaneScanner::TOptions wrong;
    wrong.Values = {{"no-such-option", "1"}};
    // An option the device lacks fails the acquisition, and the error names the option.
    QCOMPARE(TSaneScanner(wrong).Acquire().Error, QStringLiteral("The scanner has no option \"no-such-option\"."));
}

void TstDocuments::ScanToFilesGivesEachPageItsFileAndRow()
{
    TDocumentsFixture f;
    // The generator restarts at 41, so the proposed name carries 42.
    Exec(f.Db(), "ALTER SEQUENCE DOCUMENTS_GEN RESTART WITH 41");
    const QString folder = f.Database.TempDir() + "/scans/";
    QVERIFY(QDir().mkpath(folder));
    const QString chosen = TDocuments::ProposedScanFile(folder, f.Client, TDocuments::GeneratorValue(f.Db()));
    QCOMPARE(chosen, folder + QString::number(f.Client) + ".42.jpg");
    // A file already there under a page's name is never overwritten.
    const QString taken = folder + QString::number(f.Client) + ".42-3.jpg";
    QFile existing(taken);
    QVERIFY(existing.open(QIODevice::WriteOnly));
    existing.write("keep me");
    existing.close();

    TSaneScanner scanner(Feeder(3));
    // The three pages go to chosen, then stem-2, then stem-4, because stem-3 is taken; the call
    // returns the page count.
    QCOMPARE(TDocuments::Scan(scanner, f.Dm.Documents, TScanTarget::ExternalFile, chosen, 70), 3);
    QVERIFY(f.Dm.Documents.IsEditing()); // the last page waits for its name
    f.Dm.Documents.Post();

    const QString stem = folder + QString::number(f.Client) + ".42";
    const QStringList files{chosen, stem + "-2.jpg", stem + "-4.jpg"};
    for (const QString& file : files)
        QCOMPARE(FileStart(file), JpegStart);
    // The file that was in the way still holds its seven original bytes.
    QCOMPARE(FileStart(taken, 7), QByteArray("keep me"));

    TTransaction tr(f.Db());
    TStatement st(tr, "SELECT DOCUMENT_PATH, DOCUMENT_NAME, DOCUMENT FROM DOCUMENTS WHERE CLIENT_PK = :C "
                      "ORDER BY DOCUMENT_PK");
    st.Bind("C", f.Client);
    QStringList paths;
    st.Execute();
    while (st.Next()) {
        paths << st.Value(0).toString();
        // Each row names its file by the file's own name and holds no picture, since the page
        // lives on disk.
        QCOMPARE(st.Value(1).toString(), QFileInfo(paths.last()).fileName());
        QVERIFY(st.Value(2).isNull());
    }
    st.CloseCursor();
    QCOMPARE(paths, files);
}

void TstDocuments::ScanToDatabaseStoresThePicture()
{
    TDocumentsFixture f;
    TSaneScanner scanner;
    // The database target needs no file name; the single page stays in the dataset, unposted, so
    // its name can still be set.
    QCOMPARE(TDocuments::Scan(scanner, f.Dm.Documents, TScanTarget::Database, {}, 20), 1);
    // A name with folder parts checks that printing never turns the name into a path.
    f.Dm.Documents.FieldByName("DOCUMENT_NAME").SetValue(QStringLiteral("../../referral"));
    f.Dm.Documents.Post();
    QCOMPARE(Scalar(f.Db(), "SELECT COUNT(*) FROM DOCUMENTS WHERE CLIENT_PK = :C AND DOCUMENT_PATH IS NULL",
                    {{"C", f.Client}})
                 .toInt(),
             1);
    const QByteArray stored =
        Scalar(f.Db(), "SELECT DOCUMENT FROM DOCUMENTS WHERE CLIENT_PK = :C", {{"C", f.Client}}).toByteArray();
    QVERIFY(stored.startsWith(JpegStart));

    // A stored picture has no file to open.
    bool opened = false;
    TDocuments::ViewDocument(f.Dm.Documents, [&](const QString&) { return opened = true; });
    QVERIFY(!opened);

    // Printing paints the picture on the page; the name with its folders never becomes a file.
    const QImage image = TDocuments::StoredImage(f.Dm.Documents);
    QVERIFY(!image.isNull());
    QTemporaryDir out;
    const QString pdf = out.filePath("print.pdf");
    {
        QPdfWriter writer(pdf);
        QVERIFY(TDocuments::PaintImage(writer, image));
    }
    QCOMPARE(FileStart(pdf, 4), QByteArray("%PDF"));
    QVERIFY(QFileInfo(pdf).size() > 1000);
    QCOMPARE(QDir(out.path()).entryList(QDir::Files), QStringList{"print.pdf"});
    // Nothing is written outside the temporary folder under the stored name either.
    QVERIFY(!QFileInfo::exists(QDir::temp().filePath("../../referral.jpg")));
}

void TstDocuments::ScannerFailureInsertsNothing()
{
    TDocumentsFixture f;
    // With no backend listed, the scanner finds no device.
    WriteDeviceList("");
    TSaneScanner scanner;
    const int made = TDocuments::Scan(scanner, f.Dm.Documents, TScanTarget::Database, {}, 70);
    // The list is restored before the checks, so a failing comparison cannot leave later tests
    // without a device.
    WriteDeviceList("test\n");
    QCOMPARE(made, 0);
    QCOMPARE(f.Messages.Texts(), QStringList{"No scanner was found."});
    // A failed scan leaves no row being inserted and none stored.
    QVERIFY(!f.Dm.Documents.IsEditing());
    QCOMPARE(Scalar(f.Db(), "SELECT COUNT(*) FROM DOCUMENTS").toInt(), 0);
}

void TstDocuments::ViewDocument()
{
    TDocumentsFixture f;
    QStringList opened;
    const auto open = [&](const QString& path) {
        opened << path;
        return true;
    };
    f.Dm.Documents.Insert();
    f.Dm.Documents.FieldByName("DOCUMENT_PATH").SetValue(QStringLiteral("/nonexistent/a.pdf"));
    f.Dm.Documents.Post();
    // A missing file is reported, and the call aborts with ESilentAbort before the callback runs.
    QVERIFY_THROWS_EXCEPTION(ESilentAbort, TDocuments::ViewDocument(f.Dm.Documents, open));
    QCOMPARE(f.Messages.Texts(), QStringList{"/nonexistent/a.pdf does not exist!"});
    QVERIFY(opened.isEmpty());

    const QString file = f.Database.TempDir() + "/letter.pdf";
    QFile pdf(file);
    QVERIFY(pdf.open(QIODevice::WriteOnly));
    pdf.write("%PDF-1.4\n");
    pdf.close();
    // The same row is edited to point at a real file, whose path reaches the callback unchanged.
    f.Dm.Documents.Edit();
    f.Dm.Documents.FieldByName("DOCUMENT_PATH").SetValue(file);
    f.Dm.Documents.Post();
    TDocuments::ViewDocument(f.Dm.Documents, open);
    QCOMPARE(opened, QStringList{file});
}

QTEST_MAIN(TstDocuments)
#include "tst_Documents.moc"
