#pragma once

#include "core/db/TConnectionParams.h"
#include "core/db/TMonitor.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <functional>
#include <memory>

namespace Firebird {
class IAttachment;
}

class TTransaction;

struct TAttachmentInfo
{
    qint64 Id = 0;
    QString User;
    QString RemoteAddress; // empty for embedded attachments
    QString RemoteProcess;
    QDateTime Started;
    bool IsCurrent = false;
};

// One attachment to one database. Not copyable; closes in its destructor.
class TConnection
{
public:
    explicit TConnection(TConnectionParams params = {});
    ~TConnection();
    TConnection(const TConnection&) = delete;
    TConnection& operator=(const TConnection&) = delete;

    const TConnectionParams& Params() const { return m_params; }
    void SetParams(const TConnectionParams& params); // only while closed

    void Open();
    void Close();
    bool IsOpen() const;

    // Creates the database of Params() and leaves it open. The default character set of a new
    // database is UTF8 so that names such as "Zoë" survive.
    void CreateDatabase(int pageSize = 16384, bool forcedWrites = true);
    // Drops the open database (its file is deleted) and closes.
    void DropDatabase();
    // Throws away a database this connection has just created and could not finish: dropped, or,
    // when the engine can no longer do that (the connection was shut down), its local file deleted.
    // Never throws.
    void DiscardNewDatabase() noexcept;

    // Attachments to this database, this one marked IsCurrent (needs MON$ access).
    QList<TAttachmentInfo> Attachments();

    // Next value of a generator; the name must be a plain identifier.
    qint64 GenId(TTransaction& tr, const QString& generator, qint64 step = 1);
    // Runs one statement without parameters in its own committed transaction.
    void ExecuteImmediate(const QString& sql);
    // Runs a statement verbatim in tr: no parameter scanning, so PSQL bodies with :variables pass.
    void ExecuteDirect(TTransaction& tr, const QString& sql);
    // Encoding of text on this connection (UTF8 unless another character set was asked for).
    QString DecodeText(const char* data, int length) const;
    QByteArray EncodeText(const QString& text) const;
    bool IsUtf8() const { return m_utf8; }

    void SetMonitor(TMonitorHook hook);
    const TMonitorHook& Monitor() const { return m_monitor; }
    void Notify(TMonitorEvent::TKind kind, const QString& text, const QString& params = {}) const;

    Firebird::IAttachment* Handle() const { return m_attachment; }

    // Changes whenever the attachment goes: statements and transactions of an earlier attachment know
    // from it that their handles died with it and must not be touched.
    quint64 Generation() const { return m_generation; }

private:
    void Attach(bool create, int pageSize, bool forcedWrites);
    quint64 m_generation = 0;
    TConnectionParams m_params;
    Firebird::IAttachment* m_attachment = nullptr;
    TMonitorHook m_monitor;
    bool m_utf8 = true;
};

// Makes sure every process of this program uses one lock folder for embedded files, then returns
// the engine's master interface; the only way into the client library.
namespace TFirebird {
// Ends the embedded engine cleanly; call once before the process exits.
void Shutdown();
// The client library catches SIGINT and SIGTERM itself: it shuts every attachment down and lets the
// process run on. The handler is called then (on one of the library's threads) so that the program can
// end. Set it once, before the first connection. From the moment such a signal comes, nothing in this
// layer calls into the library again: it may be shutting down, or have failed to.
void OnSignalShutdown(std::function<void()> handler);
// Whether such a signal has come (noted at once, even while the library is still shutting down): long
// loops check it to stop early, since a busy loop can keep the library's shutdown waiting.
bool StopRequested();
} // namespace TFirebird
