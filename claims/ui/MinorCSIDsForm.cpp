/*
 * Sets up the Minor CSIDs list screen over the data module's Minor_CSIDs dataset and gives
 * captions to its eight columns. It then swaps the card's editors for four fields for drop-downs,
 * each filled by its own query when the editor is made. Providers are listed by number with their
 * contractor. Sites and practitioners are limited to active rows with a non-empty number.
 * Authorised persons are stored and shown by name.
 */
#include "claims/ui/MinorCSIDsForm.h"

#include "claims/ui/ProviderLookups.h"
#include "core/data/TDataSession.h"
#include "core/dm/TdmData.h"

// In these queries, ' - ' joined with a null name yields null, so COALESCE turns it into an empty
// string. A provider with no contractor therefore shows as just its number rather than vanishing
// from the text. Sites are sorted by location and practitioners by list name, not by the stored
// number. Each query reads from the session's own connection.
TfrmMinorCSIDs::TfrmMinorCSIDs(const TFormContext& context, QWidget* parent)
    : TfrmSetupList(context, context.Data->Minor_CSIDs, QStringLiteral("TfrmMinorCSIDs"),
                    QStringLiteral("Minor CSIDs"), QStringLiteral("MINOR_CSIDS"),
                    {{"PROVIDER_NUMBER", "Provider"},
                     {"MINOR_CSID", "Minor CSID"},
                     {"DESCRIPTION", "Description"},
                     {"DEFAULT_SITE", "Default Site"},
                     {"DEFAULT_PRACTITIONER", "Default Practitioner"},
                     {"DEFAULT_AUTHORISED_PERSON", "Default Authorised Person"},
                     {"IS_ACTIVE", "Active"},
                     {"TAG", "Tag"}},
                    parent)
{
    // Site and practitioner are kept by their OHS numbers, which batches carry.
    Card()->SetEditorFactory(LookupEditorFactory(
        context.Data->Session().Connection(),
        {{QStringLiteral("PROVIDER_NUMBER"),
          QStringLiteral("SELECT PROVIDER_NUMBER, PROVIDER_NUMBER || COALESCE(' - ' || CONTRACTOR, '') FROM "
                         "PROVIDER_NUMBERS ORDER BY PROVIDER_NUMBER")},
         {QStringLiteral("DEFAULT_SITE"),
          QStringLiteral(
              "SELECT SITE_NUMBER, SITE_NUMBER || COALESCE(' - ' || LOCATION, '') FROM SITES WHERE "
              "SITE_NUMBER IS NOT NULL AND SITE_NUMBER <> '' AND IS_ACTIVE = 'T' ORDER BY LOCATION")},
         {QStringLiteral("DEFAULT_PRACTITIONER"),
          QStringLiteral(
              "SELECT PRACTITIONER_NUMBER, PRACTITIONER_NUMBER || COALESCE(' - ' || LIST_NAME, '') "
              "FROM PRACTITIONERS WHERE PRACTITIONER_NUMBER IS NOT NULL AND PRACTITIONER_NUMBER <> '' "
              "AND IS_ACTIVE = 'T' ORDER BY LIST_NAME")},
         {QStringLiteral("DEFAULT_AUTHORISED_PERSON"),
          QStringLiteral("SELECT NAME, NAME AS SHOWN FROM AUTHORISED_PERSONS ORDER BY 1")}}));
}
