/*
 * Lets the TABLE_NAME column of the tag list be picked from table names read from a query file in
 * the report folder's Forms folder. On the first show the file is found and decoded, then run
 * through the screen's own query, and its distinct names are collected. A combo-box delegate that
 * offers those names is then put on the grid's TABLE_NAME column. A missing column, missing file
 * or unreadable file leaves the names empty and the column as plain text.
 */
#include "forms/TagsForm.h"

#include "core/data/TDataset.h"
#include "core/data/TDatasetModel.h"
#include "core/messages/TMessenger.h"
#include "platform/CodePage1252.h"
#include "platform/FileLookup.h"
#include "widgets/TDataGrid.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QFile>
#include <QStyledItemDelegate>

namespace {

// The TABLE_NAME cell: a table from the list, or any name typed (the list may be behind the database).
class TTableNameDelegate : public QStyledItemDelegate
{
public:
    TTableNameDelegate(const QStringList& names, QObject* parent)
        : QStyledItemDelegate(parent), m_names(names)
    {
    }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        auto* box = new QComboBox(parent);
        box->setObjectName(QStringLiteral("cbTableName"));
        box->setEditable(true);
        // The blank first item lets the user clear the cell, which setModelData stores as null.
        box->addItem(QString());
        box->addItems(m_names);
        // The list is as wide as the longest name, whatever the column's width.
        box->view()->setMinimumWidth(box->view()->sizeHintForColumn(0) + 24);
        return box;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        static_cast<QComboBox*>(editor)->setCurrentText(index.data(Qt::EditRole).toString());
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        // Typed text is trimmed and put in capitals before it is stored: " clients " is stored as
        // "CLIENTS", and an empty entry is stored as null.
        const QString text = static_cast<QComboBox*>(editor)->currentText().trimmed().toUpper();
        model->setData(index, text.isEmpty() ? QVariant() : QVariant(text), Qt::EditRole);
    }

private:
    QStringList m_names;
};

} // namespace

TfrmTags::TfrmTags(const TFormContext& context, TDataset* dataset, QWidget* parent, const QString& formClass)
    : TfrmBrowse(context, dataset, parent, formClass)
{
}

void TfrmTags::FormShow()
{
    TfrmBrowse::FormShow();
    // m_loaded is set before the guarded load runs, so a load that stops with an error is not
    // tried again on every later show.
    if (!m_loaded) {
        m_loaded = true;
        RunGuarded([this] { LoadTableNames(); });
    }
}

void TfrmTags::LoadTableNames()
{
    TDataset* tags = GridDataset();
    if (!tags || !tags->IsOpen() || !tags->FindField(QStringLiteral("TABLE_NAME")))
        return;
    // The forms folder is looked up inside the report folder first, and then the list file inside
    // it.
    const QString file =
        TFileLookup::FindFile(TFileLookup::FindFile(Context().ReportFolder, QStringLiteral("Forms")),
                              QString::fromLatin1(TableListFile));
    if (file.isEmpty())
        return;
    QFile sql(file);
    if (!sql.open(QIODevice::ReadOnly))
        return;
    // The screen's own query runs the list; it must give a TABLE_NAME column.
    TDataset& query = Query();
    query.Close();
    // Values left from an earlier statement are cleared, so the file's query runs without
    // parameters it doesn't name.
    query.Params().clear();
    try {
        query.SetSql(TCodePage1252::Decode(sql.readAll()).trimmed());
    } catch (const std::invalid_argument&) {
        StopWithError(file + QStringLiteral(" is not a query that lists tables!"));
    }
    query.Open();
    if (!query.FindField(QStringLiteral("TABLE_NAME"))) {
        query.Close();
        StopWithError(file + QStringLiteral(" does not give the column TABLE_NAME!"));
    }
    query.FetchAll();
    m_tableNames.clear();
    // Blank names and repeats are dropped, and the first-seen order is kept.
    for (int row = 0; row < query.RowCount(); ++row) {
        const QString name = query.RowValue(row, QStringLiteral("TABLE_NAME")).toString().trimmed();
        if (!name.isEmpty() && !m_tableNames.contains(name))
            m_tableNames << name;
    }
    query.Close();
    if (auto* model = qobject_cast<TDatasetModel*>(Grid()->Model())) {
        const int column = model->ColumnOf(QStringLiteral("TABLE_NAME"));
        if (column >= 0)
            Grid()->View()->setItemDelegateForColumn(column,
                                                     new TTableNameDelegate(m_tableNames, Grid()->View()));
    }
}
