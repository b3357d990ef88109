#pragma once

#include "platform/ZipError.h"

#include <QByteArray>
#include <QList>
#include <QString>

struct zip;

// Writes a zip archive of bare-named entries. Nothing is on disk until Close() succeeds; an archive that
// is destroyed unclosed leaves no file behind.
class TZipWriter
{
public:
    // Throws EZipError when the file cannot be created.
    explicit TZipWriter(const QString& fileName);
    ~TZipWriter();
    TZipWriter(const TZipWriter&) = delete;
    TZipWriter& operator=(const TZipWriter&) = delete;

    // The name must be a bare file name; throws EZipError otherwise.
    void Add(const QString& bareName, const QByteArray& data);
    void AddFile(const QString& bareName, const QString& sourceFile);
    void Close();

private:
    QString m_fileName;
    zip* m_archive = nullptr;
    QList<QByteArray> m_buffers; // the archive reads them at Close()
};
