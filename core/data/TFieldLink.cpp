/*
 * Binds one editor to a dataset field by name: it turns the dataset's signals into Changed and
 * ReadOnlyChanged, and writes the editor's input back. The field is looked up again on every call,
 * so the link survives the dataset closing and reopening. BeginEdit and Write set m_writing so
 * that the signals their own changes raise do not reach this editor through Notify.
 */
#include "core/data/TFieldLink.h"

#include "core/data/TDataset.h"
#include "core/messages/TMessenger.h"

TFieldLink::TFieldLink(TDataset& dataset, const QString& fieldName, QObject* parent)
    : QObject(parent), m_dataset(&dataset), m_fieldName(fieldName)
{
    for (auto signal : {&TDataset::CurrentChanged, &TDataset::RowChanged})
        connect(&dataset, signal, this, [this](int) { Notify(); });
    for (auto signal : {&TDataset::Opened, &TDataset::Closed, &TDataset::RowsReset, &TDataset::StateChanged,
                        &TDataset::ControlsEnabled})
        connect(&dataset, signal, this, &TFieldLink::Notify);
    // Before the dataset updates a record, the pending writer gets a chance to store its value. If
    // it returns false, the update stops with ESilentAbort.
    m_updateRecord = dataset.Events().UpdateRecord.Subscribe([this](TDataset&) {
        if (m_pendingWriter && !m_pendingWriter())
            throw ESilentAbort();
    });
    m_lastReadOnly = IsReadOnly();
}

TFieldLink::~TFieldLink() = default;

TField* TFieldLink::Field() const
{
    // Null while the dataset is closed or has no field of that name.
    return m_dataset && m_dataset->IsOpen() ? m_dataset->FindField(m_fieldName) : nullptr;
}

bool TFieldLink::IsReadOnly() const
{
    const TField* field = Field();
    return !field || m_dataset->IsReadOnly() || field->ReadOnly();
}

QVariant TFieldLink::Value() const
{
    const TField* field = Field();
    return field && m_dataset->CurrentRow() >= 0 ? field->Value() : QVariant();
}

QString TFieldLink::EditText() const
{
    const TField* field = Field();
    return field && m_dataset->CurrentRow() >= 0 ? field->EditText() : QString();
}

void TFieldLink::Notify()
{
    // Suppressed while this link is writing and while the dataset's controls are disabled.
    if (m_writing || !m_dataset || m_dataset->ControlsDisabled())
        return;
    const bool readOnly = IsReadOnly();
    // ReadOnlyChanged fires only when the state flips against the value last recorded.
    if (readOnly != m_lastReadOnly) {
        m_lastReadOnly = readOnly;
        emit ReadOnlyChanged(readOnly);
    }
    emit Changed();
}

bool TFieldLink::BeginEdit()
{
    if (IsReadOnly())
        return false;
    if (m_dataset->IsEditing())
        return true;
    m_writing = true;
    const bool ok = RunGuarded([this] { m_dataset->Edit(); });
    m_writing = false;
    // The state changed: others show it, this editor keeps what the user is typing.
    return ok && m_dataset->IsEditing();
}

bool TFieldLink::Write(const QVariant& value)
{
    if (!BeginEdit())
        return false;
    // Never null here, because BeginEdit fails when there is no field.
    TField* field = Field();
    m_writing = true;
    const bool ok = RunGuarded([&] { field->SetValue(value); });
    m_writing = false;
    // Shows the value as stored ("now" becomes the date), or the old value after a refusal.
    emit Changed();
    return ok;
}
