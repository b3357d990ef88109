/*
 * Exercises TPtaSaveRules through real datasets: posting a pure-tone test stores the percent loss,
 * may write the client's three-frequency averages, and may classify the test. The fixture wires
 * client, report and PTA datasets as master-detail, installs the dataset rules and then the PTA
 * save rules, and seeds a practitioner and a company. Each test appends a client and a report,
 * enters thresholds, posts through RunGuarded, and checks fields and the scripted messenger, which
 * records messages and supplies queued button presses.
 */
#include "clinical/PtaSaveRules.h"
#include "core/data/TDataSession.h"
#include "core/data/TDataset.h"
#include "core/dm/TDatasetRules.h"
#include "core/db/TStatement.h"
#include "core/db/TTransaction.h"
#include "core/dm/TableRules.h"
#include "core/messages/TScriptedMessenger.h"
#include "core/settings/TSettings.h"
#include "tests/support/TTestDatabase.h"

#include <QTest>

namespace {

// The client, report and pure-tone datasets wired as the data module wires them.
struct TFixture
{
    // Members are built in declaration order, so the database exists before the session uses it.
    // The datasets must also exist before PtaRules takes references to them.
    TTestDatabase Database;
    TDataSession Session{Database.Db()};
    TScriptedMessenger Messages;
    TMessengerScope Scope{Messages};
    TSettings Settings{TSettingsFolders()};
    TDatasetRules Rules;
    TDataset Clients{Session, QStringLiteral("Clients")};
    TDataset Reports{Session, QStringLiteral("Reports")};
    TDataset Pta{Session, QStringLiteral("Reports_PTA")};
    TPtaSaveRules PtaRules{Clients, Reports, Settings};

    // Rules go on after SQL and masters are set. The datasets are opened last, after the seed rows
    // are committed, master first.
    TFixture()
    {
        // What new rows get and which text is tidied, as the data module declares it.
        DeclareTableRules(Session);
        Clients.SetSql("SELECT * FROM CLIENTS ORDER BY LIST_NAME, CLIENT_PK");
        Reports.SetSql("SELECT * FROM REPORTS WHERE CLIENT_PK = :CLIENT_PK ORDER BY TEST_DATE DESC");
        Reports.SetMaster(&Clients, {"CLIENT_PK"});
        Pta.SetSql("SELECT * FROM REPORTS_PTA WHERE REPORT_PK = :REPORT_PK");
        Pta.SetMaster(&Reports, {"REPORT_PK"});
        Rules.SetClients(&Clients);
        Rules.SetReports(&Reports);
        Rules.Install(Clients);
        Rules.Install(Reports);
        Rules.InstallTestRecord(Pta);
        PtaRules.Install(Pta);
        TTransaction tr(Database.Db());
        TStatement(tr, "INSERT INTO PRACTITIONERS (PRACTITIONER_PK, FAMILY_NAME) VALUES (1, 'Audiologist')")
            .Execute();
        // Company 1 is the employer that AddReport(1) points at. Reports with a company are the
        // ones classified.
        TStatement(tr, "INSERT INTO COMPANIES (COMPANY_PK, COMPANY_NAME) VALUES (1, 'Mine Co')").Execute();
        tr.Commit();
        Clients.Open();
        Reports.Open();
        Pta.Open();
    }

    // An empty OHS number marks a client who is not asked before the averages are written. A null
    // dob is used to make classification fail.
    void AddClient(const QVariant& dob, const QString& ohsNumber)
    {
        Clients.Append();
        Clients.FieldByName("FAMILY_NAME").SetValue("Page");
        Clients.FieldByName("DOB").SetValue(dob);
        Clients.FieldByName("OHS_NUMBER").SetValue(ohsNumber);
        Clients.Post();
    }

    // The default test date makes a client born 1986-01-01 40 years old at the test, which gives
    // the 15 dB age allowance.
    void AddReport(const QVariant& company, QDate tested = QDate(2026, 11, 2))
    {
        Reports.Append();
        Reports.FieldByName("PRACTITIONER_PK").SetValue(1);
        Reports.FieldByName("COMPANY_PK").SetValue(company);
        Reports.FieldByName("TEST_DATE").SetValue(tested);
        Reports.Post();
    }

