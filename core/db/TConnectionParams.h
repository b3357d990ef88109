#pragma once

#include <QString>

// Where and as whom to connect. `Database` is either a local file opened through the embedded engine
// (no server process), or "host[/port]:path" on a Firebird server.
struct TConnectionParams
{
    QString Database;
    QString User = QStringLiteral("SYSDBA");
    QString Password; // never logged, never shown
    QString Role;
    QString Charset = QStringLiteral("UTF8");
    int Dialect = 3;

    bool IsEmbedded() const;
    QString Host() const;     // empty when embedded
    int Port() const;         // 0 when not given
    QString FilePath() const; // the path part
    // The target as the client library takes it: "host/port:path", or the file path.
    QString ConnectString() const;
};
