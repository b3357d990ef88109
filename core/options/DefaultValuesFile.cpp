/*
 * Reads and writes the NAME=VALUE default values file that is looked up through the table SQL
 * folder. Parse and Format convert between text and rows; Load falls back to the session's
 * in-memory defaults when the file is missing, unreadable or malformed. Save checks administrator
 * rights and every row, writes the file whole, then replaces the session's defaults with the text
 * it wrote.
 */
#include "core/options/DefaultValuesFile.h"

#include "core/data/TDataSession.h"
#include "core/data/TDefaultValues.h"
#include "core/messages/TMessenger.h"
#include "core/rights/TRights.h"
#include "platform/FileLookup.h"
#include "platform/Folders.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <stdexcept>

namespace DefaultValuesFile {

TRows Parse(const QString& text)
{
    TRows rows;
    int lineNumber = 0;
    for (QString line : text.split(QLatin1Char('\n'))) {
        ++lineNumber;
        // Trimming removes the '\r' of CRLF lines; blank lines and lines opening with ';' or '#'
        // are skipped.
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#')))
            continue;
        // Split at the first '=' only: "A=b=c" gives name "A" and value "b=c". A line without '='
        // or with an empty name throws, with a line number that counts skipped lines too.
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        const QString name = eq < 0 ? QString() : line.left(eq).trimmed();
        if (name.isEmpty())
            throw std::runtime_error(QStringLiteral("Line %1 of the default values is not NAME=VALUE: %2")
                                         .arg(lineNumber)
                                         .arg(line)
                                         .toStdString());
        rows.append({name, line.mid(eq + 1).trimmed()});
    }
    return rows;
}

QString Format(const TRows& rows)
{
    QString text;
    for (const auto& [name, value] : rows)
        text += name.trimmed() + QLatin1Char('=') + value.trimmed() + QStringLiteral("\r\n");
    return text;
}

TRows Load(const QString& tableSqlFolder, TDataSession& session)
{
    const QString path = TFileLookup::FindFile(tableSqlFolder, QLatin1String(FileName));
    if (!path.isEmpty()) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly)) {
            try {
                // Read as Latin-1, matching the toLatin1 encoding of Save.
                return Parse(QString::fromLatin1(file.readAll()));
            } catch (const std::runtime_error& error) {
                // A malformed file warns and yields the session's defaults, not the rows parsed
                // before the bad line.
                ShowMessageBox(QString::fromStdString(error.what()), TMessageKind::Warning);
            }
        }
    }
    return session.Defaults().Entries();
}

bool Save(const QString& tableSqlFolder, const TRows& rows, const TRights& rights, TDataSession& session)
{
    if (!rights.IsAdministrator()) {
        ShowMessageBox(QStringLiteral("Only an administrator may change the Default Values."),
                       TMessageKind::Error);
        return false;
    }
    for (const auto& [name, value] : rows) {
        // Each row must survive Format and Parse unchanged: an '=' in a name or a line break would
        // split it differently.
        if (name.trimmed().isEmpty() || name.contains(QLatin1Char('=')) || name.contains(QLatin1Char('\n')) ||
            value.contains(QLatin1Char('\n')) || value.contains(QLatin1Char('\r'))) {
            ShowMessageBox(
                QStringLiteral("A default value needs a name without \"=\" and a value of one line: ") + name,
                TMessageKind::Error);
            return false;
        }
    }
    const QString text = Format(rows);
    QString path = TFileLookup::FindFile(tableSqlFolder, QLatin1String(FileName));
    // With no file found, a new one is made in the table SQL folder itself.
    if (path.isEmpty())
        path = QDir(tableSqlFolder).filePath(QLatin1String(FileName));
    QSaveFile file(path);
    // QSaveFile replaces the file only on commit, so a failed write leaves the old file as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toLatin1()) < 0 || !file.commit()) {
        ShowMessageBox(QStringLiteral("Cannot write ") + path + QStringLiteral(": ") + file.errorString(),
                       TMessageKind::Error);
        return false;
    }
    // New rows take the new defaults at once, as they will at every later start.
    session.Defaults() = TDefaultValues::Parse(text);
    return true;
}

} // namespace DefaultValuesFile
