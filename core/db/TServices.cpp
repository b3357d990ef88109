#include "core/db/TServices.h"

#include "core/db/FbApi.h"
#include "core/db/TConnection.h"

#include <QDir>
#include <QFileInfo>
#include <chrono>
#include <filesystem>
#include <thread>
#include <vector>

using namespace Firebird;
using FbApi::TStatus;
using FbApi::TXpb;

namespace {

// The engine refuses a query buffer of 64 KB or more; a line of service output is far shorter.
constexpr unsigned QueryBufferSize = 32 * 1024;

IProvider* Provider()
{
    static IProvider* provider = FbApi::Master()->getDispatcher();
    return provider;
}

// A server path is the server's business and goes as written. A local one is made absolute: the path
// also ends up in messages and in the restored database's own header.
QByteArray ServicePath(const TConnectionParams& params, const QString& path)
{
    if (!params.IsEmbedded())
        return path.toUtf8();
    return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()).toUtf8();
}

int ReadInt(const unsigned char* p, unsigned length)
{
    return int(isc_portable_integer(p, short(length)));
}

// One attachment to a service manager; detached when it goes, also when a line handler throws.
class TServiceAttachment
{
public:
    explicit TServiceAttachment(const TConnectionParams& params) : m_embedded(params.IsEmbedded())
    {
        TXpb spb(IXpbBuilder::SPB_ATTACH);
        spb.Tag(isc_spb_utf8_filename);
        if (!params.User.isEmpty())
            spb.Str(isc_spb_user_name, params.User.toUtf8());
        // Embedded attachments are not authenticated; a password would only send the engine
        // looking for a server.
        if (!params.IsEmbedded() && !params.Password.isEmpty())
            spb.Str(isc_spb_password, params.Password.toUtf8());
        spb.Str(isc_spb_config, params.IsEmbedded() ? FbApi::EmbeddedConfig : FbApi::RemoteConfig);

        QString name = QStringLiteral("service_mgr");
        if (!params.IsEmbedded()) {
            QString server = params.Host();
            if (params.Port() != 0)
                server += u'/' + QString::number(params.Port());
            name = server + u':' + name;
        }
        TStatus status;
        m_service =
            Provider()->attachServiceManager(&status, name.toUtf8().constData(), spb.Length(), spb.Buffer());
        status.Check();
    }

    ~TServiceAttachment()
    {
        if (!m_service)
            return;
        TStatus status;
        m_service->detach(&status);
        if (status.Failed())
            m_service->release(); // the connection is gone; free the handle anyway
        // The embedded engine reports the end of a service while the service's thread is still
        // leaving the engine's code. A process that ends right away (quenvar-cli) unloads the
        // engine under that thread and dies of it; a moment's pause lets the thread go.
        if (m_embedded)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }

    TServiceAttachment(const TServiceAttachment&) = delete;
    TServiceAttachment& operator=(const TServiceAttachment&) = delete;

    void Start(TXpb& spb)
    {
        TStatus status;
        m_service->start(&status, spb.Length(), spb.Buffer());
        status.Check();
    }

    // Asks for one item until the service has nothing more to say, line by line. An error the service
    // met (a missing database, a bad backup file, a user that exists already) arrives here as a failed
    // status and is thrown with the server's own text.
    void ReadLines(const TServices::TLineHandler& onLine)
    {
        for (;;) {
            bool empty = false;
            const bool more = Query(isc_info_svc_line, [&](const unsigned char* data, unsigned length) {
                if (length == 0)
                    empty = true;
                else if (onLine)
                    onLine(QString::fromUtf8(reinterpret_cast<const char*>(data), int(length)));
            });
            if (empty && !more)
                return;
        }
    }

