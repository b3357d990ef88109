/*
 * Decides what the login of this run may do. Static helpers classify a login by its name and find
 * its role among the grants. An instance fixes the login, the role and the two settings flags at
 * construction, and the permission getters read them. Login and role are trimmed, and the role is
 * upper-cased, once here, so later comparisons are exact.
 */
#include "core/rights/TRights.h"

#include "core/settings/SettingKeys.h"
#include "core/settings/TSettings.h"

bool TRights::IsSysdba(const QString& login)
{
    return login.trimmed().compare(QLatin1String(Sysdba), Qt::CaseInsensitive) == 0;
}

bool TRights::IsServiceAccount(const QString& login)
{
    return login.trimmed().compare(QLatin1String(ServiceAccount), Qt::CaseInsensitive) == 0;
}

bool TRights::IsPrivilegedLogin(const QString& login)
{
    return IsSysdba(login) || IsServiceAccount(login);
}

QString TRights::RoleOf(const QList<TRoleGrant>& grants, const QString& login)
{
    const QString name = login.trimmed();
    for (const TRoleGrant& grant : grants) {
        if (grant.User.trimmed().compare(name, Qt::CaseInsensitive) != 0)
            continue;
        const QString role = grant.Role.trimmed().toUpper();
        // Grants of other roles are skipped, and the first ADMINISTRATOR or POWER grant for the
        // login wins; a login whose only grant is POWER gets "POWER".
        if (role == QLatin1String(Administrator) || role == QLatin1String(Power))
            return role;
    }
    return {};
}

QString TRights::ShownRoleOf(const QList<TRoleGrant>& grants, const QString& login)
{
    const QString role = RoleOf(grants, login);
    // A privileged login with no grant shows empty rather than "PUBLIC".
    if (!role.isEmpty() || IsPrivilegedLogin(login))
        return role;
    return QLatin1String(Public);
}

TRights::TRights(const QString& login, const QString& role, bool inForce, bool gateOn)
    : m_login(login.trimmed()), m_role(role.trimmed().toUpper()), m_inForce(inForce), m_gateOn(gateOn)
{
}

TRights::TRights(const QString& login, const QString& role, const TSettings& settings)
    : TRights(login, role, settings.ReadBool(Setting::UseAdminMode), settings.ReadBool(Setting::UseCVP))
{
}

bool TRights::IsAdministrator() const
{
    return IsPrivileged() || m_role == QLatin1String(Administrator);
}

bool TRights::IsPowerUser() const
{
    return !IsAdministrator() && m_role == QLatin1String(Power);
}
