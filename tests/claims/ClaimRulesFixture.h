/*
 * A test fixture that builds a data module over a fresh test database, with a scripted messenger,
 * settings rooted in the database's temporary folder, and provider and claim rules installed once
 * three seeded tables have been emptied. Members are built in the order they are declared, so each
 * one comes after everything it is built from: the database before the folders and the data
 * module, the messenger before its scope, and the data module and settings before both rule
 * objects. Helpers write schedules, devices, clients and saved claims straight into the tables by
 * SQL. They then reopen or refresh the data module's Clients and Claims datasets, so those rows
 * can be seen. NewClaim, Set, Get and MoneyText work on the current Claims record, and Shown
 * filters what the messenger has recorded.
 */
#pragma once

#include "claims/ClaimRules.h"
#include "claims/ProviderRules.h"
#include "core/db/TDecimal.h"
#include "core/dm/TdmData.h"
#include "core/messages/TScriptedMessenger.h"
#include "core/settings/TSettings.h"
#include "tests/support/SqlHelpers.h"
#include "tests/support/TTestDatabase.h"

#include <QDir>
#include <QTest>

// A data module over a fresh database with the claims subsystem's rules installed as at start, a
// scripted user, and helpers that put schedules, devices and clients on file.
struct TClaimsFixture
{
    TTestDatabase Database;
    TScriptedMessenger Messages;
    // Declared after Messages because it is built from it, and members are built in declaration
    // order.
    TMessengerScope Scope{Messages};
    // The same temporary directory is passed for all three folder arguments.
    TSettingsFolders Folders{Database.TempDir(), Database.TempDir(), Database.TempDir(), {}, "tester"};
    TSettings Settings{Folders};
    // The Tables folder this path names is only made in the constructor body, which runs after
    // every member, Dm included, has been built.
    TdmData Dm{Database.Db(), Database.TempDir() + "/Tables/"};
    TProviderRules ProviderRules{Dm, Settings};
    TClaimRules ClaimRules{Dm, Settings};

    TClaimsFixture()
    {
        QDir().mkpath(Database.TempDir() + "/Tables");
        // Start from nothing: the first-day placeholder rows are not what these tests are about.
        for (const char* table : {"MINOR_CSIDS", "PROVIDER_NUMBERS", "OHS_FEES"})
            Exec(QStringLiteral("DELETE FROM ") + QString::fromLatin1(table));
        // Runs after the deletes, so both Install calls find the three tables empty.
        ProviderRules.Install();
        ClaimRules.Install();
    }

    TConnection& Db() { return Database.Db(); }
    // Returns what TestSql::Scalar gives for the query, run on this fixture's connection.
    QVariant Scalar(const QString& sql, const TestSql::TParams& params = {})
    {
        return TestSql::Scalar(Db(), sql, params);
    }
    void Exec(const QString& sql, const TestSql::TParams& params = {}) { TestSql::Exec(Db(), sql, params); }

    // Parses the text to a TDecimal and wraps it in a QVariant, ready to bind as a money
    // parameter.
    static QVariant Money(const char* amount) { return QVariant::fromValue(TDecimal::Parse(amount)); }

