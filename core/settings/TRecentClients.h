#pragma once

#include <QList>
#include <QString>

// The recent-clients file (".mru"): one line per client, most recent first, the client's list name, "=" and
// its CLIENT_PK. The name is only a caption; the key is what a choice opens.
class TRecentClients
{
public:
    struct TEntry
    {
        QString ListName;
        qint64 ClientPk = 0;
        bool operator==(const TEntry&) const = default;
    };

    // A missing or unreadable file is an empty list; lines that are no entry are skipped. At most maxCount.
    static QList<TEntry> Read(const QString& fileName, int maxCount);
    // Throws ESettingsError when the file cannot be written.
    static void Write(const QString& fileName, const QList<TEntry>& entries, int maxCount);
};
