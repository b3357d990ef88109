/*
 * Reads the engine's catalogue (the RDB$ system tables) to list user tables, primary keys,
 * computed columns and column names, and builds statements from those names, each quoted by
 * TSqlScanner. Strings runs one catalogue query in its own transaction and gathers its first
 * column as text; Tables, PrimaryKey and ComputedColumns all go through it. ImportPacket checks
 * the table name against Tables and the packet's columns against Columns, prepares its find,
 * insert and update statements once, and reuses them for every packet row inside a single
 * transaction, counting inserts and updates.
 */
#include "forms/logic/TableBrowser.h"

#include "core/db/EDbError.h"
#include "core/db/TConnection.h"
#include "core/db/TSqlScanner.h"
#include "core/db/TStatement.h"
#include "core/db/TTransaction.h"
#include "core/messages/TMessenger.h"
#include "core/routines/TDataPacket.h"

#include <QSet>

namespace {

QString Quoted(const QString& name)
{
    return TSqlScanner::QuoteIdentifier(name);
}

// The default `table` is a null string and binds nothing, so only queries without :TABLE_NAME may
// leave it out; an empty but non-null name is still bound.
QStringList Strings(TConnection& db, const QString& sql, const QString& table = {})
{
    TTransaction tr(db);
    TStatement st(tr, sql);
    if (!table.isNull())
        st.SetParam(QStringLiteral("TABLE_NAME"), table);
    st.Execute();
    QStringList names;
    while (st.Next())
        names << st.Value(0).toString();
    return names;
}

// Columns the engine computes take no value.
QSet<QString> ComputedColumns(TConnection& db, const QString& table)
{
    const QStringList names = Strings(
        db,
        QStringLiteral("SELECT TRIM(RF.RDB$FIELD_NAME) FROM RDB$RELATION_FIELDS RF JOIN RDB$FIELDS F ON "
                       "F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE WHERE RF.RDB$RELATION_NAME = :TABLE_NAME AND "
                       "F.RDB$COMPUTED_BLR IS NOT NULL"),
        table);
    // Kept as a set so that ImportPacket can test each column against it cheaply.
    return QSet<QString>(names.begin(), names.end());
}

} // namespace

QStringList TableBrowser::Tables(TConnection& db)
{
    // TRIM strips the padding of the catalogue's fixed-width name fields, so the names compare
    // equal to plain strings such as the table names callers pass.
    return Strings(db, QStringLiteral("SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS WHERE RDB$SYSTEM_FLAG = 0 "
                                      "AND RDB$VIEW_BLR IS NULL AND RDB$RELATION_NAME <> 'USER_ACCESS' ORDER BY 1"));
}

bool TableBrowser::IsOfferedTable(TConnection& db, const QString& table)
{
    // An empty name is refused without a query; any other name fetches the whole table list again
    // on each call.
    return !table.isEmpty() && Tables(db).contains(table);
}

QStringList TableBrowser::PrimaryKey(TConnection& db, const QString& table)
{
    // RDB$FIELD_POSITION gives the order of a compound key's columns, and ImportPacket numbers its
    // :K parameters in that order.
    return Strings(db,
                   QStringLiteral("SELECT TRIM(S.RDB$FIELD_NAME) FROM RDB$RELATION_CONSTRAINTS C "
                                  "JOIN RDB$INDEX_SEGMENTS S ON S.RDB$INDEX_NAME = C.RDB$INDEX_NAME "
                                  "WHERE C.RDB$RELATION_NAME = :TABLE_NAME AND C.RDB$CONSTRAINT_TYPE = 'PRIMARY KEY' "
                                  "ORDER BY S.RDB$FIELD_POSITION"),
                   table);
}

QStringList TableBrowser::Columns(TConnection& db, const QString& table)
{
    TTransaction tr(db);
    // The statement is prepared but never executed: only its column description is read.
    TStatement st(tr, QStringLiteral("SELECT FIRST 1 * FROM ") + Quoted(table));
    QStringList names;
    for (const TColumn& column : st.Columns())
        names << column.Name;
    return names;
}

QString TableBrowser::BrowseStatement(const QString& table, const QString& firstColumn)
{
    return QStringLiteral("SELECT * FROM %1 ORDER BY %2").arg(Quoted(table), Quoted(firstColumn));
}

