#pragma once

#include <QString>
#include <QVector>
#include <stdexcept>

// A failure reported by Firebird (or by this layer on its behalf). The global error handler treats
// lock conflicts, missing privileges and exceptions raised by triggers apart, hence the predicates.
class EDbError : public std::runtime_error
{
public:
    static constexpr qint64 isc_deadlock = 335544336;
    static constexpr qint64 isc_lock_conflict = 335544345;
    static constexpr qint64 isc_no_priv = 335544352;
    static constexpr qint64 isc_update_conflict = 335544451;
    static constexpr qint64 isc_except = 335544517;
    static constexpr qint64 isc_lock_timeout = 335544510;

    explicit EDbError(const QString& text, qint64 gdsCode = 0, const QString& sqlState = {},
                      QVector<qint64> codes = {});

    QString Text() const { return m_text; }
    qint64 GdsCode() const { return m_gdsCode; }
    QString SqlState() const { return m_sqlState; }
    // Every gds code of the status vector, in order.
    const QVector<qint64>& Codes() const { return m_codes; }
    bool HasCode(qint64 code) const { return m_codes.contains(code) || m_gdsCode == code; }

    bool IsLockConflict() const;
    bool IsMissingPrivilege() const;
    bool IsTriggerException() const;
    // For an exception raised by a trigger or procedure: the message it raised, without the
    // exception's number and name or the place it was raised. Otherwise the whole text.
    QString ExceptionMessage() const;

private:
    QString m_text;
    qint64 m_gdsCode;
    QString m_sqlState;
    QVector<qint64> m_codes;
};

// Thrown by the script runner: the message names the statement that failed.
class EScriptError : public EDbError
{
public:
    EScriptError(const QString& statement, const EDbError& cause);
    QString Statement() const { return m_statement; }
    QString ServerMessage() const { return m_serverMessage; }

private:
    QString m_statement;
    QString m_serverMessage;
};
