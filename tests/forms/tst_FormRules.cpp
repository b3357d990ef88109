/*
 * Runs the form rules (tag filtering, record duplication, postcode proposal, text trimming) and
 * the table browser's catalogue and import helpers against a demo practice database that is built
 * once in initTestCase. All slots share one database, data session and messenger scope, so what
 * one slot writes stays for the later ones. Tables created here persist, and TITLES rows added by
 * the import slot are why the rollback slot counts TITLES afresh instead of assuming a total.
 * Datasets come from Open and are read back through Keys. Import failures arrive as ERefusal, and
 * the tests check its text.
 */
#include "app/TDemoPractice.h"
#include "core/data/TDataSession.h"
#include "core/data/TDataset.h"
#include "core/data/TDatasetRules.h"
#include "core/data/TField.h"
#include "core/messages/TScriptedMessenger.h"
#include "core/routines/TDataPacket.h"
#include "forms/logic/FormRules.h"
#include "forms/logic/TableBrowser.h"
#include "tests/support/SqlHelpers.h"
#include "tests/support/TTestDatabase.h"

#include <QRegularExpression>
#include <QTest>

using TestSql::Exec;
using TestSql::Scalar;

// The rules the base forms apply to their datasets, and the table browser's catalogue and import work, on
// a real database without a screen.
class TstFormRules : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void FilterTagsOffersTheRecordsTags_data();
    void FilterTagsOffersTheRecordsTags();
    void DuplicateRecordLeavesTheKeyToTheGenerator();
    void TrimTextFieldsAndPostcode();
    void PrimaryKeyByConstraintType();
    void ImportChecksColumnsAndUpserts();
    void ImportRollsBackOnAFailingRow();

private:
    std::unique_ptr<TTestDatabase> m_database;
    // Declared after m_database, so it is destroyed before the database it was built from.
    std::unique_ptr<TDataSession> m_session;
    TScriptedMessenger m_messages;
    // Declared after m_messages, so the scope is torn down before the messenger it installs.
    std::unique_ptr<TMessengerScope> m_scope;
    TConnection& Db() { return m_database->Db(); }
    std::unique_ptr<TDataset> Open(const QString& sql)
    {
        // Each call makes a fresh dataset named "Query" on the shared session, so tests never see
        // one another's filters or cursor.
        auto dataset = std::make_unique<TDataset>(*m_session, QStringLiteral("Query"));
        dataset->SetSql(sql);
        dataset->Open();
        return dataset;
    }
    QList<int> Keys(TDataset& dataset, const QString& field)
    {
        QList<int> keys;
        // Every row is fetched before RowCount is read, so the loop covers the whole result.
        dataset.FetchAll();
        for (int row = 0; row < dataset.RowCount(); ++row)
            keys << dataset.RowValue(row, field).toInt();
        // Sorting makes the comparison ignore the query's ORDER BY DESCRIPTION, so only which tags
        // are present matters.
        std::sort(keys.begin(), keys.end());
        return keys;
    }
};

void TstFormRules::initTestCase()
{
    m_database = std::make_unique<TTestDatabase>();
    // Fixed client count, seed and today's date keep the demo data the same on every run.
    TDemoPractice::TOptions options;
    options.Clients = 25;
    options.Seed = 3;
    options.Today = QDate(2026, 11, 20);
    TDemoPractice(Db(), options).Build();
    m_session = std::make_unique<TDataSession>(Db());
    m_scope = std::make_unique<TMessengerScope>(m_messages);
    // The table is emptied and refilled with four tags: one for no table, an active one keyed to
    // claims in lower case, an inactive one for CLAIMS, and one for ORDERS.
    Exec(Db(), "DELETE FROM TAGS");
    Exec(Db(), "INSERT INTO TAGS (TAG, DESCRIPTION, TABLE_NAME, IS_ACTIVE) VALUES (1, 'General', NULL, 'T')");
    Exec(Db(), "INSERT INTO TAGS (TAG, DESCRIPTION, TABLE_NAME, IS_ACTIVE) VALUES (2, 'Claim follow-up', 'claims', 'T')");
    Exec(Db(), "INSERT INTO TAGS (TAG, DESCRIPTION, TABLE_NAME, IS_ACTIVE) VALUES (3, 'Old claim tag', 'CLAIMS', 'F')");
    Exec(Db(), "INSERT INTO TAGS (TAG, DESCRIPTION, TABLE_NAME, IS_ACTIVE) VALUES (4, 'Order tag', 'ORDERS', 'T')");
}

