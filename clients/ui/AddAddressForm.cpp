/*
 * Builds the address-book entry dialog on the client dialog's row machinery. The constructor
 * passes its own rows, adjusts their editors and fills the lists. Write sends the collected
 * values, with the cipher, to AddAddress::Save in place of the client save, while the base class's
 * Save still collects the values and closes the dialog on the result.
 */
#include "clients/ui/AddAddressForm.h"

#include "clients/PdfKeyCipher.h"
#include "clients/ui/ClientLists.h"
#include "core/data/TDataSession.h"
#include "core/dm/TdmData.h"
#include "core/messages/TMessenger.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

TfrmAddAddress::TfrmAddAddress(TdmData& dm, TPdfKeyCipher& cipher, QWidget* parent)
    : TfrmAddClient(dm,
                    {{"TITLE", "Title", TEditor::Choice},
                     {"FAMILY_NAME", "Family Name", TEditor::Text},
                     {"GIVEN_NAME", "Given Name(s)", TEditor::Text},
                     {"ADDRESS_LINE_1", "Address Line 1", TEditor::Text},
                     {"ADDRESS_LINE_2", "Address Line 2", TEditor::Text},
                     {"CITY", "City/Suburb/Town", TEditor::Upper},
                     {"POSTCODE", "Postcode", TEditor::Text},
                     {"PHONE", "Phone", TEditor::Text},
                     {"EMAIL_ADDRESS", "Email Address", TEditor::Text},
                     {"FAX", "Fax", TEditor::Text},
                     {"EXTERNAL_ID", "External ID", TEditor::Upper},
                     {"USE_EMAIL", "Use e-Mail", TEditor::Check},
                     {"PDF_KEY", "PDF Password", TEditor::Password},
                     {"TAG", "Tag", TEditor::Choice},
                     {"PROVIDER_NUMBER", "Provider Number", TEditor::Upper}},
                    parent),
      m_cipher(cipher)
{
    setObjectName(QStringLiteral("frmAddAddress"));
    setWindowTitle(QStringLiteral("Add Address"));
    qobject_cast<QComboBox*>(RowEditor("TITLE"))->setEditable(true);
    // The cipher's own limit caps how long a typed password can be.
    qobject_cast<QLineEdit*>(RowEditor("PDF_KEY"))->setMaxLength(TPdfKeyCipher::MaxPasswordLength);
    // The address book has no External ID: the row is shown as it always was, and not stored.
    RunGuarded([this] {
        TConnection& db = m_dm.Session().Connection();
        ClientLists::Fill(qobject_cast<QComboBox*>(RowEditor("TITLE")), ClientLists::Titles(db));
        ClientLists::Fill(qobject_cast<QComboBox*>(RowEditor("TAG")), ClientLists::Tags(db, "ADDRESS_BOOK"));
        // The row is hidden when AddAddress::Columns lacks PROVIDER_NUMBER, and a hidden row is
        // left out of the map that Values builds for Write.
        ShowRow(QStringLiteral("PROVIDER_NUMBER"),
                AddAddress::Columns(m_dm.Session()).contains(QStringLiteral("PROVIDER_NUMBER")));
    });
    // The base constructor for rows connects no city handler; only the public client constructor
    // does, so it is connected here.
    connect(qobject_cast<QLineEdit*>(RowEditor("CITY")), &QLineEdit::editingFinished, this, [this] { CityLeft(); });
    // FinishRows drops each line edit's earlier Enter handler before connecting anew, so this
    // second call still leaves one handler per row.
    FinishRows();
}

// The key in the result becomes ClientKey once Save accepts, and AddressKey reads it from there.
AddClient::TResult TfrmAddAddress::Write(const QVariantMap& values)
{
    return AddAddress::Save(m_dm, values, m_cipher);
}
