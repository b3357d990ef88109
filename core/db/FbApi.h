#pragma once

// Internal to core/db: the one place that includes the Firebird headers.
#include "core/db/EDbError.h"

#include <firebird/Interface.h>

#include <QByteArray>
#include <QString>

namespace FbApi {

// The client library's master interface. The first call fixes the lock folder for embedded files.
Firebird::IMaster* Master();
Firebird::IUtil* Util();

// A status vector that throws nothing: Check() turns a failure into EDbError.
class TStatus
{
public:
    TStatus();
    ~TStatus();
    TStatus(const TStatus&) = delete;
    TStatus& operator=(const TStatus&) = delete;
    Firebird::CheckStatusWrapper* operator&() { return &m_wrapper; }
    Firebird::CheckStatusWrapper* Get() { return &m_wrapper; }
    bool Failed() const;
    void Check(); // throws EDbError and clears the status
    void Clear();
    EDbError ToError() const;

private:
    Firebird::IStatus* m_status;
    Firebird::CheckStatusWrapper m_wrapper;
};

// Converts a failed status vector (with its text as the client library formats it).
EDbError ErrorFromStatus(Firebird::IStatus* status);

// Parameter blocks are built with IXpbBuilder; this wraps its lifetime.
class TXpb
{
public:
    explicit TXpb(unsigned kind, const unsigned char* buffer = nullptr, unsigned length = 0);
    ~TXpb();
    TXpb(const TXpb&) = delete;
    TXpb& operator=(const TXpb&) = delete;
    void Int(unsigned char tag, int value);
    void Str(unsigned char tag, const QByteArray& value);
    void Tag(unsigned char tag);
    const unsigned char* Buffer();
    unsigned Length();
    Firebird::IXpbBuilder* Builder() { return m_builder; }

private:
    TStatus m_status;
    Firebird::IXpbBuilder* m_builder;
};

// The attachment config that keeps an embedded file inside this process.
inline constexpr const char* EmbeddedConfig = "Providers=Engine12";
inline constexpr const char* RemoteConfig = "Providers=Remote";

} // namespace FbApi
