/*
 * Data-driven Qt tests for the SQL text scanner and the script splitter. Each *_data slot builds a
 * table of input text and expected results, and its paired slot fetches one row at a time with
 * QFETCH and compares. ParseParams must turn named :parameters into ? placeholders and collect
 * their names upper-cased and in order, while colons inside string literals, q-literals, quoted
 * identifiers and comments stay untouched. MaskSecrets, the identifier checks and Split follow the
 * same pattern, and Split also honours SET TERM changes to the statement terminator.
 */
#include "core/db/TScriptRunner.h"
#include "core/db/TSqlScanner.h"

#include <QTest>

class TstSqlScanner : public QObject
{
    Q_OBJECT
private slots:
    // Each row gives the input SQL, the text expected back and the parameter names in the order
    // they appear. A name used twice in the text is listed once for each use.
    void ParseParams_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QStringList>("names");

        QTest::newRow("plain") << "SELECT * FROM CLIENTS WHERE CLIENT_PK = :CLIENT_PK"
                               << "SELECT * FROM CLIENTS WHERE CLIENT_PK = ?" << QStringList{"CLIENT_PK"};
        // Names are folded to upper case, so :Key and :KEY give the same name. Every occurrence
        // still gets its own ? and its own entry.
        QTest::newRow("case-insensitive, repeated")
            << "SELECT 1 FROM T WHERE A = :Key OR B = :KEY OR C = :other"
            << "SELECT 1 FROM T WHERE A = ? OR B = ? OR C = ?" << QStringList{"KEY", "KEY", "OTHER"};
        // The doubled quote in 'it''s :NOPE' is an escaped quote, not the end of the literal. If
        // the scanner ended the literal there, :NOPE would be taken as a parameter.
        QTest::newRow("literal with escaped quote")
            << "SELECT ':NOT' || 'it''s :NOPE' FROM T WHERE X = :YES"
            << "SELECT ':NOT' || 'it''s :NOPE' FROM T WHERE X = ?" << QStringList{"YES"};
        QTest::newRow("quoted identifier") << "SELECT \"A:B\" FROM T WHERE \"X\" = :P"
                                           << "SELECT \"A:B\" FROM T WHERE \"X\" = ?" << QStringList{"P"};
        QTest::newRow("line comment") << "SELECT 1 -- :NOPE\nFROM T WHERE A=:A"
                                      << "SELECT 1 -- :NOPE\nFROM T WHERE A=?" << QStringList{"A"};
        QTest::newRow("block comment") << "SELECT /* :NOPE\n :ALSO */ :A FROM T"
                                       << "SELECT /* :NOPE\n :ALSO */ ? FROM T" << QStringList{"A"};
        // The colons of a time value inside a literal must not start parameters; the literal is
        // what guards them.
        QTest::newRow("time literal in a string")
            << "SELECT CAST('10:30:00' AS TIME) FROM T"
            << "SELECT CAST('10:30:00' AS TIME) FROM T" << QStringList{};
        // A name may follow '=' with no blank and may hold digits, underscore and $, so P2$ is
        // taken whole.
        QTest::newRow("no space before colon, digits and underscore")
            << "WHERE A=:P_1 AND B=:P2$"
            << "WHERE A=? AND B=?" << QStringList{"P_1", "P2$"};
        // A lone colon, or one followed by a digit, is passed through with no placeholder and no
        // name.
        QTest::newRow("colon not followed by a name") << "SELECT a : b, :1 FROM T"
                                                      << "SELECT a : b, :1 FROM T" << QStringList{};
        // In a q literal the apostrophe inside the braces is content. The literal runs to the
        // closing brace and quote, so :X inside it is left alone.
        QTest::newRow("q literal") << "SELECT q'{it's :X}' FROM T WHERE A = :Y"
                                   << "SELECT q'{it's :X}' FROM T WHERE A = ?" << QStringList{"Y"};
        // Any character can be the q delimiter. Here '!' closes it, so the quote before b does not
        // end the literal and :a stays text.
        QTest::newRow("q literal, own delimiter")
            << "SELECT Q'!:a'b!' FROM T WHERE A = :B"
            << "SELECT Q'!:a'b!' FROM T WHERE A = ?" << QStringList{"B"};
        // An unterminated literal takes in the rest of the text: :X after the opening quote is no
        // parameter, and the text comes back unchanged.
        QTest::newRow("unterminated literal") << "SELECT 'abc :X"
                                              << "SELECT 'abc :X" << QStringList{};
    }
    // The scanner returns the rewritten text and the names together. Both are compared, so names
    // out of step with the placeholders fail the test.
    void ParseParams()
    {
        QFETCH(QString, sql);
        QFETCH(QString, expected);
        QFETCH(QStringList, names);
        const auto parsed = TSqlScanner::ParseParams(sql);
        QCOMPARE(parsed.Sql, expected);
        QCOMPARE(parsed.Names, names);
    }

    // Only the quoted value after the PASSWORD keyword is replaced, always by five asterisks
    // whatever its length. The literal ends at its real closing quote, so 'se''cret' is masked as
    // one value and FIRSTNAME 'A' is kept.
    void MaskSecrets_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("expected");
        QTest::newRow("create user") << "CREATE USER CLERK PASSWORD 'se''cret' FIRSTNAME 'A'"
                                     << "CREATE USER CLERK PASSWORD '*****' FIRSTNAME 'A'";
        QTest::newRow("lower case") << "alter user x password 'abc'"
                                    << "alter user x password '*****'";
        QTest::newRow("no blank before the quote") << "CREATE USER A PASSWORD'secret'"
                                                   << "CREATE USER A PASSWORD'*****'";
        // A column name that merely begins with PASSWORD and has no literal after it is left
        // untouched.
        QTest::newRow("nothing to mask") << "SELECT PASSWORD_HINT FROM T"
                                         << "SELECT PASSWORD_HINT FROM T";
    }
    void MaskSecrets()
    {
        QFETCH(QString, sql);
        QFETCH(QString, expected);
        QCOMPARE(TSqlScanner::MaskSecrets(sql), expected);
    }

    // IsIdentifier accepts a letter followed by letters, digits, _ or $. It rejects an empty
    // string, a leading digit, text with blanks or a semicolon, and a 64-character name, which is
    // over its length limit.
    void Identifiers()
    {
        QVERIFY(TSqlScanner::IsIdentifier("CLIENTS_GEN"));
        QVERIFY(TSqlScanner::IsIdentifier("a$b_1"));
        QVERIFY(!TSqlScanner::IsIdentifier("1ABC"));
        QVERIFY(!TSqlScanner::IsIdentifier("X; DROP TABLE CLIENTS"));
        QVERIFY(!TSqlScanner::IsIdentifier(""));
        QVERIFY(!TSqlScanner::IsIdentifier(QString(64, 'A')));
        // QuoteIdentifier wraps the name in double quotes and doubles each embedded quote, so A"B
        // becomes "A""B".
        QCOMPARE(TSqlScanner::QuoteIdentifier("A\"B"), QString("\"A\"\"B\""));
    }

    // Statements come back trimmed and without their terminator. Blank lines, comments between
    // statements and a blank before the terminator produce no extra entries.
    void SplitScript_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QStringList>("statements");
        QTest::newRow("simple") << "CREATE TABLE A (X INT);\n\nINSERT INTO A VALUES (1) ;"
                                << QStringList{"CREATE TABLE A (X INT)", "INSERT INTO A VALUES (1)"};
        QTest::newRow("comments between statements")
            << "-- heading; with a semicolon\n/* block; */ SELECT 1 FROM RDB$DATABASE;"
            << QStringList{"SELECT 1 FROM RDB$DATABASE"};
        QTest::newRow("terminator inside a literal")
            << "INSERT INTO A VALUES ('a;b');" << QStringList{"INSERT INTO A VALUES ('a;b')"};
        // SET TERM ^ ; makes ^ the terminator, so the semicolon after EXIT stays inside the
        // procedure body; SET TERM ; ^ switches back. The SET TERM lines are not returned as
        // statements.
        QTest::newRow("set term") << "SET TERM ^ ;\nCREATE PROCEDURE P AS BEGIN\n  EXIT;\nEND^\nSET TERM ; "
                                     "^\nSELECT 1 FROM RDB$DATABASE;"
                                  << QStringList{"CREATE PROCEDURE P AS BEGIN\n  EXIT;\nEND",
                                                 "SELECT 1 FROM RDB$DATABASE"};
        QTest::newRow("terminator inside a q literal")
            << "INSERT INTO A VALUES (q'[a;b]');SELECT 1 FROM RDB$DATABASE;"
            << QStringList{"INSERT INTO A VALUES (q'[a;b]')", "SELECT 1 FROM RDB$DATABASE"};
        // Text left after the last terminator is still returned as a statement.
        QTest::newRow("last statement without terminator")
            << "SELECT 1 FROM RDB$DATABASE" << QStringList{"SELECT 1 FROM RDB$DATABASE"};
    }
    void SplitScript()
    {
        QFETCH(QString, script);
        QFETCH(QStringList, statements);
        QCOMPARE(TScriptRunner::Split(script), statements);
    }
};

QTEST_GUILESS_MAIN(TstSqlScanner)
#include "tst_sqlscanner.moc"
