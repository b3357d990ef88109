/*
 * Gives each test its own database file by copying the template named in QUENVAR_TEMPLATE_DB into
 * a temporary folder, and hands out connections to that copy. Db keeps one connection for the
 * object's life, made and opened on first use. OpenSecond and the loopback server's parameters
 * build new connections each time. The copy is made in the constructor, so every other method can
 * rely on the file being there.
 */
#include "tests/support/TTestDatabase.h"

#include <QFile>
#include <QTest>

TTestDatabase::TTestDatabase()
{
    const QString templ = qEnvironmentVariable("QUENVAR_TEMPLATE_DB");
    if (templ.isEmpty() || !QFile::exists(templ))
        qFatal("The template database is missing (QUENVAR_TEMPLATE_DB=%s); run the tests through ctest",
               qPrintable(templ));
    m_path = m_dir.filePath(QStringLiteral("test.fdb"));
    if (!QFile::copy(templ, m_path))
        qFatal("Cannot copy the template database to %s", qPrintable(m_path));
    // QFile::copy gives the copy the template's permissions; this makes it readable and writable
    // by the owner so tests can change rows in it.
    QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner);
}

TTestDatabase::~TTestDatabase()
{
    // The connection is closed before the folder holding the file is removed.
    m_db.reset();
}

TConnectionParams TTestDatabase::Params() const
{
    TConnectionParams params;
    params.Database = m_path;
    return params;
}

TConnection& TTestDatabase::Db()
{
    // A test that closed the connection gets it opened again here, so callers always receive an
    // open one.
    if (!m_db)
        m_db = std::make_unique<TConnection>(Params());
    if (!m_db->IsOpen())
        m_db->Open();
    return *m_db;
}

std::unique_ptr<TConnection> TTestDatabase::OpenSecond() const
{
    auto db = std::make_unique<TConnection>(Params());
    db->Open();
    return db;
}

TTestDatabase::TServer TTestDatabase::Server()
{
    TServer server;
    const QString dir = qEnvironmentVariable("QUENVAR_TEST_SERVER_DIR");
    QFile portFile(dir + QStringLiteral("/port"));
    if (dir.isEmpty() || !portFile.open(QIODevice::ReadOnly))
        return server;
    // A port file whose text is not a number gives 0, which IsUp treats as no server.
    server.Port = QString::fromLatin1(portFile.readAll()).trimmed().toInt();
    server.Password = qEnvironmentVariable("QUENVAR_TEST_SYSDBA_PASSWORD");
    server.DataDir = dir + QStringLiteral("/data");
    return server;
}

TConnectionParams TTestDatabase::TServer::ParamsFor(const QString& fileName) const
{
    TConnectionParams params;
    params.Database = QStringLiteral("%1/%2:%3/%4").arg(Host).arg(Port).arg(DataDir, fileName);
    params.User = QStringLiteral("SYSDBA");
    params.Password = Password;
    return params;
}
