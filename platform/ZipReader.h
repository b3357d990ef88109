#pragma once

#include "platform/ZipError.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

struct zip;

// Reads archives that come from outside (claim responses, data packets). Entries are known by their bare
// file name only, matched without regard to case: a stored path can never choose where anything is
// written. Sizes are capped while reading, whatever the archive claims.
class TZipReader
{
public:
    static constexpr qint64 DefaultMaxEntrySize = 64 * 1024 * 1024;
    static constexpr int MaxEntries = 10000;

    // Throws EZipError when the file is missing or not a zip archive.
    explicit TZipReader(const QString& fileName);
    ~TZipReader();
    TZipReader(const TZipReader&) = delete;
    TZipReader& operator=(const TZipReader&) = delete;

    // The bare names of the file entries in archive order; where two entries share a bare name, the first.
    QStringList EntryNames() const;
    bool Contains(const QString& bareName) const;
    // Throws EZipError when there is no such entry, it is larger than maxSize, or it cannot be read.
    QByteArray Read(const QString& bareName, qint64 maxSize = DefaultMaxEntrySize) const;
    // Writes every entry into `folder` under its bare name (replacing files of that name) and returns the
    // paths written. Throws EZipError, leaving what was already written, when an entry is too large or
    // the total passes maxTotalSize.
    QStringList ExtractAll(const QString& folder, qint64 maxEntrySize = DefaultMaxEntrySize,
                           qint64 maxTotalSize = 4 * DefaultMaxEntrySize) const;

private:
    struct TEntry
    {
        QString name;
        quint64 index = 0;
    };
    const TEntry* Find(const QString& bareName) const;
    QByteArray ReadIndex(const TEntry& entry, qint64 maxSize) const;

    QString m_fileName;
    zip* m_archive = nullptr;
    QVector<TEntry> m_entries;
};
