/*
 * Exercises the file-system helpers against fixtures made in a temporary folder: case-insensitive
 * lookup of Windows-style paths, wildcard listing and stripping a path down to its last name. It
 * also covers the order in which a settings folder is chosen, a private temporary folder that
 * deletes itself, an ini-backed registry, and starting programs without a shell. initTestCase must
 * run before the lookup and glob slots, which read the files it creates in m_dir, the folder the
 * registry test also writes into.
 */
#include "platform/FileLookup.h"
#include "platform/Folders.h"
#include "platform/PrivateTempDir.h"
#include "platform/ProcessLauncher.h"
#include "platform/UserRegistry.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

class TestFiles : public QObject
{
    Q_OBJECT

private:
    // Removed with everything in it when the test object is destroyed, after all slots have run.
    QTemporaryDir m_dir;

    // Creates an empty file at a path relative to m_dir, making missing parent folders first; a
    // fixture that cannot be made stops the run through qFatal instead of letting later
    // comparisons fail for the wrong reason.
    void Touch(const QString& relative)
    {
        const QString path = m_dir.filePath(relative);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            qFatal("cannot create fixture");
    }

private slots:
    void initTestCase()
    {
        Touch("ECLAIMS.TXT");
        Touch("Reports/Forms/Appointment Message.rtf");
        Touch("Reports/Forms/Claim Form.RTM");
        Touch("Reports/Forms/labels.rtm");
        Touch("Reports/Forms/notes.txt");
        Touch("Reminders/Message.txt");
        // Two names differing only in case, so the lookup must prefer the exact spelling when it
        // exists.
        Touch("Both/a.txt");
        Touch("Both/A.TXT");
    }

