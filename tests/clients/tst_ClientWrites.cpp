/*
 * Exercises the client writes that run without a screen: copying a client between CLIENTS and
 * EXTERNAL_CLIENTS, AddClient's checks, saves and postcode lookup, and AddAddress sealing PDF
 * passwords. Every test makes its own TClientFixture. Its scripted messenger records each message
 * shown and answers questions with captions queued beforehand by Press. Results are read straight
 * from the tables through Row, so each check sees what was committed. A failure is checked through
 * the returned Saved flag, the recorded message kind and an unchanged row count.
 */
#include "clients/AddClient.h"
#include "clients/ClientCopy.h"
#include "clients/PdfKeyCipher.h"
#include "tests/clients/ClientFixture.h"

#include <QTest>

using TestSql::Exec;
using TestSql::Scalar;

namespace {

// Reads one row by key into a map of column name to value, giving an empty map when no row
// matches. table and keyColumn are pasted into the SQL, so callers pass fixed names only.
QVariantMap Row(TConnection& db, const QString& table, const QString& keyColumn, qint64 key)
{
    TTransaction tr(db);
    TStatement st(tr, QStringLiteral("SELECT * FROM %1 WHERE %2 = :K").arg(table, keyColumn));
    st.Bind("K", key);
    QVariantMap row;
    if (st.ExecuteAndFetch())
        for (int i = 0; i < st.ColumnCount(); ++i)
            row.insert(st.Column(i).Name, st.Value(i));
    st.CloseCursor();
    return row;
}

// A client with many kinds of column filled, used to check that each one survives the copy.
const QVariantMap Smith{{"TITLE", "Mrs"},
                        {"FAMILY_NAME", "Smith"},
                        {"GIVEN_NAME", "Jane"},
                        {"DOB", QDate(1940, 5, 6)},
                        {"SEX", "F"},
                        {"CITY", "NOWHERE"},
                        {"POSTCODE", "2000"},
                        {"EMAIL_ADDRESS", "j@example.org"},
                        {"CONTACT_NAME", "Bob"},
                        {"PHONE_2", "0412 000 111"}};

} // namespace

class TstClientWrites : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { qputenv("QUENVAR_NO_KEYRING", "1"); }
    void CopyIntoExternalClients();
    void CopyWithoutDateOfBirthStopsAndLeavesNothing();
    void CopyToClientsUnderTheClientRules();
    void QuickDialogChecks_data();
    void QuickDialogChecks();
    void QuickDialogWritesIdentityAndStamps_data();
    void QuickDialogWritesIdentityAndStamps();
    void QuickDialogDatabaseErrorIsNotSuccess();
    void QuickDialogPostcode();
    void AddAddressSealsThePassword();
    void AddAddressFailuresAreNotSuccess();
    void AddressBookDatasetSealsToo();
};

void TstClientWrites::CopyIntoExternalClients()
{
    TClientFixture f;
    // Post stores the client started from Smith, so the copy reads a committed row.
    f.StartClient(Smith);
    f.Dm.Clients.Post();
    const QVariantMap client =
        Row(f.Db(), "CLIENTS", "CLIENT_PK", f.Dm.Clients.FieldByName("CLIENT_PK").AsInteger());

    const qint64 key = CopyToExternalClients(f.Dm);
    const QVariantMap external = Row(f.Db(), "EXTERNAL_CLIENTS", "CLIENT_PK", key);
    for (const char* column : {"TITLE", "FAMILY_NAME", "GIVEN_NAME", "DOB", "SEX", "CITY", "POSTCODE",
                               "EMAIL_ADDRESS", "CONTACT_NAME", "PHONE_2", "LIST_NAME", "ADDRESS_NAME"})
        QCOMPARE(external.value(column), client.value(column));
    QVERIFY(!external.value("OBJECT_ID").toString().isEmpty());
    // The copy gets an OBJECT_ID of its own and an UPDATED stamp.
    QVERIFY(external.value("OBJECT_ID") != client.value("OBJECT_ID"));
    QVERIFY(!external.value("UPDATED").isNull());
    QVERIFY(f.Messages.Records().isEmpty());
}

