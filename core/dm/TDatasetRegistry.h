#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

class TDataset;
class TDataSession;

// The datasets of the data module by name, in the order they were declared, and the ones opened at
// start. Each part of the module declares its datasets here; the module looks them up by name.
class TDatasetRegistry
{
public:
    // How a dataset is declared: whether it opens at start, whether it is read-only.
    enum TFlags { None = 0, Open = 1, ReadOnly = 2 };

    // Gives the dataset its statement, master and flags, and lists it.
    void Define(TDataset& dataset, const QString& sql, int flags, TDataset* master = nullptr,
                const QStringList& keys = {});

    // Null for a name no part declared (any case).
    TDataset* Find(const QString& name) const { return m_byName.value(name.toUpper()); }
    // In declaration order: masters before their details.
    const QList<TDataset*>& All() const { return m_all; }
    const QList<TDataset*>& OpenAtStart() const { return m_openAtStart; }

private:
    QList<TDataset*> m_all;
    QHash<QString, TDataset*> m_byName; // upper-case name
    QList<TDataset*> m_openAtStart;
};

// What every part of the data module is built on: the session its datasets read and write through.
class TDataPart
{
protected:
    explicit TDataPart(TDataSession& session) : m_partSession(session) {}
    TDataSession& m_partSession;
};
