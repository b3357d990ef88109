/*
 * Qt test suite for the settings registry and for how TSettings reads, writes and saves its
 * INI-style files. It also covers profile file naming and reset, and the recent-clients list. Each
 * test takes its own subfolder of one temporary root, so files written by one test are never seen
 * by another. The registry tests check every entry's default against its type and range, and pin a
 * sample of entries by file, section, spelling, type, default and range. The file tests write raw
 * bytes, then compare what TSettings reads or saves against exact expected bytes or values.
 */
#include "core/settings/ESettingsError.h"
#include "core/settings/SettingKeys.h"
#include "core/settings/TProfile.h"
#include "core/settings/TRecentClients.h"
#include "core/settings/TSettings.h"
#include "core/settings/TSettingsRegistry.h"
#include "platform/IniFile.h"
#include "tests/core/settings/SettingsFixtures.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

using SettingsFixtures::ReadBytes;
using SettingsFixtures::WriteBytes;

class TestSettings : public QObject
{
    Q_OBJECT

private:
    // Removed with the test object; every folder set the tests use lies beneath it.
    QTemporaryDir m_root;

    // Builds the connection, practice, profile and data folders under a subfolder with the given
    // name. readsFollowTheFileRules passes the data tag, so each row starts with no files.
    TSettingsFolders Folders(const QString& name) const
    {
        return SettingsFixtures::FoldersIn(m_root.filePath(name));
    }

private slots:
    // Every key can be read with its default: a default that does not parse as its own type would
    // quietly turn into 0 or an empty date.
    void registryIsConsistent()
    {
        const QList<TSettingKey>& all = TSettingsRegistry::All();
        // A lower bound on the count, so a registry that lost most of its entries fails here
        // rather than passing the loop trivially.
        QVERIFY(all.size() > 150);
        QSet<QString> seen;
        for (const TSettingKey& key : all) {
            // Section and key are lowered, so two entries that differ only in case count as
            // duplicates; Find below matches names regardless of case.
            const QString id = QString::number(int(key.File)) + '/' + key.SectionName().toLower() + '/' +
                               key.KeyName().toLower();
            QVERIFY2(!seen.contains(id), qPrintable("twice: " + id));
            seen.insert(id);
            // Defaults are held as UTF-8 bytes and converted exactly as a read would convert them.
            const QString def = QString::fromUtf8(key.Default);
            int number = 0;
            TDecimal decimal;
            QDate date;
            QTime time;
            switch (key.Type) {
            case TSettingType::Boolean:
                // Boolean defaults must be exactly "0" or "1", the form a write produces.
                QVERIFY2(def == "0" || def == "1", key.Key);
                break;
            case TSettingType::Integer:
                QVERIFY2(TIniFile::TryParseInteger(def, number), key.Key);
                // Keys with no range use INT_MIN and INT_MAX, so this check holds for them too.
                QVERIFY2(number >= key.Minimum && number <= key.Maximum, key.Key);
                break;
            case TSettingType::Decimal:
            case TSettingType::Money:
                QVERIFY2(TDecimal::TryParse(def, decimal), key.Key);
                break;
            case TSettingType::Date:
                // An empty date default means no date and is allowed; any other text must parse.
                QVERIFY2(def.isEmpty() || TSettings::ParseDate(def, date), key.Key);
                break;
            case TSettingType::Time:
                QVERIFY2(TSettings::ParseTime(def, time), key.Key);
                break;
            case TSettingType::Text:
                break;
            }
        }
        // Looked up with section and key in a different case from the registry's own spelling; the
        // canonical spelling comes back in Key.
        const TSettingKey* found =
            TSettingsRegistry::Find(TSettingsFile::Practice, "options", "MAXWORKAREAS");
        QVERIFY(found);
        QCOMPARE(QString(found->Key), QString("MaxWorkAreas"));
        QCOMPARE(found->Minimum, 2);
        // Find searches only the file it is given, so the same key under Profile is not found.
        QCOMPARE(TSettingsRegistry::Find(TSettingsFile::Profile, "Options", "MaxWorkAreas"), nullptr);
    }

