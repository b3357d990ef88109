#pragma once

#include "clients/ui/AddClientForm.h"

class TPdfKeyCipher;

// "Add Address": a new entry of the address book of referrers and doctors, opened by the main
// window's new-address button. The PDF password is typed masked and stored sealed; "Provider Number"
// shows only where the address book has that column.
class TfrmAddAddress : public TfrmAddClient
{
    Q_OBJECT
public:
    TfrmAddAddress(TdmData& dm, TPdfKeyCipher& cipher, QWidget* parent = nullptr);

    // The key of the new entry, once the dialog closed with OK.
    qint64 AddressKey() const { return ClientKey(); }

protected:
    AddClient::TResult Write(const QVariantMap& values) override;

private:
    TPdfKeyCipher& m_cipher;
};
