/*
 * Qt Test cases for the dataset layer, run against a test database. They cover SELECT parsing,
 * column-text tidying, new-row defaults and identity, typed input, posting rules and refusals,
 * master/detail, paging, handler tiers, locking, units of work, record copying, the item model,
 * and database-side sort and filter. Most cases build a TFixture, which holds a database, a
 * session and a scripted messenger and wires up the Clients and Notes datasets. A case then drives
 * a dataset through Append/Edit/Post/Cancel or navigation. It checks the dataset's state, the
 * messenger's records and, through Scalar or a second connection, what reached the database.
 * RunGuarded wraps a call that may be stopped, and the assertions expect it to return false when
 * the call was stopped.
 */
#include "core/data/DatasetRoutines.h"
#include "core/data/TDataSession.h"
#include "core/data/TDataset.h"
#include "core/data/TDatasetModel.h"
#include "core/dm/TDatasetRules.h"
#include "core/data/TSelect.h"
#include "core/data/TextRules.h"
#include "core/db/EDbError.h"
#include "core/db/TStatement.h"
#include "core/db/TTransaction.h"
#include "core/dm/TableRules.h"
#include "core/messages/TScriptedMessenger.h"
#include "tests/support/SqlHelpers.h"
#include "tests/support/TTestDatabase.h"

#include <QFile>
#include <QItemSelectionModel>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

namespace {

using TestSql::Exec;
using TestSql::Scalar;

// A practice's core datasets, wired as the data module wires them.
struct TFixture
{
    // Members are built in declaration order, so the database exists before the session that takes
    // its connection, and both exist before the datasets built on the session. Destruction runs in
    // reverse.
    TTestDatabase Database;
    TDataSession Session{Database.Db()};
    TScriptedMessenger Messages;
    // While this scope lives, the tests expect user messages and questions to go to Messages,
    // where they are recorded and answered from its script.
    TMessengerScope Scope{Messages};
    TDatasetRules Rules;
    TDataset Clients{Session, QStringLiteral("Clients")};
    TDataset Notes{Session, QStringLiteral("Notes")};

    // The order of steps matters. The table rules are declared first, then each dataset gets its
    // SQL, then Notes is tied to Clients, and the rules are handed the Clients dataset before they
    // are installed on both datasets.
    TFixture()
    {
        // What new rows get and which text is tidied, as the data module declares it.
        DeclareTableRules(Session);
        Clients.SetSql(QStringLiteral("SELECT * FROM CLIENTS ORDER BY LIST_NAME, CLIENT_PK"));
        // With blank-is-null set, the tests expect empty or all-space text in Clients to be stored
        // as NULL. BlankIsNullAndLengthCheck checks this for PHONE_1 and PHONE_2.
        Clients.SetBlankIsNull(true);
        Notes.SetSql(
            QStringLiteral("SELECT * FROM NOTES WHERE CLIENT_PK = :CLIENT_PK ORDER BY NOTE_DATE DESC"));
        // The detail's :CLIENT_PK parameter is named after the master's CLIENT_PK field.
        // MasterDetailFollowsTheMaster expects Notes to show only the current client's rows and to
        // refill whenever Clients moves.
        Notes.SetMaster(&Clients, {QStringLiteral("CLIENT_PK")});
        Rules.SetClients(&Clients);
        Rules.Install(Clients);
        Rules.Install(Notes);
    }

    // Appends and posts one client with the given names. It returns the CLIENT_PK that the dataset
    // holds after the post, which the tests expect to be the key the database assigned. Clients
    // must already be open.
    int AddClient(const QString& family, const QString& given)
    {
        Clients.Append();
        Clients.FieldByName(QStringLiteral("FAMILY_NAME")).SetValue(family);
        Clients.FieldByName(QStringLiteral("GIVEN_NAME")).SetValue(given);
        Clients.Post();
        return int(Clients.FieldByName(QStringLiteral("CLIENT_PK")).AsInteger());
    }
};

} // namespace

// Qt Test runs each private slot as a test case. A slot named with _data supplies the table rows
// that its matching slot reads through QFETCH and QTEST.
class TstDataset : public QObject
{
    Q_OBJECT
private slots:
    void SelectParts_data();
    void SelectParts();
    void Trimming_data();
    void Trimming();
    void NewRowDefaultsAndIdentity();
    void DefaultsFileReplacesTheList();
    void BlankIsNullAndLengthCheck();
    void SilentAbortInBeforePostKeepsTheEdit();
    void DiscardChangesQuestion();
    void ScriptedChoice();
    void NewRowNeedsAClient();
    void MasterDetailFollowsTheMaster();
    void LargeDatasetOpensWithoutReadingAllRows();
    void NavigationLocateRefreshAndFilter();
    void HandlersRunByTierAndGoWithTheirTokens();
    void LockConflictLeavesTheRowInEdit();
    void TriggerExceptionIsARefusal();
    void UnitOfWorkCommitsOnlyWhenAsked();
    void CopyRecordsNeverCopyIdentity();
    void RefreshDatasetReadsItsFiles();
    void ModelFetchesAndEditsThroughTheDataset();
    void TypedInput_data();
    void TypedInput();
    void RequiredFieldsAreCheckedBeforeTheDatabase();
    void HooksLookupAndCalculatedFields();
    void WriteStatementsFollowTheStatement();
    void RefreshOfAFullyReadDatasetReadsEveryRow();
    void LocateReadsOnUnderAPickFilter();
    void DetailIsPostedBeforeTheMasterMoves();
    void BlobsAreReadWhenTheirFieldIsRead();
    void SortAndFilterByTheDatabase();
    void ModelHonoursDisabledControls();
};

// Each row pairs a statement with the parts TSelect::Parse is expected to split it into. An empty
// string means that clause is absent.
void TstDataset::SelectParts_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("columns");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("where");
    QTest::addColumn<QString>("orderBy");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("alias");
    QTest::newRow("plain") << "SELECT * FROM CLIENTS ORDER BY LIST_NAME"
                           << "*"
                           << "CLIENTS"
                           << ""
                           << "LIST_NAME"
                           << "CLIENTS"
                           << "CLIENTS";
    // The subselect's own FROM and WHERE, and the quoted 'ORDER BY', must not be taken as clause
    // boundaries. Only the outer "order by 1" counts. The main table and alias are expected in
    // upper case, so "clients c" yields CLIENTS and C.
    QTest::newRow("subselect and strings stay whole")
        << "select c.*, (select count(*) from claims x where x.client_pk = c.client_pk) n from clients c "
           "where c.family_name = 'ORDER BY' order by 1"
        << "c.*, (select count(*) from claims x where x.client_pk = c.client_pk) n"
        << "clients c"
        << "c.family_name = 'ORDER BY'"
        << "1"
        << "CLIENTS"
        << "C";
    QTest::newRow("join")
        << "SELECT N.*, T.DESCRIPTION FROM NOTES N LEFT JOIN NOTES_TYPE T ON T.CODE = N.NOTE_TYPE"
        << "N.*, T.DESCRIPTION"
        << "NOTES N LEFT JOIN NOTES_TYPE T ON T.CODE = N.NOTE_TYPE"
        << ""
        << ""
        << "NOTES"
        << "N";
    // The JOIN keyword straight after the table is not an alias, so the alias falls back to the
    // table name SITES.
    QTest::newRow("no alias before join") << "SELECT * FROM SITES JOIN X ON 1=1 WHERE A = 1"
                                          << "*"
                                          << "SITES JOIN X ON 1=1"
                                          << "A = 1"
                                          << ""
                                          << "SITES"
                                          << "SITES";
}

// Besides the row's parts, every row also checks that a statement which is not a SELECT is
// rejected with std::invalid_argument.
void TstDataset::SelectParts()
{
    QFETCH(QString, sql);
    const TSelect select = TSelect::Parse(sql);
    QTEST(select.Columns, "columns");
    QTEST(select.From, "from");
    QTEST(select.Where, "where");
    QTEST(select.OrderBy, "orderBy");
    QTEST(select.MainTable(), "table");
    QTEST(select.MainAlias(), "alias");
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, TSelect::Parse(QStringLiteral("UPDATE X SET A = 1")));
}

