/*
 * Cuts a script into statements with Split, then Run skips client-only lines and COMMIT/ROLLBACK
 * and executes each remaining statement in a transaction of its own. Before each one it reports
 * progress, and it wraps a server error together with the statement that caused it. Split walks
 * the text once. It hands quoted text to TSqlScanner::QuotedEnd so that a terminator inside it is
 * not taken as an end, and its flush step both collects statements and picks up SET TERM. RunFile
 * only reads the file as UTF-8 and passes the text to Run.
 */
#include "core/db/TScriptRunner.h"

#include "core/db/EDbError.h"
#include "core/db/TConnection.h"
#include "core/db/TSqlScanner.h"
#include "core/db/TTransaction.h"

#include <QFile>
#include <QRegularExpression>

TScriptRunner::TScriptRunner(TConnection& db) : m_db(db) {}

QStringList TScriptRunner::Split(const QString& script)
{
    QStringList statements;
    QString terminator = QStringLiteral(";");
    QString current;
    bool inStatement = false; // current holds more than blanks
    const int n = script.size();
    static const QRegularExpression setTerm(QStringLiteral("^\\s*SET\\s+TERM\\s+(\\S+)\\s*$"),
                                            QRegularExpression::CaseInsensitiveOption);

    // Called at each terminator and once at the end of the text. A SET TERM statement changes the
    // terminator for the rest of the text instead of being returned. For "SET TERM ^ ;" the ";"
    // ends the text "SET TERM ^", so later statements end at "^" until "SET TERM ; ^" switches
    // back.
    auto flush = [&] {
        const QString statement = current.trimmed();
        current.clear();
        inStatement = false;
        if (statement.isEmpty())
            return;
        const auto match = setTerm.match(statement);
        if (match.hasMatch()) {
            terminator = match.captured(1);
            return;
        }
        statements << statement;
    };

    int i = 0;
    while (i < n) {
        const QChar c = script[i];
        // Literals and quoted names are copied whole: a terminator inside them is text.
        const int quoted = TSqlScanner::QuotedEnd(script, i);
        if (quoted >= 0) {
            current += QStringView(script).mid(i, quoted - i);
            inStatement = true;
            i = quoted;
            continue;
        }
        // A line comment stops just before its newline, which the next round then copies as
        // ordinary text.
        if (c == u'-' && i + 1 < n && script[i + 1] == u'-') {
            const int end = script.indexOf(u'\n', i);
            const int stop = end < 0 ? n : end;
            if (inStatement)
                current += QStringView(script).mid(i, stop - i);
            i = stop;
            continue;
        }
        if (c == u'/' && i + 1 < n && script[i + 1] == u'*') {
            const int end = script.indexOf(QStringLiteral("*/"), i + 2);
            const int stop = end < 0 ? n : end + 2;
            // Comments between statements are dropped; inside a PSQL body they stay with it.
            if (inStatement)
                current += QStringView(script).mid(i, stop - i);
            i = stop;
            continue;
        }
        // The terminator may be several characters long, so it is matched against the rest of the
        // text rather than one character.
        if (QStringView(script).mid(i).startsWith(terminator)) {
            flush();
            i += terminator.size();
            continue;
        }
        current += c;
        // Leading blanks do not start a statement, so comments that come before it are still
        // dropped.
        inStatement = inStatement || !c.isSpace();
        ++i;
    }
    flush();
    return statements;
}

bool TScriptRunner::IsClientCommand(const QString& statement)
{
    static const QRegularExpression ignored(
        QStringLiteral("^\\s*SET\\s+(AUTODDL|NAMES|SQL\\s+DIALECT|STATS|PLAN|ECHO|LIST|BAIL|TERM)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    return ignored.match(statement).hasMatch();
}

bool TScriptRunner::IsTransactionEnd(const QString& statement)
{
    static const QRegularExpression end(QStringLiteral("^\\s*(COMMIT|ROLLBACK)(\\s+WORK)?\\s*$"),
                                        QRegularExpression::CaseInsensitiveOption);
    return end.match(statement).hasMatch();
}

void TScriptRunner::Run(const QString& script)
{
    const QStringList statements = Split(script);
    // i counts every statement, skipped ones included, so the index handed to the progress hook
    // can jump.
    for (int i = 0; i < statements.size(); ++i) {
        const QString& statement = statements[i];
        if (IsClientCommand(statement) || IsTransactionEnd(statement))
            continue; // every statement commits on its own
        if (m_progress)
            m_progress(i, int(statements.size()), statement);
        try {
            TTransaction tr(m_db);
            m_db.ExecuteDirect(tr, statement);
            tr.Commit();
        } catch (const EDbError& error) {
            throw EScriptError(statement, error);
        }
    }
}

void TScriptRunner::RunFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw EDbError(QStringLiteral("Cannot read the script %1: %2").arg(path, file.errorString()));
    Run(QString::fromUtf8(file.readAll()));
}