    // Keys as the files of other installations hold them: a wrong file, section, spelling, type, default or
    // range would quietly read the wrong value, so a sample across the screens that use them is pinned.
    void registryHoldsTheKeys_data()
    {
        QTest::addColumn<int>("file");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("defaultValue");
        QTest::addColumn<int>("minimum");
        QTest::addColumn<int>("maximum");

        const int connection = int(TSettingsFile::Connection);
        const int practice = int(TSettingsFile::Practice);
        const int profile = int(TSettingsFile::Profile);
        const int text = int(TSettingType::Text);
        const int boolean = int(TSettingType::Boolean);
        const int integer = int(TSettingType::Integer);
        const int decimal = int(TSettingType::Decimal);
        const int money = int(TSettingType::Money);
        const int date = int(TSettingType::Date);
        const int time = int(TSettingType::Time);
        // none and top are the range a key has when it declares none.
        const int none = INT_MIN;
        const int top = INT_MAX;

        // Milliseconds, so the maximum of 3600000 is one hour.
        QTest::newRow("idle time, milliseconds") << connection << "Connection"
                                                 << "IdleTime" << integer << "0" << 0 << 3600000;
        QTest::newRow("backup on exit") << connection << "Connection"
                                        << "BackupOnExit" << boolean << "1" << none << top;
        QTest::newRow("export button caption") << connection << "Export"
                                               << "Button" << text << "Export" << none << top;
        QTest::newRow("JPG quality") << practice << "Options"
                                     << "JPGQuality" << integer << "70" << 5 << 100;
        // Bounded below only: at least one label across, no upper limit.
        QTest::newRow("labels across") << practice << "Options"
                                       << "LabelsAcross" << integer << "3" << 1 << top;
        QTest::newRow("labels down") << practice << "Options"
                                     << "LabelsDown" << integer << "8" << 1 << top;
        QTest::newRow("recent clients") << practice << "Options"
                                        << "RecentClientCount" << integer << "5" << 2 << 100;
        QTest::newRow("default label colour") << practice << "Options"
                                              << "DefaultLabel" << integer << "16777215" << none << top;
        QTest::newRow("SMS gateway shared") << practice << "Options"
                                            << "MultiUserSMSAdvantage" << boolean << "0" << none << top;
        QTest::newRow("first fee row") << practice << "Options"
                                       << "BTEFee" << money << "23.0" << none << top;
        QTest::newRow("first schedule date") << practice << "Options"
                                             << "OHSScheduleDate" << date << "" << none << top;
        QTest::newRow("day ends") << practice << "Calendar"
                                  << "DayEnds" << time << "17:00" << none << top;
        // A text key, even though its default looks like a number.
        QTest::newRow("calendar note mask") << practice << "Calendar"
                                            << "CalendarNote" << text << "13" << none << top;
        QTest::newRow("QBXML version") << practice << "AccountsInterface"
                                       << "QBXMLVersion" << text << "6.1" << none << top;
        QTest::newRow("launch with object id") << practice << "AccountsInterface"
                                               << "ObjectIDParam" << boolean << "0" << none << top;
        QTest::newRow("4 kHz limit") << practice << "Industrial"
                                     << "Norm4000" << integer << "20" << none << top;
        QTest::newRow("3 kHz change") << practice << "Industrial"
                                      << "Change3000" << integer << "10" << none << top;
        QTest::newRow("female I-V SD") << practice << "ABR"
                                       << "fI_Vs" << decimal << "0.17" << none << top;
        // Key names may contain a hyphen, and a default may be a whole sentence.
        QTest::newRow("verdict key with hyphen")
            << practice << "ABR"
            << "IPII-V95L" << text
            << "Questionable study: Left I-V interpeak interval was between the 95th and 99th percentiles."
            << none << top;
        QTest::newRow("ECoG limit") << practice << "ECoG"
                                    << "ECoGNrm" << decimal << "0.3" << none << top;
        QTest::newRow("survey practice number") << practice << "Practice"
                                                << "OvaluneNumber" << text << "999" << none << top;
        QTest::newRow("proposed login") << profile << "Main"
                                        << "UserName" << text << "SYSDBA" << none << top;
        QTest::newRow("export folder") << profile << "Export"
                                       << "Path" << text << "Export" << none << top;
        QTest::newRow("calendar bookmark") << profile << "Calendar"
                                           << "Bookmark" << date << "" << none << top;
        QTest::newRow("calendar view, removed at start") << profile << "Schedule"
                                                         << "View" << integer << "0" << none << top;
        QTest::newRow("preview SMS") << profile << "Reminders"
                                     << "PreviewSMSMessages" << boolean << "1" << none << top;
    }

