#pragma once

#include "core/data/TDatasetEvents.h"

#include <QString>
#include <QtGlobal>
#include <functional>
#include <optional>
#include <vector>

class TDataset;

// The number of clients in the client list's current selection. Counting a large practice reads the whole
// table, so it is counted once per selection: again only when the list's WHERE changes or the list is
// opened anew, and kept in step with the rows the list itself adds and deletes. Stepping from client to
// client reads no count.
class TClientCounter
{
public:
    // `count` counts the selection (nullopt when it cannot).
    TClientCounter(TDataset& clients, std::function<std::optional<qint64>()> count);

    std::optional<qint64> Count();
    // The next Count counts again (rows were added or removed behind the list's back).
    void Invalidate() { m_known = false; }
    // Called after the list added or deleted a row and the count followed (to show it again).
    std::function<void()> Changed;
    // How often the selection was counted: what stepping must not raise.
    int Counted() const { return m_counted; }

private:
    TDataset& m_clients;
    std::function<std::optional<qint64>()> m_count;
    std::optional<qint64> m_value;
    bool m_known = false;
    QString m_where; // the selection the value counts
    bool m_inserting = false;
    int m_counted = 0;
    std::vector<TEventToken> m_tokens;
};