TableBrowser::TImportResult TableBrowser::ImportPacket(TConnection& db, const QString& table,
                                                       const TDataPacket& packet)
{
    // Checked before the name is pasted into any statement below.
    if (!IsOfferedTable(db, table))
        throw ERefusal(QString::fromLatin1(MismatchText));
    const QStringList columns = Columns(db, table);
    // The same columns, whatever their order or case: a file of another table, or of this table before a
    // column was added or dropped, is refused whole.
    bool matches = columns.size() == packet.Fields.size();
    // For example, table columns A, B, C match a packet of C, A, B, but a packet of A, B, C, D
    // fails on the count alone.
    for (const QString& column : columns)
        matches = matches && packet.FieldIndex(column) >= 0;
    if (!matches)
        throw ERefusal(QString::fromLatin1(MismatchText));

    QStringList keys = PrimaryKey(db, table);
    // Without a primary key the first column stands in as the key, so a table whose first column
    // is ID finds its rows by ID alone.
    if (keys.isEmpty())
        keys << columns.first();
    const QSet<QString> computed = ComputedColumns(db, table);
    QStringList written;
    // Computed columns are left out of both the insert and the update.
    for (const QString& column : columns)
        if (!computed.contains(column))
            written << column;

    QStringList keyTests;
    // For keys ID and LINE this gives "ID" = :K0 and "LINE" = :K1, joined with AND below.
    for (int k = 0; k < keys.size(); ++k)
        keyTests << QStringLiteral("%1 = :K%2").arg(Quoted(keys.at(k))).arg(k);
    QStringList names;
    QStringList values;
    QStringList sets;
    // Written column c always takes parameter Pc, in the insert's values and the update's SET
    // alike; for NAME and CITY that is VALUES (:P0, :P1) and SET "NAME" = :P0, "CITY" = :P1, so
    // one list of packet positions fills either statement.
    for (int c = 0; c < written.size(); ++c) {
        names << Quoted(written.at(c));
        values << QStringLiteral(":P%1").arg(c);
        sets << QStringLiteral("%1 = :P%2").arg(Quoted(written.at(c))).arg(c);
    }
    const QString where = keyTests.join(QStringLiteral(" AND "));

    TImportResult result;
    TTransaction tr(db);
    try {
        // All three statements are prepared once here and reused for every row.
        TStatement find(tr, QStringLiteral("SELECT 1 FROM ") + Quoted(table) + QStringLiteral(" WHERE ") + where);
        TStatement insert(tr, QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                  .arg(Quoted(table), names.join(QStringLiteral(", ")),
                                       values.join(QStringLiteral(", "))));
        TStatement update(tr, QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                                  .arg(Quoted(table), sets.join(QStringLiteral(", ")), where));
        // The packet's position of each key and written column is looked up once, in the order of
        // the K and P parameters.
        QVector<int> keyAt;
        for (const QString& key : keys)
            keyAt << packet.FieldIndex(key);
        QVector<int> valueAt;
        for (const QString& column : written)
            valueAt << packet.FieldIndex(column);
        for (const QVector<QVariant>& row : packet.Rows) {
            for (int k = 0; k < keyAt.size(); ++k)
                find.SetParam(QStringLiteral("K%1").arg(k), row.value(keyAt.at(k)));
            const bool exists = find.ExecuteAndFetch();
            // The cursor is closed so that the same statement can run again for the next row.
            find.CloseCursor();
            TStatement& write = exists ? update : insert;
            for (int c = 0; c < valueAt.size(); ++c)
                write.SetParam(QStringLiteral("P%1").arg(c), row.value(valueAt.at(c)));
            // Only the update has a WHERE clause, so only it needs the key parameters.
            if (exists)
                for (int k = 0; k < keyAt.size(); ++k)
                    write.SetParam(QStringLiteral("K%1").arg(k), row.value(keyAt.at(k)));
            write.Execute();
            ++(exists ? result.Updated : result.Inserted);
        }
        // Committed only after every row has been written.
        tr.Commit();
    } catch (const EDbError& error) {
        // The transaction rolls back as it goes: no row of the file stays.
        throw ERefusal(error.Text() + QString::fromLatin1(ImportFailedText));
    }
    return result;
}
