/*
 * Binds one editor widget to one field of a dataset through a TFieldLink, with one subclass per
 * kind of widget supplying Show, ApplyReadOnly and EditorValue. A change of the field refreshes
 * the widget; the user's first change puts the dataset into edit, and the widget's value is
 * written by Commit when focus leaves, editing finishes, a choice is clicked, or the field link
 * calls its pending writer. m_showing marks the widget being filled by the code, so its change
 * signals are not taken as the user's; m_pending marks typed input not yet written. The rich-text
 * link also collects what the stored text lost when shown, so a screen can ask for it and clear
 * it.
 */
#include "widgets/TDataLinks.h"

#include "core/data/TDataset.h"
#include "core/data/TField.h"
#include "richtext/TRichTextFormat.h"
#include "widgets/TRichTextEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalBlocker>

// ---- TDataLink ----

TDataLink::TDataLink(QWidget* editor, TDataset& dataset, const QString& fieldName)
    : QObject(editor), m_link(dataset, fieldName), m_editor(editor)
{
    connect(&m_link, &TFieldLink::Changed, this, [this] {
        // What the user is typing stays until it is written; a cancelled edit throws it away.
        if (m_pending && m_link.Dataset() && m_link.Dataset()->IsEditing())
            return;
        // Reached once the dataset is out of edit (posted or cancelled) or nothing is pending, so
        // any unwritten input is dropped and the field's value shown.
        m_pending = false;
        Refresh();
    });
    connect(&m_link, &TFieldLink::ReadOnlyChanged, this, [this](bool readOnly) { ApplyReadOnly(readOnly); });
    // Lets the field link write input still held in the widget; Commit returns true when nothing
    // is pending.
    m_link.SetPendingWriter([this] { return Commit(); });
    // Focus leaving the editor commits it (see eventFilter).
    editor->installEventFilter(this);
}

void TDataLink::Refresh()
{
    if (!m_editor)
        return;
    // Show sets the widget's value, which makes most widgets emit their change signals;
    // UserChanged ignores them while this flag is set.
    m_showing = true;
    Show();
    m_showing = false;
}

void TDataLink::UserChanged()
{
    // Only the first change of an edit calls BeginEdit; later keystrokes just leave the value
    // pending.
    if (m_showing || m_pending)
        return;
    // When the dataset cannot go into edit, the widget is put back to the field's value, so the
    // user's change disappears.
    if (!m_link.BeginEdit()) {
        Refresh();
        return;
    }
    m_pending = true;
}

bool TDataLink::Commit()
{
    if (!m_pending)
        return true;
    // Cleared before writing, so any Changed the write emits refreshes the widget; a failed write
    // still drops the pending input and returns false.
    m_pending = false;
    return m_link.Write(EditorValue());
}

bool TDataLink::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_editor && event->type() == QEvent::FocusOut)
        Commit();
    // The event is never swallowed; the editor still gets its focus-out.
    return QObject::eventFilter(watched, event);
}

// ---- TLineEditLink ----

TLineEditLink::TLineEditLink(QLineEdit* editor, TDataset& dataset, const QString& fieldName)
    : TDataLink(editor, dataset, fieldName)
{
    connect(editor, &QLineEdit::textEdited, this, [this] { UserChanged(); });
    connect(editor, &QLineEdit::editingFinished, this, [this] { Commit(); });
    ApplyReadOnly(m_link.IsReadOnly());
    Refresh();
}

QLineEdit* TLineEditLink::Editor() const
{
    return static_cast<QLineEdit*>(m_editor.data());
}

void TLineEditLink::Show()
{
    Editor()->setText(m_link.EditText());
    // The shown text counts as unmodified until the user types.
    Editor()->setModified(false);
    const TField* field = m_link.Field();
    // A text field's positive size caps the input (a size of 40 allows 40 characters); any other
    // field gets 32767.
    Editor()->setMaxLength(field && field->Column().IsText() && field->Size() > 0 ? field->Size() : 32767);
}

void TLineEditLink::ApplyReadOnly(bool readOnly)
{
    Editor()->setReadOnly(readOnly);
}

QVariant TLineEditLink::EditorValue() const
{
    return Editor()->text();
}

// ---- TDateEditLink ----

TDateEditLink::TDateEditLink(QDateEdit* editor, TDataset& dataset, const QString& fieldName)
    : TDataLink(editor, dataset, fieldName)
{
    // The first day it can show stands for no date, and shows blank.
    editor->setMinimumDate(QDate(1752, 9, 14));
    editor->setSpecialValueText(QStringLiteral(" "));
    editor->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    connect(editor, &QDateEdit::dateChanged, this, [this] { UserChanged(); });
    connect(editor, &QDateEdit::editingFinished, this, [this] { Commit(); });
    ApplyReadOnly(m_link.IsReadOnly());
    Refresh();
}