    // The raw bytes of one item, gathered over as many queries as the answer needs.
    QByteArray ReadAll(unsigned char item)
    {
        QByteArray result;
        for (;;) {
            bool gotData = false;
            const bool more = Query(item, [&](const unsigned char* data, unsigned length) {
                result.append(reinterpret_cast<const char*>(data), int(length));
                gotData = gotData || length > 0;
            });
            if (!more && !gotData)
                return result;
        }
    }

private:
    // One query for one item: hands each chunk of it to onChunk, and says whether the service has more
    // to give (truncated, not ready yet, or timed out).
    template<typename TChunk> bool Query(unsigned char item, TChunk onChunk)
    {
        const unsigned char items[] = {item};
        std::vector<unsigned char> buffer(QueryBufferSize);
        TStatus status;
        m_service->query(&status, 0, nullptr, sizeof(items), items, unsigned(buffer.size()), buffer.data());
        status.Check();

        const unsigned char* p = buffer.data();
        const unsigned char* end = p + buffer.size();
        while (p < end && *p != isc_info_end) {
            const unsigned char tag = *p++;
            if (tag == isc_info_truncated || tag == isc_info_data_not_ready || tag == isc_info_svc_timeout)
                return true;
            if (tag != item)
                throw EDbError(QStringLiteral("Unexpected answer %1 of the service manager").arg(int(tag)));
            if (end - p < 2)
                throw EDbError(QStringLiteral("Malformed answer of the service manager"));
            const unsigned length = unsigned(ReadInt(p, 2));
            p += 2;
            if (length > unsigned(end - p))
                throw EDbError(QStringLiteral("Malformed answer of the service manager"));
            onChunk(p, length);
            p += length;
        }
        return false;
    }

    IService* m_service = nullptr;
    bool m_embedded;
};

void RunUserAction(const TConnectionParams& params, TXpb& spb)
{
    TServiceAttachment service(params);
    service.Start(spb);
    service.ReadLines({});
}

void AddUserDetails(TXpb& spb, const TServices::TUser& user, bool withPassword)
{
    spb.Str(isc_spb_sec_username, user.Name.toUtf8());
    if (withPassword)
        spb.Str(isc_spb_sec_password, user.Password.toUtf8());
    spb.Str(isc_spb_sec_firstname, user.FirstName.toUtf8());
    spb.Str(isc_spb_sec_middlename, user.MiddleName.toUtf8());
    spb.Str(isc_spb_sec_lastname, user.LastName.toUtf8());
    spb.Int(isc_spb_sec_admin, user.Admin ? 1 : 0);
}

void RequireName(const QString& name)
{
    if (name.trimmed().isEmpty())
        throw EDbError(QStringLiteral("A user name is required"));
}

} // namespace

TServices::TServices(TConnectionParams params) : m_params(std::move(params)) {}

void TServices::Backup(const QString& backupFile, const TLineHandler& onLine)
{
    if (m_params.FilePath().trimmed().isEmpty())
        throw EDbError(QStringLiteral("No database given to back up"));
    if (backupFile.trimmed().isEmpty())
        throw EDbError(QStringLiteral("No backup file given"));
    TServiceAttachment service(m_params);
    TXpb spb(IXpbBuilder::SPB_START);
    spb.Tag(isc_action_svc_backup);
    spb.Str(isc_spb_dbname, ServicePath(m_params, m_params.FilePath()));
    spb.Str(isc_spb_bkp_file, ServicePath(m_params, backupFile));
    spb.Tag(isc_spb_verbose);
    service.Start(spb);
    service.ReadLines(onLine);
}

