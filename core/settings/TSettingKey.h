#pragma once

#include <QString>
#include <climits>

// The three settings files: the workstation's connection file, the practice's settings file (whose master
// copy is the image in table INI) and the user's profile.
enum class TSettingsFile { Connection, Practice, Profile };

enum class TSettingType {
    Text,
    Boolean, // "1"/"0"; any non-zero number reads as true
    Integer, // decimal, or hexadecimal after "$"
    Decimal, // decimal text with a point ("2.15")
    Money,   // decimal text, exact ("36.75")
    Date,    // "dd/mm/yyyy"
    Time     // "hh:nn"
};

// Where a default that is a path starts from.
enum class TDefaultBase {
    None,
    ProgramFolder,  // the installation's files
    SettingsFolder, // the folder of the connection file
    UserDataFolder  // the user's data folder, where the Windows build had "C:\Corvanel"
};

// Who may see a key's value. A secret is never logged or shown, and only the secrets code writes it.
enum class TSettingExposure { Plain, Secret };

// One key of one settings file, with its type and default. Every read and write of a setting names one
// of these (see SettingKeys.h); nothing reads a key by a string of its own.
struct TSettingKey
{
    TSettingsFile File = TSettingsFile::Practice;
    const char* Section = "";
    const char* Key = "";
    TSettingType Type = TSettingType::Text;
    // The default as it would stand in the file; for a path, relative to DefaultBase.
    const char* Default = "";
    TDefaultBase DefaultBase = TDefaultBase::None;
    // Integer keys: a stored value outside the range reads as the nearer bound.
    int Minimum = INT_MIN;
    int Maximum = INT_MAX;
    TSettingExposure Exposure = TSettingExposure::Plain;
    // Numbered families ("eMail0", "eMail1", ...): the key is the stem, Indexed() names a member.
    bool IsFamily = false;

    QString SectionName() const { return QLatin1String(Section); }
    QString KeyName() const { return QLatin1String(Key); }
    bool IsSecret() const { return Exposure == TSettingExposure::Secret; }
    bool HasRange() const { return Minimum != INT_MIN || Maximum != INT_MAX; }

    // Set by Indexed() only: the name of one member of a numbered family.
    QString MemberName = {};

    // The member `index` of a numbered family ("eMail" and 3 give "eMail3").
    TSettingKey Indexed(int index) const;
    // The key as it stands in the file.
    QString Name() const { return MemberName.isEmpty() ? KeyName() : MemberName; }
};
