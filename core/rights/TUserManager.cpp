/*
 * Carries out the user manager's operations against two back ends. Logins and their names go
 * through the user-maintenance service, while role grants and site lists are read and written with
 * statements on the practice database. Open checks the connection's login, reads users and grants,
 * creates the service account when it is missing, and notes whether USER_ACCESS exists. Every
 * change ends with ReadUsers, so m_users and m_grants match the server after each Save or Delete.
 * Role statements put the login into the text as a quoted identifier, so names must pass
 * SqlIdentifier.
 */
#include "core/rights/TUserManager.h"

#include "core/db/EDbError.h"
#include "core/db/TConnection.h"
#include "core/db/TStatement.h"
#include "core/db/TTransaction.h"
#include "core/messages/TMessenger.h"
#include "core/rights/SqlIdentifier.h"
#include "core/rights/TGatePasswords.h"
#include "core/rights/UserAccess.h"
#include "core/settings/SettingKeys.h"
#include "core/settings/TSettings.h"

#include <algorithm>

namespace {

// Both sides are trimmed and case is ignored, so " bob" and "BOB" count as the same name.
bool SameName(const QString& a, const QString& b)
{
    return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0;
}

bool TableExists(TConnection& db, const QString& table)
{
    TTransaction tr(db);
    // The name is bound and compared exactly, so it must be given as stored, e.g. "USER_ACCESS".
    TStatement st(tr, QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = :NAME"));
    st.SetParam(QStringLiteral("NAME"), table);
    // False when no row is fetched or when the count is zero.
    return st.ExecuteAndFetch() && st.Value(0).toLongLong() > 0;
}

} // namespace

TUserManager::TUserManager(TConnection& db, const TSettings& settings, TSecretStore& store)
    : m_db(db), m_settings(settings), m_store(store), m_services(db.Params())
{
}

bool TUserManager::Open()
{
    m_open = false;
    m_users.clear();
    // The check uses the connection's own login, not a TRights object, so it applies even when
    // rights are not in force.
    if (!TRights::IsPrivilegedLogin(m_db.Params().User)) {
        Messenger().Beep();
        ShowMessageBox(QStringLiteral("You do not have the authority to change User information!"),
                       TMessageKind::Error);
        return false;
    }
    try {
        ReadUsers();
        EnsureServiceAccount();
        // Probed once per Open; LocationsOf, SetLocations and Delete skip all USER_ACCESS work
        // when the table is absent.
        m_userAccessExists = TableExists(m_db, QStringLiteral("USER_ACCESS"));
    } catch (const EDbError& error) {
        // Clears partial results, so a failed Open leaves no users even when ReadUsers had
        // succeeded before a later step threw.
        m_users.clear();
        ShowMessageBox(QStringLiteral("Access denied with this error: ") + error.Text() +
                           QStringLiteral("\r\rPlease check:\r- Did you enter a valid User Name and "
                                          "Password?\r- Is the Firebird Folder (") +
                           m_settings.ReadText(Setting::ServerDir) +
                           QStringLiteral(") on the server correct?"),
                       TMessageKind::Error, false, TAlignment::Left);
        return false;
    }
    m_open = true;
    return true;
}

void TUserManager::Close()
{
    m_open = false;
    m_users.clear();
    m_grants.clear();
}

void TUserManager::ReadUsers()
{
    QList<TUser> users;
    for (const TServices::TUser& user : m_services.UserList())
        users.append({user.Name.trimmed(), user.FirstName, user.MiddleName, user.LastName});
    // Sorted ignoring case, so "adam" comes before "Bob".
    std::sort(users.begin(), users.end(),
              [](const TUser& a, const TUser& b) { return a.Name.compare(b.Name, Qt::CaseInsensitive) < 0; });
    m_users = users;
    // Grants are refreshed together with the users, so ShownRoleOf and EntryFor see roles that
    // match the list.
    m_grants = ReadRoleGrants(m_db);
}

void TUserManager::EnsureServiceAccount()
{
    for (const TUser& user : m_users)
        if (TRights::IsServiceAccount(user.Name))
            return;
    // An empty password means nothing was set up; the account is then not created and the user is
    // told, but Open still goes on and succeeds.
    const QString password = TServiceAccountPassword::Read(m_store);
    if (password.isEmpty()) {
        ShowMessageBox(QStringLiteral("The support account CORVANEL was not created, because no password "
                                      "has been set up for it on this workstation."),
                       TMessageKind::Information);
        return;
    }
    TServices::TUser account;
    account.Name = QLatin1String(TRights::ServiceAccount);
    account.Password = password;
    account.FirstName = QStringLiteral("Corvanel Support");
    m_services.AddUser(account);
    // Read again so that the new account appears in m_users.
    ReadUsers();
}

QList<TRoleGrant> TUserManager::ReadRoleGrants(TConnection& db)
{
    QList<TRoleGrant> grants;
    TTransaction tr(db);
    // DISTINCT and TRIM remove duplicate and padded rows, and only the two roles are read.
    // Ordering by user and then role puts ADMINISTRATOR before POWER, which lets RoleOf prefer the
    // higher role.
    TStatement st(tr, QStringLiteral("SELECT DISTINCT TRIM(RDB$USER), TRIM(RDB$RELATION_NAME) "
                                     "FROM RDB$USER_PRIVILEGES WHERE RDB$PRIVILEGE = 'M' AND "
                                     "RDB$RELATION_NAME IN ('ADMINISTRATOR', 'POWER') ORDER BY 1, 2"));
    st.Execute();
    while (st.Next())
        grants.append({st.Value(0).toString(), st.Value(1).toString()});
    return grants;
}

QString TUserManager::ShownRoleOf(const QString& userName) const
{
    return TRights::ShownRoleOf(m_grants, userName);
}

TUserManager::TEntry TUserManager::EntryFor(const QString& userName) const
{
    TEntry entry;
    for (const TUser& user : m_users) {
        if (!SameName(user.Name, userName))
            continue;
        entry.UserName = user.Name;
        entry.FirstName = user.FirstName;
        entry.MiddleName = user.MiddleName;
        entry.FamilyName = user.LastName;
    }
    // The role is looked up even when no user matched, so an unknown, non-privileged name shows
    // "PUBLIC".
    entry.Role = ShownRoleOf(userName);
    return entry;
}

TUserManager::TEntry TUserManager::NewEntry()
{
    return TEntry{};
}

TUserManager::TCommandStates TUserManager::CommandStates(TMode mode, const QString& selectedUser)
{
    TCommandStates states;
    // While adding or modifying, only Save and Cancel are enabled.
    if (mode != TMode::Browse) {
        states.Save = states.Cancel = true;
        return states;
    }
    states.Add = true;
    // SYSDBA may be modified but not deleted; the service account may be neither modified nor
    // deleted.
    states.Modify = !TRights::IsServiceAccount(selectedUser);
    states.Delete = !TRights::IsPrivilegedLogin(selectedUser);
    return states;
}

void TUserManager::Save(TMode mode, const TEntry& entry)
{
    const QString name = entry.UserName.trimmed();
    // Reserved names are refused before the other checks; a Modify of SYSDBA passes these checks.
    if (mode == TMode::Add && TRights::IsSysdba(name))
        StopWithError(QStringLiteral("SYSDBA cannot be the User Name for a new user!"));
    if (mode == TMode::Add && TRights::IsServiceAccount(name))
        StopWithError(QStringLiteral("CORVANEL cannot be the User Name for a new user!"));
    if (mode == TMode::Modify && TRights::IsServiceAccount(name))
        StopWithError(QStringLiteral("Corvanel cannot be modified!"));
    if (name.isEmpty())
        StopWithError(QStringLiteral("You must enter a User Name for a new user!"));
    // Both password rows are required in either mode, so every Modify sets the password again.
    if (entry.NewPassword.isEmpty() || entry.ConfirmPassword.isEmpty())
        StopWithError(QStringLiteral("Please enter and confirm Password..."));
    // Passwords are checked by the server letter for letter: the one confirmed is the one set.
    if (entry.NewPassword != entry.ConfirmPassword)
        StopWithError(QStringLiteral("Password error! Please re-enter and confirm Password..."));
    // Validated before any server call, so that Quoted in SetRole cannot throw after the login has
    // already been written.
    if (!SqlIdentifier::IsValid(name))
        StopWithError(QStringLiteral("\"") + name +
                      QStringLiteral("\" cannot be a User Name: it must begin with a letter and hold only "
                                     "letters, digits and \"_\"."));
    // Empty and "PUBLIC" both mean no role; any name outside the three known ones stops the save.
    const QString role = entry.Role.trimmed().toUpper();
    if (!role.isEmpty() && role != QLatin1String(TRights::Public) &&
        role != QLatin1String(TRights::Administrator) && role != QLatin1String(TRights::Power))
        StopWithError(QStringLiteral("Unknown role: ") + entry.Role);

    TServices::TUser user;
    // Stored upper-case, so the name the server keeps agrees with the grantee that Quoted
    // produces.
    user.Name = name.toUpper();
    user.Password = entry.NewPassword;
    user.FirstName = entry.FirstName.trimmed();
    user.MiddleName = entry.MiddleName.trimmed();
    user.LastName = entry.FamilyName.trimmed();
    if (mode == TMode::Add)
        m_services.AddUser(user);
    else
        m_services.ModifyUser(user);
    // Privileged logins get no role statements; they count as administrators whatever their
    // grants.
    if (!TRights::IsPrivilegedLogin(name))
        SetRole(user.Name, role.isEmpty() ? QString::fromLatin1(TRights::Public) : role);
    ReadUsers();
}

void TUserManager::SetRole(const QString& userName, const QString& role)
{
    // Quoted runs before the grants are read, so an invalid name throws without touching the
    // database.
    const QString grantee = SqlIdentifier::Quoted(userName);
    // Grants are read fresh rather than taken from m_grants, which is only refreshed by ReadUsers.
    const QList<TRoleGrant> grants = ReadRoleGrants(m_db);
    auto holds = [&](const char* candidate) {
        for (const TRoleGrant& grant : grants)
            if (SameName(grant.User, userName) && SameName(grant.Role, QLatin1String(candidate)))
                return true;
        return false;
    };
    // One role at a time: a demoted administrator must not keep the higher role.
    for (const char* other : {TRights::Power, TRights::Administrator})
        if (role != QLatin1String(other) && holds(other))
            RunStatement(QStringLiteral("REVOKE %1 FROM %2").arg(QLatin1String(other), grantee));
    // For example, choosing POWER for a current ADMINISTRATOR revokes ADMINISTRATOR, skips the
    // POWER revoke, then grants POWER only when it is not already held.
    if (role != QLatin1String(TRights::Public) && !holds(role.toLatin1().constData()))
        RunStatement(QStringLiteral("GRANT %1 TO %2").arg(role, grantee));
}

void TUserManager::RunStatement(const QString& sql)
{
    // Each statement commits in its own transaction, so an earlier REVOKE stays in force even if a
    // later GRANT fails.
    TTransaction tr(m_db);
    TStatement st(tr, sql);
    st.Execute();
    tr.Commit();
}

bool TUserManager::Delete(const QString& userName)
{
    const QString name = userName.trimmed();
    if (TRights::IsSysdba(name))
        StopWithError(QStringLiteral("SYSDBA cannot be deleted!"));
    if (TRights::IsServiceAccount(name))
        StopWithError(QStringLiteral("Corvanel cannot be deleted!"));
    if (!AskChoice(QStringLiteral("Are you SURE you want to delete ") + name + QStringLiteral("?"),
                   TMessageKind::Question, QStringLiteral("&Yes;&No"), TAlignment::Centre))
        return false;
    // The server login goes first; the role grants and the site row are cleared after it.
    m_services.DeleteUser(name);
    // A login made later under the same name must not inherit this one's role or sites.
    if (SqlIdentifier::IsValid(name))
        SetRole(name, QLatin1String(TRights::Public));
    if (m_userAccessExists) {
        TTransaction tr(m_db);
        // UPPER on the column matches rows stored in any case.
        TStatement st(tr, QStringLiteral("DELETE FROM USER_ACCESS WHERE UPPER(USER_NAME) = :USER_NAME"));
        st.SetParam(QStringLiteral("USER_NAME"), name.toUpper());
        st.Execute();
        tr.Commit();
    }
    ReadUsers();
    return true;
}

QStringList TUserManager::LocationEntries() const
{
    QStringList sites;
    TTransaction tr(m_db);
    TStatement st(tr, QStringLiteral("SELECT LOCATION FROM SITES ORDER BY LOCATION"));
    st.Execute();
    while (st.Next())
        sites << st.Value(0).toString();
    // Sites arrive ordered by LOCATION; CheckListEntries puts "All Locations" first and drops
    // blank sites.
    return UserAccess::CheckListEntries(sites);
}

QStringList TUserManager::LocationsOf(const QString& userName) const
{
    if (!m_userAccessExists)
        return {};
    TTransaction tr(m_db);
    // Compared exactly with an upper-cased name, because SetLocations stores names upper-case. No
    // row gives an empty list.
    TStatement st(tr, QStringLiteral("SELECT LOCATIONS FROM USER_ACCESS WHERE USER_NAME = :USER_NAME"));
    st.SetParam(QStringLiteral("USER_NAME"), userName.trimmed().toUpper());
    return st.ExecuteAndFetch() ? UserAccess::DecodeLocations(st.Value(0).toString()) : QStringList();
}

void TUserManager::SetLocations(const QString& userName, const QStringList& ticked)
{
    // Blank names are ignored, so no row is ever keyed on an empty name.
    if (!m_userAccessExists || userName.trimmed().isEmpty())
        return;
    TTransaction tr(m_db);
    // UPDATE OR INSERT with MATCHING replaces the login's row or creates it, so the first save for
    // a login needs no separate insert.
    TStatement st(tr, QStringLiteral("UPDATE OR INSERT INTO USER_ACCESS (USER_NAME, LOCATIONS) "
                                     "VALUES (:USER_NAME, :LOCATIONS) MATCHING (USER_NAME)"));
    st.SetParam(QStringLiteral("USER_NAME"), userName.trimmed().toUpper());
    st.SetParam(QStringLiteral("LOCATIONS"), UserAccess::EncodeLocations(ticked));
    st.Execute();
    tr.Commit();
}