// The rows show the expected tidying rule. Leading and trailing spaces go. Runs of spaces inside
// the text shrink to one, except after a full stop, where a run shrinks to two. For example, "Dr.
// Jones" becomes "Dr.  Jones", while a single space after a full stop, as in "St. Kilda", is kept
// as one.
void TstDataset::Trimming_data()
{
    QTest::addColumn<QString>("in");
    QTest::addColumn<QString>("out");
    QTest::newRow("ends") << "  Smith "
                          << "Smith";
    QTest::newRow("inner run") << "12   High    St"
                               << "12 High St";
    QTest::newRow("two after a full stop") << "Dr.   Jones. Ok"
                                           << "Dr.  Jones. Ok";
    QTest::newRow("one after a full stop stays one") << "St. Kilda"
                                                     << "St. Kilda";
    QTest::newRow("blank") << "   "
                           << "";
}

void TstDataset::Trimming()
{
    QFETCH(QString, in);
    QTEST(TrimColumnText(in), "out");
}

void TstDataset::NewRowDefaultsAndIdentity()
{
    TFixture f;
    f.Clients.Open();
    // GEN_ID with an increment of 0 reads the generator's current value without advancing it. The
    // key given to the new row can therefore be checked as exactly one more.
    const qint64 before =
        Scalar(f.Database.Db(), "SELECT GEN_ID(CLIENTS_GEN, 0) FROM RDB$DATABASE").toLongLong();
    f.Clients.Append();
    // By column name and by domain (ON_MAILING_LIST is BOOLEANN, ACTIVE_CLIENT is "T", SEX "U").
    QCOMPARE(f.Clients.FieldByName("ACTIVE_CLIENT").AsString(), QStringLiteral("T"));
    QCOMPARE(f.Clients.FieldByName("ON_MAILING_LIST").AsString(), QStringLiteral("F"));
    QCOMPARE(f.Clients.FieldByName("SEX").AsString(), QStringLiteral("U"));
    // Defaults are expected by column name and also by domain, as the comment above lists, so
    // ON_MAILING_LIST gets "F" through its BOOLEANN domain.
    QCOMPARE(f.Clients.FieldByName("MAINTENANCE_AMOUNT").AsDecimal(), TDecimal::FromInt(0));
    QVERIFY(f.Clients.FieldByName("ACTIVE_CLIENT").IsBoolean());
    QVERIFY(f.Clients.FieldByName("ACTIVE_CLIENT").AsBoolean());
    const QString objectId = f.Clients.FieldByName("OBJECT_ID").AsString();
    // OBJECT_ID is expected to be filled at Append, before any post, as an upper-case hex GUID in
    // 8-4-4-4-12 groups without braces.
    QVERIFY(QRegularExpression("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$")
                .match(objectId)
                .hasMatch());
    QVERIFY(f.Clients.FieldByName("LIST_NAME").ReadOnly()); // computed
    f.Clients.FieldByName("FAMILY_NAME").SetValue("Nguyen");
    f.Clients.Post();
    const qint64 key = f.Clients.FieldByName("CLIENT_PK").AsInteger();
    // If before was 41, the posted row's CLIENT_PK must be 42, which shows the key came from this
    // generator.
    QCOMPARE(key, before + 1);
    // The row is read back: computed and trigger-filled columns are there.
    QCOMPARE(f.Clients.FieldByName("LIST_NAME").AsString(), QStringLiteral("Nguyen, "));
    QVERIFY(!f.Clients.FieldByName("UPDATED").IsNull());
    // The stored OBJECT_ID must match the one shown at Append, so the value generated client-side
    // is the one written.
    QCOMPARE(
        Scalar(f.Database.Db(), QStringLiteral("SELECT OBJECT_ID FROM CLIENTS WHERE CLIENT_PK = %1").arg(key))
            .toString(),
        objectId);
}

void TstDataset::DefaultsFileReplacesTheList()
{
    TFixture f;
    QFile file(f.Database.TempDir() + "/Defaults.txt");
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The file's format: lines starting with ';' are skipped, and each other line is NAME=VALUE.
    // Single quotes around a value are stripped ('SYDNEY' becomes SYDNEY). A domain name such as
    // BOOLEANN is accepted as a key.
    file.write("; a clinic's own list\nSEX=F\nCITY='SYDNEY'\nBOOLEANN=T\n");
    file.close();
    // Assigning the loaded list replaces the session's defaults wholesale. Entries not in the
    // file, such as ACTIVE_CLIENT, no longer get a value.
    f.Session.Defaults() = TDefaultValues::FromFile(file.fileName());
    f.Clients.Open();
    f.Clients.Append();
    QCOMPARE(f.Clients.FieldByName("SEX").AsString(), QStringLiteral("F"));
    QCOMPARE(f.Clients.FieldByName("CITY").AsString(), QStringLiteral("SYDNEY"));
    QCOMPARE(f.Clients.FieldByName("ON_MAILING_LIST").AsString(), QStringLiteral("T"));
    QVERIFY(f.Clients.FieldByName("ACTIVE_CLIENT").IsNull()); // no longer listed
    // A line without '=' is expected to be rejected by Parse with std::runtime_error.
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, TDefaultValues::Parse(QStringLiteral("SEX F")));
}

void TstDataset::BlankIsNullAndLengthCheck()
{
    TFixture f;
    f.Clients.Open();
    f.Clients.Append();
    // FAMILY_NAME is expected to be stored tidied as "van der Berg", with outer spaces removed and
    // inner runs collapsed, while PHONE_1 and PHONE_2 become NULL.
    f.Clients.FieldByName("FAMILY_NAME").SetValue("  van   der  Berg ");
    f.Clients.FieldByName("PHONE_1").SetValue("");
    f.Clients.FieldByName("PHONE_2").SetValue("   ");
    f.Clients.Post();
    const qint64 key = f.Clients.FieldByName("CLIENT_PK").AsInteger();
    TTransaction tr(f.Database.Db());
    TStatement st(tr, "SELECT FAMILY_NAME, PHONE_1, PHONE_2 FROM CLIENTS WHERE CLIENT_PK = :K");
    QVERIFY(st.Bind("K", key).ExecuteAndFetch());
    QCOMPARE(st.Value(0).toString(), QStringLiteral("van der Berg"));
    QVERIFY(st.IsNull(1));
    QVERIFY(st.IsNull(2));
    tr.Commit();

    // Too long for the column: refused as it is entered, the row keeps what it had.
    f.Clients.Edit();
    // POSTCODE holds four characters, so twelve are refused at SetValue rather than at Post. The
    // field keeps its NULL, the row stays in Edit, and exactly one message is recorded.
    QVERIFY(!RunGuarded([&] { f.Clients.FieldByName("POSTCODE").SetValue("123456789012"); }));
    QCOMPARE(f.Clients.State(), TDataset::TState::Edit);
    QVERIFY(f.Clients.FieldByName("POSTCODE").IsNull());
    QCOMPARE(f.Messages.Records().size(), 1);
    QVERIFY(f.Messages.Records().first().Text.startsWith("POSTCODE may hold at most 4 characters."));
}

void TstDataset::SilentAbortInBeforePostKeepsTheEdit()
{
    TFixture f;
    f.Clients.Open();
    f.AddClient("Able", "Ann");
    // The token keeps the handler subscribed for this test's scope. StopWithError both shows the
    // text and stops the post.
    const TEventToken screenRule = f.Clients.Events().BeforePost.Subscribe([](TDataset& ds) {
        if (ds.FieldByName("DOB").IsNull())
            StopWithError("Enter the date of birth.");
    });
    f.Clients.Edit();
    f.Clients.FieldByName("GIVEN_NAME").SetValue("Anne");
    // The refused post must leave the row in Edit with the typed "Anne" kept, record one message
    // only, and leave the database holding "Ann".
    QVERIFY(!RunGuarded([&] { f.Clients.Post(); }));
    QCOMPARE(f.Clients.State(), TDataset::TState::Edit);
    QCOMPARE(f.Clients.FieldByName("GIVEN_NAME").AsString(), QStringLiteral("Anne"));
    QCOMPARE(f.Messages.Texts(), QStringList{"Enter the date of birth."}); // and no second message
    QCOMPARE(Scalar(f.Database.Db(), "SELECT GIVEN_NAME FROM CLIENTS").toString(), QStringLiteral("Ann"));
    f.Clients.FieldByName("DOB").SetValue(QDate(1950, 3, 1));
    // Once DOB is filled, the same pending edit posts without being re-entered.
    QVERIFY(RunGuarded([&] { f.Clients.Post(); }));
    QCOMPARE(Scalar(f.Database.Db(), "SELECT GIVEN_NAME FROM CLIENTS").toString(), QStringLiteral("Anne"));
}