QDateEdit* TDateEditLink::Editor() const
{
    return static_cast<QDateEdit*>(m_editor.data());
}

void TDateEditLink::Show()
{
    const QVariant value = m_link.Value();
    // A date-time value shows only its date; a null or invalid value shows the minimum date, which
    // is blank.
    const QDate date = value.typeId() == QMetaType::QDateTime ? value.toDateTime().date() : value.toDate();
    Editor()->setDate(date.isValid() ? date : Editor()->minimumDate());
}

void TDateEditLink::ApplyReadOnly(bool readOnly)
{
    Editor()->setReadOnly(readOnly);
}

QVariant TDateEditLink::EditorValue() const
{
    // The minimum date maps back to a null value.
    return Editor()->date() == Editor()->minimumDate() ? QVariant() : QVariant(Editor()->date());
}

// ---- TCheckBoxLink ----

TCheckBoxLink::TCheckBoxLink(QCheckBox* editor, TDataset& dataset, const QString& fieldName)
    : TDataLink(editor, dataset, fieldName)
{
    // clicked comes only from the user, not from setChecked, so a click starts the edit and writes
    // it at once.
    connect(editor, &QCheckBox::clicked, this, [this] {
        UserChanged();
        Commit();
    });
    ApplyReadOnly(m_link.IsReadOnly());
    Refresh();
}

QCheckBox* TCheckBoxLink::Editor() const
{
    return static_cast<QCheckBox*>(m_editor.data());
}

void TCheckBoxLink::Show()
{
    const TField* field = m_link.Field();
    // Unchecked when the field is missing or the dataset has no current row.
    Editor()->setChecked(field && m_link.Dataset()->CurrentRow() >= 0 && field->AsBoolean());
}

void TCheckBoxLink::ApplyReadOnly(bool readOnly)
{
    Editor()->setEnabled(!readOnly);
}

QVariant TCheckBoxLink::EditorValue() const
{
    return Editor()->isChecked();
}

// ---- TLookupComboLink ----

TLookupComboLink::TLookupComboLink(QComboBox* editor, TDataset& dataset, const QString& lookupField)
    : TDataLink(editor, dataset, lookupField)
{
    editor->setEditable(false);
    // activated comes only from the user's choice, which is written at once.
    connect(editor, &QComboBox::activated, this, [this] {
        UserChanged();
        Commit();
    });
    // The choices follow the lookup list when its rows are reloaded or one of them changes.
    if (TDataset* list = dataset.LookupSource(lookupField).List) {
        connect(list, &TDataset::RowsReset, this, [this] { Refresh(); });
        connect(list, &TDataset::RowChanged, this, [this] { Refresh(); });
    }
    ApplyReadOnly(m_link.IsReadOnly());
    Refresh();
}

QComboBox* TLookupComboLink::Editor() const
{
    return static_cast<QComboBox*>(m_editor.data());
}

void TLookupComboLink::Show()
{
    QComboBox* combo = Editor();
    // Keeps clearing and refilling from emitting the combo's signals.
    const QSignalBlocker blocker(combo);
    combo->clear();
    const TDataset::TLookupSource source =
        m_link.Dataset() ? m_link.Dataset()->LookupSource(m_link.FieldName()) : TDataset::TLookupSource();
    QStringList texts;
    if (source.List && source.List->IsOpen()) {
        // Every row of the list is read, so every entry is offered.
        source.List->FetchAll();
        if (const TField* result = source.List->FindField(source.ListResult))
            for (int row = 0; row < source.List->RowCount(); ++row) {
                const QString text = result->DisplayTextOf(source.List->ValueAt(row, result->Index()));
                // Empty texts and repeats are skipped; the first occurrence keeps its place.
                if (!text.isEmpty() && !texts.contains(text))
                    texts << text;
            }
    }
    const QString current = m_link.Value().toString();
    // The row may name an entry the list no longer offers (an inactive practitioner, say).
    if (!current.isEmpty() && !texts.contains(current))
        texts.prepend(current);
    combo->addItems(texts);
    // An empty value leaves nothing selected (-1), which EditorValue turns back into null.
    combo->setCurrentIndex(current.isEmpty() ? -1 : int(texts.indexOf(current)));
}

