/*
 * Wraps the Firebird client interfaces. Master() fixes the lock folder once, then fetches the
 * master interface, from which Util(), each TStatus and each parameter builder come. TStatus
 * collects failures without throwing until Check() or ToError() turns them into an EDbError
 * through ErrorFromStatus. TXpb owns one IXpbBuilder and checks its status after every insert.
 */
#include "core/db/FbApi.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QtGlobal>
#include <mutex>

using namespace Firebird;

namespace FbApi {

IMaster* Master()
{
    // A function-local static: the lambda runs only on the first call, and FIREBIRD_LOCK is set
    // before fb_get_master_interface so that the library sees it when it loads.
    static IMaster* master = [] {
        // Every process of the program must share one lock folder, or two embedded engines could
        // open the same file at once. The caller (tests, scripts) may set it; otherwise it is the
        // user's runtime folder, or without one a folder in the user's cache: never a shared folder
        // such as /tmp, where another user could plant it first.
        if (qEnvironmentVariableIsEmpty("FIREBIRD_LOCK")) {
            const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
            const QString lockDir =
                runtime.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
                                        QStringLiteral("/quenvar/firebird-lock")
                                  : runtime + QStringLiteral("/quenvar-firebird");
            QDir().mkpath(lockDir);
            // Owner-only access, so that other users cannot read or write the lock files.
            QFile::setPermissions(lockDir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            qputenv("FIREBIRD_LOCK", QFile::encodeName(lockDir));
        } else {
            // A folder the caller chose is created if missing, but its permissions are left as
            // they are.
            QDir().mkpath(qEnvironmentVariable("FIREBIRD_LOCK"));
        }
        return fb_get_master_interface();
    }();
    return master;
}

IUtil* Util()
{
    return Master()->getUtilInterface();
}

// m_status is declared before m_wrapper, so it is already fetched when the wrapper is built around
// it.
TStatus::TStatus() : m_status(Master()->getStatus()), m_wrapper(m_status) {}

TStatus::~TStatus()
{
    m_status->dispose();
}

bool TStatus::Failed() const
{
    return (m_status->getState() & IStatus::STATE_ERRORS) != 0;
}

void TStatus::Clear()
{
    m_wrapper.clearException();
}

// The error is copied out before Clear(), which empties the vector it is read from; the status is
// then ready for the next call.
void TStatus::Check()
{
    if (Failed()) {
        EDbError error = ErrorFromStatus(m_status);
        Clear();
        throw error;
    }
}

EDbError TStatus::ToError() const
{
    return ErrorFromStatus(m_status);
}

EDbError ErrorFromStatus(IStatus* status)
{
    const intptr_t* vector = status->getErrors();
    QVector<qint64> codes;
    // Walks the vector as kind/value pairs up to isc_arg_end, keeping each GDS code in order; the
    // first becomes the primary code, or 0 when there is none.
    for (const intptr_t* p = vector; p && *p != isc_arg_end;) {
        const intptr_t kind = *p++;
        const intptr_t value = *p++;
        if (kind == isc_arg_gds)
            codes << qint64(value);
        else if (kind == isc_arg_cstring)
            ++p; // length then pointer
    }
    char buffer[2048];
    const unsigned length = Util()->formatStatus(buffer, sizeof(buffer), status);
    // The length is capped one below the buffer size in case formatStatus reports more than fit.
    QString text = QString::fromUtf8(buffer, int(qMin<unsigned>(length, sizeof(buffer) - 1))).trimmed();
    char state[FB_SQLSTATE_SIZE] = {};
    fb_sqlstate(state, vector);
    return EDbError(text.isEmpty() ? QStringLiteral("Unknown database error") : text,
                    codes.isEmpty() ? 0 : codes.first(), QString::fromLatin1(state), codes);
}

TXpb::TXpb(unsigned kind, const unsigned char* buffer, unsigned length)
{
    m_builder = Util()->getXpbBuilder(&m_status, kind, buffer, length);
    m_status.Check();
}

TXpb::~TXpb()
{
    m_builder->dispose();
}

void TXpb::Int(unsigned char tag, int value)
{
    m_builder->insertInt(&m_status, tag, value);
    m_status.Check();
}

void TXpb::Str(unsigned char tag, const QByteArray& value)
{
    m_builder->insertBytes(&m_status, tag, value.constData(), unsigned(value.size()));
    m_status.Check();
}

void TXpb::Tag(unsigned char tag)
{
    m_builder->insertTag(&m_status, tag);
    m_status.Check();
}

const unsigned char* TXpb::Buffer()
{
    const unsigned char* buffer = m_builder->getBuffer(&m_status);
    m_status.Check();
    return buffer;
}

unsigned TXpb::Length()
{
    const unsigned length = m_builder->getBufferLength(&m_status);
    m_status.Check();
    return length;
}

} // namespace FbApi
