#include "core/data/DatasetRoutines.h"
#include "core/data/TDataSession.h"
#include "core/data/TDataset.h"
#include "core/data/TDatasetModel.h"
#include "core/data/TDatasetRules.h"
#include "core/data/TSelect.h"
#include "core/data/TextRules.h"
#include "core/db/EDbError.h"
#include "core/db/TStatement.h"
#include "core/db/TTransaction.h"
#include "core/messages/TScriptedMessenger.h"
#include "tests/support/SqlHelpers.h"
#include "tests/support/TTestDatabase.h"

#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

namespace {

using TestSql::Exec;
using TestSql::Scalar;

// A practice's core datasets, wired as the data module wires them.
struct TFixture
{
    TTestDatabase Database;
    TDataSession Session{Database.Db()};
    TScriptedMessenger Messages;
    TMessengerScope Scope{Messages};
    TDatasetRules Rules;
    TDataset Clients{Session, QStringLiteral("Clients")};
    TDataset Notes{Session, QStringLiteral("Notes")};

    TFixture()
    {
        Clients.SetSql(QStringLiteral("SELECT * FROM CLIENTS ORDER BY LIST_NAME, CLIENT_PK"));
        Clients.SetBlankIsNull(true);
        Notes.SetSql(
            QStringLiteral("SELECT * FROM NOTES WHERE CLIENT_PK = :CLIENT_PK ORDER BY NOTE_DATE DESC"));
        Notes.SetMaster(&Clients, {QStringLiteral("CLIENT_PK")});
        Rules.SetClients(&Clients);
        Rules.Install(Clients);
        Rules.Install(Notes);
    }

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
    void HandlerSetTakenOverAndGivenBack();
    void LockConflictLeavesTheRowInEdit();
    void TriggerExceptionIsARefusal();
    void UnitOfWorkCommitsOnlyWhenAsked();
    void CopyRecordsNeverCopyIdentity();
    void RefreshDatasetReadsItsFiles();
    void ModelFetchesAndEditsThroughTheDataset();
};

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
    QTest::newRow("no alias before join") << "SELECT * FROM SITES JOIN X ON 1=1 WHERE A = 1"
                                          << "*"
                                          << "SITES JOIN X ON 1=1"
                                          << "A = 1"
                                          << ""
                                          << "SITES"
                                          << "SITES";
}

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
    const qint64 before =
        Scalar(f.Database.Db(), "SELECT GEN_ID(CLIENTS_GEN, 0) FROM RDB$DATABASE").toLongLong();
    f.Clients.Append();
    // By column name and by domain (ON_MAILING_LIST is BOOLEANN, ACTIVE_CLIENT is "T", SEX "U").
    QCOMPARE(f.Clients.FieldByName("ACTIVE_CLIENT").AsString(), QStringLiteral("T"));
    QCOMPARE(f.Clients.FieldByName("ON_MAILING_LIST").AsString(), QStringLiteral("F"));
    QCOMPARE(f.Clients.FieldByName("SEX").AsString(), QStringLiteral("U"));
    QCOMPARE(f.Clients.FieldByName("MAINTENANCE_AMOUNT").AsDecimal(), TDecimal::FromInt(0));
    QVERIFY(f.Clients.FieldByName("ACTIVE_CLIENT").IsBoolean());
    QVERIFY(f.Clients.FieldByName("ACTIVE_CLIENT").AsBoolean());
    const QString objectId = f.Clients.FieldByName("OBJECT_ID").AsString();
    QVERIFY(QRegularExpression("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$")
                .match(objectId)
                .hasMatch());
    QVERIFY(f.Clients.FieldByName("LIST_NAME").ReadOnly()); // computed
    f.Clients.FieldByName("FAMILY_NAME").SetValue("Nguyen");
    f.Clients.Post();
    const qint64 key = f.Clients.FieldByName("CLIENT_PK").AsInteger();
    QCOMPARE(key, before + 1);
    // The row is read back: computed and trigger-filled columns are there.
    QCOMPARE(f.Clients.FieldByName("LIST_NAME").AsString(), QStringLiteral("Nguyen, "));
    QVERIFY(!f.Clients.FieldByName("UPDATED").IsNull());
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
    file.write("; a clinic's own list\nSEX=F\nCITY='SYDNEY'\nBOOLEANN=T\n");
    file.close();
    f.Session.Defaults() = TDefaultValues::FromFile(file.fileName());
    f.Clients.Open();
    f.Clients.Append();
    QCOMPARE(f.Clients.FieldByName("SEX").AsString(), QStringLiteral("F"));
    QCOMPARE(f.Clients.FieldByName("CITY").AsString(), QStringLiteral("SYDNEY"));
    QCOMPARE(f.Clients.FieldByName("ON_MAILING_LIST").AsString(), QStringLiteral("T"));
    QVERIFY(f.Clients.FieldByName("ACTIVE_CLIENT").IsNull()); // no longer listed
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, TDefaultValues::Parse(QStringLiteral("SEX F")));
}

