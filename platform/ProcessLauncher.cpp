/*
 * Starts programs through QProcess with an argument list, either detached or waited on with a time
 * limit, and opens files or addresses with the desktop's associations. A failure gives false or -1
 * with the reason passed through SetError; none of these methods throws.
 */
#include "platform/ProcessLauncher.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

namespace {

// A null error pointer means the caller does not want the reason, and it is dropped.
void SetError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

} // namespace

bool TProcessLauncher::StartDetached(const QString& program, const QStringList& arguments,
                                     const QString& workingFolder, QString* error)
{
    if (program.isEmpty()) {
        SetError(error, QStringLiteral("No program was given to start."));
        return false;
    }
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    if (!workingFolder.isEmpty())
        process.setWorkingDirectory(workingFolder);
    // startDetached needs somewhere to put the new process id; the id is not used here.
    qint64 pid = 0;
    if (!process.startDetached(&pid)) {
        SetError(error, QStringLiteral("%1 could not be started: %2").arg(program, process.errorString()));
        return false;
    }
    return true;
}

int TProcessLauncher::Run(const QString& program, const QStringList& arguments, const QString& workingFolder,
                          int timeoutMs, QString* error)
{
    if (program.isEmpty()) {
        SetError(error, QStringLiteral("No program was given to start."));
        return -1;
    }
    QProcess process;
    if (!workingFolder.isEmpty())
        process.setWorkingDirectory(workingFolder);
    // The child's error output goes to this program's own, and its standard output is thrown away,
    // so output that nobody reads cannot pile up in a pipe.
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start(program, arguments);
    // timeoutMs is applied once to starting and again to finishing, so the whole wait can come
    // close to twice that time.
    if (!process.waitForStarted(timeoutMs)) {
        SetError(error, QStringLiteral("%1 could not be started: %2").arg(program, process.errorString()));
        return -1;
    }
    if (!process.waitForFinished(timeoutMs)) {
        // After a timeout the child is killed and given up to five more seconds to end before the
        // QProcess goes out of scope.
        process.kill();
        process.waitForFinished(5000);
        SetError(error, QStringLiteral("%1 did not finish in time and was stopped.").arg(program));
        return -1;
    }
    // After a crash the exit code means nothing, so -1 is returned in its place.
    if (process.exitStatus() != QProcess::NormalExit) {
        SetError(error, QStringLiteral("%1 ended abnormally.").arg(program));
        return -1;
    }
    return process.exitCode();
}

bool TProcessLauncher::OpenDocument(const QString& fileName)
{
    if (!QFileInfo::exists(fileName))
        return false;
    // The path is made absolute so that the URL names the same file, whatever the current folder
    // is.
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(fileName).absoluteFilePath()));
}

bool TProcessLauncher::OpenUrl(const QString& address)
{
    // fromUserInput accepts short forms such as a bare host name and adds a scheme; text it cannot
    // read gives an invalid or empty URL, which is refused without opening anything.
    const QUrl url = QUrl::fromUserInput(address);
    if (!url.isValid() || url.isEmpty())
        return false;
    return QDesktopServices::openUrl(url);
}
