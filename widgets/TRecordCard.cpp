/*
 * Shows the fields of a dataset's current record as a two-column tree: captions on the left,
 * in-place editors on the right, with rows optionally grouped under bold category items. A factory
 * makes one editor per row by its kind when a dataset is set. Each editor follows the current row
 * through FollowCurrentRow and writes through its field, putting the record into edit on the first
 * change. SetDataset rebuilds every editor and reconnects to the dataset, so AddRow calls it again
 * once a dataset is set. A row shows only when its field exists and the user has not hidden it;
 * that choice and the category state go to and from an ini file, and the card can be rendered as
 * HTML for print preview.
 */
#include "widgets/TRecordCard.h"

#include "core/data/TDataset.h"
#include "core/db/TDecimal.h"
#include "core/messages/TMessenger.h"
#include "platform/FormatPatterns.h"
#include "platform/IniFile.h"
#include "widgets/TDateEdit.h"
#include "widgets/TRichTextEdit.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDialog>
#include <QDialogButtonBox>
#include <QEvent>
#include <QHash>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QSignalBlocker>
#include <QTextDocument>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

// Upper-cases typed text in place. Because TTextEditor connects its writer before calling this,
// the writer first gets the typed text and then, through the re-emitted signal, the upper-cased
// text, so the field ends in capitals.
void KeepUpperCase(QLineEdit* edit)
{
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString& text) {
        const QString upper = text.toUpper();
        if (upper == text)
            return;
        // setText moves the cursor to the end, so the typing position is saved and put back.
        const int cursor = edit->cursorPosition();
        edit->setText(upper);
        edit->setCursorPosition(cursor);
        // The nested call of this lambda returns at once because the text is already upper case,
        // so the re-emit cannot recurse further.
        emit edit->textEdited(upper);
    });
}

// Calls show on every event that can change what the current row shows: moving, opening, a reset
// or a state change. For RowChanged it calls show only when the changed row is the current one.
// The receiver is the context of each connection, so the connections end with it.
void FollowCurrentRow(TDataset& dataset, QObject* receiver, const std::function<void()>& show)
{
    QObject::connect(&dataset, &TDataset::CurrentChanged, receiver, show);
    QObject::connect(&dataset, &TDataset::Opened, receiver, show);
    QObject::connect(&dataset, &TDataset::RowsReset, receiver, show);
    QObject::connect(&dataset, &TDataset::StateChanged, receiver, show);
    QPointer<TDataset> watched(&dataset);
    QObject::connect(&dataset, &TDataset::RowChanged, receiver, [watched, show](int row) {
        if (watched && row == watched->CurrentRow())
            show();
    });
}

namespace {

// The editors the card makes itself: each follows the dataset's current row and writes through the field.
class TFieldEditor : public QObject, public TCardEditor
{
public:
    // The constructor only connects. Showing here would call the pure ShowValue before the derived
    // editor exists, so each derived constructor ends with Show().
    TFieldEditor(TDataset& dataset, const TCardRow& row) : m_dataset(&dataset), m_row(row)
    {
        FollowCurrentRow(dataset, this, [this] { Show(); });
    }

    // Skipped while this editor is writing, so the StateChanged and RowChanged signals raised by
    // its own Edit or SetValue do not overwrite what is being typed. m_showing marks the change as
    // one made by the program, so the widget's change signals do not write it back. A closed
    // dataset, no current row (CurrentRow() < 0) or an unknown field shows a null value.
    void Show()
    {
        if (m_writing || !m_dataset)
            return;
        const TField* field = m_dataset->FindField(m_row.FieldName);
        m_showing = true;
        ShowValue(field && m_dataset->IsOpen() && m_dataset->CurrentRow() >= 0 ? field->Value() : QVariant());
        m_showing = false;
    }

protected:
    virtual void ShowValue(const QVariant& value) = 0;

    // Looked up by name on each call; null when the dataset is gone or has no such field.
    TField* Field() const { return m_dataset ? m_dataset->FindField(m_row.FieldName) : nullptr; }

    // The user began to change the value: the record goes into edit as the first key is typed.
    void BeginEdit()
    {
        // Skipped while a value is being shown (the widget's own signals fire then), when the
        // record is already in edit, or when the dataset is closed.
        if (m_showing || !m_dataset || m_dataset->IsEditing() || !m_dataset->IsOpen())
            return;
        // The state change shows every row again; this one keeps what is being typed into it.
        m_writing = true;
        const bool done = RunGuarded([this] { m_dataset->Edit(); });
        m_writing = false;
        // When RunGuarded returns false the widget shows the field's value again, dropping the
        // change.
        if (!done)
            Show();
    }

