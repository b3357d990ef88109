/*
 * Reads (value, text) lists from the database and drives a combo box that shows and writes one
 * field of a dataset's current row. The editor redraws from the row through Show whenever the row
 * moves or the list is replaced, and writes a user's pick through Write. Every change the code
 * itself makes to the combo happens under a signal blocker, and Write raises m_writing so that any
 * Show reached while the field is being set returns without touching the combo.
 */
#include "devices/ui/DeviceEditors.h"

#include "core/data/TDataset.h"
#include "core/db/TConnection.h"
#include "core/db/TStatement.h"
#include "core/db/TTransaction.h"
#include "core/messages/TMessenger.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSignalBlocker>

namespace DeviceEditors {

TItems Read(TConnection& db, const QString& sql)
{
    TItems items;
    TTransaction::TOptions options;
    options.ReadOnly = true;
    TTransaction tr(db, options);
    TStatement st(tr, sql);
    st.Execute();
    while (st.Next()) {
        // Rows whose value is empty after trimming are dropped, so the blank entry that SetItems
        // puts first stays the only empty one.
        const QString value = st.Value(0).toString().trimmed();
        if (!value.isEmpty())
            items.append({value, st.Value(1).toString().trimmed()});
    }
    return items;
}

TListEditor::TListEditor(TDataset& dataset, const TCardRow& row, QWidget* parent, const QString& target)
    : m_dataset(&dataset), m_target(target.isEmpty() ? row.FieldName : target), m_combo(new QComboBox(parent))
{
    m_combo->setMaxVisibleItems(20);
    SetItems(row.LookupItems);
    connect(m_combo, &QComboBox::activated, this, [this](int index) { Write(m_combo->itemData(index)); });
    FollowCurrentRow(dataset, this, [this] { Show(); });
}

QWidget* TListEditor::Widget() const
{
    return m_combo;
}

QString TListEditor::Text() const
{
    return m_combo->currentText();
}

void TListEditor::SetItems(const TItems& items)
{
    {
        const QSignalBlocker block(m_combo);
        m_combo->clear();
        // The leading blank entry has a null value: Show selects it for an empty field or when
        // there is no row, and picking it makes Write clear the field.
        m_combo->addItem(QString(), QVariant());
        for (const auto& [value, text] : items)
            m_combo->addItem(text, value);
    }
    Show();
}

void TListEditor::Show()
{
    if (m_writing || !m_dataset)
        return;
    const bool there = m_dataset->IsOpen() && m_dataset->CurrentRow() >= 0;
    const QString value = there ? m_dataset->FieldValue(m_target).toString().trimmed() : QString();
    // The match is on the trimmed field text, so values are compared as strings: a key 7 in the
    // row finds the entry whose value is "7".
    int index = value.isEmpty() ? 0 : m_combo->findData(value);
    if (index < 0) {
        // A code no longer offered is still the row's value.
        const QSignalBlocker block(m_combo);
        // The code itself serves as both text and value, and the extra entry lasts until the next
        // SetItems clears the combo.
        m_combo->addItem(value, value);
        index = m_combo->count() - 1;
    }
    const QSignalBlocker block(m_combo);
    m_combo->setCurrentIndex(index);
}

void TListEditor::Write(const QVariant& value)
{
    if (!m_dataset || !m_dataset->IsOpen())
        return;
    m_writing = true;
    RunGuarded([&] {
        if (!m_dataset->IsEditing())
            m_dataset->Edit();
        const QString text = value.toString();
        TField& field = m_dataset->FieldByName(m_target);
        // The field is written only when its text differs or its null state disagrees with the
        // text's emptiness; a blank pick over an empty but non-null string therefore still stores
        // null.
        if (field.Value().toString() != text || (text.isEmpty() != field.IsNull()))
            field.SetValue(text.isEmpty() ? QVariant() : QVariant(text));
    });
    m_writing = false;
    // Redrawing from the field afterwards means that, if the guarded write failed, the combo shows
    // the stored value again rather than the pick.
    Show();
}

} // namespace DeviceEditors
