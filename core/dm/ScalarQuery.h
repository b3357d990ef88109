#pragma once

#include "core/db/TConnection.h"
#include "core/db/TStatement.h"
#include "core/db/TTransaction.h"

#include <QVariantMap>

// The first column of the first row of a query run in a transaction of its own; null when no row
// comes. For the module's one-value questions (does a claim exist, how many rows, which version).
inline QVariant ScalarQuery(TConnection& db, const QString& sql, const QVariantMap& params = {})
{
    TTransaction tr(db);
    TStatement st(tr, sql);
    for (auto it = params.begin(); it != params.end(); ++it)
        st.SetParam(it.key(), it.value());
    return st.ExecuteAndFetch() ? st.Value(0) : QVariant();
}