    // Writes through the field so that its rules run; a refused value shows the field's value again.
    void Write(const QVariant& value)
    {
        if (m_showing || !m_dataset || !m_dataset->IsOpen())
            return;
        m_writing = true;
        const bool done = RunGuarded([&] {
            // Write can come without a prior BeginEdit (a date or an amount committed when focus
            // leaves), so it opens the edit itself.
            if (!m_dataset->IsEditing())
                m_dataset->Edit();
            TField& field = m_dataset->FieldByName(m_row.FieldName);
            // Sets the value only when the value or its nullness differs, so a repeated write does
            // not run the field's rules again. An invalid QVariant counts as null: with the field
            // already null, writing QVariant() does nothing.
            if (field.Value() != value || field.IsNull() != (!value.isValid() || value.isNull()))
                field.SetValue(value);
        });
        m_writing = false;
        if (!done)
            Show();
    }

    QPointer<TDataset> m_dataset;
    TCardRow m_row;
    bool m_showing = false;
    bool m_writing = false;
};

class TTextEditor : public TFieldEditor
{
public:
    TTextEditor(TDataset& dataset, const TCardRow& row, QWidget* parent)
        : TFieldEditor(dataset, row), m_edit(new QLineEdit(parent))
    {
        // A length limit is set only for text columns with a positive size.
        if (const TField* field = Field(); field && field->Size() > 0 && field->Column().IsText())
            m_edit->setMaxLength(field->Size());
        QObject::connect(m_edit, &QLineEdit::textEdited, this, [this](const QString& text) {
            BeginEdit();
            // Cleared text is written as null, not as an empty string.
            Write(text.isEmpty() ? QVariant() : QVariant(text));
        });
        if (row.Capitals)
            KeepUpperCase(m_edit);
        Show();
    }
    QWidget* Widget() const override { return m_edit; }
    QString Text() const override { return m_edit->text(); }

protected:
    void ShowValue(const QVariant& value) override
    {
        const TField* field = Field();
        // The field formats the value; without the field the raw value's text is shown.
        QString text = field ? field->DisplayTextOf(value) : value.toString();
        if (m_row.Capitals)
            text = text.toUpper();
        // Compared first, because setText would move the cursor and repaint even when the value is
        // the same.
        if (m_edit->text() != text)
            m_edit->setText(text);
        // Read-only follows the field on each show, so it tracks a change of the field's state.
        m_edit->setReadOnly(field && field->ReadOnly());
    }

private:
    QLineEdit* m_edit;
};

class TMemoEditor : public TFieldEditor
{
public:
    TMemoEditor(TDataset& dataset, const TCardRow& row, QWidget* parent)
        : TFieldEditor(dataset, row), m_edit(new QPlainTextEdit(parent))
    {
        // Tab moves the focus on to the next row instead of inserting a tab character.
        m_edit->setTabChangesFocus(true);
        // Four text lines plus 10 pixels of margin: a line spacing of 16 gives 74 pixels.
        m_edit->setFixedHeight(m_edit->fontMetrics().lineSpacing() * 4 + 10);
        // textChanged also fires for setPlainText in ShowValue, hence the m_showing check. A memo
        // writes every change at once and has no Commit of its own.
        QObject::connect(m_edit, &QPlainTextEdit::textChanged, this, [this] {
            if (m_showing)
                return;
            BeginEdit();
            const QString text = m_edit->toPlainText();
            Write(text.isEmpty() ? QVariant() : QVariant(text));
        });
        Show();
    }
    QWidget* Widget() const override { return m_edit; }
    QString Text() const override { return m_edit->toPlainText(); }

protected:
    void ShowValue(const QVariant& value) override
    {
        const QString text = value.toString();
        // setPlainText would reset the cursor and undo history, so it is called only for a
        // different text.
        if (m_edit->toPlainText() != text)
            m_edit->setPlainText(text);
    }

private:
    QPlainTextEdit* m_edit;
};

class TDateEditor : public TFieldEditor
{
public:
    TDateEditor(TDataset& dataset, const TCardRow& row, QWidget* parent)
        : TFieldEditor(dataset, row), m_edit(new TDateEdit(parent))
    {
        // Typing only opens the edit; the date is written once, by Commit, when editing finishes.
        QObject::connect(m_edit, &QLineEdit::textEdited, this, [this] { BeginEdit(); });
        QObject::connect(m_edit, &QLineEdit::editingFinished, this, [this] { Commit(); });
        Show();
    }
    QWidget* Widget() const override { return m_edit; }
    QString Text() const override { return m_edit->text(); }
    void Commit() override
    {
        // ShowValue clears the modified flag, so focus leaving an untouched editor writes nothing.
        if (!m_edit->isModified())
            return;
        QDate date;
        // When ReadDate fails, a message is shown and the field's value comes back. A date that
        // reads but is invalid (an empty editor) is written below as null.
        if (!m_edit->ReadDate(date)) {
            ShowMessageBox(QStringLiteral("'%1' is not a valid date for %2.").arg(m_edit->text(), m_row.Caption),
                           TMessageKind::Error);
            Show();
            return;
        }
        // Cleared before the write, so a second editingFinished (Return and then focus loss)
        // returns at the check above.
        m_edit->setModified(false);
        const TField* field = Field();
        // A timestamp field gets the date at midnight; other fields get the bare date.
        if (field && field->Type() == TFieldType::Timestamp && date.isValid())
            Write(QDateTime(date, QTime(0, 0)));
        else
            Write(date.isValid() ? QVariant(date) : QVariant());
        // Shown again after the write, which Show skips while m_writing is set, so the editor
        // displays the value the field kept.
        Show();
    }

protected:
    void ShowValue(const QVariant& value) override
    {
        // A date-time value shows its date part; anything else is read as a date.
        const QDate date = value.typeId() == QMetaType::QDateTime ? value.toDateTime().date() : value.toDate();
        // Setting the same text again still repaints the editor: stepping between clients would redraw
        // every date row of the card.
        if (m_edit->text() != TDateEdit::Text(date))
            m_edit->SetDate(date);
        m_edit->setModified(false);
    }

private:
    TDateEdit* m_edit;
};

class TMoneyEditor : public TFieldEditor
{
public:
    TMoneyEditor(TDataset& dataset, const TCardRow& row, QWidget* parent)
        : TFieldEditor(dataset, row), m_edit(new QLineEdit(parent))
    {
        m_edit->setAlignment(Qt::AlignRight);
        // As with dates, typing opens the edit and Commit writes the amount when editing finishes.
        QObject::connect(m_edit, &QLineEdit::textEdited, this, [this] { BeginEdit(); });
        QObject::connect(m_edit, &QLineEdit::editingFinished, this, [this] { Commit(); });
        Show();
    }
    QWidget* Widget() const override { return m_edit; }
    QString Text() const override { return m_edit->text(); }
    void Commit() override
    {
        if (!m_edit->isModified())
            return;
        QString plain = m_edit->text().trimmed();
        // Thousands separators and dollar signs are stripped first: "$1,234.50" parses as
        // "1234.50". This also reads back the text ShowValue formats.
        plain.remove(u',').remove(u'$');
        TDecimal amount;
        // Empty text is no error: it is written as null.
        if (!plain.isEmpty() && !TDecimal::TryParse(plain, amount)) {
            ShowMessageBox(QStringLiteral("'%1' is not a valid amount for %2.").arg(m_edit->text(), m_row.Caption),
                           TMessageKind::Error);
            Show();
            return;
        }
        m_edit->setModified(false);
        const TField* field = Field();
        // A parsed amount is brought to the field's scale when the field has one above zero.
        if (!plain.isEmpty() && field && field->Scale() > 0)
            amount = amount.Rescaled(field->Scale());
        Write(plain.isEmpty() ? QVariant() : QVariant::fromValue(amount));
        Show();
    }

protected:
    void ShowValue(const QVariant& value) override
    {
        QString text;
        // Null shows empty, a TDecimal shows with thousands separators and two decimals, and any
        // other type shows its own text.
        if (!value.isValid() || value.isNull())
            text.clear();
        else if (value.typeId() == qMetaTypeId<TDecimal>())
            text = FormatFloat(QStringLiteral("#,##0.00"), value.value<TDecimal>());
        else if (value.isValid() && !value.isNull())
            text = value.toString();
        if (m_edit->text() != text)
            m_edit->setText(text);
        m_edit->setModified(false);
    }

private:
    QLineEdit* m_edit;
};

class TCheckEditor : public TFieldEditor
{
public:
    TCheckEditor(TDataset& dataset, const TCardRow& row, QWidget* parent)
        : TFieldEditor(dataset, row), m_box(new QCheckBox(parent))
    {
        QObject::connect(m_box, &QCheckBox::toggled, this, [this](bool on) {
            if (m_showing)
                return;
            BeginEdit();
            const TField* field = Field();
            // A Boolean field stores the bool; any other field stores "T" or "F".
            Write(field && field->Type() == TFieldType::Boolean ? QVariant(on)
                                                                 : QVariant(on ? QStringLiteral("T") : QStringLiteral("F")));
        });
        Show();
    }
    QWidget* Widget() const override { return m_box; }
    QString Text() const override { return m_box->isChecked() ? QStringLiteral("Yes") : QStringLiteral("No"); }

protected:
    void ShowValue(const QVariant& value) override
    {
        // Checked for a true bool or the text "T" in either case. Null, "F" or any other text
        // shows unchecked.
        const bool on = value.typeId() == QMetaType::Bool ? value.toBool()
                                                          : value.toString().compare(u"T", Qt::CaseInsensitive) == 0;
        // setChecked emits toggled only when the state changes, and the m_showing guard above
        // keeps that emission from writing.
        m_box->setChecked(on);
    }

private:
    QCheckBox* m_box;
};

class TLookupEditor : public TFieldEditor
{
public:
    TLookupEditor(TDataset& dataset, const TCardRow& row, QWidget* parent)
        : TFieldEditor(dataset, row), m_combo(new QComboBox(parent))
    {
        // Starts with the browsing list. SetEditing swaps in the narrower list when the record
        // goes into edit.
        Fill(false);
        // activated fires only for a pick by the user, not for setCurrentIndex in ShowValue, so no
        // m_showing check is needed here.
        QObject::connect(m_combo, &QComboBox::activated, this, [this](int index) {
            // Going into edit may narrow the list under the pick: the value is taken first, and a code the
            // narrower list does not offer is not written (an inactive site picked from the browsing list).
            const QVariant value = m_combo->itemData(index);
            BeginEdit();
            // Applies only to rows that have an editing list. Picking the blank entry (an empty
            // code) is always written, which clears the field.
            if (m_row.EditingItems && !value.toString().isEmpty() && !Offers(*m_row.EditingItems, value.toString())) {
                Show();
                return;
            }
            Write(value);
        });
        Show();
    }
    QWidget* Widget() const override { return m_combo; }
    QString Text() const override { return m_combo->currentText(); }
    void SetEditing(bool editing) override
    {
        // Only a row with a narrower list while editing changes its entries, and only when the state does.
        if (!m_row.EditingItems || editing == m_editing)
            return;
        // After the refill the current value is shown again, so it is selected in the new list or
        // added to it.
        Fill(editing);
        Show();
    }

protected:
    void ShowValue(const QVariant& value) override
    {
        const QString code = value.toString();
        // By the index of codes: a long list (the address book's doctors) is not searched on every step.
        int index = code.isEmpty() ? 0 : m_indexOf.value(code, -1);
        if (index < 0) {
            // A code the list does not offer now is still the row's value: show it by its text where the
            // whole list knows it (an inactive site while editing), else as it is.
            QString text = code;
            for (const auto& [known, caption] : m_row.LookupItems)
                if (known == code)
                    text = caption;
            // The added entry stays in the list and index until the next Fill.
            m_combo->addItem(text, code);
            index = m_combo->count() - 1;
            m_indexOf.insert(code, index);
        }
        if (m_combo->currentIndex() != index)
            m_combo->setCurrentIndex(index);
    }

private:
    static bool Offers(const QList<QPair<QString, QString>>& items, const QString& code)
    {
        for (const auto& item : items)
            if (item.first == code)
                return true;
        return false;
    }

