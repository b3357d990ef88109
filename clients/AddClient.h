#pragma once

#include <QString>
#include <QStringList>
#include <QVariantMap>

class TDataSession;
class TPdfKeyCipher;
class TdmData;

// What the quick "Add New Client" / "Update Client Details" dialog and the "Add Address" dialog do
// when saved. Their rows are named by the columns they fill; values are keyed by column name.
namespace AddClient {

// The columns the dialog writes, key excluded: an external client has no location, mailing list,
// practitioner or voucher.
QStringList Columns(bool external);

// The row of an existing client (or external client), keyed by column; empty when it is not there.
QVariantMap Load(TDataSession& session, bool external, qint64 key);

// The postcode row after the city row is left: filled from the city only while it is empty.
QString PostcodeAfterCity(TDataSession& session, const QString& city, const QString& postcode);

struct TResult
{
    bool Saved = false; // the dialog closes with OK; otherwise as cancelled
    qint64 Key = -1;
};

// Save: the checks in order, then the insert (key -1) or update of that row. A check that fails is an
// error that stops (ESilentAbort after its message: the dialog stays open) or a refusal; a database
// error is shown as an error and the result is not saved. A new row gets its key from the table's
// generator, a new OBJECT_ID and its CREATED and UPDATED stamps; an update gets UPDATED.
TResult Save(TDataSession& session, bool external, qint64 key, const QVariantMap& values);

} // namespace AddClient

namespace AddAddress {

// The columns of an address-book entry the dialog writes (PROVIDER_NUMBER only where the table has it).
QStringList Columns(TDataSession& session);

// Inserts one ADDRESS_BOOK row with its key, OBJECT_ID and stamps, the PDF password sealed; then reads
// the address list again. A database error (or a password that cannot be stored) is shown as an error
// and the result is not saved.
AddClient::TResult Save(TdmData& dm, const QVariantMap& values, TPdfKeyCipher& cipher);

} // namespace AddAddress