void TstFormRules::FilterTagsOffersTheRecordsTags_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<bool>("editing");
    QTest::addColumn<bool>("inserting");
    QTest::addColumn<QList<int>>("offered");
    // Editing an existing claim offers the general tag and both claim tags, the inactive one
    // included, and the lower-case table name still matches.
    QTest::newRow("editing a claim") << "CLAIMS" << true << false << QList<int>{1, 2, 3};
    // On a new record the inactive tag 3 drops out, leaving 1 and 2.
    QTest::newRow("a new claim") << "CLAIMS" << true << true << QList<int>{1, 2};
    // Outside editing no filter applies, so all four tags stay.
    QTest::newRow("browsing") << "CLAIMS" << false << false << QList<int>{1, 2, 3, 4};
    // An empty table name also leaves every tag.
    QTest::newRow("no table") << "" << true << true << QList<int>{1, 2, 3, 4};
    // The quoted text must be compared as a table name, so it matches no tag's table and only the
    // general tag 1 is left.
    QTest::newRow("a quote in the name stays a value") << "CLAIMS' OR 'A' = 'A" << true << false << QList<int>{1};
}

void TstFormRules::FilterTagsOffersTheRecordsTags()
{
    QFETCH(QString, table);
    QFETCH(bool, editing);
    QFETCH(bool, inserting);
    QFETCH(QList<int>, offered);
    auto tags = Open(QStringLiteral("SELECT * FROM TAGS ORDER BY DESCRIPTION"));
    FilterTags(*tags, table, editing, inserting);
    QCOMPARE(Keys(*tags, QStringLiteral("TAG")), offered);
    // Back to every tag, as a screen leaves it when it is hidden.
    FilterTags(*tags, QString(), false, false);
    QCOMPARE(Keys(*tags, QStringLiteral("TAG")), (QList<int>{1, 2, 3, 4}));
}

void TstFormRules::DuplicateRecordLeavesTheKeyToTheGenerator()
{
    // A claim is made for the current client, as on the claim screen.
    TDatasetRules rules;
    auto claims = Open(QStringLiteral("SELECT * FROM CLAIMS ORDER BY CLAIM_PK"));
    QVERIFY(claims->RowCount() > 0);
    // The last claim is current, and its client is located so the rules take their client from the
    // same record.
    claims->Last();
    auto clients = Open(QStringLiteral("SELECT * FROM CLIENTS ORDER BY CLIENT_PK"));
    QVERIFY(clients->Locate(QStringLiteral("CLIENT_PK"), claims->FieldValue(QStringLiteral("CLIENT_PK"))));
    rules.SetClients(clients.get());
    rules.Install(*claims);
    const int lastKey = claims->FieldValue(QStringLiteral("CLAIM_PK")).toInt();
    QVariantMap original;
    // Field values are captured before duplication so they can be compared with the posted copy.
    for (int i = 0; i < claims->DataFieldCount(); ++i)
        original.insert(claims->Field(i).FieldName(), claims->Field(i).Value());
    const int before = Scalar(Db(), "SELECT COUNT(*) FROM CLAIMS").toInt();

    DuplicateRecord(*claims);
    QCOMPARE(claims->State(), TDataset::TState::Insert);
    claims->Post();

    QCOMPARE(Scalar(Db(), "SELECT COUNT(*) FROM CLAIMS").toInt(), before + 1);
    const int newKey = claims->FieldValue(QStringLiteral("CLAIM_PK")).toInt();
    // A key larger than the last one shows that the key came from the generator and was not
    // copied.
    QVERIFY2(newKey > lastKey, qPrintable(QString::number(newKey)));
    const QString objectId = claims->FieldValue(QStringLiteral("OBJECT_ID")).toString();
    // The anchored pattern needs a bare 8-4-4-4-12 hex GUID with no braces, and the next check
    // needs it to differ from the original's.
    QVERIFY(QRegularExpression(QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"),
                               QRegularExpression::CaseInsensitiveOption)
                .match(objectId)
                .hasMatch());
    QVERIFY(objectId != original.value(QStringLiteral("OBJECT_ID")).toString());
    // Every other column as it was (the stamps of a post excepted).
    for (const char* column : {"CLIENT_PK", "CLIENT_ID", "ITEM", "SERVICE_DATE", "ITEM_AMOUNT", "ITEM_TOTAL", "PAID"})
        QCOMPARE(Scalar(Db(), QStringLiteral("SELECT %1 FROM CLAIMS WHERE CLAIM_PK = :K").arg(column),
                        {{"K", newKey}}),
                 original.value(QString::fromLatin1(column)));
}

