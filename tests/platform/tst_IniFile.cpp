/*
 * Exercises TIniFile against in-memory bytes and real files in a temporary folder. The tests cover
 * reading strings, integers and booleans with defaults, rewriting files while keeping their
 * layout, refusing malformed writes, and round-tripping Windows-1252 text through TCodePage1252.
 * Each test builds its own TIniFile, either with LoadBytes for content that never touches disk or
 * with a path that WriteFile has filled first. Tests that save compare the result with an exact
 * expected byte string, using the file on disk through ReadFile or the serialized bytes from
 * ToBytes. Data-driven slots pair a _data function that adds columns and rows with a body that
 * fetches them, so each row runs as its own case.
 */
#include "platform/CodePage1252.h"
#include "platform/IniFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestIniFile : public QObject
{
    Q_OBJECT

private:
    // Shared scratch folder for the whole test object; every fixture file lives here and goes away
    // with the object. Several rows reuse one file name, which relies on WriteFile truncating.
    QTemporaryDir m_dir;

    // Replaces any earlier content of the named file and returns its full path. A short write
    // counts as failure, and qFatal stops the whole run rather than letting a test pass on a
    // half-written fixture.
    QString WriteFile(const QString& name, const QByteArray& bytes)
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
            qFatal("cannot write fixture");
        return path;
    }

    // An unopenable file yields an empty array, so a missing file compares unequal to any
    // non-empty expectation instead of failing here.
    static QByteArray ReadFile(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private slots:
    // One shared CRLF file serves most rows: a comment, a line without '=', keys differing only in
    // case, a section header with blanks inside the brackets, and a later header naming Options
    // again in lower case. The last three rows bring their own content for LF, CR and empty input.
    // '<default>' marks rows where no value should be found.
    void readString_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");

        const QByteArray file = "; settings written by hand\r\n"
                                "[Options]\r\n"
                                "PayTo=Please make your cheque payable to...\r\n"
                                "Query=SELECT * FROM X WHERE A=1 AND B = 2\r\n"
                                "  Spaced  =  kept as written  \r\n"
                                "Empty=\r\n"
                                "NoEquals line\r\n"
                                ";Commented=yes\r\n"
                                "Twice=first\r\n"
                                "TWICE=second\r\n"
                                "[ SMTP ]\r\n"
                                "Host=mail.example.com\r\n"
                                "[options]\r\n"
                                "Later=from the second Options section\r\n";
        // Both the section and the key differ in case from their spelling in the file.
        QTest::newRow("section and key without regard to case") << file << "OPTIONS"
                                                                << "payto"
                                                                << "Please make your cheque payable to...";
        // The line is split at its first '=' only, so later '=' signs stay part of the value.
        QTest::newRow("everything after the first equals sign") << file << "Options"
                                                                << "Query"
                                                                << "SELECT * FROM X WHERE A=1 AND B = 2";
        // The key '  Spaced  ' matches 'Spaced' once trimmed, while the value keeps its leading
        // and trailing blanks.
        QTest::newRow("key trimmed, value as written") << file << "Options"
                                                       << "Spaced"
                                                       << "  kept as written  ";
        // An empty value still exists: ReadString returns '' and ValueExists is true.
        QTest::newRow("empty value is empty, not the default") << file << "Options"
                                                               << "Empty"
                                                               << "";
        QTest::newRow("a comment is no key") << file << "Options"
                                             << ";Commented"
                                             << "<default>";
        // TWICE counts as the same key as Twice, and the earlier line wins.
        QTest::newRow("first of two equal keys") << file << "Options"
                                                 << "twice"
                                                 << "first";
        QTest::newRow("section name trimmed") << file << "smtp"
                                              << "Host"
                                              << "mail.example.com";
        // Only the first [Options] section is searched, even though '[options]' matches it without
        // regard to case.
        QTest::newRow("second section of the same name is not read") << file << "Options"
                                                                     << "Later"
                                                                     << "<default>";
        QTest::newRow("missing key") << file << "Options"
                                     << "Nothing"
                                     << "<default>";
        QTest::newRow("missing section") << file << "Calendar"
                                         << "TimeScale"
                                         << "<default>";
        QTest::newRow("LF line ends") << QByteArray("[A]\nK=v\n") << "a"
                                      << "k"
                                      << "v";
        // A lone CR also ends a line, and the last line counts without any break after it.
        QTest::newRow("CR line ends, no final break") << QByteArray("[A]\rK=v\rL=w") << "a"
                                                      << "l"
                                                      << "w";
        QTest::newRow("empty file") << QByteArray() << "A"
                                    << "K"
                                    << "<default>";
    }

    // Each row checks two lookups: a value must exist exactly when the read did not fall back to
    // '<default>'. For that reason no row expects the literal text '<default>' from the file.
    void readString()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        TIniFile ini;
        ini.LoadBytes(content);
        QCOMPARE(ini.ReadString(section, key, QStringLiteral("<default>")), expected);
        QCOMPARE(ini.ValueExists(section, key), expected != QLatin1String("<default>"));
    }

    // Each row gives the text stored under S/K, the ReadInteger result with default -7, and the
    // ReadBool result with default true. Rows expecting -7 are text that is no whole number, and
    // they expect the boolean default too. So ReadBool accepts only what ReadInteger accepts, then
    // reports non-zero as true.
    void readNumbers_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("integer");  // with default -7
        QTest::addColumn<bool>("boolean"); // with default true

        QTest::newRow("one") << "1" << 1 << true;
        QTest::newRow("zero") << "0" << 0 << false;
        QTest::newRow("any non-zero is true") << "2" << 2 << true;
        QTest::newRow("negative") << "-1" << -1 << true;
        QTest::newRow("blanks around") << " 12 " << 12 << true;
        // The '$' prefix marks hexadecimal, so FFFFFF is 16^6 - 1 = 16777215.
        QTest::newRow("hexadecimal with $") << "$FFFFFF" << 16777215 << true;
        QTest::newRow("hexadecimal with 0x") << "0x10" << 16 << true;
        // Eight hex digits fill 32 bits and are taken as a signed pattern, so FFFFFFFF becomes -1
        // instead of being refused as too large.
        QTest::newRow("whole 32-bit pattern") << "$FFFFFFFF" << -1 << true;
        QTest::newRow("word is no number") << "True" << -7 << true;
        QTest::newRow("text is no number") << "abc" << -7 << true;
        QTest::newRow("decimal is no whole number") << "1.5" << -7 << true;
        QTest::newRow("trailing text") << "12px" << -7 << true;
        QTest::newRow("empty") << "" << -7 << true;
        QTest::newRow("sign alone") << "-" << -7 << true;
        // In decimal, 2147483648 is one above the largest int and falls back to the default,
        // unlike the hex pattern above.
        QTest::newRow("beyond 32 bits") << "2147483648" << -7 << true;
        // Written as -2147483647 - 1 because 2147483648 does not fit an int before it is negated.
        QTest::newRow("lowest 32-bit") << "-2147483648" << -2147483647 - 1 << true;
    }

    // The text is encoded to Windows-1252 and stored as the only key of a one-section file. The
    // third comparison reruns ReadBool with default false. Rows marked -7 must then give false,
    // and every other row must give integer != 0, which proves the boolean comes from the parsed
    // number and not from the default.
    void readNumbers()
    {
        QFETCH(QString, text);
        QFETCH(int, integer);
        QFETCH(bool, boolean);
        TIniFile ini;
        ini.LoadBytes("[S]\r\nK=" + TCodePage1252::Encode(text) + "\r\n");
        QCOMPARE(ini.ReadInteger("s", "k", -7), integer);
        QCOMPARE(ini.ReadBool("s", "k", true), boolean);
        QCOMPARE(ini.ReadBool("s", "k", false), integer == -7 ? false : integer != 0);
    }

    // A path that does not exist is no error: LoadError stays empty and the file acts as empty, so
    // every read returns its default and there are no sections.
    void missingFile()
    {
        TIniFile ini(m_dir.filePath("nowhere.ini"));
        QVERIFY(ini.LoadError().isEmpty());
        QCOMPARE(ini.ReadString("Connection", "ServerName", "LOCAL"), QString("LOCAL"));
        QCOMPARE(ini.ReadInteger("Connection", "IdleTime", 0), 0);
        QVERIFY(ini.ReadBool("Connection", "BackupOnExit", true));
        QVERIFY(ini.Sections().isEmpty());
    }

    // Every byte of Windows-1252, the 32 that differ from Latin-1 above all, reads as its character and
    // is written back unchanged.
    void codePageRoundTrip_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("e acute, pound") << QByteArray("Caf\xE9 \xA3"
                                                      "5")
                                        << QString::fromUtf8("Café £5");
        QTest::newRow("euro") << QByteArray("\x80"
                                            "10")
                              << QString::fromUtf8("€10");
        QTest::newRow("curly quotes, dash, ellipsis") << QByteArray("\x93Hi\x94 \x96 O\x92"
                                                                    "Brien\x85")
                                                      << QString::fromUtf8("“Hi” – O’Brien…");
        QTest::newRow("S caron, OE, Y diaeresis, trade mark")
            << QByteArray("\x8A\x8C\x9F\x99") << QString::fromUtf8("ŠŒŸ™");
        // These five bytes have no Windows-1252 character and are expected to become the code
        // point of the same number, so they still survive a round trip.
        QTest::newRow("bytes Windows leaves undefined")
            << QByteArray("\x81\x8D\x8F\x90\x9D")
            << QString(QChar(0x81)) + QChar(0x8D) + QChar(0x8F) + QChar(0x90) + QChar(0x9D);
    }

    // Reads the bytes from a real file, then checks two kinds of writing. Changing a neighbouring
    // key must leave this line untouched, and writing the decoded text under a new key must
    // produce the original bytes again.
    void codePageRoundTrip()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        const QByteArray content = "[Practice]\r\nTradingName=" + bytes + "\r\nPhone=1\r\n";
        const QString path = WriteFile("cp.ini", content);
        TIniFile ini(path);
        QCOMPARE(ini.ReadString("Practice", "TradingName"), text);
        // Changing another key leaves this one byte for byte as it was.
        ini.WriteString("Practice", "Phone", "2");
        // UpdateFile saves to the path given at construction, and the file is then reread from
        // disk for the comparison.
        ini.UpdateFile();
        QCOMPARE(ReadFile(path), "[Practice]\r\nTradingName=" + bytes + "\r\nPhone=2\r\n");
        // Writing the text back gives the same bytes.
        ini.WriteString("Practice", "Other", text);
        // The new key Other lands after Phone, the last key of the section, with the file's CRLF
        // break.
        QCOMPARE(ini.ToBytes(),
                 "[Practice]\r\nTradingName=" + bytes + "\r\nPhone=2\r\nOther=" + bytes + "\r\n");
    }

    // All 256 byte values in one string, NUL and the undefined ones included, so Decode followed
    // by Encode must give back every byte of the code page.
    void everyByteRoundTrips()
    {
        QByteArray all;
        for (int b = 0; b < 256; ++b)
            all.append(char(b));
        QCOMPARE(TCodePage1252::Encode(TCodePage1252::Decode(all)), all);
    }

    // Edits through differently cased names and checks the saved file line by line. Writing an
    // unchanged value leaves its line alone. A new key goes after PlainText, before the blank line
    // that closes the section. A new section is appended after a blank separator line, spelled as
    // WriteString was given it.
    void rewriteKeepsOrderAndComments()
    {
        const QByteArray before = "; Quenvar practice settings\r\n"
                                  "[Options]\r\n"
                                  "MaxWorkAreas = 5\r\n"
                                  "; the next one matters\r\n"
                                  "PlainText=0\r\n"
                                  "\r\n"
                                  "[Practice]\r\n"
                                  "Phone=INSERT PHONE NUMBER HERE\r\n";
        const QString path = WriteFile("order.ini", before);
        TIniFile ini(path);
        ini.WriteInteger("OPTIONS", "maxworkareas", 7);      // spelling in the file is kept
        ini.WriteBool("Options", "UseCVP", true);            // new key after the section's last key
        ini.WriteBool("Options", "PlainText", false);        // unchanged value
        ini.WriteString("SMTP", "Host", "mail.example.com"); // new section at the end
        ini.UpdateFile();
        // The existing line keeps everything up to '=', blank included, so 'MaxWorkAreas = 5'
        // becomes 'MaxWorkAreas =7'; only the value is replaced.
        QCOMPARE(ReadFile(path), QByteArray("; Quenvar practice settings\r\n"
                                            "[Options]\r\n"
                                            "MaxWorkAreas =7\r\n"
                                            "; the next one matters\r\n"
                                            "PlainText=0\r\n"
                                            "UseCVP=1\r\n"
                                            "\r\n"
                                            "[Practice]\r\n"
                                            "Phone=INSERT PHONE NUMBER HERE\r\n"
                                            "\r\n"
                                            "[SMTP]\r\n"
                                            "Host=mail.example.com\r\n"));

        // Deleting the key and erasing the section undo both additions, including the blank line
        // put before [SMTP]. The blank line between Options and Practice and the new MaxWorkAreas
        // value stay.
        ini.DeleteKey("options", "USECVP");
        ini.EraseSection("smtp");
        QCOMPARE(ini.ToBytes(), QByteArray("; Quenvar practice settings\r\n"
                                           "[Options]\r\n"
                                           "MaxWorkAreas =7\r\n"
                                           "; the next one matters\r\n"
                                           "PlainText=0\r\n"
                                           "\r\n"
                                           "[Practice]\r\n"
                                           "Phone=INSERT PHONE NUMBER HERE\r\n"));
    }

    // A file using LF gets LF on the lines it gains. Its last line, which had no break, receives
    // one before the new key is appended.
    void unixFileKeepsItsLineBreaks()
    {
        TIniFile ini;
        ini.LoadBytes("[A]\nK=1");
        ini.WriteString("A", "L", "2");
        QCOMPARE(ini.ToBytes(), QByteArray("[A]\nK=1\nL=2\n"));
    }

    // Each row holds one write that cannot be stored: a value that would start a new line, a
    // character Windows-1252 cannot encode, a key containing '=', a section name containing ']',
    // an empty key, and a key with blanks around it, which lookups would trim away.
    void badWritesChangeNothing_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::newRow("line break in value") << "Practice"
                                             << "Phone"
                                             << "1\r\n[Evil]";
        QTest::newRow("bare LF in value") << "Practice"
                                          << "Phone"
                                          << "1\nX=2";
        QTest::newRow("character outside the code page") << "Practice"
                                                         << "Phone" << QString::fromUtf8("电话");
        QTest::newRow("equals sign in key") << "Practice"
                                            << "A=B"
                                            << "1";
        QTest::newRow("bracket in section") << "Pr]actice"
                                            << "Phone"
                                            << "1";
        QTest::newRow("empty key") << "Practice"
                                   << ""
                                   << "1";
        QTest::newRow("key with blanks around") << "Practice"
                                                << " Phone"
                                                << "1";
    }

    // Every refused write throws EIniError and must change nothing: the object is not marked
    // modified, its bytes equal the loaded ones, and the file on disk is untouched.
    void badWritesChangeNothing()
    {
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, value);
        const QByteArray before = "[Practice]\r\nPhone=0\r\n";
        const QString path = WriteFile("bad.ini", before);
        TIniFile ini(path);
        QVERIFY_THROWS_EXCEPTION(EIniError, ini.WriteString(section, key, value));
        QVERIFY(!ini.IsModified());
        QCOMPARE(ini.ToBytes(), before);
        QCOMPARE(ReadFile(path), before);
    }

    // The target folder does not exist, so saving throws EIniError. The value written before the
    // save stays readable, so a failed save loses no edit.
    void unwritableFileReportsAndKeepsContent()
    {
        TIniFile ini;
        ini.LoadBytes("[A]\r\nK=1\r\n");
        ini.SetFileName(m_dir.filePath("no/such/folder/x.ini"));
        ini.WriteString("A", "K", "2");
        QVERIFY_THROWS_EXCEPTION(EIniError, ini.UpdateFile());
        QCOMPARE(ini.ReadString("A", "K"), QString("2"));
    }

    // A file one byte over TIniFile::MaxFileSize is not loaded: LoadError reports it and reads
    // fall back to their defaults.
    void oversizedFileIsRefused()
    {
        const QString path = WriteFile("huge.ini", QByteArray(TIniFile::MaxFileSize + 1, 'x'));
        TIniFile ini(path);
        QVERIFY(!ini.LoadError().isEmpty());
        QCOMPARE(ini.ReadString("A", "K", "d"), QString("d"));
    }

    // Sections and Keys fold case, so [a] repeats [A] and X repeats x, and each name appears once
    // in the spelling first seen. [B] counts though it has no keys. Keys of 'a' come from the
    // first [A] only, so z from the later [a] is absent.
    void listsSectionsAndKeysOnce()
    {
        TIniFile ini;
        ini.LoadBytes("[A]\r\nx=1\r\nX=2\r\ny=3\r\n[B]\r\n[a]\r\nz=4\r\n");
        QCOMPARE(ini.Sections(), QStringList({"A", "B"}));
        QCOMPARE(ini.Keys("a"), QStringList({"x", "y"}));
    }
};

// Runs the slots without a GUI application object. The .moc include supplies the meta-object code
// Q_OBJECT needs for a class defined in a .cpp file.
QTEST_GUILESS_MAIN(TestIniFile)
#include "tst_IniFile.moc"
