#pragma once

#include "core/db/TConnectionParams.h"

#include <QByteArray>
#include <QMultiMap>
#include <QStringList>
#include <QTextStream>
#include <functional>
#include <stdexcept>

// Wrong arguments: the command line prints the usage and exits with 2.
class EUsage : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The headless command line. Commands are registered by their leading words ("db create") and get
// the remaining arguments.
class TCli
{
public:
    using THandler = std::function<int(const QStringList& args)>;
    struct TCommand
    {
        QStringList Words;
        QString Usage;
        THandler Handler;
    };

    TCli(QTextStream& out, QTextStream& err);
    void Register(const QStringList& words, const QString& usage, THandler handler);
    int Run(const QStringList& args); // args without the program name
    QString Usage() const;

    QTextStream& Out() { return m_out; }
    QTextStream& Err() { return m_err; }

private:
    QTextStream& m_out;
    QTextStream& m_err;
    QList<TCommand> m_commands;
};

// The commands of this program, registered on a TCli.
void RegisterDbCommands(TCli& cli);

// Option parsing shared by the commands: "--name value" pairs and bare positional words.
struct TCliArgs
{
    QStringList Positional;
    QMultiMap<QString, QString> Options; // name without dashes
    // Fails with EUsage on an option not in `known` or one without its value.
    static TCliArgs Parse(const QStringList& args, const QStringList& known);
    QString Option(const QString& name, const QString& fallback = {}) const
    {
        return Options.contains(name) ? Options.value(name) : fallback;
    }
};

// The document named by --input, or standard input without it; EUsage when it cannot be read.
QByteArray ReadInputDocument(const TCliArgs& args);

// The connection a command's --db, --user and --role name; the password comes from QUENVAR_PASSWORD.
TConnectionParams ParamsFrom(const TCliArgs& args, const QString& dsn);
