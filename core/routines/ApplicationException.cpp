#include "core/routines/ApplicationException.h"

#include "core/db/EDbError.h"
#include "core/db/TConnection.h"
#include "core/db/TStatement.h"
#include "core/db/TTransaction.h"
#include "core/messages/TMessenger.h"

#include <QDebug>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <variant>

namespace {

const QString LockedText =
    QStringLiteral("This record is locked by another user!\r\rTry again in a little while...");
const QString NoPrivilegeText = QStringLiteral("Your user privileges do not allow you to perform this task!");
const QString ConsistencyAdvice =
    QStringLiteral("This error message usually means that either:\r\r"
                   "(1) There is an error in an SQL statement, possibly an ambiguous column reference, or\r"
                   "(2) Something is wrong with the database file...\r\r"
                   "It is strongly recommended that you:\r"
                   "- Exit Quenvar and contact Corvanel Pty Ltd for advice\r"
                   "- Closely monitor your data if you continue to use Quenvar on a network\r"
                   "  and regularly check other users can also see data you add and save");

// What to do with an error: show it as a warning, show and log it, log it unseen, or let it pass.
struct TVerdict
{
    enum class TAction { Ignore, Warn, Report, LogOnly } Action = TAction::Ignore;
    QString Text;
};

// The program's own faults: nothing the user can act on, but a maintainer must be able to find them.
TVerdict Internal(const char* kind, const std::exception& error)
{
    return {
        TVerdict::TAction::LogOnly,
        QStringLiteral("Internal error (%1): %2").arg(QLatin1String(kind), QString::fromUtf8(error.what()))};
}

TVerdict Judge(std::exception_ptr error)
{
    using TAction = TVerdict::TAction;
    try {
        std::rethrow_exception(error);
    } catch (const ESilentAbort&) {
        return {TAction::Ignore, {}};
    } catch (const ERefusal& refusal) {
        return {TAction::Warn, refusal.Text()};
    } catch (const EDbError& dbError) {
        if (dbError.IsLockConflict())
            return {TAction::Warn, LockedText};
        if (dbError.IsMissingPrivilege())
            return {TAction::Warn, NoPrivilegeText};
        if (dbError.IsTriggerException())
            return {TAction::Warn, dbError.ExceptionMessage()};
        return {TAction::Report, dbError.Text()};
    } catch (const EUnexpectedQuestion& question) {
        // A fault of the caller's script, not of the program's data: it must be seen.
        return {TAction::Report, QString::fromUtf8(question.what())};
    } catch (const std::out_of_range& error) {
        // The counterparts of the old list-index, invalid-pointer and access-violation faults.
        return Internal("out of range", error);
    } catch (const std::bad_optional_access& error) {
        return Internal("bad optional access", error);
    } catch (const std::bad_variant_access& error) {
        return Internal("bad variant access", error);
    } catch (const std::bad_function_call& error) {
        return Internal("bad function call", error);
    } catch (const std::bad_weak_ptr& error) {
        return Internal("bad weak pointer", error);
    } catch (const std::exception& other) {
        const QString text = QString::fromUtf8(other.what());
        return {TAction::Report, text.isEmpty() ? QStringLiteral("Unknown error") : text};
    } catch (...) {
        return {TAction::Report, QStringLiteral("Unknown error")};
    }
}

} // namespace

void WriteErrorLog(TConnection& db, const QString& text) noexcept
{
    try {
        if (!db.IsOpen())
            return;
        TTransaction tr(db);
        TStatement insert(tr,
                          QStringLiteral("INSERT INTO ERROR_LOG (ERROR_MESSAGE) VALUES (:ERROR_MESSAGE)"));
        // A text column takes only so much; a blob takes all.
        const TColumn& column = insert.ParamInfo(QStringLiteral("ERROR_MESSAGE"));
        const bool limited = column.IsText() && column.Length > 0 && text.size() > column.Length;
        insert.Bind(QStringLiteral("ERROR_MESSAGE"), limited ? text.left(column.Length) : text);
        insert.Execute();
        tr.Commit();
    } catch (...) {
        // The error has been shown; a log that cannot be written must not raise a second one.
    }
}

void ApplicationException(std::exception_ptr error, TConnection* db)
{
    try {
        Messenger().SetBusy(false);
        const TVerdict verdict = Judge(error);
        switch (verdict.Action) {
        case TVerdict::TAction::Ignore:
            return;
        case TVerdict::TAction::LogOnly:
            qWarning().noquote() << verdict.Text;
            if (db)
                WriteErrorLog(*db, verdict.Text);
            return;
        case TVerdict::TAction::Warn:
            ShowMessageBox(verdict.Text, TMessageKind::Warning);
            return;
        case TVerdict::TAction::Report:
            ShowMessageBox(verdict.Text, TMessageKind::Error);
            if (db)
                WriteErrorLog(*db, verdict.Text);
            if (verdict.Text.contains(QLatin1String("consistency check"), Qt::CaseInsensitive))
                ShowMessageBox(ConsistencyAdvice, TMessageKind::Error);
            return;
        }
    } catch (...) {
        // The last handler there is: nothing may leave it.
    }
}
