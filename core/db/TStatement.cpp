/*
 * Prepares one Firebird statement with named parameters and moves values between QVariants and the
 * binary message buffers of the Firebird OO API. Prepare turns the named SQL into positional form,
 * records parameter and result metadata, and lays out the input and output buffers with their
 * per-field offsets in TBuffers. SetParam stores QVariants by position; Execute encodes them with
 * BindInput, then either opens a cursor for a select or runs the statement at once, keeping a
 * single returned row pending for Next. Value and Cell read the current row from the output
 * buffer, Value building QVariants and Cell pointing into the buffer. Execute, Next, CloseCursor
 * and FreeStatement first compare the connection's generation with the one recorded at prepare
 * time, and drop stale handles instead of calling them.
 */
#include "core/db/TStatement.h"

#include "core/db/FbApi.h"
#include "core/db/TConnection.h"
#include "core/db/TDecimal.h"
#include "core/db/TSqlScanner.h"
#include "core/db/TTransaction.h"

#include <QDateTime>
#include <QRegularExpression>
#include <cstring>

using namespace Firebird;
using FbApi::TStatus;

namespace {

// Largest chunk written to or read from a blob in one call: a 70000-byte value goes out as
// segments of 32768, 32768 and 4464 bytes.
constexpr unsigned BlobSegment = 32768;

// Maps a Firebird SQL type, with its nullable bit already cleared, to the program's field type. An
// integer type with a nonzero scale is NUMERIC/DECIMAL: SQL_LONG with scale 2 gives Numeric, with
// scale 0 Integer. A blob is a text blob only for sub-type 1; types not listed give Unknown.
TFieldType TypeOf(int sqlType, int subType, int scale)
{
    switch (sqlType) {
    case SQL_SHORT:
        return scale ? TFieldType::Numeric : TFieldType::SmallInt;
    case SQL_LONG:
        return scale ? TFieldType::Numeric : TFieldType::Integer;
    case SQL_INT64:
        return scale ? TFieldType::Numeric : TFieldType::BigInt;
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        return TFieldType::Float;
    case SQL_TEXT:
        return TFieldType::Char;
    case SQL_VARYING:
        return TFieldType::VarChar;
    case SQL_TYPE_DATE:
        return TFieldType::Date;
    case SQL_TYPE_TIME:
        return TFieldType::Time;
    case SQL_TIMESTAMP:
        return TFieldType::Timestamp;
    case SQL_BLOB:
        return subType == 1 ? TFieldType::TextBlob : TFieldType::BinaryBlob;
    case SQL_BOOLEAN:
        return TFieldType::Boolean;
    default:
        return TFieldType::Unknown;
    }
}

// Bytes one character can take in the set, used to turn byte lengths into character counts; every
// set not listed counts as one byte per character.
int BytesPerChar(int charsetId)
{
    switch (charsetId) {
    case 4: // UTF8
        return 4;
    case 3: // UNICODE_FSS
        return 3;
    default:
        return 1;
    }
}

// Reads a metadata object into TColumn records in field order, so column i here matches field i of
// the metadata's offsets. The status is checked once per field, after all of that field's
// attributes are read.
QVector<TColumn> Describe(IMessageMetadata* meta)
{
    TStatus status;
    QVector<TColumn> columns;
    const unsigned count = meta->getCount(&status);
    status.Check();
    for (unsigned i = 0; i < count; ++i) {
        TColumn c;
        c.Name = QString::fromUtf8(meta->getField(&status, i)).trimmed();
        c.Alias = QString::fromUtf8(meta->getAlias(&status, i)).trimmed();
        c.Relation = QString::fromUtf8(meta->getRelation(&status, i)).trimmed();
        // The low bit of a Firebird type only flags nullability; clearing it lets the type compare
        // equal to the SQL_ constants.
        c.SqlType = int(meta->getType(&status, i)) & ~1;
        c.SubType = meta->getSubType(&status, i);
        // Firebird reports the scale as a negative power of ten; it is kept positive here, so
        // NUMERIC(10,2) has Scale 2.
        c.Scale = -meta->getScale(&status, i);
        // Only the low byte is kept as the character set id.
        c.CharsetId = int(meta->getCharSet(&status, i)) & 0xFF;
        const int bytes = int(meta->getLength(&status, i));
        c.Nullable = meta->isNullable(&status, i);
        status.Check();
        c.Type = TypeOf(c.SqlType, c.SubType, c.Scale);
        // Text lengths are turned from bytes into characters: a UTF8 CHAR(10) is reported as 40
        // bytes and stored as Length 10.
        c.Length =
            (c.SqlType == SQL_TEXT || c.SqlType == SQL_VARYING) ? bytes / BytesPerChar(c.CharsetId) : bytes;
        // A column without an alias can still be found by alias, under its field name.
        if (c.Alias.isEmpty())
            c.Alias = c.Name;
        columns << c;
    }
    return columns;
}

// Always throws; [[noreturn]] tells the compiler that a branch calling it does not fall through.
[[noreturn]] void BadValue(const QString& name, const QVariant& value, const char* what)
{
    throw EDbError(QStringLiteral("Parameter %1: %2 is not a valid %3")
                       .arg(name, value.toString(), QString::fromLatin1(what)));
}

// Turns a parameter value into an exact decimal: a TDecimal as it is, integer types by value,
// floating types through fixed text with 15 decimals, anything else through its string. Text that
// TryParse rejects ends in BadValue.
TDecimal ToDecimal(const QString& name, const QVariant& value)
{
    if (value.userType() == qMetaTypeId<TDecimal>())
        return value.value<TDecimal>();
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
        return TDecimal::FromInt(value.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float: {
        // Shortest text that reads back as the same double: 0.1 stays 0.1.
        TDecimal d;
        // Example: 0.1 formats with 15 decimals as 0.100000000000000; the regular expression
        // strips the trailing zeros, leaving 0.1 to parse.
        if (!TDecimal::TryParse(QString::number(value.toDouble(), 'f', 15).remove(QRegularExpression("0+$")),
                                d))
            BadValue(name, value, "number");
        return d;
    }
    default: {
        TDecimal d;
        if (!TDecimal::TryParse(value.toString(), d))
            BadValue(name, value, "number");
        return d;
    }
    }
}

// The date and time of day a value stands for, read without passing through local time.
bool WallClock(const QVariant& value, QDate& date, QTime& time)
{
    // A QDateTime gives its own date and time fields, so no zone conversion takes place; a QDate
    // stands for midnight.
    switch (value.typeId()) {
    case QMetaType::QDateTime:
        date = value.toDateTime().date();
        time = value.toDateTime().time();
        break;
    case QMetaType::QDate:
        date = value.toDate();
        time = QTime(0, 0);
        break;
    default: {
        // Text must be an ISO date, optionally followed by a space or T and a time of hours and
        // minutes with optional seconds and 1 to 3 digits of milliseconds; anything else returns
        // false. The pattern is compiled once.
        static const QRegularExpression pattern(
            QStringLiteral("^(\\d{4}-\\d{2}-\\d{2})(?:[ T](\\d{2}:\\d{2}(?::\\d{2}(?:\\.\\d{1,3})?)?))?$"));
        const auto match = pattern.match(value.toString().trimmed());
        if (!match.hasMatch())
            return false;
        date = QDate::fromString(match.captured(1), Qt::ISODate);
        time = match.captured(2).isEmpty() ? QTime(0, 0)
                                           : QTime::fromString(match.captured(2), Qt::ISODateWithMs);
    }
    }
    // A well-formed but impossible value, such as month 13, parses to an invalid date and so gives
    // false.
    return date.isValid() && time.isValid();
}

// The first `chars` characters of a text: a character beyond the 16-bit range (an emoji) is one
// character to the database but two units of a QString, and must not be cut in half.
QString CutToChars(QString text, int chars)
{
    qsizetype units = 0;
    // Steps two units over a surrogate pair and one otherwise, stopping early when the text runs
    // out. Example: for a, an emoji, b and chars 2 the walk covers 1 then 3 units, keeping a and
    // the emoji whole.
    for (int n = 0; n < chars && units < text.size(); ++n)
        units += text.at(units).isHighSurrogate() && units + 1 < text.size() && text.at(units + 1).isLowSurrogate()
                     ? 2
                     : 1;
    text.truncate(units);
    return text;
}

// Firebird counts days from 17 November 1858 (the modified Julian day) and time in 1/10,000 s.
constexpr qint64 JulianDayOfFirebirdDayZero = 2400001;
// Example: a stored time of 25000 units is 2500 ms.
constexpr unsigned TimeUnitsPerMs = 10;

} // namespace

