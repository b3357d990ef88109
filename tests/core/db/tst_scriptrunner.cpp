/*
 * Checks TScriptRunner's static helpers with table-driven Qt tests. Split is given whole scripts
 * and must return the statements with terminators, surrounding blanks and comments removed. The
 * second test sends single statements through IsClientCommand and IsTransactionEnd.
 */
#include "core/db/TScriptRunner.h"

#include <QTest>

// How a script is cut into statements, and which of its lines are isql's alone.
class TstScriptRunner : public QObject
{
    Q_OBJECT
private slots:
    void Split_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QStringList>("statements");
        // The space before the second terminator is trimmed, and the blank line gives no empty
        // statement.
        QTest::newRow("terminators and blank lines")
            << "CREATE TABLE A (X INTEGER);\n\nINSERT INTO A VALUES (1) ;\nCOMMIT;"
            << QStringList{"CREATE TABLE A (X INTEGER)", "INSERT INTO A VALUES (1)", "COMMIT"};
        QTest::newRow("a terminator inside text or a quoted name is text")
            << "INSERT INTO A VALUES ('a;b');\nSELECT \"X;Y\" FROM A;"
            << QStringList{"INSERT INTO A VALUES ('a;b')", "SELECT \"X;Y\" FROM A"};
        // Comments are dropped even when they contain the terminator, so only the DELETE is left.
        QTest::newRow("comments between statements go")
            << "/* header; with a terminator */\n-- a line; too\nDELETE FROM A;"
            << QStringList{"DELETE FROM A"};
        // The SET TERM lines never appear in the output. After "SET TERM ^ ;" the semicolon after
        // EXIT stays inside the body. "SET TERM ; ^", ended by the current ^, brings the semicolon
        // back for DROP TABLE.
        QTest::newRow("SET TERM changes the terminator for a body")
            << "SET TERM ^ ;\nCREATE PROCEDURE P AS BEGIN EXIT; END^\nSET TERM ; ^\nDROP TABLE A;"
            << QStringList{"CREATE PROCEDURE P AS BEGIN EXIT; END", "DROP TABLE A"};
        // The end of the input closes the last statement.
        QTest::newRow("a last statement without terminator")
            << "SELECT 1 FROM RDB$DATABASE" << QStringList{"SELECT 1 FROM RDB$DATABASE"};
    }

    void Split()
    {
        QFETCH(QString, script);
        QFETCH(QStringList, statements);
        QCOMPARE(TScriptRunner::Split(script), statements);
    }

    // For SET, the word that follows decides the kind. DIALECT, NAMES, AUTODDL and TERM are client
    // commands, and GENERATOR and STATISTICS go to the server.
    void ClientCommandsAndTransactionEnds_data()
    {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<bool>("client");
        QTest::addColumn<bool>("end");
        QTest::newRow("dialect") << "SET SQL DIALECT 3" << true << false;
        QTest::newRow("names") << "set names ASCII" << true << false;
        QTest::newRow("autoddl") << "SET AUTODDL ON" << true << false;
        QTest::newRow("term") << "SET TERM !" << true << false;
        QTest::newRow("a generator is the server's") << "SET GENERATOR G TO 5" << false << false;
        QTest::newRow("statistics of an index") << "SET STATISTICS INDEX I" << false << false;
        QTest::newRow("commit") << "COMMIT" << false << true;
        // The match ignores case, and the optional WORK still counts as a plain end.
        QTest::newRow("commit work") << "commit work" << false << true;
        QTest::newRow("rollback") << "ROLLBACK" << false << true;
        QTest::newRow("commit retain is not a plain end") << "COMMIT RETAIN" << false << false;
    }

    void ClientCommandsAndTransactionEnds()
    {
        QFETCH(QString, statement);
        // QTEST fetches the named column itself, so client and end need no QFETCH.
        QTEST(TScriptRunner::IsClientCommand(statement), "client");
        QTEST(TScriptRunner::IsTransactionEnd(statement), "end");
    }
};

QTEST_GUILESS_MAIN(TstScriptRunner)
#include "tst_scriptrunner.moc"