void TstClientWrites::CopyWithoutDateOfBirthStopsAndLeavesNothing()
{
    TClientFixture f;
    f.StartClient({{"FAMILY_NAME", "Nodob"}, {"GIVEN_NAME", "Ann"}});
    f.Dm.Clients.Post();
    // The copy stops with ESilentAbort after a single message and leaves EXTERNAL_CLIENTS empty.
    QVERIFY_THROWS_EXCEPTION(ESilentAbort, CopyToExternalClients(f.Dm));
    QCOMPARE(f.Messages.Texts(),
             QStringList{"Family Name, Given Name(s) and Date of Birth must be entered!"});
    QCOMPARE(f.Count("SELECT COUNT(*) FROM EXTERNAL_CLIENTS"), 0);
}

// Into CLIENTS the copy meets the client rules: here the duplicate-name question. The postcode comes
// with the copy, not from the city.
void TstClientWrites::CopyToClientsUnderTheClientRules()
{
    TClientFixture f;
    Exec(f.Db(), "INSERT INTO POSTCODES (LOCATION, POSTCODE) VALUES ('NOWHERE', '9999')");
    Exec(
        f.Db(),
        "INSERT INTO EXTERNAL_CLIENTS (CLIENT_PK, OBJECT_ID, TITLE, FAMILY_NAME, GIVEN_NAME, DOB, SEX, CITY, "
        "POSTCODE, EXTERNAL_ID) VALUES (5, 'EXT-5', 'Mr', 'Smith', 'John', '1950-01-02', 'M', 'NOWHERE', "
        "'2000', 'E5')");
    f.AddStoredClient("SMITH", "JOHN");
    // Press queues the answer to the next question, and No refuses the duplicate-name question
    // raised by the stored SMITH JOHN.
    f.Messages.Press("&No");
    QVERIFY_THROWS_EXCEPTION(ESilentAbort, CopyToClients(f.Dm, 5));
    // After the refusal, Clients is back in Browse and CLIENTS still holds only the stored client.
    QCOMPARE(f.Dm.Clients.State(), TDataset::TState::Browse);
    QCOMPARE(f.Count("SELECT COUNT(*) FROM CLIENTS"), 1);

    f.Messages.Press("&Yes");
    const qint64 key = CopyToClients(f.Dm, 5);
    const QVariantMap client = Row(f.Db(), "CLIENTS", "CLIENT_PK", key);
    QCOMPARE(client.value("POSTCODE").toString(), QStringLiteral("2000"));
    // TITLE_NAME is filled for the new row as title and family name.
    QCOMPARE(client.value("TITLE_NAME").toString(), QStringLiteral("Mr Smith"));
    QCOMPARE(client.value("EXTERNAL_ID").toString(), QStringLiteral("E5"));
    // The new client gets a fresh OBJECT_ID instead of the external row's.
    QVERIFY(client.value("OBJECT_ID").toString() != u"EXT-5");
    // The shared Clients dataset is left on the new client.
    QCOMPARE(f.Dm.Clients.FieldByName("CLIENT_PK").AsInteger(), key);
}

void TstClientWrites::QuickDialogChecks_data()
{
    QTest::addColumn<bool>("external");
    QTest::addColumn<QVariantMap>("values");
    QTest::addColumn<QStringList>("press");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("saved");
    const QVariantMap jane{{"FAMILY_NAME", "Smith"}, {"GIVEN_NAME", "Jane"}, {"DOB", QDate(1940, 5, 6)}};
    // Each row gives the table, the values entered, the answers queued, every message joined with
    // " | ", and whether a row was added.
    QTest::newRow("no given name") << false << QVariantMap{{"FAMILY_NAME", "Smith"}} << QStringList()
                                   << "Family Name and Given Name(s) must be entered!" << false;
    QTest::newRow("external without date of birth")
        << true << QVariantMap{{"FAMILY_NAME", "Smith"}, {"GIVEN_NAME", "Jane"}} << QStringList()
        << "Date of Birth must be entered for External Clients!" << false;
    // The stored external SMITH JANE, born 1940-05-06, matches jane on both name and date of
    // birth.
    QTest::newRow("external namesake: the first button is No")
        << true << jane << QStringList{"&No"}
        << "There is already a client with this name and date of birth...\r\rSave anyway?" << false;
    QTest::newRow("external namesake, Yes") << true << jane << QStringList{"&Yes"}
                                            << "There is already a client with this name and date of "
                                               "birth...\r\rSave anyway?"
                                            << true;
    // The case differs from the stored Smith Jane, yet the name question is still asked, and its
    // text mentions no date of birth.
    QTest::newRow("client namesake, No")
        << false << QVariantMap{{"FAMILY_NAME", "SMITH"}, {"GIVEN_NAME", "jane"}} << QStringList{"&No"}
        << "There is already a client with this name...\r\rSave anyway?" << false;
    // The first ten characters match the voucher stored for Smith Jane, so the save is refused
    // with her name.
    QTest::newRow("voucher of another client")
        << false
        << QVariantMap{{"FAMILY_NAME", "New"}, {"GIVEN_NAME", "One"}, {"OHS_NUMBER", "ABCDE12345-02022002"}}
        << QStringList() << "Client SMITH, JANE already has this OHS Number!" << false;
}