    // One schedule line as text. Amount is unscaled; AddSchedule multiplies it by its factor.
    struct TItem
    {
        const char* Item;
        const char* Amount;
        const char* Flags; // letters: F fitting, M maintenance, B binaural, R rehab, T test, P replacement,
                           // G reprogram, S spare, V needs a current voucher
    };
    // One schedule: its items, fees and two device categories, every amount times `factor`.
    void AddSchedule(const QDate& schedule, const QList<TItem>& items, const char* factor = "1")
    {
        // The factor is parsed once. Each amount is multiplied by it and rounded to two places;
        // for example, factor "1.1" turns "18.40" into 20.24 and "55.00" into 60.50.
        const TDecimal f = TDecimal::Parse(factor);
        auto scaled = [&f](const char* amount) {
            return QVariant::fromValue((TDecimal::Parse(amount) * f).Rounded(2));
        };
        for (const TItem& item : items) {
            const QString flags = QString::fromLatin1(item.Flags);
            // Each flag column gets "T" if its letter appears in Flags and "F" otherwise. The
            // match is case-sensitive, so only capital letters count.
            auto flag = [&flags](char c) { return flags.contains(QLatin1Char(c)) ? "T" : "F"; };
            Exec("INSERT INTO ITEMS (SCHEDULE_DATE, ITEM, ITEM_AMOUNT, ITEM_TAX, FITTING_ITEM, MAINTENANCE_ITEM, "
                 "BINAURAL_ITEM, REHAB_ITEM, TEST_ITEM, REPLACEMENT_ITEM, REPROGRAM_ITEM, SPARE_ITEM, "
                 "NEED_CURRENT_VOUCHER, IS_ACTIVE) VALUES (:D, :I, :A, 0, :F, :M, :B, :R, :T, :P, :G, :S, :V, "
                 "'T')",
                 {{"D", schedule}, {"I", item.Item}, {"A", scaled(item.Amount)}, {"F", flag('F')},
                  {"M", flag('M')}, {"B", flag('B')}, {"R", flag('R')}, {"T", flag('T')}, {"P", flag('P')},
                  {"G", flag('G')}, {"S", flag('S')}, {"V", flag('V')}});
        }
        // One fee row per call with fixed base amounts, each scaled by the same factor as the
        // items.
        Exec("INSERT INTO OHS_FEES (SCHEDULE_DATE, FEE, FEE_TOPUP, FEE_DVA_TOPUP, DISPENSING_FEE, "
             "REPLACEMENT_FEE) VALUES (:D, :FEE, :TOPUP, :DVA, :DISP, :REPL)",
             {{"D", schedule}, {"FEE", scaled("50.00")}, {"TOPUP", scaled("60.00")}, {"DVA", scaled("18.40")},
              {"DISP", scaled("55.00")}, {"REPL", scaled("100.00")}});
        // Two tiers, C1 at 600.00 and C2 at 800.00 before scaling. The code is bound twice through
        // :C, so it also serves as the tier name.
        for (const auto& [code, amount] : {std::pair{"C1", "600.00"}, std::pair{"C2", "800.00"}})
            Exec("INSERT INTO TIERS (SCHEDULE_DATE, CODE, TIER, TIER_AMOUNT, TIER_TAX, IS_ACTIVE) VALUES (:D, "
                 ":C, :C, :A, 0, 'T')",
                 {{"D", schedule}, {"C", code}, {"A", scaled(amount)}});
    }

    // The items of a typical schedule.
    static QList<TItem> StandardItems()
    {
        // 750 and 760 are fitting items that need a current voucher, 760 also binaural and
        // maintenance; 840 is a fitting replacement, 930 a reprogram, 800 a test needing a
        // voucher. 711, 777, 888 and 1 carry no flags.
        return {{"600", "180.00", "T"},     {"610", "90.00", "T"},       {"670", "80.00", "R"},
                {"680", "70.00", "R"},      {"681", "60.00", "R"},       {"700", "40.00", "M"},
                {"711", "30.00", ""},       {"750", "300.00", "FV"},     {"760", "500.00", "FBMV"},
                {"840", "200.00", "FP"},    {"930", "90.00", "G"},       {"777", "12.50", ""},
                {"888", "22.50", ""},       {"1", "10.00", ""},          {"800", "200.00", "TV"}};
    }

    // Null pointers for tier or for the two top-up prices are bound as SQL NULL. Tax, warranty and
    // battery size are fixed, and the same key fills DEVICE_PK and OBJECT_ID.
    qint64 AddDevice(const char* code, const char* tier, bool topUp = false, bool dispensingFee = true,
                     const char* ohsPays = "0", const char* binauralTopUp = nullptr,
                     const char* monauralTopUp = nullptr)
    {
        // GEN_ID steps the Firebird generator by one and reads it back from the one-row
        // RDB$DATABASE table, so each call gets a new key.
        const qint64 key = Scalar("SELECT GEN_ID(DEVICES_GEN, 1) FROM RDB$DATABASE").toLongLong();
        Exec("INSERT INTO DEVICES (DEVICE_PK, OBJECT_ID, MODEL, DEVICE_CODE, TIER, TOP_UP, DISPENSING_FEE, "
             "OHS_PAYS, TAX, PRICE_BINAURAL_TOP_UP, PRICE_MONAURAL_TOP_UP, WARRANTY_OHS, BATTERY_SIZE, IS_ACTIVE) "
             "VALUES (:K, :K, :C, :C, :T, :U, :D, :O, 0, :B, :M, 36, '312', 'T')",
             {{"K", key}, {"C", code}, {"T", tier ? QVariant(tier) : QVariant()}, {"U", topUp ? "T" : "F"},
              {"D", dispensingFee ? "T" : "F"}, {"O", Money(ohsPays)},
              {"B", binauralTopUp ? Money(binauralTopUp) : QVariant()},
              {"M", monauralTopUp ? Money(monauralTopUp) : QVariant()}});
        return key;
    }