QDateTime WallClockDateTime(const QDate& date, const QTime& time)
{
    QDateTime local(date, time);
    return local.isValid() ? local : QDateTime(date, time, Qt::UTC);
}

// Message buffers laid out by IMessageMetadata.
struct TStatement::TBuffers
{
    // Input metadata as rebuilt in Prepare and output metadata as the statement reports it; both
    // are released by the destructor.
    IMessageMetadata* InMeta = nullptr;
    IMessageMetadata* OutMeta = nullptr;
    // Raw message bytes sized to each metadata's message length; a field lives at its offset and
    // its null indicator at its null offset.
    QByteArray In;
    QByteArray Out;
    // Per-position offsets read once in Prepare, so binding and reading need no metadata call.
    // InLength is the byte capacity of each input field, used to bound VARYING text.
    QVector<unsigned> InOffset, InNullOffset, InLength, OutOffset, OutNullOffset;
    // One status vector for the hot paths: making one costs an allocation.
    TStatus Status;

    // Releases only the metadata; the statement and cursor handles are freed by TStatement itself.
    ~TBuffers()
    {
        if (InMeta)
            InMeta->release();
        if (OutMeta)
            OutMeta->release();
    }
};

// Prepares at once, so a constructed statement has a handle and laid-out buffers; m_buf is created
// in the initializer list before Prepare fills it.
TStatement::TStatement(TTransaction& tr, const QString& sql)
    : m_tr(&tr), m_db(tr.Connection()), m_sql(sql), m_buf(std::make_unique<TBuffers>())
{
    try {
        Prepare();
    } catch (...) {
        // No destructor runs for a constructor that throws: free what was prepared here.
        FreeStatement();
        throw;
    }
}

// When the library has been stopped the handles are left alone. Otherwise the cursor is closed
// before the statement is freed, and errors from closing are swallowed so the destructor cannot
// throw.
TStatement::~TStatement()
{
    if (TFirebird::StopRequested())
        return; // shut down with its attachment; the library must not be called again
    try {
        CloseCursor();
    } catch (...) {
    }
    FreeStatement();
}

