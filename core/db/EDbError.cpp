/*
 * Holds a database error's text and status codes. The predicates compare the main code, and for a
 * deadlock the second code, with the class's constants. ExceptionMessage cuts the raised text out
 * of a trigger exception's message.
 */
#include "core/db/EDbError.h"

#include <QRegularExpression>
#include <QStringList>

EDbError::EDbError(const QString& text, qint64 gdsCode, const QString& sqlState, QVector<qint64> codes)
    : std::runtime_error(text.toStdString()), m_text(text), m_gdsCode(gdsCode), m_sqlState(sqlState),
      m_codes(std::move(codes))
{
}

bool EDbError::IsLockConflict() const
{
    // A plain lock conflict, or the deadlock code that a read-committed update conflict arrives with.
    if (m_gdsCode == isc_lock_conflict)
        return true;
    // Codes().at(1) is the second code of the status vector, so at least two codes are needed.
    return m_gdsCode == isc_deadlock && m_codes.size() > 1 && m_codes.at(1) == isc_update_conflict;
}

bool EDbError::IsMissingPrivilege() const
{
    return m_gdsCode == isc_no_priv;
}

bool EDbError::IsTriggerException() const
{
    return m_gdsCode == isc_except;
}

QString EDbError::ExceptionMessage() const
{
    if (!IsTriggerException())
        return m_text;
    // The lines are trimmed and their leading dashes removed. The scan finds the first line
    // starting "exception ", skips it and the line after, and collects lines up to one starting
    // "At ". When nothing is collected, the whole text is returned.
    QStringList lines = m_text.split(QRegularExpression(QStringLiteral("[\\r\\n]+")), Qt::SkipEmptyParts);
    for (QString& line : lines)
        line = line.trimmed().remove(QRegularExpression(QStringLiteral("^-+")));
    qsizetype i = 0;
    while (i < lines.size() && !lines.at(i).startsWith(QStringLiteral("exception ")))
        ++i;
    i += 2; // "exception N" and the exception's name
    QStringList message;
    for (; i < lines.size(); ++i) {
        if (lines.at(i).startsWith(QStringLiteral("At ")))
            break;
        message << lines.at(i);
    }
    return message.isEmpty() ? m_text : message.join(u'\r');
}

// The server's own text is kept apart from the combined message, which also names the statement.
EScriptError::EScriptError(const QString& statement, const EDbError& cause)
    : EDbError(QStringLiteral("Error in statement:\r\r") + statement + QStringLiteral("\r\r") + cause.Text(),
               cause.GdsCode(), cause.SqlState(), cause.Codes()),
      m_statement(statement), m_serverMessage(cause.Text())
{
}
