#pragma once

#include <QString>

class TConnection;
struct TResponse;

struct TReconcileResult
{
    qint64 ElogPk = 0;
    bool LogRowCreated = false;
    int ClaimsUpdated = 0; // rows the update statement changed (claims already paid are left alone)
    int ClientsRecreated = 0;
    int ClaimsRecreated = 0;
    bool Recreated() const { return ClientsRecreated + ClaimsRecreated > 0; }
};

// Writes a loaded response into the database: the batch's log row, every claim paid or rejected, and
// the clients and claims the response names but the database lacks. All of it is one transaction, so
// a failure leaves nothing half done and running it again does it all. Errors that stop are shown, then
// ESilentAbort is thrown; a database error is passed on after the rollback.
class TReconciliation
{
public:
    // quickReportsFolder holds the installation's "QReconcile.sql"; without it the built-in update runs.
    TReconciliation(TConnection& db, const QString& quickReportsFolder);
    TReconcileResult Run(const TResponse& response);

    static const QString DefaultUpdate;

private:
    TConnection& m_db;
    QString m_updateSql;
};
