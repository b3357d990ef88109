#pragma once

#include "core/db/TServices.h"
#include "core/rights/TRights.h"

#include <QList>
#include <QString>
#include <QStringList>

class TConnection;
class TSecretStore;
class TSettings;

// The user manager's logic: the server's logins, their role in the practice database and the sites they
// may see. Logins are kept by the server's user-maintenance service, so no password ever stands in a
// statement's text; roles are granted and revoked on the practice database. The screen binds its list,
// entry rows and check list to this and calls its operations.
class TUserManager
{
public:
    enum class TMode { Browse, Add, Modify };

    struct TUser
    {
        QString Name;
        QString FirstName;
        QString MiddleName;
        QString LastName;
    };

    // The entry rows: "User Name", "New Password", "Confirm Password", "First Name", "Middle Name",
    // "Family Name", "Grant Role Privileges".
    struct TEntry
    {
        QString UserName;
        QString NewPassword;
        QString ConfirmPassword;
        QString FirstName;
        QString MiddleName;
        QString FamilyName;
        QString Role = QLatin1String(TRights::Public);
    };

    // Which of the user commands (Add, Modify, Delete, Save, Cancel) are enabled.
    struct TCommandStates
    {
        bool Add = false;
        bool Modify = false;
        bool Delete = false;
        bool Save = false;
        bool Cancel = false;
    };

    // db: the practice database, connected as the login that manages users; its parameters also reach
    // the user-maintenance service. store: where the service account's password is kept.
    TUserManager(TConnection& db, const TSettings& settings, TSecretStore& store);

    // Opening the manager: only a privileged login may (else the error beep and the message). Reads the
    // users, creating the service account when it is missing and its password is set up. A failure to
    // reach the server's users is shown as "Access denied with this error: ..." and leaves no users.
    // True when the users list is open.
    bool Open();
    bool IsOpen() const { return m_open; }
    void Close();

    // The users, by name; read again after every change.
    const QList<TUser>& Users() const { return m_users; }
    void ReadUsers();
    // The entry rows showing a user (the password rows empty) and its role as the list shows it.
    TEntry EntryFor(const QString& userName) const;
    QString ShownRoleOf(const QString& userName) const;
    static TCommandStates CommandStates(TMode mode, const QString& selectedUser);
    // A new user's entry rows: names empty, role "PUBLIC".
    static TEntry NewEntry();

    // Adds (Add) or changes (Modify) the user of the entry: the checks with their messages (an error that
    // stops, ESilentAbort), then the login on the server with the whole password, then the role. The
    // role statements run only for logins other than the privileged ones; choosing one role revokes the
    // other, "PUBLIC" revokes both.
    void Save(TMode mode, const TEntry& entry);
    // Deletes the user after asking; its role grants and its site list go with it, so that a later login
    // of the same name starts with nothing. False when the user answered no.
    bool Delete(const QString& userName);

    // "Access Locations": whether the practice database keeps site lists at all, the check list's
    // entries, and one login's ticked entries.
    bool UserAccessExists() const { return m_userAccessExists; }
    QStringList LocationEntries() const;
    QStringList LocationsOf(const QString& userName) const;
    // Stores the ticked entries as the login's LOCATIONS (the row made on first use).
    void SetLocations(const QString& userName, const QStringList& ticked);

    // The role grants of the practice database (ADMINISTRATOR and POWER), ordered by login, then role.
    static QList<TRoleGrant> ReadRoleGrants(TConnection& db);

private:
    void EnsureServiceAccount();
    void SetRole(const QString& userName, const QString& role);
    void RunStatement(const QString& sql);

    TConnection& m_db;
    const TSettings& m_settings;
    TSecretStore& m_store;
    TServices m_services;
    bool m_open = false;
    bool m_userAccessExists = false;
    QList<TUser> m_users;
    QList<TRoleGrant> m_grants;
};
