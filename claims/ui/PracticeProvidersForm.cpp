/*
 * Sets up the Practice & Providers list screen over the Provider_Numbers dataset, with captions
 * for its nineteen columns. The DEFAULT_MINOR_CSID field gets a drop-down of active Minor CSIDs,
 * sorted by code, each shown as its code followed by its description.
 */
#include "claims/ui/PracticeProvidersForm.h"

#include "claims/ui/ProviderLookups.h"
#include "core/data/TDataSession.h"
#include "core/dm/TdmData.h"

TfrmPracticeProviders::TfrmPracticeProviders(const TFormContext& context, QWidget* parent)
    : TfrmSetupList(context, context.Data->Provider_Numbers, QStringLiteral("TfrmPracticeProviders"),
                    QStringLiteral("Practice & Providers"), QStringLiteral("PROVIDER_NUMBERS"),
                    {{"PROVIDER_NUMBER", "OHS Provider Number"},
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
                     {"UPDATED", "Updated"}},
                    parent)
{
    // The query runs each time the editor is made, so a Minor CSID added or made inactive
    // elsewhere shows up at the next edit. A stored code that is now inactive is not among the
    // choices. A null DESCRIPTION leaves just the code, through the COALESCE.
    Card()->SetEditorFactory(LookupEditorFactory(
        context.Data->Session().Connection(),
        {{QStringLiteral("DEFAULT_MINOR_CSID"),
          QStringLiteral(
              "SELECT MINOR_CSID, MINOR_CSID || COALESCE(' - ' || DESCRIPTION, '') FROM MINOR_CSIDS "
              "WHERE IS_ACTIVE = 'T' ORDER BY MINOR_CSID")}}));
}
