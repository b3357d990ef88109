#include "core/db/TTransaction.h"

#include "core/db/FbApi.h"
#include "core/db/TConnection.h"

using namespace Firebird;
using FbApi::TStatus;

TTransaction::TTransaction(TConnection& db) : TTransaction(db, TOptions{}) {}

TTransaction::TTransaction(TConnection& db, TOptions options) : m_db(db), m_options(options)
{
    Start();
}

TTransaction::~TTransaction()
{
    if (m_handle && (TFirebird::StopRequested() || m_db.Generation() != m_generation))
        m_handle = nullptr; // went with its attachment; the library must not be called for it again
    if (m_handle) {
        TStatus status;
        m_handle->rollback(&status);
        if (status.Failed())
            m_handle->release(); // the attachment is gone; nothing left to undo
        m_handle = nullptr;
    }
}

void TTransaction::Start()
{
    if (!m_db.IsOpen())
        throw EDbError(QStringLiteral("The database is not open"));
    FbApi::TXpb tpb(IXpbBuilder::TPB);
    if (m_options.Isolation == TIsolation::Snapshot) {
        tpb.Tag(isc_tpb_concurrency);
    } else {
        tpb.Tag(isc_tpb_read_committed);
        tpb.Tag(isc_tpb_rec_version);
    }
    tpb.Tag(m_options.ReadOnly ? isc_tpb_read : isc_tpb_write);
    if (m_options.Wait) {
        tpb.Tag(isc_tpb_wait);
        if (m_options.LockTimeoutSeconds > 0)
            tpb.Int(isc_tpb_lock_timeout, m_options.LockTimeoutSeconds);
    } else {
        tpb.Tag(isc_tpb_nowait);
    }
    TStatus status;
    m_generation = m_db.Generation();
    m_handle = m_db.Handle()->startTransaction(&status, tpb.Length(), tpb.Buffer());
    if (status.Failed()) {
        m_handle = nullptr;
        status.Check();
    }
}

void TTransaction::Restart()
{
    if (m_handle)
        throw EDbError(QStringLiteral("The transaction is still active"));
    Start();
}

bool TTransaction::IsActive() const
{
    return m_handle != nullptr && m_db.Generation() == m_generation;
}

void TTransaction::DropIfConnectionClosed() noexcept
{
    // The connection was closed (or opened again) under this transaction: it ended with the attachment.
    // After a signal the library has shut every attachment down and must not be called again.
    if (m_handle && (m_db.Generation() != m_generation || TFirebird::StopRequested()))
        m_handle = nullptr;
}

void TTransaction::Commit()
{
    DropIfConnectionClosed();
    if (!m_handle)
        throw EDbError(QStringLiteral("The transaction is not active"));
    TStatus status;
    m_handle->commit(&status);
    status.Check(); // on failure the transaction stays active and the destructor rolls it back
    m_handle = nullptr;
    m_db.Notify(TMonitorEvent::TKind::Commit, QStringLiteral("COMMIT"));
}

void TTransaction::CommitRetaining()
{
    DropIfConnectionClosed();
    if (!m_handle)
        throw EDbError(QStringLiteral("The transaction is not active"));
    TStatus status;
    m_handle->commitRetaining(&status);
    status.Check();
    m_db.Notify(TMonitorEvent::TKind::Commit, QStringLiteral("COMMIT RETAIN"));
}

void TTransaction::Rollback()
{
    DropIfConnectionClosed();
    if (!m_handle)
        return;
    TStatus status;
    m_handle->rollback(&status);
    if (status.Failed())
        m_handle->release();
    m_handle = nullptr;
    m_db.Notify(TMonitorEvent::TKind::Rollback, QStringLiteral("ROLLBACK"));
}