bool TStatement::HandlesGone() const noexcept
{
    // The attachment the statement was prepared on has gone, or a signal shut the library down: its
    // handles must not be touched again.
    return m_db.Generation() != m_generation || TFirebird::StopRequested();
}

// Does nothing when no statement is held, so both the constructor's error path and the destructor
// can call it. On success free also releases the interface, which is why release is called only
// after a failed free.
void TStatement::FreeStatement() noexcept
{
    if (!m_stmt)
        return;
    if (HandlesGone()) {
        m_stmt = nullptr; // went with its attachment
        return;
    }
    TStatus status;
    m_stmt->free(&status);
    if (status.Failed())
        m_stmt->release(); // the attachment is gone; free the handle anyway
    m_stmt = nullptr;
}

void TStatement::SetTransaction(TTransaction& tr)
{
    // The statement handle belongs to one attachment, so only a transaction of the same connection
    // is accepted.
    if (&tr.Connection() != &m_db)
        throw EDbError(QStringLiteral("A statement cannot move to another connection"));
    // An open cursor belongs to the old transaction and is closed before switching.
    CloseCursor();
    m_tr = &tr;
}

// Order matters: names are parsed before preparing so the server sees the positional SQL, the
// generation is recorded before the handle exists, and the input metadata is rebuilt before its
// offsets are read. Any failure throws, leaving the constructor to free what was prepared.
void TStatement::Prepare()
{
    const TSqlScanner::TParsedParams parsed = TSqlScanner::ParseParams(m_sql);
    // Names holds one entry per positional marker, in order; a name used twice appears twice there
    // but once in m_uniqueNames.
    m_positionNames = parsed.Names;
    for (const QString& name : m_positionNames)
        if (!m_uniqueNames.contains(name))
            m_uniqueNames << name;

    m_db.Notify(TMonitorEvent::TKind::Prepare, m_sql);
    // The SQL text is sent in the connection's character set.
    const QByteArray text = m_db.EncodeText(parsed.Sql);
    TStatus status;
    // Recorded before prepare so HandlesGone compares against the attachment this handle comes
    // from.
    m_generation = m_db.Generation();
    m_stmt = m_db.Handle()->prepare(&status, m_tr->Handle(), unsigned(text.size()), text.constData(),
                                    unsigned(m_db.Params().Dialect), IStatement::PREPARE_PREFETCH_METADATA);
    // m_stmt is cleared before Check throws, so FreeStatement in the constructor's handler finds
    // nothing to free.
    if (status.Failed()) {
        m_stmt = nullptr;
        status.Check();
    }
    // The statement type decides in Execute whether a cursor is opened; types not listed become
    // Other and run through execute.
    const unsigned type = m_stmt->getType(&status);
    status.Check();
    switch (type) {
    case isc_info_sql_stmt_select:
        m_kind = TKind::Select;
        break;
    case isc_info_sql_stmt_select_for_upd:
        m_kind = TKind::SelectForUpdate;
        break;
    case isc_info_sql_stmt_insert:
        m_kind = TKind::Insert;
        break;
    case isc_info_sql_stmt_update:
        m_kind = TKind::Update;
        break;
    case isc_info_sql_stmt_delete:
        m_kind = TKind::Delete;
        break;
    case isc_info_sql_stmt_ddl:
        m_kind = TKind::Ddl;
        break;
    case isc_info_sql_stmt_exec_procedure:
        m_kind = TKind::ExecProcedure;
        break;
    default:
        m_kind = TKind::Other;
    }

    // Input: text parameters become VARCHAR so that no value needs padding by hand.
    IMessageMetadata* in = m_stmt->getInputMetadata(&status);
    status.Check();
    m_paramColumns = Describe(in);
    const auto inCount = unsigned(m_paramColumns.size());
    IMetadataBuilder* builder = in->getBuilder(&status);
    status.Check();
    for (unsigned i = 0; i < inCount; ++i) {
        const TColumn& c = m_paramColumns[int(i)];
        if (c.SqlType == SQL_TEXT) {
            // The added 1 here, and the | 1 below, set the nullable bit, so any parameter can be
            // sent as NULL through its indicator whatever the server declared.
            builder->setType(&status, i, SQL_VARYING + 1);
        } else if (c.SqlType == SQL_NULL) {
            // "? IS NULL" has no type of its own: send it as text so any value can go.
            builder->setType(&status, i, SQL_VARYING + 1);
            builder->setLength(&status, i, 32000);
            builder->setCharSet(&status, i, 0);
        } else {
            builder->setType(&status, i, unsigned(c.SqlType) | 1);
        }
        status.Check();
    }
    // The builder holds what it needs from in, which is no longer used.
    in->release();
    m_buf->InMeta = builder->getMetadata(&status);
    // The builder is released before the status is checked, so it is not leaked when getMetadata
    // failed.
    builder->release();
    status.Check();
    // Offsets are read from the rebuilt metadata, since changing types changes the layout.
    m_buf->In = QByteArray(int(m_buf->InMeta->getMessageLength(&status)), '\0');
    for (unsigned i = 0; i < inCount; ++i) {
        m_buf->InOffset << m_buf->InMeta->getOffset(&status, i);
        m_buf->InNullOffset << m_buf->InMeta->getNullOffset(&status, i);
        m_buf->InLength << m_buf->InMeta->getLength(&status, i);
    }
    status.Check();
    // Values, names and columns are all indexed by position, so their counts must agree; a
    // mismatch throws and the constructor frees the statement.
    if (int(inCount) != m_positionNames.size())
        throw EDbError(QStringLiteral("The statement has %1 parameters but %2 names were found")
                           .arg(inCount)
                           .arg(m_positionNames.size()));
    // One slot per position, all invalid, that is NULL, until set.
    m_paramValues = QVector<QVariant>(int(inCount));

    // The output metadata is used as the server gives it; m_columns and the offsets come from the
    // same object, so index i matches in both.
    m_buf->OutMeta = m_stmt->getOutputMetadata(&status);
    status.Check();
    m_columns = Describe(m_buf->OutMeta);
    m_buf->Out = QByteArray(int(m_buf->OutMeta->getMessageLength(&status)), '\0');
    for (int i = 0; i < m_columns.size(); ++i) {
        m_buf->OutOffset << m_buf->OutMeta->getOffset(&status, unsigned(i));
        m_buf->OutNullOffset << m_buf->OutMeta->getNullOffset(&status, unsigned(i));
    }
    status.Check();
}

