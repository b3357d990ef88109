/*
 * Builds the error codes setup list over the data module's eClaims_Errors dataset, showing each
 * code, its message and a tag.
 */
#include "claims/ui/ErrorCodesForm.h"

#include "core/dm/TdmData.h"

TfrmErrorCodes::TfrmErrorCodes(const TFormContext& context, QWidget* parent)
    : TfrmSetupList(context, context.Data->eClaims_Errors, QStringLiteral("TfrmErrorCodes"),
                    QStringLiteral("Error Codes"), QStringLiteral("ECLAIMS_ERRORS"),
                    {{"ERROR_CODE", "Error Code"}, {"ERROR_MESSAGE", "Error Message"}, {"TAG", "Tag"}},
                    parent)
{
}
