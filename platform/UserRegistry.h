#pragma once

#include "platform/IniFile.h"

#include <QString>

// What the Windows build kept under the current user's registry key: a few values per user that are no
// settings file's business (remembered folders, other programs' paths). Here they live in one INI file
// in the user's configuration folder; a key path ("Software\SMSAdvantage\Send") is a section, matched
// without regard to case as the registry does. Every write is saved at once.
class TUserRegistry
{
public:
    // The file in the user's configuration folder.
    TUserRegistry();
    explicit TUserRegistry(const QString& fileName);

    static QString DefaultFileName();

    bool KeyExists(const QString& keyPath) const;
    bool ValueExists(const QString& keyPath, const QString& valueName) const;
    QString ReadString(const QString& keyPath, const QString& valueName,
                       const QString& defaultValue = {}) const;
    int ReadInteger(const QString& keyPath, const QString& valueName, int defaultValue) const;
    // Throw EIniError (changing nothing) when the value cannot be stored or the file cannot be written.
    void WriteString(const QString& keyPath, const QString& valueName, const QString& value);
    void WriteInteger(const QString& keyPath, const QString& valueName, int value);
    void DeleteValue(const QString& keyPath, const QString& valueName);
    void DeleteKey(const QString& keyPath);

private:
    static QString Section(const QString& keyPath);
    void Save(const TIniFile& before);

    TIniFile m_file;
};
