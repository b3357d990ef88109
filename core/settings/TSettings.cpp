/*
 * Holds the three settings files as in-memory INI images and gives typed access to them through
 * TSettingKey descriptors. FilePath locates each file from this run's folders; Reload reads it
 * again and Save writes pending changes back. Each typed read checks the key's declared type with
 * Expect, then falls back to the key's default, which DefaultText resolves against a base folder.
 * Each typed write converts to text and goes through WriteText, which refuses secret keys, while
 * WriteSecretText refuses plain ones. INI errors are rethrown as ESettingsError.
 */
#include "core/settings/TSettings.h"

#include "core/settings/ESettingsError.h"
#include "platform/FileLookup.h"
#include "platform/Folders.h"
#include "platform/FormatPatterns.h"

#include <QDir>
#include <QRegularExpression>
#include <stdexcept>

namespace {

QString TypeName(TSettingType type)
{
    switch (type) {
    case TSettingType::Text:
        return QStringLiteral("text");
    case TSettingType::Boolean:
        return QStringLiteral("boolean");
    case TSettingType::Integer:
        return QStringLiteral("integer");
    case TSettingType::Decimal:
        return QStringLiteral("decimal");
    case TSettingType::Money:
        return QStringLiteral("money");
    case TSettingType::Date:
        return QStringLiteral("date");
    case TSettingType::Time:
        return QStringLiteral("time");
    }
    return {};
}

// Reuses a file FindFile locates in the folder, otherwise names the file there; an empty folder
// gives an empty path, which Reload treats as no file.
QString InFolder(const QString& folder, const QString& name)
{
    if (folder.isEmpty())
        return {};
    const QString found = TFileLookup::FindFile(folder, name);
    return found.isEmpty() ? QDir(folder).filePath(name) : found;
}

} // namespace

TSettingsFolders TSettingsFolders::ForThisRun(const QString& firstArgument)
{
    TSettingsFolders folders;
    folders.ProgramFolder = TFolders::ProgramDataFolder();
    folders.SettingsFolder = TFolders::ResolveSettingsFolder(firstArgument);
    folders.UserDataFolder = TFolders::UserDataFolder();
    folders.UserName = TFolders::LoginName();
    return folders;
}

// All three files are loaded at construction; a file with no path starts as an empty image.
TSettings::TSettings(const TSettingsFolders& folders) : m_folders(folders)
{
    Reload(TSettingsFile::Connection);
    Reload(TSettingsFile::Practice);
    Reload(TSettingsFile::Profile);
}

// Changing the folder or user reloads only the profile, so unsaved profile changes in memory are
// dropped.
void TSettings::SetProfile(const QString& profileFolder, const QString& userName)
{
    m_folders.ProfileFolder = profileFolder;
    m_folders.UserName = userName;
    Reload(TSettingsFile::Profile);
}

QString TSettings::FilePath(TSettingsFile file) const
{
    switch (file) {
    case TSettingsFile::Connection:
        return InFolder(m_folders.SettingsFolder, QLatin1String(ConnectionFileName));
    case TSettingsFile::Practice:
        return InFolder(m_folders.SettingsFolder, QLatin1String(PracticeFileName));
    case TSettingsFile::Profile:
        // Without a user name there is no profile file; user "clerk" gives clerk plus
        // ProfileExtension in the profile folder.
        if (m_folders.UserName.isEmpty())
            return {};
        return InFolder(m_folders.ProfileFolder, m_folders.UserName + QLatin1String(ProfileExtension));
    }
    return {};
}

void TSettings::Reload(TSettingsFile file)
{
    const QString path = FilePath(file);
    // An empty path resets the image to an empty TIniFile, so reads fall back to defaults.
    if (path.isEmpty())
        Ini(file) = TIniFile();
    else
        Ini(file).Load(path);
}

QString TSettings::LoadError(TSettingsFile file) const
{
    return Ini(file).LoadError();
}

void TSettings::Save(TSettingsFile file)
{
    // An image without a file name has nowhere to go, so saving it is skipped without error.
    if (Ini(file).FileName().isEmpty())
        return;
    try {
        Ini(file).UpdateFile();
    } catch (const EIniError& error) {
        throw ESettingsError(error.Text());
    }
}

bool TSettings::IsModified(TSettingsFile file) const
{
    return Ini(file).IsModified();
}

