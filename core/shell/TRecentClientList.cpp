/*
 * Keeps the recent-clients list, with one entry per client key, the newest at index 0 and at most
 * the maximum given. Remember adds or renames an entry and moves the selection; RemoveAt and
 * RemoveClient keep the selection within range. SetEntries filters entries read from a file, and
 * Load and Save go through TRecentClients with the same maximum.
 */
#include "core/shell/TRecentClientList.h"

QStringList TRecentClientList::Names() const
{
    QStringList names;
    for (const TEntry& entry : m_entries)
        names << entry.ListName;
    return names;
}

int TRecentClientList::IndexOf(qint64 clientPk) const
{
    for (int i = 0; i < m_entries.size(); ++i)
        if (m_entries[i].ClientPk == clientPk)
            return i;
    return -1;
}

void TRecentClientList::Remember(const QString& listName, qint64 clientPk, bool select)
{
    if (listName.isEmpty())
        return;
    // Entries are matched by key, so a known client keeps its place.
    const int existing = IndexOf(clientPk);
    if (existing >= 0) {
        // The caption may have changed since the entry was made.
        m_entries[existing].ListName = listName;
        if (select)
            m_selected = existing;
        return;
    }
    // For example, with a maximum of 5 and 5 entries, one is dropped first so that the prepend
    // leaves 5.
    while (m_entries.size() >= m_maximum)
        m_entries.removeLast();
    m_entries.prepend({listName, clientPk});
    if (select)
        m_selected = 0;
    else if (m_selected >= 0)
        m_selected = qMin(m_selected + 1, int(m_entries.size()) - 1);
}

void TRecentClientList::RemoveAt(int index)
{
    if (index < 0 || index >= m_entries.size())
        return;
    m_entries.removeAt(index);
    // The selection is clamped to the new last index, which is -1 when the list becomes empty.
    if (m_selected >= m_entries.size())
        m_selected = int(m_entries.size()) - 1;
}

void TRecentClientList::RemoveClient(qint64 clientPk)
{
    // The loop walks backwards so that removing an entry does not skip the next one.
    for (int i = int(m_entries.size()) - 1; i >= 0; --i)
        if (m_entries[i].ClientPk == clientPk)
            RemoveAt(i);
}

void TRecentClientList::Clear()
{
    m_entries.clear();
    m_selected = -1;
}

void TRecentClientList::SetEntries(const QList<TEntry>& entries)
{
    Clear();
    // File order is kept. Duplicate keys, empty names and entries past the maximum are skipped.
    for (const TEntry& entry : entries)
        if (m_entries.size() < m_maximum && IndexOf(entry.ClientPk) < 0 && !entry.ListName.isEmpty())
            m_entries.append(entry);
    m_selected = m_entries.isEmpty() ? -1 : 0;
}

void TRecentClientList::Load(const QString& fileName)
{
    SetEntries(TRecentClients::Read(fileName, m_maximum));
}

void TRecentClientList::Save(const QString& fileName) const
{
    TRecentClients::Write(fileName, m_entries, m_maximum);
}