bool TStatement::HasParam(const QString& name) const
{
    // Only the argument is upper-cased, so a match needs the stored name in upper case; unlike
    // SetParam, a leading colon is not stripped here.
    return m_uniqueNames.contains(name.toUpper());
}

const TColumn& TStatement::ParamInfo(const QString& name) const
{
    // A name used at several positions gives the column of its first position.
    const int position = m_positionNames.indexOf(name.toUpper());
    if (position < 0)
        throw EDbError(QStringLiteral("Unknown parameter %1").arg(name));
    return m_paramColumns.at(position);
}

void TStatement::SetParam(const QString& name, const QVariant& value)
{
    // A leading colon is dropped, so :ID and id name the same parameter.
    const QStringView key = name.startsWith(u':') ? QStringView(name).mid(1) : QStringView(name);
    bool found = false;
    // Every position carrying the name is set: a name used twice in the SQL gets the value at both
    // places.
    for (int i = 0; i < m_positionNames.size(); ++i) {
        if (key.compare(m_positionNames[i], Qt::CaseInsensitive) == 0) {
            m_paramValues[i] = value;
            found = true;
        }
    }
    if (!found)
        throw EDbError(QStringLiteral("Unknown parameter %1").arg(name));
}

void TStatement::ClearParams()
{
    for (QVariant& value : m_paramValues)
        value = QVariant();
}

