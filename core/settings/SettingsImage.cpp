/*
 * Copies the practice settings file between disk and one row of table INI keyed by
 * SettingsImageName. Saving first flushes unsaved practice changes and reads the raw bytes within
 * a size limit. It then encodes them as a marker line plus ASCII with %XX escapes, and replaces
 * the row by delete then insert. Loading reads the row in a read-only transaction and decodes it.
 * It then overwrites the file through QSaveFile and reloads the practice settings, so TSettings
 * and the file agree.
 */
#include "core/settings/SettingsImage.h"

#include "core/db/TConnection.h"
#include "core/db/TStatement.h"
#include "core/db/TTransaction.h"
#include "core/settings/ESettingsError.h"
#include "core/settings/TSettings.h"
#include "platform/CodePage1252.h"
#include "platform/IniFile.h"

#include <QFile>
#include <QSaveFile>

namespace {

const QString Marker = QStringLiteral("; Quenvar settings image (Windows-1252, %-escaped)");

// Escapes every byte from 0x7F up, the percent sign itself so decoding stays unambiguous, and
// control bytes other than tab, CR and LF; line breaks stay literal so the image still reads as
// lines.
bool NeedsEscape(unsigned char b)
{
    return b >= 0x7F || b == '%' || (b < 0x20 && b != '\t' && b != '\r' && b != '\n');
}

int HexValue(QChar c)
{
    if (c >= u'0' && c <= u'9')
        return c.unicode() - '0';
    if (c >= u'A' && c <= u'F')
        return c.unicode() - 'A' + 10;
    if (c >= u'a' && c <= u'f')
        return c.unicode() - 'a' + 10;
    return -1;
}

// Saving pending changes first means the image holds what is in memory now, not an older state on
// disk.
QByteArray ReadPracticeFile(TSettings& settings)
{
    if (settings.IsModified(TSettingsFile::Practice))
        settings.Save(TSettingsFile::Practice);
    const QString path = settings.FilePath(TSettingsFile::Practice);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw ESettingsError(
            QStringLiteral("%1 cannot be read, so the practice settings were not stored in the "
                           "database: %2")
                .arg(path, file.errorString()));
    // Reads one byte past the limit, so a file of exactly MaxFileSize passes and a larger one is
    // caught without reading it whole.
    const QByteArray bytes = file.read(TIniFile::MaxFileSize + 1);
    if (bytes.size() > TIniFile::MaxFileSize)
        throw ESettingsError(QStringLiteral("%1 is too large to be a settings file.").arg(path));
    return bytes;
}

} // namespace

QString EncodeSettingsImage(const QByteArray& fileBytes)
{
    QString image = Marker + QStringLiteral("\r\n");
    image.reserve(image.size() + fileBytes.size());
    for (char c : fileBytes) {
        const auto b = static_cast<unsigned char>(c);
        if (NeedsEscape(b))
            image += QStringLiteral("%%1").arg(b, 2, 16, QLatin1Char('0')).toUpper();
        else
            image += QLatin1Char(c);
    }
    return image;
}

bool DecodeSettingsImage(const QString& image, QByteArray& fileBytes)
{
    if (!image.startsWith(Marker)) {
        // Stored by an older installation as the file's own text.
        fileBytes = TCodePage1252::Encode(image);
        return true;
    }
    // Skips one line break after the marker, accepting CRLF, a lone CR or a lone LF.
    qsizetype i = Marker.size();
    if (image.mid(i, 2) == QLatin1String("\r\n"))
        i += 2;
    else if (i < image.size() && (image[i] == u'\n' || image[i] == u'\r'))
        ++i;
    QByteArray bytes;
    bytes.reserve(image.size() - i);
    for (; i < image.size(); ++i) {
        const QChar c = image[i];
        if (c == u'%') {
            // A '%' needs two characters after it; a truncated or non-hex escape such as a
            // trailing "%4" or "%G1" rejects the whole image.
            const int high = i + 2 < image.size() ? HexValue(image[i + 1]) : -1;
            const int low = i + 2 < image.size() ? HexValue(image[i + 2]) : -1;
            if (high < 0 || low < 0)
                return false;
            bytes.append(char(high * 16 + low));
            i += 2;
        } else if (c.unicode() < 0x80) {
            bytes.append(char(c.unicode()));
        } else {
            return false;
        }
    }
    fileBytes = bytes;
    return true;
}

bool LoadSettingsImage(TConnection& db, TSettings& settings)
{
    QString image;
    {
        TTransaction tr(db, TTransaction::TOptions{.ReadOnly = true});
        TStatement query(tr, QStringLiteral("SELECT INI_FILE FROM INI WHERE PROGRAM_NAME = :PROGRAM_NAME"));
        query.SetParam(QStringLiteral("PROGRAM_NAME"), QString::fromLatin1(SettingsImageName));
        // No row or a NULL column means nothing is stored: the file and the in-memory settings
        // stay as they are.
        if (!query.ExecuteAndFetch() || query.IsNull(0))
            return false;
        image = query.Value(0).toString();
        query.CloseCursor();
        tr.Commit();
    }
    QByteArray bytes;
    if (!DecodeSettingsImage(image, bytes))
        throw ESettingsError(QStringLiteral("The practice settings stored in the database are damaged; the "
                                            "settings of this workstation are used instead."));
    const QString path = settings.FilePath(TSettingsFile::Practice);
    QSaveFile file(path);
    // QSaveFile replaces the target only on commit, so a failed write leaves the old practice file
    // in place.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw ESettingsError(QStringLiteral("Cannot write to %1: %2").arg(path, file.errorString()));
    settings.Reload(TSettingsFile::Practice);
    return true;
}

void SaveSettingsImage(TTransaction& tr, TSettings& settings)
{
    const QString image = EncodeSettingsImage(ReadPracticeFile(settings));
    const QString name = QString::fromLatin1(SettingsImageName);
    // Delete then insert keeps one row per name; both statements belong to tr and take effect with
    // its commit.
    TStatement remove(tr, QStringLiteral("DELETE FROM INI WHERE PROGRAM_NAME = :PROGRAM_NAME"));
    remove.SetParam(QStringLiteral("PROGRAM_NAME"), name);
    remove.Execute();
    TStatement insert(
        tr, QStringLiteral("INSERT INTO INI (PROGRAM_NAME, INI_FILE) VALUES (:PROGRAM_NAME, :INI_FILE)"));
    insert.SetParam(QStringLiteral("PROGRAM_NAME"), name);
    insert.SetParam(QStringLiteral("INI_FILE"), image);
    insert.Execute();
}

void SaveSettingsImage(TConnection& db, TSettings& settings)
{
    // Opens a read-write transaction of its own; if saving throws, Commit is never reached.
    TTransaction tr(db);
    SaveSettingsImage(tr, settings);
    tr.Commit();
}
