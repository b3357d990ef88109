#pragma once

#include "core/db/TConnection.h"

#include <QString>
#include <QTemporaryDir>
#include <memory>

// A private copy of the template database for one test: no test shares a database with another.
// The copy and its folder are removed when the object goes.
class TTestDatabase
{
public:
    TTestDatabase();
    ~TTestDatabase();

    QString Path() const { return m_path; }
    TConnectionParams Params() const;
    // An open connection to the copy (made, or opened again after Close, on use).
    TConnection& Db();
    // Another connection to the same copy, as a second workstation would have.
    std::unique_ptr<TConnection> OpenSecond() const;

    // A scratch folder for the test's own files.
    QString TempDir() const { return m_dir.path(); }

    // The loopback server the test run started: empty when none is running (server tests then skip).
    struct TServer
    {
        QString Host = QStringLiteral("127.0.0.1");
        int Port = 0;
        QString Password; // SYSDBA, from the test environment
        QString DataDir;  // a folder the server may write databases and backups into
        bool IsUp() const { return Port != 0 && !Password.isEmpty(); }
        TConnectionParams ParamsFor(const QString& fileName) const;
    };
    static TServer Server();

private:
    QTemporaryDir m_dir;
    QString m_path;
    std::unique_ptr<TConnection> m_db;
};
