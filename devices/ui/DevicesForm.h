#pragma once

#include "forms/BrowseCardsForm.h"

#include <QVariant>

// "Devices": the catalogue of hearing devices grouped by supplier, with the card of the chosen device
// beside it. Every device shows, sold or not. The save checks of a device (its category, what the
// programme pays) and the refusal to delete a device that was fitted hold wherever devices are edited;
// the screen offers the suppliers, battery sizes, categories and technologies to choose from.
class TfrmDevices : public TfrmBrowseCards
{
    Q_OBJECT
public:
    explicit TfrmDevices(const TFormContext& context, QWidget* parent = nullptr);

    // The supplier whose address "Address Label" prints: the current device's; null when it has none.
    QVariant LabelSupplier() const;

    void FormShow() override;

protected:
    void FormCreate() override;

private:
    void AddRows();
    void RefillLists();
};
