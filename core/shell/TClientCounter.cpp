/*
 * Caches the client count for the client list's current selection. Count calls the supplied
 * counter only when no value is known or the list's WHERE text has changed. Dataset events keep
 * the known value in step: BeforePost notes whether an insert is being posted, AfterPost adds one
 * for it, AfterDelete takes one away, and AfterOpen forgets the value.
 */
#include "core/shell/TClientCounter.h"

#include "core/data/TDataset.h"

#include <utility>

TClientCounter::TClientCounter(TDataset& clients, std::function<std::optional<qint64>()> count)
    : m_clients(clients), m_count(std::move(count))
{
    TDatasetEvents& events = m_clients.Events();
    m_tokens.push_back(events.BeforePost.Subscribe(
        [this](TDataset& dataset) { m_inserting = dataset.State() == TDataset::TState::Insert; }));
    m_tokens.push_back(events.AfterPost.Subscribe([this](TDataset&) {
        // The flag is read and cleared at once, so a later edit posted on the same row is not
        // counted as a new one.
        const bool added = std::exchange(m_inserting, false);
        // An unknown count is left alone, because the next Count fetches it fresh anyway.
        if (added && m_known && m_value) {
            ++*m_value;
            if (Changed)
                Changed();
        }
    }));
    m_tokens.push_back(events.AfterDelete.Subscribe([this](TDataset&) {
        // The count never drops below zero.
        if (m_known && m_value && *m_value > 0) {
            --*m_value;
            if (Changed)
                Changed();
        }
    }));
    // Opened again: another selection, or rows others added since.
    m_tokens.push_back(events.AfterOpen.Subscribe([this](TDataset&) { m_known = false; }));
}

std::optional<qint64> TClientCounter::Count()
{
    const QString where = m_clients.Sql().Where;
    // For example, a change of the WHERE from one surname filter to another counts again even
    // though the value is known.
    if (!m_known || where != m_where) {
        m_value = m_count();
        m_where = where;
        // A count that failed is tried again next time.
        m_known = m_value.has_value();
        ++m_counted;
    }
    return m_value;
}
