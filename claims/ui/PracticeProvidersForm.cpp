#include "claims/ui/PracticeProvidersForm.h"

#include "claims/ui/ProviderLookups.h"
#include "core/data/TDataSession.h"
#include "core/data/TDataset.h"
#include "core/data/TField.h"
#include "core/dm/TdmData.h"

TfrmPracticeProviders::TfrmPracticeProviders(const TFormContext& context, QWidget* parent)
    : TfrmBrowseCards(context, &context.Data->Provider_Numbers, parent,
                      QStringLiteral("TfrmPracticeProviders"))
{
    setWindowTitle(QStringLiteral("Practice & Providers"));
    SetTableName(QStringLiteral("PROVIDER_NUMBERS"));
    context.Data->Provider_Numbers.SetDisplayLabels({{"PROVIDER_NUMBER", "OHS Provider Number"},
                                                     {"COMPANY", "Company Name"},
                                                     {"TRADING_NAME", "Trading Name"},
                                                     {"CONTRACTOR", "OHS Contractor Name"},
                                                     {"ABN", "ABN"},
                                                     {"ABN_EXTENSION", "ABN Extension"},
                                                     {"GST_EXEMPT", "GST Exempt"},
                                                     {"GST_REGISTERED", "GST Registered"},
                                                     {"STREET_ADDRESS", "Street Address"},
                                                     {"POSTAL_ADDRESS", "Postal Address"},
                                                     {"DELIVERY_ADDRESS", "Delivery Address"},
                                                     {"PHONE", "Phone"},
                                                     {"FAX", "Fax"},
                                                     {"EMAIL", "e-Mail Address"},
                                                     {"URL", "URL"},
                                                     {"DEFAULT_MINOR_CSID", "Default Minor CSID"},
                                                     {"IS_ACTIVE", "Active"},
                                                     {"TAG", "Tag"},
                                                     {"UPDATED", "Updated"}});
    FollowEditState(*this, context.Data->Provider_Numbers);
    Card()->SetEditorFactory(LookupEditorFactory(
        context.Data->Session().Connection(),
        {{QStringLiteral("DEFAULT_MINOR_CSID"),
          QStringLiteral(
              "SELECT MINOR_CSID, MINOR_CSID || COALESCE(' - ' || DESCRIPTION, '') FROM MINOR_CSIDS "
              "WHERE IS_ACTIVE = 'T' ORDER BY MINOR_CSID")}}));
}

void TfrmPracticeProviders::FormCreate()
{
    TDataset& providers = *GridDataset();
    if (!providers.IsOpen())
        providers.Open();
    // The row's identity is the program's business, not the user's.
    if (TField* id = providers.FindField(QStringLiteral("OBJECT_ID")))
        id->SetVisible(false);
    TfrmBrowseCards::FormCreate();
    // The grid took its columns when the screen was made; it takes them again from the rows read anew.
    providers.Refresh();
}
