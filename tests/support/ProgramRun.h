#pragma once

#include <QByteArray>
#include <QProcess>
#include <QStringList>
#include <QtGlobal>

// One run of one of our programs, as a user or a script runs it: arguments, standard input, and what
// it said and how it ended (-1 for a crash).
struct TProgramRun
{
    int ExitCode = -1;
    QByteArray Out;
    QString Err;
};

inline TProgramRun RunProgram(const QString& program, const QStringList& args, const QByteArray& input = {},
                              int timeoutMs = 600000)
{
    QProcess process;
    process.start(program, args);
    if (!process.waitForStarted())
        qFatal("%s did not start", qPrintable(program));
    if (!input.isEmpty())
        process.write(input);
    process.closeWriteChannel();
    if (!process.waitForFinished(timeoutMs))
        qFatal("%s did not finish", qPrintable(program));
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            process.readAllStandardOutput(), QString::fromUtf8(process.readAllStandardError())};
}
