/*
 * Sets a dataset's statement, master link and read-only state, then lists it in declaration order,
 * at start-up if Open is set, and by upper-cased name.
 */
#include "core/dm/TDatasetRegistry.h"

#include "core/data/TDataset.h"

void TDatasetRegistry::Define(TDataset& dataset, const QString& sql, int flags, TDataset* master,
                              const QStringList& keys)
{
    dataset.SetSql(sql);
    if (master)
        dataset.SetMaster(master, keys);
    dataset.SetReadOnly(flags & ReadOnly);
    if (flags & Open)
        m_openAtStart << &dataset;
    m_all << &dataset;
    m_byName.insert(dataset.Name().toUpper(), &dataset);
}