void TstDataset::BlankIsNullAndLengthCheck()
{
    TFixture f;
    f.Clients.Open();
    f.Clients.Append();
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

    // Too long for the column: the rule stops the post with its message, the row stays in edit.
    f.Clients.Edit();
    f.Clients.FieldByName("POSTCODE").SetValue("123456789012");
    QVERIFY(!RunGuarded([&] { f.Clients.Post(); }));
    QCOMPARE(f.Clients.State(), TDataset::TState::Edit);
    QCOMPARE(f.Messages.Records().size(), 1);
    QVERIFY(f.Messages.Records().first().Text.contains("at most"));
}

void TstDataset::SilentAbortInBeforePostKeepsTheEdit()
{
    TFixture f;
    f.Clients.Open();
    f.AddClient("Able", "Ann");
    TDatasetEvents saved = f.Clients.Events();
    f.Clients.Events().BeforePost = [](TDataset& ds) {
        if (ds.FieldByName("DOB").IsNull())
            StopWithError("Enter the date of birth.");
    };
    f.Clients.Edit();
    f.Clients.FieldByName("GIVEN_NAME").SetValue("Anne");
    QVERIFY(!RunGuarded([&] { f.Clients.Post(); }));
    QCOMPARE(f.Clients.State(), TDataset::TState::Edit);
    QCOMPARE(f.Clients.FieldByName("GIVEN_NAME").AsString(), QStringLiteral("Anne"));
    QCOMPARE(f.Messages.Texts(), QStringList{"Enter the date of birth."}); // and no second message
    QCOMPARE(Scalar(f.Database.Db(), "SELECT GIVEN_NAME FROM CLIENTS").toString(), QStringLiteral("Ann"));
    f.Clients.FieldByName("DOB").SetValue(QDate(1950, 3, 1));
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
    f.Messages.Press("&Cancel");
    QVERIFY(!RunGuarded([&] { f.Clients.Cancel(); }));
    QCOMPARE(f.Clients.State(), TDataset::TState::Edit);
    QCOMPARE(f.Clients.FieldByName("GIVEN_NAME").AsString(), QStringLiteral("Robert"));
    QCOMPARE(f.Messages.Records().last().Text, QStringLiteral("Discard changes?"));
    f.Messages.Press("&OK");
    QVERIFY(RunGuarded([&] { f.Clients.Cancel(); }));
    QCOMPARE(f.Clients.State(), TDataset::TState::Browse);
    QCOMPARE(f.Clients.FieldByName("GIVEN_NAME").AsString(), QStringLiteral("Bob"));
}

void TstDataset::ScriptedChoice()
{
    TScriptedMessenger messages;
    TMessengerScope scope(messages);
    messages.Press("&No");
    QVERIFY(AskChoice("Delete?", TMessageKind::Question, "&No;&Yes"));
    messages.Press("&Yes");
    QVERIFY(!AskChoice("Delete?", TMessageKind::Question, "&No;&Yes"));
    QVERIFY_THROWS_EXCEPTION(EUnexpectedQuestion, AskChoice("Again?", TMessageKind::Question, "&No;&Yes"));
}

