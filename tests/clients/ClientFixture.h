#pragma once

#include "clients/ClientRules.h"
#include "core/dm/TdmData.h"
#include "core/messages/TScriptedMessenger.h"
#include "core/settings/TSecretStore.h"
#include "core/settings/TSettings.h"
#include "tests/support/SqlHelpers.h"
#include "tests/support/TTestDatabase.h"

#include <QDir>

// A data module over a fresh database with the client rules installed as the program installs them,
// settings and a secret store of its own, and a scripted user.
struct TClientFixture
{
    TTestDatabase Database;
    TScriptedMessenger Messages;
    TMessengerScope Scope{Messages};
    TSettingsFolders Folders = MakeFolders(Database.TempDir());
    TSettings Settings{Folders};
    TSecretStore Secrets{Settings, TSecretStore::TKeyring::Off, Database.TempDir() + "/secrets"};
    TdmData Dm{Database.Db(), Database.TempDir() + "/Tables/"};
    TClientRules Rules{Dm, Settings, Secrets};

    TClientFixture()
    {
        Rules.Install();
        Dm.Clients.Open();
    }

    static TSettingsFolders MakeFolders(const QString& base)
    {
        TSettingsFolders folders{base, base + "/settings", base + "/data", {}, "tester"};
        QDir().mkpath(folders.SettingsFolder);
        return folders;
    }

    TConnection& Db() { return Database.Db(); }

    // A client written straight into the table, as another workstation would have saved it.
    qint64 AddStoredClient(const QString& family, const QString& given, const QVariant& voucher = {})
    {
        const qint64 key =
            TestSql::Scalar(Db(), "SELECT GEN_ID(CLIENTS_GEN, 1) FROM RDB$DATABASE").toLongLong();
        TestSql::Exec(Db(),
                      "INSERT INTO CLIENTS (CLIENT_PK, FAMILY_NAME, GIVEN_NAME, OHS_NUMBER) "
                      "VALUES (:K, :F, :G, :O)",
                      {{"K", key}, {"F", family}, {"G", given}, {"O", voucher}});
        return key;
    }

    // A new client in the shared dataset, left in insert with the values given.
    void StartClient(const QVariantMap& values)
    {
        Dm.Clients.Insert();
        for (auto it = values.begin(); it != values.end(); ++it)
            Dm.Clients.FieldByName(it.key()).SetValue(it.value());
    }

    qint64 Count(const QString& sql, const TestSql::TParams& params = {})
    {
        return TestSql::Scalar(Db(), sql, params).toLongLong();
    }
};
