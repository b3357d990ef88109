#include "core/dm/TCatalogueCache.h"

#include "core/db/EDbError.h"
#include "core/db/TConnectionParams.h"
#include "core/db/TStatement.h"
#include "core/db/TTransaction.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace {

constexpr quint32 Magic = 0x51434154; // "QCAT"
// Raised whenever what a table's entry holds changes, so that an older program's file is never misread.
constexpr quint32 Layout = 1;

void Write(QDataStream& out, const TTableInfo& info)
{
    out << info.Name << info.PrimaryKey << info.Generator << info.Exists << quint32(info.Columns.size());
    for (const TTableColumn& column : info.Columns)
        out << column.Name << column.Domain << column.Computed << column.NotNull << column.HasDefault
            << column.SetByTrigger << qint32(column.Length);
}

bool Read(QDataStream& in, TTableInfo& info)
{
    quint32 columns = 0;
    in >> info.Name >> info.PrimaryKey >> info.Generator >> info.Exists >> columns;
    for (quint32 i = 0; i < columns && in.status() == QDataStream::Ok; ++i) {
        TTableColumn column;
        qint32 length = 0;
        in >> column.Name >> column.Domain >> column.Computed >> column.NotNull >> column.HasDefault >>
            column.SetByTrigger >> length;
        column.Length = length;
        info.Columns << column;
    }
    return in.status() == QDataStream::Ok && !info.Name.isEmpty();
}

} // namespace

QString TCatalogueCache::FileFor(const QString& folder, const TConnectionParams& params)
{
    // One file per database: the server's name and path (as typed, so two spellings of one database only
    // cost a second copy).
    const QByteArray key =
        QCryptographicHash::hash(params.ConnectString().toUtf8(), QCryptographicHash::Sha1).toHex().left(20);
    return QDir(folder).filePath(QStringLiteral("catalogue-") + QString::fromLatin1(key) +
                                 QStringLiteral(".bin"));
}

QString TCatalogueCache::Fingerprint(TTransaction& tr)
{
    // A DDL statement writes new versions of the rows it changes, stamped with its transaction; a dropped
    // object lowers a count. The tables are those the catalogue is read from.
    static const char* const tables[] = {
        "RDB$RELATIONS",      "RDB$RELATION_FIELDS", "RDB$FIELDS",      "RDB$RELATION_CONSTRAINTS",
        "RDB$INDEX_SEGMENTS", "RDB$TRIGGERS",        "RDB$DEPENDENCIES"};
    QStringList parts;
    for (const char* table : tables)
        parts << QStringLiteral("(SELECT COUNT(*) || ':' || COALESCE(MAX(RDB$RECORD_VERSION), 0) FROM %1)")
                     .arg(QLatin1String(table));
    TStatement st(tr, QStringLiteral("SELECT ") + parts.join(QStringLiteral(" || '/' || ")) +
                          QStringLiteral(", (SELECT MON$CREATION_DATE FROM MON$DATABASE) FROM RDB$DATABASE"));
    if (!st.ExecuteAndFetch())
        return {};
    return st.Value(0).toString() + QLatin1Char('@') +
           st.Value(1).toDateTime().toString(QStringLiteral("yyyyMMddHHmmsszzz"));
}

std::optional<TCatalogue> TCatalogueCache::Load(TTransaction& tr)
{
    m_fingerprint.clear();
    try {
        m_fingerprint = Fingerprint(tr);
    } catch (const EDbError&) {
        // Without a fingerprint no copy can be trusted, and none is written.
        return std::nullopt;
    }
    QFile file(m_path);
    if (m_fingerprint.isEmpty() || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QDataStream in(&file);
    in.setVersion(QDataStream::Qt_6_0);
    quint32 magic = 0;
    quint32 layout = 0;
    QString fingerprint;
    in >> magic >> layout >> fingerprint;
    if (in.status() != QDataStream::Ok || magic != Magic || layout != Layout || fingerprint != m_fingerprint)
        return std::nullopt;
    quint32 count = 0;
    in >> count;
    TCatalogue tables;
    for (quint32 i = 0; i < count && in.status() == QDataStream::Ok; ++i) {
        TTableInfo info;
        if (!Read(in, info))
            return std::nullopt;
        tables.insert(info.Name, info);
    }
    // A file cut short or with bytes left over is not the copy that was written.
    if (in.status() != QDataStream::Ok || !in.atEnd() || quint32(tables.size()) != count)
        return std::nullopt;
    return tables;
}

void TCatalogueCache::Store(const TCatalogue& tables)
{
    if (m_fingerprint.isEmpty() || m_path.isEmpty())
        return;
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    // Written aside and renamed: another program starting at the same time reads the old copy or the new.
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly))
        return;
    QDataStream out(&file);
    out.setVersion(QDataStream::Qt_6_0);
    out << Magic << Layout << m_fingerprint << quint32(tables.size());
    for (const TTableInfo& info : tables)
        Write(out, info);
    if (out.status() == QDataStream::Ok)
        file.commit();
    else
        file.cancelWriting();
}