    // Rebuilds the entries from the browsing list, or from the editing list while editing when the
    // row has one.
    void Fill(bool editing)
    {
        m_editing = editing;
        // Blocks the combo's signals while clearing and refilling.
        const QSignalBlocker blocker(m_combo);
        m_combo->clear();
        m_indexOf.clear();
        // Entry 0 is a blank entry with null data, used for an empty value.
        m_combo->addItem(QString(), QVariant());
        for (const auto& [value, text] : editing && m_row.EditingItems ? *m_row.EditingItems : m_row.LookupItems) {
            // With duplicate codes the first entry keeps the index: items A, B, A give A→1 and
            // B→2.
            if (!m_indexOf.contains(value))
                m_indexOf.insert(value, m_combo->count());
            m_combo->addItem(text, value);
        }
    }

    QComboBox* m_combo;
    QHash<QString, int> m_indexOf;
    bool m_editing = false;
};

class TRichTextEditor : public TFieldEditor
{
public:
    TRichTextEditor(TDataset& dataset, const TCardRow& row, QWidget* parent)
        : TFieldEditor(dataset, row), m_edit(new TRichTextEdit(parent))
    {
        // Eight text lines plus 12 pixels of margin.
        m_edit->setFixedHeight(m_edit->fontMetrics().lineSpacing() * 8 + 12);
        // Takes the dataset's state now; later changes arrive through SetEditing from the card.
        m_edit->SetEditing(dataset.IsEditing());
        QObject::connect(m_edit, &TRichTextEdit::EditRequested, this, [this] { BeginEdit(); });
        // Changes count only while editing and not while a value is shown. They are held in the
        // editor and written only by Commit.
        QObject::connect(m_edit->document(), &QTextDocument::contentsChanged, this, [this] {
            if (!m_showing && m_edit->IsEditing())
                m_dirty = true;
        });
        QObject::connect(m_edit, &TRichTextEdit::textChanged, this, [this] {
            if (!m_showing && m_edit->IsEditing())
                m_dirty = true;
        });
        Show();
    }
    QWidget* Widget() const override { return m_edit; }
    QString Text() const override { return m_edit->toPlainText(); }
    void SetEditing(bool editing) override
    {
        // Leaving edit drops unsaved changes from the dirty mark, so the next show loads the
        // stored value.
        if (!editing)
            m_dirty = false;
        m_edit->SetEditing(editing);
    }
    void Commit() override
    {
        if (!m_dirty)
            return;
        m_dirty = false;
        // An empty document is written as null; otherwise the RTF bytes are stored as a Latin-1
        // string.
        Write(m_edit->document()->isEmpty() ? QVariant() : QVariant(QString::fromLatin1(m_edit->Rtf())));
    }

protected:
    void ShowValue(const QVariant& value) override
    {
        // While dirty, shows are ignored so an unsaved edit is not replaced by the stored value.
        if (m_dirty)
            return;
        const QByteArray stored = value.typeId() == QMetaType::QByteArray ? value.toByteArray()
                                                                           : value.toString().toLatin1();
        // m_shown holds the bytes last loaded, so showing the same stored value again does not
        // reload the editor.
        if (stored == m_shown)
            return;
        m_shown = stored;
        m_edit->SetStoredText(stored);
    }

private:
    TRichTextEdit* m_edit;
    QByteArray m_shown;
    bool m_dirty = false;
};

} // namespace

