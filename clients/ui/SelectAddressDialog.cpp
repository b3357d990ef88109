/*
 * Lets the user pick an address for a note from three sources: the current client's own address,
 * the client's contact, or an address book entry. The formatted block, with or without a
 * salutation, appears in a read-only preview. Every change of source, item or salutation rebuilds
 * the preview. Use Address hands the preview's text to the TUseAddress callback and closes the
 * dialog only when that call succeeds. IntoNote builds the usual callback, which puts the dataset
 * into edit and inserts the block into a text edit.
 */
#include "clients/ui/SelectAddressDialog.h"

#include "clients/ui/ClientLists.h"
#include "core/data/TDataset.h"
#include "core/db/TStatement.h"
#include "core/db/TTransaction.h"
#include "core/dm/TdmData.h"
#include "core/messages/TMessenger.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextEdit>
#include <QVBoxLayout>

TdlgSelectAddress::TdlgSelectAddress(TdmData& dm, TUseAddress use, QWidget* parent)
    : QDialog(parent), m_dm(dm), m_use(std::move(use))
{
    setObjectName(QStringLiteral("dlgSelectAddress"));
    setWindowTitle(QStringLiteral("Select Address"));
    auto* layout = new QVBoxLayout(this);
    auto* which = new QGroupBox(QStringLiteral("Which Address?"), this);
    which->setObjectName(QStringLiteral("rgAddress"));
    auto* whichLayout = new QVBoxLayout(which);
    m_client = new QRadioButton(QStringLiteral("Client Address"), which);
    m_client->setObjectName(QStringLiteral("rbClientAddress"));
    m_contact = new QRadioButton(QStringLiteral("Client Contact"), which);
    m_contact->setObjectName(QStringLiteral("rbClientContact"));
    m_book = new QRadioButton(QStringLiteral("Address Book"), which);
    m_book->setObjectName(QStringLiteral("rbAddressBook"));
    // The button group keeps the three sources exclusive, and its buttonToggled signal drives the
    // rebuild.
    auto* group = new QButtonGroup(this);
    for (QRadioButton* button : {m_client, m_contact, m_book}) {
        group->addButton(button);
        whichLayout->addWidget(button);
    }
    m_client->setChecked(true);
    auto* itemRow = new QHBoxLayout;
    itemRow->addWidget(new QLabel(QStringLiteral("Address Book Item"), which));
    m_item = new QComboBox(which);
    m_item->setObjectName(QStringLiteral("cbAddressBookItem"));
    itemRow->addWidget(m_item, 1);
    whichLayout->addLayout(itemRow);
    layout->addWidget(which);

    m_salutation = new QCheckBox(QStringLiteral("Include Salutation"), this);
    m_salutation->setObjectName(QStringLiteral("cbSalutation"));
    layout->addWidget(m_salutation);
    m_preview = new QPlainTextEdit(this);
    m_preview->setObjectName(QStringLiteral("mmPreview"));
    m_preview->setReadOnly(true);
    m_preview->setMinimumHeight(160);
    layout->addWidget(m_preview, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    m_useButton = new QPushButton(QStringLiteral("&Use Address"), this);
    m_useButton->setObjectName(QStringLiteral("btnUseAddress"));
    m_useButton->setToolTip(QStringLiteral("Load Address into Note"));
    auto* cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addWidget(m_useButton);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);

    // The address book list is filled before the signals are connected, so filling it does not
    // trigger a rebuild.
    RunGuarded([this] { ClientLists::Fill(m_item, ClientLists::AddressBook(m_dm.Session().Connection())); });
    connect(group, &QButtonGroup::buttonToggled, this, [this] { Rebuild(); });
    connect(m_item, &QComboBox::currentIndexChanged, this, [this] { Rebuild(); });
    connect(m_salutation, &QCheckBox::toggled, this, [this] { Rebuild(); });
    connect(m_useButton, &QPushButton::clicked, this, [this] { UseAddress(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    resize(420, 380);
    // First preview, for the client address that is checked by default.
    Rebuild();
}

void TdlgSelectAddress::SetSource(TSource source)
{
    (source == TSource::ClientAddress ? m_client : source == TSource::ClientContact ? m_contact : m_book)
        ->setChecked(true);
}

TdlgSelectAddress::TSource TdlgSelectAddress::Source() const
{
    return m_book->isChecked()      ? TSource::AddressBook
           : m_contact->isChecked() ? TSource::ClientContact
                                    : TSource::ClientAddress;
}

void TdlgSelectAddress::SetIncludeSalutation(bool include)
{
    m_salutation->setChecked(include);
}

bool TdlgSelectAddress::SelectAddressBookItem(qint64 addressPk)
{
    // Index 0 is never compared; when no item holds the key, the choice stays as it was and the
    // result is false.
    for (int i = 1; i < m_item->count(); ++i)
        if (m_item->itemData(i).toLongLong() == addressPk) {
            m_item->setCurrentIndex(i);
            return true;
        }
    return false;
}

QString TdlgSelectAddress::Preview() const
{
    return m_preview->toPlainText();
}

TAddressBlock TdlgSelectAddress::Block() const
{
    TAddressBlock block;
    const TSource source = Source();
    if (source == TSource::AddressBook) {
        const QVariant key = ClientLists::Value(m_item);
        // With no item chosen the block stays empty.
        if (key.isNull())
            return block;
        // The entry is read in its own read-committed transaction, which is committed once the row
        // has been read.
        TTransaction tr(m_dm.Session().Connection(), {TTransaction::TIsolation::ReadCommitted, true});
        TStatement entry(tr, QStringLiteral("SELECT ADDRESS_NAME, ADDRESS_LINE_1, ADDRESS_LINE_2, CITY, "
                                            "POSTCODE, TITLE_NAME FROM ADDRESS_BOOK WHERE ADDRESS_PK = :KEY"));
        entry.Bind(QStringLiteral("KEY"), key);
        // No matching row leaves the block empty.
        if (entry.ExecuteAndFetch())
            block = {entry.Value(0).toString(), entry.Value(1).toString(), entry.Value(2).toString(),
                     entry.Value(3).toString(), entry.Value(4).toString(), entry.Value(5).toString()};
        entry.CloseCursor();
        tr.Commit();
        return block;
    }
    const TDataset& clients = m_dm.Clients;
    // Both client sources need an open Clients dataset with a current row; otherwise the block is
    // empty.
    if (!clients.IsOpen() || clients.CurrentRow() < 0)
        return block;
    const auto text = [&clients](const char* field) { return clients.FieldValue(QString::fromLatin1(field)).toString(); };
    // CONTACT_NAME fills both the first and the last position, where the client address uses
    // ADDRESS_NAME and TITLE_NAME.
    if (source == TSource::ClientContact)
        return {text("CONTACT_NAME"), text("CONTACT_ADDRESS_LINE_1"), text("CONTACT_ADDRESS_LINE_2"),
                text("CONTACT_CITY"), text("CONTACT_POSTCODE"), text("CONTACT_NAME")};
    return {text("ADDRESS_NAME"), text("ADDRESS_LINE_1"), text("ADDRESS_LINE_2"),
            text("CITY"),         text("POSTCODE"),       text("TITLE_NAME")};
}

void TdlgSelectAddress::Rebuild()
{
    // The item list is enabled only while the address book is the source.
    m_item->setEnabled(m_book->isChecked());
    QString text;
    // A failure while reading leaves the text empty, so the preview is cleared.
    RunGuarded([&] { text = Block().Text(m_salutation->isChecked()); });
    m_preview->setPlainText(text);
}

void TdlgSelectAddress::UseAddress()
{
    const QString block = Preview();
    // Without a callback the dialog simply accepts; a callback that fails keeps the dialog open.
    if (m_use && !RunGuarded([&] { m_use(block); }))
        return;
    accept();
}

TdlgSelectAddress::TUseAddress TdlgSelectAddress::IntoNote(TDataset& dataset, QTextEdit& note)
{
    // The callback holds references, so the dataset and the text edit must outlive every call to
    // it.
    return [&dataset, &note](const QString& block) {
        // The dataset goes into edit first, so the inserted text is part of an edit in progress.
        if (!dataset.IsEditing())
            dataset.Edit();
        // Where the cursor stands: what the note already says is kept.
        note.textCursor().insertText(block);
    };
}
