/*
 * A form dialog whose rows are built from a list of column, caption and editor-kind entries. Each
 * editor is kept by column name together with its kind and its position, and that order drives
 * both the Enter navigation and the map that Values builds. SetClient chooses a new or an existing
 * row and hides the rows an external client lacks. Save collects the shown rows, hands them to the
 * virtual Write and closes with OK or Cancel depending on the result. Derived dialogs reuse all of
 * this through the protected constructor with rows of their own.
 */
#include "clients/ui/AddClientForm.h"

#include "clients/Voucher.h"
#include "clients/ui/ClientLists.h"
#include "core/dm/TdmData.h"
#include "core/messages/TMessenger.h"
#include "widgets/TDateEdit.h"
#include "widgets/TRecordCard.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// The client dialog: the row constructor builds the editors first, then the lists below are filled
// from the database.
TfrmAddClient::TfrmAddClient(TdmData& dm, QWidget* parent)
    : TfrmAddClient(dm,
                    {{"TITLE", "Title", TEditor::Choice},
                     {"FAMILY_NAME", "Family Name", TEditor::Text},
                     {"GIVEN_NAME", "Given Name(s)", TEditor::Text},
                     {"DOB", "Date of Birth", TEditor::Date},
                     {"SEX", "Sex", TEditor::Choice},
                     {"ADDRESS_LINE_1", "Address Line 1", TEditor::Text},
                     {"ADDRESS_LINE_2", "Address Line 2", TEditor::Text},
                     {"CITY", "City/Suburb/Town", TEditor::Upper},
                     {"POSTCODE", "Postcode", TEditor::Text},
                     {"PHONE_1", "Phone #1", TEditor::Text},
                     {"PHONE_2", "Phone #2", TEditor::Text},
                     {"EMAIL_ADDRESS", "Email Address", TEditor::Text},
                     {"SITE_PK", "Location", TEditor::Choice},
                     {"PRACTITIONER_PK", "Practitioner", TEditor::Choice},
                     {"ON_MAILING_LIST", "On Mailing List", TEditor::Check},
                     {"OHS_NUMBER", "OHS Voucher Number", TEditor::Upper},
                     {"EXTERNAL_ID", "External ID", TEditor::Upper},
                     {"TAG", "Tag", TEditor::Choice}},
                    parent)
{
    setObjectName(QStringLiteral("frmAddClient"));
    setWindowTitle(QStringLiteral("Add New Client"));
    TConnection& db = m_dm.Session().Connection();
    // The four lookup lists are read inside one RunGuarded call; if a read fails, the boxes after
    // it keep only their empty first entry.
    RunGuarded([&] {
        ClientLists::Fill(qobject_cast<QComboBox*>(RowEditor("TITLE")), ClientLists::Titles(db));
        ClientLists::Fill(qobject_cast<QComboBox*>(RowEditor("SITE_PK")), ClientLists::Sites(db, true));
        ClientLists::Fill(qobject_cast<QComboBox*>(RowEditor("PRACTITIONER_PK")),
                          ClientLists::Practitioners(db, true));
        ClientLists::Fill(qobject_cast<QComboBox*>(RowEditor("TAG")), ClientLists::Tags(db, "CLIENTS"));
    });
    auto* sex = qobject_cast<QComboBox*>(RowEditor("SEX"));
    // Sex has fixed codes rather than a table; "U" is selected so a new client starts as Unknown
    // rather than blank.
    ClientLists::Fill(sex, {{"F", "Female"}, {"M", "Male"}, {"U", "Unknown"}});
    ClientLists::Select(sex, QStringLiteral("U"));
    qobject_cast<QCheckBox*>(RowEditor("ON_MAILING_LIST"))->setChecked(true);
    // Once the box is editable, Values and SetValues treat the title as free text and use
    // currentText instead of the item data.
    qobject_cast<QComboBox*>(RowEditor("TITLE"))->setEditable(true);

    auto* city = qobject_cast<QLineEdit*>(RowEditor("CITY"));
    connect(city, &QLineEdit::editingFinished, this, [this] { CityLeft(); });
    auto* voucher = qobject_cast<QLineEdit*>(RowEditor("OHS_NUMBER"));
    // Only this constructor wires the voucher check; the address dialog's rows have no OHS_NUMBER.
    connect(voucher, &QLineEdit::editingFinished, this, [this] { VoucherLeft(); });
}

