/*
 * Checks how ApplicationException handles each kind of failure: what it shows, whether it logs,
 * and what it does to the busy cursor. MakeError builds each failure in a fresh test database.
 * Database cases raise real engine errors: a row locked by a second connection, a user with no
 * grant, and a trigger raising its own exception. The other cases are plain C++ exceptions or a
 * thrown int, each held as an exception_ptr. The handler runs with a scripted messenger installed
 * by TMessengerScope, and afterwards the ERROR_LOG rows are read back. Further tests cover the
 * consistency-check advice, cutting logged text to the column width, and logging failures that
 * must stay silent.
 */
#include "core/db/EDbError.h"
#include "core/db/TConnection.h"
#include "core/db/TScriptRunner.h"
#include "core/db/TStatement.h"
#include "core/db/TTransaction.h"
#include "core/messages/TScriptedMessenger.h"
#include "core/routines/ApplicationException.h"
#include "tests/support/TTestDatabase.h"

#include <QRegularExpression>
#include <QTest>
#include <memory>
#include <optional>

namespace {

// Keeps every SetBusy argument in call order, so a test can require exactly one call, made with
// false.
class TBusyMessenger : public TScriptedMessenger
{
public:
    QList<bool> Busy;
    void SetBusy(bool busy) override { Busy << busy; }
};

enum class TScenario {
    LockConflict,
    MissingPrivilege,
    TriggerException,
    Refusal,
    SilentAbort,
    ListIndex,
    EmptyOptional,
    UnknownTable,
    Runtime,
    ConsistencyCheck,
    NotAnException,
};

// Runs the action and returns whatever it threw as an exception_ptr, or a null pointer if it threw
// nothing. catch (...) also takes values that do not derive from std::exception.
template<typename TAction> std::exception_ptr Capture(TAction action)
{
    try {
        action();
    } catch (...) {
        return std::current_exception();
    }
    return {};
}

// Returns the error for one scenario without letting it escape. Database scenarios provoke genuine
// engine errors instead of building them, so the handler sees real error codes and texts.
std::exception_ptr MakeError(TScenario scenario, TTestDatabase& test)
{
    TConnection& db = test.Db();
    switch (scenario) {
    // The first transaction updates row 1 and stays open until this case returns, which happens
    // after Capture. The second connection's no-wait transaction then fails at once on the same
    // row instead of blocking. Without that option the test would hang.
    case TScenario::LockConflict: {
        db.ExecuteImmediate("INSERT INTO CLIENTS (CLIENT_PK, FAMILY_NAME) VALUES (1, 'Smith')");
        TTransaction holder(db);
        TStatement(holder, "UPDATE CLIENTS SET GIVEN_NAME = 'Ann' WHERE CLIENT_PK = 1").Execute();
        auto second = test.OpenSecond();
        TTransaction::TOptions noWait;
        noWait.Wait = false;
        TTransaction other(*second, noWait);
        return Capture([&] {
            TStatement(other, "UPDATE CLIENTS SET GIVEN_NAME = 'Bob' WHERE CLIENT_PK = 1").Execute();
        });
    }
    // The table is created by the owner, and CLERK is given no grant here, so its select fails
    // with a privilege error.
    case TScenario::MissingPrivilege: {
        db.ExecuteImmediate("CREATE TABLE T_PRIVATE (A INTEGER)");
        TConnectionParams params = test.Params();
        params.User = "CLERK";
        TConnection clerk(params);
        clerk.Open();
        TTransaction tr(clerk);
        return Capture([&] { TStatement(tr, "SELECT A FROM T_PRIVATE").Execute(); });
    }
    // SET TERM changes the statement terminator so the semicolons inside the trigger body do not
    // end the script statement. The raised text contains a line feed, and the expected row shows
    // it as \r.
    case TScenario::TriggerException: {
        TScriptRunner(db).Run("CREATE EXCEPTION E_T_NOT_TODAY 'Default text';\n"
                              "CREATE TABLE T_GUARDED (A INTEGER);\n"
                              "SET TERM ^;\n"
                              "CREATE TRIGGER T_GUARDED_BI FOR T_GUARDED BEFORE INSERT AS\n"
                              "BEGIN\n  IF (NEW.A < 0) THEN EXCEPTION E_T_NOT_TODAY 'No negative "
                              "amounts!' || ASCII_CHAR(10) || 'Enter a credit instead.';\nEND^\n"
                              "SET TERM ;^\n");
        TTransaction tr(db);
        return Capture([&] { TStatement(tr, "INSERT INTO T_GUARDED VALUES (-1)").Execute(); });
    }
    case TScenario::Refusal:
        return std::make_exception_ptr(ERefusal("Select a client first!"));
    case TScenario::SilentAbort:
        return std::make_exception_ptr(ESilentAbort());
    case TScenario::ListIndex:
        // at(3) on a one-element vector throws std::out_of_range, and value() on an empty optional
        // throws std::bad_optional_access.
        return Capture([] { (void)std::vector<int>{1}.at(3); });
    case TScenario::EmptyOptional:
        return Capture([] { (void)std::optional<int>().value(); });
    case TScenario::UnknownTable: {
        TTransaction tr(db);
        return Capture([&] { TStatement(tr, "SELECT * FROM NO_SUCH_TABLE").Execute(); });
    }
    case TScenario::Runtime:
        return std::make_exception_ptr(std::runtime_error("Cannot write /tmp/Claims.txt: disk full"));
    // Built directly with its error code rather than provoked, and used only by
    // ConsistencyCheckAdvice.
    case TScenario::ConsistencyCheck:
        return std::make_exception_ptr(
            EDbError("internal Firebird Consistency Check (decompression overran buffer (179))", 335544333));
    case TScenario::NotAnException:
        // Throws an int, so the handler receives something that is not a std::exception at all.
        return std::make_exception_ptr(42);
    }
    // Reached only for a value outside the enum; HandlesEachKind rejects the resulting null
    // pointer.
    return {};
}

// Reads in a new transaction, so it sees what the handler committed, ordered by key, which is the
// order of logging.
QStringList ErrorLog(TConnection& db)
{
    TTransaction tr(db);
    TStatement select(tr, "SELECT ERROR_MESSAGE FROM ERROR_LOG ORDER BY ERROR_PK");
    select.Execute();
    QStringList texts;
    while (select.Next())
        texts << select.Value(0).toString();
    return texts;
}

// The exact second message expected after a consistency check; \r breaks its lines, as in the
// other shown texts.
const QString Advice =
    "This error message usually means that either:\r\r(1) There is an error in an SQL statement, "
    "possibly an ambiguous column reference, or\r(2) Something is wrong with the database "
    "file...\r\rIt is strongly recommended that you:\r- Exit Quenvar and contact Corvanel Pty "
    "Ltd for advice\r- Closely monitor your data if you continue to use Quenvar on a network\r  "
    "and regularly check other users can also see data you add and save";

} // namespace

