#pragma once

#include "core/db/TDecimal.h"
#include "core/settings/TSettingKey.h"
#include "core/settings/TSettingsFolders.h"
#include "platform/IniFile.h"

#include <QDate>
#include <QString>
#include <QTime>
#include <array>

// The three settings files of a run, read and written only through the keys of the registry. Reads follow
// the files' rules: a missing file, section or key gives the key's default, and so does a number that
// does not parse. Writes change the file in memory; Save() puts it on disk.
class TSettings
{
public:
    static constexpr const char* ConnectionFileName = "Firebird.ini";
    static constexpr const char* PracticeFileName = "Quenvar5.ini";
    static constexpr const char* ProfileExtension = ".cfg";

    explicit TSettings(const TSettingsFolders& folders);

    const TSettingsFolders& Folders() const { return m_folders; }
    // Sets the profile once its folder is known (it depends on the e-claim folder) and reads it.
    void SetProfile(const QString& profileFolder, const QString& userName);
    // Where the file is (or would be); empty for the profile when there is no profile folder.
    QString FilePath(TSettingsFile file) const;
    void Reload(TSettingsFile file);
    // Why the file could not be read when it exists but was unreadable; empty otherwise.
    QString LoadError(TSettingsFile file) const;
    // Throws ESettingsError when the file cannot be written; without a profile folder the profile is
    // kept in memory only.
    void Save(TSettingsFile file);
    bool IsModified(TSettingsFile file) const;

    bool IsPresent(const TSettingKey& key) const;
    // The default as the file would hold it, with path defaults made absolute.
    QString DefaultText(const TSettingKey& key) const;

    // Any key, as written (or its default).
    QString ReadText(const TSettingKey& key) const;
    bool ReadBool(const TSettingKey& key) const;
    int ReadInteger(const TSettingKey& key) const;
    TDecimal ReadDecimal(const TSettingKey& key) const; // Decimal and Money keys
    QDate ReadDate(const TSettingKey& key) const;       // invalid when absent and without default
    QTime ReadTime(const TSettingKey& key) const;

    // Writing a secret key this way is refused (std::logic_error): secrets go through their own classes.
    // A value the file cannot hold throws ESettingsError and changes nothing.
    void WriteText(const TSettingKey& key, const QString& value);
    void WriteBool(const TSettingKey& key, bool value);
    void WriteInteger(const TSettingKey& key, int value);
    void WriteDecimal(const TSettingKey& key, const TDecimal& value);
    void WriteDate(const TSettingKey& key, QDate value);
    void WriteTime(const TSettingKey& key, QTime value);
    void Remove(const TSettingKey& key);

    // For the classes that keep secrets: the same as WriteText, for secret keys.
    void WriteSecretText(const TSettingKey& key, const QString& value);
    // Writes the one key to its file on disk at once, leaving other unsaved changes of that file unsaved.
    void WriteSecretTextNow(const TSettingKey& key, const QString& value);

    static bool ParseDate(const QString& text, QDate& date);
    static bool ParseTime(const QString& text, QTime& time);
    static QString DateText(QDate date);
    static QString TimeText(QTime time);

private:
    const TIniFile& Ini(TSettingsFile file) const { return m_files[int(file)]; }
    TIniFile& Ini(TSettingsFile file) { return m_files[int(file)]; }
    void Write(const TSettingKey& key, const QString& value);
    static void Expect(const TSettingKey& key, std::initializer_list<TSettingType> types);

    TSettingsFolders m_folders;
    std::array<TIniFile, 3> m_files;
};