// Encodes each stored value into the input buffer at its position's offset, according to the
// parameter's declared type. Throws EDbError on the first value that does not fit; positions
// before it are already written, and blob parameters are created in the current transaction as
// they are met.
void TStatement::BindInput()
{
    // Fetched once for the process and reused for date and time encoding.
    static IUtil* const util = FbApi::Util();
    // The shared status in TBuffers avoids an allocation per call.
    TStatus& status = m_buf->Status;
    char* buffer = m_buf->In.data();
    for (int i = 0; i < m_paramValues.size(); ++i) {
        const QVariant& value = m_paramValues[i];
        const QString& name = m_positionNames[i];
        const TColumn& c = m_paramColumns[i];
        auto* isNull = reinterpret_cast<short*>(buffer + m_buf->InNullOffset[i]);
        char* data = buffer + m_buf->InOffset[i];
        // An invalid QVariant is NULL, and so is a null QVariant of another type; a QString or
        // QByteArray always goes through, so empty text is sent as empty and not as NULL.
        // Indicator -1 marks NULL, 0 a value.
        if (!value.isValid() || (value.isNull() && value.typeId() != QMetaType::QString &&
                                 value.typeId() != QMetaType::QByteArray)) {
            *isNull = -1;
            continue;
        }
        *isNull = 0;
        // CHAR and untyped parameters were rebuilt as VARCHAR in Prepare, so they are written in
        // VARYING layout.
        const int sqlType = (c.SqlType == SQL_TEXT || c.SqlType == SQL_NULL) ? SQL_VARYING : c.SqlType;
        switch (sqlType) {
        case SQL_VARYING: {
            // A QByteArray is sent byte for byte, a TDecimal as its text, anything else as text in
            // the connection's character set.
            const QByteArray bytes = value.typeId() == QMetaType::QByteArray ? value.toByteArray()
                                     : value.userType() == qMetaTypeId<TDecimal>()
                                         ? value.value<TDecimal>().ToString().toLatin1()
                                         : m_db.EncodeText(value.toString());
            const unsigned capacity = m_buf->InLength[i];
            // The check is in bytes against the field's capacity; the message names the declared
            // character length when it is positive.
            if (unsigned(bytes.size()) > capacity)
                throw EDbError(QStringLiteral("Parameter %1: the text is longer than %2 characters")
                                   .arg(name)
                                   .arg(c.Length > 0 ? c.Length : int(capacity)),
                               335544321, QStringLiteral("22001"));
            // VARYING layout: a 2-byte length, then the bytes; the rest of the field is left
            // untouched.
            const auto length = quint16(bytes.size());
            std::memcpy(data, &length, sizeof length);
            std::memcpy(data + sizeof length, bytes.constData(), size_t(bytes.size()));
            break;
        }
        case SQL_SHORT:
        case SQL_LONG:
        case SQL_INT64: {
            std::int64_t units;
            // Plain integer values for a scale-0 column take the direct path; TDecimal, double and
            // text go through an exact decimal so fractions and range can be checked.
            if (c.Scale == 0 && value.userType() != qMetaTypeId<TDecimal>() &&
                value.typeId() != QMetaType::Double && value.typeId() != QMetaType::QString) {
                bool ok = false;
                units = value.toLongLong(&ok);
                if (!ok)
                    BadValue(name, value, "whole number");
            } else {
                const TDecimal d = ToDecimal(name, value);
                // A value that changes when rescaled to scale 0 has a fraction and is refused as a
                // whole number.
                if (c.Scale == 0 && d.Rescaled(0) != d)
                    BadValue(name, value, "whole number");
                try {
                    // Units are the value times ten to the scale: 12.5 for NUMERIC(9,2) gives
                    // 1250. A value too large for the units throws overflow_error, turned into
                    // BadValue.
                    units = d.Rescaled(c.Scale).Units();
                } catch (const std::overflow_error&) {
                    BadValue(name, value, "number for this column");
                }
            }
            // The range check is by storage width after scaling: a SMALLINT column with scale 2
            // refuses 400.00, which is 40000 units.
            if (sqlType == SQL_SHORT) {
                if (units < INT16_MIN || units > INT16_MAX)
                    BadValue(name, value, "small integer");
                const auto v = qint16(units);
                std::memcpy(data, &v, sizeof v);
            } else if (sqlType == SQL_LONG) {
                if (units < INT32_MIN || units > INT32_MAX)
                    BadValue(name, value, "integer");
                const auto v = qint32(units);
                std::memcpy(data, &v, sizeof v);
            } else {
                std::memcpy(data, &units, sizeof units);
            }
            break;
        }
        case SQL_FLOAT: {
            bool ok = false;
            // FLOAT is narrowed from double, so the value sent may be rounded.
            const float v = float(value.toDouble(&ok));
            if (!ok)
                BadValue(name, value, "number");
            std::memcpy(data, &v, sizeof v);
            break;
        }
        case SQL_DOUBLE:
        case SQL_D_FLOAT: {
            bool ok = false;
            // A TDecimal is read through its text form; other values through QVariant's own
            // conversion.
            const double v = value.userType() == qMetaTypeId<TDecimal>()
                                 ? value.value<TDecimal>().ToString().toDouble(&ok)
                                 : value.toDouble(&ok);
            if (!ok)
                BadValue(name, value, "number");
            std::memcpy(data, &v, sizeof v);
            break;
        }
        case SQL_BOOLEAN: {
            // Text is compared trimmed and upper-cased, so yes, Y and 1 all give true; a bool
            // QVariant is taken directly.
            static const QStringList yes = {"T", "TRUE", "Y", "YES", "1"};
            static const QStringList no = {"F", "FALSE", "N", "NO", "0"};
            const QString text = value.toString().trimmed().toUpper();
            if (value.typeId() == QMetaType::Bool)
                *data = value.toBool() ? 1 : 0;
            else if (yes.contains(text))
                *data = 1;
            else if (no.contains(text))
                *data = 0;
            else
                BadValue(name, value, "yes or no");
            break;
        }
        case SQL_TYPE_DATE: {
            // A QDateTime gives its date; text that toDate cannot read is tried once more as a
            // trimmed ISO date.
            QDate date = value.typeId() == QMetaType::QDateTime ? value.toDateTime().date() : value.toDate();
            if (!date.isValid() && value.typeId() == QMetaType::QString)
                date = QDate::fromString(value.toString().trimmed(), Qt::ISODate);
            if (!date.isValid())
                BadValue(name, value, "date");
            const ISC_DATE v =
                util->encodeDate(unsigned(date.year()), unsigned(date.month()), unsigned(date.day()));
            std::memcpy(data, &v, sizeof v);
            break;
        }
        case SQL_TYPE_TIME: {
            QTime time = value.typeId() == QMetaType::QDateTime ? value.toDateTime().time() : value.toTime();
            if (!time.isValid() && value.typeId() == QMetaType::QString)
                time = QTime::fromString(value.toString().trimmed(), Qt::ISODateWithMs);
            if (!time.isValid())
                BadValue(name, value, "time");
            // Milliseconds times 10 gives the 1/10,000 s units: 250 ms is 2500.
            const ISC_TIME v = util->encodeTime(unsigned(time.hour()), unsigned(time.minute()),
                                                unsigned(time.second()), unsigned(time.msec()) * 10);
            std::memcpy(data, &v, sizeof v);
            break;
        }
        case SQL_TIMESTAMP: {
            QDate d;
            QTime t;
            // WallClock reads the fields as given, so a QDateTime in any zone is stored with its
            // own date and time, not converted.
            if (!WallClock(value, d, t))
                BadValue(name, value, "date and time");
            ISC_TIMESTAMP v;
            v.timestamp_date = util->encodeDate(unsigned(d.year()), unsigned(d.month()), unsigned(d.day()));
            v.timestamp_time = util->encodeTime(unsigned(t.hour()), unsigned(t.minute()),
                                                unsigned(t.second()), unsigned(t.msec()) * 10);
            std::memcpy(data, &v, sizeof v);
            break;
        }
        case SQL_BLOB: {
            const QByteArray bytes = value.typeId() == QMetaType::QByteArray
                                         ? value.toByteArray()
                                         : m_db.EncodeText(value.toString());
            ISC_QUAD id;
            // A new blob is created in the statement's current transaction and filled before the
            // row is sent; only its id goes into the message.
            IBlob* blob = m_db.Handle()->createBlob(&status, m_tr->Handle(), &id, 0, nullptr);
            status.Check();
            // Empty content writes no segment and yields an empty blob.
            for (qsizetype offset = 0; offset < bytes.size(); offset += BlobSegment) {
                const auto length = unsigned(qMin<qsizetype>(BlobSegment, bytes.size() - offset));
                blob->putSegment(&status, length, bytes.constData() + offset);
                if (status.Failed()) {
                    // The error is taken from the status before the blob is released, then thrown.
                    EDbError error = status.ToError();
                    blob->release();
                    throw error;
                }
            }
            blob->close(&status);
            if (status.Failed()) {
                EDbError error = status.ToError();
                blob->release();
                throw error;
            }
            std::memcpy(data, &id, sizeof id);
            break;
        }
        default:
            throw EDbError(QStringLiteral("Parameter %1 has a type this program cannot send").arg(name));
        }
    }
}

