#pragma once

#include "forms/BrowseCardsForm.h"

#include <QHash>
#include <QStringList>

// A list of the provider set-up with the card of its current row: the data module's dataset under the
// captions its columns have for the user, without the row's identity.
class TfrmSetupList : public TfrmBrowseCards
{
    Q_OBJECT
public:
    TfrmSetupList(const TFormContext& context, TDataset& dataset, const QString& formClass,
                  const QString& caption, const QString& table, const QHash<QString, QString>& labels,
                  QWidget* parent = nullptr);

protected:
    void FormCreate() override;
};
