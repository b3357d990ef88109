/*
 * Runs the command-line program as a separate process against a prepared database and checks its
 * JSON output, exit codes and what it stored. TFixture builds a database with one schedule of two
 * items, fees, a tier, a device and a client, then closes its connection so that the program can
 * open the file. Price writes the claim JSON to a file and runs "claims price" on it; Json parses
 * the program's standard output. Across the tests, exit code 0 goes with success, 2 with input the
 * program rejects, and 3 with a claim it stops or a copy it refuses.
 */
#include "core/db/TDecimal.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/SqlHelpers.h"
#include "tests/support/TTestDatabase.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

namespace {

// A database with one year's schedule, a device and a client, closed so that the program can open it.
struct TFixture
{
    TTestDatabase Database;
    // The client's key, read from the generator before the insert so the tests can put it into
    // their JSON.
    qint64 Client = 0;

    TFixture()
    {
        TConnection& db = Database.Db();
        using TestSql::Exec;
        // Cleared first so that the one fee row below is the only one the pricing sees.
        Exec(db, "DELETE FROM OHS_FEES");
        // Item 700 is a maintenance item, and 750 a fitting item that also needs a current
        // voucher, since NEED_CURRENT_VOUCHER takes the same :F value.
        for (const auto& [item, amount, fitting, maintenance] :
             {std::tuple{"700", "40.00", "F", "T"}, std::tuple{"750", "300.00", "T", "F"}})
            Exec(db,
                 "INSERT INTO ITEMS (SCHEDULE_DATE, ITEM, ITEM_AMOUNT, ITEM_TAX, FITTING_ITEM, MAINTENANCE_ITEM, "
                 "NEED_CURRENT_VOUCHER, IS_ACTIVE) VALUES ('2023-07-01', :I, :A, 0, :F, :M, :F, 'T')",
                 {{"I", item}, {"A", QVariant::fromValue(TDecimal::Parse(amount))}, {"F", fitting},
                  {"M", maintenance}});
        Exec(db, "INSERT INTO OHS_FEES (SCHEDULE_DATE, FEE, FEE_TOPUP, FEE_DVA_TOPUP, DISPENSING_FEE, "
                 "REPLACEMENT_FEE) VALUES ('2023-07-01', 50, 60, 18.4, 55, 100)");
        // Tier C2's amount of 800 becomes the device's L_AMOUNT of 800.00.
        Exec(db, "INSERT INTO TIERS (SCHEDULE_DATE, CODE, TIER, TIER_AMOUNT, TIER_TAX, IS_ACTIVE) VALUES "
                 "('2023-07-01', 'C2', 'C2', 800, 0, 'T')");
        // Device AB1 on tier C2 with its dispensing fee flag set, which brings the 55
        // DISPENSING_FEE in as L_BTE_FEE.
        Exec(db, "INSERT INTO DEVICES (DEVICE_PK, OBJECT_ID, MODEL, DEVICE_CODE, TIER, DISPENSING_FEE, IS_ACTIVE) "
                 "VALUES (7, 'd', 'Aria', 'AB1', 'C2', 'T', 'T')");
        Client = TestSql::Scalar(db, "SELECT GEN_ID(CLIENTS_GEN, 1) FROM RDB$DATABASE").toLongLong();
        Exec(db, "INSERT INTO CLIENTS (CLIENT_PK, OBJECT_ID, FAMILY_NAME, OHS_NUMBER, L_3FAHL, R_3FAHL) VALUES "
                 "(:K, 'C0FFEE00-0000-4000-8000-000000000001', 'Page', 'ABCDE12345-15012021', 40, 45)",
                 {{"K", Client}});
        db.Close();
    }

    TProgramRun Price(const QByteArray& json)
    {
        const QString input = Database.TempDir() + "/claim.json";
        QFile file(input);
        // qFatal ends the whole test run, since no claim can be priced without the input file.
        if (!file.open(QIODevice::WriteOnly))
            qFatal("cannot write the input");
        file.write(json);
        file.close();
        // Each call overwrites the same claim.json, so inputs do not pile up across calls within a
        // test.
        return RunProgram(QStringLiteral(QUENVAR_CLI), {"claims", "price", "--db", Database.Path(), "--input", input});
    }
};

QJsonObject Json(const TProgramRun& run)
{
    // Output that is not JSON gives an empty object, so the checks that follow fail on empty
    // values rather than crashing.
    return QJsonDocument::fromJson(run.Out).object();
}

} // namespace

class TstClaimPriceCli : public QObject
{
    Q_OBJECT
private slots:
    void FittingClaimPricedAndChecked();
    void ItemOffTheScheduleStops();
    void SavedWhenAsked();
    void WrongInput();
    void HelpDescribesTheInput();
    void ScheduleCopy();
};