bool TSettings::IsPresent(const TSettingKey& key) const
{
    return Ini(key.File).ValueExists(key.SectionName(), key.Name());
}

QString TSettings::DefaultText(const TSettingKey& key) const
{
    const QString relative = QString::fromUtf8(key.Default);
    QString base;
    switch (key.DefaultBase) {
    case TDefaultBase::None:
        return relative;
    case TDefaultBase::ProgramFolder:
        base = m_folders.ProgramFolder;
        break;
    case TDefaultBase::SettingsFolder:
        base = m_folders.SettingsFolder;
        break;
    case TDefaultBase::UserDataFolder:
        base = m_folders.UserDataFolder;
        break;
    }
    // Example: base "/data" and default "Letters" give "/data/Letters"; an empty default stands
    // for the base folder itself.
    return relative.isEmpty() ? QDir::cleanPath(base) : QDir(base).filePath(relative);
}

void TSettings::Expect(const TSettingKey& key, std::initializer_list<TSettingType> types)
{
    for (TSettingType type : types) {
        if (key.Type == type)
            return;
    }
    // A type mismatch is a programming error, hence logic_error; the message names only the first
    // accepted type.
    throw std::logic_error(
        QStringLiteral("Setting %1/%2 is %3, not read or written as %4")
            .arg(key.SectionName(), key.Name(), TypeName(key.Type), TypeName(*types.begin()))
            .toStdString());
}

// ReadText checks no type, so any key can be read as its raw text, with the resolved default when
// the key is absent.
QString TSettings::ReadText(const TSettingKey& key) const
{
    return Ini(key.File).ReadString(key.SectionName(), key.Name(), DefaultText(key));
}

bool TSettings::ReadBool(const TSettingKey& key) const
{
    Expect(key, {TSettingType::Boolean});
    int fallback = 0;
    // The default text goes through the integer parser; a default of "1" makes an absent key read
    // as true.
    TIniFile::TryParseInteger(DefaultText(key), fallback);
    return Ini(key.File).ReadBool(key.SectionName(), key.Name(), fallback != 0);
}

int TSettings::ReadInteger(const TSettingKey& key) const
{
    Expect(key, {TSettingType::Integer});
    int fallback = 0;
    TIniFile::TryParseInteger(DefaultText(key), fallback);
    const int value = Ini(key.File).ReadInteger(key.SectionName(), key.Name(), fallback);
    // The clamp applies to stored and default values alike: with Minimum 1 and Maximum 99, a
    // stored 150 reads as 99.
    return std::clamp(value, key.Minimum, key.Maximum);
}

TDecimal TSettings::ReadDecimal(const TSettingKey& key) const
{
    Expect(key, {TSettingType::Decimal, TSettingType::Money});
    TDecimal value;
    // Stored text that does not parse falls back to the default rather than failing, as in the
    // date and time readers below.
    if (TDecimal::TryParse(ReadText(key).trimmed(), value))
        return value;
    TDecimal fallback;
    TDecimal::TryParse(DefaultText(key), fallback);
    return fallback;
}

QDate TSettings::ReadDate(const TSettingKey& key) const
{
    Expect(key, {TSettingType::Date});
    QDate date;
    if (ParseDate(ReadText(key), date))
        return date;
    ParseDate(DefaultText(key), date);
    return date;
}

QTime TSettings::ReadTime(const TSettingKey& key) const
{
    Expect(key, {TSettingType::Time});
    QTime time;
    if (ParseTime(ReadText(key), time))
        return time;
    ParseTime(DefaultText(key), time);
    return time;
}

void TSettings::Write(const TSettingKey& key, const QString& value)
{
    // A family stem is no real key in the file; only members made by Indexed() may be written.
    if (key.IsFamily)
        throw std::logic_error(QStringLiteral("Setting %1/%2 names a family; write one of its members")
                                   .arg(key.SectionName(), key.Name())
                                   .toStdString());
    try {
        Ini(key.File).WriteString(key.SectionName(), key.Name(), value);
    } catch (const EIniError& error) {
        throw ESettingsError(error.Text());
    }
}

void TSettings::WriteText(const TSettingKey& key, const QString& value)
{
    if (key.IsSecret())
        throw std::logic_error(
            QStringLiteral("Setting %1/%2 is a secret").arg(key.SectionName(), key.Name()).toStdString());
    Write(key, value);
}