// Text and any kind not listed fall through to the single-line text editor.
TCardEditorFactory DefaultCardEditorFactory()
{
    return [](const TCardRow& row, TDataset& dataset, QWidget* parent) -> std::unique_ptr<TCardEditor> {
        switch (row.Kind) {
        case TCardEditorKind::Memo:
            return std::make_unique<TMemoEditor>(dataset, row, parent);
        case TCardEditorKind::Date:
            return std::make_unique<TDateEditor>(dataset, row, parent);
        case TCardEditorKind::Money:
            return std::make_unique<TMoneyEditor>(dataset, row, parent);
        case TCardEditorKind::Check:
            return std::make_unique<TCheckEditor>(dataset, row, parent);
        case TCardEditorKind::Lookup:
            return std::make_unique<TLookupEditor>(dataset, row, parent);
        case TCardEditorKind::RichText:
            return std::make_unique<TRichTextEditor>(dataset, row, parent);
        case TCardEditorKind::Text:
            break;
        }
        return std::make_unique<TTextEditor>(dataset, row, parent);
    };
}

TRecordCard::TRecordCard(QWidget* parent) : QWidget(parent), m_factory(DefaultCardEditorFactory())
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_tree = new QTreeWidget(this);
    m_tree->setObjectName(QStringLiteral("cxRecordCard"));
    m_tree->setColumnCount(2);
    m_tree->setHeaderHidden(true);
    m_tree->setSelectionMode(QAbstractItemView::NoSelection);
    m_tree->setFocusPolicy(Qt::NoFocus);
    m_tree->setIndentation(12);
    m_tree->header()->setStretchLastSection(true);
    m_tree->setColumnWidth(0, 180);
    layout->addWidget(m_tree);

    // This action is not put in the context menu here; SetCategoriesExpanded keeps its caption
    // opposite to the current state.
    m_expandAction = new QAction(QStringLiteral("Expand"), this);
    m_expandAction->setObjectName(QStringLiteral("dxbExpandCategories"));
    connect(m_expandAction, &QAction::triggered, this, &TRecordCard::ToggleCategories);
    auto* customise = new QAction(QStringLiteral("Customise..."), this);
    customise->setObjectName(QStringLiteral("Customise1"));
    connect(customise, &QAction::triggered, this, &TRecordCard::Customise);
    auto* print = new QAction(QStringLiteral("Print Card..."), this);
    print->setObjectName(QStringLiteral("PrintCard"));
    connect(print, &QAction::triggered, this, [this] { Print(); });
    m_tree->setContextMenuPolicy(Qt::ActionsContextMenu);
    m_tree->addAction(customise);
    m_tree->addAction(print);
}

