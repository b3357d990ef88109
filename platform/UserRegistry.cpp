/*
 * Keeps registry-style values in one INI file by turning each key path into a section name and
 * passing reads straight to TIniFile. Each write first copies the file's content, then makes the
 * change and saves at once. When saving throws, the copy is put back, so memory stays the same as
 * disk.
 */
#include "platform/UserRegistry.h"

#include "platform/Folders.h"

#include <QDir>
#include <QFileInfo>

TUserRegistry::TUserRegistry() : TUserRegistry(DefaultFileName()) {}

TUserRegistry::TUserRegistry(const QString& fileName) : m_file(fileName) {}

QString TUserRegistry::DefaultFileName()
{
    return QDir(TFolders::UserConfigFolder()).filePath(QStringLiteral("registry.ini"));
}

QString TUserRegistry::Section(const QString& keyPath)
{
    // Either kind of slash splits the path, empty parts are dropped and each part is trimmed, so
    // "/Software//Send " and "Software\Send" both give the section "Software\Send".
    QStringList parts = QString(keyPath).replace(u'/', u'\\').split(u'\\', Qt::SkipEmptyParts);
    for (QString& part : parts)
        part = part.trimmed();
    return parts.join(u'\\');
}

bool TUserRegistry::KeyExists(const QString& keyPath) const
{
    return m_file.SectionExists(Section(keyPath));
}

bool TUserRegistry::ValueExists(const QString& keyPath, const QString& valueName) const
{
    return m_file.ValueExists(Section(keyPath), valueName);
}

QString TUserRegistry::ReadString(const QString& keyPath, const QString& valueName,
                                  const QString& defaultValue) const
{
    return m_file.ReadString(Section(keyPath), valueName, defaultValue);
}

int TUserRegistry::ReadInteger(const QString& keyPath, const QString& valueName, int defaultValue) const
{
    return m_file.ReadInteger(Section(keyPath), valueName, defaultValue);
}

void TUserRegistry::Save(const TIniFile& before)
{
    try {
        // The configuration folder may not exist before the first write; if mkpath fails, that
        // shows only as the error UpdateFile throws.
        QDir().mkpath(QFileInfo(m_file.FileName()).absolutePath());
        m_file.UpdateFile();
    } catch (const EIniError&) {
        // The copy taken before the change undoes it in memory, and then the same error goes on to
        // the caller.
        m_file = before;
        throw;
    }
}

void TUserRegistry::WriteString(const QString& keyPath, const QString& valueName, const QString& value)
{
    const TIniFile before = m_file;
    m_file.WriteString(Section(keyPath), valueName, value);
    Save(before);
}

void TUserRegistry::WriteInteger(const QString& keyPath, const QString& valueName, int value)
{
    // The number is stored as decimal text, which ReadInteger parses back.
    WriteString(keyPath, valueName, QString::number(value));
}

void TUserRegistry::DeleteValue(const QString& keyPath, const QString& valueName)
{
    const TIniFile before = m_file;
    m_file.DeleteKey(Section(keyPath), valueName);
    // When nothing was deleted, the file is not rewritten.
    if (m_file.IsModified())
        Save(before);
}

void TUserRegistry::DeleteKey(const QString& keyPath)
{
    const TIniFile before = m_file;
    m_file.EraseSection(Section(keyPath));
    if (m_file.IsModified())
        Save(before);
}