    void registryHoldsTheKeys()
    {
        QFETCH(int, file);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(int, type);
        QFETCH(QString, defaultValue);
        QFETCH(int, minimum);
        QFETCH(int, maximum);
        // QTest columns hold plain ints, so the file and type are cast back for the lookup and the
        // comparison.
        const TSettingKey* found = TSettingsRegistry::Find(TSettingsFile(file), section, key);
        QVERIFY(found);
        // Compared exactly, not case-insensitively, because these are the spellings written to new
        // files.
        QCOMPARE(found->SectionName(), section);
        QCOMPARE(found->KeyName(), key);
        QCOMPARE(int(found->Type), type);
        QCOMPARE(QString::fromUtf8(found->Default), defaultValue);
        QCOMPARE(found->Minimum, minimum);
        QCOMPARE(found->Maximum, maximum);
    }

    void readsFollowTheFileRules_data()
    {
        // Raw bytes of the practice file; an empty array means no file is written.
        QTest::addColumn<QByteArray>("practiceFile");
        QTest::addColumn<int>("maxWorkAreas");
        QTest::addColumn<int>("recentClients");
        QTest::addColumn<bool>("useCvp");
        QTest::addColumn<QString>("hsc");
        QTest::addColumn<QTime>("dayBegins");
        QTest::addColumn<QString>("tradingName");

        // Defaults: 5 work areas, 5 recent clients, CVP off, HSC 36.75, day begins 8:30.
        QTest::newRow("missing file gives every default")
            << QByteArray() << 5 << 5 << false << "36.75" << QTime(8, 30) << "Your Hearing Professional";
        // Section and key names match in any case. TradingName keeps everything after the first
        // '=', including a later "= Best". HSC 40.5 shows as "40.50" after rescaling.
        QTest::newRow("values in another case")
            << QByteArray("[options]\r\nmaxworkareas=7\r\nRECENTCLIENTCOUNT=5\r\nusecvp=1\r\nHSC=40.5\r\n"
                          "[CALENDAR]\r\nDayBegins=7:45\r\n[Practice]\r\nTradingName=Ear & Co = Best\r\n")
            << 7 << 5 << true << "40.50" << QTime(7, 45) << "Ear & Co = Best";
        // Out-of-range integers are clamped, not replaced by the default. MaxWorkAreas=1 is below
        // the minimum of 2, so it reads as 2; RecentClientCount=500 is above 100, so it reads as
        // 100.
        QTest::newRow("one work area behaves as two")
            << QByteArray("[Options]\r\nMaxWorkAreas=1\r\nRecentClientCount=500\r\n") << 2 << 100 << false
            << "36.75" << QTime(8, 30) << "Your Hearing Professional";
        // Text that does not parse as the key's type gives the default: "True" is not a number, so
        // UseCVP stays false; "$36" is not a decimal, so HSC stays 36.75.
        QTest::newRow("text where numbers belong gives the defaults")
            << QByteArray("[Options]\r\nMaxWorkAreas=many\r\nUseCVP=True\r\nHSC=$36\r\n[Calendar]"
                          "\r\nDayBegins=soon\r\n")
            << 5 << 5 << false << "36.75" << QTime(8, 30) << "Your Hearing Professional";
        // A boolean is any non-zero integer, so -1 reads as true; "8:30 PM" reads as 20:30.
        QTest::newRow("any non-zero number is true, times with am/pm")
            << QByteArray("[Options]\r\nUseCVP=-1\r\n[Calendar]\r\nDayBegins=8:30 PM\r\n") << 5 << 5 << true
            << "36.75" << QTime(20, 30) << "Your Hearing Professional";
    }