// The button strip is created on the first call and put above the tree at index 0 of the card's
// layout. Each button goes just before the trailing stretch, so buttons stay left-aligned in the
// order added.
void TRecordCard::AddButton(QAction* action)
{
    if (!m_buttons) {
        m_buttons = new QWidget(this);
        m_buttons->setObjectName(QStringLiteral("CardButtons"));
        auto* strip = new QHBoxLayout(m_buttons);
        strip->setContentsMargins(2, 2, 2, 2);
        strip->addStretch(1);
        static_cast<QVBoxLayout*>(layout())->insertWidget(0, m_buttons);
    }
    auto* button = new QToolButton(m_buttons);
    // The button is named "btn" plus the action's name, or left unnamed when the action has no
    // name.
    button->setObjectName(action->objectName().isEmpty() ? QString() : QStringLiteral("btn") + action->objectName());
    button->setDefaultAction(action);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    auto* strip = static_cast<QHBoxLayout*>(m_buttons->layout());
    strip->insertWidget(strip->count() - 1, button);
}

TRecordCard::~TRecordCard()
{
    for (const auto& c : m_connections)
        disconnect(c);
}

// Categories are matched by their caption text. A new one becomes a bold, spanned top-level item
// on a slightly darker window colour, enabled but not selectable; tree order is creation order.
QTreeWidgetItem* TRecordCard::CategoryItem(const QString& caption)
{
    for (QTreeWidgetItem* item : m_categories) {
        if (item->text(0) == caption)
            return item;
    }
    auto* item = new QTreeWidgetItem(m_tree, {caption});
    QFont font = item->font(0);
    font.setBold(true);
    item->setFont(0, font);
    item->setFirstColumnSpanned(true);
    item->setBackground(0, palette().color(QPalette::Window).darker(108));
    item->setFlags(Qt::ItemIsEnabled);
    m_categories.append(item);
    return item;
}