void TstClientWrites::QuickDialogChecks()
{
    QFETCH(bool, external);
    QFETCH(QVariantMap, values);
    QFETCH(QStringList, press);
    QFETCH(QString, message);
    QFETCH(bool, saved);
    TClientFixture f;
    // Every row runs against both namesakes: Smith Jane in CLIENTS with that voucher, and SMITH
    // JANE with a date of birth in EXTERNAL_CLIENTS.
    f.AddStoredClient("Smith", "Jane", "ABCDE12345");
    Exec(f.Db(), "INSERT INTO EXTERNAL_CLIENTS (CLIENT_PK, FAMILY_NAME, GIVEN_NAME, DOB) "
                 "VALUES (GEN_ID(EXTERNAL_CLIENTS_GEN, 1), 'SMITH', 'JANE', '1940-05-06')");
    const QString table = external ? "EXTERNAL_CLIENTS" : "CLIENTS";
    const qint64 before = f.Count("SELECT COUNT(*) FROM " + table);
    for (const QString& caption : press)
        f.Messages.Press(caption);
    AddClient::TResult result;
    // On ESilentAbort, result keeps its default-constructed value, whose Saved the rows expect to
    // be false.
    try {
        result = AddClient::Save(f.Dm.Session(), external, -1, values);
    } catch (const ESilentAbort&) {
    }
    QCOMPARE(f.Messages.Texts().join(" | "), message);
    QCOMPARE(result.Saved, saved);
    // The count rises by one only when a row was saved.
    QCOMPARE(f.Count("SELECT COUNT(*) FROM " + table), before + (saved ? 1 : 0));
    if (saved)
        QVERIFY(
            !Scalar(f.Db(), "SELECT OBJECT_ID FROM " + table + " WHERE CLIENT_PK = :K", {{"K", result.Key}})
                 .isNull());
}

void TstClientWrites::QuickDialogWritesIdentityAndStamps_data()
{
    QTest::addColumn<bool>("external");
    QTest::newRow("client") << false;
    QTest::newRow("external client") << true;
}

