#pragma once

#include "widgets/TRecordCard.h"

#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QVariant>

class QComboBox;
class QLineEdit;
class TConnection;
class TDataset;

// Card editors the device screens share.
namespace DeviceEditors {

using TItems = QList<QPair<QString, QString>>;

// The first two columns of each row of `sql` as (value, text), read in a transaction of its own.
TItems Read(TConnection& db, const QString& sql);

// A row chosen from a list: shows the text of the field's value (a value the list lacks is shown as it
// is) and writes the value of the entry picked to `target`, which is the row's own field unless given.
// The list can be given again while the card stands, so that codes added meanwhile are offered.
class TListEditor : public QObject, public TCardEditor
{
public:
    TListEditor(TDataset& dataset, const TCardRow& row, QWidget* parent, const QString& target = {});
    QWidget* Widget() const override;
    QString Text() const override;
    QComboBox* Combo() const { return m_combo; }
    void SetItems(const TItems& items);

private:
    void Show();
    void Write(const QVariant& value);
    QPointer<TDataset> m_dataset;
    QString m_target;
    QComboBox* m_combo;
    bool m_writing = false;
};

} // namespace DeviceEditors
