/*
 * Builds a folder under the system temporary path, named from a purpose tag, and hands out paths
 * inside it. FilePath reduces any name to a bare file name, so a path it returns is never outside
 * the folder.
 */
#include "platform/PrivateTempDir.h"

#include "platform/FileLookup.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace {

QString TemplateFor(const QString& purpose)
{
    QString tag = TFileLookup::BareFileName(purpose);
    // Every character that is not a letter, digit, underscore or hyphen becomes an underscore, so
    // "a b.c" becomes "a_b_c"; only the first 32 characters go into the template.
    tag.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9_-]")), QStringLiteral("_"));
    if (tag.isEmpty())
        tag = QStringLiteral("work");
    return QDir(QDir::tempPath()).filePath(QStringLiteral("quenvar-%1-XXXXXX").arg(tag.left(32)));
}

} // namespace

TPrivateTempDir::TPrivateTempDir(const QString& purpose) : m_dir(TemplateFor(purpose))
{
    // QTemporaryDir already creates it for the owner alone; say so rather than rely on it.
    if (m_dir.isValid())
        QFile::setPermissions(m_dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

QString TPrivateTempDir::FilePath(const QString& name) const
{
    const QString bare = TFileLookup::BareFileName(name);
    return bare.isEmpty() ? QString() : QDir(m_dir.path()).filePath(bare);
}