void TRecordCard::AddCategory(const QString& caption)
{
    CategoryItem(caption);
}

// A row with no category goes at the top level. Its field name is kept in the item's UserRole
// data.
void TRecordCard::AddRow(const TCardRow& row)
{
    auto entry = std::make_unique<TEntry>();
    entry->Row = row;
    QTreeWidgetItem* parent = row.Category.isEmpty() ? nullptr : CategoryItem(row.Category);
    entry->Item = parent ? new QTreeWidgetItem(parent, {row.Caption}) : new QTreeWidgetItem(m_tree, {row.Caption});
    entry->Item->setFlags(Qt::ItemIsEnabled);
    entry->Item->setData(0, Qt::UserRole, row.FieldName);
    m_entries.push_back(std::move(entry));
    // With a dataset already set, SetDataset runs again so the new row gets an editor, which
    // rebuilds the editors of every row.
    if (m_dataset)
        SetDataset(m_dataset);
}

void TRecordCard::SetDataset(TDataset* dataset)
{
    // Connections to the previous dataset are dropped first, so its signals no longer reach the
    // card.
    for (const auto& c : m_connections)
        disconnect(c);
    m_connections.clear();
    m_dataset = dataset;
    for (auto& entry : m_entries) {
        // The old editor's widget leaves its cell before the editor is destroyed.
        if (entry->Editor) {
            m_tree->removeItemWidget(entry->Item, 1);
            entry->Editor.reset();
        }
        // A row is missing when there is no dataset, the dataset is closed, or the field is
        // unknown. Missing rows get no editor and are hidden by UpdateVisibility.
        entry->Missing = !dataset || !dataset->IsOpen() || !dataset->FindField(entry->Row.FieldName);
        if (!entry->Missing) {
            entry->Editor = m_factory(entry->Row, *dataset, m_tree);
            QWidget* widget = entry->Editor->Widget();
            // The editor widget is named after the field.
            widget->setObjectName(entry->Row.FieldName);
            // The editors sit in the card's cells as in-place editors: without frames of their own, and
            // opaque, so that a value shown anew repaints its editor alone and not the card behind it too
            // (stepping from client to client changes most rows at once).
            if (auto* line = qobject_cast<QLineEdit*>(widget))
                line->setFrame(false);
            else if (auto* combo = qobject_cast<QComboBox*>(widget))
                combo->setFrame(false);
            widget->setBackgroundRole(QPalette::Base);
            widget->setAutoFillBackground(true);
            // The editing look's style sheet makes frameless editors lower: the rows keep their height.
            widget->setMinimumHeight(widget->sizeHint().height());
            m_tree->setItemWidget(entry->Item, 1, widget);
        }
    }
    if (dataset) {
        // A state change recolours the captions and switches each editor's editing mode.
        m_connections.append(connect(dataset, &TDataset::StateChanged, this, &TRecordCard::ApplyEditingLook));
        m_connections.append(connect(dataset, &TDataset::Opened, this, [this] {
            // A dataset opened again may have other columns: the rows follow.
            bool changed = false;
            for (const auto& entry : m_entries)
                changed |= entry->Missing != !m_dataset->FindField(entry->Row.FieldName);
            if (changed)
                SetDataset(m_dataset);
        }));
    }
    UpdateVisibility();
    ApplyEditingLook();
}

TDataset* TRecordCard::Dataset() const
{
    return m_dataset;
}

// Field names match case-insensitively; with duplicate names the first row added wins.
TRecordCard::TEntry* TRecordCard::Find(const QString& fieldName) const
{
    for (const auto& entry : m_entries) {
        if (entry->Row.FieldName.compare(fieldName, Qt::CaseInsensitive) == 0)
            return entry.get();
    }
    return nullptr;
}

TCardEditor* TRecordCard::Editor(const QString& fieldName) const
{
    TEntry* entry = Find(fieldName);
    return entry ? entry->Editor.get() : nullptr;
}

bool TRecordCard::IsRowVisible(const QString& fieldName) const
{
    TEntry* entry = Find(fieldName);
    // Checks the row item's own hidden flag, not whether its category is collapsed.
    return entry && !entry->Item->isHidden();
}

void TRecordCard::SetRowHidden(const QString& fieldName, bool hidden)
{
    if (TEntry* entry = Find(fieldName)) {
        entry->UserHidden = hidden;
        UpdateVisibility();
    }
}

QStringList TRecordCard::HiddenRows() const
{
    QStringList rows;
    for (const auto& entry : m_entries) {
        if (entry->UserHidden)
            rows.append(entry->Row.FieldName);
    }
    return rows;
}

