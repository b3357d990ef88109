/*
 * Checks the SQL that ClientSearch builds from criteria against answers worked out in C++. One
 * TPractice is built on first use and shared by all tests, because creating the demo practice is
 * slow. It holds the database plus two extra clients whose names contain % and _ and whose address
 * and phone fields are partly empty. Its constructor takes a snapshot of every CLIENTS row. Each
 * data row pairs criteria with a predicate over that snapshot: Search runs the built statement,
 * Expected filters the snapshot, and the two key sets must agree.
 */
#include "app/TDemoPractice.h"
#include "clients/ClientSearch.h"
#include "core/data/TDataSession.h"
#include "core/data/TDataset.h"
#include "core/messages/TScriptedMessenger.h"
#include "tests/support/SqlHelpers.h"
#include "tests/support/TTestDatabase.h"

#include <QSet>
#include <QTest>
#include <functional>
#include <memory>

using TestSql::Exec;
using TestSql::Scalar;

namespace {

// One snapshot row, with the key kept apart and the other columns stored by name.
struct TClientRow
{
    qint64 Key;
    QVariantMap Values;
};

// The demo practice and a few clients of our own whose names and numbers test the edges.
struct TPractice
{
    TTestDatabase Database;
    TScriptedMessenger Messages;
    // Declared after Messages, so the scope is built from a messenger that already exists, since
    // members are constructed in declaration order.
    TMessengerScope Scope{Messages};
    QList<TClientRow> Rows;

    TPractice()
    {
        // The two inserts after the build add the edge-case clients under the fixed keys 900001
        // and 900002, which later tests locate.
        TDemoPractice(Database.Db(), {300, 7, QDate(2026, 6, 1)}).Build();
        // SM%ITH has a literal percent sign and a NULL ACTIVE_CLIENT. The second client is marked
        // F, has only ADDRESS_LINE_2 and has no phones.
        Exec(Database.Db(),
             "INSERT INTO CLIENTS (CLIENT_PK, FAMILY_NAME, GIVEN_NAME, ADDRESS_LINE_1, CITY, POSTCODE, "
             "PHONE_1, PHONE_2, ACTIVE_CLIENT) VALUES (900001, 'SM%ITH', 'Percent', '1 Main St', 'BONDI', "
             "'2026', '02 9999 1111', '0412 345 678', NULL)");
        Exec(Database.Db(),
             "INSERT INTO CLIENTS (CLIENT_PK, FAMILY_NAME, GIVEN_NAME, ADDRESS_LINE_2, CITY, ACTIVE_CLIENT, "
             "ACCOUNT_ID) VALUES (900002, 'Smith', 'Under_score', 'Unit 2', 'Manly', 'F', 'ACC-77')");
        // The snapshot is taken after every insert, so Expected sees the same rows the searches
        // query.
        TTransaction tr(Database.Db());
        TStatement all(
            tr, "SELECT CLIENT_PK, FAMILY_NAME, GIVEN_NAME, PREFERRED_NAME, DOB, OHS_NUMBER, CITY, "
                "POSTCODE, PHONE_1, PHONE_2, SITE_PK, OBJECT_ID, ACCOUNT_ID, ACTIVE_CLIENT FROM CLIENTS");
        all.Execute();
        while (all.Next()) {
            // Column 0 is CLIENT_PK; the loop from 1 stores the other columns under the names the
            // predicates read.
            TClientRow row{all.Value(0).toLongLong(), {}};
            for (int i = 1; i < all.ColumnCount(); ++i)
                row.Values.insert(all.Column(i).Name, all.Value(i));
            Rows << row;
        }
    }

