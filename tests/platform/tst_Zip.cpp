/*
 * Tests TZipWriter and TZipReader on archives in a temporary folder. The tests cover writing
 * entries and reading them back by name without regard to case, cutting stored paths down to bare
 * file names, capping uncompressed sizes, and rejecting files that are not archives. Archives with
 * arbitrary stored paths are built directly through libzip by MakeRawArchive, since the writer
 * refuses names with folders. Each writer lives in its own scope, so it is destroyed before the
 * archive is read.
 */
#include "platform/ZipReader.h"
#include "platform/ZipWriter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <zip.h>

namespace {

// Builds an archive the way an outside program might, stored paths and all.
void MakeRawArchive(const QString& path, const QList<QPair<QByteArray, QByteArray>>& entries)
{
    int code = 0;
    // ZIP_TRUNCATE empties any earlier file at the path, so every run starts from nothing.
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    QVERIFY(archive);
    // libzip reads buffer sources only at zip_close, and the final 0 tells it not to free them, so
    // keep holds each payload until then.
    QList<QByteArray> keep;
    for (const auto& [name, data] : entries) {
        keep.append(data);
        zip_source_t* source = zip_source_buffer(archive, keep.last().constData(), keep.last().size(), 0);
        QVERIFY(zip_file_add(archive, name.constData(), source, ZIP_FL_ENC_UTF_8) >= 0);
    }
    QCOMPARE(zip_close(archive), 0);
}

} // namespace

class TestZip : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

private slots:
    // EntryNames must keep the stored order and spelling, while Read matches names regardless of
    // case, the accented letter included.
    void writeAndRead()
    {
        const QString path = m_dir.filePath("export.zip");
        const QByteArray packet =
            QByteArray("<DATAPACKET Version=\"2.0\">") + QByteArray(100000, 'x') + "</DATAPACKET>";
        {
            TZipWriter writer(path);
            writer.Add("Clients.xml", packet);
            // The payload is two raw bytes, not text, and must come back byte for byte.
            writer.Add("Caf\u00e9 notes.txt", "\xE9\x80");
            writer.Close();
        }
        TZipReader reader(path);
        QCOMPARE(reader.EntryNames(), QStringList({"Clients.xml", QString::fromUtf8("Café notes.txt")}));
        QCOMPARE(reader.Read("CLIENTS.XML"), packet);
        QCOMPARE(reader.Read(QString::fromUtf8("café NOTES.txt")), QByteArray("\xE9\x80"));
    }

    // Only the last component of each stored path is kept, and a leading ':' is dropped too.
    // 'folder/' has no name left and is skipped. 'other/summary' is skipped because 'SUMMARY'
    // already took that name without regard to case. Read accepts only the bare name.
    void entriesAreKnownByBareNameOnly()
    {
        const QString path = m_dir.filePath("response.zip");
        MakeRawArchive(path, {{"batch/0001/SUMMARY", "summary"},
                              {"../../../evil.txt", "evil"},
                              {"/etc/cron.d/job", "job"},
                              {":colon.txt", "colon"},
                              {"folder/", ""},
                              {"other/summary", "second of the same name"}});
        TZipReader reader(path);
        QCOMPARE(reader.EntryNames(), QStringList({"SUMMARY", "evil.txt", "job", "colon.txt"}));
        QCOMPARE(reader.Read("Summary"), QByteArray("summary"));
        QVERIFY_THROWS_EXCEPTION(EZipError, reader.Read("batch/0001/SUMMARY"));
        QVERIFY_THROWS_EXCEPTION(EZipError, reader.Read("ACCEPT"));

        // Extracting into a nested folder gives names that climb upward a place to land, and the
        // last check confirms evil.txt stayed outside outer.
        QTemporaryDir outer;
        const QString inner = QDir(outer.path()).filePath("a/b/c");
        QDir().mkpath(inner);
        const QStringList written = reader.ExtractAll(inner);
        QCOMPARE(written.size(), 4);
        QCOMPARE(QDir(inner).entryList(QDir::Files, QDir::Name),
                 QStringList({"SUMMARY", "colon.txt", "evil.txt", "job"}));
        QVERIFY(!QFileInfo::exists(QDir(outer.path()).filePath("evil.txt")));
    }

    // Four MiB of zeros compress to under 64 KiB, so the archive size says nothing about its
    // content. Read throws with a one-MiB limit but passes with its default, and ExtractAll throws
    // when given limits of 64 MiB and 1 MiB.
    void sizesAreCapped()
    {
        const QString path = m_dir.filePath("bomb.zip");
        {
            TZipWriter writer(path);
            writer.Add("zeros.bin", QByteArray(4 * 1024 * 1024, '\0'));
            writer.Add("small.txt", "ok");
            writer.Close();
        }
        QVERIFY(QFileInfo(path).size() < 64 * 1024); // it really is compressed
        TZipReader reader(path);
        QVERIFY_THROWS_EXCEPTION(EZipError, reader.Read("zeros.bin", 1024 * 1024));
        QCOMPARE(reader.Read("zeros.bin").size(), 4 * 1024 * 1024);
        QTemporaryDir out;
        QVERIFY_THROWS_EXCEPTION(EZipError, reader.ExtractAll(out.path(), 64 * 1024 * 1024, 1024 * 1024));
    }

    // A text file and a missing path both make the constructor throw EZipError.
    void badArchives()
    {
        const QString notZip = m_dir.filePath("not.zip");
        QFile file(notZip);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("MSH|^~\\&|this is a claim file, not an archive\r\n");
        file.close();
        QVERIFY_THROWS_EXCEPTION(EZipError, TZipReader{notZip});
        QVERIFY_THROWS_EXCEPTION(EZipError, TZipReader{m_dir.filePath("missing.zip")});
    }

    // Each refused Add leaves the writer usable. kept.txt is added but Close is never called, and
    // destroying the writer must then leave no file at the path.
    void writerRefusesPathsAndLeavesNothingUnclosed()
    {
        const QString path = m_dir.filePath("unfinished.zip");
        {
            TZipWriter writer(path);
            QVERIFY_THROWS_EXCEPTION(EZipError, writer.Add("../up.txt", "x"));
            QVERIFY_THROWS_EXCEPTION(EZipError, writer.Add("sub/dir.txt", "x"));
            QVERIFY_THROWS_EXCEPTION(EZipError, writer.AddFile("x.txt", m_dir.filePath("missing.txt")));
            writer.Add("kept.txt", "x");
        }
        QVERIFY(!QFileInfo::exists(path));
    }
};

QTEST_GUILESS_MAIN(TestZip)
#include "tst_Zip.moc"