    void readsFollowTheFileRules()
    {
        QFETCH(QByteArray, practiceFile);
        QFETCH(int, maxWorkAreas);
        QFETCH(int, recentClients);
        QFETCH(bool, useCvp);
        QFETCH(QString, hsc);
        QFETCH(QTime, dayBegins);
        QFETCH(QString, tradingName);
        const TSettingsFolders folders = Folders(QTest::currentDataTag());
        // The name is written in upper case while other tests use Quenvar5.ini; the expected
        // values show the file is still found.
        if (!practiceFile.isEmpty())
            WriteBytes(QDir(folders.SettingsFolder).filePath("QUENVAR5.INI"), practiceFile);
        TSettings settings(folders);
        QCOMPARE(settings.ReadInteger(Setting::MaxWorkAreas), maxWorkAreas);
        QCOMPARE(settings.ReadInteger(Setting::RecentClientCount), recentClients);
        QCOMPARE(settings.ReadBool(Setting::UseCVP), useCvp);
        // Rescaling to two places makes the string comparison independent of how the file wrote
        // the number.
        QCOMPARE(settings.ReadDecimal(Setting::HSC).Rescaled(2).ToString(), hsc);
        QCOMPARE(settings.ReadTime(Setting::DayBegins), dayBegins);
        QCOMPARE(settings.ReadText(Setting::TradingName), tradingName);
    }

    void pathDefaultsFollowTheFolders()
    {
        const TSettingsFolders folders = Folders("paths");
        TSettings settings(folders);
        // Path defaults are derived from the folders TSettings was built with, each from its own
        // base folder.
        QCOMPARE(settings.ReadText(Setting::EClaimDir), folders.SettingsFolder + "/EClaims");
        QCOMPARE(settings.ReadText(Setting::TableSQLDir), folders.ProgramFolder + "/Tables");
        QCOMPARE(settings.ReadText(Setting::Database), folders.UserDataFolder + "/Database/Quenvar.fdb");
        // Unlike the others, this default is the program folder itself, normalised with cleanPath.
        QCOMPARE(settings.ReadText(Setting::SynchroniseApplication), QDir::cleanPath(folders.ProgramFolder));
        QCOMPARE(settings.ReadText(Setting::ExportPath), folders.SettingsFolder + "/Export");
        // A default that was only derived is not present; IsPresent reports keys actually held in
        // the file.
        QVERIFY(!settings.IsPresent(Setting::EClaimDir));
    }