void TSettings::WriteSecretText(const TSettingKey& key, const QString& value)
{
    if (!key.IsSecret())
        throw std::logic_error(
            QStringLiteral("Setting %1/%2 is no secret").arg(key.SectionName(), key.Name()).toStdString());
    Write(key, value);
}

// Writes the value into the in-memory image and into a freshly loaded copy of the file, then saves
// only that copy, so other unsaved in-memory changes stay unsaved.
void TSettings::WriteSecretTextNow(const TSettingKey& key, const QString& value)
{
    WriteSecretText(key, value);
    const QString path = FilePath(key.File);
    if (path.isEmpty())
        return;
    TIniFile onDisk(path);
    // A file that failed to load is not written over, since saving the partial copy could lose its
    // other keys.
    if (!onDisk.LoadError().isEmpty())
        throw ESettingsError(onDisk.LoadError());
    try {
        onDisk.WriteString(key.SectionName(), key.Name(), value);
        onDisk.UpdateFile();
    } catch (const EIniError& error) {
        throw ESettingsError(error.Text());
    }
}

void TSettings::WriteBool(const TSettingKey& key, bool value)
{
    Expect(key, {TSettingType::Boolean});
    WriteText(key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void TSettings::WriteInteger(const TSettingKey& key, int value)
{
    Expect(key, {TSettingType::Integer});
    WriteText(key, QString::number(value));
}

void TSettings::WriteDecimal(const TSettingKey& key, const TDecimal& value)
{
    Expect(key, {TSettingType::Decimal, TSettingType::Money});
    WriteText(key, value.ToString());
}

void TSettings::WriteDate(const TSettingKey& key, QDate value)
{
    Expect(key, {TSettingType::Date});
    WriteText(key, DateText(value));
}

void TSettings::WriteTime(const TSettingKey& key, QTime value)
{
    Expect(key, {TSettingType::Time});
    WriteText(key, TimeText(value));
}

void TSettings::Remove(const TSettingKey& key)
{
    Ini(key.File).DeleteKey(key.SectionName(), key.Name());
}

bool TSettings::ParseDate(const QString& text, QDate& date)
{
    // Day-first is tried before ISO: "5/3/2024" gives 5 March 2024, while "31/02/2024" matches but
    // is an invalid QDate, so false is returned and date stays unchanged.
    static const QRegularExpression dayFirst(QStringLiteral("^\\s*(\\d{1,2})/(\\d{1,2})/(\\d{4})\\s*$"));
    static const QRegularExpression iso(QStringLiteral("^\\s*(\\d{4})-(\\d{1,2})-(\\d{1,2})\\s*$"));
    QDate parsed;
    if (const auto m = dayFirst.match(text); m.hasMatch())
        parsed = QDate(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt());
    else if (const auto m2 = iso.match(text); m2.hasMatch())
        parsed = QDate(m2.captured(1).toInt(), m2.captured(2).toInt(), m2.captured(3).toInt());
    if (!parsed.isValid())
        return false;
    date = parsed;
    return true;
}

bool TSettings::ParseTime(const QString& text, QTime& time)
{
    static const QRegularExpression pattern(
        QStringLiteral("^\\s*(\\d{1,2}):(\\d{2})(?::(\\d{2}))?\\s*([AaPp][Mm])?\\s*$"));
    const auto m = pattern.match(text);
    if (!m.hasMatch())
        return false;
    int hour = m.captured(1).toInt();
    const QString half = m.captured(4).toUpper();
    if (!half.isEmpty()) {
        if (hour < 1 || hour > 12)
            return false;
        // The hour 12 maps to 0 before the PM shift: "12:30 AM" gives 00:30, "12:30 PM" 12:30,
        // "1:05 pm" 13:05. Without AM/PM the hour is read as 24-hour, and "24:00" fails.
        hour = (hour % 12) + (half == QLatin1String("PM") ? 12 : 0);
    }
    const QTime parsed(hour, m.captured(2).toInt(), m.captured(3).isEmpty() ? 0 : m.captured(3).toInt());
    if (!parsed.isValid())
        return false;
    time = parsed;
    return true;
}

QString TSettings::DateText(QDate date)
{
    return FormatDateTime(QStringLiteral("dd/mm/yyyy"), date);
}

QString TSettings::TimeText(QTime time)
{
    return FormatDateTime(QStringLiteral("hh:nn"), time);
}