void TstClaimPriceCli::FittingClaimPricedAndChecked()
{
    TFixture f;
    const TProgramRun run = f.Price(QStringLiteral(R"({"client": %1, "service_date": "2024-05-22", "item": "750",
        "site_number": "S1", "practitioner_number": "P1", "authorised_person": "Alex",
        "left": {"device_code": "AB1", "serial_number": "S123"}})")
                                        .arg(f.Client)
                                        .toUtf8());
    // On failure the message shows both stderr and stdout of the run.
    QVERIFY2(run.ExitCode == 0, qPrintable(run.Err + run.Out));
    const QJsonObject result = Json(run);
    QCOMPARE(result.value("outcome").toString(), QStringLiteral("passed"));
    const QJsonObject claim = result.value("claim").toObject();
    QCOMPARE(claim.value("ITEM_AMOUNT").toString(), QStringLiteral("300.00"));
    // Fourteen days before the service date in the input.
    QCOMPARE(claim.value("L_FITTING_DATE").toString(), QStringLiteral("2024-05-08"));
    QCOMPARE(claim.value("L_AMOUNT").toString(), QStringLiteral("800.00"));
    QCOMPARE(claim.value("L_BTE_FEE").toString(), QStringLiteral("55.00"));
    // Zero because item 750 is not flagged as a maintenance item.
    QCOMPARE(claim.value("MAINTENANCE_AMOUNT").toString(), QStringLiteral("0.00"));
    QCOMPARE(claim.value("OHS_NUMBER").toString(), QStringLiteral("ABCDE12345-15012021"));
    // The voucher is 40 months old and no test is on file.
    const QJsonArray messages = result.value("messages").toArray();
    QVERIFY(!messages.isEmpty());
    QCOMPARE(messages.first().toObject().value("kind").toString(), QStringLiteral("warning"));
    QVERIFY(messages.first().toObject().value("text").toString().startsWith("The last test item was more than 3"));
    // Nothing was stored.
    QCOMPARE(TestSql::Scalar(f.Database.Db(), "SELECT COUNT(*) FROM CLAIMS").toInt(), 0);
}

void TstClaimPriceCli::ItemOffTheScheduleStops()
{
    TFixture f;
    const TProgramRun run =
        f.Price(QStringLiteral(R"({"client": %1, "service_date": "2024-07-01", "item": "700"})").arg(f.Client).toUtf8());
    // Only one schedule date exists in ITEMS, and as the message shows, item 700 has no row at the
    // schedule date this service date needs.
    QCOMPARE(run.ExitCode, 3);
    const QJsonObject result = Json(run);
    QCOMPARE(result.value("outcome").toString(), QStringLiteral("stopped"));
    QCOMPARE(result.value("messages").toArray().last().toObject().value("text").toString(),
             QStringLiteral("Item 700 not listed with a Schedule Date of 01/07/2024!\n\nThe item list must be "
                            "updated before this claim can be entered..."));
}

void TstClaimPriceCli::SavedWhenAsked()
{
    TFixture f;
    const TProgramRun run = f.Price(QStringLiteral(R"({"client": %1, "service_date": "2024-05-22", "item": "700",
        "site_number": "S1", "practitioner_number": "P1", "authorised_person": "Alex", "save": true})")
                                        .arg(f.Client)
                                        .toUtf8());
    QVERIFY2(run.ExitCode == 0, qPrintable(run.Err + run.Out));
    const QJsonObject result = Json(run);
    QCOMPARE(result.value("outcome").toString(), QStringLiteral("saved"));
    // CLAIM_PK, ITEM and MAINTENANCE_AMOUNT are joined into one string, so one query checks the
    // key from the output, the item and the stored amount.
    QCOMPARE(TestSql::Scalar(f.Database.Db(), "SELECT CLAIM_PK || ITEM || MAINTENANCE_AMOUNT FROM CLAIMS").toString(),
             QString::number(result.value("claim_pk").toInteger()) + "70050.00");
}

void TstClaimPriceCli::WrongInput()
{
    TFixture f;
    // Each of these inputs exits with 2: text that is not JSON, no client, a client key not in
    // CLIENTS, and a date not in YYYY-MM-DD form.
    QCOMPARE(f.Price("not json").ExitCode, 2);
    QCOMPARE(f.Price(R"({"item": "700"})").ExitCode, 2);
    QCOMPARE(f.Price(R"({"client": 987654})").ExitCode, 2);
    const TProgramRun badDate =
        f.Price(QStringLiteral(R"({"client": %1, "service_date": "22/05/2024"})").arg(f.Client).toUtf8());
    QCOMPARE(badDate.ExitCode, 2);
    QVERIFY(badDate.Err.contains("service_date takes a date as YYYY-MM-DD"));
}

void TstClaimPriceCli::HelpDescribesTheInput()
{
    // Needs no database. The help must name the input keys and the "outcome" key of the result.
    const TProgramRun run = RunProgram(QStringLiteral(QUENVAR_CLI), {"claims", "--help"});
    QCOMPARE(run.ExitCode, 0);
    for (const char* key : {"\"client\"", "\"service_date\"", "\"device_code\"", "\"answers\"", "\"outcome\""})
        QVERIFY2(run.Out.contains(key), key);
}

void TstClaimPriceCli::ScheduleCopy()
{
    TFixture f;
    const QString cli = QStringLiteral(QUENVAR_CLI);
    const TProgramRun run = RunProgram(cli, {"schedule", "copy", "--db", f.Database.Path(), "--to", "2024-07-01"});
    QVERIFY2(run.ExitCode == 0, qPrintable(run.Err));
    // Both item rows of the one existing schedule are copied to the new date.
    QVERIFY(run.Out.contains("Items: 2 row(s) copied from 2023-07-01"));
    QCOMPARE(TestSql::Scalar(f.Database.Db(), "SELECT COUNT(*) FROM ITEMS WHERE SCHEDULE_DATE = '2024-07-01'").toInt(),
             2);
    // The test connection is closed again before the program opens the file a second time.
    f.Database.Db().Close();
    const TProgramRun again = RunProgram(cli, {"schedule", "copy", "--db", f.Database.Path(), "--to", "2024-07-01"});
    // A second copy to a date that already has rows exits with 3.
    QCOMPARE(again.ExitCode, 3);
    // A date that is not in YYYY-MM-DD form is rejected as input, exit code 2.
    QCOMPARE(RunProgram(cli, {"schedule", "copy", "--db", f.Database.Path(), "--to", "July"}).ExitCode, 2);
}

// No widgets are created here, so a core application is enough.
QTEST_GUILESS_MAIN(TstClaimPriceCli)
#include "tst_ClaimPriceCli.moc"