    void writesKeepTheRestOfTheFile()
    {
        const TSettingsFolders folders = Folders("writes");
        const QString practice = QDir(folders.SettingsFolder).filePath("Quenvar5.ini");
        // The comment line, the existing keys and the single non-ASCII bytes of PayTo must all
        // come back unchanged after the save.
        WriteBytes(practice, "; kept\r\n[Options]\r\nPayTo=Cheques to Caf\xE9 \xA3 Co\r\nMaxWorkAreas=5\r\n");
        TSettings settings(folders);
        settings.WriteInteger(Setting::MaxWorkAreas, 9);
        settings.WriteBool(Setting::UseCVP, true);
        settings.WriteDecimal(Setting::HSC, TDecimal::Parse("37.10"));
        settings.WriteDate(Setting::OHSScheduleDate, QDate(2024, 7, 1));
        settings.WriteTime(Setting::DayEnds, QTime(17, 30));
        settings.Save(TSettingsFile::Practice);
        // Expected layout: a changed key is rewritten in place; new Options keys are appended at
        // the end of that section; a new section follows a blank line. The date is written
        // day/month/year, so 1 July 2024 becomes 01/07/2024. HSC keeps the two places of "37.10".
        QCOMPARE(ReadBytes(practice),
                 QByteArray("; kept\r\n[Options]\r\nPayTo=Cheques to Caf\xE9 \xA3 Co\r\n"
                            "MaxWorkAreas=9\r\nUseCVP=1\r\nHSC=37.10\r\n"
                            "OHSScheduleDate=01/07/2024\r\n\r\n[Calendar]\r\nDayEnds=17:30\r\n"));
        // Each byte read from the file becomes one character; the \xE9 and \xA3 bytes written
        // above come back as é and £.
        QCOMPARE(settings.ReadText(Setting::PayTo), QString::fromUtf8("Cheques to Café £ Co"));

        // Numbered families: each member is its own key.
        settings.SetProfile(folders.ProfileFolder, "clerk");
        // Indexed(n) makes its own key within the family's section, here eMail0 and eMail1 under
        // eMailList.
        settings.WriteText(Setting::ExportEMailList.Indexed(0), "a@example.com");
        settings.WriteText(Setting::ExportEMailList.Indexed(1), "b@example.com");
        settings.Save(TSettingsFile::Profile);
        QCOMPARE(ReadBytes(QDir(folders.ProfileFolder).filePath("clerk.cfg")),
                 QByteArray("[eMailList]\r\neMail0=a@example.com\r\neMail1=b@example.com\r\n"));
    }

    void misuseIsRefused()
    {
        TSettings settings(Folders("misuse"));
        // Reading or writing through the wrong type is a programming error, thrown as
        // std::logic_error.
        QVERIFY_THROWS_EXCEPTION(std::logic_error, settings.ReadBool(Setting::MaxWorkAreas));
        QVERIFY_THROWS_EXCEPTION(std::logic_error, settings.WriteInteger(Setting::UseCVP, 1));
        // Secret keys refuse plain-text writes; the supervisor password goes through
        // WriteSecretText, as in the secrets tests.
        QVERIFY_THROWS_EXCEPTION(std::logic_error, settings.WriteText(Setting::SmtpPassword, "secret"));
        QVERIFY_THROWS_EXCEPTION(std::logic_error, settings.WriteText(Setting::SerialNo, "secret"));
        // A numbered family cannot be written without an index.
        QVERIFY_THROWS_EXCEPTION(std::logic_error, settings.WriteText(Setting::ExportEMailList, "x"));
        // A line break would split the value over two lines of the file, so it is refused as a
        // settings error rather than a logic error.
        QVERIFY_THROWS_EXCEPTION(ESettingsError, settings.WriteText(Setting::PayTo, "two\r\nlines"));
        // None of the refused writes left the practice file marked as modified.
        QVERIFY(!settings.IsModified(TSettingsFile::Practice));
    }

    void profileFileNames()
    {
        const TProfile profile("/srv/Profiles", "clerk");
        QCOMPARE(profile.ProfileFile(), QString("/srv/Profiles/clerk.cfg"));
        // The layout file drops the "frm" prefix of the form name: frmClaims gives
        // clerk.Claims.cfg.
        QCOMPARE(profile.LayoutFile("frmClaims"), QString("/srv/Profiles/clerk.Claims.cfg"));
        QCOMPARE(profile.LayoutFile("frmMain"), QString("/srv/Profiles/clerk.Main.cfg"));
        QCOMPARE(profile.ToolbarFile(), QString("/srv/Profiles/clerk.bar"));
        QCOMPARE(profile.RecentClientsFile(), QString("/srv/Profiles/clerk.mru"));
        QCOMPARE(profile.CalendarResourcesFile(), QString("/srv/Profiles/clerk.CalendarResources.cfg"));
        // With no folder the profile is unavailable and every file name is empty.
        QVERIFY(!TProfile("", "clerk").IsAvailable());
        QCOMPARE(TProfile("", "clerk").ProfileFile(), QString());
    }