    // Binds every named parameter of the built statement and collects CLIENT_PK from each row in
    // the order the query returns them.
    QList<qint64> Search(const TSearchStatement& statement)
    {
        TTransaction tr(Database.Db());
        TStatement query(tr, statement.Sql);
        for (auto it = statement.Params.begin(); it != statement.Params.end(); ++it)
            query.SetParam(it.key(), it.value());
        query.Execute();
        QList<qint64> keys;
        while (query.Next())
            keys << query.Value(QStringLiteral("CLIENT_PK")).toLongLong();
        return keys;
    }

    // The clients a search should find, worked out here row by row.
    QSet<qint64> Expected(const std::function<bool(const QVariantMap&)>& keep) const
    {
        QSet<qint64> keys;
        for (const TClientRow& row : Rows)
            if (keep(row.Values))
                keys << row.Key;
        return keys;
    }
};

// Upper-cases the stored value but not text, so callers pass the prefix in capitals. A NULL column
// becomes an empty string, which fails any non-empty prefix.
bool Starts(const QVariantMap& row, const char* column, const QString& text)
{
    return row.value(column).toString().toUpper().startsWith(text);
}

// One shared practice for every search: building it is the slow part.
std::unique_ptr<TPractice> g_practice;
// Builds the practice on first use; cleanupTestCase destroys it, and the test database with it,
// once the last test has run.
TPractice& Practice()
{
    if (!g_practice)
        g_practice = std::make_unique<TPractice>();
    return *g_practice;
}

using TKeep = std::function<bool(const QVariantMap&)>;

} // namespace

// Registering these types lets QTest::addColumn and QFETCH carry the criteria and predicates
// through data rows.
Q_DECLARE_METATYPE(TClientSearchCriteria)
Q_DECLARE_METATYPE(TKeep)

class TstClientSearch : public QObject
{
    Q_OBJECT
private slots:
    void FindsWhatTheCriteriaSay_data();
    void FindsWhatTheCriteriaSay();
    void ClientPkAloneAndChecked();
    void ResultColumnsAndOrder();
    void ExternalSearchAndNew();
    void cleanupTestCase() { g_practice.reset(); }
};

void TstClientSearch::FindsWhatTheCriteriaSay_data()
{
    QTest::addColumn<TClientSearchCriteria>("criteria");
    QTest::addColumn<TKeep>("keep");
    QTest::addColumn<bool>("someFound");

    TClientSearchCriteria c;
    // Default criteria carry no condition, so every client must come back.
    QTest::newRow("no criteria, all") << c << TKeep([](const QVariantMap&) { return true; }) << true;
    c = {};
    c.FamilyName = "SMI";
    QTest::newRow("family name prefix")
        << c << TKeep([](const QVariantMap& r) { return Starts(r, "FAMILY_NAME", "SMI"); }) << true;
    // c is not reset here, so only FamilyName changes, and the lower-case text must behave like
    // the prefix SM.
    c.FamilyName = "sm";
    QTest::newRow("typed in lower case")
        << c << TKeep([](const QVariantMap& r) { return Starts(r, "FAMILY_NAME", "SM"); }) << true;
    // With % taken literally only SM%ITH qualifies, and someFound requires that it is found.
    c.FamilyName = "SM%";
    QTest::newRow("percent is a plain character")
        << c << TKeep([](const QVariantMap& r) { return Starts(r, "FAMILY_NAME", "SM%"); }) << true;
    c = {};
    c.GivenName = "UNDER_";
    QTest::newRow("underscore is a plain character")
        << c << TKeep([](const QVariantMap& r) { return Starts(r, "GIVEN_NAME", "UNDER_"); }) << true;
    c = {};
    c.Phone = "04";
    QTest::newRow("phone matches the second number") << c << TKeep([](const QVariantMap& r) {
        return Starts(r, "PHONE_1", "04") || Starts(r, "PHONE_2", "04");
    }) << true;
    c = {};
    c.Postcode = "20";
    c.Active = TClientSearchCriteria::TActive::Active;
    // A NULL ACTIVE_CLIENT reads as an empty string, which is not F. So SM%ITH, with postcode
    // 2026, counts as active.
    QTest::newRow("postcode, active (unmarked counts as active)") << c << TKeep([](const QVariantMap& r) {
        return Starts(r, "POSTCODE", "20") && r.value("ACTIVE_CLIENT").toString() != u"F";
    }) << true;
    c = {};
    c.Active = TClientSearchCriteria::TActive::Inactive;
    QTest::newRow("inactive") << c << TKeep([](const QVariantMap& r) {
        return r.value("ACTIVE_CLIENT").toString() == u"F";
    }) << true;
    c = {};
    c.FamilyName = "SMITH";
    c.City = "man";
    c.AccountId = "ACC-7";
    // All three prefixes must hold at once; the Under_score client, in Manly with ACC-77,
    // satisfies them.
    QTest::newRow("all conditions hold together") << c << TKeep([](const QVariantMap& r) {
        return Starts(r, "FAMILY_NAME", "SMITH") && Starts(r, "CITY", "MAN") &&
               Starts(r, "ACCOUNT_ID", "ACC-7");
    }) << true;
    c = {};
    c.OhsNumber = "A";
    c.SitePk = 1;
    QTest::newRow("voucher and location") << c << TKeep([](const QVariantMap& r) {
        // someFound is false, so an empty result passes as long as the predicate also finds
        // nothing.
        return Starts(r, "OHS_NUMBER", "A") && r.value("SITE_PK") == 1;
    }) << false;
    c = {};
    c.DateOfBirth = QDate(1950, 1, 1);
    QTest::newRow("date of birth") << c << TKeep([](const QVariantMap& r) {
        return r.value("DOB") == QDate(1950, 1, 1);
    }) << false;
    c = {};
    // Forty characters are more than the column holds, so nothing can match, and building the
    // search must not fail either.
    c.FamilyName = QString(40, 'S');
    QTest::newRow("longer than the column finds nothing")
        << c << TKeep([](const QVariantMap&) { return false; }) << false;
}