// Rows made or changed from the calendar carry the identity and stamps synchronisation follows.
void TstClientWrites::QuickDialogWritesIdentityAndStamps()
{
    QFETCH(bool, external);
    TClientFixture f;
    const QString table = external ? "EXTERNAL_CLIENTS" : "CLIENTS";
    QVariantMap values{{"TITLE", "Ms"},       {"FAMILY_NAME", "Quick"},
                       {"GIVEN_NAME", "Add"}, {"DOB", QDate(1960, 1, 2)},
                       {"CITY", "  "},        {"PHONE_1", " 02 1111 2222 "},
                       {"SITE_PK", 4},        {"OHS_NUMBER", "QWERT12345-01012020"}};
    // Key -1 asks for a new row; the values include blank and padded text so the stored form can
    // be checked.
    const AddClient::TResult made = AddClient::Save(f.Dm.Session(), external, -1, values);
    QVERIFY(made.Saved);
    QVariantMap row = Row(f.Db(), table, "CLIENT_PK", made.Key);
    QCOMPARE(row.value("OBJECT_ID").toString().size(), 36);
    QVERIFY(!row.value("UPDATED").isNull());
    if (!external) {
        QVERIFY(!row.value("CREATED").isNull());
        QCOMPARE(row.value("ON_MAILING_LIST").toString(), QStringLiteral("T"));
        QCOMPARE(row.value("OHS_NUMBER").toString(), QStringLiteral("QWERT12345-01012020"));
    }
    // SEX was not supplied and comes back U, a CITY of spaces only is stored as NULL, and PHONE_1
    // is trimmed.
    QCOMPARE(row.value("SEX").toString(), QStringLiteral("U"));
    QVERIFY(row.value("CITY").isNull());
    QCOMPARE(row.value("PHONE_1").toString(), QStringLiteral("02 1111 2222"));
    // The key came from the table's generator.
    QCOMPARE(
        made.Key,
        Scalar(f.Db(), QStringLiteral("SELECT GEN_ID(%1_GEN, 0) FROM RDB$DATABASE").arg(table)).toLongLong());

    // Back-dating UPDATED lets the later check prove that the update restamps the row.
    Exec(f.Db(), "UPDATE " + table + " SET UPDATED = '2000-01-01 00:00:00' WHERE CLIENT_PK = :K",
         {{"K", made.Key}});
    // Load returns the row in the same map form that Save takes, so it can be changed and passed
    // straight back.
    QVariantMap loaded = AddClient::Load(f.Dm.Session(), external, made.Key);
    QCOMPARE(loaded.value("GIVEN_NAME").toString(), QStringLiteral("Add"));
    loaded.insert("GIVEN_NAME", "Changed");
    const AddClient::TResult updated = AddClient::Save(f.Dm.Session(), external, made.Key, loaded);
    QVERIFY(updated.Saved);
    row = Row(f.Db(), table, "CLIENT_PK", made.Key);
    QCOMPARE(row.value("GIVEN_NAME").toString(), QStringLiteral("Changed"));
    QVERIFY(row.value("UPDATED").toDateTime().date() > QDate(2000, 1, 1));
    QVERIFY(f.Messages.Records().isEmpty());
}

void TstClientWrites::QuickDialogDatabaseErrorIsNotSuccess()
{
    TClientFixture f;
    // A value the table's check refuses.
    const AddClient::TResult failed =
        AddClient::Save(f.Dm.Session(), false, -1,
                        {{"FAMILY_NAME", "Bad"}, {"GIVEN_NAME", "Flag"}, {"ON_MAILING_LIST", "X"}});
    // The refusal comes back as Saved false with one Error message rather than as an exception,
    // and no row is left.
    QVERIFY(!failed.Saved);
    QCOMPARE(f.Messages.Records().size(), 1);
    QCOMPARE(f.Messages.Records().first().Kind, TMessageKind::Error);
    QCOMPARE(f.Count("SELECT COUNT(*) FROM CLIENTS"), 0);

    // The row went while the dialog was open.
    f.Messages.Clear();
    // 4242 is a key with no row in a fresh fixture, so the update finds nothing to change and
    // reports an error.
    const AddClient::TResult gone =
        AddClient::Save(f.Dm.Session(), false, 4242, {{"FAMILY_NAME", "Gone"}, {"GIVEN_NAME", "Away"}});
    QVERIFY(!gone.Saved);
    QCOMPARE(f.Messages.Records().size(), 1);
    QCOMPARE(f.Messages.Records().first().Kind, TMessageKind::Error);
}

void TstClientWrites::QuickDialogPostcode()
{
    TClientFixture f;
    Exec(f.Db(), "INSERT INTO POSTCODES (LOCATION, POSTCODE) VALUES ('BONDI', '2026')");
    // A postcode already given is kept whether or not the city is known. An empty one is filled
    // from POSTCODES, matched here from lower-case input, and stays empty for an unknown city.
    QCOMPARE(AddClient::PostcodeAfterCity(f.Dm.Session(), "NOWHERE", "2000"), QStringLiteral("2000"));
    QCOMPARE(AddClient::PostcodeAfterCity(f.Dm.Session(), "bondi", ""), QStringLiteral("2026"));
    QCOMPARE(AddClient::PostcodeAfterCity(f.Dm.Session(), "bondi", "2999"), QStringLiteral("2999"));
    QCOMPARE(AddClient::PostcodeAfterCity(f.Dm.Session(), "NOWHERE", ""), QString());
}

