#pragma once

#include "core/db/TColumn.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <memory>

namespace Firebird {
class IStatement;
class IResultSet;
class IMessageMetadata;
} // namespace Firebird

class TConnection;
class TTransaction;
class QDateTime;
class QDate;
class QTime;

// Timestamps are wall-clock values without a zone, handed out in local time. Local time cannot show
// the hour skipped when daylight saving starts; such a value is handed out in UTC so that its date and
// time stay as stored.
QDateTime WallClockDateTime(const QDate& date, const QTime& time);

// A column's value in the current row as the message buffer holds it, for readers that keep rows in a
// form of their own: nothing is allocated and no time zone is looked up. It stands for exactly the
// value TStatement::Value gives.
struct TRawCell
{
    enum class TKind : quint8 { Null, Bool, Int32, Int64, Decimal, Double, Date, Time, Timestamp, Text, Bytes, Blob };
    TKind Kind = TKind::Null;
    qint64 Int = 0;     // Bool (0/1), Int32, Int64, Decimal's units, Date and Timestamp's Julian day
    qint32 Extra = 0;   // Decimal's scale, Time and Timestamp's milliseconds since midnight
    double Double = 0;
    const char* Data = nullptr; // Text (UTF-8, or Latin-1 when Latin1) and Bytes; valid until the next call
    int Size = 0;
    bool Latin1 = false;
};

// A statement prepared once and run as often as needed with new values.
//
// Parameters are named (:CLIENT_PK) and bound by name, case-insensitively; a name used several times
// is bound at every place. Values are QVariants: an invalid QVariant is NULL; integers, QString,
// QDate, QTime, QDateTime, bool, QByteArray (binary blobs, OCTETS) and TDecimal are taken. Text
// given for a numeric or date parameter is parsed exactly. Results come back as: qint64-compatible
// integers (int for SMALLINT/INTEGER, qlonglong for BIGINT), TDecimal for NUMERIC/DECIMAL with a
// scale, double for DOUBLE PRECISION, QString, QDate, QTime, QDateTime, bool, QString for text blobs,
// QByteArray for binary blobs; NULL as an invalid QVariant.
class TStatement
{
public:
    enum class TKind { Select, Insert, Update, Delete, Ddl, ExecProcedure, SelectForUpdate, Other };

    TStatement(TTransaction& tr, const QString& sql);
    ~TStatement();
    TStatement(const TStatement&) = delete;
    TStatement& operator=(const TStatement&) = delete;

    // Runs later executions in another transaction of the same connection.
    void SetTransaction(TTransaction& tr);

    QString Sql() const { return m_sql; }
    TKind Kind() const { return m_kind; }

    // Parameters
    const QStringList& ParamNames() const { return m_uniqueNames; } // upper case, first use order
    bool HasParam(const QString& name) const;
    const TColumn& ParamInfo(const QString& name) const;
    void SetParam(const QString& name, const QVariant& value); // throws EDbError on unknown name
    TStatement& Bind(const QString& name, const QVariant& value)
    {
        SetParam(name, value);
        return *this;
    }
    void ClearParams(); // all NULL

    // Runs the statement. A select opens its cursor (read with Next); anything else runs at once.
    // An EXECUTE PROCEDURE or INSERT … RETURNING has its single row available at once.
    void Execute();
    // Moves to the next row; false after the last one.
    bool Next();
    void CloseCursor();
    // Runs a statement and reads its first row; false when no row came.
    bool ExecuteAndFetch()
    {
        Execute();
        return Next();
    }
    qint64 RowsAffected() const;

    // Result columns
    int ColumnCount() const { return m_columns.size(); }
    const TColumn& Column(int index) const { return m_columns.at(index); }
    const QVector<TColumn>& Columns() const { return m_columns; }
    int ColumnIndex(const QString& nameOrAlias) const; // -1 when absent; case-insensitive
    QVariant Value(int index) const;
    QVariant Value(const QString& nameOrAlias) const; // throws EDbError on unknown name
    bool IsNull(int index) const;
    // The value of a column without building it; a blob comes as TKind::Blob (read it with Value).
    TRawCell Cell(int index) const;

private:
    struct TBuffers;
    void Prepare();
    void FreeStatement() noexcept;
    bool HandlesGone() const noexcept;
    void BindInput();
    TTransaction* m_tr;
    TConnection& m_db;
    QString m_sql;
    QStringList m_positionNames;
    QStringList m_uniqueNames;
    TKind m_kind = TKind::Other;
    QVector<TColumn> m_columns;
    QVector<TColumn> m_paramColumns;
    QVector<QVariant> m_paramValues; // by position
    std::unique_ptr<TBuffers> m_buf;
    Firebird::IStatement* m_stmt = nullptr;
    Firebird::IResultSet* m_cursor = nullptr;
    bool m_singletonPending = false;
    quint64 m_generation = 0; // of the attachment the statement was prepared on
    bool m_hasRow = false;
    mutable QByteArray m_cellText; // a CHAR value cut to its width when it is not plain ASCII
};