    struct TClient
    {
        // Defaults for a client with a voucher, not DVA-eligible, without top-up, and with 3-FAHL
        // values of 45 and 50. An empty Voucher is stored as NULL.
        QString Voucher = QStringLiteral("ABCDE12345-15012021");
        bool Dva = false;
        bool TopUp = false;
        QVariant Left3Fahl = 45;
        QVariant Right3Fahl = 50;
    };
    // A client made current in `Clients`, with `Claims` open on it.
    qint64 AddClient(const TClient& client)
    {
        // OBJECT_ID is a fixed prefix plus the key padded to 12 digits, e.g. key 7 ends in
        // 000000000007.
        const qint64 key = Scalar("SELECT GEN_ID(CLIENTS_GEN, 1) FROM RDB$DATABASE").toLongLong();
        Exec("INSERT INTO CLIENTS (CLIENT_PK, OBJECT_ID, FAMILY_NAME, GIVEN_NAME, OHS_NUMBER, DVA_ELIGIBLE, "
             "TOP_UP, L_3FAHL, R_3FAHL) VALUES (:K, :ID, 'Page', 'Ann', :V, :D, :T, :L, :R)",
             {{"K", key}, {"ID", QStringLiteral("C0FFEE00-0000-4000-8000-%1").arg(key, 12, 10, QChar(u'0'))},
              {"V", client.Voucher.isEmpty() ? QVariant() : client.Voucher}, {"D", client.Dva ? "T" : "F"},
              {"T", client.TopUp ? "T" : "F"}, {"L", client.Left3Fahl}, {"R", client.Right3Fahl}});
        // Close, set the SQL, bind, then open, in that order, so Clients holds just this one
        // client.
        Dm.Clients.Close();
        Dm.Clients.SetSql("SELECT * FROM CLIENTS WHERE CLIENT_PK = :CLIENT_PK");
        Dm.Clients.SetParam("CLIENT_PK", key);
        Dm.Clients.Open();
        // Claims is opened only on the first call; later calls leave it as it is.
        if (!Dm.Claims.IsOpen())
            Dm.Claims.Open();
        return key;
    }

    // A claim on file as an earlier session saved it.
    qint64 AddSavedClaim(qint64 client, const char* item, const QDate& serviceDate)
    {
        // Site, practitioner and authorised person are fixed, and CLIENT_ID is always 'X'. The
        // refresh lets an open Claims see the new row.
        const qint64 key = Scalar("SELECT GEN_ID(CLAIMS_GEN, 1) FROM RDB$DATABASE").toLongLong();
        Exec("INSERT INTO CLAIMS (CLAIM_PK, OBJECT_ID, CLIENT_PK, CLIENT_ID, ITEM, SERVICE_DATE, SITE_NUMBER, "
             "PRACTITIONER_NUMBER, AUTHORISED_PERSON) VALUES (:K, :ID, :C, 'X', :I, :D, 'S1', 'P1', 'AP')",
             {{"K", key}, {"ID", QStringLiteral("C1A1AA00-0000-4000-8000-%1").arg(key, 12, 10, QChar(u'0'))},
              {"C", client}, {"I", item}, {"D", serviceDate}});
        if (Dm.Claims.IsOpen())
            Dm.Claims.Refresh();
        return key;
    }

    // A new claim with what every claim needs, the service date entered before the item.
    void NewClaim(const QDate& serviceDate, const char* item)
    {
        // Appends a new record to Claims and fills the fields every claim needs, one at a time in
        // this order.
        Dm.Claims.Append();
        Set("SITE_NUMBER", "S1");
        Set("PRACTITIONER_NUMBER", "P1");
        Set("AUTHORISED_PERSON", "Alex");
        Set("SERVICE_DATE", serviceDate);
        Set("ITEM", item);
    }
    // Set and Get act on the current Claims record, by field name.
    void Set(const char* field, const QVariant& value) { Dm.Claims.FieldByName(field).SetValue(value); }
    QVariant Get(const char* field) { return Dm.Claims.FieldValue(field); }
    // Gives "null" for a null field, otherwise the field's decimal value as text.
    QString MoneyText(const char* field)
    {
        const QVariant v = Get(field);
        return v.isNull() ? QStringLiteral("null") : Dm.Claims.FieldByName(field).AsDecimal().ToString();
    }
    // Messages of the given kind shown so far, in order.
    QStringList Shown(TMessageKind kind) const
    {
        QStringList texts;
        for (const auto& record : Messages.Records())
            if (record.What == TScriptedMessenger::TWhat::Message && record.Kind == kind)
                texts << record.Text;
        return texts;
    }
};