void TstDataset::DiscardChangesQuestion()
{
    TFixture f;
    f.Clients.Open();
    f.AddClient("Baker", "Bob");
    f.Clients.Edit();
    f.Clients.FieldByName("GIVEN_NAME").SetValue("Robert");
    // Press queues the answer to the next question. "&Cancel" declines the discard, so Cancel is
    // stopped and the edit survives.
    f.Messages.Press("&Cancel");
    QVERIFY(!RunGuarded([&] { f.Clients.Cancel(); }));
    QCOMPARE(f.Clients.State(), TDataset::TState::Edit);
    QCOMPARE(f.Clients.FieldByName("GIVEN_NAME").AsString(), QStringLiteral("Robert"));
    QCOMPARE(f.Messages.Records().last().Text, QStringLiteral("Discard changes?"));
    f.Messages.Press("&OK");
    QVERIFY(RunGuarded([&] { f.Clients.Cancel(); }));
    QCOMPARE(f.Clients.State(), TDataset::TState::Browse);
    QCOMPARE(f.Clients.FieldByName("GIVEN_NAME").AsString(), QStringLiteral("Bob"));

    // Nothing to lose, no question: a row opened and left alone, a value typed and typed back, a new row
    // holding only its defaults. The scripted messenger fails on a question nobody expects.
    f.Messages.Clear();
    f.Clients.Edit();
    QVERIFY(!f.Clients.HasChanges());
    QVERIFY(RunGuarded([&] { f.Clients.Cancel(); }));
    f.Clients.Edit();
    f.Clients.FieldByName("GIVEN_NAME").SetValue("Robert");
    QVERIFY(f.Clients.HasChanges());
    f.Clients.FieldByName("GIVEN_NAME").SetValue("Bob");
    QVERIFY(!f.Clients.HasChanges());
    QVERIFY(RunGuarded([&] { f.Clients.Cancel(); }));
    f.Clients.Insert();
    QVERIFY(!f.Clients.HasChanges());
    QVERIFY(RunGuarded([&] { f.Clients.Cancel(); }));
    QCOMPARE(f.Clients.State(), TDataset::TState::Browse);
    QVERIFY(f.Messages.Texts().isEmpty());
    // A new row typed into is asked about.
    f.Clients.Insert();
    f.Clients.FieldByName("FAMILY_NAME").SetValue("Cole");
    f.Messages.Press("&OK");
    QVERIFY(RunGuarded([&] { f.Clients.Cancel(); }));
    // The only question recorded is the one for the typed-into new row. The earlier cancels asked
    // nothing.
    QCOMPARE(f.Messages.Texts(), QStringList{QStringLiteral("Discard changes?")});
}

void TstDataset::ScriptedChoice()
{
    TScriptedMessenger messages;
    TMessengerScope scope(messages);
    messages.Press("&No");
    // The test expects AskChoice to return true when "&No" is pressed and false for "&Yes".
    QVERIFY(AskChoice("Delete?", TMessageKind::Question, "&No;&Yes"));
    messages.Press("&Yes");
    QVERIFY(!AskChoice("Delete?", TMessageKind::Question, "&No;&Yes"));
    // With no answer queued, the scripted messenger throws EUnexpectedQuestion instead of
    // returning.
    QVERIFY_THROWS_EXCEPTION(EUnexpectedQuestion, AskChoice("Again?", TMessageKind::Question, "&No;&Yes"));
}

void TstDataset::NewRowNeedsAClient()
{
    TFixture f;
    f.Notes.Open(); // no client open: the detail has no key
    // With no current client, the detail's new row has no CLIENT_PK to take. The Append is refused
    // with a message, and Notes stays in Browse with no rows.
    QVERIFY(!RunGuarded([&] { f.Notes.Append(); }));
    QCOMPARE(f.Messages.Texts(), QStringList{"Select a client first!"});
    QCOMPARE(f.Notes.State(), TDataset::TState::Browse);
    QCOMPARE(f.Notes.RowCount(), 0);
}

void TstDataset::MasterDetailFollowsTheMaster()
{
    TFixture f;
    f.Clients.Open();
    const int able = f.AddClient("Able", "Ann");
    const int cole = f.AddClient("Cole", "Cat");
    f.Notes.Open();
    f.Clients.Locate("CLIENT_PK", able);
    for (int i = 0; i < 2; ++i) {
        f.Notes.Append();
        f.Notes.FieldByName("NOTE").SetValue(QStringLiteral("note %1").arg(i));
        f.Notes.Post();
    }
    // The new notes take the master's CLIENT_PK, its OBJECT_ID as CLIENT_ID, and the BOOLEANY
    // domain default "T" for CONFIDENTIAL.
    QCOMPARE(f.Notes.FieldByName("CLIENT_PK").AsInteger(), able);
    QCOMPARE(f.Notes.FieldByName("CLIENT_ID").AsString(), f.Clients.FieldByName("OBJECT_ID").AsString());
    QCOMPARE(f.Notes.FieldByName("CONFIDENTIAL").AsString(), QStringLiteral("T")); // BOOLEANY
    f.Clients.Locate("CLIENT_PK", cole);
    // Moving the master refills the detail: Cole has no notes, and going back to Able shows its
    // two.
    QCOMPARE(f.Notes.RowCount(), 0);
    f.Clients.Locate("CLIENT_PK", able);
    QCOMPARE(f.Notes.RowCount(), 2);
}

void TstDataset::LargeDatasetOpensWithoutReadingAllRows()
{
    TFixture f;
    TConnection& db = f.Database.Db();
    db.ExecuteImmediate("CREATE TABLE BIG (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(40))");
    {
        TTransaction tr(db);
        // 200000 rows are inserted server-side in one block, so the test does not pay for 200000
        // round trips.
        db.ExecuteDirect(tr, "EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < 200000) DO BEGIN "
                             "INSERT INTO BIG VALUES (:I, 'Row ' || :I); I = I + 1; END END");
        tr.Commit();
    }
    TDataset big(f.Session, "Big");
    big.SetSql("SELECT * FROM BIG ORDER BY ID");
    big.Open();
    QVERIFY(!big.AllFetched());
    // Opening reads only the first page. RecordCount is expected to report all 200000 rows while
    // AllFetched stays false, so the total is counted without reading the rows.
    QCOMPARE(big.RowCount(), big.PageSize());
    QCOMPARE(big.RecordCount(), 200000);
    QVERIFY(!big.AllFetched());
    QVERIFY(big.Locate("ID", 1000)); // reads on as far as needed
    // Locate reads further pages until ID 1000 is found, leaving more than 1000 but fewer than
    // 200000 rows in memory.
    QVERIFY(big.RowCount() > 1000 && big.RowCount() < 200000);
    // Last forces every remaining page to be read, and the current row becomes the final one, "Row
    // 199999".
    big.Last();
    QCOMPARE(big.RowCount(), 200000);
    QCOMPARE(big.FieldByName("NAME").AsString(), QStringLiteral("Row 199999"));
}

void TstDataset::NavigationLocateRefreshAndFilter()
{
    TFixture f;
    f.Clients.Open();
    for (const char* name : {"Dunn", "Evans", "Ford", "Grant"})
        f.AddClient(name, "X");
    QVERIFY(f.Clients.First());
    QCOMPARE(f.Clients.FieldByName("FAMILY_NAME").AsString(), QStringLiteral("Dunn"));
    QVERIFY(f.Clients.Next());
    // The third argument asks for a match that ignores case, so "FORD" finds "Ford".
    QVERIFY(f.Clients.Locate("FAMILY_NAME", "FORD", true));
    const qint64 ford = f.Clients.FieldByName("CLIENT_PK").AsInteger();
    // Another workstation adds a client that sorts first; the refresh keeps Ford current.
    Exec(*f.Database.OpenSecond(), "INSERT INTO CLIENTS (FAMILY_NAME) VALUES ('Adams')");
    f.Clients.Refresh();
    QCOMPARE(f.Clients.RowCount(), 5);
    QCOMPARE(f.Clients.FieldByName("CLIENT_PK").AsInteger(), ford);

    // The pick filter runs on stored row values in memory. Names below "F" keep Adams, Dunn and
    // Evans, which gives 3 rows.
    f.Clients.SetPickFilter([](const TDataset& ds, int row) {
        return ds.StoredValue(row, "FAMILY_NAME").toString() < QStringLiteral("F");
    });
    f.Clients.SetPickFilterActive(true);
    QCOMPARE(f.Clients.RowCount(), 3);
    // Ford, the current row, is filtered out, and the dataset is expected to move to the first
    // visible row, Adams.
    QCOMPARE(f.Clients.FieldByName("FAMILY_NAME").AsString(), QStringLiteral("Adams")); // Ford is hidden
    f.Clients.SetPickFilterActive(false);
    QCOMPARE(f.Clients.RowCount(), 5);
}