class TstApplicationException : public QObject
{
    Q_OBJECT
private slots:
    // Kind -1 means no message at all. If exact is false, the text only has to appear within what
    // is shown. Logged means exactly one ERROR_LOG row.
    void HandlesEachKind_data()
    {
        QTest::addColumn<int>("scenario");
        QTest::addColumn<int>("kind"); // -1: nothing shown
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("exact"); // else the text is part of what is shown
        QTest::addColumn<bool>("logged");
        const int warning = int(TMessageKind::Warning);
        const int error = int(TMessageKind::Error);
        // Conditions the user can act on (lock, privilege, trigger text, refusal) are warnings and
        // are never logged. Everything else is an error and is logged.
        QTest::newRow("lock conflict")
            << int(TScenario::LockConflict) << warning
            << "This record is locked by another user!\r\rTry again in a little while..." << true << false;
        QTest::newRow("missing privilege")
            << int(TScenario::MissingPrivilege) << warning
            << "Your user privileges do not allow you to perform this task!" << true << false;
        QTest::newRow("trigger exception shows its own message")
            << int(TScenario::TriggerException) << warning << "No negative amounts!\rEnter a credit instead."
            << true << false;
        QTest::newRow("refusal") << int(TScenario::Refusal) << warning << "Select a client first!" << true
                                 << false;
        QTest::newRow("silent abort") << int(TScenario::SilentAbort) << -1 << "" << true << false;
        // The program's own faults are not shown, but a maintainer finds them in the log.
        QTest::newRow("list index out of range")
            << int(TScenario::ListIndex) << -1 << "Internal error (out of range): " << false << true;
        QTest::newRow("empty optional") << int(TScenario::EmptyOptional) << -1
                                        << "Internal error (bad optional access): " << false << true;
        // The engine's wording varies, so only the table name is checked.
        QTest::newRow("other database error")
            << int(TScenario::UnknownTable) << error << "NO_SUCH_TABLE" << false << true;
        QTest::newRow("program error")
            << int(TScenario::Runtime) << error << "Cannot write /tmp/Claims.txt: disk full" << true << true;
        QTest::newRow("not even an exception")
            << int(TScenario::NotAnException) << error << "Unknown error" << true << true;
    }
    void HandlesEachKind()
    {
        QFETCH(int, scenario);
        QFETCH(int, kind);
        QFETCH(QString, text);
        QFETCH(bool, exact);
        QFETCH(bool, logged);
        TTestDatabase test;
        const std::exception_ptr error = MakeError(TScenario(scenario), test);
        QVERIFY(error);
        TBusyMessenger messenger;
        TMessengerScope scope(messenger);
        // A logged fault that is not shown is also written as a Qt warning starting with the text.
        // ignoreMessage both tolerates that warning and makes the test fail if it is missing.
        if (kind < 0 && logged)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^" + QRegularExpression::escape(text)));

        // Passes the test connection so the handler can write ERROR_LOG.
        ApplicationException(error, &test.Db());

        // Whatever the kind, the busy cursor is switched off exactly once, even when nothing is
        // shown.
        QCOMPARE(messenger.Busy, QList<bool>{false});
        if (kind < 0) {
            QVERIFY(messenger.Records().isEmpty());
        } else {
            QCOMPARE(messenger.Records().size(), 1);
            const TScriptedMessenger::TRecord& shown = messenger.Records().first();
            QCOMPARE(int(shown.Kind), kind);
            if (exact)
                QCOMPARE(shown.Text, text);
            else
                QVERIFY2(shown.Text.contains(text), qPrintable(shown.Text));
        }
        const QStringList log = ErrorLog(test.Db());
        // An unshown fault logs its prefix followed by the library's own text. A shown error logs
        // exactly the shown text.
        if (logged && kind < 0)
            QVERIFY2(log.size() == 1 && log.first().startsWith(text), qPrintable(log.join('|')));
        else if (logged)
            QCOMPARE(log, QStringList{messenger.Records().first().Text});
        else
            QCOMPARE(log, QStringList());
    }

