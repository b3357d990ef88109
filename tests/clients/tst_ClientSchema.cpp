/*
 * Builds a test database and turns it back into the older client schema, then checks that
 * ClientSchema reports and applies the update exactly once. The older schema is made by dropping
 * the two CLIENTS expression indexes and re-creating ADDRESS_BOOK.PDF_KEY as VARCHAR(10), which
 * then holds one plain-text row. After the update, that same row is sealed through TPdfKeyCipher
 * with a file-based secret store. This shows that the widened column kept the plain value and can
 * then hold its sealed form.
 */
#include "clients/ClientSchema.h"
#include "clients/PdfKeyCipher.h"
#include "core/db/TScriptRunner.h"
#include "core/settings/TSecretStore.h"
#include "core/settings/TSettings.h"
#include "tests/support/SqlHelpers.h"
#include "tests/support/TTestDatabase.h"

#include <QDir>
#include <QTest>

using TestSql::Exec;
using TestSql::Scalar;

// A database made with the definitions of before: PDF_KEY ten characters wide, no expression indexes
// for the client search.
class TstClientSchema : public QObject
{
    Q_OBJECT
private slots:
    // initTestCase runs once before the first test function, so the variable is already set when
    // the test builds its settings and secret store.
    void initTestCase() { qputenv("QUENVAR_NO_KEYRING", "1"); }
    void OldDatabaseIsBroughtUpToDateOnce();
};

namespace {

// Reads the declared character length of ADDRESS_BOOK.PDF_KEY from the Firebird system tables by
// joining the relation field to its domain in RDB$FIELDS.
int PdfKeyWidth(TConnection& db)
{
    return Scalar(db, "SELECT F.RDB$CHARACTER_LENGTH FROM RDB$RELATION_FIELDS R JOIN RDB$FIELDS F "
                      "ON F.RDB$FIELD_NAME = R.RDB$FIELD_SOURCE WHERE R.RDB$RELATION_NAME = 'ADDRESS_BOOK' "
                      "AND R.RDB$FIELD_NAME = 'PDF_KEY'")
        .toInt();
}

// Returns the source text of a CLIENTS expression index, cast from its blob to VARCHAR(200) so
// that Scalar hands back a string.
QString IndexExpression(TConnection& db, const QString& name)
{
    return Scalar(db, "SELECT CAST(RDB$EXPRESSION_SOURCE AS VARCHAR(200)) FROM RDB$INDICES "
                      "WHERE RDB$INDEX_NAME = :N AND RDB$RELATION_NAME = 'CLIENTS'",
                  {{"N", name}})
        .toString();
}

} // namespace

void TstClientSchema::OldDatabaseIsBroughtUpToDateOnce()
{
    TTestDatabase database;
    TConnection& db = database.Db();
    // Dropping and re-adding PDF_KEY leaves the column ten characters wide and empty. The insert
    // below then stores a ten-character plain value that fits it exactly.
    TScriptRunner(db).Run("DROP INDEX IX_CLIENTS_UPPER_FAMILY;\nDROP INDEX IX_CLIENTS_UPPER_POSTCODE;\n"
                          "ALTER TABLE ADDRESS_BOOK DROP PDF_KEY;\nCOMMIT;\n"
                          "ALTER TABLE ADDRESS_BOOK ADD PDF_KEY VARCHAR(10);\nCOMMIT;\n");
    Exec(db, "INSERT INTO ADDRESS_BOOK (ADDRESS_PK, FAMILY_NAME, PDF_KEY) VALUES (GEN_ID(ADDRESS_BOOK_GEN, 1), "
             "'Hart', 'opensesame')");
    QCOMPARE(PdfKeyWidth(db), 10);
    QVERIFY(ClientSchema::NeedsUpdate(db));

    // Update returns true here because there was work to do, and the false from the second call
    // below shows that nothing is redone.
    QVERIFY(ClientSchema::Update(db));
    QCOMPARE(PdfKeyWidth(db), ClientSchema::PdfKeyLength);
    QVERIFY(IndexExpression(db, "IX_CLIENTS_UPPER_FAMILY").contains("UPPER(FAMILY_NAME)"));
    QVERIFY(IndexExpression(db, "IX_CLIENTS_UPPER_POSTCODE").contains("UPPER(POSTCODE)"));
    // What was stored stays, and can now be sealed.
    QCOMPARE(Scalar(db, "SELECT PDF_KEY FROM ADDRESS_BOOK WHERE FAMILY_NAME = 'Hart'").toString(),
             QString("opensesame"));
    QVERIFY(!ClientSchema::NeedsUpdate(db));
    QVERIFY(!ClientSchema::Update(db));

    TSettingsFolders folders{database.TempDir(), database.TempDir() + "/settings", database.TempDir() + "/data",
                             {}, "tester"};
    QDir().mkpath(folders.SettingsFolder);
    TSettings settings(folders);
    TSecretStore secrets(settings, TSecretStore::TKeyring::Off, database.TempDir() + "/secrets");
    TPdfKeyCipher cipher(secrets);
    // SealStoredPasswords returns the number of rows it sealed, and the single plain row inserted
    // above gives 1.
    QCOMPARE(cipher.SealStoredPasswords(db), 1);
    const QString sealed = Scalar(db, "SELECT PDF_KEY FROM ADDRESS_BOOK WHERE FAMILY_NAME = 'Hart'").toString();
    QVERIFY(TPdfKeyCipher::IsSealed(sealed));
    QCOMPARE(cipher.Open(sealed).value_or(QString()), QString("opensesame"));
}

QTEST_GUILESS_MAIN(TstClientSchema)
#include "tst_ClientSchema.moc"