void TstDataset::HandlersRunByTierAndGoWithTheirTokens()
{
    TFixture f;
    f.Clients.Open();
    QStringList calls;
    // log returns a handler that appends who to calls. It captures calls by reference, so the
    // handlers must not outlive this test.
    auto log = [&](const char* who) { return [&calls, who](TDataset&) { calls << who; }; };
    TDatasetEvents::TEvent& afterPost = f.Clients.Events().AfterPost;
    // Subscribed out of order: the tiers decide, then the order within a tier.
    auto first = std::make_unique<TEventToken>(afterPost.Subscribe(log("screen 1")));
    TEventToken subsystem = afterPost.Subscribe(log("subsystem"), THandlerTier::Subsystem);
    TEventToken second = afterPost.Subscribe(log("screen 2"));
    TEventToken module = afterPost.Subscribe(log("module"), THandlerTier::DataModule);
    f.AddClient("Hall", "H");
    // The handlers were subscribed in the order screen, subsystem, screen, module. They run by
    // tier (DataModule, then Subsystem, then the default screen tier), and by subscription order
    // within a tier.
    QCOMPARE(calls, (QStringList{"module", "subsystem", "screen 1", "screen 2"}));

    // Screens leave in any order; each takes only its own handler.
    first.reset();
    calls.clear();
    f.AddClient("Ives", "I");
    QCOMPARE(calls, (QStringList{"module", "subsystem", "screen 2"}));
    // Moving a token carries the subscription with it. The source becomes inactive, and releasing
    // the moved-to token removes "screen 2".
    TEventToken moved = std::move(second);
    QVERIFY(!second.IsActive());
    moved.Release();
    calls.clear();
    f.AddClient("Jones", "J");
    QCOMPARE(calls, (QStringList{"module", "subsystem"}));
    // Releasing the screen-tier tokens leaves the data-module tier handlers in place.
    QCOMPARE(f.Clients.Events().NewRecord.Count(THandlerTier::DataModule), 1); // the shared rule stays

    // A handler that refuses stops those after it and the post.
    TEventToken refuse =
        f.Clients.Events().BeforePost.Subscribe([](TDataset&) { throw ERefusal("Locked."); }, THandlerTier::Subsystem);
    TEventToken never = f.Clients.Events().BeforePost.Subscribe(log("never"));
    calls.clear();
    f.Clients.Edit();
    f.Clients.FieldByName("GIVEN_NAME").SetValue("Jo");
    QVERIFY(!RunGuarded([&] { f.Clients.Post(); }));
    // The refusal in BeforePost stops the later "never" handler and the post itself. The post
    // fails, so the remaining AfterPost handlers ("module", "subsystem") do not run either, and
    // calls stays empty.
    QCOMPARE(calls, QStringList());
    QCOMPARE(f.Clients.State(), TDataset::TState::Edit);
    QCOMPARE(f.Messages.Texts(), QStringList{"Locked."});

    // A handler that drops itself while the event runs; a token outliving its dataset.
    TEventToken self;
    int runs = 0;
    // The handler releases its own token while the event is running. A second firing must then
    // skip it, so runs stays at 1.
    self = f.Clients.Events().AfterScroll.Subscribe([&](TDataset&) {
        ++runs;
        self.Release();
    });
    f.Clients.Events().AfterScroll(f.Clients);
    f.Clients.Events().AfterScroll(f.Clients);
    QCOMPARE(runs, 1);
    TEventToken outliving;
    {
        TDataset temporary(f.Session, "Temporary");
        outliving = temporary.Events().AfterPost.Subscribe(log("gone"));
    }
    // The dataset the token belonged to is already destroyed, and releasing the token afterwards
    // is expected to be harmless.
    outliving.Release();
}

void TstDataset::LockConflictLeavesTheRowInEdit()
{
    TFixture f;
    // A lock wait of 0 makes the conflicting post fail at once, instead of waiting on the other
    // transaction.
    f.Session.SetLockWaitSeconds(0);
    f.Clients.Open();
    const int key = f.AddClient("Jones", "Jan");
    auto other = f.Database.OpenSecond();
    TTransaction holder(*other);
    TStatement hold(holder, "UPDATE CLIENTS SET GIVEN_NAME = 'Other' WHERE CLIENT_PK = :K");
    // The uncommitted update in holder keeps the row locked from the second connection until
    // holder ends.
    hold.Bind("K", key).Execute();

    f.Clients.Edit();
    f.Clients.FieldByName("GIVEN_NAME").SetValue("Janet");
    bool lockConflict = false;
    try {
        // The conflict arrives as EDbError, not as a guarded refusal, so the test catches it
        // directly to ask IsLockConflict.
        f.Clients.Post();
    } catch (const EDbError& error) {
        lockConflict = error.IsLockConflict();
    }
    QVERIFY(lockConflict);
    QCOMPARE(f.Clients.State(), TDataset::TState::Edit);
    QCOMPARE(f.Clients.FieldByName("GIVEN_NAME").AsString(), QStringLiteral("Janet"));
    holder.Rollback();
    // After the other transaction rolls back, the edit still pending from the failed attempt posts
    // unchanged.
    f.Clients.Post(); // the other user let go: the same post goes through
    QCOMPARE(Scalar(f.Database.Db(), "SELECT GIVEN_NAME FROM CLIENTS").toString(), QStringLiteral("Janet"));
}

void TstDataset::TriggerExceptionIsARefusal()
{
    TFixture f;
    TConnection& db = f.Database.Db();
    // The trigger raises this exception for family names starting with Z. Its message text is what
    // the user is expected to see.
    db.ExecuteImmediate("CREATE EXCEPTION E_NO_ZED 'Family names may not start with Z'");
    {
        TTransaction tr(db);
        db.ExecuteDirect(tr, "CREATE TRIGGER T_NO_ZED FOR CLIENTS BEFORE INSERT OR UPDATE AS BEGIN "
                             "IF (NEW.FAMILY_NAME STARTING WITH 'Z') THEN EXCEPTION E_NO_ZED; END");
        tr.Commit();
    }
    f.Session.ForgetCatalogue();
    f.Clients.Open();
    f.Clients.Append();
    f.Clients.FieldByName("FAMILY_NAME").SetValue("Zed");
    // The database's exception is expected to surface as a guarded refusal: one warning carrying
    // the exception's text, with the row left in Insert.
    QVERIFY(!RunGuarded([&] { f.Clients.Post(); }));
    QCOMPARE(f.Messages.Texts(), QStringList{"Family names may not start with Z"});
    QCOMPARE(f.Messages.Records().first().Kind, TMessageKind::Warning);
    QCOMPARE(f.Clients.State(), TDataset::TState::Insert);
}

void TstDataset::UnitOfWorkCommitsOnlyWhenAsked()
{
    TFixture f;
    f.Clients.Open();
    {
        // Posts made while the unit of work lives share its transaction. Leaving the scope without
        // Commit rolls both rows back.
        TUnitOfWork unit(f.Session);
        f.AddClient("Kerr", "K");
        f.AddClient("Lamb", "L");
        // Nothing is visible to anyone else until the flow commits.
        QCOMPARE(Scalar(*f.Database.OpenSecond(), "SELECT COUNT(*) FROM CLIENTS").toInt(), 0);
    } // not committed: rolled back
    QCOMPARE(Scalar(f.Database.Db(), "SELECT COUNT(*) FROM CLIENTS").toInt(), 0);
    {
        TUnitOfWork unit(f.Session);
        f.AddClient("Moss", "M");
        // Commit makes Moss permanent, so one row remains after the scope ends.
        unit.Commit();
    }
    QCOMPARE(Scalar(f.Database.Db(), "SELECT COUNT(*) FROM CLIENTS").toInt(), 1);
}