    void EnterFlat(int level)
    {
        // Appends when the current report has no PTA row, otherwise edits the existing one, so
        // calling this again corrects the same test.
        if (Pta.IsEmpty())
            Pta.Append();
        else
            Pta.Edit();
        for (const char* ear : {"L_AIR_", "R_AIR_"})
            for (int f : {250, 500, 1000, 1500, 2000, 3000, 4000, 6000, 8000})
                Pta.FieldByName(QString::fromLatin1(ear) + QString::number(f)).SetValue(level);
    }
};

} // namespace

class TstPtaSaveRules : public QObject
{
    Q_OBJECT
private slots:
    void PercentLossStoredAndClientAveragesWrittenUnasked();
    void OhsClientIsAskedAndNoKeepsTheClient();
    void ClassificationNeedsADateOfBirth();
    void ClassificationAgainstItselfIsNoChange();
    void ClassificationAgainstAnEarlierTest();
    void FailedClientUpdateIsAWarningAndTheTestStaysSaved();
};

void TstPtaSaveRules::PercentLossStoredAndClientAveragesWrittenUnasked()
{
    TFixture f;
    f.AddClient(QDate(1950, 1, 1), QString());
    f.AddReport(QVariant());
    f.EnterFlat(50);
    QVERIFY(RunGuarded([&] { f.Pta.Post(); }));
    // At a flat 50 dB the three-frequency averages written to the client are 50 as well.
    QCOMPARE(f.Pta.FieldByName("PERCENT_LOSS").AsDecimal().ToString(), QStringLiteral("48.0"));
    // The report has no company, so no classification is made.
    QVERIFY(f.Pta.FieldByName("CLASSIFICATION").IsNull()); // no employer
    QCOMPARE(f.Clients.FieldByName("L_3FAHL").AsInteger(), 50);
    QCOMPARE(f.Clients.FieldByName("R_3FAHL").AsInteger(), 50);
    QVERIFY(f.Messages.Records().isEmpty());
}

void TstPtaSaveRules::OhsClientIsAskedAndNoKeepsTheClient()
{
    TFixture f;
    f.AddClient(QDate(1950, 1, 1), "ABC123");
    f.AddReport(QVariant());
    f.EnterFlat(40);
    // The answer is queued before the post that asks for it.
    f.Messages.Press("&No");
    QVERIFY(RunGuarded([&] { f.Pta.Post(); }));
    QCOMPARE(f.Messages.Texts(), QStringList{"Update 3-Frequency averages in OHS Client data?"});
    // Answering No leaves the client's averages unset. A second post with Yes writes them.
    QVERIFY(f.Clients.FieldByName("L_3FAHL").IsNull());
    f.EnterFlat(45);
    f.Messages.Press("&Yes");
    QVERIFY(RunGuarded([&] { f.Pta.Post(); }));
    QCOMPARE(f.Clients.FieldByName("L_3FAHL").AsInteger(), 45);
}

void TstPtaSaveRules::ClassificationNeedsADateOfBirth()
{
    TFixture f;
    f.AddClient(QVariant(), QString());
    f.AddReport(1);
    f.EnterFlat(30);
    // RunGuarded returns false because the post was stopped, and the PTA row stays in Insert
    // state, unsaved.
    QVERIFY(!RunGuarded([&] { f.Pta.Post(); }));
    QCOMPARE(f.Messages.Texts(), QStringList{"Date of Birth has not been entered!"});
    QCOMPARE(f.Pta.State(), TDataset::TState::Insert);
}