// A row shows only when it is neither missing nor hidden by the user.
void TRecordCard::UpdateVisibility()
{
    for (const auto& entry : m_entries)
        entry->Item->setHidden(entry->Missing || entry->UserHidden);
    // A category with no row left to show goes too.
    for (QTreeWidgetItem* category : m_categories) {
        bool any = false;
        for (int i = 0; i < category->childCount(); ++i)
            any |= !category->child(i)->isHidden();
        category->setHidden(!any);
    }
}

// Only categories that have rows are expanded.
void TRecordCard::SetCategoriesExpanded(bool expanded)
{
    m_expanded = expanded;
    for (QTreeWidgetItem* category : m_categories)
        category->setExpanded(expanded && category->childCount() > 0);
    m_expandAction->setText(expanded ? QStringLiteral("Collapse") : QStringLiteral("Expand"));
}

void TRecordCard::ToggleCategories()
{
    SetCategoriesExpanded(!m_expanded);
}

// The style sheet is rebuilt from scratch each time, with optional row lines plus a background
// while editing. Captions: in edit, any ear tag above 0 takes the edit colour; in browsing, tag 1
// takes the left-ear colours and tag 2 the right-ear ones. Every other case clears the item's
// colours back to the defaults.
void TRecordCard::ApplyEditingLook()
{
    const bool editing = m_dataset && m_dataset->IsEditing();
    QString sheet =
        m_rowLines ? QStringLiteral("QTreeWidget::item { border-bottom: 1px solid #d0d0d0; }") : QString();
    if (editing)
        sheet += QStringLiteral("QTreeWidget#cxRecordCard { background: %1; }").arg(EditColour.name());
    m_tree->setStyleSheet(sheet);
    for (const auto& entry : m_entries) {
        QTreeWidgetItem* item = entry->Item;
        const int tag = entry->Row.EarTag;
        if (editing && tag > 0) {
            item->setForeground(0, palette().color(QPalette::Text));
            item->setBackground(0, EditColour);
        } else if (!editing && tag == 1) {
            item->setForeground(0, LeftEarColour);
            item->setBackground(0, QColor(0xE6, 0xEE, 0xFF));
        } else if (!editing && tag == 2) {
            item->setForeground(0, RightEarColour);
            item->setBackground(0, QColor(0xFF, 0xE8, 0xE8));
        } else {
            item->setData(0, Qt::ForegroundRole, QVariant());
            item->setData(0, Qt::BackgroundRole, QVariant());
        }
        if (entry->Editor)
            entry->Editor->SetEditing(editing);
    }
}

void TRecordCard::SetRowLines(bool on)
{
    m_rowLines = on;
    ApplyEditingLook();
}

QColor TRecordCard::RowCaptionColour(const QString& fieldName) const
{
    TEntry* entry = Find(fieldName);
    return entry ? entry->Item->foreground(0).color() : QColor();
}

QColor TRecordCard::RowBackground(const QString& fieldName) const
{
    TEntry* entry = Find(fieldName);
    // An invalid colour is returned when the caption has no background brush, which is the default
    // and the state after ApplyEditingLook clears it.
    return entry && entry->Item->background(0).style() != Qt::NoBrush ? entry->Item->background(0).color() : QColor();
}

// Focuses the first row in the order added that has an editor and is not hidden. Its category is
// expanded first so the editor is on screen.
void TRecordCard::FocusFirstRow()
{
    for (const auto& entry : m_entries) {
        if (entry->Editor && !entry->Item->isHidden()) {
            if (entry->Item->parent())
                entry->Item->parent()->setExpanded(true);
            m_tree->scrollToItem(entry->Item);
            entry->Editor->Widget()->setFocus();
            return;
        }
    }
}

// Editors that hold values back (date, money, rich text) write them now, for example before a
// save.
void TRecordCard::CommitEditors()
{
    for (const auto& entry : m_entries) {
        if (entry->Editor)
            entry->Editor->Commit();
    }
}

// Returns false only when the file cannot be loaded. A file without a Rows section changes nothing
// and counts as restored.
bool TRecordCard::RestoreLayout(const QString& fileName)
{
    TIniFile ini;
    if (!ini.Load(fileName))
        return false;
    if (!ini.SectionExists(QStringLiteral("Rows")))
        return true;
    for (const auto& entry : m_entries)
        entry->UserHidden = !ini.ReadBool(QStringLiteral("Rows"), entry->Row.FieldName, true);
    UpdateVisibility();
    // All categories are set from the card setting first; a category with its own stored value
    // then overrides it.
    SetCategoriesExpanded(ini.ReadBool(QStringLiteral("Card"), QStringLiteral("Expanded"), m_expanded));
    for (QTreeWidgetItem* category : m_categories) {
        if (ini.ValueExists(QStringLiteral("Categories"), category->text(0)))
            category->setExpanded(ini.ReadBool(QStringLiteral("Categories"), category->text(0), false));
    }
    const int width = ini.ReadInteger(QStringLiteral("Card"), QStringLiteral("CaptionWidth"), 0);
    // Widths outside 21 to 1999 are ignored; the default of 0 leaves the current width unchanged.
    if (width > 20 && width < 2000)
        m_tree->setColumnWidth(0, width);
    return true;
}

