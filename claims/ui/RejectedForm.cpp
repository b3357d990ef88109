#include "claims/ui/RejectedForm.h"

#include <QLabel>

TfrmRejected::TfrmRejected(const TBatchScreenContext& context, QWidget* parent)
    : TfrmBatchItems(context, QStringLiteral("QRejected.sql"), QStringLiteral("TfrmRejected"), parent)
{
    setWindowTitle(QStringLiteral("Rejected"));
}

QString TfrmRejected::PrintTitle() const
{
    return QStringLiteral("Outstanding Rejected Items for Batch ") +
           LogValue(QStringLiteral("BATCH_NUMBER")).toString();
}

QString TfrmRejected::HeaderText()
{
    const int corrected = LogValue(QStringLiteral("REJECTED")).toInt() - RowCount();
    return PrintTitle() + QStringLiteral(" (") + QString::number(corrected) +
           QStringLiteral(" Rejected Items have been corrected and resubmitted)");
}

void TfrmRejected::ShowHeader()
{
    TfrmBatchItems::ShowHeader();
    // The title strip says how many of the batch's rejections were dealt with.
    if (auto* caption = findChild<QLabel*>(QStringLiteral("cxHeaderCaption")))
        caption->setText(HeaderText());
}
