/*
 * Wraps libzip for reading and writing archives. The reader opens an archive once and lists its
 * file entries by bare name, skipping folder entries and later duplicates. It reads entries
 * through ReadIndex, which caps the bytes that actually come out. The writer keeps each entry's
 * bytes in m_buffers, because libzip reads them only when Close writes the archive; an archive
 * that is never closed is discarded in the destructor.
 */
#include "platform/FileLookup.h"
#include "platform/ZipReader.h"
#include "platform/ZipWriter.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

#include <zip.h>

namespace {

// Turns an error code from zip_open into text; the error structure has to be initialised before
// the lookup and released after it.
QString ErrorText(int code)
{
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    const QString text = QString::fromUtf8(zip_error_strerror(&error));
    zip_error_fini(&error);
    return text;
}

QString ArchiveError(zip_t* archive)
{
    return QString::fromUtf8(zip_error_strerror(zip_get_error(archive)));
}

// A name counts as bare only when BareFileName leaves it unchanged, so a name with a folder part
// is refused rather than shortened.
bool IsBareName(const QString& name)
{
    return !name.isEmpty() && TFileLookup::BareFileName(name) == name;
}

} // namespace

// ---- reading ----

TZipReader::TZipReader(const QString& fileName) : m_fileName(fileName)
{
    int code = 0;
    m_archive = zip_open(QFile::encodeName(fileName).constData(), ZIP_RDONLY, &code);
    if (!m_archive)
        throw EZipError(
            QStringLiteral("%1 cannot be opened as a zip archive: %2").arg(fileName, ErrorText(code)));
    const zip_int64_t count = zip_get_num_entries(m_archive, 0);
    // The count is checked before any name is read. The archive is discarded here because the
    // destructor does not run when a constructor throws.
    if (count > MaxEntries) {
        zip_discard(m_archive);
        m_archive = nullptr;
        throw EZipError(QStringLiteral("%1 holds too many entries to be read.").arg(fileName));
    }
    for (zip_int64_t i = 0; i < count; ++i) {
        // ZIP_FL_ENC_GUESS lets libzip tell UTF-8 names from names in the older code page and
        // return UTF-8 for both.
        const char* raw = zip_get_name(m_archive, zip_uint64_t(i), ZIP_FL_ENC_GUESS);
        if (!raw)
            continue;
        const QString stored = QString::fromUtf8(raw);
        if (stored.endsWith(u'/') || stored.endsWith(u'\\'))
            continue; // a folder entry
        const QString name = TFileLookup::BareFileName(stored);
        // Only the first entry with a given bare name is kept, compared without regard to case:
        // "A/x.txt" followed by "B/X.TXT" gives one entry, the first. Find is linear, so this loop
        // grows with the square of the count, which MaxEntries bounds.
        if (name.isEmpty() || Find(name))
            continue;
        m_entries.append({name, zip_uint64_t(i)});
    }
}

TZipReader::~TZipReader()
{
    if (m_archive)
        zip_discard(m_archive);
}

QStringList TZipReader::EntryNames() const
{
    QStringList names;
    for (const TEntry& entry : m_entries)
        names.append(entry.name);
    return names;
}

const TZipReader::TEntry* TZipReader::Find(const QString& bareName) const
{
    for (const TEntry& entry : m_entries) {
        if (entry.name.compare(bareName, Qt::CaseInsensitive) == 0)
            return &entry;
    }
    return nullptr;
}

bool TZipReader::Contains(const QString& bareName) const
{
    return Find(bareName) != nullptr;
}

QByteArray TZipReader::Read(const QString& bareName, qint64 maxSize) const
{
    // A name with a folder part counts as absent, so no stored path can reach an entry.
    const TEntry* entry = IsBareName(bareName) ? Find(bareName) : nullptr;
    if (!entry)
        throw EZipError(QStringLiteral("%1 holds no file %2.").arg(m_fileName, bareName));
    return ReadIndex(*entry, maxSize);
}