void TstDataset::CopyRecordsNeverCopyIdentity()
{
    TFixture f;
    f.Clients.Open();
    f.AddClient("Nash", "N");
    f.Clients.Edit();
    f.Clients.FieldByName("CITY").SetValue("Orange");
    f.Clients.Post();
    const qint64 key = f.Clients.FieldByName("CLIENT_PK").AsInteger();
    const QString id = f.Clients.FieldByName("OBJECT_ID").AsString();

    TDataset copy(f.Session, "ClientCopy");
    copy.SetSql("SELECT * FROM CLIENTS");
    copy.Open();
    copy.Locate("CLIENT_PK", key);
    // CopyRecordAsNew gives the copied row a new CLIENT_PK and a new OBJECT_ID while carrying
    // other columns such as CITY across. After the call, Clients is on the new row.
    CopyRecordAsNew(copy, f.Clients, true);
    QVERIFY(f.Clients.FieldByName("CLIENT_PK").AsInteger() != key);
    QVERIFY(f.Clients.FieldByName("OBJECT_ID").AsString() != id);
    QCOMPARE(f.Clients.FieldByName("CITY").AsString(), QStringLiteral("Orange"));
    const qint64 second = f.Clients.FieldByName("CLIENT_PK").AsInteger();

    copy.Refresh();
    copy.Locate("CLIENT_PK", key);
    f.Clients.Locate("CLIENT_PK", second);
    const QString secondId = f.Clients.FieldByName("OBJECT_ID").AsString();
    // CopyRecordInto keeps the target row's CLIENT_PK but still gives it an OBJECT_ID differing
    // from both the source's and the one the target had.
    CopyRecordInto(copy, f.Clients, true);
    QCOMPARE(f.Clients.FieldByName("CLIENT_PK").AsInteger(), second);
    QVERIFY(f.Clients.FieldByName("OBJECT_ID").AsString() != id);
    QVERIFY(f.Clients.FieldByName("OBJECT_ID").AsString() != secondId);
    QCOMPARE(KeyFieldList(f.Clients), QStringLiteral("CLIENT_PK"));

    f.Clients.Append();
    // FieldValueOrEmpty turns each field's NULL into its type's empty value: 0 for a date, an
    // empty string for text, and false for a boolean.
    QCOMPARE(FieldValueOrEmpty(f.Clients.FieldByName("DOB")).toInt(), 0);
    QCOMPARE(FieldValueOrEmpty(f.Clients.FieldByName("FAMILY_NAME")).toString(), QString());
    QCOMPARE(FieldValueOrEmpty(f.Clients.FieldByName("VALIDATED")).toBool(), false);
}

void TstDataset::RefreshDatasetReadsItsFiles()
{
    TFixture f;
    const QString folder = f.Database.TempDir();
    // The dataset is named Client_Lookup, but the SQL file is client_lookup.SQL. RefreshDataset
    // must find it regardless of case.
    QFile sql(folder + "/client_lookup.SQL"); // found without regard to case
    QVERIFY(sql.open(QIODevice::WriteOnly));
    sql.write("SELECT CLIENT_PK, LIST_NAME FROM CLIENTS ORDER BY LIST_NAME");
    sql.close();
    QFile labels(folder + "/Client_Lookup.FieldDisplayLabel.txt");
    QVERIFY(labels.open(QIODevice::WriteOnly));
    // Each line is FIELD=Label, giving the label shown for that field.
    labels.write("LIST_NAME=Client\nCLIENT_PK=Key\n");
    labels.close();
    TDataset lookup(f.Session, "Client_Lookup");
    RefreshDataset(lookup, folder);
    QVERIFY(lookup.IsOpen());
    QCOMPARE(lookup.FieldCount(), 2);
    QCOMPARE(lookup.FieldByName("LIST_NAME").DisplayLabel(), QStringLiteral("Client"));
    QVERIFY(!lookup.ControlsDisabled());
}

void TstDataset::ModelFetchesAndEditsThroughTheDataset()
{
    TFixture f;
    f.Clients.Open();
    for (int i = 0; i < 5; ++i)
        f.AddClient(QStringLiteral("Client%1").arg(i), "X");
    // The new page size takes effect on the next open, hence the close and reopen. With five
    // clients, the first read shows 2 rows.
    f.Clients.SetPageSize(2);
    f.Clients.Close();
    f.Clients.Open();
    TDatasetModel model(&f.Clients);
    QCOMPARE(model.rowCount(), 2);
    QVERIFY(model.canFetchMore({}));
    // fetchMore reads one more page through the dataset, taking the row count from 2 to 4.
    model.fetchMore({});
    QCOMPARE(model.rowCount(), 4);
    const int family = f.Clients.FieldByName("FAMILY_NAME").Index();
    const int list = f.Clients.FieldByName("LIST_NAME").Index();
    QCOMPARE(model.headerData(family, Qt::Horizontal).toString(), QStringLiteral("FAMILY_NAME"));
    // LIST_NAME is computed and read-only, so the model marks its cells as not editable.
    QVERIFY(!(model.flags(model.index(0, list)) & Qt::ItemIsEditable));
    const int active = f.Clients.FieldByName("ACTIVE_CLIENT").Index();
    // ACTIVE_CLIENT is a T/F boolean field and is shown as a check state. Its default "T" appears
    // as Checked.
    QCOMPARE(model.data(model.index(0, active), Qt::CheckStateRole).toInt(), int(Qt::Checked));

    // Edits go through the dataset's rules when the view leaves the row, once per row: a refusing rule
    // keeps the view on the row.
    const TEventToken rule = f.Clients.Events().BeforePost.Subscribe([](TDataset& ds) {
        if (ds.FieldByName("FAMILY_NAME").AsString() == "Bad")
            StopWithError("No.");
    });
    int posts = 0;
    const TEventToken counter = f.Clients.Events().AfterPost.Subscribe([&](TDataset&) { ++posts; });
    QItemSelectionModel selection(&model);
    // FollowSelection ties the dataset's current row to the selection's current index in both
    // directions.
    model.FollowSelection(&selection);
    QCOMPARE(selection.currentIndex().row(), f.Clients.CurrentRow());
    QVERIFY(model.setData(model.index(1, family), "Bad"));
    QVERIFY(model.submit()); // the view is done with a cell, not with the row
    QCOMPARE(f.Clients.State(), TDataset::TState::Edit);
    // Moving to row 2 makes the dataset post row 1. The "Bad" rule refuses, so the dataset stays
    // on row 1 and the selection is put back to row 1.
    selection.setCurrentIndex(model.index(2, family), QItemSelectionModel::ClearAndSelect);
    QCOMPARE(f.Messages.Texts(), QStringList{"No."});
    QCOMPARE(f.Clients.CurrentRow(), 1);
    QCOMPARE(selection.currentIndex().row(), 1);
    QVERIFY(model.setData(model.index(1, family), "Good"));
    // There is no 31 February, so setData refuses the text and returns false. The valid date in
    // the next step is taken.
    QVERIFY(!model.setData(model.index(1, f.Clients.FieldByName("DOB").Index()), "31/2/1950"));
    QVERIFY(model.setData(model.index(1, f.Clients.FieldByName("DOB").Index()), "1/2/1950"));
    QCOMPARE(posts, 0);
    selection.setCurrentIndex(model.index(2, family), QItemSelectionModel::ClearAndSelect);
    // The post happens once, when the view leaves the row, not at each setData or submit.
    QCOMPARE(posts, 1);
    QCOMPARE(f.Clients.State(), TDataset::TState::Browse);
    QCOMPARE(f.Clients.CurrentRow(), 2);
    // After the post the row is read back, so the computed LIST_NAME reflects "Good" and the given
    // name X.
    QCOMPARE(model.data(model.index(1, list)).toString(), QStringLiteral("Good, X"));

    // Sorting by a column is the database's; the view follows the row it was on.
    model.sort(family, Qt::DescendingOrder);
    QCOMPARE(f.Clients.SortField(), QStringLiteral("FAMILY_NAME"));
    QCOMPARE(model.data(model.index(0, family)).toString(), QStringLiteral("Good"));
    QCOMPARE(selection.currentIndex().row(), f.Clients.CurrentRow());
}