// Each run first closes any previous cursor or pending row, then refuses a statement whose
// attachment has gone or whose transaction has ended, before any value is encoded.
void TStatement::Execute()
{
    CloseCursor();
    if (HandlesGone()) {
        m_stmt = nullptr;
        throw EDbError(QStringLiteral("The statement was prepared on a connection that has since closed"));
    }
    if (!m_tr->IsActive())
        throw EDbError(QStringLiteral("The transaction is not active"));
    // Binding comes before the monitor notice, so a value that cannot be encoded throws without
    // being reported as executed.
    BindInput();
    if (m_db.Monitor()) {
        QString params;
        // Names containing PASSWORD show as asterisks, and the whole list also goes through
        // MaskSecrets.
        for (int i = 0; i < m_paramValues.size(); ++i)
            params +=
                m_positionNames[i] + QStringLiteral(" = ") +
                (!m_paramValues[i].isValid()                              ? QStringLiteral("<NULL>")
                 : m_positionNames[i].contains(QLatin1String("PASSWORD")) ? QStringLiteral("*****")
                                                                          : m_paramValues[i].toString()) +
                u'\n';
        m_db.Notify(TMonitorEvent::TKind::Execute, m_sql, TSqlScanner::MaskSecrets(params));
    }
    TStatus& status = m_buf->Status;
    if (m_kind == TKind::Select || m_kind == TKind::SelectForUpdate) {
        // A select only opens its cursor here; rows come with Next. The input buffer is passed
        // only when the statement has parameters.
        m_cursor =
            m_stmt->openCursor(&status, m_tr->Handle(), m_buf->InMeta,
                               m_paramValues.isEmpty() ? nullptr : m_buf->In.data(), m_buf->OutMeta, 0);
        // m_cursor is cleared before throwing, so CloseCursor later finds no cursor to close.
        if (status.Failed()) {
            m_cursor = nullptr;
            status.Check();
        }
        return;
    }
    // A non-select with output columns, such as EXECUTE PROCEDURE or INSERT … RETURNING, fills the
    // output buffer in this one call; m_singletonPending lets the next Next report that row.
    const bool hasOutput = !m_columns.isEmpty();
    m_stmt->execute(&status, m_tr->Handle(), m_buf->InMeta,
                    m_paramValues.isEmpty() ? nullptr : m_buf->In.data(),
                    hasOutput ? m_buf->OutMeta : nullptr, hasOutput ? m_buf->Out.data() : nullptr);
    status.Check();
    m_singletonPending = hasOutput;
}

// Returns a pending single row once without fetching, then false. With a cursor, fetches into the
// output buffer and closes the cursor when no row comes, so a further call returns false without
// touching the server.
bool TStatement::Next()
{
    // State is cleared before throwing so later calls do not use the stale handles.
    if (HandlesGone()) {
        m_cursor = nullptr;
        m_singletonPending = false;
        m_hasRow = false;
        throw EDbError(QStringLiteral("The connection was closed while the statement was running"));
    }
    if (m_singletonPending) {
        m_singletonPending = false;
        m_hasRow = true;
        return true;
    }
    if (!m_cursor) {
        m_hasRow = false;
        return false;
    }
    TStatus& status = m_buf->Status;
    const int result = m_cursor->fetchNext(&status, m_buf->Out.data());
    status.Check();
    // Anything other than RESULT_OK after a passing Check means the data has ended.
    m_hasRow = result == IStatus::RESULT_OK;
    if (!m_hasRow)
        CloseCursor();
    return m_hasRow;
}

void TStatement::CloseCursor()
{
    // A pending single row is dropped first, even when no cursor is open.
    m_singletonPending = false;
    if (!m_cursor)
        return;
    if (HandlesGone()) {
        m_cursor = nullptr; // went with its attachment
        m_hasRow = false;
        return;
    }
    // A cursor whose transaction has ended is closed already; only the handle is left to free.
    TStatus status;
    // On success close releases the interface too; release is called only when close failed.
    m_cursor->close(&status);
    if (status.Failed())
        m_cursor->release();
    m_cursor = nullptr;
    m_hasRow = false;
}

// Reads the count the server reports for the statement's last execution; throws when the call
// fails.
qint64 TStatement::RowsAffected() const
{
    TStatus status;
    const ISC_UINT64 count = m_stmt->getAffectedRecords(&status);
    status.Check();
    return qint64(count);
}