// Each search gives exactly the clients the criteria describe, worked out independently.
void TstClientSearch::FindsWhatTheCriteriaSay()
{
    QFETCH(TClientSearchCriteria, criteria);
    QFETCH(TKeep, keep);
    QFETCH(bool, someFound);
    TPractice& practice = Practice();
    const QList<qint64> found = practice.Search(ClientSearch::Build(criteria));
    const QSet<qint64> expected = practice.Expected(keep);
    // The set comparison checks membership, and the size comparison catches a key returned twice,
    // which the set would hide.
    QCOMPARE(QSet<qint64>(found.begin(), found.end()), expected);
    QCOMPARE(found.size(), expected.size());
    if (someFound)
        QVERIFY(!found.isEmpty());
}

void TstClientSearch::ClientPkAloneAndChecked()
{
    TPractice& practice = Practice();
    TClientSearchCriteria criteria;
    // The padded key is trimmed and then replaces every other criterion, including the name and
    // the Inactive filter.
    criteria.ClientPk = " 5 ";
    criteria.FamilyName = "ZZZ";
    criteria.Active = TClientSearchCriteria::TActive::Inactive;
    const TSearchStatement statement = ClientSearch::Build(criteria);
    QCOMPARE(statement.Where, QStringLiteral("C.CLIENT_PK = :CLIENT_PK"));
    QCOMPARE(practice.Search(statement), QList<qint64>{5});
    // Letters, a sign, a fraction and an oversized number are each refused with ERefusal while the
    // statement is built.
    for (const char* bad : {"12a", "-3", "1.5", "99999999999"}) {
        criteria.ClientPk = bad;
        QVERIFY_THROWS_EXCEPTION(ERefusal, ClientSearch::Build(criteria));
    }
    QCOMPARE(ClientSearch::CountText(302), QStringLiteral("302 records"));
}