void TstDataset::NewRowNeedsAClient()
{
    TFixture f;
    f.Notes.Open(); // no client open: the detail has no key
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
    QCOMPARE(f.Notes.FieldByName("CLIENT_PK").AsInteger(), able);
    QCOMPARE(f.Notes.FieldByName("CLIENT_ID").AsString(), f.Clients.FieldByName("OBJECT_ID").AsString());
    QCOMPARE(f.Notes.FieldByName("CONFIDENTIAL").AsString(), QStringLiteral("T")); // BOOLEANY
    f.Clients.Locate("CLIENT_PK", cole);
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
        db.ExecuteDirect(tr, "EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < 200000) DO BEGIN "
                             "INSERT INTO BIG VALUES (:I, 'Row ' || :I); I = I + 1; END END");
        tr.Commit();
    }
    TDataset big(f.Session, "Big");
    big.SetSql("SELECT * FROM BIG ORDER BY ID");
    big.Open();
    QVERIFY(!big.AllFetched());
    QCOMPARE(big.RowCount(), big.PageSize());
    QCOMPARE(big.RecordCount(), 200000);
    QVERIFY(!big.AllFetched());
    QVERIFY(big.Locate("ID", 1000)); // reads on as far as needed
    QVERIFY(big.RowCount() > 1000 && big.RowCount() < 200000);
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
    QVERIFY(f.Clients.Locate("FAMILY_NAME", "FORD", true));
    const qint64 ford = f.Clients.FieldByName("CLIENT_PK").AsInteger();
    // Another workstation adds a client that sorts first; the refresh keeps Ford current.
    Exec(*f.Database.OpenSecond(), "INSERT INTO CLIENTS (FAMILY_NAME) VALUES ('Adams')");
    f.Clients.Refresh();
    QCOMPARE(f.Clients.RowCount(), 5);
    QCOMPARE(f.Clients.FieldByName("CLIENT_PK").AsInteger(), ford);

    f.Clients.SetPickFilter([](const TDataset& ds, int row) {
        return ds.StoredValue(row, "FAMILY_NAME").toString() < QStringLiteral("F");
    });
    f.Clients.SetPickFilterActive(true);
    QCOMPARE(f.Clients.RowCount(), 3);
    QCOMPARE(f.Clients.FieldByName("FAMILY_NAME").AsString(), QStringLiteral("Adams")); // Ford is hidden
    f.Clients.SetPickFilterActive(false);
    QCOMPARE(f.Clients.RowCount(), 5);
}

void TstDataset::HandlerSetTakenOverAndGivenBack()
{
    TFixture f;
    f.Clients.Open();
    QStringList calls;
    f.Clients.Events().AfterPost = [&](TDataset&) { calls << "module"; };
    TDatasetEvents moduleSet = f.Clients.Events();
    TDatasetEvents screen = moduleSet;
    screen.AfterPost = [&, module = moduleSet.AfterPost](TDataset& ds) {
        module(ds);
        calls << "screen";
    };
    TDatasetEvents saved = f.Clients.SwapEvents(screen);
    f.AddClient("Hall", "H");
    QCOMPARE(calls, (QStringList{"module", "screen"}));
    f.Clients.SwapEvents(saved);
    calls.clear();
    f.AddClient("Ives", "I");
    QCOMPARE(calls, QStringList{"module"});
    QVERIFY(f.Clients.Events().NewRecord); // the shared rules came back with the set
}

void TstDataset::LockConflictLeavesTheRowInEdit()
{
    TFixture f;
    f.Session.SetLockWaitSeconds(0);
    f.Clients.Open();
    const int key = f.AddClient("Jones", "Jan");
    auto other = f.Database.OpenSecond();
    TTransaction holder(*other);
    TStatement hold(holder, "UPDATE CLIENTS SET GIVEN_NAME = 'Other' WHERE CLIENT_PK = :K");
    hold.Bind("K", key).Execute();

    f.Clients.Edit();
    f.Clients.FieldByName("GIVEN_NAME").SetValue("Janet");
    bool lockConflict = false;
    try {
        f.Clients.Post();
    } catch (const EDbError& error) {
        lockConflict = error.IsLockConflict();
    }
    QVERIFY(lockConflict);
    QCOMPARE(f.Clients.State(), TDataset::TState::Edit);
    QCOMPARE(f.Clients.FieldByName("GIVEN_NAME").AsString(), QStringLiteral("Janet"));
    holder.Rollback();
    f.Clients.Post(); // the other user let go: the same post goes through
    QCOMPARE(Scalar(f.Database.Db(), "SELECT GIVEN_NAME FROM CLIENTS").toString(), QStringLiteral("Janet"));
}

