#pragma once

#include <QList>
#include <QString>

class TSettings;

// One row of the practice database's role grants: the login and the role it holds.
struct TRoleGrant
{
    QString User;
    QString Role;
};

// What the login of this run may do. Settled once at start-up from the login, its role in the practice
// database and the settings, and read by every screen; changes made in the user manager count from the
// user's next start.
class TRights
{
public:
    static constexpr const char* Administrator = "ADMINISTRATOR";
    static constexpr const char* Power = "POWER";
    static constexpr const char* Public = "PUBLIC";
    static constexpr const char* Sysdba = "SYSDBA";
    static constexpr const char* ServiceAccount = "CORVANEL";

    // The server administrator and the service account: administrators whatever their roles. Names are
    // compared ignoring case, as whole names.
    static bool IsPrivilegedLogin(const QString& login);
    static bool IsSysdba(const QString& login);
    static bool IsServiceAccount(const QString& login);

    // The role a login holds: the first grant of the login (ignoring case) in the order given, so that
    // grants ordered by role put ADMINISTRATOR before POWER; empty when it holds neither.
    static QString RoleOf(const QList<TRoleGrant>& grants, const QString& login);
    // The role the user manager shows: the held role, else "PUBLIC" (empty for a privileged login).
    static QString ShownRoleOf(const QList<TRoleGrant>& grants, const QString& login);

    TRights() = default;
    // role: "ADMINISTRATOR", "POWER" or empty. inForce: UseAdminMode. gateOn: UseCVP.
    TRights(const QString& login, const QString& role, bool inForce, bool gateOn);
    // The same with inForce and gateOn read from the settings.
    TRights(const QString& login, const QString& role, const TSettings& settings);

    QString Login() const { return m_login; }
    QString Role() const { return m_role; }
    bool InForce() const { return m_inForce; }
    bool GateOn() const { return m_gateOn; }

    bool IsPrivileged() const { return IsPrivilegedLogin(m_login); }
    bool IsAdministrator() const;
    bool IsPowerUser() const;

    // Printing, exporting and importing table views, printing search results, statements other than
    // queries in the query view. Not relaxed when rights are not in force.
    bool MayPrintTableViews() const { return IsAdministrator(); }
    bool MayExportTableViews() const { return IsAdministrator(); }
    bool MayImportTableViews() const { return IsAdministrator(); }
    bool MayPrintSearchResults() const { return IsAdministrator(); }
    bool MayRunNonQueryStatements() const { return IsAdministrator(); }

    // The main window's navigation groups and overflow panel; the e-claims group.
    bool SeesAllNavigationGroups() const { return !m_inForce || IsAdministrator(); }
    bool SeesEClaimsGroup() const { return !m_inForce || IsAdministrator() || IsPowerUser(); }
    bool MayDeleteCalendarEvents() const { return !m_inForce || IsAdministrator() || IsPowerUser(); }
    bool ShowsPendingClaimsReminder() const { return !m_inForce || IsAdministrator(); }

    // Whether a protected function must first ask for the supervisor password.
    bool GateApplies() const { return m_gateOn && !IsAdministrator(); }

    bool MayManageUsers() const { return IsPrivileged(); }
    bool MayResetBatchLog() const { return IsPrivileged(); }

    bool MayRestoreBackups() const { return IsSysdba(m_login); }
    bool MayPurgeProcessLog() const { return IsSysdba(m_login); }
    bool MayUpdateSchema() const { return IsSysdba(m_login); }
    bool SeesSecurityAndRestore() const { return IsSysdba(m_login); }

private:
    QString m_login;
    QString m_role;
    bool m_inForce = false;
    bool m_gateOn = false;
};
