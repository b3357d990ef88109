/*
 * The accepted-items screen: the shared batch list run over QAccepted.sql, titled for printing by
 * the batch log's current batch number and payment due date.
 */
#include "claims/ui/AcceptedForm.h"

#include "platform/FormatPatterns.h"

TfrmAccepted::TfrmAccepted(const TBatchScreenContext& context, QWidget* parent)
    : TfrmBatchItems(context, QStringLiteral("QAccepted.sql"), QStringLiteral("TfrmAccepted"), parent)
{
    setWindowTitle(QStringLiteral("Accepted"));
}

QString TfrmAccepted::PrintTitle() const
{
    // A missing log row or a null due date leaves the title ending in " - Payment Due ".
    const QDate due = LogValue(QStringLiteral("PAYMENT_DUE")).toDate();
    return QStringLiteral("Accepted Items for Batch ") + LogValue(QStringLiteral("BATCH_NUMBER")).toString() +
           QStringLiteral(" - Payment Due ") +
           (due.isValid() ? FormatDateTime(TFormatSettings::English().ShortDateFormat, due) : QString());
}
