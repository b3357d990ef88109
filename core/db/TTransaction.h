#pragma once

namespace Firebird {
class ITransaction;
}

class TConnection;

// A unit of work. Read committed with record versions and lock wait is the default; a flow that
// needs one consistent view asks for a snapshot. Rolls back in its destructor unless committed.
class TTransaction
{
public:
    enum class TIsolation { ReadCommitted, Snapshot };
    struct TOptions
    {
        TIsolation Isolation = TIsolation::ReadCommitted;
        bool ReadOnly = false;
        bool Wait = true;
        int LockTimeoutSeconds = 0; // with Wait: 0 waits for ever
    };

    explicit TTransaction(TConnection& db);
    TTransaction(TConnection& db, TOptions options);
    ~TTransaction();
    TTransaction(const TTransaction&) = delete;
    TTransaction& operator=(const TTransaction&) = delete;

    void Commit();
    void CommitRetaining();
    void Rollback();
    bool IsActive() const;
    // Starts again after Commit or Rollback with the same options.
    void Restart();

    TConnection& Connection() const { return m_db; }
    Firebird::ITransaction* Handle() const { return m_handle; }

private:
    void Start();
    void DropIfConnectionClosed() noexcept;
    TConnection& m_db;
    TOptions m_options;
    Firebird::ITransaction* m_handle = nullptr;
    unsigned long long m_generation = 0; // of the attachment the transaction was started on
};
