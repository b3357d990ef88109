#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class TConnection;

// Runs an SQL script: statements separated by the terminator (";" until a SET TERM changes it),
// comments skipped. Each statement runs and is committed on its own, so that later statements see
// the objects earlier ones made; COMMIT and ROLLBACK lines are accepted, SET AUTODDL, SET NAMES and
// SET SQL DIALECT ignored. A failing statement stops the script with an EScriptError whose text is
// "Error in statement:\r\r" + statement + "\r\r" + the server's message.
class TScriptRunner
{
public:
    explicit TScriptRunner(TConnection& db);

    // Called before each statement runs (index, count, statement): a progress hook.
    void SetProgress(std::function<void(int, int, const QString&)> progress)
    {
        m_progress = std::move(progress);
    }

    void Run(const QString& script);
    void RunFile(const QString& path);

    // The statements of a script, without terminators, comments kept inside statements, SET TERM
    // lines consumed.
    static QStringList Split(const QString& script);
    // Lines that only isql acts on (SET AUTODDL, SET NAMES, SET SQL DIALECT, ...): the connection has
    // its own settings and the server refuses them as statements.
    static bool IsClientCommand(const QString& statement);
    // COMMIT or ROLLBACK, with or without WORK.
    static bool IsTransactionEnd(const QString& statement);

private:
    TConnection& m_db;
    std::function<void(int, int, const QString&)> m_progress;
};
