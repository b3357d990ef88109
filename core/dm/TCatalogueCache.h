#pragma once

#include "core/data/TDataSession.h"

#include <QString>

struct TConnectionParams;

// The catalogue of one database kept in a file between runs, so that a start reads one small statement
// instead of the whole catalogue. The copy is used only while the schema's fingerprint is the one it was
// made under: any change to a column, domain, key, trigger or dependency changes the fingerprint, and the
// catalogue is read again and the file replaced. A file that cannot be read or written costs only the read.
class TCatalogueCache : public TCatalogueStore
{
public:
    explicit TCatalogueCache(QString filePath) : m_path(std::move(filePath)) {}

    std::optional<TCatalogue> Load(TTransaction& tr) override;
    void Store(const TCatalogue& tables) override;

    QString FilePath() const { return m_path; }
    // The file that keeps the copy of the database `params` name, in `folder`.
    static QString FileFor(const QString& folder, const TConnectionParams& params);
    // What the schema looks like to `tr`, in a few words: for each system table the catalogue is read
    // from, its row count and the newest transaction that wrote one of its rows, and when the database
    // was made (a restored database starts its transaction numbers again).
    static QString Fingerprint(TTransaction& tr);

private:
    QString m_path;
    QString m_fingerprint; // as it was before the catalogue was read; what Store records
};
