/*
 * Helpers shared by the client screens: a card-row builder, and a way to keep a dataset field's
 * list column hidden across every rebuild of the model.
 */
#include "clients/ui/CardParts.h"

#include "core/data/TDataset.h"
#include "widgets/TDataGrid.h"

#include <QAbstractItemModel>

namespace CardParts {

TCardRow Row(const char* field, const char* caption, TCardEditorKind kind,
             const QList<QPair<QString, QString>>& items)
{
    TCardRow row;
    row.FieldName = QString::fromLatin1(field);
    row.Caption = QString::fromLatin1(caption);
    row.Kind = kind;
    row.LookupItems = items;
    return row;
}

void HideListColumn(TDataGrid* list, TDataset& dataset, const QString& field)
{
    const auto hide = [list, &dataset, field] {
        // The column is looked up again on each signal, since a rebuilt model may place the field
        // elsewhere; a field that is not displayed gives -1, and then nothing is hidden.
        const int column = int(dataset.DisplayFields().indexOf(dataset.FindField(field)));
        if (column >= 0)
            list->View()->setColumnHidden(column, true);
    };
    hide();
    if (QAbstractItemModel* model = list->View()->model()) {
        QObject::connect(model, &QAbstractItemModel::modelReset, list, hide);
        QObject::connect(model, &QAbstractItemModel::layoutChanged, list, hide);
        QObject::connect(model, &QAbstractItemModel::columnsInserted, list, hide);
    }
}

} // namespace CardParts
