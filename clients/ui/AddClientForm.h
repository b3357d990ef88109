#pragma once

#include "clients/AddClient.h"

#include <QDialog>
#include <QHash>
#include <QStringList>
#include <QVariantMap>

class QFormLayout;
class QPushButton;
class TdmData;

// "Add New Client" / "Update Client Details": the quick dialog the calendar opens to make or correct a
// client, or an external client, without leaving the appointment. Each row's editor is named after the
// column it fills; "btnSave" saves, "btnCancel" leaves.
class TfrmAddClient : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmAddClient(TdmData& dm, QWidget* parent = nullptr);

    // Set before the dialog is shown: the key of the row to update (-1 for a new one) and whether it is an
    // external client. An existing row fills the editors.
    void SetClient(qint64 key, bool external);
    bool External() const { return m_external; }
    // The key of the saved row, once the dialog closed with OK.
    qint64 ClientKey() const { return m_key; }

    // The editor of a column's row; null when the dialog has no such row.
    QWidget* RowEditor(const QString& column) const { return m_editors.value(column.toUpper()); }
    bool IsRowShown(const QString& column) const;
    // What the rows hold, keyed by column, as the save writes it.
    QVariantMap Values() const;
    void SetValues(const QVariantMap& values);

    // The Save button: the checks, then the write. A check that stops leaves the dialog open; a database
    // error closes it as cancelled.
    void Save();

protected:
    enum class TEditor { Text, Upper, Date, Choice, Check, Password };
    struct TRow
    {
        QString Column;
        QString Caption;
        TEditor Editor = TEditor::Text;
    };
    // For the dialogs built on this one: their own rows, no client rows.
    TfrmAddClient(TdmData& dm, const QList<TRow>& rows, QWidget* parent);

    void AddRow(const TRow& row);
    void ShowRow(const QString& column, bool shown);
    // The write of the dialog; the client dialogs save through AddClient.
    virtual AddClient::TResult Write(const QVariantMap& values);
    // Called when the city row is left: the postcode row is filled from the city while it is empty.
    void CityLeft();
    void FinishRows();

    TdmData& m_dm;

private:
    void VoucherLeft();

    QFormLayout* m_form = nullptr;
    QPushButton* m_save = nullptr;
    QPushButton* m_cancel = nullptr;
    QHash<QString, QWidget*> m_editors; // by column
    QHash<QString, TEditor> m_kinds;
    QStringList m_order;
    qint64 m_key = -1;
    bool m_external = false;
};
