#include "core/db/TConnection.h"

#include "core/db/FbApi.h"
#include "core/db/TSqlScanner.h"
#include "core/db/TStatement.h"
#include "core/db/TTransaction.h"

#include <QFile>
#include <atomic>

#ifdef Q_OS_UNIX
#include <csignal>
#endif

using namespace Firebird;
using FbApi::TStatus;
using FbApi::TXpb;

namespace {

IProvider* Provider()
{
    static IProvider* provider = FbApi::Master()->getDispatcher();
    return provider;
}

QByteArray BuildDpb(const TConnectionParams& params, bool create, int pageSize, bool forcedWrites)
{
    TXpb dpb(IXpbBuilder::DPB);
    dpb.Int(isc_dpb_sql_dialect, params.Dialect);
    dpb.Str(isc_dpb_user_name, params.User.toUtf8());
    if (!params.IsEmbedded() && !params.Password.isEmpty())
        dpb.Str(isc_dpb_password, params.Password.toUtf8());
    if (!params.Role.isEmpty())
        dpb.Str(isc_dpb_sql_role_name, params.Role.toUtf8());
    dpb.Str(isc_dpb_lc_ctype, params.Charset.toUtf8());
    dpb.Str(isc_dpb_config, params.IsEmbedded() ? FbApi::EmbeddedConfig : FbApi::RemoteConfig);
    dpb.Int(isc_dpb_utf8_filename, 1);
    if (create) {
        dpb.Int(isc_dpb_page_size, pageSize);
        dpb.Str(isc_dpb_set_db_charset, "UTF8");
        dpb.Int(isc_dpb_force_write, forcedWrites ? 1 : 0);
    }
    return QByteArray(reinterpret_cast<const char*>(dpb.Buffer()), int(dpb.Length()));
}

} // namespace

TConnection::TConnection(TConnectionParams params) : m_params(std::move(params))
{
    m_utf8 = m_params.Charset.compare(QLatin1String("UTF8"), Qt::CaseInsensitive) == 0;
}

TConnection::~TConnection()
{
    try {
        Close();
    } catch (...) {
        // A destructor must not throw; the engine has dropped the attachment anyway.
    }
}

void TConnection::SetParams(const TConnectionParams& params)
{
    if (IsOpen())
        throw EDbError(QStringLiteral("Cannot change the connection while it is open"));
    m_params = params;
    m_utf8 = m_params.Charset.compare(QLatin1String("UTF8"), Qt::CaseInsensitive) == 0;
}

bool TConnection::IsOpen() const
{
    return m_attachment != nullptr;
}

void TConnection::Open()
{
    if (IsOpen())
        return;
    if (m_params.Database.trimmed().isEmpty())
        throw EDbError(QStringLiteral("No database given"));
    Attach(false, 0, true);
}

void TConnection::Attach(bool create, int pageSize, bool forcedWrites)
{
    const QByteArray dpb = BuildDpb(m_params, create, pageSize, forcedWrites);
    const QByteArray target = m_params.ConnectString().toUtf8();
    const auto* buffer = reinterpret_cast<const unsigned char*>(dpb.constData());
    TStatus status;
    m_attachment =
        create ? Provider()->createDatabase(&status, target.constData(), unsigned(dpb.size()), buffer)
               : Provider()->attachDatabase(&status, target.constData(), unsigned(dpb.size()), buffer);
    if (status.Failed()) {
        m_attachment = nullptr;
        const EDbError error = status.ToError();
        status.Clear();
        // The embedded engine lets one process at a time open a file: say so in words a user can act on.
        if (error.HasCode(isc_already_opened))
            throw EDbError(
                QStringLiteral("The database %1 is open in another program on this computer.\r\r"
                               "Close it there first, or share the database through a Firebird server.")
                    .arg(m_params.FilePath()),
                error.GdsCode(), error.SqlState(), error.Codes());
        throw error;
    }
    Notify(TMonitorEvent::TKind::Connect, m_params.ConnectString());
}