void TstFormRules::TrimTextFieldsAndPostcode()
{
    // The upsert makes the NORTH PARRAMATTA row exist whatever the demo build put in POSTCODES.
    Exec(Db(), "UPDATE OR INSERT INTO POSTCODES (LOCATION, POSTCODE) VALUES ('NORTH PARRAMATTA', '2151') "
               "MATCHING (LOCATION, POSTCODE)");
    auto suppliers = Open(QStringLiteral("SELECT * FROM SUPPLIERS ORDER BY SUPPLIER"));
    suppliers->Append();
    suppliers->FieldByName(QStringLiteral("OBJECT_ID")).SetValue(QStringLiteral("{4F0C7A4E-8C4B-4C61-9E0B-5D5A7B3C2D11}"));
    suppliers->FieldByName(QStringLiteral("SUPPLIER")).SetValue(QStringLiteral("  Acme Hearing  "));
    suppliers->FieldByName(QStringLiteral("POSTCODE")).SetValue(QStringLiteral("9999"));
    suppliers->FieldByName(QStringLiteral("CITY")).SetValue(QStringLiteral("North Parramatta"));
    // The city is typed in mixed case and the stored location is upper case; a match replaces the
    // placeholder 9999 with 2151.
    ProposePostcode(*suppliers, Db());
    QCOMPARE(suppliers->FieldValue(QStringLiteral("POSTCODE")).toString(), QStringLiteral("2151"));
    // A city the list does not know leaves the postcode alone.
    suppliers->FieldByName(QStringLiteral("CITY")).SetValue(QStringLiteral("Nowhere Creek"));
    ProposePostcode(*suppliers, Db());
    QCOMPARE(suppliers->FieldValue(QStringLiteral("POSTCODE")).toString(), QStringLiteral("2151"));
    // Trimming must strip spaces from both ends, turning "  Acme Hearing  " into "Acme Hearing".
    TrimTextFields(*suppliers);
    QCOMPARE(suppliers->FieldValue(QStringLiteral("SUPPLIER")).toString(), QStringLiteral("Acme Hearing"));
    // Cancelling keeps the test supplier out of the database.
    suppliers->Cancel();
}

void TstFormRules::PrimaryKeyByConstraintType()
{
    // A key the engine names itself (INTEG_nn) is a key all the same; a table without one has none.
    Exec(Db(), "CREATE TABLE ENGINE_KEYED (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(20))");
    Exec(Db(), "CREATE TABLE NO_KEY (CODE VARCHAR(10), NAME VARCHAR(20))");
    // This checks that the engine, not the script, named the key constraint, so the lookup cannot
    // depend on a constraint name.
    QVERIFY(Scalar(Db(), "SELECT RDB$CONSTRAINT_NAME FROM RDB$RELATION_CONSTRAINTS WHERE RDB$RELATION_NAME = "
                         "'ENGINE_KEYED' AND RDB$CONSTRAINT_TYPE = 'PRIMARY KEY'")
                .toString()
                .startsWith(QLatin1String("INTEG_")));
    QCOMPARE(TableBrowser::PrimaryKey(Db(), QStringLiteral("ENGINE_KEYED")), QStringList{QStringLiteral("ID")});
    // A two-column key comes back with both columns, LOCATION first.
    QCOMPARE(TableBrowser::PrimaryKey(Db(), QStringLiteral("POSTCODES")),
             (QStringList{QStringLiteral("LOCATION"), QStringLiteral("POSTCODE")}));
    QVERIFY(TableBrowser::PrimaryKey(Db(), QStringLiteral("NO_KEY")).isEmpty());
    QCOMPARE(TableBrowser::Columns(Db(), QStringLiteral("NO_KEY")),
             (QStringList{QStringLiteral("CODE"), QStringLiteral("NAME")}));
    // Table and order column are both double-quoted in the generated statement.
    QCOMPARE(TableBrowser::BrowseStatement(QStringLiteral("NO_KEY"), QStringLiteral("CODE")),
             QStringLiteral("SELECT * FROM \"NO_KEY\" ORDER BY \"CODE\""));
    QVERIFY(TableBrowser::IsOfferedTable(Db(), QStringLiteral("CLIENTS")));
    QVERIFY(!TableBrowser::IsOfferedTable(Db(), QStringLiteral("USER_ACCESS")));
    // System tables and a name carrying a second statement are both refused as browsable tables.
    QVERIFY(!TableBrowser::IsOfferedTable(Db(), QStringLiteral("RDB$RELATIONS")));
    QVERIFY(!TableBrowser::IsOfferedTable(Db(), QStringLiteral("CLIENTS; DROP TABLE CLIENTS")));
}

