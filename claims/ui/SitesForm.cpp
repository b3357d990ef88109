/*
 * Opens the data module's Sites dataset as a setup list with user captions for its columns. While
 * a row is being edited, a change to its CITY field calls ProposePostcode with the session's
 * connection.
 */
#include "claims/ui/SitesForm.h"

#include "core/data/TDataSession.h"
#include "core/data/TDataset.h"
#include "core/data/TField.h"
#include "core/dm/TdmData.h"
#include "forms/logic/FormRules.h"

// Each pair maps a SITES column to the caption it shows under.
TfrmSites::TfrmSites(const TFormContext& context, QWidget* parent)
    : TfrmSetupList(context, context.Data->Sites, QStringLiteral("TfrmSites"), QStringLiteral("Sites"),
                    QStringLiteral("SITES"),
                    {{"SITE_PK", "Site PK"},
                     {"LOCATION", "Location"},
                     {"SITE_NUMBER", "OHS Site Number"},
                     {"ADDRESS_LINE_1", "Address Line 1"},
                     {"ADDRESS_LINE_2", "Address Line 2"},
                     {"CITY", "City"},
                     {"POSTCODE", "Postcode"},
                     {"DELIVERY_ADDRESS", "Delivery Address"},
                     {"PHONE", "Phone"},
                     {"FAX", "Fax"},
                     {"EMAIL", "e-Mail Address"},
                     {"MINOR_CSID", "Minor CSID"},
                     {"IS_ACTIVE", "Active"},
                     {"TAG", "Tag"}},
                    parent)
{
}

void TfrmSites::InstallHandlers()
{
    TfrmSetupList::InstallHandlers();
    // The proposal is made only for a change to CITY during editing, so moving between rows or
    // reading them proposes nothing.
    Handlers().Subscribe(GridDataset()->Events().DataChange, [this](TDataset& ds, TField* field) {
        if (field && field->FieldName() == QLatin1String("CITY") && ds.IsEditing())
            ProposePostcode(ds, Context().Data->Session().Connection());
    });
}