    // Two messages are expected: the engine text, then Advice as an Error. Only one log row is
    // written.
    void ConsistencyCheckAdvice()
    {
        TTestDatabase test;
        TScriptedMessenger messenger;
        TMessengerScope scope(messenger);
        ApplicationException(MakeError(TScenario::ConsistencyCheck, test), &test.Db());
        QCOMPARE(messenger.Texts(), (QStringList{"internal Firebird Consistency Check (decompression overran "
                                                 "buffer (179))",
                                                 Advice}));
        QCOMPARE(messenger.Records().at(1).Kind, TMessageKind::Error);
        QCOMPARE(ErrorLog(test.Db()).size(), 1);
    }

    // An empty column keeps the default text blob, so 20000 characters survive. VARCHAR(40) cuts
    // 100 characters to 40 and leaves exactly 40 unchanged.
    void LogTextFitsTheColumn_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("stored");
        QTest::newRow("text blob keeps everything") << "" << 20000 << 20000;
        QTest::newRow("longer than a varchar") << "VARCHAR(40)" << 100 << 40;
        QTest::newRow("exactly a varchar") << "VARCHAR(40)" << 40 << 40;
    }
    void LogTextFitsTheColumn()
    {
        QFETCH(QString, column);
        QFETCH(int, length);
        QFETCH(int, stored);
        TTestDatabase test;
        TConnection& db = test.Db();
        // Dropping and re-adding the column is how its type is changed for this row.
        if (!column.isEmpty()) {
            db.ExecuteImmediate("ALTER TABLE ERROR_LOG DROP ERROR_MESSAGE");
            db.ExecuteImmediate("ALTER TABLE ERROR_LOG ADD ERROR_MESSAGE " + column);
        }
        QString text;
        // Repeats a to z, so a length of 28 gives "abc…zab", and the stored prefix can be checked
        // character for character.
        for (int i = 0; i < length; ++i)
            text += QChar(u'a' + i % 26);
        TScriptedMessenger messenger;
        TMessengerScope scope(messenger);
        ApplicationException(std::make_exception_ptr(std::runtime_error(text.toStdString())), &db);
        // The shown text is never cut; only the logged copy is fitted to the column.
        QCOMPARE(messenger.Texts(), QStringList{text});
        QCOMPARE(ErrorLog(db), QStringList{text.left(stored)});
    }

    // The error has been shown; whatever stands in the way of the log must not raise another.
    void LogFailureStaysInside()
    {
        TTestDatabase test;
        // After the revoke, CLERK has no grant on ERROR_LOG, so its insert fails.
        test.Db().ExecuteImmediate("REVOKE ALL ON ERROR_LOG FROM PUBLIC");
        TConnectionParams params = test.Params();
        params.User = "CLERK";
        TConnection clerk(params);
        clerk.Open();
        // Never opened, so logging through it fails.
        TConnection closed(test.Params());
        TScriptedMessenger messenger;
        TMessengerScope scope(messenger);
        const auto error = std::make_exception_ptr(std::runtime_error("Printer not ready"));
        ApplicationException(error, &clerk);
        ApplicationException(error, &closed);
        // A null connection means there is nowhere to log.
        ApplicationException(error, nullptr);
        // Each call still shows its message, and none throws, otherwise the test would stop here.
        QCOMPARE(messenger.Texts(), QStringList(3, "Printer not ready"));
        // Read through the owner's connection; none of the three attempts left a row.
        QCOMPARE(ErrorLog(test.Db()), QStringList());
    }
};

QTEST_GUILESS_MAIN(TstApplicationException)
#include "tst_ApplicationException.moc"