void TstDataset::TypedInput_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("input");
    // The stored column holds AsString() of what is stored, when taken. An empty refusal means the
    // input must be taken, and a non-empty one gives the exact message expected.
    QTest::addColumn<QString>("stored"); // AsString() of what is stored, when taken
    QTest::addColumn<QString>("refusal");
    const QString today = QDate::currentDate().toString(Qt::ISODate);
    // Dates are read day first, so "3/2/1950" is 3 February 1950.
    QTest::newRow("date") << "DOB" << "3/2/1950" << "1950-02-03" << "";
    QTest::newRow("date with dashes") << "DOB" << " 03-02-1950 " << "1950-02-03" << "";
    // "3.2.80" is expected to resolve to the year 1980.
    QTest::newRow("two-digit year") << "DOB" << "3.2.80" << "1980-02-03" << "";
    QTest::newRow("today") << "DOB" << "Today" << today << "";
    QTest::newRow("now as a date") << "DOB" << "now" << today << "";
    QTest::newRow("blank date is null") << "DOB" << "  " << "" << "";
    QTest::newRow("no such day") << "DOB" << "31/2/1950" << ""
                                 << "\"31/2/1950\" is not a valid date for Date of Birth.";
    QTest::newRow("money") << "MAINTENANCE_AMOUNT" << "$1,234.5" << "1234.50" << "";
    QTest::newRow("negative money") << "MAINTENANCE_AMOUNT" << "-$0.05" << "-0.05" << "";
    QTest::newRow("cents past the scale") << "MAINTENANCE_AMOUNT" << "12.345" << ""
                                          << "MAINTENANCE_AMOUNT takes at most 2 decimal places.";
    // 9007199254740993 is 2^53 + 1, which a double cannot hold exactly. Keeping the .01 as well
    // shows the value is held as a decimal.
    QTest::newRow("exact beyond a double") << "MAINTENANCE_AMOUNT" << "9007199254740993.01"
                                           << "9007199254740993.01" << "";
    QTest::newRow("not money") << "MAINTENANCE_AMOUNT" << "12,3x" << ""
                               << "\"12,3x\" is not a valid number for MAINTENANCE_AMOUNT.";
    QTest::newRow("whole number") << "REHAB_PLUS" << " 42 " << "42" << "";
    QTest::newRow("fraction for a whole number") << "REHAB_PLUS" << "4.5" << ""
                                                 << "\"4.5\" is not a valid whole number for REHAB_PLUS.";
    // 3000000000 is larger than 2147483647, the top of a 32-bit integer, so it is refused with the
    // range in the message.
    QTest::newRow("out of range") << "REHAB_PLUS" << "3000000000" << ""
                                  << "REHAB_PLUS must be between -2147483648 and 2147483647.";
    QTest::newRow("T/F") << "ACTIVE_CLIENT" << "f" << "F" << "";
    QTest::newRow("not T/F") << "ACTIVE_CLIENT" << "yes" << "" << "ACTIVE_CLIENT must be \"T\" or \"F\".";
    // "1:05 pm" becomes 13:05, and AsString shows milliseconds.
    QTest::newRow("date and time") << "CREATED" << "3/2/2020 1:05 pm" << "2020-02-03T13:05:00.000" << "";
    QTest::newRow("bad time") << "CREATED" << "3/2/2020 25:00" << ""
                              << "\"3/2/2020 25:00\" is not a valid date and time for CREATED.";
    // POSTCODE holds four characters. " 2000  " is seven, but it is taken because its tidied form
    // fits, and until the post the field still shows the text as typed.
    QTest::newRow("trimmed text fits") << "POSTCODE" << " 2000  " << " 2000  " << "";
}

void TstDataset::TypedInput()
{
    QFETCH(QString, field);
    QFETCH(QString, input);
    QFETCH(QString, stored);
    QFETCH(QString, refusal);
    TFixture f;
    // The label makes the DOB refusals read "Date of Birth" rather than the column name.
    f.Clients.SetDisplayLabels({{"DOB", "Date of Birth"}});
    f.Clients.Open();
    f.AddClient("Typed", "Tess");
    f.Clients.Edit();
    TField& target = f.Clients.FieldByName(field);
    // The value before the attempt is kept, to show that a refused input leaves the field
    // unchanged.
    const QVariant before = target.Value();
    try {
        target.SetAsString(input);
        QVERIFY2(refusal.isEmpty(), "taken where it should have been refused");
        QCOMPARE(target.AsString(), stored);
    } catch (const ERefusal& error) {
        QCOMPARE(error.Text(), refusal);
        QCOMPARE(target.Value(), before); // nothing changed
    }
    if (refusal.isEmpty()) {
        // Only taken input is posted. The field is then null exactly when the expected stored text
        // is blank.
        f.Clients.Post();
        QCOMPARE(f.Clients.FieldByName(field).IsNull(), stored.trimmed().isEmpty());
    }
}

void TstDataset::RequiredFieldsAreCheckedBeforeTheDatabase()
{
    TFixture f;
    TConnection& db = f.Database.Db();
    db.ExecuteImmediate("CREATE TABLE REQUIRED_TEST (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(20) NOT NULL, "
                        "CODE VARCHAR(5) DEFAULT 'X' NOT NULL, NOTE VARCHAR(10))");
    QStringList executed;
    // The monitor records every executed statement, so the test can see whether an INSERT reached
    // the database.
    db.SetMonitor([&](const TMonitorEvent& event) {
        if (event.Kind == TMonitorEvent::TKind::Execute)
            executed << event.Text;
    });
    TDataset list(f.Session, "Required");
    list.SetSql("SELECT * FROM REQUIRED_TEST");
    list.SetDisplayLabels({{"NAME", "Name"}});
    list.Open();
    // ID is required because nothing fills it. CODE is not, because the database supplies its
    // default on insert.
    QVERIFY(list.FieldByName("ID").Required()); // no generator fills it
    QVERIFY(!list.FieldByName("CODE").Required()); // the database's default does
    list.Append();
    list.FieldByName("ID").SetValue(1);
    list.SetBlankIsNull(true);
    list.FieldByName("NAME").SetValue(""); // blank is null here
    executed.clear();
    // The empty NAME, stored as null with blank-is-null on, is refused with the field's label
    // before any INSERT runs, and the row stays in Insert.
    QVERIFY(!RunGuarded([&] { list.Post(); }));
    QCOMPARE(f.Messages.Texts(), QStringList{"Name must be entered!"});
    QVERIFY(!executed.join('\n').contains("INSERT")); // the database never saw the row
    QCOMPARE(list.State(), TDataset::TState::Insert);
    list.FieldByName("NAME").SetValue("Named");
    list.Post();
    // The row is read back after the insert, so the database's default 'X' shows up.
    QCOMPARE(list.FieldByName("CODE").AsString(), QStringLiteral("X"));
    // Clearing a column the database only fills on insert is refused the same way.
    list.Edit();
    list.FieldByName("CODE").Clear();
    QVERIFY(!RunGuarded([&] { list.Post(); }));
    QCOMPARE(f.Messages.Texts().last(), QStringLiteral("CODE must be entered!"));
    db.SetMonitor({});
}

