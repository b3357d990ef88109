#pragma once

#include <QString>

class TSecretStore;
class TSettings;

// The maintenance code: a second key to the password gate for whoever maintains the installation. Only
// its salted one-way hash is kept ([User] MaintenanceCode of the connection file); without one there is
// no maintenance code at all.
class TMaintenanceCode
{
public:
    static bool IsSet(const TSettings& settings);
    static bool Verify(const TSettings& settings, const QString& code);
    // Stores the hash (not yet saved); an empty code removes it.
    static void Change(TSettings& settings, const QString& code);
};

// What the password gate accepts: the supervisor password or the maintenance code, compared exactly.
// An empty entry is never accepted.
bool AcceptsGatePassword(const TSettings& settings, const QString& entry);

// The service account's password. The account is made on the server with it and the backup and restore
// services log in with it; it is this installation's secret (the secret store), never built in. Empty
// when it was never set up.
class TServiceAccountPassword
{
public:
    static constexpr const char* SecretName = "service-account-password";
    static QString Read(TSecretStore& store);
    static void Write(TSecretStore& store, const QString& password);
};
