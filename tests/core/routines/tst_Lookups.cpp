/*
 * Tests the lookup routines against reference rows inserted once for the whole test case.
 * initTestCase builds a test database, fills companies, sites, postcodes and practitioners through
 * Insert, and keeps the generated keys as strings. Each data-driven test then calls one routine.
 * Its expected column holds either a short name that the test maps to a stored key, or a literal
 * result such as "-1" or "", which passes through unchanged.
 */
#include "core/db/TConnection.h"
#include "core/db/TStatement.h"
#include "core/db/TTransaction.h"
#include "core/routines/LookupRoutines.h"
#include "tests/support/TTestDatabase.h"

#include <QTest>
#include <memory>

// The lookups against a practice's own reference rows.
class TstLookups : public QObject
{
    Q_OBJECT
private:
    // Created in initTestCase and reset in cleanupTestCase, so every test shares one database and
    // its rows.
    std::unique_ptr<TTestDatabase> m_test;
    QString m_acme, m_quoted, m_accented, m_north, m_northside, m_jane, m_nameless;

    // Binds values to the statement's parameters in order. With a key column it runs the
    // statement, fetches the RETURNING row and reads that column. Each call commits in its own
    // transaction. The result is empty when no key column is given or no row comes back.
    QString Insert(const QString& sql, const QVariantList& values, const QString& keyColumn = {})
    {
        TTransaction tr(m_test->Db());
        TStatement insert(tr, sql);
        for (int i = 0; i < values.size(); ++i)
            insert.Bind(insert.ParamNames().at(i), values.at(i));
        QString key;
        if (keyColumn.isEmpty())
            insert.Execute();
        else if (insert.ExecuteAndFetch())
            key = insert.Value(keyColumn).toString();
        tr.Commit();
        return key;
    }

private slots:
    void initTestCase()
    {
        m_test = std::make_unique<TTestDatabase>();
        const QString company = "INSERT INTO COMPANIES (COMPANY_NAME) VALUES (:NAME) RETURNING COMPANY_PK";
        m_acme = Insert(company, {"Acme Hearing"}, "COMPANY_PK");
        m_quoted = Insert(company, {"O'Brien & Sons"}, "COMPANY_PK");
        m_accented = Insert(company, {QString::fromUtf8("Zoë's Café")}, "COMPANY_PK");
        const QString site = "INSERT INTO SITES (LOCATION) VALUES (:LOCATION) RETURNING SITE_PK";
        m_north = Insert(site, {"North"}, "SITE_PK");
        m_northside = Insert(site, {"Northside"}, "SITE_PK");
        const QString postcode = "INSERT INTO POSTCODES (LOCATION, POSTCODE) VALUES (:LOCATION, :POSTCODE)";
        Insert(postcode, {"SYDNEY", "2001"});
        // 2001 is inserted before 2000, yet the lookup is expected to return 2000, so its result
        // does not follow insertion order.
        Insert(postcode, {"SYDNEY", "2000"});
        Insert(postcode, {"ST KILDA", "3182"});
        const QString practitioner =
            "INSERT INTO PRACTITIONERS (GIVEN_NAME, FAMILY_NAME) VALUES (:GIVEN, :FAMILY) "
            "RETURNING PRACTITIONER_PK";
        m_jane = Insert(practitioner, {"Jane", "Doe"}, "PRACTITIONER_PK");
        // An invalid QVariant stores a NULL given name, which PractitionerName below turns into "
        // Solo" with a leading blank.
        m_nameless = Insert(practitioner, {QVariant(), "Solo"}, "PRACTITIONER_PK");
    }
    void cleanupTestCase() { m_test.reset(); }

    void CompanyKeyByName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected"); // a key's name, or the literal result
        QTest::newRow("exact") << "Acme Hearing"
                               << "acme";
        QTest::newRow("other case") << "ACME hearing"
                                    << "acme";
        QTest::newRow("quote and ampersand") << "o'brien & sons"
                                             << "quoted";
        QTest::newRow("accented letters") << QString::fromUtf8("ZOË'S CAFÉ") << "accented";
        QTest::newRow("no such company") << "Acme"
                                         << "-1";
        QTest::newRow("empty") << ""
                               << "-1";
        QTest::newRow("text that would be SQL") << "x' OR '1'='1"
                                                << "-1";
        // A name of 500 characters, longer than the column, still yields "-1" in the checked
        // result.
        QTest::newRow("longer than the column") << QString(500, u'A') << "-1";
    }
    void CompanyKeyByName()
    {
        QFETCH(QString, name);
        QFETCH(QString, expected);
        const QHash<QString, QString> keys{{"acme", m_acme}, {"quoted", m_quoted}, {"accented", m_accented}};
        // value(expected, expected) falls back to the literal string when expected is not a key
        // name, so "-1" is compared as it stands.
        QCOMPARE(::CompanyKeyByName(m_test->Db(), name), keys.value(expected, expected));
    }

    void SiteKeyByName_data()
    {
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("expected");
        QTest::newRow("other case") << "NORTH"
                                    << "north";
        QTest::newRow("a longer name is another site") << "northside"
                                                       << "northside";
        // This entry yields "-1" even though it is passed as a location name.
        QTest::newRow("the all-locations entry") << "All Locations"
                                                 << "-1";
    }
    void SiteKeyByName()
    {
        QFETCH(QString, location);
        QFETCH(QString, expected);
        const QHash<QString, QString> keys{{"north", m_north}, {"northside", m_northside}};
        QCOMPARE(::SiteKeyByName(m_test->Db(), location), keys.value(expected, expected));
    }

    void PostcodeForLocality_data()
    {
        QTest::addColumn<QString>("locality");
        QTest::addColumn<QString>("expected");
        QTest::newRow("first of several") << "Sydney"
                                          << "2000";
        QTest::newRow("with a blank") << "st kilda"
                                      << "3182";
        QTest::newRow("unknown") << "Atlantis"
                                 << "";
    }
    void PostcodeForLocality()
    {
        QFETCH(QString, locality);
        QFETCH(QString, expected);
        QCOMPARE(::PostcodeForLocality(m_test->Db(), locality), expected);
    }

    void PractitionerName()
    {
        TConnection& db = m_test->Db();
        QCOMPARE(::PractitionerName(db, m_jane.toInt()), QString("Jane Doe"));
        QCOMPARE(::PractitionerName(db, m_nameless.toInt()), QString(" Solo"));
        // An unknown key gives an empty string, and so does a NULL key on the next line.
        QCOMPARE(::PractitionerName(db, 999999), QString());
        QCOMPARE(::PractitionerName(db, QVariant()), QString());
    }
};

QTEST_GUILESS_MAIN(TstLookups)
#include "tst_Lookups.moc"