void TstDataset::HooksLookupAndCalculatedFields()
{
    TFixture f;
    Exec(f.Database.Db(), "INSERT INTO PRACTITIONERS (PRACTITIONER_PK, FAMILY_NAME) VALUES (1, 'Smith')");
    Exec(f.Database.Db(), "INSERT INTO PRACTITIONERS (PRACTITIONER_PK, FAMILY_NAME) VALUES (2, 'Jones')");
    TDataset practitioners(f.Session, "Practitioners");
    practitioners.SetSql("SELECT * FROM PRACTITIONERS ORDER BY FAMILY_NAME");
    practitioners.Open();
    // PRACTITIONER shows the FAMILY_NAME of the practitioners row whose PRACTITIONER_PK matches
    // the client's PRACTITIONER_PK. Setting it by text picks that key.
    f.Clients.AddLookupField("PRACTITIONER", "PRACTITIONER_PK", practitioners, "PRACTITIONER_PK", "FAMILY_NAME",
                             "Practitioner");
    // The calculated field reads the row's values through RowValue. It is expected to see unposted
    // edits as well.
    f.Clients.AddCalculatedField("INITIALS", TFieldType::VarChar, [](const TDataset& ds, int row) {
        return QVariant(ds.RowValue(row, "GIVEN_NAME").toString().left(1) +
                        ds.RowValue(row, "FAMILY_NAME").toString().left(1));
    });
    f.Clients.Open();
    f.AddClient("Quinn", "Quentin");
    // The lookup and the calculated field are the two fields beyond the table's own columns.
    QCOMPARE(f.Clients.DataFieldCount() + 2, f.Clients.FieldCount());
    QCOMPARE(f.Clients.FieldByName("INITIALS").AsString(), QStringLiteral("QQ"));
    QVERIFY(f.Clients.FieldByName("INITIALS").ReadOnly());
    QVERIFY(f.Clients.FieldByName("PRACTITIONER").IsNull());

    int changes = 0;
    f.Clients.FieldByName("PRACTITIONER_PK").SetChangeHook([&](TField&) { ++changes; });
    f.Clients.FieldByName("FAMILY_NAME").SetValidateHook([](TField& field, const QVariant& value) {
        if (value.toString().contains(u'!'))
            throw ERefusal(field.DisplayLabel() + " may not shout.");
    });
    f.Clients.Edit();
    // "jones" matches "Jones" regardless of case, so the key becomes 2 and the change hook on
    // PRACTITIONER_PK fires once.
    f.Clients.FieldByName("PRACTITIONER").SetValue("jones"); // the list's text chooses the key
    QCOMPARE(f.Clients.FieldByName("PRACTITIONER_PK").AsInteger(), 2);
    QCOMPARE(f.Clients.FieldByName("PRACTITIONER").AsString(), QStringLiteral("Jones"));
    QCOMPARE(changes, 1);
    QVERIFY(!RunGuarded([&] { f.Clients.FieldByName("PRACTITIONER").SetValue("Nobody"); }));
    QVERIFY(!RunGuarded([&] { f.Clients.FieldByName("INITIALS").SetValue("XX"); }));
    QVERIFY(!RunGuarded([&] { f.Clients.FieldByName("FAMILY_NAME").SetValue("Quinn!"); }));
    // Each of the three refusals leaves its field as it was and records one message, in call
    // order.
    QCOMPARE(f.Messages.Texts(), (QStringList{"\"Nobody\" is not in the list for Practitioner.",
                                              "INITIALS is calculated and cannot be changed.",
                                              "FAMILY_NAME may not shout."}));
    QCOMPARE(f.Clients.FieldByName("PRACTITIONER_PK").AsInteger(), 2);
    QCOMPARE(f.Clients.FieldByName("FAMILY_NAME").AsString(), QStringLiteral("Quinn"));
    f.Clients.FieldByName("GIVEN_NAME").SetValue("Ruth");
    QCOMPARE(f.Clients.FieldByName("INITIALS").AsString(), QStringLiteral("RQ")); // from the edit buffer
    f.Clients.Post();
    QCOMPARE(Scalar(f.Database.Db(), "SELECT PRACTITIONER_PK FROM CLIENTS").toInt(), 2);

    // Hooks and the dataset's own fields are there again after reopening; the shown order is kept.
    f.Clients.Close();
    // The field order is set while the dataset is closed and applies at the next open. The named
    // fields come first among the displayed fields.
    f.Clients.SetFieldOrder({"PRACTITIONER", "FAMILY_NAME"});
    f.Clients.Open();
    f.Clients.FieldByName("OBJECT_ID").SetVisible(false);
    QCOMPARE(f.Clients.FieldByName("PRACTITIONER").AsString(), QStringLiteral("Jones"));
    QCOMPARE(f.Clients.DisplayFields().at(0)->FieldName(), QStringLiteral("PRACTITIONER"));
    QCOMPARE(f.Clients.DisplayFields().at(1)->FieldName(), QStringLiteral("FAMILY_NAME"));
    QVERIFY(!f.Clients.DisplayFields().contains(&f.Clients.FieldByName("OBJECT_ID")));
    f.Clients.Edit();
    QVERIFY(!RunGuarded([&] { f.Clients.FieldByName("FAMILY_NAME").SetValue("Again!"); }));
    // Clearing the lookup field clears the key behind it.
    f.Clients.FieldByName("PRACTITIONER").Clear();
    QVERIFY(f.Clients.FieldByName("PRACTITIONER_PK").IsNull());
}

void TstDataset::WriteStatementsFollowTheStatement()
{
    // A table browse pointed at one table, then another with columns in the same places.
    TFixture f;
    TConnection& db = f.Database.Db();
    for (const char* table : {"FIRST_TABLE", "SECOND_TABLE"}) {
        db.ExecuteImmediate(QStringLiteral("CREATE TABLE %1 (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(20))")
                                .arg(table));
        Exec(db, QStringLiteral("INSERT INTO %1 VALUES (1, 'old')").arg(table));
    }
    TDataset browse(f.Session, "qBrowse");
    // The same dataset is re-pointed at each table in turn. Each post must write to the table in
    // the current SQL, so the write statements are rebuilt when the SQL changes.
    for (const char* table : {"FIRST_TABLE", "SECOND_TABLE"}) {
        browse.Close();
        browse.SetSql(QStringLiteral("SELECT * FROM %1 ORDER BY ID").arg(table));
        browse.Open();
        browse.Edit();
        browse.FieldByName("NAME").SetValue(QString::fromLatin1(table).toLower());
        browse.Post();
    }
    QCOMPARE(Scalar(db, "SELECT NAME FROM FIRST_TABLE").toString(), QStringLiteral("first_table"));
    QCOMPARE(Scalar(db, "SELECT NAME FROM SECOND_TABLE").toString(), QStringLiteral("second_table"));
}

void TstDataset::RefreshOfAFullyReadDatasetReadsEveryRow()
{
    TFixture f;
    f.Clients.Open();
    for (const char* name : {"Ames", "Bell", "Cobb", "Dale", "Eyre"})
        f.AddClient(name, "X");
    f.Clients.Close();
    f.Clients.SetPageSize(0);
    f.Clients.Open();
    // With page size 0, the test expects a refresh to leave every row read. MoveTo(1) selects
    // Bell, which must still be current afterwards.
    QVERIFY(f.Clients.MoveTo(1));
    f.Clients.Refresh();
    QVERIFY(f.Clients.AllFetched());
    QCOMPARE(f.Clients.RowCount(), 5);
    QCOMPARE(f.Clients.FieldByName("FAMILY_NAME").AsString(), QStringLiteral("Bell"));
}

void TstDataset::LocateReadsOnUnderAPickFilter()
{
    TFixture f;
    f.Clients.Open();
    for (const char* name : {"Ames", "Bell", "Cobb", "Dale", "Eyre", "Frey", "Gale", "Hart"})
        f.AddClient(name, "X");
    f.Clients.Close();
    f.Clients.SetPageSize(2);
    f.Clients.Open();
    // Only the first and the seventh client show: pages in between add no row.
    f.Clients.SetPickFilter([](const TDataset& ds, int row) {
        const QString name = ds.StoredValue(row, "FAMILY_NAME").toString();
        return name == u"Ames" || name == u"Gale";
    });
    f.Clients.SetPickFilterActive(true);
    QVERIFY(f.Clients.Locate("FAMILY_NAME", "Gale"));
    QCOMPARE(f.Clients.FieldByName("FAMILY_NAME").AsString(), QStringLiteral("Gale"));
    // Hart is read from the database but hidden by the filter, so Locate reports it as not found.
    QVERIFY(!f.Clients.Locate("FAMILY_NAME", "Hart")); // hidden
    QVERIFY(f.Clients.Locate(QStringList{"FAMILY_NAME"}, QVariantList{"Ames"}));
}

void TstDataset::DetailIsPostedBeforeTheMasterMoves()
{
    TFixture f;
    f.Clients.Open();
    const int able = f.AddClient("Able", "Ann");
    const int cole = f.AddClient("Cole", "Cat");
    f.Notes.Open();
    f.Clients.Locate("CLIENT_PK", able);
    f.Notes.Append();
    f.Notes.FieldByName("NOTE").SetValue("typed for Able");
    // Moving the master while the detail is in Insert first posts the note under Able, then
    // refills the detail for Cole.
    f.Clients.Locate("CLIENT_PK", cole);
    // The note went to Able, and the detail follows Cole.
    QCOMPARE(Scalar(f.Database.Db(), "SELECT CLIENT_PK FROM NOTES").toInt(), able);
    QCOMPARE(f.Notes.State(), TDataset::TState::Browse);
    QCOMPARE(f.Notes.RowCount(), 0);

    // When the detail's post is refused, the master stays and the typing is kept.
    const TEventToken refuse = f.Notes.Events().BeforePost.Subscribe([](TDataset&) { throw ERefusal("Not yet."); });
    f.Notes.Append();
    f.Notes.FieldByName("NOTE").SetValue("typed for Cole");
    // If the detail's post is refused, the master's move is stopped too. Clients stays on Cole,
    // and the note keeps its text and Cole's key.
    QVERIFY(!RunGuarded([&] { f.Clients.Locate("CLIENT_PK", able); }));
    QCOMPARE(f.Clients.FieldByName("CLIENT_PK").AsInteger(), cole);
    QCOMPARE(f.Notes.State(), TDataset::TState::Insert);
    QCOMPARE(f.Notes.FieldByName("NOTE").AsString(), QStringLiteral("typed for Cole"));
    QCOMPARE(f.Notes.FieldByName("CLIENT_PK").AsInteger(), cole);
}