void TstClientSearch::ResultColumnsAndOrder()
{
    TPractice& practice = Practice();
    TDataSession session(practice.Database.Db());
    // A TDataset opened on the built SQL exposes the derived LIST_NAME, ADDRESS and PHONE columns
    // along with the raw ones.
    TDataset result(session, QStringLiteral("qrySearch"));
    TClientSearchCriteria criteria;
    criteria.FamilyName = "SM";
    const TSearchStatement statement = ClientSearch::Build(criteria);
    result.SetSql(statement.Sql);
    for (auto it = statement.Params.begin(); it != statement.Params.end(); ++it)
        result.SetParam(it.key(), it.value());
    result.Open();
    result.FetchAll();
    QString previous;
    for (int row = 0; row < result.RowCount(); ++row) {
        const QString name = result.ValueAt(row, result.FieldByName("LIST_NAME").Index()).toString();
        // Rows must come back in ascending LIST_NAME order, and the message shows the first pair
        // out of order.
        QVERIFY2(previous <= name, qPrintable(previous + " > " + name));
        previous = name;
    }
    QVERIFY(result.Locate("CLIENT_PK", 900001));
    // ADDRESS joins the address line to city and postcode with a newline, and city to postcode
    // with one space; PHONE joins both numbers with a newline.
    QCOMPARE(result.FieldByName("ADDRESS").AsString(), QStringLiteral("1 Main St\nBONDI 2026"));
    QCOMPARE(result.FieldByName("PHONE").AsString(), QStringLiteral("02 9999 1111\n0412 345 678"));
    QVERIFY(result.Locate("CLIENT_PK", 900002));
    QCOMPARE(result.FieldByName("ADDRESS").AsString(), QStringLiteral("Unit 2\nManly"));
    QVERIFY(result.FieldByName("PHONE").IsNull());
    QCOMPARE(result.FieldByName("ACCOUNT_ID").AsString(), QStringLiteral("ACC-77"));
    result.Close();
    session.Release();
}

void TstClientSearch::ExternalSearchAndNew()
{
    TPractice& practice = Practice();
    Exec(practice.Database.Db(),
         "INSERT INTO EXTERNAL_CLIENTS (CLIENT_PK, FAMILY_NAME, GIVEN_NAME, LOOKUP_ID, EXTERNAL_ID) VALUES "
         "(1, 'Ext', 'One', 'L1', 'E%1')");
    Exec(practice.Database.Db(),
         "INSERT INTO EXTERNAL_CLIENTS (CLIENT_PK, FAMILY_NAME, GIVEN_NAME, LOOKUP_ID, EXTERNAL_ID) VALUES "
         "(2, 'Ext', 'Two', 'L2', 'E21')");
    TExternalClientSearchCriteria criteria;
    criteria.FamilyName = "EXT";
    criteria.ExternalId = "E%";
    // E% is matched literally, so E%1 starts with it and E21 does not.
    QCOMPARE(practice.Search(ClientSearch::BuildExternal(criteria)), QList<qint64>{1});
    criteria.LookupId = "L2";
    QVERIFY(practice.Search(ClientSearch::BuildExternal(criteria)).isEmpty());
    // Clear empties the other criteria but keeps FamilyName, so the next search finds both Ext
    // rows.
    criteria.Clear();
    QCOMPARE(criteria.FamilyName, QStringLiteral("EXT"));
    QVERIFY(criteria.ExternalId.isEmpty() && criteria.LookupId.isEmpty());
    QCOMPARE(practice.Search(ClientSearch::BuildExternal(criteria)), (QList<qint64>{1, 2}));
    criteria.ClientPk = "2";
    // A client key alone makes the WHERE just the key condition, without the C. alias used for
    // CLIENTS.
    QCOMPARE(ClientSearch::BuildExternal(criteria).Where, QStringLiteral("CLIENT_PK = :CLIENT_PK"));
}

QTEST_GUILESS_MAIN(TstClientSearch)
#include "tst_ClientSearch.moc"