void TstPtaSaveRules::ClassificationAgainstItselfIsNoChange()
{
    TFixture f;
    f.AddClient(QDate(1986, 1, 1), QString());
    f.AddReport(1);
    f.EnterFlat(10);
    QVERIFY(RunGuarded([&] { f.Pta.Post(); }));
    QCOMPARE(f.Pta.FieldByName("CLASSIFICATION").AsString(), QStringLiteral("N"));
    // The only test is its own reference: raising 3000 Hz by 15 dB on it is no worsening between
    // tests, and 25 dB is inside the limit at 3000 Hz.
    f.Pta.Edit();
    f.Pta.FieldByName("L_AIR_3000").SetValue(25);
    QVERIFY(RunGuarded([&] { f.Pta.Post(); }));
    QCOMPARE(f.Pta.FieldByName("CLASSIFICATION").AsString(), QStringLiteral("N"));
}

// The reference is the client's earlier test, not the one being saved: a worsening against it counts,
// whether the new test is being added or corrected later.
void TstPtaSaveRules::ClassificationAgainstAnEarlierTest()
{
    TFixture f;
    f.AddClient(QDate(1986, 1, 1), QString());
    f.AddReport(1, QDate(2025, 5, 1));
    f.EnterFlat(10);
    QVERIFY(RunGuarded([&] { f.Pta.Post(); }));
    QCOMPARE(f.Pta.FieldByName("CLASSIFICATION").AsString(), QStringLiteral("N"));

    f.AddReport(1, QDate(2026, 11, 2));
    // The new report is current, so its PTA detail is empty and EnterFlat appends.
    QVERIFY(f.Pta.IsEmpty());
    f.EnterFlat(10);
    f.Pta.FieldByName("L_AIR_3000").SetValue(25);
    QVERIFY(RunGuarded([&] { f.Pta.Post(); }));
    // 25 dB against 10 dB in the earlier test is a 15 dB change at 3000 Hz, over the 10 dB limit,
    // so B.
    QCOMPARE(f.Pta.FieldByName("CLASSIFICATION").AsString(), QStringLiteral("B"));
    // Corrected later, it is still measured against the earlier test.
    f.Pta.Edit();
    f.Pta.FieldByName("R_AIR_3000").SetValue(30);
    QVERIFY(RunGuarded([&] { f.Pta.Post(); }));
    QCOMPARE(f.Pta.FieldByName("CLASSIFICATION").AsString(), QStringLiteral("B"));
    f.Pta.Edit();
    f.Pta.FieldByName("L_AIR_3000").SetValue(15);
    f.Pta.FieldByName("R_AIR_3000").SetValue(15);
    QVERIFY(RunGuarded([&] { f.Pta.Post(); }));
    // Back at 15 dB the change is 5, within the limit, so the classification returns to N.
    QCOMPARE(f.Pta.FieldByName("CLASSIFICATION").AsString(), QStringLiteral("N"));
    QVERIFY(f.Messages.Records().isEmpty());
}

void TstPtaSaveRules::FailedClientUpdateIsAWarningAndTheTestStaysSaved()
{
    TFixture f;
    f.AddClient(QDate(1950, 1, 1), QString());
    f.AddReport(QVariant());
    // The token keeps the subscription alive for the test, so every client post is refused.
    const TEventToken lock =
        f.Clients.Events().BeforePost.Subscribe([](TDataset&) { throw ERefusal("The client is locked for audit."); });
    f.EnterFlat(60);
    // The refusal becomes a warning. The PTA post still succeeds, and the client dataset leaves
    // edit mode.
    QVERIFY(RunGuarded([&] { f.Pta.Post(); }));
    QCOMPARE(f.Pta.State(), TDataset::TState::Browse);
    QCOMPARE(f.Messages.Texts(), QStringList{"The client is locked for audit."});
    QCOMPARE(f.Messages.Records().first().Kind, TMessageKind::Warning);
    QCOMPARE(f.Clients.State(), TDataset::TState::Browse);
    TTransaction tr(f.Database.Db());
    // One saved row shows that the test was written despite the failed client update.
    TStatement count(tr, "SELECT COUNT(*) FROM REPORTS_PTA");
    QVERIFY(count.ExecuteAndFetch());
    QCOMPARE(count.Value(0).toInt(), 1);
}

QTEST_GUILESS_MAIN(TstPtaSaveRules)
#include "tst_PtaSaveRules.moc"