    void profileFolderBesideTheEClaimFolder()
    {
        const QString base = m_root.filePath("profilefolder");
        QDir().mkpath(base + "/practice/EClaims");
        // The profile folder is the Profiles folder beside the given EClaim folder, and it is
        // created if absent.
        QCOMPARE(TProfile::ResolveFolder(base + "/practice/EClaims", base + "/settings"),
                 base + "/practice/Profiles");
        QVERIFY(QFileInfo(base + "/practice/Profiles").isDir());
        // When the EClaim folder does not exist, no folder is resolved.
        QCOMPARE(TProfile::ResolveFolder(base + "/practice/Missing", base + "/settings"), QString());
    }

    // Resetting clerk's preferences deletes clerk's files and nothing of clerk2, whose name clerk begins.
    void resetUserProfileKeepsOtherUsers()
    {
        const QString folder = m_root.filePath("reset/Profiles");
        // Clerk.Claims.cfg differs from the user name in case and is still expected to be deleted.
        const QStringList clerks = {"clerk.cfg",      "clerk.mru",        "clerk.bar",
                                    "clerk.Main.cfg", "Clerk.Claims.cfg", "clerk.CalendarResources.cfg"};
        // Names that share clerk's prefix, or that have no extension at all, must survive.
        const QStringList others = {"clerk2.cfg", "clerk2.mru", "clerk2.Main.cfg",
                                    "clerks.cfg", "clerk",      "admin.cfg"};
        for (const QString& name : clerks + others)
            WriteBytes(QDir(folder).filePath(name), "x");
        // A directory named like clerk's files stays; only files are deleted.
        QDir(folder).mkdir("clerk.folder");
        // The test takes an empty result as success for every deletion.
        QVERIFY(TProfile(folder, "clerk").ResetUserProfile().isEmpty());
        // entryList is sorted by name, so the expected list is sorted the same way before
        // comparing.
        QStringList left = QDir(folder).entryList(QDir::Files, QDir::Name);
        QStringList expected = others;
        expected.sort();
        QCOMPARE(left, expected);
        QVERIFY(QFileInfo(QDir(folder).filePath("clerk.folder")).isDir());
    }

    void recentClients()
    {
        const QString file = m_root.filePath("mru/clerk.mru");
        QDir().mkpath(QFileInfo(file).absolutePath());
        const QList<TRecentClients::TEntry> entries = {
            {"SMITH, John", 12}, {QString::fromUtf8("O’BRIEN, Zoë"), 7}, {"A=B, Odd", 99}, {"JONES, Ann", 3}};
        // The limit of 3 drops the fourth entry. Each line is name=number with CRLF endings.
        TRecentClients::Write(file, entries, 3);
        // One byte per character in the file: the curly apostrophe becomes \x92 and ë becomes
        // \xEB.
        QCOMPARE(ReadBytes(file), QByteArray("SMITH, John=12\r\nO\x92"
                                             "BRIEN, Zo\xEB=7\r\nA=B, Odd=99\r\n"));
        // "A=B, Odd" keeps its '=' on reading, so the number is taken after the last '='. Read
        // returns at most the count it is given.
        QCOMPARE(TRecentClients::Read(file, 100), entries.mid(0, 3));
        QCOMPARE(TRecentClients::Read(file, 2), entries.mid(0, 2));
        WriteBytes(file, "no key here\r\nSMITH, John=12\r\nBROWN=abc\r\n=5\r\n");
        // Lines with no '=', a number that does not parse, or an empty name are skipped.
        QCOMPARE(TRecentClients::Read(file, 10), (QList<TRecentClients::TEntry>{{"SMITH, John", 12}}));
        // A missing file gives an empty list.
        QVERIFY(TRecentClients::Read(m_root.filePath("mru/none.mru"), 10).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestSettings)
#include "tst_Settings.moc"