namespace {

TDataPacket TitlesPacket(const QStringList& titles, bool extraColumn = false)
{
    TDataPacket packet;
    packet.Name = QStringLiteral("TITLES");
    // TITLE is five characters wide in the packet; rows wider than that are what the rollback test
    // sends.
    packet.Fields << TDataPacketField{QStringLiteral("TITLE"), TFieldType::VarChar, 5, 0, true};
    if (extraColumn)
        packet.Fields << TDataPacketField{QStringLiteral("EXTRA"), TFieldType::VarChar, 5, 0, false};
    for (const QString& title : titles) {
        QVector<QVariant> row{title};
        if (extraColumn)
            row << QStringLiteral("x");
        packet.Rows << row;
    }
    return packet;
}

} // namespace

void TstFormRules::ImportChecksColumnsAndUpserts()
{
    // Making sure 'Dr' is on file gives the later import exactly one row to update.
    Exec(Db(), "UPDATE OR INSERT INTO TITLES (TITLE) VALUES ('Dr') MATCHING (TITLE)");
    const int titles = Scalar(Db(), "SELECT COUNT(*) FROM TITLES").toInt();
    try {
        TableBrowser::ImportPacket(Db(), QStringLiteral("TITLES"), TitlesPacket({QStringLiteral("Xq")}, true));
        QFAIL("a file with an extra column was taken");
    } catch (const ERefusal& refusal) {
        QCOMPARE(refusal.Text(), QString::fromLatin1(TableBrowser::MismatchText));
    }
    // The refused import left TITLES unchanged, so 'Xq' is still new for the next import.
    QCOMPARE(Scalar(Db(), "SELECT COUNT(*) FROM TITLES").toInt(), titles);

    // Two rows, one on file: one update and one insert.
    const auto result =
        TableBrowser::ImportPacket(Db(), QStringLiteral("TITLES"), TitlesPacket({"Dr", "Xq"}));
    QCOMPARE(result.Updated, 1);
    QCOMPARE(result.Inserted, 1);
    QCOMPARE(Scalar(Db(), "SELECT COUNT(*) FROM TITLES").toInt(), titles + 1);

    // A table without a key is matched by its first column.
    Exec(Db(), "CREATE TABLE PLAIN_CODES (CODE VARCHAR(10), NAME VARCHAR(20))");
    Exec(Db(), "INSERT INTO PLAIN_CODES VALUES ('A', 'old')");
    TDataPacket plain;
    // Packet fields are lower case and in the reverse of the table's column order, so matching
    // goes by name, and the table's first column, CODE, serves as the key.
    plain.Fields << TDataPacketField{QStringLiteral("name"), TFieldType::VarChar, 20, 0, false}
                 << TDataPacketField{QStringLiteral("code"), TFieldType::VarChar, 10, 0, false};
    plain.Rows << QVector<QVariant>{QStringLiteral("new"), QStringLiteral("A")}
               << QVector<QVariant>{QStringLiteral("bee"), QStringLiteral("B")};
    const auto plainResult = TableBrowser::ImportPacket(Db(), QStringLiteral("PLAIN_CODES"), plain);
    QCOMPARE(plainResult.Updated, 1);
    QCOMPARE(plainResult.Inserted, 1);
    // Row 'A' now holds the imported name and 'B' was added.
    QCOMPARE(Scalar(Db(), "SELECT NAME FROM PLAIN_CODES WHERE CODE = 'A'").toString(), QStringLiteral("new"));
}

void TstFormRules::ImportRollsBackOnAFailingRow()
{
    const int titles = Scalar(Db(), "SELECT COUNT(*) FROM TITLES").toInt();
    // The second row does not fit the column: the first, already written, goes with it.
    try {
        // "Zz" fits, while the second title is longer than five characters and makes the import
        // fail after "Zz" was written.
        TableBrowser::ImportPacket(Db(), QStringLiteral("TITLES"), TitlesPacket({"Zz", "Far too long a title"}));
        QFAIL("a row the column cannot hold was taken");
    } catch (const ERefusal& refusal) {
        // The refusal text must end with a carriage return followed by the fixed failure line.
        QVERIFY2(refusal.Text().endsWith(QLatin1String("\rData import failed!")), qPrintable(refusal.Text()));
    }
    QCOMPARE(Scalar(Db(), "SELECT COUNT(*) FROM TITLES").toInt(), titles);
    // Neither the count nor a 'Zz' row changed, so the row written first was undone together with
    // the failing one.
    QCOMPARE(Scalar(Db(), "SELECT COUNT(*) FROM TITLES WHERE TITLE = 'Zz'").toInt(), 0);
}

// The tests run without a GUI application, and the moc include is needed because the Q_OBJECT
// class is declared in this file.
QTEST_GUILESS_MAIN(TstFormRules)
#include "tst_FormRules.moc"
