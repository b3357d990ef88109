#pragma once

#include "core/data/TDataset.h"
#include "core/data/TDatasetEvents.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <functional>

class TField;

// What every editor bound to a field does, without the editor: it follows the dataset's current row,
// knows when the field may not be typed into, puts the dataset into edit when the user starts typing
// and writes what was entered through the field (so typed input is checked and the rules run). The
// editor links of `widgets/TDataLinks.h` are built on it; a screen uses those:
//
//   TLineEditLink family(ui->edFamilyName, dm.Clients, "FAMILY_NAME");
//
// A refused value shows its message and the editor shows the field's value again. While the dataset's
// controls are disabled the link sends nothing; it catches up when they are enabled.
class TFieldLink : public QObject
{
    Q_OBJECT
public:
    TFieldLink(TDataset& dataset, const QString& fieldName, QObject* parent = nullptr);
    ~TFieldLink() override;

    TDataset* Dataset() const { return m_dataset; }
    QString FieldName() const { return m_fieldName; }
    // Null while the dataset is closed or has no such field.
    TField* Field() const;
    // Nothing may be typed: no field, a closed or read-only dataset, a read-only field.
    bool IsReadOnly() const;

    QVariant Value() const;
    QString EditText() const;

    // The user started to change the value: the dataset goes into edit. False when it may not (a
    // rule's message has been shown); the editor then shows Value() again.
    bool BeginEdit();
    // The user's value, written through the field. False when refused (message shown).
    bool Write(const QVariant& value);
    // Writes what the editor holds and has not written yet, when the row is about to be posted; false
    // when that was refused, which stops the post.
    void SetPendingWriter(std::function<bool()> writer) { m_pendingWriter = std::move(writer); }

signals:
    // Show Value() again (another row, a value changed, the dataset opened or closed).
    void Changed();
    void ReadOnlyChanged(bool readOnly);

private:
    void Notify();
    QPointer<TDataset> m_dataset;
    QString m_fieldName;
    std::function<bool()> m_pendingWriter;
    TEventToken m_updateRecord;
    bool m_writing = false;
    bool m_lastReadOnly = true;
};