void TConnection::CreateDatabase(int pageSize, bool forcedWrites)
{
    if (IsOpen())
        throw EDbError(QStringLiteral("Close the connection before creating a database"));
    if (m_params.IsEmbedded() && QFile::exists(m_params.FilePath()))
        throw EDbError(QStringLiteral("The database file %1 already exists").arg(m_params.FilePath()));
    Attach(true, pageSize, forcedWrites);
}

void TConnection::DropDatabase()
{
    if (!IsOpen())
        throw EDbError(QStringLiteral("The database is not open"));
    // After a signal the library has shut the attachment down; asking it to drop the file can hang.
    if (TFirebird::StopRequested())
        throw EDbError(QStringLiteral("The connection was shut down by a signal"));
    TStatus status;
    m_attachment->dropDatabase(&status);
    status.Check();
    m_attachment = nullptr; // dropDatabase releases the attachment on success
    ++m_generation;
}

void TConnection::DiscardNewDatabase() noexcept
{
    try {
        DropDatabase();
        return;
    } catch (...) {
    }
    try {
        Close();
    } catch (...) {
    }
    if (m_params.IsEmbedded())
        QFile::remove(m_params.FilePath());
}

void TConnection::Close()
{
    if (!m_attachment)
        return;
    if (TFirebird::StopRequested()) {
        // The library has shut every attachment down already; calling into it again can hang.
        m_attachment = nullptr;
        ++m_generation;
        return;
    }
    TStatus status;
    m_attachment->detach(&status);
    if (status.Failed()) {
        // Detach fails while transactions are open; drop them with the attachment rather than leak.
        status.Clear();
        m_attachment->release();
    }
    m_attachment = nullptr;
    ++m_generation;
    Notify(TMonitorEvent::TKind::Disconnect, m_params.ConnectString());
}

QList<TAttachmentInfo> TConnection::Attachments()
{
    TTransaction tr(*this, {TTransaction::TIsolation::Snapshot, true});
    TStatement query(
        tr, QStringLiteral("SELECT MON$ATTACHMENT_ID, TRIM(MON$USER), MON$REMOTE_ADDRESS, "
                           "MON$REMOTE_PROCESS, MON$TIMESTAMP, "
                           "IIF(MON$ATTACHMENT_ID = CURRENT_CONNECTION, 1, 0) "
                           "FROM MON$ATTACHMENTS WHERE MON$SYSTEM_FLAG = 0 ORDER BY MON$ATTACHMENT_ID"));
    query.Execute();
    QList<TAttachmentInfo> result;
    while (query.Next()) {
        TAttachmentInfo info;
        info.Id = query.Value(0).toLongLong();
        info.User = query.Value(1).toString();
        info.RemoteAddress = query.Value(2).toString();
        info.RemoteProcess = query.Value(3).toString();
        info.Started = query.Value(4).toDateTime();
        info.IsCurrent = query.Value(5).toInt() == 1;
        result << info;
    }
    return result;
}

qint64 TConnection::GenId(TTransaction& tr, const QString& generator, qint64 step)
{
    if (!TSqlScanner::IsIdentifier(generator))
        throw EDbError(QStringLiteral("Not a generator name: %1").arg(generator));
    TStatement query(tr, QStringLiteral("SELECT GEN_ID(%1, %2) FROM RDB$DATABASE")
                             .arg(TSqlScanner::QuoteIdentifier(generator.toUpper()))
                             .arg(step));
    query.ExecuteAndFetch();
    return query.Value(0).toLongLong();
}

void TConnection::ExecuteImmediate(const QString& sql)
{
    TTransaction tr(*this);
    ExecuteDirect(tr, sql);
    tr.Commit();
}

