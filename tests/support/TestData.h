#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QtGlobal>

// Fixtures and golden files under tests/data, whose place the test run passes in QUENVAR_TEST_DATA.
inline QString TestDataPath(const QString& relativePath)
{
    return qEnvironmentVariable("QUENVAR_TEST_DATA") + u'/' + relativePath;
}

inline QByteArray TestDataFile(const QString& relativePath)
{
    QFile file(TestDataPath(relativePath));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing test data file %s", qPrintable(relativePath));
    return file.readAll();
}