void TstClientWrites::AddAddressSealsThePassword()
{
    TClientFixture f;
    f.Dm.Address_List.Open();
    const int listed = f.Dm.Address_List.RowCount();
    // The cipher is passed in so PDF_KEY is sealed before it is written.
    const AddClient::TResult result = AddAddress::Save(f.Dm,
                                                       {{"TITLE", "Dr"},
                                                        {"FAMILY_NAME", "Who"},
                                                        {"GIVEN_NAME", "John"},
                                                        {"PROVIDER_NUMBER", "123456AB"},
                                                        {"USE_EMAIL", true},
                                                        {"PDF_KEY", "s3cret!"}},
                                                       f.Rules.Cipher());
    QVERIFY(result.Saved);
    QVERIFY(f.Messages.Records().isEmpty());
    const QVariantMap row = Row(f.Db(), "ADDRESS_BOOK", "ADDRESS_PK", result.Key);
    QCOMPARE(row.value("OBJECT_ID").toString().size(), 36);
    QCOMPARE(row.value("PROVIDER_NUMBER").toString(), QStringLiteral("123456AB"));
    QCOMPARE(row.value("USE_EMAIL").toString(), QStringLiteral("T"));
    const QString stored = row.value("PDF_KEY").toString();
    QVERIFY(TPdfKeyCipher::IsSealed(stored));
    QVERIFY(!stored.contains("s3cret"));
    QCOMPARE(f.Rules.Cipher().Open(stored), std::optional<QString>("s3cret!"));
    // Masked shows this stored value as eight asterisks.
    QCOMPARE(TPdfKeyCipher::Masked(stored), QStringLiteral("********"));
    // Address_List was opened before the save and already counts the new row afterwards.
    QCOMPARE(f.Dm.Address_List.RowCount(), listed + 1);
}

void TstClientWrites::AddAddressFailuresAreNotSuccess()
{
    TClientFixture f;
    // Eleven characters are refused for PDF_KEY, and the next save is refused for its USE_EMAIL
    // value.
    const AddClient::TResult tooLong =
        AddAddress::Save(f.Dm, {{"FAMILY_NAME", "Long"}, {"PDF_KEY", "12345678901"}}, f.Rules.Cipher());
    QVERIFY(!tooLong.Saved);
    const AddClient::TResult refused =
        AddAddress::Save(f.Dm, {{"FAMILY_NAME", "Bad"}, {"USE_EMAIL", "X"}}, f.Rules.Cipher());
    QVERIFY(!refused.Saved);
    // Each failure adds one Error message, two in all, without throwing.
    QCOMPARE(f.Messages.Records().size(), 2);
    for (const auto& record : f.Messages.Records())
        QCOMPARE(record.Kind, TMessageKind::Error);
    QCOMPARE(f.Count("SELECT COUNT(*) FROM ADDRESS_BOOK"), 0);
}

// Whatever screen edits the address book, the password is stored sealed.
void TstClientWrites::AddressBookDatasetSealsToo()
{
    TClientFixture f;
    f.Dm.Address_Book.Open();
    // The edit goes through the data module's Address_Book dataset with Insert and Post, without
    // any dialog.
    f.Dm.Address_Book.Insert();
    f.Dm.Address_Book.FieldByName("FAMILY_NAME").SetValue("Card");
    f.Dm.Address_Book.FieldByName("PDF_KEY").SetValue("pw");
    f.Dm.Address_Book.Post();
    const QString stored = Scalar(f.Db(), "SELECT PDF_KEY FROM ADDRESS_BOOK").toString();
    QVERIFY(TPdfKeyCipher::IsSealed(stored));
    QCOMPARE(f.Rules.Cipher().Open(stored), std::optional<QString>("pw"));
    // Saving again leaves the sealed value as it is; the data module's own rule still runs.
    f.Dm.Address_Book.Edit();
    f.Dm.Address_Book.FieldByName("CITY").SetValue("Here");
    f.Dm.Address_Book.Post();
    QCOMPARE(Scalar(f.Db(), "SELECT PDF_KEY FROM ADDRESS_BOOK").toString(), stored);
    // GIVEN_NAME was never set, yet it is not NULL after the second Post.
    QVERIFY(!Scalar(f.Db(), "SELECT GIVEN_NAME FROM ADDRESS_BOOK").isNull());
}

QTEST_GUILESS_MAIN(TstClientWrites)
#include "tst_ClientWrites.moc"