void TstDataset::TriggerExceptionIsARefusal()
{
    TFixture f;
    TConnection& db = f.Database.Db();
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
    CopyRecordAsNew(copy, f.Clients, true);
    QVERIFY(f.Clients.FieldByName("CLIENT_PK").AsInteger() != key);
    QVERIFY(f.Clients.FieldByName("OBJECT_ID").AsString() != id);
    QCOMPARE(f.Clients.FieldByName("CITY").AsString(), QStringLiteral("Orange"));
    const qint64 second = f.Clients.FieldByName("CLIENT_PK").AsInteger();

    copy.Refresh();
    copy.Locate("CLIENT_PK", key);
    f.Clients.Locate("CLIENT_PK", second);
    const QString secondId = f.Clients.FieldByName("OBJECT_ID").AsString();
    CopyRecordInto(copy, f.Clients, true);
    QCOMPARE(f.Clients.FieldByName("CLIENT_PK").AsInteger(), second);
    QVERIFY(f.Clients.FieldByName("OBJECT_ID").AsString() != id);
    QVERIFY(f.Clients.FieldByName("OBJECT_ID").AsString() != secondId);
    QCOMPARE(KeyFieldList(f.Clients), QStringLiteral("CLIENT_PK"));

    f.Clients.Append();
    QCOMPARE(FieldValueOrEmpty(f.Clients.FieldByName("DOB")).toInt(), 0);
    QCOMPARE(FieldValueOrEmpty(f.Clients.FieldByName("FAMILY_NAME")).toString(), QString());
    QCOMPARE(FieldValueOrEmpty(f.Clients.FieldByName("VALIDATED")).toBool(), false);
}

void TstDataset::RefreshDatasetReadsItsFiles()
{
    TFixture f;
    const QString folder = f.Database.TempDir();
    QFile sql(folder + "/client_lookup.SQL"); // found without regard to case
    QVERIFY(sql.open(QIODevice::WriteOnly));
    sql.write("SELECT CLIENT_PK, LIST_NAME FROM CLIENTS ORDER BY LIST_NAME");
    sql.close();
    QFile labels(folder + "/Client_Lookup.FieldDisplayLabel.txt");
    QVERIFY(labels.open(QIODevice::WriteOnly));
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
    f.Clients.SetPageSize(2);
    f.Clients.Close();
    f.Clients.Open();
    TDatasetModel model(&f.Clients);
    QCOMPARE(model.rowCount(), 2);
    QVERIFY(model.canFetchMore({}));
    model.fetchMore({});
    QCOMPARE(model.rowCount(), 4);
    const int family = f.Clients.FieldByName("FAMILY_NAME").Index();
    const int list = f.Clients.FieldByName("LIST_NAME").Index();
    QCOMPARE(model.headerData(family, Qt::Horizontal).toString(), QStringLiteral("FAMILY_NAME"));
    QVERIFY(!(model.flags(model.index(0, list)) & Qt::ItemIsEditable));
    const int active = f.Clients.FieldByName("ACTIVE_CLIENT").Index();
    QCOMPARE(model.data(model.index(0, active), Qt::CheckStateRole).toInt(), int(Qt::Checked));

    // An edit goes through the dataset's rules: a refusing rule leaves the row unsaved.
    f.Clients.Events().BeforePost = [](TDataset& ds) {
        if (ds.FieldByName("FAMILY_NAME").AsString() == "Bad")
            StopWithError("No.");
    };
    QVERIFY(model.setData(model.index(1, family), "Bad"));
    QCOMPARE(f.Clients.State(), TDataset::TState::Edit);
    QVERIFY(!model.submit());
    QVERIFY(model.setData(model.index(1, family), "Good"));
    QVERIFY(model.submit());
    QCOMPARE(model.data(model.index(1, list)).toString(), QStringLiteral("Good, X"));
}

QTEST_GUILESS_MAIN(TstDataset)
#include "tst_Dataset.moc"