// Builds the layout, with one form row per entry in the given order, and the two buttons; filling
// the lists is left to the calling constructor.
TfrmAddClient::TfrmAddClient(TdmData& dm, const QList<TRow>& rows, QWidget* parent) : QDialog(parent), m_dm(dm)
{
    auto* layout = new QVBoxLayout(this);
    m_form = new QFormLayout;
    m_form->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);
    layout->addLayout(m_form);
    for (const TRow& row : rows)
        AddRow(row);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    m_save = new QPushButton(QStringLiteral("&Save"), this);
    m_save->setObjectName(QStringLiteral("btnSave"));
    m_cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("btnCancel"));
    // Enter in a row does not save: it moves on, and from the last row to Save.
    m_save->setAutoDefault(false);
    m_cancel->setAutoDefault(false);
    buttons->addWidget(m_save);
    buttons->addWidget(m_cancel);
    layout->addLayout(buttons);
    connect(m_save, &QPushButton::clicked, this, [this] { Save(); });
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    setMinimumWidth(420);
    // Wires Enter for the rows built so far; a derived constructor that changes rows calls it
    // again.
    FinishRows();
}

// The editor is stored under row.Column exactly as given, while RowEditor, IsRowShown and
// SetValues look up the upper-cased name, so columns must be passed in capitals to be found.
void TfrmAddClient::AddRow(const TRow& row)
{
    QWidget* editor = nullptr;
    switch (row.Editor) {
    case TEditor::Text:
    case TEditor::Upper:
    case TEditor::Password: {
        auto* edit = new QLineEdit(this);
        if (row.Editor == TEditor::Upper)
            KeepUpperCase(edit);
        if (row.Editor == TEditor::Password)
            edit->setEchoMode(QLineEdit::Password);
        editor = edit;
        break;
    }
    case TEditor::Date:
        editor = new TDateEdit(this);
        break;
    case TEditor::Choice:
        editor = new QComboBox(this);
        // Every box starts with an empty entry whose data is null, which ClientLists::Value reads
        // as no value.
        qobject_cast<QComboBox*>(editor)->addItem(QString(), QVariant());
        break;
    case TEditor::Check:
        editor = new QCheckBox(this);
        break;
    }
    // The object name is the column, so each row's editor can be found by name from outside the
    // dialog.
    editor->setObjectName(row.Column);
    m_form->addRow(row.Caption, editor);
    m_editors.insert(row.Column, editor);
    m_kinds.insert(row.Column, row.Editor);
    m_order << row.Column;
}

void TfrmAddClient::FinishRows()
{
    // Enter moves from row to row; from the last one shown to the Save button.
    for (const QString& column : m_order)
        if (auto* edit = qobject_cast<QLineEdit*>(m_editors.value(column))) {
            // Drops this dialog's earlier handlers on the signal, so calling FinishRows again does
            // not make Enter move twice.
            disconnect(edit, &QLineEdit::returnPressed, this, nullptr);
            connect(edit, &QLineEdit::returnPressed, this, [this, column] {
                // The next row is looked for when Enter is pressed, not when it is wired, so rows
                // hidden later are skipped: with rows A, B and C and B hidden, Enter in A focuses
                // C, and Enter in C focuses Save.
                const qsizetype at = m_order.indexOf(column);
                for (qsizetype next = at + 1; next < m_order.size(); ++next)
                    if (IsRowShown(m_order.at(next))) {
                        m_editors.value(m_order.at(next))->setFocus();
                        return;
                    }
                m_save->setFocus();
            });
        }
}

void TfrmAddClient::ShowRow(const QString& column, bool shown)
{
    // An unknown column is ignored; the form layout hides the whole row, so the label goes with
    // the editor.
    if (QWidget* editor = m_editors.value(column))
        m_form->setRowVisible(editor, shown);
}

bool TfrmAddClient::IsRowShown(const QString& column) const
{
    QWidget* editor = m_editors.value(column.toUpper());
    return editor && m_form->isRowVisible(editor);
}

// Called before the dialog is shown; an external client loses the four practice rows, which also
// drops them from Values.
void TfrmAddClient::SetClient(qint64 key, bool external)
{
    m_key = key;
    m_external = external;
    for (const char* column : {"SITE_PK", "ON_MAILING_LIST", "PRACTITIONER_PK", "OHS_NUMBER"})
        ShowRow(QString::fromLatin1(column), !external);
    // A negative key is a new client: nothing is loaded and the title stays "Add New Client".
    if (key < 0)
        return;
    setWindowTitle(QStringLiteral("Update Client Details"));
    // The loaded map goes through SetValues, which upper-cases its keys before the lookup and
    // skips any key with no row.
    RunGuarded([&] { SetValues(AddClient::Load(m_dm.Session(), external, key)); });
}

