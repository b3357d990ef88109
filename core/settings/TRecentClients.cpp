/*
 * Reads and writes the recent-clients list as Windows-1252 lines of list name, '=' and client key.
 * Both sides cap the list at maxCount, and Write replaces the whole file through QSaveFile.
 */
#include "core/settings/TRecentClients.h"

#include "core/settings/ESettingsError.h"
#include "platform/CodePage1252.h"

#include <QFile>
#include <QSaveFile>

QList<TRecentClients::TEntry> TRecentClients::Read(const QString& fileName, int maxCount)
{
    QList<TEntry> entries;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return entries;
    // Only the first megabyte is read; a longer file is taken as ending there.
    const QString text = TCodePage1252::Decode(file.read(1024 * 1024));
    for (const QString& rawLine : text.split(QLatin1Char('\n'))) {
        if (entries.size() >= maxCount)
            break;
        QString line = rawLine;
        if (line.endsWith(u'\r'))
            line.chop(1);
        // A name may hold "=" itself; the key is what follows the last one.
        const qsizetype equals = line.lastIndexOf(u'=');
        // Skips lines without '=' and lines starting with one, which would give an empty name;
        // "A=B=42" gives name "A=B" and key 42.
        if (equals <= 0)
            continue;
        bool ok = false;
        const qint64 pk = line.mid(equals + 1).trimmed().toLongLong(&ok);
        if (!ok)
            continue;
        entries.append({line.left(equals), pk});
    }
    return entries;
}

void TRecentClients::Write(const QString& fileName, const QList<TEntry>& entries, int maxCount)
{
    QByteArray bytes;
    for (int i = 0; i < entries.size() && i < maxCount; ++i) {
        QString name = entries[i].ListName;
        // Line breaks in a name become spaces, since they would split the entry into lines that
        // Read skips.
        name.replace(u'\r', u' ').replace(u'\n', u' ');
        // A character the code page lacks becomes "?" in the caption only; the key stays exact.
        bytes += TCodePage1252::Encode(name) + '=' + QByteArray::number(entries[i].ClientPk) + "\r\n";
    }
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw ESettingsError(QStringLiteral("Cannot write to %1: %2").arg(fileName, file.errorString()));
}