void TServices::Restore(const QString& backupFile, bool replace, const TLineHandler& onLine, int pageSize)
{
    if (m_params.FilePath().trimmed().isEmpty())
        throw EDbError(QStringLiteral("No database given to restore into"));
    if (backupFile.trimmed().isEmpty())
        throw EDbError(QStringLiteral("No backup file given"));
    if (!replace) {
        RestoreInto(m_params, backupFile, false, onLine, pageSize);
        return;
    }

    // The engine's own replace removes the database before it has read the backup, so a damaged or
    // cut-short backup would cost the very database it was meant to replace. The backup is restored
    // beside the database first; only a complete restore takes the database's place.
    TConnectionParams staging = m_params;
    const QString stagingPath = m_params.FilePath() + QStringLiteral(".restoring");
    staging.Database = m_params.IsEmbedded()
                           ? stagingPath
                           : m_params.Host() +
                                 (m_params.Port() ? u'/' + QString::number(m_params.Port()) : QString()) +
                                 u':' + stagingPath;
    DropIfPresent(staging); // left over from an earlier restore that was cut off
    RestoreInto(staging, backupFile, false, onLine, pageSize);

    if (!m_params.IsEmbedded()) {
        // A server's files are out of this program's reach: with the backup proven complete, the
        // engine replaces the database from it.
        DropIfPresent(staging);
        RestoreInto(m_params, backupFile, true, onLine, pageSize);
        return;
    }
    try {
        RefuseIfInUse(m_params);
        std::error_code error;
        std::filesystem::rename(std::filesystem::path(stagingPath.toStdU16String()),
                                std::filesystem::path(m_params.FilePath().toStdU16String()), error);
        if (error)
            throw EDbError(QStringLiteral("The restored database could not take the place of %1: %2")
                               .arg(m_params.FilePath(), QString::fromStdString(error.message())));
    } catch (...) {
        DropIfPresent(staging);
        throw;
    }
}

void TServices::DropIfPresent(const TConnectionParams& params)
{
    if (params.IsEmbedded() && !QFileInfo::exists(params.FilePath()))
        return;
    try {
        TConnection db(params);
        db.Open();
        db.DropDatabase();
    } catch (const EDbError&) {
        // Not there, or not a database: nothing of ours to remove.
    }
}

void TServices::RefuseIfInUse(const TConnectionParams& params)
{
    if (!QFileInfo::exists(params.FilePath()))
        return;
    TConnection db(params);
    db.Open(); // says so when another program holds the file
    if (db.Attachments().size() > 1)
        throw EDbError(
            QStringLiteral("The database %1 is in use; close it everywhere before restoring over it.")
                .arg(params.FilePath()));
}

void TServices::RestoreInto(const TConnectionParams& target, const QString& backupFile, bool replace,
                            const TLineHandler& onLine, int pageSize)
{
    TXpb spb(IXpbBuilder::SPB_START);
    spb.Tag(isc_action_svc_restore);
    spb.Str(isc_spb_bkp_file, ServicePath(target, backupFile));
    spb.Str(isc_spb_dbname, ServicePath(target, target.FilePath()));
    // Shadow files named in a backup belong to the machine that made it. Committing table by table
    // keeps what was restored when a later table fails.
    int options = isc_spb_res_no_shadow | isc_spb_res_one_at_a_time;
    options |= replace ? isc_spb_res_replace : isc_spb_res_create;
    spb.Int(isc_spb_options, options);
    if (pageSize > 0)
        spb.Int(isc_spb_res_page_size, pageSize);
    spb.Tag(isc_spb_verbose);

    // A backup file that ends too early (a copy cut short, a full disk) makes the engine's restore
    // stop where the data ends and report success. Its verbose output tells: the closing line never
    // comes. Such a database holds part of the data and must not be taken for the restored one.
    bool created = false;
    bool completed = false;
    auto watch = [&](const QString& line) {
        if (line.contains(QLatin1String("created database")))
            created = true;
        if (line.contains(QLatin1String("finishing, closing, and going home")))
            completed = true;
        if (onLine)
            onLine(line);
    };
    // What the restore created and could not finish goes; the engine leaves it behind on some
    // failures. Whatever was at that path before is gone already (replace) or was never there.
    auto dropPartial = [&]() -> QString {
        try {
            TConnection partial(target);
            partial.Open();
            partial.DropDatabase();
            return QStringLiteral(" The partly restored database was removed.");
        } catch (const EDbError& error) {
            return QStringLiteral(
                       " The partly restored database %1 could not be removed (%2); do not use it.")
                .arg(target.FilePath(), error.Text());
        }
    };
    try {
        TServiceAttachment service(target);
        service.Start(spb);
        service.ReadLines(watch);
    } catch (const EDbError&) {
        if (created && !completed && (!target.IsEmbedded() || QFileInfo::exists(target.FilePath())))
            dropPartial();
        throw;
    }
    if (completed)
        return;
    QString message = QStringLiteral("The restore from %1 stopped before the end: the backup file is "
                                     "incomplete or damaged.")
                          .arg(backupFile);
    if (created)
        message += dropPartial();
    throw EDbError(message);
}

