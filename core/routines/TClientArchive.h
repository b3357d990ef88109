#pragma once

#include <QString>
#include <QStringList>

class TConnection;

// The client archive: before a client is deleted, every row the practice holds about them is written
// as data packets into one zip in the client archive folder, so that the deletion can be undone by
// hand. Tables are a fixed list; the client key is always bound.
class TClientArchive
{
public:
    struct TResult
    {
        qint64 ClientPk = 0;
        QString ListName;    // the client's list name at the time, for the recent-client list
        QString ArchiveFile; // the zip written
    };

    // archiveFolder: the run's client archive folder; when it does not exist, settingsFolder +
    // "Client Archive" is used instead (and created).
    TClientArchive(TConnection& db, QString archiveFolder, QString settingsFolder);

    // Writes the archive of one client. Errors that stop: the folder cannot be created, the client is
    // not there, or the user declines to replace an earlier archive of this client; each ends in
    // ESilentAbort after its message (or silently when declined), which cancels the deletion.
    TResult BackupClientData(qint64 clientKey);

    // The datasets archived, in order; each is also the name of its table and of its file + ".XML".
    static QStringList DatasetNames();
    // AlphanumericOnly(listName) + key + ".zip": a name without letters or digits leaves only the key.
    static QString ArchiveName(const QString& listName, qint64 clientKey);

private:
    QString ArchiveFolder() const;

    TConnection& m_db;
    QString m_archiveFolder;
    QString m_settingsFolder;
};