// Aliases are searched before field names: in SELECT A AS B, B AS A, the name A finds the second
// column through its alias, not the first through its field name.
int TStatement::ColumnIndex(const QString& nameOrAlias) const
{
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].Alias.compare(nameOrAlias, Qt::CaseInsensitive) == 0)
            return i;
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].Name.compare(nameOrAlias, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

bool TStatement::IsNull(int index) const
{
    // Outside a current row or the column range the answer is true rather than an error; inside,
    // any nonzero indicator means NULL.
    if (!m_hasRow || index < 0 || index >= m_columns.size())
        return true;
    return *reinterpret_cast<const short*>(m_buf->Out.constData() + m_buf->OutNullOffset[index]) != 0;
}

// Data points into the output buffer, or into m_cellText for a multi-byte CHAR holding non-ASCII
// text, so it holds only until the next fetch or Cell call. Bounds and the current row are checked
// as in Value.
TRawCell TStatement::Cell(int index) const
{
    using TKind = TRawCell::TKind;
    if (index < 0 || index >= m_columns.size())
        throw EDbError(QStringLiteral("Column %1 does not exist").arg(index));
    if (!m_hasRow)
        throw EDbError(QStringLiteral("There is no current row"));
    TRawCell cell;
    if (IsNull(index))
        return cell;
    const TColumn& c = m_columns[index];
    const char* data = m_buf->Out.constData() + m_buf->OutOffset[index];
    switch (c.SqlType) {
    case SQL_TEXT: {
        const int perChar = BytesPerChar(c.CharsetId);
        const int bytes = c.Length * perChar;
        // OCTETS text is bytes; text is marked Latin-1 when the connection is not UTF-8.
        cell.Kind = c.CharsetId == 1 ? TKind::Bytes : TKind::Text;
        cell.Latin1 = !m_db.IsUtf8();
        cell.Data = data;
        cell.Size = bytes;
        // Single-byte sets and OCTETS keep the whole padded field, as Value does.
        if (perChar == 1 || cell.Kind == TKind::Bytes)
            return cell;
        // Padded in bytes, not characters: cut to the declared width as Value does. Plain ASCII (flags,
        // codes) is cut in place; anything else goes through the decoded text.
        bool ascii = true;
        for (int i = 0; i < bytes && ascii; ++i)
            ascii = static_cast<unsigned char>(data[i]) < 0x80;
        // Pure ASCII takes one byte per character, so the first Length bytes are the first Length
        // characters: a UTF8 CHAR(3) holding ABC spans 12 bytes and is cut to 3.
        if (ascii) {
            cell.Size = c.Length;
            return cell;
        }
        // Other text is decoded, cut by characters and encoded again into m_cellText, which is
        // mutable because Cell is const.
        m_cellText = m_db.EncodeText(CutToChars(m_db.DecodeText(data, bytes), c.Length));
        cell.Data = m_cellText.constData();
        cell.Size = int(m_cellText.size());
        return cell;
    }
    case SQL_VARYING: {
        quint16 length;
        std::memcpy(&length, data, sizeof length);
        cell.Kind = c.CharsetId == 1 ? TKind::Bytes : TKind::Text;
        cell.Latin1 = !m_db.IsUtf8();
        // Points past the 2-byte length into the output buffer; no copy is made.
        cell.Data = data + sizeof length;
        cell.Size = length;
        return cell;
    }
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64: {
        if (c.SqlType == SQL_SHORT) {
            qint16 v;
            std::memcpy(&v, data, sizeof v);
            cell.Int = v;
        } else if (c.SqlType == SQL_LONG) {
            qint32 v;
            std::memcpy(&v, data, sizeof v);
            cell.Int = v;
        } else {
            std::memcpy(&cell.Int, data, sizeof cell.Int);
        }
        // Int holds raw units and Extra the scale: 12.50 in NUMERIC(9,2) comes as Int 1250, Extra
        // 2.
        cell.Kind = c.Scale ? TKind::Decimal : c.SqlType == SQL_INT64 ? TKind::Int64 : TKind::Int32;
        cell.Extra = c.Scale;
        return cell;
    }
    case SQL_FLOAT: {
        float v;
        std::memcpy(&v, data, sizeof v);
        cell.Kind = TKind::Double;
        cell.Double = double(v);
        return cell;
    }
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        cell.Kind = TKind::Double;
        std::memcpy(&cell.Double, data, sizeof cell.Double);
        return cell;
    case SQL_BOOLEAN:
        cell.Kind = TKind::Bool;
        cell.Int = *data ? 1 : 0;
        return cell;
    case SQL_TYPE_DATE: {
        ISC_DATE v;
        std::memcpy(&v, data, sizeof v);
        cell.Kind = TKind::Date;
        // Adding the offset turns the stored day count into a Julian day: day 0 becomes 2400001.
        cell.Int = JulianDayOfFirebirdDayZero + v;
        return cell;
    }
    case SQL_TYPE_TIME: {
        ISC_TIME v;
        std::memcpy(&v, data, sizeof v);
        cell.Kind = TKind::Time;
        // Units of 1/10,000 s become milliseconds since midnight, dropping the last digit: 123456
        // units give 12345 ms.
        cell.Extra = qint32(v / TimeUnitsPerMs);
        return cell;
    }
    case SQL_TIMESTAMP: {
        ISC_TIMESTAMP v;
        std::memcpy(&v, data, sizeof v);
        cell.Kind = TKind::Timestamp;
        cell.Int = JulianDayOfFirebirdDayZero + v.timestamp_date;
        cell.Extra = qint32(v.timestamp_time / TimeUnitsPerMs);
        return cell;
    }
    case SQL_BLOB:
        // Only the kind is given; the blob id stays in the buffer for Value to open.
        cell.Kind = TKind::Blob;
        return cell;
    default:
        throw EDbError(QStringLiteral("Column %1 has a type this program cannot read").arg(c.Alias));
    }
}

QVariant TStatement::Value(const QString& nameOrAlias) const
{
    const int index = ColumnIndex(nameOrAlias);
    if (index < 0)
        throw EDbError(QStringLiteral("Unknown column %1").arg(nameOrAlias));
    return Value(index);
}

// Builds the QVariant types listed in the class comment from the current row; a blob is read from
// the server in full on each call.
QVariant TStatement::Value(int index) const
{
    if (index < 0 || index >= m_columns.size())
        throw EDbError(QStringLiteral("Column %1 does not exist").arg(index));
    if (!m_hasRow)
        throw EDbError(QStringLiteral("There is no current row"));
    if (IsNull(index))
        return QVariant();
    const TColumn& c = m_columns[index];
    const char* data = m_buf->Out.constData() + m_buf->OutOffset[index];
    static IUtil* const util = FbApi::Util();
    switch (c.SqlType) {
    case SQL_TEXT: {
        // A CHAR's buffer width is characters times bytes per character; for OCTETS the whole
        // width comes back as bytes.
        const unsigned bytes = unsigned(c.Length * BytesPerChar(c.CharsetId));
        if (c.CharsetId == 1) // OCTETS
            return QByteArray(data, int(bytes));
        // A multi-byte column is padded in bytes, not characters: cut to its declared width.
        return CutToChars(m_db.DecodeText(data, int(bytes)), c.Length);
    }
    case SQL_VARYING: {
        quint16 length;
        std::memcpy(&length, data, sizeof length);
        if (c.CharsetId == 1)
            return QByteArray(data + sizeof length, length);
        return m_db.DecodeText(data + sizeof length, length);
    }
    case SQL_SHORT: {
        qint16 v;
        std::memcpy(&v, data, sizeof v);
        // A scaled integer becomes a TDecimal from its units and scale; an unscaled SMALLINT comes
        // back as int.
        return c.Scale ? QVariant::fromValue(TDecimal(v, c.Scale)) : QVariant(int(v));
    }
    case SQL_LONG: {
        qint32 v;
        std::memcpy(&v, data, sizeof v);
        return c.Scale ? QVariant::fromValue(TDecimal(v, c.Scale)) : QVariant(int(v));
    }
    case SQL_INT64: {
        qint64 v;
        std::memcpy(&v, data, sizeof v);
        return c.Scale ? QVariant::fromValue(TDecimal(v, c.Scale)) : QVariant(qlonglong(v));
    }
    case SQL_FLOAT: {
        float v;
        std::memcpy(&v, data, sizeof v);
        return double(v);
    }
    case SQL_DOUBLE:
    case SQL_D_FLOAT: {
        double v;
        std::memcpy(&v, data, sizeof v);
        return v;
    }
    case SQL_BOOLEAN:
        return bool(*data);
    case SQL_TYPE_DATE: {
        ISC_DATE v;
        std::memcpy(&v, data, sizeof v);
        unsigned y, m, d;
        util->decodeDate(v, &y, &m, &d);
        return QDate(int(y), int(m), int(d));
    }
    case SQL_TYPE_TIME: {
        ISC_TIME v;
        std::memcpy(&v, data, sizeof v);
        unsigned h, mi, s, f;
        util->decodeTime(v, &h, &mi, &s, &f);
        // The fraction is in 1/10,000 s; dividing by 10 gives milliseconds.
        return QTime(int(h), int(mi), int(s), int(f / 10));
    }
    case SQL_TIMESTAMP: {
        ISC_TIMESTAMP v;
        std::memcpy(&v, data, sizeof v);
        unsigned y, m, d, h, mi, s, f;
        util->decodeDate(v.timestamp_date, &y, &m, &d);
        util->decodeTime(v.timestamp_time, &h, &mi, &s, &f);
        return WallClockDateTime(QDate(int(y), int(m), int(d)), QTime(int(h), int(mi), int(s), int(f / 10)));
    }
    case SQL_BLOB: {
        ISC_QUAD id;
        std::memcpy(&id, data, sizeof id);
        TStatus status;
        // The blob is opened in the statement's current transaction.
        IBlob* blob = m_db.Handle()->openBlob(&status, m_tr->Handle(), &id, 0, nullptr);
        status.Check();
        QByteArray bytes;
        QByteArray chunk(int(BlobSegment), '\0');
        // Reads segments of up to 32768 bytes until RESULT_NO_DATA; a failed call releases the
        // blob and throws the error taken before release.
        for (;;) {
            unsigned got = 0;
            const int result = blob->getSegment(&status, BlobSegment, chunk.data(), &got);
            if (status.Failed()) {
                EDbError error = status.ToError();
                blob->release();
                throw error;
            }
            if (result == IStatus::RESULT_NO_DATA)
                break;
            bytes.append(chunk.constData(), int(got));
        }
        blob->close(&status);
        // On success close releases the blob interface; release is called only when close failed,
        // and the data read is still returned.
        if (status.Failed())
            blob->release();
        // Sub-type 1 is decoded as text in the connection's character set; every other sub-type
        // comes back as raw bytes.
        if (c.SubType == 1)
            return m_db.DecodeText(bytes.constData(), int(bytes.size()));
        return bytes;
    }
    default:
        throw EDbError(QStringLiteral("Column %1 has a type this program cannot read").arg(c.Alias));
    }
}
