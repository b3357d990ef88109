#pragma once

#include "core/db/TConnectionParams.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

// The engine's services: backup, restore and user maintenance. Embedded (the local service manager,
// for local files) or on a server, chosen by the same rule as connections: Params.Database
// "host[/port]:path" means a server. Backup and restore paths are seen by the engine that runs
// the service (on a server: the server's file system, written as the server's user).
class TServices
{
public:
    using TLineHandler = std::function<void(const QString& line)>;

    explicit TServices(TConnectionParams params);

    // Backs the database of Params up to backupFile; each verbose line goes to onLine as it arrives.
    // A failure of the service (missing database, unwritable file) is thrown as EDbError with the
    // engine's text, also when it is met after some lines have come.
    void Backup(const QString& backupFile, const TLineHandler& onLine = {});
    // Restores backupFile into the database of Params; replace overwrites an existing database,
    // otherwise an existing one is an error. A replaced database stays as it was unless the backup
    // restored completely (it is restored beside it first). Shadow files are not recreated and each
    // table is committed on its own. pageSize 0 keeps the page size of the backup.
    void Restore(const QString& backupFile, bool replace, const TLineHandler& onLine = {}, int pageSize = 0);

    // User maintenance on the security database of the server (or of the local engine).
    struct TUser
    {
        QString Name;
        QString Password; // never logged
        QString FirstName, MiddleName, LastName;
        bool Admin = false;
    };
    void AddUser(const TUser& user);
    // Sets the names and the admin flag as given; an empty password leaves it unchanged.
    void ModifyUser(const TUser& user);
    void DeleteUser(const QString& name);
    QStringList Users();
    // Every user with names and admin flag (passwords are never returned).
    QList<TUser> UserList();

private:
    void RestoreInto(const TConnectionParams& target, const QString& backupFile, bool replace,
                     const TLineHandler& onLine, int pageSize);
    static void DropIfPresent(const TConnectionParams& params);
    static void RefuseIfInUse(const TConnectionParams& params);
    TConnectionParams m_params;
};
