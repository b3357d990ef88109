#pragma once

#include "core/db/TConnection.h"
#include "core/db/TStatement.h"
#include "core/db/TTransaction.h"

#include <QList>
#include <QPair>
#include <QVariant>

// Statements a test runs around the code under test, each in its own committed transaction.
namespace TestSql {

using TParams = QList<QPair<QString, QVariant>>;

// The first column of the first row; null when no row came.
inline QVariant Scalar(TConnection& db, const QString& sql, const TParams& params = {})
{
    TTransaction tr(db);
    TStatement st(tr, sql);
    for (const auto& [name, value] : params)
        st.SetParam(name, value);
    QVariant result;
    if (st.ExecuteAndFetch())
        result = st.Value(0);
    st.CloseCursor();
    tr.Commit();
    return result;
}

inline void Exec(TConnection& db, const QString& sql, const TParams& params = {})
{
    Scalar(db, sql, params);
}

} // namespace TestSql