void TServices::AddUser(const TUser& user)
{
    RequireName(user.Name);
    if (user.Password.isEmpty())
        throw EDbError(QStringLiteral("A new user needs a password"));
    TXpb spb(IXpbBuilder::SPB_START);
    spb.Tag(isc_action_svc_add_user);
    AddUserDetails(spb, user, true);
    RunUserAction(m_params, spb);
}

void TServices::ModifyUser(const TUser& user)
{
    RequireName(user.Name);
    TXpb spb(IXpbBuilder::SPB_START);
    spb.Tag(isc_action_svc_modify_user);
    AddUserDetails(spb, user, !user.Password.isEmpty());
    RunUserAction(m_params, spb);
}

void TServices::DeleteUser(const QString& name)
{
    RequireName(name);
    TXpb spb(IXpbBuilder::SPB_START);
    spb.Tag(isc_action_svc_delete_user);
    spb.Str(isc_spb_sec_username, name.toUtf8());
    RunUserAction(m_params, spb);
}

QList<TServices::TUser> TServices::UserList()
{
    TServiceAttachment service(m_params);
    TXpb spb(IXpbBuilder::SPB_START);
    spb.Tag(isc_action_svc_display_user_adm);
    service.Start(spb);
    const QByteArray data = service.ReadAll(isc_info_svc_get_users);

    QList<TUser> users;
    const auto* p = reinterpret_cast<const unsigned char*>(data.constData());
    const auto* end = p + data.size();
    auto malformed = [] { return EDbError(QStringLiteral("Malformed user list from the service manager")); };
    while (p < end) {
        const unsigned char tag = *p++;
        switch (tag) {
        case isc_spb_sec_username:
        case isc_spb_sec_firstname:
        case isc_spb_sec_middlename:
        case isc_spb_sec_lastname:
        case isc_spb_sec_groupname: {
            if (end - p < 2)
                throw malformed();
            const unsigned length = unsigned(ReadInt(p, 2));
            p += 2;
            if (length > unsigned(end - p))
                throw malformed();
            const QString text = QString::fromUtf8(reinterpret_cast<const char*>(p), int(length));
            p += length;
            if (tag == isc_spb_sec_username) {
                users.append(TUser());
                users.last().Name = text;
            } else if (users.isEmpty()) {
                throw malformed();
            } else if (tag == isc_spb_sec_firstname) {
                users.last().FirstName = text;
            } else if (tag == isc_spb_sec_middlename) {
                users.last().MiddleName = text;
            } else if (tag == isc_spb_sec_lastname) {
                users.last().LastName = text;
            }
            break;
        }
        case isc_spb_sec_userid:
        case isc_spb_sec_groupid:
        case isc_spb_sec_admin: {
            if (end - p < 4)
                throw malformed();
            const int value = ReadInt(p, 4);
            p += 4;
            if (tag == isc_spb_sec_admin && !users.isEmpty())
                users.last().Admin = value != 0;
            break;
        }
        default:
            throw malformed();
        }
    }
    return users;
}

QStringList TServices::Users()
{
    QStringList names;
    for (const TUser& user : UserList())
        names << user.Name;
    return names;
}
