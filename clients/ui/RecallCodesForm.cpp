/*
 * Sets up the recall code list on the shared letter-list form, handing it the Recalls_Code
 * dataset, the RECALL_LETTER column and the editor name reRecallLetter.
 */
#include "clients/ui/RecallCodesForm.h"

#include "core/dm/TdmData.h"

TfrmRecallCodes::TfrmRecallCodes(const TFormContext& context, QWidget* parent)
    : TfrmLetterList(context, &context.Data->Recalls_Code, QStringLiteral("TfrmRecallCodes"),
                     QStringLiteral("RECALL_LETTER"), QStringLiteral("reRecallLetter"), false, {}, parent)
{
    setObjectName(QStringLiteral("frmRecallCodes"));
    setWindowTitle(QStringLiteral("Recall Codes"));
    SetHelpKeyword(QStringLiteral("Recall Codes"));
}