void TConnection::ExecuteDirect(TTransaction& tr, const QString& sql)
{
    if (!IsOpen())
        throw EDbError(QStringLiteral("The database is not open"));
    Notify(TMonitorEvent::TKind::Execute, sql);
    TStatus status;
    const QByteArray text = EncodeText(sql);
    ITransaction* handle = tr.Handle();
    ITransaction* result =
        m_attachment->execute(&status, handle, unsigned(text.size()), text.constData(),
                              unsigned(m_params.Dialect), nullptr, nullptr, nullptr, nullptr);
    status.Check();
    // SET TRANSACTION and COMMIT statements would replace the handle; scripts never pass them here.
    Q_UNUSED(result);
}

QString TConnection::DecodeText(const char* data, int length) const
{
    return m_utf8 ? QString::fromUtf8(data, length) : QString::fromLatin1(data, length);
}

QByteArray TConnection::EncodeText(const QString& text) const
{
    return m_utf8 ? text.toUtf8() : text.toLatin1();
}

void TConnection::SetMonitor(TMonitorHook hook)
{
    m_monitor = std::move(hook);
}

void TConnection::Notify(TMonitorEvent::TKind kind, const QString& text, const QString& params) const
{
    if (m_monitor)
        m_monitor(TMonitorEvent{kind, TSqlScanner::MaskSecrets(text), params});
}

namespace TFirebird {

namespace {
std::function<void()>& SignalHandler()
{
    static std::function<void()> handler;
    return handler;
}

std::atomic<bool> g_signalled = false;
std::atomic<bool> g_stopRequested = false;

#ifdef Q_OS_UNIX
struct sigaction g_previous[2];

// Notes the signal at once, then lets the library's own handler start its shutdown. The library shuts
// down on a thread of its own, which a busy loop of ours can keep waiting; the loop sees this flag and
// stops first.
void OnStopSignal(int signal, siginfo_t* info, void* context)
{
    g_stopRequested = true;
    const struct sigaction& previous = g_previous[signal == SIGINT ? 0 : 1];
    if (previous.sa_flags & SA_SIGINFO) {
        if (previous.sa_sigaction)
            previous.sa_sigaction(signal, info, context);
    } else if (previous.sa_handler != SIG_DFL && previous.sa_handler != SIG_IGN && previous.sa_handler) {
        previous.sa_handler(signal);
    }
}

void NoteStopSignals()
{
    static_assert(std::atomic<bool>::is_always_lock_free);
    const int stopSignals[2] = {SIGINT, SIGTERM};
    for (int i = 0; i < 2; ++i) {
        struct sigaction action = {};
        action.sa_sigaction = OnStopSignal;
        action.sa_flags = SA_SIGINFO | SA_RESTART;
        sigemptyset(&action.sa_mask);
        sigaction(stopSignals[i], &action, &g_previous[i]);
    }
}
#endif

int ShutdownCallback(const int reason, const int, void*)
{
    // Called before the connections are shut, so that whoever sees them fail knows why.
    if (reason == fb_shutrsn_signal && !g_signalled.exchange(true) && SignalHandler())
        SignalHandler()();
    return 0;
}
} // namespace

void OnSignalShutdown(std::function<void()> handler)
{
    SignalHandler() = std::move(handler);
    FbApi::Master(); // fixes the lock folder before the library starts
    ISC_STATUS_ARRAY status = {};
    fb_shutdown_callback(status, ShutdownCallback, fb_shut_preproviders, nullptr);
#ifdef Q_OS_UNIX
    NoteStopSignals();
#endif
}

bool StopRequested()
{
    return g_stopRequested || g_signalled;
}

void Shutdown()
{
    // After a signal the library shuts itself down, on its own threads; nothing calls into it again.
    if (StopRequested())
        return;
    TStatus status;
    // Ends the embedded engine's threads so that the process can exit without a hang.
    FbApi::Master()->getDispatcher()->shutdown(&status, 0, fb_shutrsn_app_stopped);
}

} // namespace TFirebird
