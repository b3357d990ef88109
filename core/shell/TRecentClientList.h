#pragma once

#include "core/settings/TRecentClients.h"

#include <QList>
#include <QString>
#include <QStringList>

// The recent clients, most recent first, at most the practice's count. An entry is a client: two clients
// who share a list name are two entries, and choosing one reaches that client by its key.
class TRecentClientList
{
public:
    using TEntry = TRecentClients::TEntry;

    explicit TRecentClientList(int maximum = 5) : m_maximum(maximum < 1 ? 1 : maximum) {}

    int Maximum() const { return m_maximum; }
    const QList<TEntry>& Entries() const { return m_entries; }
    QStringList Names() const;
    int Count() const { return int(m_entries.size()); }
    int Selected() const { return m_selected; }
    int IndexOf(qint64 clientPk) const;

    // Puts the client at the top, dropping the oldest when the list is full; a client already listed is
    // only selected, not moved. Nothing for a client without a list name. With `select` false the
    // selection stays where it was (leaving the lookup box adds without selecting).
    void Remember(const QString& listName, qint64 clientPk, bool select = true);
    void RemoveAt(int index);
    // Every entry of the client (after it was deleted).
    void RemoveClient(qint64 clientPk);
    void Clear();
    // Entries read from a file replace the list; the first is selected.
    void SetEntries(const QList<TEntry>& entries);

    // The visible list shows every entry, and never fewer than two rows.
    int Height(int rowHeight) const { return rowHeight * qMax(2, Count()) + 4; }

    void Load(const QString& fileName);
    void Save(const QString& fileName) const;

private:
    QList<TEntry> m_entries;
    int m_maximum;
    int m_selected = -1;
};