void TstDataset::BlobsAreReadWhenTheirFieldIsRead()
{
    TFixture f;
    f.Clients.Open();
    for (int i = 0; i < 3; ++i) {
        f.AddClient(QStringLiteral("Blob%1").arg(i), "X");
        f.Clients.Edit();
        f.Clients.FieldByName("NOTES").SetValue(QStringLiteral("notes of %1").arg(i));
        f.Clients.FieldByName("ALERT").SetValue(QStringLiteral("alert of %1").arg(i));
        f.Clients.Post();
    }
    QStringList blobReads;
    f.Database.Db().SetMonitor([&](const TMonitorEvent& event) {
        // Blob reads are recognised as statements starting with SELECT followed by a quoted name.
        // Other statements are ignored.
        if (event.Kind == TMonitorEvent::TKind::Execute && event.Text.startsWith("SELECT \""))
            blobReads << event.Text;
    });
    f.Clients.Close();
    f.Clients.Open();
    while (f.Clients.Next()) {
    }
    // Walking every row reads no blob, so blob columns are left out of the main fetch.
    QCOMPARE(blobReads, QStringList()); // the whole list walked, no blob read
    f.Clients.First();
    QCOMPARE(f.Clients.FieldByName("NOTES").AsString(), QStringLiteral("notes of 0"));
    QCOMPARE(f.Clients.FieldByName("NOTES").AsString(), QStringLiteral("notes of 0"));
    // The second read of row 0 and the read of row 2 come from the same fetch, so only one blob
    // statement is recorded, and it names NOTES but not ALERT.
    QCOMPARE(f.Clients.ValueAt(2, f.Clients.FieldByName("NOTES").Index()).toString(), QStringLiteral("notes of 2"));
    // One statement read the notes of the rows that follow too; the alerts stay unread.
    QCOMPARE(blobReads.size(), 1);
    QVERIFY(blobReads.first().contains("\"NOTES\""));
    QVERIFY(!blobReads.first().contains("ALERT"));
    // An edit of another column leaves the unread blob alone.
    f.Clients.Edit();
    f.Clients.FieldByName("GIVEN_NAME").SetValue("Y");
    f.Clients.Post();
    QCOMPARE(Scalar(f.Database.Db(), "SELECT ALERT FROM CLIENTS WHERE FAMILY_NAME = 'Blob0'").toString(),
             QStringLiteral("alert of 0"));
    // Reading OldValue of the unread ALERT fetches the stored text. The preceding post did not
    // overwrite ALERT.
    QCOMPARE(f.Clients.FieldByName("ALERT").OldValue().toString(), QStringLiteral("alert of 0"));
    f.Database.Db().SetMonitor({});
}

void TstDataset::SortAndFilterByTheDatabase()
{
    TFixture f;
    f.Clients.Open();
    // AddClient's second argument is the given name, so each city text lands in GIVEN_NAME.
    for (const auto& [family, city] : {std::pair{"Ames", "Perth"}, {"Bell", "Albany"}, {"Cobb", "Perth"},
                                       {"Dale", "Albany"}, {"Eyre", "Broome"}})
        f.AddClient(family, city);
    f.Clients.Locate("FAMILY_NAME", "Cobb");
    // The client filter of the main window stays under the grid's own.
    f.Clients.Close();
    // The Where part is set on the parsed SQL while the dataset is closed. It is expected to stay
    // in force beneath the sort and filter added later.
    f.Clients.Sql().Where = "ACTIVE_CLIENT = 'T' OR ACTIVE_CLIENT IS NULL";
    f.Clients.SetPageSize(2);
    f.Clients.Open();
    f.Clients.Locate("FAMILY_NAME", "Cobb");
    // The expected order shows that true asks for descending order: Perth (Ames, Cobb), Broome
    // (Eyre), Albany (Bell, Dale). Ties keep ascending CLIENT_PK, and Cobb stays current after the
    // re-query.
    f.Clients.SetSortField("GIVEN_NAME", true);
    QCOMPARE(f.Clients.FieldByName("FAMILY_NAME").AsString(), QStringLiteral("Cobb")); // found again
    QStringList order;
    for (f.Clients.First(); !f.Clients.Eof(); f.Clients.Next())
        order << f.Clients.FieldByName("FAMILY_NAME").AsString();
    // Equal cities keep the key's order.
    QCOMPARE(order, (QStringList{"Ames", "Cobb", "Eyre", "Bell", "Dale"}));

    using T = TDataset::TFilterCondition;
    // Both conditions must hold. Ames and Cobb have "Perth" and ACTIVE_CLIENT "T", which the text
    // "TRUE" is expected to match, so 2 rows remain.
    f.Clients.SetFilter({{"GIVEN_NAME", T::Equal, "Perth"}, {"ACTIVE_CLIENT", T::Equal, "TRUE"}});
    QCOMPARE(f.Clients.RecordCount(), 2);
    QCOMPARE(f.Clients.RowCount(), 2);
    // A value is bound, never pasted into the statement.
    f.Clients.SetFilter({{"FAMILY_NAME", T::StartsWith, "A' OR 1=1 --"}});
    QCOMPARE(f.Clients.RowCount(), 0);
    // Of the five names, only Cobb contains "ob", so Contains is expected to ignore case.
    f.Clients.SetFilter({{"FAMILY_NAME", T::Contains, "OB"}});
    QCOMPARE(f.Clients.RowCount(), 1);
    // An unknown column and a value that is not a date for DOB are both refused before the query
    // changes, so the Contains filter's single row stays.
    QVERIFY(!RunGuarded([&] { f.Clients.SetFilter({{"NO_SUCH", T::Equal, "x"}}); }));
    QVERIFY(!RunGuarded([&] { f.Clients.SetFilter({{"DOB", T::Equal, "soon"}}); }));
    QCOMPARE(f.Clients.RowCount(), 1); // a refused filter changes nothing
    // Clearing the filter and sort brings back the base order, LIST_NAME then CLIENT_PK, with Ames
    // first among the five.
    f.Clients.SetFilter({});
    f.Clients.SetSortField({});
    QCOMPARE(f.Clients.RecordCount(), 5);
    f.Clients.First();
    QCOMPARE(f.Clients.FieldByName("FAMILY_NAME").AsString(), QStringLiteral("Ames"));
}

void TstDataset::ModelHonoursDisabledControls()
{
    TFixture f;
    f.Clients.Open();
    for (const char* name : {"Ames", "Bell", "Cobb"})
        f.AddClient(name, "X");
    TDatasetModel model(&f.Clients);
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    // While controls are disabled, the dataset's changes are hidden from the model. The delete and
    // refresh then emit no model signals.
    f.Clients.DisableControls();
    f.Clients.First();
    f.Clients.Delete();
    f.Clients.Refresh();
    QCOMPARE(model.rowCount(), 3); // the view sees nothing while a routine walks the dataset
    // Row 2 is still counted by the model, but its data is no longer in the dataset, so data()
    // returns an invalid QVariant instead of reading it.
    QVERIFY(!model.data(model.index(2, 0)).isValid()); // and reads nothing that is gone
    QCOMPARE(resets.count() + removed.count(), 0);
    // Enabling controls again makes the model catch up with one reset, giving the two remaining
    // rows.
    f.Clients.EnableControls();
    QCOMPARE(model.rowCount(), 2);
    QCOMPARE(resets.count(), 1);
}

// Builds a main() that runs the test slots under a QCoreApplication, without a GUI.
QTEST_GUILESS_MAIN(TstDataset)
#include "tst_Dataset.moc"