void TLookupComboLink::ApplyReadOnly(bool readOnly)
{
    Editor()->setEnabled(!readOnly);
}

QVariant TLookupComboLink::EditorValue() const
{
    return Editor()->currentIndex() < 0 ? QVariant() : QVariant(Editor()->currentText());
}

// ---- TMemoLink ----

TMemoLink::TMemoLink(QPlainTextEdit* editor, TDataset& dataset, const QString& fieldName)
    : TDataLink(editor, dataset, fieldName)
{
    // textChanged also fires for setPlainText in Show, which m_showing filters out; there is no
    // finished signal, so the text is written on focus out or by the pending writer.
    connect(editor, &QPlainTextEdit::textChanged, this, [this] { UserChanged(); });
    ApplyReadOnly(m_link.IsReadOnly());
    Refresh();
}

QPlainTextEdit* TMemoLink::Editor() const
{
    return static_cast<QPlainTextEdit*>(m_editor.data());
}

void TMemoLink::Show()
{
    Editor()->setPlainText(m_link.Value().toString());
}

void TMemoLink::ApplyReadOnly(bool readOnly)
{
    Editor()->setReadOnly(readOnly);
}

QVariant TMemoLink::EditorValue() const
{
    return Editor()->toPlainText();
}

// ---- TRichTextLink ----

TRichTextLink::TRichTextLink(TRichTextEdit* editor, TDataset& dataset, const QString& fieldName)
    : TDataLink(editor, dataset, fieldName)
{
    connect(editor, &QTextEdit::textChanged, this, [this] {
        // While editing, what each change loses is added to m_lost before the change counts as the
        // user's.
        if (m_editor && Editor()->IsEditing())
            TakeLostContent();
        UserChanged();
    });
    connect(editor, &TRichTextEdit::EditRequested, this, [this] { m_link.BeginEdit(); });
    // The editing look follows the dataset's state; the blocker keeps SetEditing from emitting
    // textChanged as a user change.
    connect(&dataset, &TDataset::StateChanged, this, [this] {
        if (m_editor && m_link.Dataset()) {
            const QSignalBlocker blocker(Editor());
            Editor()->SetEditing(m_link.Dataset()->IsEditing() && !m_link.IsReadOnly());
            // An edit starts from what the stored text lost when it was shown for this row and state.
            m_lost.clear();
            if (m_link.Dataset()->IsEditing())
                TakeLostContent();
        }
    });
    {
        const QSignalBlocker blocker(editor);
        editor->SetEditing(dataset.IsEditing() && !m_link.IsReadOnly());
    }
    Refresh();
}

TRichTextEdit* TRichTextLink::Editor() const
{
    return static_cast<TRichTextEdit*>(m_editor.data());
}

void TRichTextLink::TakeLostContent()
{
    // Adds the document's lost items to m_lost, skipping any already there.
    for (const QString& what : TRichTextFormat::LostContent(*Editor()->document()))
        if (!m_lost.contains(what))
            m_lost << what;
}

QStringList TRichTextLink::LostContent() const
{
    // What was collected during the edit plus what the current document reports, without repeats.
    QStringList lost = m_lost;
    if (m_editor)
        for (const QString& what : TRichTextFormat::LostContent(*Editor()->document()))
            if (!lost.contains(what))
                lost << what;
    return lost;
}

void TRichTextLink::ForgetLostContent()
{
    // Clears both the collected list and the document's own record.
    m_lost.clear();
    if (m_editor)
        TRichTextFormat::SetLostContent(*Editor()->document(), {});
}

void TRichTextLink::Show()
{
    // The stored value goes in as UTF-8 bytes; EditorValue turns the RTF back from UTF-8.
    Editor()->SetStoredText(m_link.Value().toString().toUtf8());
}

void TRichTextLink::ApplyReadOnly(bool readOnly)
{
    // Only switches the editing look off; it comes back on through the dataset's state change.
    if (readOnly)
        Editor()->SetEditing(false);
}

QVariant TRichTextLink::EditorValue() const
{
    return QString::fromUtf8(Editor()->Rtf());
}

bool TRichTextLink::eventFilter(QObject* watched, QEvent* event)
{
    // Typing into the read-only look of a row not in edit puts the row into edit first.
    if (watched == m_editor && event->type() == QEvent::KeyPress && !Editor()->IsEditing() &&
        !static_cast<QKeyEvent*>(event)->text().isEmpty() && !m_link.IsReadOnly())
        m_link.BeginEdit();
    // The base filter still commits on focus out.
    return TDataLink::eventFilter(watched, event);
}
