#include "claims/ui/SetupListForm.h"

#include "claims/ui/ProviderLookups.h"
#include "core/data/TDataset.h"
#include "core/data/TField.h"

TfrmSetupList::TfrmSetupList(const TFormContext& context, TDataset& dataset, const QString& formClass,
                             const QString& caption, const QString& table,
                             const QHash<QString, QString>& labels, QWidget* parent)
    : TfrmBrowseCards(context, &dataset, parent, formClass)
{
    setWindowTitle(caption);
    SetTableName(table);
    dataset.SetDisplayLabels(labels);
    FollowEditState(*this, dataset);
}

void TfrmSetupList::FormCreate()
{
    TDataset& dataset = *GridDataset();
    if (!dataset.IsOpen())
        dataset.Open();
    // The row's identity is the program's business, not the user's.
    if (TField* id = dataset.FindField(QStringLiteral("OBJECT_ID")))
        id->SetVisible(false);
    TfrmBrowseCards::FormCreate();
    // The grid took its columns when the screen was made; it takes them again from the rows read anew.
    dataset.Refresh();
}