    void findFile_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected"); // relative to the fixture folder; empty for none
        QTest::newRow("other case") << "eclaims.txt"
                                    << "ECLAIMS.TXT";
        QTest::newRow("same case") << "ECLAIMS.TXT"
                                   << "ECLAIMS.TXT";
        QTest::newRow("Windows path, every part in another case") << "reminders\\MESSAGE.TXT"
                                                                  << "Reminders/Message.txt";
        QTest::newRow("forward slashes") << "REPORTS/forms/appointment message.RTF"
                                         << "Reports/Forms/Appointment Message.rtf";
        QTest::newRow("exact spelling wins") << "Both/A.TXT"
                                             << "Both/A.TXT";
        QTest::newRow("missing") << "nothing.txt"
                                 << "";
        // The file exists, yet a name with a .. part must give nothing, so a lookup cannot leave
        // the given folder.
        QTest::newRow("parent folder refused") << "Reports/../ECLAIMS.TXT"
                                               << "";
        QTest::newRow("empty") << ""
                               << "";
    }

    void findFile()
    {
        QFETCH(QString, name);
        QFETCH(QString, expected);
        const QString found = TFileLookup::FindFile(m_dir.path(), name);
        // FindFile returns the full path built on the folder with the spelling found on disk, or a
        // null QString when nothing matches.
        QCOMPARE(found, expected.isEmpty() ? QString() : m_dir.filePath(expected));
    }

    void glob_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QStringList>("expected");
        // Matching ignores case, and QCOMPARE on the lists also fixes the order in which Glob must
        // return the names; notes.txt and the .rtf file do not match.
        QTest::newRow("extension in capitals") << "*.RTM" << QStringList{"Claim Form.RTM", "labels.rtm"};
        QTest::newRow("extension in small letters") << "*.rtm" << QStringList{"Claim Form.RTM", "labels.rtm"};
        QTest::newRow("star dot star is everything")
            << "*.*" << QStringList{"Appointment Message.rtf", "Claim Form.RTM", "labels.rtm", "notes.txt"};
        QTest::newRow("question mark") << "NOTES.TX?" << QStringList{"notes.txt"};
        QTest::newRow("nothing") << "*.sql" << QStringList{};
    }

    void glob()
    {
        QFETCH(QString, pattern);
        QFETCH(QStringList, expected);
        QCOMPARE(TFileLookup::Glob(m_dir.filePath("Reports/Forms"), pattern), expected);
    }

    void bareFileName_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected");
        // BareFileName treats both slash kinds and a drive or resource colon as separators and
        // keeps only what follows the last one; a trailing separator or a lone .. leaves nothing.
        QTest::newRow("Windows path") << "C:\\Corvanel\\EClaims\\batch.txt"
                                      << "batch.txt";
        QTest::newRow("climbing out") << "../../etc/passwd"
                                      << "passwd";
        QTest::newRow("drive-relative") << "C:evil.txt"
                                        << "evil.txt";
        QTest::newRow("resource-like") << ":x.txt"
                                       << "x.txt";
        QTest::newRow("bare already") << "Summary.txt"
                                      << "Summary.txt";
        QTest::newRow("parent only") << "a/.."
                                     << "";
        QTest::newRow("trailing separator") << "folder/"
                                            << "";
    }

    void bareFileName()
    {
        QFETCH(QString, path);
        QFETCH(QString, expected);
        QCOMPARE(TFileLookup::BareFileName(path), expected);
    }

    void settingsFolder_data()
    {
        QTest::addColumn<QString>("argument");
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("missing");
        // "with" holds a connection file (in other case), "without" does not, "program" does.
        QTest::newRow("argument holding the file") << "with"
                                                   << "without"
                                                   << "with" << false;
        // An empty argument means none was given, so the current folder is tried next.
        QTest::newRow("current folder holding the file") << ""
                                                         << "with"
                                                         << "with" << false;
        QTest::newRow("falls back to the program's folder") << ""
                                                            << "without"
                                                            << "program" << false;
        // Once an argument is given, the current folder is not tried even though it holds the
        // file; the choice goes straight to the program's folder.
        QTest::newRow("argument without the file") << "without"
                                                   << "with"
                                                   << "program" << false;
        // The rule still falls back, which is why the programs must ask whether the folder is missing.
        QTest::newRow("argument naming a missing folder") << "wiht"
                                                          << "with"
                                                          << "program" << true;
        // A path to a file is not a folder, so it counts as missing just like a misspelt name.
        QTest::newRow("argument naming a file") << "with/FIREBIRD.INI"
                                                << "with"
                                                << "program" << true;
    }

    void settingsFolder()
    {
        QFETCH(QString, argument);
        QFETCH(QString, current);
        QFETCH(QString, expected);
        QFETCH(bool, missing);
        QTemporaryDir root;
        for (const char* folder : {"with", "without", "program", "config"})
            QDir(root.path()).mkdir(folder);
        for (const char* file : {"with/FIREBIRD.INI", "program/Firebird.ini"}) {
            QFile f(root.filePath(file));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        // Keeps an empty name empty, so no argument stays no argument, and turns any other name
        // into a path under this row's own root.
        const auto at = [&](const QString& name) { return name.isEmpty() ? name : root.filePath(name); };
        QCOMPARE(TFolders::ResolveSettingsFolder(at(argument), at(current), at("program"), at("config")),
                 at(expected));
        // Only the argument is checked: an empty one, or an existing folder lacking the file, is
        // not missing.
        QCOMPARE(TFolders::IsMissingFolder(at(argument)), missing);
        // No connection file anywhere: the user's own folder, which can be written.
        QCOMPARE(TFolders::ResolveSettingsFolder(QString(), at("without"), at("config"), at("config")),
                 at("config"));
    }

    void loginNameIsAFileName()
    {
        const QString name = TFolders::LoginName();
        QVERIFY(!name.isEmpty());
        // LoginName must hold no separator or colon, since BareFileName returns it unchanged, so
        // it can be used inside a file name.
        QCOMPARE(TFileLookup::BareFileName(name), name);
    }

    void privateTempDir()
    {
        QString path;
        {
            TPrivateTempDir dir("claim response");
            QVERIFY(dir.IsValid());
            path = dir.Path();
            // Group and others must not be able to read the folder, nor others enter it.
            QCOMPARE(QFileInfo(path).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::ExeOther),
                     QFile::Permissions());
            // Climbing parts are dropped, so FilePath stays directly inside the folder.
            QCOMPARE(dir.FilePath("../../escape.txt"), QDir(path).filePath("escape.txt"));
            // file is destroyed, and so closed, before dir at the end of this block, so the folder
            // is removed while it still holds client.csv; the check after the block shows the
            // contents go with it.
            QFile file(dir.FilePath("client.csv"));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        QVERIFY(!QFileInfo::exists(path));
    }

    void userRegistry()
    {
        const QString file = m_dir.filePath("config/registry.ini");
        {
            // The first instance lives in its own block so its changes reach the file before a
            // fresh instance reads them back.
            TUserRegistry registry(file);
            QCOMPARE(registry.ReadString("Software\\SMSAdvantage\\Send", "Path", "none"), QString("none"));
            registry.WriteString("Software\\SMSAdvantage\\Send", "Path", "/srv/sms/send/");
            // Forward slashes work as key separators as well as backslashes, as the later read
            // with backslashes shows.
            registry.WriteInteger("Software/Quenvar/Synchronise", "CaptionWidth", 120);
            // A value holding a line break is refused with EIniError, and nothing is written,
            // since the key does not exist afterwards.
            QVERIFY_THROWS_EXCEPTION(EIniError, registry.WriteString("Software\\X", "Bad", "a\nb"));
        }
        TUserRegistry registry(file);
        // Key paths and value names match regardless of case.
        QCOMPARE(registry.ReadString("SOFTWARE\\smsadvantage\\send", "PATH"), QString("/srv/sms/send/"));
        QCOMPARE(registry.ReadInteger("Software\\Quenvar\\Synchronise", "CaptionWidth", 0), 120);
        QVERIFY(!registry.KeyExists("Software\\X"));
        registry.DeleteValue("Software\\SMSAdvantage\\Send", "Path");
        // A fresh instance no longer sees the value, so DeleteValue writes through to the file
        // without an explicit save.
        QVERIFY(!TUserRegistry(file).ValueExists("Software\\SMSAdvantage\\Send", "Path"));
    }

    // Arguments go to the program as they are: shell syntax in a name stays part of the name.
    void launchWithoutShell()
    {
        const QString touch = QStandardPaths::findExecutable("touch");
        if (touch.isEmpty())
            QSKIP("touch is not installed");
        QTemporaryDir work;
        // Had a shell run this, the semicolon, $( ) and backticks would have created files named
        // injected, subst and tick; the only file expected is one named by the whole string.
        const QString name = "a; touch injected $(touch subst) `touch tick`";
        QString error;
        // Run waits up to 30000 ms and returns the program's exit code.
        QCOMPARE(TProcessLauncher::Run(touch, {name}, work.path(), 30000, &error), 0);
        QCOMPARE(QDir(work.path()).entryList(QDir::Files), QStringList{name});
    }

    void launchFailures()
    {
        QString error;
        QVERIFY(!TProcessLauncher::StartDetached(m_dir.filePath("no-such-program"), {}, {}, &error));
        QVERIFY(!error.isEmpty());
        error.clear();
        // A program that cannot start makes Run return -1 and fill the error text, while a program
        // that starts and fails gives its own exit code, 1 for false.
        QCOMPARE(TProcessLauncher::Run(m_dir.filePath("no-such-program"), {}, {}, 1000, &error), -1);
        QVERIFY(!error.isEmpty());
        const QString falseProgram = QStandardPaths::findExecutable("false");
        if (!falseProgram.isEmpty())
            QCOMPARE(TProcessLauncher::Run(falseProgram, {}), 1);
    }
};

QTEST_GUILESS_MAIN(TestFiles)
#include "tst_Files.moc"