QVariantMap TfrmAddClient::Values() const
{
    QVariantMap values;
    for (const QString& column : m_order) {
        // Hidden rows are not written.
        if (!IsRowShown(column))
            continue;
        QWidget* editor = m_editors.value(column);
        switch (m_kinds.value(column)) {
        case TEditor::Text:
        case TEditor::Upper:
        case TEditor::Password:
            values.insert(column, qobject_cast<QLineEdit*>(editor)->text());
            break;
        case TEditor::Date: {
            QDate date;
            // A text that is no date throws ERefusal, which ends Values inside Save's RunGuarded,
            // so nothing is written and the dialog stays open; an empty editor gives an invalid
            // date and is stored as null.
            if (!qobject_cast<TDateEdit*>(editor)->ReadDate(date))
                throw ERefusal(QStringLiteral("'%1' is not a valid date").arg(qobject_cast<TDateEdit*>(editor)->text()));
            values.insert(column, date.isValid() ? QVariant(date) : QVariant());
            break;
        }
        case TEditor::Choice: {
            auto* box = qobject_cast<QComboBox*>(editor);
            // An editable box (the title) holds what is typed.
            values.insert(column, box->isEditable() ? QVariant(box->currentText()) : ClientLists::Value(box));
            break;
        }
        case TEditor::Check:
            // Stored as a bool; SetValues also accepts the "T" string form when reading back.
            values.insert(column, qobject_cast<QCheckBox*>(editor)->isChecked());
            break;
        }
    }
    return values;
}

void TfrmAddClient::SetValues(const QVariantMap& values)
{
    for (auto it = values.begin(); it != values.end(); ++it) {
        QWidget* editor = m_editors.value(it.key().toUpper());
        if (!editor)
            continue;
        switch (m_kinds.value(it.key().toUpper())) {
        case TEditor::Text:
        case TEditor::Upper:
        case TEditor::Password:
            qobject_cast<QLineEdit*>(editor)->setText(it.value().toString());
            break;
        case TEditor::Date:
            qobject_cast<TDateEdit*>(editor)->SetDate(it.value().toDate());
            break;
        case TEditor::Choice: {
            auto* box = qobject_cast<QComboBox*>(editor);
            // An editable box simply takes the text; a fixed box goes through Select, which
            // appends the value if the list lacks it.
            if (box->isEditable())
                box->setCurrentText(it.value().toString());
            else
                ClientLists::Select(box, it.value());
            break;
        }
        case TEditor::Check: {
            const QVariant value = it.value();
            // A bool value is used as it is; any other value checks the box only when it reads
            // "T", so null or "F" leaves it unchecked.
            qobject_cast<QCheckBox*>(editor)->setChecked(value.typeId() == QMetaType::Bool
                                                             ? value.toBool()
                                                             : value.toString() == QLatin1String("T"));
            break;
        }
        }
    }
}

// Both rows must exist, since the dialog may have been built with other rows.
void TfrmAddClient::CityLeft()
{
    auto* city = qobject_cast<QLineEdit*>(RowEditor("CITY"));
    auto* postcode = qobject_cast<QLineEdit*>(RowEditor("POSTCODE"));
    if (!city || !postcode)
        return;
    RunGuarded([&] {
        const QString filled = AddClient::PostcodeAfterCity(m_dm.Session(), city->text(), postcode->text());
        // Writing only on a change keeps the user's cursor and undo history when the lookup
        // returns the postcode unchanged.
        if (filled != postcode->text())
            postcode->setText(filled);
    });
}

// Runs when the voucher row loses focus or Enter is pressed; an empty or blank voucher is
// accepted.
void TfrmAddClient::VoucherLeft()
{
    auto* voucher = qobject_cast<QLineEdit*>(RowEditor("OHS_NUMBER"));
    const QString text = voucher->text().trimmed();
    if (text.isEmpty())
        return;
    // The trimmed text is checked, so spaces around a typed voucher do not fail the pattern; the
    // editor's text itself is left as typed.
    const QString error = VoucherEntryError(text);
    if (error.isEmpty())
        return;
    // The voucher row keeps the focus until what it holds can be taken.
    ShowMessageBox(error, TMessageKind::Error);
    voucher->setFocus();
    voucher->selectAll();
}

AddClient::TResult TfrmAddClient::Write(const QVariantMap& values)
{
    // m_key is -1 for a new client and the loaded key otherwise, and it is passed to
    // AddClient::Save together with m_external.
    return AddClient::Save(m_dm.Session(), m_external, m_key, values);
}

// Values is built inside RunGuarded, so a bad date stops the save the same way as a refused check.
void TfrmAddClient::Save()
{
    AddClient::TResult result;
    // A check that stops has said why: the dialog stays open for the correction.
    if (!RunGuarded([&] { result = Write(Values()); }))
        return;
    // A saved result stores its key for ClientKey before accepting; an unsaved one closes the
    // dialog as cancelled.
    if (result.Saved) {
        m_key = result.Key;
        accept();
    } else {
        reject();
    }
}
