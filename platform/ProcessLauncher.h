#pragma once

#include <QString>
#include <QStringList>

// Starts other programs and opens documents. A program is always given its arguments as a list and never
// goes through a shell, so a file or client name can never become a command.
class TProcessLauncher
{
public:
    // Starts the program and returns at once. False, with the reason in `error`, when it cannot be started.
    static bool StartDetached(const QString& program, const QStringList& arguments,
                              const QString& workingFolder = {}, QString* error = nullptr);
    // Runs the program to its end; returns its exit code, or -1 (with the reason) when it could not be
    // started, crashed or ran longer than timeoutMs (it is then killed).
    static int Run(const QString& program, const QStringList& arguments, const QString& workingFolder = {},
                   int timeoutMs = 60000, QString* error = nullptr);
    // Opens a file with the program the desktop associates with it, or an address in the browser.
    static bool OpenDocument(const QString& fileName);
    static bool OpenUrl(const QString& address);
};