// Writes every section from the current state. Customise catches EIniError raised while storing.
void TRecordCard::StoreLayout(const QString& fileName) const
{
    TIniFile ini;
    ini.SetFileName(fileName);
    ini.WriteInteger(QStringLiteral("Card"), QStringLiteral("CaptionWidth"), m_tree->columnWidth(0));
    ini.WriteBool(QStringLiteral("Card"), QStringLiteral("Expanded"), m_expanded);
    for (const auto& entry : m_entries)
        ini.WriteBool(QStringLiteral("Rows"), entry->Row.FieldName, !entry->UserHidden);
    for (QTreeWidgetItem* category : m_categories)
        ini.WriteBool(QStringLiteral("Categories"), category->text(0), category->isExpanded());
    ini.UpdateFile();
}

// Missing rows are not listed in the dialog, so their hidden setting is unchanged. Cancel changes
// nothing.
void TRecordCard::Customise()
{
    QDialog dialog(this);
    dialog.setObjectName(QStringLiteral("CardCustomisation"));
    dialog.setWindowTitle(QStringLiteral("Customise"));
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel(QStringLiteral("Rows shown on the card:"), &dialog));
    auto* list = new QListWidget(&dialog);
    list->setObjectName(QStringLiteral("CardRows"));
    for (const auto& entry : m_entries) {
        if (entry->Missing)
            continue;
        auto* item = new QListWidgetItem(entry->Row.Caption, list);
        item->setData(Qt::UserRole, entry->Row.FieldName);
        item->setCheckState(entry->UserHidden ? Qt::Unchecked : Qt::Checked);
    }
    layout->addWidget(list);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    if (dialog.exec() != QDialog::Accepted)
        return;
    for (int i = 0; i < list->count(); ++i) {
        if (TEntry* entry = Find(list->item(i)->data(Qt::UserRole).toString()))
            entry->UserHidden = list->item(i)->checkState() != Qt::Checked;
    }
    UpdateVisibility();
    // The choice is stored only when a layout file is set. A failed write shows a warning, and the
    // visibility change is kept.
    if (!m_layoutFile.isEmpty()) {
        RunGuarded([this] {
            try {
                StoreLayout(m_layoutFile);
            } catch (const EIniError& error) {
                ShowMessageBox(QString::fromUtf8(error.what()), TMessageKind::Warning);
            }
        });
    }
}

// Rows without a category come first, then each visible category with its rows, all in the order
// added. Hidden rows and rows without an editor are left out.
std::unique_ptr<QTextDocument> TRecordCard::CardDocument(const QString& title) const
{
    QString html = QStringLiteral("<html><body>");
    if (!title.isEmpty())
        html += QStringLiteral("<h3>%1</h3>").arg(title.toHtmlEscaped());
    html += QStringLiteral("<table cellspacing=\"0\" cellpadding=\"3\" border=\"1\" width=\"100%\">");
    auto row = [&](const TEntry& entry) {
        if (entry.Item->isHidden() || !entry.Editor)
            return;
        // Captions of ear-tagged rows print in the ear colours; all others print in black.
        const QString colour = entry.Row.EarTag == 1   ? LeftEarColour.name()
                               : entry.Row.EarTag == 2 ? RightEarColour.name()
                                                       : QStringLiteral("#000000");
        html += QStringLiteral("<tr><td width=\"35%\" style=\"color: %1\">%2</td><td>%3</td></tr>")
                    .arg(colour, entry.Row.Caption.toHtmlEscaped(),
                         entry.Editor->Text().toHtmlEscaped().replace(u'\n', QStringLiteral("<br>")));
    };
    QStringList done;
    for (const auto& entry : m_entries) {
        if (!entry->Row.Category.isEmpty())
            continue;
        row(*entry);
    }
    for (QTreeWidgetItem* category : m_categories) {
        if (category->isHidden())
            continue;
        html += QStringLiteral("<tr><td colspan=\"2\" bgcolor=\"#e0e0e0\"><b>%1</b></td></tr>")
                    .arg(category->text(0).toHtmlEscaped());
        for (const auto& entry : m_entries) {
            if (entry->Row.Category == category->text(0))
                row(*entry);
        }
    }
    html += QStringLiteral("</table></body></html>");
    auto document = std::make_unique<QTextDocument>();
    document->setHtml(html);
    return document;
}

// The document is built once and printed again on each paintRequested of the preview. It is
// captured by reference, which holds because exec runs inside this scope.
void TRecordCard::Print(const QString& title)
{
    const std::unique_ptr<QTextDocument> document = CardDocument(title);
    QPrinter printer(QPrinter::HighResolution);
    QPrintPreviewDialog preview(&printer, this);
    connect(&preview, &QPrintPreviewDialog::paintRequested, this,
            [&document](QPrinter* target) { document->print(target); });
    preview.exec();
}