QByteArray TZipReader::ReadIndex(const TEntry& entry, qint64 maxSize) const
{
    const auto tooLarge = [&]() {
        return EZipError(QStringLiteral("%1 in %2 is too large to be read.").arg(entry.name, m_fileName));
    };
    zip_stat_t stat;
    zip_stat_init(&stat);
    // The stored size is only used to refuse early; when stat fails or gives no size, the read
    // goes ahead and the loop below enforces the cap.
    if (zip_stat_index(m_archive, entry.index, 0, &stat) == 0 && (stat.valid & ZIP_STAT_SIZE) &&
        stat.size > zip_uint64_t(maxSize))
        throw tooLarge();
    zip_file_t* file = zip_fopen_index(m_archive, entry.index, 0);
    if (!file)
        throw EZipError(QStringLiteral("%1 in %2 cannot be read: %3")
                            .arg(entry.name, m_fileName, ArchiveError(m_archive)));
    QByteArray data;
    char buffer[65536];
    for (;;) {
        const zip_int64_t got = zip_fread(file, buffer, sizeof buffer);
        if (got < 0) {
            const QString reason = QString::fromUtf8(zip_error_strerror(zip_file_get_error(file)));
            zip_fclose(file);
            throw EZipError(
                QStringLiteral("%1 in %2 cannot be read: %3").arg(entry.name, m_fileName, reason));
        }
        // zip_fread returns 0 at the end of the data.
        if (got == 0)
            break;
        // The stored size may lie; the cap holds for what actually comes out.
        if (data.size() + got > maxSize) {
            zip_fclose(file);
            throw tooLarge();
        }
        data.append(buffer, qsizetype(got));
    }
    zip_fclose(file);
    return data;
}

QStringList TZipReader::ExtractAll(const QString& folder, qint64 maxEntrySize, qint64 maxTotalSize) const
{
    QStringList written;
    qint64 total = 0;
    for (const TEntry& entry : m_entries) {
        // Each entry may use only what is left of the total; with a total of 256 MiB and 250 MiB
        // already read, the next entry is capped at 6 MiB even though maxEntrySize is 64 MiB.
        const QByteArray data = ReadIndex(entry, std::min(maxEntrySize, maxTotalSize - total));
        total += data.size();
        // An existing file of the same name in another case is the same file to the practice.
        QString path = TFileLookup::FindFile(folder, entry.name);
        if (path.isEmpty())
            path = TFileLookup::InFolder(folder, entry.name);
        // QSaveFile writes to a temporary file and replaces the target only on commit, so an entry
        // that fails leaves the earlier file of that name as it was.
        QSaveFile out(path);
        if (!out.open(QIODevice::WriteOnly) || out.write(data) != data.size() || !out.commit())
            throw EZipError(QStringLiteral("Cannot write %1: %2").arg(path, out.errorString()));
        written.append(path);
    }
    return written;
}

// ---- writing ----

TZipWriter::TZipWriter(const QString& fileName) : m_fileName(fileName)
{
    int code = 0;
    // ZIP_TRUNCATE throws away whatever the file held; libzip writes the new content only in
    // zip_close.
    m_archive = zip_open(QFile::encodeName(fileName).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!m_archive)
        throw EZipError(QStringLiteral("Cannot create %1: %2").arg(fileName, ErrorText(code)));
}

TZipWriter::~TZipWriter()
{
    if (m_archive)
        zip_discard(m_archive);
}

void TZipWriter::Add(const QString& bareName, const QByteArray& data)
{
    if (!m_archive)
        throw EZipError(QStringLiteral("%1 is already closed.").arg(m_fileName));
    if (!IsBareName(bareName))
        throw EZipError(QStringLiteral("\"%1\" is not a plain file name.").arg(bareName));
    // zip_source_buffer keeps a pointer to the bytes rather than a copy, so they are held in
    // m_buffers until Close; the QByteArray's data stays where it is when the list grows.
    m_buffers.append(data);
    const QByteArray& kept = m_buffers.last();
    zip_source_t* source = zip_source_buffer(m_archive, kept.constData(), zip_uint64_t(kept.size()), 0);
    if (!source)
        throw EZipError(
            QStringLiteral("Cannot add %1 to %2: %3").arg(bareName, m_fileName, ArchiveError(m_archive)));
    // ZIP_FL_OVERWRITE makes a second Add of the same name replace the first; when zip_file_add
    // fails, the source is still this code's to free.
    if (zip_file_add(m_archive, bareName.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE) <
        0) {
        zip_source_free(source);
        throw EZipError(
            QStringLiteral("Cannot add %1 to %2: %3").arg(bareName, m_fileName, ArchiveError(m_archive)));
    }
}

void TZipWriter::AddFile(const QString& bareName, const QString& sourceFile)
{
    QFile file(sourceFile);
    if (!file.open(QIODevice::ReadOnly))
        throw EZipError(QStringLiteral("Cannot read %1: %2").arg(sourceFile, file.errorString()));
    Add(bareName, file.readAll());
}

void TZipWriter::Close()
{
    if (!m_archive)
        return;
    // After a failed zip_close the handle is still open and has to be discarded; m_archive is
    // cleared on both paths, so a later Close or the destructor does nothing.
    if (zip_close(m_archive) != 0) {
        const QString reason = ArchiveError(m_archive);
        zip_discard(m_archive);
        m_archive = nullptr;
        throw EZipError(QStringLiteral("Cannot write %1: %2").arg(m_fileName, reason));
    }
    m_archive = nullptr;
    // The buffers are released only after the archive has been written from them.
    m_buffers.clear();
}
