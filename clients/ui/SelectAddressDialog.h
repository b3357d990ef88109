#pragma once

#include "clients/AddressBlock.h"

#include <QDialog>
#include <functional>

class QCheckBox;
class QComboBox;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class TDataset;
class TdmData;
class QTextEdit;

// "Select Address": the current client's address, the client's contact's, or an address-book entry's,
// with or without a salutation, previewed as it will be put into the note being written. "&Use Address"
// hands the block to whoever opened the chooser and closes.
class TdlgSelectAddress : public QDialog
{
    Q_OBJECT
public:
    enum class TSource { ClientAddress, ClientContact, AddressBook };
    // What "&Use Address" does with the block: the notes and letters views load it into their note.
    using TUseAddress = std::function<void(const QString& block)>;

    TdlgSelectAddress(TdmData& dm, TUseAddress use, QWidget* parent = nullptr);

    void SetSource(TSource source);
    TSource Source() const;
    void SetIncludeSalutation(bool include);
    // Chooses the address-book entry; false when there is none with that key.
    bool SelectAddressBookItem(qint64 addressPk);
    QString Preview() const;
    void UseAddress();

    // The block of each source, from the current client or the chosen entry.
    TAddressBlock Block() const;

    // A use for a view whose note is a rich-text editor bound to `dataset`: the record goes into edit
    // when it is not already, and the block goes in where the cursor stands in the note.
    static TUseAddress IntoNote(TDataset& dataset, QTextEdit& note);

private:
    void Rebuild();

    TdmData& m_dm;
    TUseAddress m_use;
    QRadioButton* m_client = nullptr;
    QRadioButton* m_contact = nullptr;
    QRadioButton* m_book = nullptr;
    QComboBox* m_item = nullptr;
    QCheckBox* m_salutation = nullptr;
    QPlainTextEdit* m_preview = nullptr;
    QPushButton* m_useButton = nullptr;
};
